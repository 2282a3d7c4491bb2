#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace varnok {

class frmEditor;

// The id the desktop knows the editor by: its launcher entry, its metadata and its icon.
inline constexpr char DesktopId[] = "org.example.VarnokSaveStateEditor";

// Gives the program its name, version and desktop id, before any application object exists.
void describeProgram();

// What the command line asks for. exitStatus is set when the program ends without a window;
// output and errors are what it prints on standard output and standard error.
struct CommandLine {
  std::optional<int> exitStatus;
  QString output;
  QString errors;
  QString stateFile;  // absolute; empty when no state was named
};
CommandLine readCommandLine(const QStringList& arguments);

// Shows the editor as it always starts, then loads the named state, if any, as the Load command
// loads a file chosen in its dialog.
void startEditor(frmEditor& editor, const QString& stateFile);

// The whole program, as main runs it.
int runEditor(int argc, char* argv[]);

}  // namespace varnok
