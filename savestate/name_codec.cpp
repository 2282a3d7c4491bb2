#include "name_codec.h"

#include "format_characters.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace varnok {

namespace {

// The page to convert through, or Latin1CodePage when the conversion is the one-to-one mapping.
unsigned singleByteOrLatin1(unsigned codePage) {
#ifdef _WIN32
  CPINFO info{};
  if (codePage != Latin1CodePage && GetCPInfo(codePage, &info) && info.MaxCharSize == 1)
    return codePage;
#else
  (void)codePage;
#endif
  return Latin1CodePage;
}

char16_t decodeByte(std::uint8_t byte, unsigned codePage) {
#ifdef _WIN32
  if (codePage != Latin1CodePage) {
    const char in = static_cast<char>(byte);
    wchar_t out = 0;
    if (MultiByteToWideChar(codePage, 0, &in, 1, &out, 1) == 1) return static_cast<char16_t>(out);
  }
#else
  (void)codePage;
#endif
  return static_cast<char16_t>(byte);
}

std::uint8_t encodeChar(char16_t c, unsigned codePage) {
#ifdef _WIN32
  if (codePage != Latin1CodePage) {
    const wchar_t in = static_cast<wchar_t>(c);
    char out = '?';
    BOOL usedDefault = FALSE;
    if (WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &in, 1, &out, 1, "?", &usedDefault) ==
        1)
      return static_cast<std::uint8_t>(out);
    return '?';
  }
#else
  (void)codePage;
#endif
  return c <= 0xFF ? static_cast<std::uint8_t>(c) : std::uint8_t{'?'};
}

}  // namespace

unsigned nameCodePage() {
#ifdef _WIN32
  static const unsigned codePage = singleByteOrLatin1(GetACP());
  return codePage;
#else
  return Latin1CodePage;
#endif
}

std::u16string decodeName(std::span<const std::uint8_t, NameLength> bytes) {
  return decodeName(bytes, nameCodePage());
}

bool nameCanHold(char16_t c) { return nameCanHold(c, nameCodePage()); }

bool nameCanHold(char16_t c, unsigned codePage) {
  if (isInvisibleCharacter(c)) return false;
  const unsigned page = singleByteOrLatin1(codePage);
  return decodeByte(encodeChar(c, page), page) == c;
}

std::array<std::uint8_t, NameLength> encodeName(const std::u16string& name) {
  return encodeName(name, nameCodePage());
}

std::u16string decodeName(std::span<const std::uint8_t, NameLength> bytes, unsigned codePage) {
  const unsigned page = singleByteOrLatin1(codePage);
  std::u16string name(NameLength, u'\0');
  for (std::size_t i = 0; i < NameLength; ++i) name[i] = decodeByte(bytes[i], page);
  return name;
}

std::array<std::uint8_t, NameLength> encodeName(const std::u16string& name, unsigned codePage) {
  const unsigned page = singleByteOrLatin1(codePage);
  std::array<std::uint8_t, NameLength> bytes{};
  for (std::size_t i = 0; i < NameLength && i < name.size(); ++i)
    bytes[i] = encodeChar(name[i], page);
  return bytes;
}

}  // namespace varnok
