#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "savestate/formats/state_formats.h"

// Whatever the bytes, the walkers and decoders end; the RAM they find lies wholly inside the
// bytes it was found in, and a container made again from its content decodes to that content.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnok;
  const std::span<const std::uint8_t> file(data, size);
  Recognised found;
  if (recognise(file.first(std::min(size, FirstBytesNeeded)), found,
                file.last(std::min(size, LastBytesNeeded))))
    return 0;
  if (found.inPlace != nullptr) {
    RamPlacement ram;
    if (!found.inPlace->locateRam(StateReader(readFromBytes(file), size), ram) &&
        found.inPlace != &genecystFormat() && ram.offset + WorkRamLength > size)
      __builtin_trap();
    return 0;
  }
  DecodedState decoded;
  if (decodeState(*found.container, file, decoded)) return 0;
  if (decoded.content.size() > MaxDecodedLength ||
      decoded.ram.offset + WorkRamLength > decoded.content.size())
    __builtin_trap();
  std::vector<std::uint8_t> again;
  DecodedState redecoded;
  if (found.container->encode(file, decoded.content, again) ||
      decodeState(*found.container, again, redecoded) || redecoded.content != decoded.content)
    __builtin_trap();
  return 0;
}
