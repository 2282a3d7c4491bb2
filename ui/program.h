#pragma once

#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QString>

#include "project_facts.h"  // DesktopId

namespace varnok {

class frmEditor;

// Gives the program its name, version and desktop id, before any application object exists.
void describeProgram();

// What the command line asks for. Reading it touches nothing outside the arguments: the backup
// folder, the files and the display are reached only when the program carries the request out.
struct OpenWindow {
  std::filesystem::path stateFile;  // empty when no state was named
};
struct ShowHelp {};
struct ShowVersion {};
struct ListBackups {
  std::filesystem::path stateFile;
};
// The whole state put back from one of its backups (named as --backups prints it, or by its name
// in the backup folder alone).
struct RestoreState {
  std::filesystem::path stateFile;
  std::filesystem::path backup;      // taken from where the program was started
  std::filesystem::path backupName;  // as it was given
};
struct UsageError {
  QString reason;  // what is wrong with the arguments, as one sentence
};
using CommandLine =
    std::variant<OpenWindow, ShowHelp, ShowVersion, ListBackups, RestoreState, UsageError>;

// Reads the arguments as programArguments gives them, the program's name first. Before "--",
// Qt's own options (-style, -platform, -reverse, ...) are left to Qt; after it, every argument is
// a file's name. A relative name is taken from startFolder, where the program was started; with
// no startFolder it stays relative.
CommandLine readCommandLine(const std::vector<std::filesystem::path>& arguments,
                            const std::filesystem::path& startFolder);

// What the program prints on standard output and standard error, and the status it ends with,
// when it shows no window.
struct Reply {
  int exitStatus = 0;
  QString output;
  QString errors;
  // Written before output as they are: file names that are bytes, not text.
  QByteArray outputBytes;
};

// Carries out what the command line asked for when that needs no window: none for OpenWindow.
// The help and the usage line name the program as the application object was given it.
std::optional<Reply> replyTo(const CommandLine& command);

// How many of the arguments, the program's name first, come before "--": the ones Qt may take
// its options from.
int toolkitArgumentCount(int argc, char* argv[]);

// Shows the editor as it always starts, then loads the named state, if any, as the Load command
// loads a file chosen in its dialog.
void startEditor(frmEditor& editor, const std::filesystem::path& stateFile);

// The whole program, as main runs it.
int runEditor(int argc, char* argv[]);

}  // namespace varnok
