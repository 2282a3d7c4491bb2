#include "name_codec.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace varnok {

namespace {

#ifdef _WIN32
// The ANSI code page, or 0 when it is not single-byte and Latin-1 is used instead.
UINT singleByteAnsiCodePage() {
  static const UINT codePage = [] {
    CPINFO info{};
    const UINT acp = GetACP();
    return (GetCPInfo(acp, &info) && info.MaxCharSize == 1) ? acp : 0u;
  }();
  return codePage;
}
#endif

char16_t decodeByte(std::uint8_t byte) {
#ifdef _WIN32
  if (const UINT codePage = singleByteAnsiCodePage()) {
    const char in = static_cast<char>(byte);
    wchar_t out = 0;
    if (MultiByteToWideChar(codePage, 0, &in, 1, &out, 1) == 1) return static_cast<char16_t>(out);
  }
#endif
  return static_cast<char16_t>(byte);
}

std::uint8_t encodeChar(char16_t c) {
#ifdef _WIN32
  if (const UINT codePage = singleByteAnsiCodePage()) {
    const wchar_t in = static_cast<wchar_t>(c);
    char out = '?';
    BOOL usedDefault = FALSE;
    if (WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &in, 1, &out, 1, "?", &usedDefault) ==
        1)
      return static_cast<std::uint8_t>(out);
    return '?';
  }
#endif
  return c <= 0xFF ? static_cast<std::uint8_t>(c) : std::uint8_t{'?'};
}

}  // namespace

std::u16string decodeName(std::span<const std::uint8_t, NameLength> bytes) {
  std::u16string name(NameLength, u'\0');
  for (std::size_t i = 0; i < NameLength; ++i) name[i] = decodeByte(bytes[i]);
  return name;
}

bool nameCanHold(char16_t c) {
  const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
  return !control && decodeByte(encodeChar(c)) == c;
}

std::array<std::uint8_t, NameLength> encodeName(const std::u16string& name) {
  std::array<std::uint8_t, NameLength> bytes{};
  for (std::size_t i = 0; i < NameLength && i < name.size(); ++i) bytes[i] = encodeChar(name[i]);
  return bytes;
}

}  // namespace varnok
