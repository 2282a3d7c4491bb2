/*
 * Checks the path from program arguments to what the user gets. readCommandLine turns a list of
 * paths into one request, replyTo gives the text and exit status of a request that needs no
 * window, and startEditor shows the window and loads the named state. One table test stops at the
 * request; the next goes on to the reply or the window, and runs the built program as well where a
 * reply is due. The remaining tests use real files to see which one a name opens and where Save
 * writes, which arguments Qt may read, and when a failed load is reported.
 */
#include <array>
#include <map>
#include <memory>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include "editor_fixture.h"
#include "ui/program.h"

using namespace varnok;
using namespace varnok::testing;

namespace {

// Placeholders in the argument lists, filled in with paths of the test's own folder.
const QString GoodArgument = QStringLiteral("<good state>");
// Rows are filled in before the test function makes its temporary folder, so they can't hold real
// paths. This one becomes gone.gs0 in the good state's folder, a file the test never creates.
const QString MissingArgument = QStringLiteral("<missing state>");

// What the window is asked to load. MissingState is a load that is tried and fails, so it differs
// from Nothing: it leaves one failure message and an enabled picOptions.
enum class Loads { Nothing, GoodState, MissingState };

// The program's name as the usage line gives it, and line ends as the test writes them: a Windows
// program prints its own path with backslashes and ends its lines with CR LF.
QString normalised(QString text, const QString& program) {
  // The path is replaced as given and then with native separators. Where the separator is / the
  // second search finds nothing new.
  return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(program, QStringLiteral("<program>"))
      .replace(QDir::toNativeSeparators(program), QStringLiteral("<program>"));
}

// Callers put the program's name first, as in argv; the rows hold only what follows it.
std::vector<std::filesystem::path> argumentsOf(const QStringList& texts) {
  std::vector<std::filesystem::path> arguments;
  for (const QString& text : texts) arguments.push_back(toPath(text));
  return arguments;
}

// A request as the rows below write it, with / between a path's parts.
QString described(const CommandLine& command) {
  // An empty path adds nothing, so "window" alone means that no file was named. Turning separators
  // into / lets the same rows hold on Windows.
  const auto path = [](const std::filesystem::path& name) {
    return name.empty() ? QString() : QLatin1Char(' ') + QDir::fromNativeSeparators(fromPath(name));
  };
  if (const auto* window = std::get_if<OpenWindow>(&command))
    return QStringLiteral("window") + path(window->stateFile);
  if (std::holds_alternative<ShowHelp>(command)) return QStringLiteral("help");
  if (std::holds_alternative<ShowVersion>(command)) return QStringLiteral("version");
  if (const auto* list = std::get_if<ListBackups>(&command))
    return QStringLiteral("backups") + path(list->stateFile);
  // UsageError is the one alternative left here. A request type added without its own branch above
  // would make std::get throw std::bad_variant_access.
  return QStringLiteral("usage error: ") + std::get<UsageError>(command).reason;
}

// Notes, for each message, whether the window was already on the screen behind it.
class WindowShownAtMessage final : public UserMessages {
 public:
  // The object is handed to the window, so the test reads the results from a list of its own. Both
  // references must be valid whenever a message arrives.
  WindowShownAtMessage(const QWidget& window, QList<bool>& shown)
      : m_window(window), m_shown(shown) {}
  void showFailure(const FailureText&) override { m_shown << m_window.isVisible(); }
  void showNote(const FailureText&) override { m_shown << m_window.isVisible(); }
  // Questions are answered with no and leave no entry, so the list counts failures and notes
  // alone.
  bool confirmOverwrite(const FailureText&) override { return false; }
  bool confirmSaveWithoutBackup(const FailureText&) override { return false; }

 private:
  const QWidget& m_window;
  QList<bool>& m_shown;
};

}  // namespace

// Lets a table column hold a Loads value. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Loads)

