#pragma once

#include <filesystem>
#include <string>

namespace varnok {

// A path as UTF-8 text, for messages and for the names of backups, which carry a state's name.
inline std::string utf8Text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

inline std::filesystem::path fromUtf8Text(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace varnok
