/*
 * Translates names between eight file bytes and eight UTF-16 characters, one for one. The public
 * functions first reduce their page to a single-byte one or Latin-1, and decodeByte and encodeChar
 * then handle one character.
 */
#include "name_codec.h"

#include "code_page.h"
#include "format_characters.h"

namespace varnok {

namespace {

// The page to convert through, or Latin1CodePage when the conversion is the one-to-one mapping.
unsigned singleByteOrLatin1(unsigned codePage) {
  // A result passed in again comes back unchanged, so the overloads that pass nameCodePage() may
  // reduce it twice.
  return codePage != Latin1CodePage && systemPageIsSingleByte(codePage) ? codePage : Latin1CodePage;
}

char16_t decodeByte(std::uint8_t byte, unsigned codePage) {
  if (codePage != Latin1CodePage)
    if (const std::optional<char16_t> c = systemDecode(byte, codePage)) return *c;
  return static_cast<char16_t>(byte);
}

std::uint8_t encodeChar(char16_t c, unsigned codePage) {
  if (codePage != Latin1CodePage) return systemEncode(c, codePage);
  return c <= 0xFF ? static_cast<std::uint8_t>(c) : std::uint8_t{'?'};
}

}  // namespace

unsigned nameCodePage() {
  // Looked up once per process, so decoding and encoding use the same page throughout.
  static const unsigned codePage = singleByteOrLatin1(systemCodePage());
  return codePage;
}

std::u16string decodeName(std::span<const std::uint8_t, NameLength> bytes) {
  return decodeName(bytes, nameCodePage());
}

bool nameCanHold(char16_t c) { return nameCanHold(c, nameCodePage()); }

bool nameCanHold(char16_t c, unsigned codePage) {
  if (isInvisibleCharacter(c)) return false;
  const unsigned page = singleByteOrLatin1(codePage);
  // A round trip decides: under Latin-1, U+20AC becomes '?' and reads back as '?', so it is
  // refused, while a real '?' passes.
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
