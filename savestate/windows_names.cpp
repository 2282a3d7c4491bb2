#include "windows_names.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <vector>

namespace varnok {

namespace {

constexpr wchar_t Separator = L'\\';

bool startsWith(const std::wstring& text, const wchar_t* start) {
  return text.rfind(start, 0) == 0;
}

bool isDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// What a Win32 call answers in a buffer it sizes: the current folder, or a drive's.
template <class Call>
std::wstring askForName(Call call) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = call(static_cast<DWORD>(text.size()), text.data());
    if (length == 0) return {};
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    text.resize(length);
  }
}

std::wstring currentFolder() {
  return askForName([](DWORD size, wchar_t* buffer) { return GetCurrentDirectoryW(size, buffer); });
}

// The current folder of a drive ("D:" gives "D:\games", say).
std::wstring currentFolderOf(wchar_t drive) {
  const wchar_t name[] = {drive, L':', L'\0'};
  return askForName([&name](DWORD size, wchar_t* buffer) {
    return GetFullPathNameW(name, size, buffer, nullptr);
  });
}

// A full name split into its root ("C:\" or "\\server\share\") and what follows it.
struct Rooted {
  std::wstring root;
  std::wstring rest;
  bool share = false;
};

// Splits a full name; a name in the "\\?\" form is taken back to its plain full form first.
bool splitFull(std::wstring name, Rooted& split) {
  if (startsWith(name, L"\\\\?\\UNC\\"))
    name = L"\\\\" + name.substr(8);
  else if (startsWith(name, L"\\\\?\\"))
    name = name.substr(4);
  if (name.size() >= 3 && isDriveLetter(name[0]) && name[1] == L':' && name[2] == Separator) {
    split = {name.substr(0, 3), name.substr(3), false};
    return true;
  }
  if (startsWith(name, L"\\\\")) {
    const std::size_t server = name.find(Separator, 2);
    if (server == std::wstring::npos || server == 2) return false;
    const std::size_t share = name.find(Separator, server + 1);
    const std::size_t end = share == std::wstring::npos ? name.size() : share;
    if (end == server + 1) return false;
    split = {name.substr(0, end) + Separator, end < name.size() ? name.substr(end + 1) : L"", true};
    return true;
  }
  return false;
}

// Adds the parts of a name below the root, resolving "." and ".." and keeping every other part
// exactly, trailing dots and blanks included.
void addParts(const std::wstring& rest, std::vector<std::wstring>& parts) {
  std::size_t at = 0;
  while (at <= rest.size()) {
    std::size_t end = rest.find(Separator, at);
    if (end == std::wstring::npos) end = rest.size();
    const std::wstring part = rest.substr(at, end - at);
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
}

}  // namespace

std::wstring exactWindowsName(const std::filesystem::path& path) {
  std::wstring name = path.native();
  std::replace(name.begin(), name.end(), L'/', Separator);
  if (startsWith(name, L"\\\\.\\") || name.empty()) return name;
  if (startsWith(name, L"\\\\?\\")) return name;

  // Where the name starts from: itself when full, else the folder it is relative to.
  Rooted split;
  std::wstring relative;
  if (!splitFull(name, split)) {
    std::wstring from;
    if (name.size() >= 2 && isDriveLetter(name[0]) && name[1] == L':') {
      from = currentFolderOf(name[0]);
      relative = name.substr(2);
    } else {
      from = currentFolder();
      relative = name;
    }
    if (!splitFull(from, split)) return name;  // no full folder to start from: left to Win32
    if (!relative.empty() && relative.front() == Separator) split.rest.clear();  // "\x": the root's
  }
  std::vector<std::wstring> parts;
  addParts(split.rest, parts);
  addParts(relative, parts);

  std::wstring exact =
      split.share ? L"\\\\?\\UNC\\" + split.root.substr(2) : L"\\\\?\\" + split.root;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) exact += Separator;
    exact += parts[i];
  }
  return exact;
}

}  // namespace varnok
