#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace varnok::testing {

// A GoogleTest parameter name from a row's sentence: its words run together, each capitalised,
// with everything but letters and digits left out ("block torn, money on" is BlockTornMoneyOn).
inline std::string testName(std::string_view sentence) {
  std::string name;
  bool upper = true;
  for (const char c : sentence) {
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      upper = true;
    } else {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      upper = false;
    }
  }
  return name;
}

// The same for INSTANTIATE_TEST_SUITE_P, for rows whose sentence is their member what.
inline constexpr auto NameFromWhat = [](const auto& test) { return testName(test.param.what); };

}  // namespace varnok::testing
