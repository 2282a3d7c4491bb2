#pragma once

#include <QString>

namespace varnok {

enum class ConsoleStream { Output, Errors };

// Prints what the command line answers (help, version, a state's backups, a usage error) where
// the command was typed. A console on Windows takes the text as UTF-16, so a name shows as it is
// under every code page; a file, a pipe or a terminal elsewhere gets the system's 8-bit text.
void printToConsole(ConsoleStream stream, const QString& text);

}  // namespace varnok
