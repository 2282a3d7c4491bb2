#include "program.h"

#include <cstdio>

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include "display_check.h"
#include "frm_editor.h"
#include "savestate/editor_state.h"

namespace varnok {

namespace {

constexpr int UsageErrorStatus = 2;
constexpr int NoDisplayStatus = 1;

void print(const QString& text, std::FILE* stream) {
  if (text.isEmpty()) return;
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fflush(stream);
}

QStringList argumentsOf(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

}  // namespace

void describeProgram() {
  QCoreApplication::setApplicationName(QStringLiteral("varnok-editor"));
  QCoreApplication::setApplicationVersion(QStringLiteral(VARNOK_VERSION));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopId));
}

CommandLine readCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Edits the party of Varnok in a Genecyst emulator save state."));
  // Help and version are options of our own rather than Qt's ready-made ones, which would also
  // offer --help-all with toolkit options this program does not take.
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Shows this help and exits."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Shows the version and exits."));
  parser.addOption(help);
  parser.addOption(version);
  parser.addPositionalArgument(QStringLiteral("file"),
                               QStringLiteral("The state file to open (*.gs0 to *.gs9)."),
                               QStringLiteral("[file]"));

  CommandLine command;
  const QString program = QCoreApplication::applicationName();
  if (!parser.parse(arguments)) {
    command.exitStatus = UsageErrorStatus;
    command.errors = program + QStringLiteral(": ") + parser.errorText() + QLatin1Char('\n');
    return command;
  }
  if (parser.isSet(help)) {
    command.exitStatus = 0;
    command.output = parser.helpText();
    return command;
  }
  if (parser.isSet(version)) {
    command.exitStatus = 0;
    command.output = program + QLatin1Char(' ') + QCoreApplication::applicationVersion() +
                     QLatin1Char('\n');
    return command;
  }
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1) {
    command.exitStatus = UsageErrorStatus;
    command.errors =
        program +
        QStringLiteral(": only one state file can be opened at a time; %1 were given.\n")
            .arg(files.size());
    return command;
  }
  // The dialog hands over full paths; a name given relative to where the program was started
  // becomes one too, so Save still finds the file.
  if (!files.isEmpty()) command.stateFile = QFileInfo(files.front()).absoluteFilePath();
  return command;
}

void startEditor(frmEditor& editor, const QString& stateFile) {
  editor.show();
  if (!stateFile.isEmpty()) editor.LoadFile(stateFile);
}

int runEditor(int argc, char* argv[]) {
  describeProgram();
  CommandLine command;
  {
    // Help and version must work without a display, so the command line is read before the
    // window system is reached.
    const QCoreApplication reader(argc, argv);
    command = readCommandLine(QCoreApplication::arguments());
  }
  print(command.output, stdout);
  print(command.errors, stderr);
  if (command.exitStatus) return *command.exitStatus;
  if (const std::optional<QString> missing = missingDisplay(argumentsOf(argc, argv))) {
    print(*missing, stderr);
    return NoDisplayStatus;
  }

  QApplication application(argc, argv);
  EditorState state;
  frmEditor editor(state);
  startEditor(editor, command.stateFile);
  return QApplication::exec();
}

}  // namespace varnok
