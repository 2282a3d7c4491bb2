/*
 * Puts the header bytes of a Genecyst state into a buffer, and words the reason why some other
 * file is not such a state. The two functions do not call each other; the second rests on
 * recognise, which either refuses the bytes or fills in a format.
 */
#include "state_format.h"

#include <algorithm>

#include "formats/state_formats.h"

namespace varnok {

void writeGenecystHeader(std::span<std::uint8_t> state) {
  std::transform(GenecystSignature.begin(), GenecystSignature.end(), state.begin(),
                 [](char c) { return static_cast<std::uint8_t>(c); });
  std::copy(GenecystMarker.begin(), GenecystMarker.end(), state.begin() + GenecystMarkerOffset);
  state[StateVersionOffset] = GenecystVersion;
  state[StateSystemOffset] = GenesisSystem;
}

std::optional<std::string> formatRefusal(std::span<const std::uint8_t> firstBytes) {
  Recognised found;
  if (MaybeRefusal refusal = recognise(firstBytes, found)) {
    if (refusal->code == FormatErrc::UnknownFormat)
      return "it does not begin with the bytes of a Genecyst save state (GST)";
    return std::move(refusal->reason);
  }
  // Formats are told apart by address, so genecystFormat() must return the very object recognise
  // points to.
  if (found.inPlace == &genecystFormat()) return std::nullopt;
  // Without a refusal, a null inPlace is taken to mean that container is set.
  const std::string_view what =
      found.inPlace != nullptr ? found.inPlace->what() : found.container->what();
  return "it is " + std::string(what) + ", not a Genecyst-layout save state";
}

}  // namespace varnok
