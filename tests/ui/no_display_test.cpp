/*
 * Checks what a start answers when there is no display to show a window on. One test calls
 * missingDisplay in this process, with the display variables cleared and at most one of them set
 * again by DisplayEnvironment. The other starts the editor as a child process without those
 * variables and reads its exit code and output. Both compare with the same text, Said, so new
 * wording in the program has to be repeated there.
 */
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include "ui/display_check.h"
#include "ui/program.h"

using namespace varnok;

namespace {

// DisplayEnvironment saves the values in this order and restores them by index.
const QStringList DisplayVariables{QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                   QStringLiteral("QT_QPA_PLATFORM")};

const QString Said = QStringLiteral(
    "varnok-editor: there is no display to show the window on: DISPLAY and WAYLAND_DISPLAY are "
    "both unset. Run it from a desktop session, or name a platform with QT_QPA_PLATFORM or "
    "-platform.\n");

// Sets the display variables for as long as it lives, and puts back what was there.
class DisplayEnvironment {
 public:
  explicit DisplayEnvironment(const QString& assignment) {
    for (const QString& name : DisplayVariables) {
      // An unset variable comes back as a null array, one set to nothing as an empty array that is
      // not null. The destructor needs that difference to restore it.
      m_saved << qgetenv(name.toLatin1().constData());
      qunsetenv(name.toLatin1().constData());
    }
    if (assignment.isEmpty()) return;
    // DISPLAY=:0 splits at index 7 into the name DISPLAY and the value :0, while DISPLAY= gives an
    // empty value.
    const qsizetype equals = assignment.indexOf(QLatin1Char('='));
    qputenv(assignment.left(equals).toLatin1().constData(),
            assignment.mid(equals + 1).toLocal8Bit());
  }
  ~DisplayEnvironment() {
    for (qsizetype i = 0; i < DisplayVariables.size(); ++i) {
      const QByteArray name = DisplayVariables[i].toLatin1();
      if (m_saved[i].isNull())
        qunsetenv(name.constData());
      else
        qputenv(name.constData(), m_saved[i]);
    }
  }
  // A copy would restore the variables a second time, perhaps after another object had changed
  // them.
  DisplayEnvironment(const DisplayEnvironment&) = delete;
  DisplayEnvironment& operator=(const DisplayEnvironment&) = delete;

 private:
  QList<QByteArray> m_saved;
};

}  // namespace

class NoDisplayTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { describeProgram(); }
  void onlyAStartWithNoPlatformAtAllHasNoDisplay_data();
  void onlyAStartWithNoPlatformAtAllHasNoDisplay();
  void theProgramSaysSoAndEndsWith1();
};

void NoDisplayTest::onlyAStartWithNoPlatformAtAllHasNoDisplay_data() {
  QTest::addColumn<QString>("environment");  // one variable set, besides the display variables
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<bool>("missing");
  QTest::newRow("nothing set and no arguments") << "" << QStringList{} << true;
  QTest::newRow("a state file alone") << "" << QStringList{"my.gs0"} << true;
  QTest::newRow("an X display") << "DISPLAY=:0" << QStringList{} << false;
  QTest::newRow("a Wayland display") << "WAYLAND_DISPLAY=wayland-0" << QStringList{} << false;
  QTest::newRow("QT_QPA_PLATFORM") << "QT_QPA_PLATFORM=offscreen" << QStringList{} << false;
  QTest::newRow("an empty DISPLAY") << "DISPLAY=" << QStringList{} << true;
  QTest::newRow("-platform with its name")
      << "" << QStringList{"-platform", "offscreen", "my.gs0"} << false;
  QTest::newRow("--platform with its name") << "" << QStringList{"--platform", "vnc"} << false;
  QTest::newRow("-platform without a name") << "" << QStringList{"my.gs0", "-platform"} << true;
}

void NoDisplayTest::onlyAStartWithNoPlatformAtAllHasNoDisplay() {
  QFETCH(QString, environment);
  QFETCH(QStringList, arguments);
  QFETCH(bool, missing);
  const DisplayEnvironment set(environment);
  const std::optional<QString> said =
      missingDisplay(QStringList{QStringLiteral("varnok-editor")} + arguments);
  QCOMPARE(said.has_value(), missing);
  // QCOMPARE leaves the test on a mismatch, so there is a value to read here.
  if (missing) QCOMPARE(*said, Said);
}

// Qt itself would abort the program with a message about reinstalling it.
void NoDisplayTest::theProgramSaysSoAndEndsWith1() {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Changes a copy that is handed to the child; this process keeps its own environment.
  for (const QString& name : DisplayVariables) environment.remove(name);
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(VARNOK_EDITOR_PROGRAM), {});
  QVERIFY(program.waitForFinished(30'000));
  // Checked before the exit code, which means nothing after a crash.
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 1);
  QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), Said);
  QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

QTEST_MAIN(NoDisplayTest)
#include "no_display_test.moc"
