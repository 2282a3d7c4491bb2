#pragma once

#include <QByteArray>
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

// How a listing on standard output names path where names are bytes: its own bytes, so that a
// script given the line opens the file, and on a terminal, when they are not plain UTF-8 text,
// quoted as the shell reads them, as ls shows such a name. Nothing where names are UTF-16,
// whose text Qt carries whole.
std::optional<QByteArray> listedNameBytes(const std::filesystem::path& path, bool toTerminal);
// Whether standard output goes to a terminal, where a person reads the listing.
bool standardOutputIsTerminal();

// The program's arguments as the system passed them, the program's own name first: on Windows as
// the command line's UTF-16, which argv holds only in the ANSI code page.
std::vector<std::filesystem::path> programArguments(int argc, char* argv[]);

}  // namespace varnok
