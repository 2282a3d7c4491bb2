#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "project_facts.h"  // DesktopId

namespace varnok {

class frmEditor;

// Gives the program its name, version and desktop id, before any application object exists.
void describeProgram();

// What the command line asks for. exitStatus is set when the program ends without a window;
// output and errors are what it prints on standard output and standard error.
struct CommandLine {
  std::optional<int> exitStatus;
  QString output;
  QString errors;
  std::filesystem::path stateFile;  // absolute; empty when no state was named
};

// Reads the arguments as programArguments gives them, the program's name first. Before "--",
// Qt's own options (-style, -platform, -reverse, ...) are left to Qt; after it, every argument is
// a file's name.
CommandLine readCommandLine(const std::vector<std::filesystem::path>& arguments);

// How many of the arguments, the program's name first, come before "--": the ones Qt may take
// its options from.
int toolkitArgumentCount(int argc, char* argv[]);

// Shows the editor as it always starts, then loads the named state, if any, as the Load command
// loads a file chosen in its dialog.
void startEditor(frmEditor& editor, const std::filesystem::path& stateFile);

// The whole program, as main runs it.
int runEditor(int argc, char* argv[]);

}  // namespace varnok