class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void argumentsReadAsARequestAlone_data();
  void argumentsReadAsARequestAlone();
  void argumentsDecideWhatTheProgramDoes_data();
  void argumentsDecideWhatTheProgramDoes();
  void aStateFromTheCommandLineIsWhereSaveGoes();
  void aNameOpensTheFileTheSystemResolvesItTo_data();
  void aNameOpensTheFileTheSystemResolvesItTo();
  void qtTakesItsOptionsOnlyFromBeforeTheEndOfOptions();
  void aStateThatFailsToLoadIsReportedOverTheOpenWindow();
};

// Qt Test runs this before the first test, and a comparison that fails here keeps the others from
// running. The expected texts below rely on this name and version.
void CommandLineTest::initTestCase() {
  describeProgram();
  QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("varnok-editor"));
  QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.2"));
  QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.example.VarnokSaveStateEditor"));
}

void CommandLineTest::argumentsReadAsARequestAlone_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("startFolder");
  QTest::addColumn<QString>("request");

  // The start folder does not exist, and no file named here does: reading the arguments looks
  // at none of them.
  const QString start = QStringLiteral("/nowhere/start");
  QTest::newRow("no argument asks for the window with nothing loaded")
      << QStringList{} << start << "window";
  QTest::newRow("a relative name is taken from the start folder")
      << QStringList{"x.gs0"} << start << "window /nowhere/start/x.gs0";
  QTest::newRow("a relative name stays relative with no start folder")
      << QStringList{"x.gs0"} << QString() << "window x.gs0";
  QTest::newRow("a full name is kept as it is")
      << QStringList{"/elsewhere/x.gs0"} << start << "window /elsewhere/x.gs0";
  // Shortening this as text would give /nowhere/start/x.gs0. If link is a symbolic link, the
  // system goes to the parent of its target instead, so the .. has to survive;
  // aNameOpensTheFileTheSystemResolvesItTo follows such a link on disk.
  QTest::newRow(".. is left for the system to resolve")
      << QStringList{"link/../x.gs0"} << start << "window /nowhere/start/link/../x.gs0";
  QTest::newRow("a lone - is a file's name")
      << QStringList{"-"} << start << "window /nowhere/start/-";
  QTest::newRow("after -- an option's name is a file's name")
      << QStringList{"--", "-reverse"} << start << "window /nowhere/start/-reverse";
  // -style uses up Fusion as its value, -reverse takes none, and --stylesheet carries its value
  // after the =. That leaves x.gs0 as the only file; counting Fusion as a file would make two.
  QTest::newRow("Qt's options are passed over")
      << QStringList{"-style", "Fusion", "-reverse", "--stylesheet=a.qss", "x.gs0"} << start
      << "window /nowhere/start/x.gs0";
  QTest::newRow("-h asks for the help, even with a file")
      << QStringList{"-h", "x.gs0"} << start << "help";
  // --version stands first here, so the help wins by rank and not by position.
  QTest::newRow("--help comes before --version")
      << QStringList{"--version", "--help"} << start << "help";
  QTest::newRow("-v asks for the version") << QStringList{"-v"} << start << "version";
  QTest::newRow("--backups takes the state's name from the next argument")
      << QStringList{"--backups", "x.gs0"} << start << "backups /nowhere/start/x.gs0";
  QTest::newRow("--backups takes the state's name after =")
      << QStringList{"--backups=/elsewhere/x.gs0"} << start << "backups /elsewhere/x.gs0";
  QTest::newRow("--backups with no name is a usage error")
      << QStringList{"--backups"} << start << "usage error: Missing value after '--backups'.";
  QTest::newRow("an unknown option is a usage error, before --help")
      << QStringList{"--help", "--bogus"} << start << "usage error: Unknown option 'bogus'.";
  // Without a value it is not passed over as Qt's option. It is then read as a cluster of
  // one-letter options, and the error names all eight letters.
  QTest::newRow("Qt's -platform with no value is this program's to refuse")
      << QStringList{"-platform"} << start
      << "usage error: Unknown options: p, l, a, t, f, o, r, m.";
  // Names on both sides of -- count together: a.gs0 before it and b.gs0 after it make 2.
  QTest::newRow("two files are a usage error")
      << QStringList{"a.gs0", "--", "b.gs0"} << start
      << "usage error: only one state file can be opened at a time; 2 were given.";
}

