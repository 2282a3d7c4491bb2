#include "code_page.h"

#include "name_codec.h"

namespace varnok {

// Names go through Latin-1 here, whatever the locale: the bytes of a name read from the file
// are the ones written back.
unsigned systemCodePage() { return Latin1CodePage; }

bool systemPageIsSingleByte(unsigned) { return false; }

std::optional<char16_t> systemDecode(std::uint8_t, unsigned) { return std::nullopt; }

std::uint8_t systemEncode(char16_t, unsigned) { return '?'; }

}  // namespace varnok
