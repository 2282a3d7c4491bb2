/*
 * Drives an editor window through loads, typed levels and saves, and checks which copies of the
 * state file appear in the backups' folder and what they hold. The rule under test is that a save
 * copies the state before overwriting it, unless the editor's own last good save left it so.
 * FullDisk makes writes to the state fail, while other faults stop the backup itself, upon which
 * the user is asked whether to save without one. The later tests use the system's data folder,
 * redirected through XDG_DATA_HOME, and the listing that --backups prints.
 */
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>

#include "editor_fixture.h"
#include "support/backup_faults.h"
#include "ui/backup_folder.h"
#include "ui/paths.h"
#include "ui/program.h"

using namespace varnok;
using namespace varnok::testing;

namespace {

// The path picks out this state's copies from a folder that may hold those of others. The newest
// comes first, so front() is the latest copy and back() the oldest.
std::vector<std::filesystem::path> backupsOf(const Editor& editor, const StateFile& file) {
  return listBackups(editor.backupFolder(), file.path);
}

// The first bytes of a file and its length: a state too large for a backup is not read whole.
std::pair<Bytes, std::uintmax_t> headOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes head(StateLength);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  // A file shorter than StateLength gives a shorter head, so the buffer's zeros do not pass for
  // contents. The length returned alongside shows a change in size past the head.
  head.resize(static_cast<std::size_t>(in.gcount()));
  return {head, std::filesystem::file_size(path)};
}

// The system's files, but writes fail with a full disk while full is set.
class FullDisk final : public FileSystem {
 public:
  bool full = true;
  std::error_code open(const std::filesystem::path& path, OpenMode mode,
                       std::unique_ptr<OpenFile>& file) override {
    std::unique_ptr<OpenFile> real;
    // Opening is left to the system and can succeed while full is set, so the fault strikes at a
    // write to an open file.
    if (auto code = systemFileSystem().open(path, mode, real)) return code;
    file = std::make_unique<File>(std::move(real), full);
    return {};
  }

 private:
  class File final : public ForwardingFile {
   public:
    File(std::unique_ptr<OpenFile> real, bool& full)
        : ForwardingFile(std::move(real)), m_full(full) {}
    std::error_code writeAt(std::uint64_t offset, std::span<const std::uint8_t> data,
                            std::size_t& written) override {
      // Set before the fault is reported, so a caller that counts bytes sees none written.
      written = 0;
      if (m_full) return std::make_error_code(std::errc::no_space_on_device);
      return ForwardingFile::writeAt(offset, data, written);
    }

   private:
    // A reference to the FullDisk's own flag: flipping it reaches files already open, and the
    // FullDisk has to outlive them.
    bool& m_full;
  };
};

enum class Fault { FileAsFolder, LinkToNowhere, FullDisk, TooLarge };

enum class Step { Save, FailedSave, EmulatorSavesOutsideTheParty, EmulatorSavesTheParty, Reload };

}  // namespace

// QList<Step>, used as a column below, needs no declaration of its own once Step has one.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Step)

class SaveBackupsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void saveCopiesTheStateOnceUntilItIsLoadedAgain();
  void aSaveAfterAFailedOneCopiesAgain();
  void everyStateTheEditorDidNotLeaveIsCopiedBeforeItsNextWrite_data();
  void everyStateTheEditorDidNotLeaveIsCopiedBeforeItsNextWrite();
  void anOverwriteCopiesWhatTheEmulatorSavedFirst_data();
  void anOverwriteCopiesWhatTheEmulatorSavedFirst();
  void aBackupThatCannotBeMadeIsAskedAbout_data();
  void aBackupThatCannotBeMadeIsAskedAbout();
  void theQuestionOffersToSaveWithoutBackupAndDefaultsToCancel();
  void saveKeepsItsBackupInTheDataFolderOfTheSystem();
  void backupsOptionListsTheCopiesNewestFirst_data();
  void backupsOptionListsTheCopiesNewestFirst();
  void backupsOptionPrintsANameAsTheBytesItHas();
};

void SaveBackupsTest::initTestCase() { describeProgram(); }

