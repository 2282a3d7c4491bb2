#include "program.h"

#include <array>
#include <cstring>
#include <optional>
#include <system_error>

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include "backup_folder.h"
#include "console_output.h"
#include "display_check.h"
#include "frm_editor.h"
#include "paths.h"
#include "savestate/backup_catalog.h"
#include "savestate/backups.h"
#include "savestate/editor_state.h"
#include "savestate/state_restore.h"

namespace varnok {

namespace {

constexpr int UsageErrorStatus = 2;
constexpr int NoDisplayStatus = 1;

const QString EndOfOptions = QStringLiteral("--");
const QString BackupsOption = QStringLiteral("--backups");
const QString RestoreOption = QStringLiteral("--restore");
constexpr int RestoreRefusedStatus = 1;

// The options every Qt program takes, which Qt reads from the arguments itself when the window
// system starts: -display and -geometry are X11's. Each may start with one dash or two; the ones
// that take a value take it as the next argument, and some also after "=".
struct ToolkitOption {
  const char* name;
  bool takesValue;
  bool takesValueAfterEquals;
};
// Kept as a grid: two options to a line.
// clang-format off
constexpr std::array<ToolkitOption, 18> ToolkitOptions{{
    {"platform", true, false},        {"platformpluginpath", true, false},
    {"platformtheme", true, false},   {"plugin", true, false},
    {"qwindowgeometry", true, false}, {"qwindowicon", true, false},
    {"qwindowtitle", true, false},    {"session", true, false},
    {"display", true, false},         {"geometry", true, false},
    {"style", true, true},            {"stylesheet", true, true},
    {"qmljsdebugger", false, true},   {"reverse", false, false},
    {"widgetcount", false, false},    {"testability", false, false},
    {"nograb", false, false},         {"dograb", false, false},
}};
// clang-format on

// How many arguments from first on form one of Qt's options: 0 when the argument is none.
int toolkitOptionLength(const QStringList& arguments, qsizetype first, qsizetype end) {
  QString argument = arguments[first];
  if (argument.startsWith(QLatin1String("--"))) argument.remove(0, 1);
  if (!argument.startsWith(QLatin1Char('-'))) return 0;
  argument.remove(0, 1);
  for (const ToolkitOption& option : ToolkitOptions) {
    const QLatin1String name(option.name);
    if (argument == name) {
      if (!option.takesValue) return 1;
      // Without a value Qt leaves the option alone, and so it is this program's to refuse.
      return first + 1 < end ? 2 : 0;
    }
    if (option.takesValueAfterEquals && argument.startsWith(name + QLatin1Char('='))) return 1;
  }
  return 0;
}

QString usageError(const QString& program, const QString& error) {
  return program + QStringLiteral(": ") + error + QLatin1Char('\n') +
         QStringLiteral("Try '%1 --help'.\n").arg(program);
}

// A name relative to where the program was started, made absolute as the system would resolve
// it: "link/../x.gs0" goes through where link points, which dropping ".." as text would skip.
std::filesystem::path absoluteName(const std::filesystem::path& name,
                                   const std::filesystem::path& startFolder) {
  return name.is_relative() ? startFolder / name : name;
}

// Where the program was started; none when the system cannot tell.
std::filesystem::path currentFolder() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error ? std::filesystem::path() : here;
}

// The options this program takes. Help and version are options of our own rather than Qt's
// ready-made ones, which would also offer --help-all with toolkit options this program does not
// take.
struct Options {
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                          QStringLiteral("Shows this help and exits.")};
  QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                             QStringLiteral("Shows the version and exits.")};
  QCommandLineOption backups{
      QStringLiteral("backups"),
      QStringLiteral("Prints the backups of the state FILE, newest first, and exits."),
      QStringLiteral("FILE")};
  QCommandLineOption restore{
      QStringLiteral("restore"),
      QStringLiteral("Puts the whole state FILE back as it was in BACKUP, one of the files "
                     "--backups names, and exits: the state as it is now is kept as a new backup "
                     "first. Close the emulator before."),
      QStringLiteral("FILE> <BACKUP")};

  explicit Options(QCommandLineParser& parser) {
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(backups);
    parser.addOption(restore);
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QStringLiteral("The state file to open (*.gs0 to *.gs9, *.state, *.mc0 to *.mc9, ...)."),
        QStringLiteral("[file]"));
  }
};