void CommandLineTest::argumentsReadAsARequestAlone() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, startFolder);
  QFETCH(QString, request);
  const CommandLine command =
      readCommandLine(argumentsOf(QStringList{"varnok-editor"} + arguments), toPath(startFolder));
  QCOMPARE(described(command), request);
}

void CommandLineTest::argumentsDecideWhatTheProgramDoes_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("exitStatus");       // -1: the window opens
  QTest::addColumn<QStringList>("printed");  // parts of standard output, in order
  QTest::addColumn<QString>("errors");       // standard error, whole
  QTest::addColumn<Loads>("loads");

  QTest::newRow("--help prints the usage and ends with 0")
      << QStringList{"--help"} << 0
      << QStringList{"Usage: <program> [options] [file]", "-h, --help", "-v, --version", "file"}
      << QString() << Loads::Nothing;
  QTest::newRow("--version prints the name and version and ends with 0")
      << QStringList{"--version"} << 0 << QStringList{"varnok-editor 1.2\n"} << QString()
      << Loads::Nothing;
  QTest::newRow("--help names the backup folder and how to restore a backup")
      << QStringList{"--help"} << 0
      << QStringList{"keeps a copy of the state", "varnok-editor", "backups",
                     "copy the backup over the state", "--backups <FILE>"}
      << QString() << Loads::Nothing;
  QTest::newRow("--backups of a state never saved prints nothing and ends with 0")
      << QStringList{"--backups", GoodArgument} << 0 << QStringList{} << QString()
      << Loads::Nothing;
  QTest::newRow("no argument opens the window with nothing loaded")
      << QStringList{} << -1 << QStringList{} << QString() << Loads::Nothing;
  QTest::newRow("a state file opens the window with that state loaded")
      << QStringList{GoodArgument} << -1 << QStringList{} << QString() << Loads::GoodState;
  QTest::newRow("a missing file opens the window with the failed Load's message")
      << QStringList{MissingArgument} << -1 << QStringList{} << QString() << Loads::MissingState;
  // The same path twice still counts as two files; names are counted, not compared.
  QTest::newRow("two files print the parser's error and end with 2")
      << QStringList{GoodArgument, GoodArgument} << 2 << QStringList{}
      << "varnok-editor: only one state file can be opened at a time; 2 were given.\n"
         "Try 'varnok-editor --help'.\n"
      << Loads::Nothing;
  QTest::newRow("an unknown option prints the parser's error and ends with 2")
      << QStringList{"--bogus", GoodArgument} << 2 << QStringList{}
      << "varnok-editor: Unknown option 'bogus'.\nTry 'varnok-editor --help'.\n"
      << Loads::Nothing;
  QTest::newRow("Qt's -style before the file is Qt's, and the state loads")
      << QStringList{"-style", "Fusion", GoodArgument} << -1 << QStringList{} << QString()
      << Loads::GoodState;
  // Window rows start no child process, and Qt in this process is not handed these options. The
  // row checks only that they are passed over and the state's name is still found.
  QTest::newRow("Qt's options with one dash or two and with = are left to Qt")
      << QStringList{"--platform", "offscreen", "-reverse", "-style=Fusion", GoodArgument} << -1
      << QStringList{} << QString() << Loads::GoodState;
  QTest::newRow("Qt's -style before --version leaves the version to print")
      << QStringList{"-style", "Fusion", "--version"} << 0 << QStringList{"varnok-editor 1.2\n"}
      << QString() << Loads::Nothing;
  QTest::newRow("after -- an option of Qt's is a second file")
      << QStringList{GoodArgument, "--", "-reverse"} << 2 << QStringList{}
      << "varnok-editor: only one state file can be opened at a time; 2 were given.\n"
         "Try 'varnok-editor --help'.\n"
      << Loads::Nothing;
}

