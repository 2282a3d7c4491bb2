#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

class QUrl;

namespace varnok {

// File names cross between Qt and the core in the system's own form: UTF-16 on Windows, bytes
// elsewhere, where Qt reads them as UTF-8. A name that reaches the editor as its own bytes (the
// command line, a drop) is carried as those bytes to the file layer; only what is shown goes
// through Qt's text, where a byte that is not UTF-8 reads as U+FFFD.
std::filesystem::path toPath(const QString& name);
QString fromPath(const std::filesystem::path& path);

// The file a file: URL names on this computer, its name decoded from the URL's percent escapes
// as the system holds names; nothing for another scheme or, where names have no form for one,
// another machine. file://localhost/ is this computer.
std::optional<std::filesystem::path> localFileOf(const QUrl& url);

// The program's arguments as the system passed them, the program's own name first: on Windows as
// the command line's UTF-16, which argv holds only in the ANSI code page.
std::vector<std::filesystem::path> programArguments(int argc, char* argv[]);

}  // namespace varnok