QString helpText(const std::filesystem::path& backups) {
  QCommandLineParser parser;
  const Options options(parser);
  parser.setApplicationDescription(
      QStringLiteral("Edits the party of Varnok in an emulator's save state: Genecyst and its kin, "
                     "RetroArch,\n"
                     "BlastEm, Mednafen, Helios.\n\n"
                     "Before its first save into a state in each run, the editor keeps a copy of "
                     "the state as it was in\n  %1\nTo restore one, close the emulator, then use "
                     "File, Backups in the window or --restore below;\nor copy the backup over "
                     "the state, under the state's own name.")
          .arg(QDir::toNativeSeparators(fromPath(backups))));
  return parser.helpText();
}

// What each request that needs no window prints, and the status it ends with.
std::optional<Reply> answer(const OpenWindow&) { return std::nullopt; }

Reply answer(const ShowHelp&) { return {0, helpText(backupFolder()), {}, {}}; }

Reply answer(const ShowVersion&) {
  return {0,
          QCoreApplication::applicationName() + QLatin1Char(' ') +
              QCoreApplication::applicationVersion() + QLatin1Char('\n'),
          {},
          {}};
}

// The backups' real names, so that the README's cp recipe opens them: a name with a byte that is
// not UTF-8 would otherwise print as U+FFFD, naming no file.
Reply answer(const ListBackups& request) {
  Reply reply;
  const bool toTerminal = standardOutputIsTerminal();
  for (const std::filesystem::path& copy : listBackups(backupFolder(), request.stateFile)) {
    if (const std::optional<QByteArray> bytes = listedNameBytes(copy, toTerminal))
      reply.outputBytes += *bytes + '\n';
    else
      reply.output += QDir::toNativeSeparators(fromPath(copy)) + QLatin1Char('\n');
  }
  return reply;
}

Reply answer(const UsageError& error) {
  return {UsageErrorStatus, {}, usageError(QCoreApplication::applicationName(), error.reason), {}};
}

QStringList argumentsOf(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

// --restore: the whole state back from one of its own backups, or why not, with nothing written.
Reply answer(const RestoreState& request) {
  Reply reply;
  reply.exitStatus = RestoreRefusedStatus;
  const QString program = QCoreApplication::applicationName();
  const std::filesystem::path& state = request.stateFile;
  const std::filesystem::path folder = backupFolder();
  std::filesystem::path backup = request.backup;
  // A backup may be named as --backups prints it, or by its name in the backup folder alone.
  std::error_code error;
  if (!std::filesystem::exists(backup, error) && !request.backupName.has_parent_path())
    backup = folder / request.backupName;
  const auto shown = [](const std::filesystem::path& path) {
    return QDir::toNativeSeparators(fromPath(path));
  };
  if (!std::filesystem::exists(backup, error)) {
    reply.errors = QStringLiteral("%1: the backup \"%2\" does not exist; nothing was written.\n")
                       .arg(program, shown(request.backupName));
    return reply;
  }
  if (!isBackupOf(backup, folder, state)) {
    reply.errors = QStringLiteral(
                       "%1: \"%2\" is not a backup of \"%3\" in %4; nothing was written. "
                       "%1 --backups FILE names the state's backups.\n")
                       .arg(program, shown(backup), shown(state), shown(folder));
    return reply;
  }
  StateBackups backups(folder);
  try {
    const RestoreResult result = restoreState(state, backup, backups);
    reply.exitStatus = 0;
    reply.output =
        QStringLiteral("%1 was put back as it was in %2.\n").arg(shown(state), shown(backup));
    if (!result.earlierState.empty())
      reply.output += QStringLiteral("The state as it was before is kept in %1.\n")
                          .arg(shown(result.earlierState));
  } catch (const RestoreError& failure) {
    reply.errors =
        program + QStringLiteral(": ") + QString::fromUtf8(failure.what()) + QLatin1Char('\n');
  }
  return reply;
}

}  // namespace

void describeProgram() {
  QCoreApplication::setApplicationName(QStringLiteral("varnok-editor"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(ProgramVersion));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopId));
}

