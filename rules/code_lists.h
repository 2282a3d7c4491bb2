#pragma once

#include <string>
#include <vector>

namespace varnok {

// The game's vocabulary as the drop-down lists show it: entry i reads i, "-", label, so the
// position, the code and ListCode of the entry's text are the same number. Printable ASCII only.
const std::vector<std::string>& ClassList();  // 32 entries
const std::vector<std::string>& ItemList();   // 256 entries
const std::vector<std::string>& MagicList();  // 256 entries

}  // namespace varnok
