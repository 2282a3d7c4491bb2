#pragma once

#include <cstdint>
#include <optional>

namespace varnok {

// The system's own conversions through a code page other than Latin-1, which the name codec maps
// itself. Outside Windows the system knows no such page.

// The ANSI code page, numbered as Windows numbers them; Latin-1 where the system has none.
unsigned systemCodePage();

// Whether the system knows codePage and it holds every character in one byte.
bool systemPageIsSingleByte(unsigned codePage);

// The character byte stands for in codePage; none when the system cannot convert it.
std::optional<char16_t> systemDecode(std::uint8_t byte, unsigned codePage);

// The byte that writes c in codePage, without a look-alike in its place: '?' when there is none.
std::uint8_t systemEncode(char16_t c, unsigned codePage);

}  // namespace varnok