void SaveBackupsTest::saveCopiesTheStateOnceUntilItIsLoadedAgain() {
  StateFile state(90);
  StateFile other(91);
  Editor editor;
  editor.load(state.path);
  typeLevelOf3(editor, QStringLiteral("99"));
  editor.save();
  // The second save meets the state the first one left, so it adds no copy, and the single backup
  // holds the original rather than level 99.
  typeLevelOf3(editor, QStringLiteral("98"));
  editor.save();
  QCOMPARE(state.now()[LevelOfCharacter3], 98);
  auto backups = backupsOf(editor, state);
  QCOMPARE(backups.size(), 1u);
  QVERIFY2(readAll(backups[0]) == state.original, "the copy is the state before the first save");
  // Neither a backup nor a temporary file may stay beside the state, hidden ones included.
  QCOMPARE(QDir(state.folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
           QStringList{QStringLiteral("state.gs0")});

  // Another state and back: the next save copies again, the state as the editor left it.
  const Bytes beforeThirdSave = state.now();
  editor.load(other.path);
  editor.load(state.path);
  typeLevelOf3(editor, QStringLiteral("97"));
  editor.save();
  backups = backupsOf(editor, state);
  QCOMPARE(backups.size(), 2u);
  QVERIFY(readAll(backups[0]) == beforeThirdSave);
  QVERIFY(readAll(backups[1]) == state.original);
  // Loading alone makes no backup: the other state was opened but not saved.
  QCOMPARE(backupsOf(editor, other).size(), 0u);
  QCOMPARE(editor.said.backupQuestions, QStringList());
}

void SaveBackupsTest::aSaveAfterAFailedOneCopiesAgain() {
  StateFile state(98);
  Editor editor;
  FullDisk files;
  // This replaces the files the state is written through and not those of the backups, so the save
  // fails while its backup still succeeds.
  editor.window.setFileSystem(files);
  editor.load(state.path);
  typeLevelOf3(editor, QStringLiteral("99"));
  editor.save();
  QCOMPARE(editor.said.failures.size(), 1);
  QCOMPARE(backupsOf(editor, state).size(), 1u);

  // What a failed save leaves is not known for sure, so it is copied before the next one.
  files.full = false;
  editor.save();
  QCOMPARE(state.now()[LevelOfCharacter3], 99);
  const auto backups = backupsOf(editor, state);
  QCOMPARE(backups.size(), 2u);
  // The failed write changed nothing, so both copies are equal: a copy is made even though an
  // identical one exists.
  QVERIFY(readAll(backups[0]) == state.original);
  QVERIFY(readAll(backups[1]) == state.original);
}

void SaveBackupsTest::everyStateTheEditorDidNotLeaveIsCopiedBeforeItsNextWrite_data() {
  QTest::addColumn<QList<Step>>("steps");
  using enum Step;
  QTest::newRow("saves in a row copy the state once") << QList<Step>{Save, Save, Save};
  // The copies after each save number 1, 1, 2, 2: the failing save finds the state the editor left
  // and copies nothing, but the save after it does.
  QTest::newRow("a save after a failed one copies again")
      << QList<Step>{Save, FailedSave, Save, Save};
  // Here they number 1, 2, 3, 3, as a failed save does not make the state the editor's own.
  QTest::newRow("a failed first save, then two saves")
      << QList<Step>{FailedSave, FailedSave, Save, Save};
  QTest::newRow("the emulator saves outside the party between two saves")
      << QList<Step>{Save, EmulatorSavesOutsideTheParty, Save, Save};
  QTest::newRow("the emulator saves the party, and the editor overwrites it")
      << QList<Step>{Save, EmulatorSavesTheParty, Save, Save};
  QTest::newRow("the emulator saves after a failed save")
      << QList<Step>{Save, FailedSave, EmulatorSavesOutsideTheParty, Save};
  QTest::newRow("another state loaded and back between saves")
      << QList<Step>{Save, Reload, Save, Save};
}

// After each save that writes: a copy of what the state held just before exists unless the state
// held just what the editor's last good save left there, and no other copy is made.
void SaveBackupsTest::everyStateTheEditorDidNotLeaveIsCopiedBeforeItsNextWrite() {
  QFETCH(QList<Step>, steps);
  StateFile state(99);
  StateFile other(100);
  Editor editor;
  FullDisk files;
  files.full = false;
  editor.window.setFileSystem(files);
  // A save over a party the emulator has changed asks first; the yes is given in advance so that
  // the save is written.
  editor.said.overwrite = true;
  editor.load(state.path);

  // The test's own model of the rule: false means that the next save has to copy. A freshly loaded
  // state starts that way.
  bool leftByTheEditor = false;
  int level = 80;
  std::size_t copies = 0;
  for (const Step step : steps) {
    Bytes now = state.now();
    switch (step) {
      case Step::Save:
      case Step::FailedSave: {
        // A new level each time, from 81 on, gives each save a change to write.
        typeLevelOf3(editor, QString::number(++level));
        files.full = step == Step::FailedSave;
        editor.save();
        files.full = false;
        const auto backups = backupsOf(editor, state);
        // With one copy so far, the count stays 1 if the editor left the state and becomes 2
        // otherwise.
        QCOMPARE(backups.size(), copies + (leftByTheEditor ? 0 : 1));
        if (!leftByTheEditor)
          QVERIFY2(readAll(backups.front()) == now, "the copy is the state as the save found it");
        copies = backups.size();
        const bool written = step == Step::Save;
        QCOMPARE(state.now()[LevelOfCharacter3], written ? level : now[LevelOfCharacter3]);
        // Cleared by a failed save even when it followed a good one and the bytes are unchanged.
        leftByTheEditor = written;
        break;
      }
      case Step::EmulatorSavesOutsideTheParty:
        // Inverting the byte makes a difference whatever it held, while the editor's last level
        // stays in the file.
        now[10] ^= 0xFF;
        writeAll(state.path, now);
        leftByTheEditor = false;
        break;
      case Step::EmulatorSavesTheParty:
        now[fileOffset(9, 11)] ^= 0x01;
        writeAll(state.path, now);
        leftByTheEditor = false;
        break;
      case Step::Reload:
        // The file itself does not change here; loading it anew is enough to make the next save
        // copy it.
        editor.load(other.path);
        editor.load(state.path);
        leftByTheEditor = false;
        break;
    }
  }
  QCOMPARE(editor.said.backupQuestions, QStringList());
}

void SaveBackupsTest::anOverwriteCopiesWhatTheEmulatorSavedFirst_data() {
  QTest::addColumn<bool>("savedAgainWhileAsked");
  QTest::newRow("the emulator saves again while the question is open") << true;
  QTest::newRow("nothing changes while the question is open") << false;
}

void SaveBackupsTest::anOverwriteCopiesWhatTheEmulatorSavedFirst() {
  QFETCH(bool, savedAgainWhileAsked);
  StateFile state(97);
  Editor editor;
  editor.load(state.path);
  typeLevelOf3(editor, QStringLiteral("99"));

  // The emulator saves over the state: a character of the block, then, perhaps, once more.
  state.setByte(fileOffset(9, 11),
                static_cast<std::uint8_t>(state.original[fileOffset(9, 11)] ^ 1));
  // Taken after setByte, so that it stands for the emulator's first save, which the oldest copy
  // has to equal.
  const Bytes emulatorSaved = state.original;
  Bytes savedAgain = emulatorSaved;
  savedAgain[10] ^= 0xFF;
  // Runs while the question is open and replaces the file, so the state found after the answer
  // differs from the one asked about.
  if (savedAgainWhileAsked)
    editor.said.whileAskedToOverwrite = [&] { writeAll(state.path, savedAgain); };
  editor.said.overwrite = true;
  editor.save();
  QCOMPARE(editor.said.questions.size(), 1);
  QCOMPARE(state.now()[LevelOfCharacter3], 99);

  const auto backups = backupsOf(editor, state);
  // The first copy holds the state from before the question. A second is made if the file changed
  // in the meantime, so that what is really overwritten is kept too.
  QCOMPARE(backups.size(), savedAgainWhileAsked ? 2u : 1u);
  QVERIFY(readAll(backups.back()) == emulatorSaved);
  if (savedAgainWhileAsked) QVERIFY(readAll(backups.front()) == savedAgain);

  // What the overwrite left is the editor's own: the next save copies nothing.
  typeLevelOf3(editor, QStringLiteral("98"));
  editor.save();
  QCOMPARE(backupsOf(editor, state).size(), backups.size());
  QCOMPARE(editor.said.failures, QStringList());
}

void SaveBackupsTest::aBackupThatCannotBeMadeIsAskedAbout_data() {
  QTest::addColumn<Fault>("fault");
  QTest::addColumn<bool>("saveWithoutBackup");
  // The rows stream plain string literals, which QTest stores as QString, the type of this column.
  QTest::addColumn<QString>("reason");

  QTest::newRow("a file where the backup folder should be, cancelled")
      << Fault::FileAsFolder << false << "A file stands where the backup folder";
  QTest::newRow("a file where the backup folder should be, saved without backup")
      << Fault::FileAsFolder << true << "A file stands where the backup folder";
  QTest::newRow("a link to nowhere where the backup folder should be, cancelled")
      << Fault::LinkToNowhere << false << "leads nowhere";
  QTest::newRow("a full disk, cancelled")
      << Fault::FullDisk << false << "The backup could not be written";
  QTest::newRow("a full disk, saved without backup")
      << Fault::FullDisk << true << "The backup could not be written";
  QTest::newRow("a state too large for a backup, cancelled")
      << Fault::TooLarge << false << "too large for a backup";
  QTest::newRow("a state too large for a backup, saved without backup")
      << Fault::TooLarge << true << "too large for a backup";
}

void SaveBackupsTest::aBackupThatCannotBeMadeIsAskedAbout() {
  QFETCH(Fault, fault);
  QFETCH(bool, saveWithoutBackup);
  QFETCH(QString, reason);

  StateFile state(92);
  Editor editor;
  const std::filesystem::path folder = editor.backupFolder();
  // Two file systems keep the faults apart: files serves the backups and states the state itself,
  // so a full disk stops the copy but not the save that may follow.
  ScriptedFiles files;
  ShortReads states;
  editor.window.setBackups(StateBackups(folder, files));
  editor.window.setFileSystem(states);
  switch (fault) {
    case Fault::FileAsFolder:
      writeAll(folder, {1});
      break;
    case Fault::LinkToNowhere: {
      std::error_code code;
      std::filesystem::create_directory_symlink(folder.parent_path() / "gone", folder, code);
      // Creating links can need a privilege, so a refusal skips the row instead of failing it.
      if (code) QSKIP("this system makes no links");
      break;
    }
    case Fault::FullDisk:
      files.diskFull = true;
      break;
    case Fault::TooLarge:
      // One byte past the limit. Growing the file keeps its first bytes, so the editor still finds
      // the state there.
      std::filesystem::resize_file(state.path, MaxBackupBytes + 1);
      break;
  }
  // Taken after the fault is set up, so the length includes the growth of the too large state.
  const auto before = headOf(state.path);

  editor.load(state.path);
  typeLevelOf3(editor, QStringLiteral("99"));
  editor.said.saveWithoutBackup = saveWithoutBackup;
  editor.save();

  // The trouble is told once, in the question, and is not reported as a failure on top.
  QCOMPARE(editor.said.backupQuestions.size(), 1);
  QVERIFY2(editor.said.backupQuestions[0].contains(reason),
           qPrintable(editor.said.backupQuestions[0]));
  QVERIFY2(editor.said.backupQuestions[0].contains(QStringLiteral("state.gs0")),
           qPrintable(editor.said.backupQuestions[0]));
  QCOMPARE(editor.said.failures, QStringList());
  const auto after = headOf(state.path);
  if (saveWithoutBackup) {
    QCOMPARE(after.first[LevelOfCharacter3], 99);
    // Saving without a backup still changes the level's byte alone within the head.
    QCOMPARE(differingOffsets(before.first, after.first),
             std::vector<std::size_t>{LevelOfCharacter3});
  } else {
    QVERIFY2(after == before, "Cancel wrote into the state");
  }
  QCOMPARE(listBackups(folder, state.path).size(), 0u);
  // The guard matters because directory_iterator throws on a plain file or a dangling link. An
  // iterator equal to the default one has nothing to list, so not even a partial copy may be left.
  if (std::filesystem::is_directory(folder))
    QCOMPARE(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
}

void SaveBackupsTest::theQuestionOffersToSaveWithoutBackupAndDefaultsToCancel() {
  StateFile state(93);
  Editor editor;
  // Real message boxes replace the fixture's prepared answers, so a modal box opens and has to be
  // answered.
  editor.window.setMessages(std::make_unique<MessageBoxes>(&editor.window));
  writeAll(editor.backupFolder(), {1});
  editor.load(state.path);
  typeLevelOf3(editor, QStringLiteral("99"));

  QString text, informative, buttons;
  bool cancelIsDefault = false;
  QTimer answer;
  answer.setInterval(10);
  // The save blocks inside the box's own event loop, where timers still fire. Polling every 10 ms
  // finds the box once it is up, reads it and presses Return; until then the handler leaves the
  // timer running.
  connect(&answer, &QTimer::timeout, &answer, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    answer.stop();
    text = box->text();
    informative = box->informativeText();
    for (const QAbstractButton* button : box->buttons()) buttons += button->text() + u'|';
    cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
    box->grab().save(QStringLiteral(VARNOK_RENDER_DIR "/message-no-backup.png"));
    QTest::keyClick(box, Qt::Key_Return);
  });
  // Has to come before the trigger, which returns only after the box is closed.
  answer.start();
  // Triggered directly: after a message box the offscreen platform leaves no window active for
  // a shortcut to reach.
  editor.action(QStringLiteral("mnuFileSave"))->trigger();

  QVERIFY2(text.contains(QStringLiteral("No backup of the state file")), qPrintable(text));
  QVERIFY2(informative.contains(QStringLiteral("Save without a backup, or cancel")),
           qPrintable(informative));
  QVERIFY2(buttons.contains(QStringLiteral("Save &without backup")), qPrintable(buttons));
  QVERIFY(cancelIsDefault);
  QVERIFY2(state.now() == state.original, "Return took the default, Cancel");
}

void SaveBackupsTest::saveKeepsItsBackupInTheDataFolderOfTheSystem() {
  QTemporaryDir home;
  // A null value means the variable was unset, as opposed to empty, and decides below between
  // unsetting it and writing it back.
  const QByteArray previous = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
  const std::filesystem::path folder = backupFolder();
  if (QSysInfo::kernelType() == QLatin1String("linux"))
    QCOMPARE(fromPath(folder), home.path() + QStringLiteral("/varnok-editor/backups"));

  StateFile state(94);
  std::vector<std::filesystem::path> backups;
  {
    // The inner scope ends the editor before the copies are removed and the variable is put back.
    Editor editor(Editor::DataFolderOfTheSystem);
    editor.load(state.path);
    typeLevelOf3(editor, QStringLiteral("99"));
    editor.save();
    backups = listBackups(folder, state.path);
  }
  // A system that keeps its data folder elsewhere than XDG_DATA_HOME keeps no copy of the test's.
  for (const auto& backup : backups) std::filesystem::remove(backup);
  // Comes before the checks on the copies, because a failing QCOMPARE returns at once and would
  // leave the variable changed for later tests.
  if (previous.isNull())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", previous);

  QCOMPARE(backups.size(), 1u);
  QCOMPARE(backups[0].parent_path(), folder);
  QCOMPARE(state.now()[LevelOfCharacter3], 99);
}

void SaveBackupsTest::backupsOptionListsTheCopiesNewestFirst_data() {
  QTest::addColumn<int>("copies");
  QTest::newRow("a state never saved prints nothing") << 0;
  QTest::newRow("one copy prints its path") << 1;
  QTest::newRow("three copies print three paths, the newest first") << 3;
}

void SaveBackupsTest::backupsOptionListsTheCopiesNewestFirst() {
  QFETCH(int, copies);
  QTemporaryDir home;
  const QByteArray previous = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
  StateFile state(95);
  StateFile sameName(96);  // another state.gs0, in another folder

  StateBackups backups(backupFolder());
  // This copy has to stay out of the listing although its state has the same file name.
  backUpBeforeSave(backups, sameName.path);
  QStringList expected;
  for (int copy = 0; copy < copies; ++copy) {
    // Forgetting the state lets it be copied again although it has not changed. Prepending puts
    // the newest first: three rounds give the third, second and first copy.
    backups.forget(state.path);
    expected.prepend(QDir::toNativeSeparators(fromPath(backUpBeforeSave(backups, state.path))));
  }
  const std::optional<Reply> reply =
      replyTo(readCommandLine({"varnok-editor", "--backups", state.path}, {}));
  // Listed before the removal below, since the count is checked after it.
  const std::vector<std::filesystem::path> made = listBackups(backupFolder(), state.path);
  for (const auto& path : {state.path, sameName.path})
    for (const auto& backup : listBackups(backupFolder(), path)) std::filesystem::remove(backup);
  if (previous.isNull())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", previous);

  QVERIFY(reply);
  QCOMPARE(reply->exitStatus, 0);
  QCOMPARE(reply->errors, QString());
  const QString listed = QString::fromUtf8(reply->outputBytes) + reply->output;
  // Skipping empty parts drops the one after the last newline and turns an empty listing into an
  // empty list, as expected for 0 copies.
  QCOMPARE(listed.split(u'\n', Qt::SkipEmptyParts), expected);
  QCOMPARE(listed.isEmpty() || listed.endsWith(u'\n'), true);
  QCOMPARE(made.size(), static_cast<std::size_t>(copies));
}

// A state named with a Latin-1 byte: the listing names its backup by the bytes it has, so that a
// script's cp finds it, and on a terminal quotes it as the shell reads it back.
void SaveBackupsTest::backupsOptionPrintsANameAsTheBytesItHas() {
  if (!listedNameBytes("x", false)) QSKIP("names are UTF-16 text here, which Qt carries whole");
  QTemporaryDir home;
  const QByteArray previous = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
  const std::filesystem::path folder = toPath(home.path()) / "games";
  std::filesystem::create_directories(folder);
  // The hex escape ends at the t, which is no hex digit. 0xE9 followed by t is not valid UTF-8, so
  // decoding the name as UTF-8 would lose the byte.
  const std::filesystem::path state = folder / std::string("\xE9tat.gs0");
  writeAll(state, stateBytes(StateLength, 97));
  StateBackups backups(backupFolder());
  const std::filesystem::path copy = backUpBeforeSave(backups, state);
  const std::optional<Reply> reply =
      replyTo(readCommandLine({"varnok-editor", "--backups", state}, {}));
  const std::optional<QByteArray> quoted = listedNameBytes(copy, true);
  if (previous.isNull())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", previous);

  QVERIFY(reply);
  QCOMPARE(reply->outputBytes, QByteArray::fromStdString(copy.string()) + '\n');
  // Without its newline, the printed line has to lead to the file just as it is.
  QVERIFY(
      std::filesystem::exists(std::filesystem::path(reply->outputBytes.chopped(1).toStdString())));
  QVERIFY(quoted);
  // Octal 351 is 3 * 64 + 5 * 8 + 1 = 233, or 0xE9, the first byte of the state's name, in the
  // $'...' quoting of bash.
  QVERIFY2(quoted->contains("$'\\351"), quoted->constData());
  QProcess shell;
  // The shell undoes the quoting and printf %s adds no newline, so the output has to equal the
  // path byte for byte.
  shell.start(QStringLiteral("bash"),
              {QStringLiteral("-c"), QStringLiteral("printf %s ") + QString::fromLatin1(*quoted)});
  QVERIFY(shell.waitForFinished());
  QCOMPARE(shell.readAllStandardOutput(), QByteArray::fromStdString(copy.string()));
  std::filesystem::remove_all(toPath(home.path()));
}

QTEST_MAIN(SaveBackupsTest)
#include "save_backups_test.moc"
