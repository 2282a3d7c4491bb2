/*
 * Checks that --restore puts a state file back from its backup, and that a missing or foreign
 * backup is refused without touching the state. One data-driven test backs up two states,
 * overwrites the first as the emulator would, and restores either by calling readCommandLine and
 * replyTo here or by running the built program. Both ways yield an exit status, an output and an
 * error text, so the same checks serve both. The backups' folder has to be redirected before the
 * first backup is made, which initTestCase sees to.
 */
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "editor_fixture.h"
#include "support/backup_faults.h"
#include "ui/backup_folder.h"
#include "ui/program.h"

using namespace varnok;
using namespace varnok::testing;

namespace {

namespace fs = std::filesystem;

enum class Backup { OfTheState, Missing, OfAnotherState };

}  // namespace

// Lets the enum travel in a data column; the macro specialises a Qt template, so it stands outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Backup)

// --restore, in the program's own reading of its arguments and, where the backups' folder can be
// moved for a child program, in the program itself.
class RestoreCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void putsTheWholeStateBackOrRefuses_data();
  void putsTheWholeStateBackOrRefuses();
  void helpSaysHowToRestore();

 private:
  QTemporaryDir m_data;
};

void RestoreCommandTest::initTestCase() {
  describeProgram();
  QVERIFY(m_data.isValid());
  // The player's own backups stay out of the test's way.
#ifdef Q_OS_WIN
  QStandardPaths::setTestModeEnabled(true);
#else
  // An environment variable reaches a child program too, so the program run below looks in the
  // same folder as this test.
  qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
#endif
}

void RestoreCommandTest::putsTheWholeStateBackOrRefuses_data() {
  QTest::addColumn<Backup>("backup");
  QTest::addColumn<bool>("inTheProgram");
  QTest::newRow("its own backup") << Backup::OfTheState << false;
  QTest::newRow("a missing backup") << Backup::Missing << false;
  QTest::newRow("a backup of another state") << Backup::OfAnotherState << false;
#ifndef Q_OS_WIN
  // Test mode holds for the calling process alone and a child would not see it, so these rows are
  // left out on Windows.
  QTest::newRow("its own backup, by the program") << Backup::OfTheState << true;
  QTest::newRow("a backup of another state, by the program") << Backup::OfAnotherState << true;
#endif
}

void RestoreCommandTest::putsTheWholeStateBackOrRefuses() {
  QFETCH(Backup, backup);
  QFETCH(bool, inTheProgram);
  StateFile file(140);
  StateFile other(141);
  StateBackups backups(backupFolder());
  const fs::path own = backUpBeforeSave(backups, file.path);
  const fs::path others = backUpBeforeSave(backups, other.path);
  // The emulator saved since: another place in the game, and a longer file.
  const Bytes emulators = stateBytes(StateLength + 16, 142);
  // The 16 extra bytes show whether a restore also shortens the file: a tail left behind would
  // make it differ from file.original.
  writeAll(file.path, emulators);
  const fs::path named = backup == Backup::OfTheState ? own
                         : backup == Backup::Missing  ? own.parent_path() / "gone.bak"
                                                      : others;

  int status = -1;
  QString errors;
  QString output;
  if (inTheProgram) {
    QProcess program;
    program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    program.start(QStringLiteral(VARNOK_EDITOR_PROGRAM),
                  {QStringLiteral("--restore"), fromPath(file.path), fromPath(named)});
    // The exit code has a meaning only once the program has ended; the wait also returns false if
    // it never started.
    QVERIFY(program.waitForFinished(30'000));
    status = program.exitCode();
    output = QString::fromLocal8Bit(program.readAllStandardOutput());
    errors = QString::fromLocal8Bit(program.readAllStandardError());
  } else {
    const std::optional<Reply> reply =
        replyTo(readCommandLine({"varnok-editor", "--restore", file.path, named}, {}));
    QVERIFY(reply);
    status = reply->exitStatus;
    output = reply->output;
    errors = reply->errors;
  }

  const std::vector<fs::path> after = listBackups(backupFolder(), file.path);
  // A restore first copies what it is about to replace, so two backups exist afterwards: after[0],
  // the newest, holds the emulator's longer state.
  if (backup == Backup::OfTheState) {
    QCOMPARE(errors, QString());
    QCOMPARE(status, 0);
    QVERIFY2(output.contains(QStringLiteral("was put back")), qPrintable(output));
    QCOMPARE(file.now(), file.original);
    QCOMPARE(after.size(), 2u);
    QCOMPARE(readAll(after[0]), emulators);
    QVERIFY(output.contains(QDir::toNativeSeparators(fromPath(after[0]))));
  } else {
    // A refusal exits with 1, unlike the 2 of a usage error, and leaves neither a changed state
    // nor a new copy.
    QCOMPARE(status, 1);
    QCOMPARE(output, QString());
    QVERIFY2(errors.contains(backup == Backup::Missing ? QStringLiteral("does not exist")
                                                       : QStringLiteral("is not a backup of")),
             qPrintable(errors));
    QVERIFY(errors.contains(QStringLiteral("nothing was written")));
    QCOMPARE(file.now(), emulators);
    QCOMPARE(after, std::vector<fs::path>{own});
  }
  QCOMPARE(other.now(), other.original);
  for (const fs::path& made : listBackups(backupFolder(), file.path)) fs::remove(made);
  fs::remove(others);
}

void RestoreCommandTest::helpSaysHowToRestore() {
  const std::optional<Reply> help = replyTo(readCommandLine({"varnok-editor", "--help"}, {}));
  QVERIFY(help);
  QCOMPARE(help->exitStatus, 0);
  for (const char* part : {"File, Backups", "--restore <FILE> <BACKUP>", "copy the backup"})
    QVERIFY2(help->output.contains(QLatin1String(part)), part);
  // Without its backup, --restore is a usage error.
  StateFile file(143);
  const std::optional<Reply> alone =
      replyTo(readCommandLine({"varnok-editor", "--restore", file.path}, {}));
  QVERIFY(alone);
  QCOMPARE(alone->exitStatus, 2);
  QCOMPARE(file.now(), file.original);
}

QTEST_MAIN(RestoreCommandTest)
#include "restore_command_test.moc"
