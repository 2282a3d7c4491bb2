#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "character_record.h"

namespace varnok {

// The eight name bytes of a record and the eight characters the editor shows for them: one byte,
// one character, both ways. On Windows with a single-byte ANSI code page the conversion goes
// through that code page; everywhere else (and with a multi-byte code page, which could not keep
// eight bytes as eight characters) it is Latin-1, which maps all 256 byte values one to one, so a
// name that was not edited goes back to the file as the bytes it came from.
std::u16string decodeName(std::span<const std::uint8_t, NameLength> bytes);

// A character the code page cannot hold becomes '?'. Missing characters (a name shorter than
// eight, which the editor never makes) become NUL bytes, and characters past the eighth are
// dropped.
std::array<std::uint8_t, NameLength> encodeName(const std::u16string& name);

// Whether a name can hold c: the code page writes it as one byte that reads back as c, and it is
// no control character (which a box would draw as a blank or not at all).
bool nameCanHold(char16_t c);

}  // namespace varnok
