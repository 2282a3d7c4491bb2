/*
 * Tells a state of the accepted layout from others by its first bytes, and writes the header bytes
 * of such a state. A refusal becomes a clause, worded from a table of foreign signatures where one
 * matches. Both directions share one signature, so a header written here is accepted here.
 */
#include "state_format.h"

#include <algorithm>

namespace varnok {

namespace {

struct OtherFormat {
  std::string_view signature;
  const char* what;
  // Ends the clause; a row whose own text already gives the reason passes "" instead.
  const char* notGenecyst = ", not a Genecyst-layout save state";
};

// States of other layouts, and the containers they come in, that players mistake for Genecyst
// ones: writing the party at its offset in one of them breaks the state for its emulator.
constexpr std::array<OtherFormat, 9> OtherFormats{{
    {"\x1F\x8B",
     "a gzip-compressed file (a compressed state; the editor reads only uncompressed "
     "Genecyst-layout states)",
     ""},
    {"PK\x03\x04", "a zip archive"},
    {"#RZIPv", "a RetroArch state"},
    {"RASTATE", "a RetroArch state"},
    {"GENPLUS-GX", "a Genesis Plus GX state (its layout differs)", ""},
    {"BLSTSZ", "a BlastEm state"},
    {"PicoSEXT", "a PicoDrive state"},
    {"KSS", "a KGen state"},
    {"GNS", "a Genital state"},
}};

bool beginsWith(std::span<const std::uint8_t> bytes, std::string_view signature) {
  // The size test keeps std::equal within short or empty input. Where char is signed, 0x8B is -117
  // and would not equal the byte 139 without the cast.
  return bytes.size() >= signature.size() &&
         std::equal(signature.begin(), signature.end(), bytes.begin(),
                    [](char s, std::uint8_t b) { return static_cast<std::uint8_t>(s) == b; });
}

}  // namespace

void writeGenecystHeader(std::span<std::uint8_t> state) {
  std::transform(GenecystSignature.begin(), GenecystSignature.end(), state.begin(),
                 [](char c) { return static_cast<std::uint8_t>(c); });
  std::copy(GenecystMarker.begin(), GenecystMarker.end(), state.begin() + GenecystMarkerOffset);
  state[StateVersionOffset] = GenecystVersion;
  state[StateSystemOffset] = GenesisSystem;
}

std::optional<std::string> formatRefusal(std::span<const std::uint8_t> firstBytes) {
  if (beginsWith(firstBytes, GenecystSignature)) return std::nullopt;
  for (const OtherFormat& format : OtherFormats)
    if (beginsWith(firstBytes, format.signature))
      return std::string("it is ") + format.what + format.notGenecyst;
  // Input too short for its signature also ends here, such as no bytes or just "GS".
  return "it does not begin with the bytes of a Genecyst save state (GST)";
}

}  // namespace varnok