// Rows with an exit status compare the reply in this process, then the real program's output, and
// return. Rows with -1 go on to open a window here.
void CommandLineTest::argumentsDecideWhatTheProgramDoes() {
  QFETCH(QStringList, arguments);
  QFETCH(int, exitStatus);
  QFETCH(QStringList, printed);
  QFETCH(QString, errors);
  QFETCH(Loads, loads);

  StateFile good(70);
  const QString goodPath = fromPath(good.path);
  const QString missingPath = QDir(good.folder.path()).filePath(QStringLiteral("gone.gs0"));
  arguments.replaceInStrings(GoodArgument, goodPath).replaceInStrings(MissingArgument, missingPath);
  // The usage line carries the path of whichever program prints it: this test's for the reply, the
  // editor's for the child process. normalised turns both into <program>, so the two outputs can
  // be compared.
  const QString self = QCoreApplication::arguments().constFirst();

  const CommandLine command =
      readCommandLine(argumentsOf(QStringList{self} + arguments), toPath(QDir::currentPath()));
  // A request for the window has no reply, which the -1 in the table stands for.
  const std::optional<Reply> reply = replyTo(command);
  QCOMPARE(reply ? reply->exitStatus : -1, exitStatus);
  QCOMPARE(reply ? reply->errors : QString(), errors);
  const QString output = normalised(reply ? reply->output : QString(), self);
  // Each search begins where the last part was found, so a part may not come before the one ahead
  // of it in the list. A part not found gives -1, and the check ends the test before that is used
  // as a start.
  qsizetype from = 0;
  for (const QString& part : printed) {
    from = output.indexOf(part, from);
    QVERIFY2(from >= 0, qPrintable(QStringLiteral("no \"%1\" in:\n%2").arg(part, output)));
  }
  // With no parts listed the loop checks nothing, so output that should be empty needs this
  // comparison.
  if (printed.isEmpty()) QCOMPARE(output, QString());

  if (exitStatus >= 0) {
    // The program itself prints the same and ends the same way, with no display to reach: a
    // window it tried to open would end it with Qt's own error instead.
    QProcess program;
    // Only the display settings are taken out; the rest stays, since the program may need it to
    // start, such as the search path for its libraries.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      environment.remove(QLatin1String(name));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VARNOK_EDITOR_PROGRAM), arguments);
    // Wine's server on a machine busy with every test at once can refuse a start now and then:
    // the figure here is what the program prints, so a start that failed is made again, once.
    if (!program.waitForStarted(30'000))
      program.start(QStringLiteral(VARNOK_EDITOR_PROGRAM), arguments);
    QVERIFY2(program.waitForFinished(30'000), qPrintable(program.errorString()));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitStatus);
    QCOMPARE(normalised(QString::fromLocal8Bit(program.readAllStandardOutput()),
                        QStringLiteral(VARNOK_EDITOR_PROGRAM)),
             output);
    QCOMPARE(normalised(QString::fromLocal8Bit(program.readAllStandardError()),
                        QStringLiteral(VARNOK_EDITOR_PROGRAM)),
             errors);
    return;
  }

  // What a Load chosen in the dialog makes of the same file, to compare against.
  Editor chosen;
  // For Nothing this editor stays as constructed, so the comparisons below ask the started window
  // to look like one that has loaded nothing.
  if (loads != Loads::Nothing)
    chosen.load(loads == Loads::GoodState ? good.path : toPath(missingPath));

  Editor editor;
  startEditor(editor.window, std::get<OpenWindow>(command).stateFile);
  QVERIFY(editor.window.isVisible());
  QCOMPARE(editor.window.OSdlg().FileName(), chosen.window.OSdlg().FileName());
  QCOMPARE(editor.state.Party, chosen.state.Party);
  QCOMPARE(editor.state.Loaded, chosen.state.Loaded);
  // Agreement with the other editor is not enough, since both could fail in the same way. The
  // expected values are therefore also fixed: 1 after a good load, otherwise 0.
  QCOMPARE(editor.state.Loaded, loads == Loads::GoodState ? 1 : 0);
  QCOMPARE(editor.said.failures, chosen.said.failures);
  QCOMPARE(editor.said.failures.size(), loads == Loads::MissingState ? 1 : 0);
  // A failed load enables this too: for MissingState it is expected to be true while Loaded stays
  // 0.
  QCOMPARE(editor.find<QWidget>(QStringLiteral("picOptions"))->isEnabled(),
           loads != Loads::Nothing);
  // Opening a state must not write to it.
  QCOMPARE(good.now(), good.original);
}

// The name is relative to a start folder passed in by hand, not to the process's current folder,
// so both the load and the later Save depend on the joined path.
void CommandLineTest::aStateFromTheCommandLineIsWhereSaveGoes() {
  StateFile file(71);
  // Has to come before startEditor, which is when the window reads the file.
  file.setByte(LevelOfCharacter3, 17);
  const CommandLine command =
      readCommandLine({"varnok-editor", "state.gs0"}, toPath(file.folder.path()));
  const std::filesystem::path named = std::get<OpenWindow>(command).stateFile;
  QCOMPARE(named, toPath(file.folder.path()) / "state.gs0");

  Editor editor;
  startEditor(editor.window, named);
  editLevelOf3AndSave(editor, file);
}

void CommandLineTest::aNameOpensTheFileTheSystemResolvesItTo_data() {
  // Bytes and not QString, because a name that is not valid UTF-8 would be changed on its way
  // through text.
  QTest::addColumn<QByteArrayList>("arguments");  // names relative to the folder below
  QTest::addColumn<QByteArray>("opens");          // empty: no file; the load fails

  // In the folder: x.gs0, real/x.gs0, real/dir/, link -> real/dir, -reverse, and the two names
  // of the Latin-1 row.
  QTest::newRow("link/../x.gs0 opens the x.gs0 beside the folder link points to")
      << QByteArrayList{"link/../x.gs0"} << QByteArray("real/x.gs0");
#ifdef _WIN32
  // Windows resolves "." and ".." as text in every name, so this is x.gs0 there.
  QTest::newRow("x.gs0/. is x.gs0, as Windows reads every name")
      << QByteArrayList{"x.gs0/."} << QByteArray("x.gs0");
#else
  // A trailing /. asks for a folder, so the system refuses the name. Shortening it to x.gs0 as
  // text would open a file, and the row would fail.
  QTest::newRow("x.gs0/. names no file, since x.gs0 is no folder")
      << QByteArrayList{"x.gs0/."} << QByteArray();
#endif
  QTest::newRow("-- -reverse opens the state named -reverse")
      << QByteArrayList{"--", "-reverse"} << QByteArray("-reverse");
  QTest::newRow("-style Fusion before the name is Qt's, and x.gs0 opens")
      << QByteArrayList{"-style", "Fusion", "x.gs0"} << QByteArray("x.gs0");
#ifndef _WIN32
  // Names are bytes here, and E9 alone is no UTF-8: read as text it becomes U+FFFD, which names
  // the twin beside it.
  QTest::newRow("a name in Latin-1 bytes opens that file, not its U+FFFD twin")
      << QByteArrayList{"caf\xE9.gs0"} << QByteArray("caf\xE9.gs0");
#endif
}

namespace {

// A name as the system holds it, given as bytes: on Windows as UTF-8.
std::filesystem::path nameOf(const QByteArray& bytes) {
#ifdef _WIN32
  return toPath(QString::fromUtf8(bytes));
#else
  // The bytes go into the path unchanged, so E9 stays a single byte.
  return std::filesystem::path(bytes.toStdString());
#endif
}

}  // namespace

void CommandLineTest::aNameOpensTheFileTheSystemResolvesItTo() {
  QFETCH(QByteArrayList, arguments);
  QFETCH(QByteArray, opens);
  const TemporaryFolder folder;
  const std::filesystem::path root = toPath(folder.path());
  // link points to real/dir, whose parent is real, so link/../x.gs0 reaches real/x.gs0 and not the
  // x.gs0 at the root.
  std::filesystem::create_directories(root / "real" / "dir");
  // With an error code the call doesn't throw where links are not permitted. Only the row that
  // needs the link is then skipped.
  std::error_code linked;
  std::filesystem::create_directory_symlink(root / "real" / "dir", root / "link", linked);
  if (linked && arguments.front().startsWith("link"))
    QSKIP("this system makes no symbolic link here");
  // Each file is made with a different number, so that the party that was loaded tells which file
  // was read.
  std::map<QByteArray, Bytes> files{{"x.gs0", stateBytes(StateLength, 80)},
                                    {"real/x.gs0", stateBytes(StateLength, 81)},
                                    {"-reverse", stateBytes(StateLength, 82)}};
#ifndef _WIN32
  files["caf\xE9.gs0"] = stateBytes(StateLength, 83);
  // EF BF BD is U+FFFD in UTF-8, the name that E9 turns into when it is read as text and written
  // back. Because this file exists, such a mistake opens the wrong state and shows in the party
  // comparison.
  files["caf\xEF\xBF\xBD.gs0"] = stateBytes(StateLength, 84);
#endif
  for (const auto& [name, bytes] : files) writeAll(root / nameOf(name), bytes);

  std::vector<std::filesystem::path> argv{"varnok-editor"};
  for (const QByteArray& argument : arguments) argv.push_back(nameOf(argument));
  const CommandLine command = readCommandLine(argv, root);
  QVERIFY(std::holds_alternative<OpenWindow>(command));

  Editor editor;
  startEditor(editor.window, std::get<OpenWindow>(command).stateFile);
  // Returning here also keeps the empty name away from files[opens], which would add an empty
  // entry to the map and leave no bytes to decode.
  if (opens.isEmpty()) {
    QCOMPARE(editor.said.failures.size(), 1);
    QCOMPARE(editor.state.Loaded, 0);
    return;
  }
  QCOMPARE(editor.said.failures, QStringList());
  const Bytes& read = files[opens];
  QCOMPARE(editor.state.Party, decodePartyBlock(std::span<const std::uint8_t, PartyBlockSize>(
                                   read.data() + PartyBlockOffset, PartyBlockSize)));
  // Save writes into the file that was read, and nothing else changes.
  typeLevelOf3(editor, QStringLiteral("99"));
  editor.save();
  QCOMPARE(editor.said.failures, QStringList());
  // The map now serves as the expected contents: the level byte becomes 99 in the opened file's
  // entry alone, then every file is read back from disk. A Save that went to a neighbouring file
  // fails on both.
  for (auto& [name, bytes] : files) {
    if (name == opens) bytes[LevelOfCharacter3] = 99;
    QVERIFY2(readAll(root / nameOf(name)) == bytes, name.constData());
  }
}

// The window system's options go to Qt from the arguments before "--" alone.
void CommandLineTest::qtTakesItsOptionsOnlyFromBeforeTheEndOfOptions() {
  // main's argv holds char*, so the literals need a cast. Nothing may write through these
  // pointers, as changing a string literal is undefined behaviour.
  std::array<char*, 5> argv{const_cast<char*>("varnok-editor"), const_cast<char*>("-style"),
                            const_cast<char*>("Fusion"), const_cast<char*>("--"),
                            const_cast<char*>("-reverse")};
  // The count stops at --, which has index 3: the program's name, -style and Fusion remain, and
  // -reverse stays out of Qt's reach. With a count of 3 there is no -- to find, and the whole
  // count comes back.
  QCOMPARE(toolkitArgumentCount(5, argv.data()), 3);
  QCOMPARE(toolkitArgumentCount(3, argv.data()), 3);
}

void CommandLineTest::aStateThatFailsToLoadIsReportedOverTheOpenWindow() {
  const QTemporaryDir folder;
  EditorState state;
  frmEditor window(state);
  QList<bool> shown;
  // Must be in place before startEditor, which is where the failure is reported.
  window.setMessages(std::make_unique<WindowShownAtMessage>(window, shown));
  startEditor(window, toPath(folder.path()) / "gone.gs0");
  // One entry means one message, and true means the window was visible by then. Loading before
  // showing would record false.
  QCOMPARE(shown, QList<bool>{true});
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
