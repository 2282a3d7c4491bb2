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
const QString MissingArgument = QStringLiteral("<missing state>");

enum class Loads { Nothing, GoodState, MissingState };

// The program's name as the usage line gives it, and line ends as the test writes them: a Windows
// program prints its own path with backslashes and ends its lines with CR LF.
QString normalised(QString text, const QString& program) {
  return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(program, QStringLiteral("<program>"))
      .replace(QDir::toNativeSeparators(program), QStringLiteral("<program>"));
}

// Notes, for each message, whether the window was already on the screen behind it.
class WindowShownAtMessage final : public UserMessages {
 public:
  WindowShownAtMessage(const QWidget& window, QList<bool>& shown)
      : m_window(window), m_shown(shown) {}
  void showFailure(const FailureText&) override { m_shown << m_window.isVisible(); }
  bool confirmOverwrite(const FailureText&) override { return false; }
  bool confirmSaveWithoutBackup(const FailureText&) override { return false; }

 private:
  const QWidget& m_window;
  QList<bool>& m_shown;
};

}  // namespace

Q_DECLARE_METATYPE(Loads)

class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void argumentsDecideWhatTheProgramDoes_data();
  void argumentsDecideWhatTheProgramDoes();
  void aStateFromTheCommandLineIsWhereSaveGoes();
  void aStateThatFailsToLoadIsReportedOverTheOpenWindow();
};

void CommandLineTest::initTestCase() {
  describeProgram();
  QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("varnok-editor"));
  QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.2"));
  QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.example.VarnokSaveStateEditor"));
}

void CommandLineTest::argumentsDecideWhatTheProgramDoes_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("exitStatus");  // -1: the window opens
  QTest::addColumn<QStringList>("printed");  // parts of standard output, in order
  QTest::addColumn<QString>("errors");        // standard error, whole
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
  QTest::newRow("two files print the parser's error and end with 2")
      << QStringList{GoodArgument, GoodArgument} << 2 << QStringList{}
      << "varnok-editor: only one state file can be opened at a time; 2 were given.\n"
      << Loads::Nothing;
  QTest::newRow("an unknown option prints the parser's error and ends with 2")
      << QStringList{"--frobnicate", GoodArgument} << 2 << QStringList{}
      << "varnok-editor: Unknown option 'frobnicate'.\n" << Loads::Nothing;
}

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
  const QString self = QCoreApplication::arguments().constFirst();

  const CommandLine command = readCommandLine(QStringList{self} + arguments);
  QCOMPARE(command.exitStatus.value_or(-1), exitStatus);
  QCOMPARE(command.errors, errors);
  const QString output = normalised(command.output, self);
  qsizetype from = 0;
  for (const QString& part : printed) {
    from = output.indexOf(part, from);
    QVERIFY2(from >= 0, qPrintable(QStringLiteral("no \"%1\" in:\n%2").arg(part, output)));
  }
  if (printed.isEmpty()) QCOMPARE(output, QString());

  if (exitStatus >= 0) {
    // The program itself prints the same and ends the same way, with no display to reach: a
    // window it tried to open would end it with Qt's own error instead.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      environment.remove(QLatin1String(name));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VARNOK_EDITOR_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(30'000));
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
  if (loads != Loads::Nothing)
    chosen.load(loads == Loads::GoodState ? good.path : toPath(missingPath));

  Editor editor;
  startEditor(editor.window, command.stateFile);
  QVERIFY(editor.window.isVisible());
  QCOMPARE(editor.window.OSdlg().FileName(), chosen.window.OSdlg().FileName());
  QCOMPARE(editor.state.Party, chosen.state.Party);
  QCOMPARE(editor.state.Loaded, chosen.state.Loaded);
  QCOMPARE(editor.state.Loaded, loads == Loads::GoodState ? 1 : 0);
  QCOMPARE(editor.said.failures, chosen.said.failures);
  QCOMPARE(editor.said.failures.size(), loads == Loads::MissingState ? 1 : 0);
  QCOMPARE(editor.find<QWidget>(QStringLiteral("picOptions"))->isEnabled(),
           loads != Loads::Nothing);
  QCOMPARE(good.now(), good.original);
}

void CommandLineTest::aStateFromTheCommandLineIsWhereSaveGoes() {
  StateFile file(71);
  file.setByte(68'851, 17);
  const QString previous = QDir::currentPath();
  QVERIFY(QDir::setCurrent(file.folder.path()));
  const CommandLine command = readCommandLine({QStringLiteral("varnok-editor"),
                                               QStringLiteral("state.gs0")});
  QVERIFY(QDir::setCurrent(previous));
  QCOMPARE(command.stateFile, QDir(file.folder.path()).filePath(QStringLiteral("state.gs0")));

  Editor editor;
  startEditor(editor.window, command.stateFile);
  editor.clickTab(3);
  QLineEdit* level = editor.box(QStringLiteral("txtLevel"));
  QCOMPARE(level->text(), QStringLiteral("17"));
  level->selectAll();
  QTest::keyClicks(level, QStringLiteral("99"));
  editor.save();
  const Bytes saved = file.now();
  QCOMPARE(differences(file.original, saved), std::vector<std::size_t>{68'851});
  QCOMPARE(saved[68'851], 99);
  QCOMPARE(editor.said.failures, QStringList());
}

void CommandLineTest::aStateThatFailsToLoadIsReportedOverTheOpenWindow() {
  const QTemporaryDir folder;
  EditorState state;
  frmEditor window(state);
  QList<bool> shown;
  window.setMessages(std::make_unique<WindowShownAtMessage>(window, shown));
  startEditor(window, QDir(folder.path()).filePath(QStringLiteral("gone.gs0")));
  QCOMPARE(shown, QList<bool>{true});
}

QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