CommandLine readCommandLine(const std::vector<std::filesystem::path>& arguments,
                            const std::filesystem::path& startFolder) {
  QStringList texts;
  for (const std::filesystem::path& argument : arguments) texts << fromPath(argument);
  const qsizetype marker = texts.indexOf(EndOfOptions, 1);
  const qsizetype optionsEnd = marker > 0 ? marker : texts.size();

  // What is left for this program: Qt's options before "--" are Qt's, and every argument after
  // "--" names a file. Each file keeps the index of its argument, for the name as it was passed.
  QStringList ours = texts.mid(0, 1);
  std::vector<std::size_t> files;
  std::optional<std::size_t> backupsOf;  // the argument that names the state for --backups
  std::optional<std::size_t> restoreOf;  // the state for --restore; the backup comes next
  for (qsizetype i = 1; i < optionsEnd;) {
    if (const int length = toolkitOptionLength(texts, i, optionsEnd)) {
      i += length;
      continue;
    }
    const QString& argument = texts[i];
    // Two names follow --restore; the parser takes the first as its value, and the second is no
    // file to open.
    if (argument == RestoreOption && i + 2 < optionsEnd) {
      restoreOf = static_cast<std::size_t>(i + 1);
      ours << argument << texts[i + 1];
      i += 3;
      continue;
    }
    if (argument == BackupsOption && i + 1 < optionsEnd) {
      backupsOf = static_cast<std::size_t>(i + 1);
      ours << argument << texts[i + 1];
      i += 2;
      continue;
    }
    if (argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-')))
      files.push_back(static_cast<std::size_t>(i));
    ours << argument;
    ++i;
  }
  for (qsizetype i = optionsEnd + 1; i < texts.size(); ++i)
    files.push_back(static_cast<std::size_t>(i));
  if (optionsEnd < texts.size()) ours << texts.mid(optionsEnd);

  QCommandLineParser parser;
  const Options options(parser);
  if (!parser.parse(ours)) return UsageError{parser.errorText()};
  if (parser.isSet(options.help)) return ShowHelp{};
  if (parser.isSet(options.version)) return ShowVersion{};
  if (parser.isSet(options.backups))
    return ListBackups{absoluteName(
        backupsOf ? arguments[*backupsOf] : toPath(parser.value(options.backups)), startFolder)};
  if (parser.isSet(options.restore)) {
    if (!restoreOf)
      return UsageError{
          QStringLiteral("--restore needs the state FILE and the BACKUP to put back.")};
    return RestoreState{absoluteName(arguments[*restoreOf], startFolder),
                        absoluteName(arguments[*restoreOf + 1], startFolder),
                        arguments[*restoreOf + 1]};
  }
  if (files.size() > 1)
    return UsageError{QStringLiteral("only one state file can be opened at a time; %1 were given.")
                          .arg(files.size())};
  // The dialog hands over full paths; a name given relative to where the program was started
  // becomes one too, so Save still finds the file.
  if (files.empty()) return OpenWindow{};
  return OpenWindow{absoluteName(arguments[files.front()], startFolder)};
}

std::optional<Reply> replyTo(const CommandLine& command) {
  return std::visit([](const auto& request) -> std::optional<Reply> { return answer(request); },
                    command);
}

int toolkitArgumentCount(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--") == 0) return i;
  return argc;
}

void startEditor(frmEditor& editor, const std::filesystem::path& stateFile) {
  editor.show();
  if (!stateFile.empty()) editor.LoadFile(stateFile);
}

int runEditor(int argc, char* argv[]) {
  describeProgram();
  // Read before Qt takes its options out of argv.
  const std::vector<std::filesystem::path> arguments = programArguments(argc, argv);
  // Qt sees only the arguments before "--": after it, "-reverse" is the name of a file.
  int toolkitArgc = toolkitArgumentCount(argc, argv);
  const CommandLine command = readCommandLine(arguments, currentFolder());
  std::optional<Reply> reply;
  {
    // Help and version must work without a display, so they are carried out before the window
    // system is reached.
    const QCoreApplication reader(toolkitArgc, argv);
    reply = replyTo(command);
  }
  if (reply) {
    if (!reply->outputBytes.isEmpty()) {
      std::fwrite(reply->outputBytes.constData(), 1,
                  static_cast<std::size_t>(reply->outputBytes.size()), stdout);
      std::fflush(stdout);
    }
    printToConsole(ConsoleStream::Output, reply->output);
    printToConsole(ConsoleStream::Errors, reply->errors);
    return reply->exitStatus;
  }
  if (const std::optional<QString> missing = missingDisplay(argumentsOf(toolkitArgc, argv))) {
    printToConsole(ConsoleStream::Errors, *missing);
    return NoDisplayStatus;
  }

  QApplication application(toolkitArgc, argv);
  EditorState state;
  frmEditor editor(state);
  startEditor(editor, std::get<OpenWindow>(command).stateFile);
  return QApplication::exec();
}

}  // namespace varnok
