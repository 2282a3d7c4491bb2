#pragma once

#include <filesystem>
#include <string>

namespace varnok {

// The name Windows opens as it stands: the full path in its "\\?\" form ("\\?\UNC\server\share\"
// for a share). A plain name goes through Win32's clean-up, which takes the dots and blanks off
// its end ("a.gs0." opens a.gs0) and stops at MAX_PATH characters; in this form no character is
// taken off. Only "." and ".." are resolved, as text, since Windows resolves them so in every
// name and the "\\?\" form would take them as names. A relative name starts from the current
// folder (of its drive, for "D:name"). A "\\?\" or "\\.\" name is taken as it is.
std::wstring exactWindowsName(const std::filesystem::path& path);

}  // namespace varnok
