#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "character_record.h"

namespace varnok {

// Code pages are numbered as Windows numbers them; this one is ISO 8859-1, which maps all 256
// byte values one to one.
constexpr unsigned Latin1CodePage = 28591;

// The code page names go through: on Windows the ANSI code page when it is single-byte; with a
// multi-byte ANSI code page, which could not keep eight bytes as eight characters, and on every
// other system, Latin-1, so a name that was not edited goes back to the file as the bytes it
// came from.
unsigned nameCodePage();

// The eight name bytes of a record and the eight characters the editor shows for them: one byte,
// one character, both ways, through nameCodePage().
std::u16string decodeName(std::span<const std::uint8_t, NameLength> bytes);

// A character the code page cannot hold becomes '?'. Missing characters (a name shorter than
// eight, which the editor never makes) become NUL bytes, and characters past the eighth are
// dropped.
std::array<std::uint8_t, NameLength> encodeName(const std::u16string& name);

// The same through a given code page. A page that is not single-byte, or one the system does not
// know (any page but Latin-1 outside Windows), is taken as Latin-1.
std::u16string decodeName(std::span<const std::uint8_t, NameLength> bytes, unsigned codePage);
std::array<std::uint8_t, NameLength> encodeName(const std::u16string& name, unsigned codePage);

// Whether a name can hold c: the code page writes it as one byte that reads back as c, and it is
// neither a control nor a format character (which a box would draw as a blank or not at all, as
// it would the soft hyphen that Latin-1 and most ANSI code pages hold).
bool nameCanHold(char16_t c);
bool nameCanHold(char16_t c, unsigned codePage);

}  // namespace varnok
