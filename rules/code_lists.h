#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace varnok {

// The game's vocabulary as the drop-down lists show it: entry i reads i, "-", label, so the
// position, the code and ListCode of the entry's text are the same number. Printable ASCII only.
const std::vector<std::string>& ClassList();  // 32 entries
const std::vector<std::string>& ItemList();   // 256 entries
const std::vector<std::string>& MagicList();  // 256 entries

// How many characters at the front of an entry ListCode reads as its code: the widest code of
// each list, with no room for the "-" after a shorter one to matter (ListCode stops at it).
inline constexpr std::size_t ClassCodeWidth = 2;
inline constexpr std::size_t ItemCodeWidth = 3;
inline constexpr std::size_t MagicCodeWidth = 3;

}  // namespace varnok
