#include <QScopeGuard>
#include <QSignalSpy>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include "editor_fixture.h"
#include "savestate/party_block.h"
#include "savestate/state_fingerprint.h"
#include "savestate/state_layout.h"
#include "support/other_formats.h"
#include "ui/state_file_watcher.h"

using namespace varnok;
using namespace varnok::testing;

class FileOnDiskTest : public QObject {
  Q_OBJECT

 private slots:
  void anotherFormatIsRefusedAndTheEarlierPartyStays_data();
  void anotherFormatIsRefusedAndTheEarlierPartyStays();
  void saveIsRefusedWhenAnotherFormatTookTheFilesPlace();
  void anOutsideRewriteWithoutEditsReloadsThePage();
  void anOutsideRewriteWithAnEditPendingWaitsForSave();
  void theEditorsOwnSaveCausesNoReload();
  void aRewriteInTwoStepsGivesOneReloadOfTheWholeFile();
  void aFileRenamedOverTheStateIsFollowed();
  void aReloadThatFailsKeepsThePageAndSaysSoOnce();
  void aChangeJustAfterTheLoadsReadIsTold();
  void anotherFileOfTheFolderReadsNothingOfTheState();
  void aCancelledOverwriteQuestionLeavesTheChangeToTheWatch();
#ifndef _WIN32
  void whateverStandsAtThePathTheWindowGoesOn_data();
  void whateverStandsAtThePathTheWindowGoesOn();
  void theFileFollowedIsTheOneTheLinkedFolderHolds();
  void aNameThatIsNotUtf8IsFollowed();
#endif
};

namespace {

// Two other waits derive from this one: Quiet is 50 * 8 = 400 ms, and the pause in the two-step
// rewrite is 50 / 3 = 16 ms, which must stay shorter than the settle time.
constexpr int Settle = 50;  // ms
// Long enough for any reload that was going to happen to have happened.
constexpr int Quiet = Settle * 8;
// How long a change may take to be seen on a loaded machine (Wine on two busy cores).
constexpr int ChangeSeen = 20'000;

// The same state as saved again by the emulator, with character 3 at another level.
Bytes rewrittenBy(const Bytes& state, std::uint8_t level) {
  Bytes bytes = state;
  bytes[LevelOfCharacter3] = level;
  bytes[WorkRamOffset + 0x100] ^= 0xFF;  // and the game's other memory moved on
  return bytes;
}

// The system's files, with the opens and the bytes read counted, and something done once at the
// next close (another program writing just after the load's read).
class CountedFiles final : public FileSystem {
 public:
  int opens = 0;
  std::uint64_t bytesRead = 0;
  std::function<void()> atNextClose;
  std::error_code open(const std::filesystem::path& path, OpenMode mode,
                       std::unique_ptr<OpenFile>& file) override {
    ++opens;
    std::unique_ptr<OpenFile> real;
    if (const std::error_code code = systemFileSystem().open(path, mode, real)) return code;
    file = std::make_unique<Counted>(std::move(real), *this);
    return {};
  }

 private:
  class Counted final : public OpenFile {
   public:
    Counted(std::unique_ptr<OpenFile> real, CountedFiles& owner)
        : m_real(std::move(real)), m_owner(owner) {}
    std::error_code size(std::uint64_t& bytes) override { return m_real->size(bytes); }
    std::error_code readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                           std::size_t& got) override {
      const std::error_code code = m_real->readAt(offset, buffer, got);
      m_owner.bytesRead += got;
      return code;
    }
    std::error_code writeAt(std::uint64_t offset, std::span<const std::uint8_t> data,
                            std::size_t& written) override {
      return m_real->writeAt(offset, data, written);
    }
    std::error_code flush() override { return m_real->flush(); }
    std::error_code close() override {
      const std::error_code code = m_real->close();
      if (m_owner.atNextClose) std::exchange(m_owner.atNextClose, nullptr)();
      return code;
    }

   private:
    std::unique_ptr<OpenFile> m_real;
    CountedFiles& m_owner;
  };
};

// An editor that waits less for a changed file to settle, with a state loaded and character 3 on
// the page.
struct Following {
  explicit Following(std::uint32_t seed, FileSystem* files = nullptr)
      : file(seed, GenecystStateLength) {
    watcher()->setSettleTime(std::chrono::milliseconds(Settle));
    if (files != nullptr) editor.window.setFileSystem(*files);
    editor.load(file.path);
    editor.clickTab(3);
  }
  StateFileWatcher* watcher() {
    return editor.window.findChild<StateFileWatcher*>(QStringLiteral("stateFileWatcher"));
  }
  QString level() { return editor.box(QStringLiteral("txtLevel"))->text(); }
  Bytes rewritten(std::uint8_t level) const { return rewrittenBy(file.original, level); }

  // The file must be declared before the editor: the constructor loads from it, and on destruction
  // the window goes before the temporary folder does.
  StateFile file;
  Editor editor;
};

PartyBlock partyOf(const Bytes& state) {
  PartyBlockBytes block{};
  // The expected party is cut straight from the file's bytes, without the editor's load. The state
  // must reach at least PartyBlockOffset + PartyBlockSize bytes.
  std::copy_n(state.begin() + PartyBlockOffset, PartyBlockSize, block.begin());
  return decodePartyBlock(block);
}

}  // namespace

void FileOnDiskTest::anotherFormatIsRefusedAndTheEarlierPartyStays_data() {
  QTest::addColumn<Bytes>("otherBytes");
  QTest::addColumn<QString>("said");
  for (const OtherFormat& format : otherFormats()) {
    QString said = QString::fromUtf8(format.said);
    said[0] = said[0].toUpper();
    QTest::newRow(format.what) << fileOf(format, 81) << said;
  }
}

void FileOnDiskTest::anotherFormatIsRefusedAndTheEarlierPartyStays() {
  QFETCH(Bytes, otherBytes);
  QFETCH(QString, said);
  StateFile good(80);
  StateFile other(81, GenecystStateLength, QStringLiteral("other.gs0"));
  writeAll(other.path, otherBytes);

  Editor editor;
  editor.load(good.path);
  editor.clickTab(3);
  QLineEdit* level = editor.box(QStringLiteral("txtLevel"));
  level->selectAll();
  QTest::keyClicks(level, QStringLiteral("99"));
  const PartyBlock edited = editor.state.Party;

  editor.load(other.path);
  QCOMPARE(editor.said.failures.size(), 1);
  const QStringList parts = editor.said.failures[0].split(QLatin1Char('\n'));
  // The message names the file, and in its reason what the file is.
  QCOMPARE(parts[0], QStringLiteral("The state file \u201Cother.gs0\u201D could not be loaded."));
  QVERIFY2(parts[1].startsWith(said), qPrintable(parts[1]));
  QCOMPARE(readAll(other.path), otherBytes);
  QCOMPARE(editor.state.Party, edited);
  QCOMPARE(level->text(), QStringLiteral("99"));

  // The earlier party still goes into the file it came from.
  editor.save();
  QCOMPARE(editor.said.failures.size(), 1);
  QCOMPARE(differingOffsets(good.original, good.now()),
           std::vector<std::size_t>{LevelOfCharacter3});
  QCOMPARE(readAll(other.path), otherBytes);
}

void FileOnDiskTest::saveIsRefusedWhenAnotherFormatTookTheFilesPlace() {
  Following f(82);
  QLineEdit* level = f.editor.box(QStringLiteral("txtLevel"));
  level->selectAll();
  QTest::keyClicks(level, QStringLiteral("42"));
  Bytes blastEm = stateBytes(GenecystStateLength, 83);
  // Six characters are copied without the NUL, so the seventh byte keeps its seeded value.
  std::copy_n("BLSTSZ", 6, blastEm.begin());
  writeAll(f.file.path, blastEm);
  // Lets the watcher notice the foreign file before the save, so the save runs with both an edit
  // pending and a change on disk.
  QTest::qWait(Quiet);

  f.editor.save();
  // A file of another format is refused outright; the overwrite question is for a file that is
  // still a state.
  QCOMPARE(f.editor.said.questions, QStringList());
  QCOMPARE(f.editor.said.failures.size(), 1);
  QVERIFY2(f.editor.said.failures[0].contains(QStringLiteral("could not be saved")),
           qPrintable(f.editor.said.failures[0]));
  QVERIFY2(f.editor.said.failures[0].contains(QStringLiteral("It is a BlastEm state")),
           qPrintable(f.editor.said.failures[0]));
  QCOMPARE(f.file.now(), blastEm);
  QCOMPARE(f.editor.state.Party[3].Level, 42);
}

void FileOnDiskTest::anOutsideRewriteWithoutEditsReloadsThePage() {
  Following f(84);
  // The cast wraps at 256, so 250 would become 1. Adding 7 gives a level unlike the loaded one,
  // and the poll below cannot succeed before the reload.
  const std::uint8_t newLevel = static_cast<std::uint8_t>(f.file.original[LevelOfCharacter3] + 7);
  const Bytes emulatorSave = f.rewritten(newLevel);
  writeAll(f.file.path, emulatorSave);
  QTRY_COMPARE_WITH_TIMEOUT(f.level(), QString::number(newLevel), ChangeSeen);
  QCOMPARE(f.editor.state.Party, partyOf(emulatorSave));
  QCOMPARE(f.editor.said.failures, QStringList());

  // The reloaded party is what Save now writes, with no question.
  QLineEdit* level = f.editor.box(QStringLiteral("txtLevel"));
  level->selectAll();
  QTest::keyClicks(level, QStringLiteral("5"));
  f.editor.save();
  QCOMPARE(f.editor.said.questions, QStringList());
  // Compared with the emulator's bytes, not the original, so the save must also have kept the
  // changed work RAM byte.
  QCOMPARE(differingOffsets(emulatorSave, f.file.now()),
           std::vector<std::size_t>{LevelOfCharacter3});
}

void FileOnDiskTest::anOutsideRewriteWithAnEditPendingWaitsForSave() {
  Following f(85);
  QLineEdit* level = f.editor.box(QStringLiteral("txtLevel"));
  level->selectAll();
  QTest::keyClicks(level, QStringLiteral("99"));
  const PartyBlock edited = f.editor.state.Party;
  const Bytes emulatorSave = f.rewritten(3);
  writeAll(f.file.path, emulatorSave);
  QTest::qWait(Quiet);
  QCOMPARE(f.editor.state.Party, edited);
  QCOMPARE(f.level(), QStringLiteral("99"));

  // The recorded answer is no, so the save must ask once and then leave the emulator's file as it
  // is.
  f.editor.said.overwrite = false;
  f.editor.save();
  QCOMPARE(f.editor.said.questions.size(), 1);
  QVERIFY(f.editor.said.questions[0].contains(QStringLiteral("changed by another program")));
  QCOMPARE(f.file.now(), emulatorSave);
  // A second wait, since declining must not lead to a late reload that would drop the edit.
  QTest::qWait(Quiet);
  QCOMPARE(f.editor.state.Party, edited);
}

void FileOnDiskTest::theEditorsOwnSaveCausesNoReload() {
  CountedFiles files;
  Following f(86, &files);
  QSignalSpy changes(f.watcher(), &StateFileWatcher::changedOnDisk);
  for (const char* typed : {"12", "34"}) {
    QLineEdit* level = f.editor.box(QStringLiteral("txtLevel"));
    level->selectAll();
    QTest::keyClicks(level, QString::fromLatin1(typed));
    f.editor.save();
    files.bytesRead = 0;
    QTest::qWait(Quiet);
    // The save said what it left; the watch's own write only looks at the fingerprint.
    QVERIFY2(files.bytesRead <= FingerprintHeadLength + PartySpanLength + 2,
             qPrintable(QString::number(files.bytesRead)));
  }
  QCOMPARE(changes.count(), 0);
  QCOMPARE(f.editor.said.failures, QStringList());
  QCOMPARE(f.file.now()[LevelOfCharacter3], 34);

  // And it still follows the emulator's next save.
  writeAll(f.file.path, f.rewritten(77));
  QTRY_COMPARE_WITH_TIMEOUT(f.level(), QStringLiteral("77"), ChangeSeen);
  QCOMPARE(changes.count(), 1);
}

void FileOnDiskTest::aRewriteInTwoStepsGivesOneReloadOfTheWholeFile() {
  Following f(87);
  QSignalSpy changes(f.watcher(), &StateFileWatcher::changedOnDisk);
  const Bytes emulatorSave = f.rewritten(55);
  {
    // Opening with trunc empties the file at once. The closing brace ends the stream's life and so
    // flushes the state to disk before the polling starts.
    std::ofstream out(f.file.path, std::ios::binary | std::ios::trunc);
    out.flush();
    QTest::qWait(Settle / 3);  // the watcher sees the file empty
    out.write(reinterpret_cast<const char*>(emulatorSave.data()),
              static_cast<std::streamsize>(emulatorSave.size()));
  }
  QTRY_COMPARE_WITH_TIMEOUT(f.level(), QStringLiteral("55"), ChangeSeen);
  // The level may be right while a second signal is still on its way, so the count is read only
  // after a quiet spell.
  QTest::qWait(Quiet);
  QCOMPARE(changes.count(), 1);
  QCOMPARE(f.editor.said.failures, QStringList());
  QCOMPARE(f.editor.state.Party, partyOf(emulatorSave));
}

void FileOnDiskTest::aFileRenamedOverTheStateIsFollowed() {
  Following f(88);
  // The new file lies in the same folder, so the rename replaces the state in one step, with no
  // copy and no half-written file to see.
  const auto beside = f.file.path.parent_path() / "state.gs0.new";
  writeAll(beside, f.rewritten(66));
  std::filesystem::rename(beside, f.file.path);
  QTRY_COMPARE_WITH_TIMEOUT(f.level(), QStringLiteral("66"), ChangeSeen);

  // The file now in its place is the one followed.
  QTest::qWait(Quiet);
  writeAll(f.file.path, f.rewritten(67));
  QTRY_COMPARE_WITH_TIMEOUT(f.level(), QStringLiteral("67"), ChangeSeen);
  QCOMPARE(f.editor.said.failures, QStringList());
}

void FileOnDiskTest::aReloadThatFailsKeepsThePageAndSaysSoOnce() {
  Following f(89);
  const PartyBlock before = f.editor.state.Party;
  const QString shown = f.level();
  Bytes zip = f.file.original;
  // Only the first four bytes change, so the file keeps its length and the party bytes behind
  // them, yet must be refused.
  std::copy_n("PK\x03\x04", 4, zip.begin());
  writeAll(f.file.path, zip);
  QTRY_COMPARE_WITH_TIMEOUT(f.editor.said.failures.size(), 1, ChangeSeen);
  QVERIFY2(f.editor.said.failures[0].contains(QStringLiteral("It is a zip archive")),
           qPrintable(f.editor.said.failures[0]));
  QVERIFY2(f.editor.said.failures[0].contains(QStringLiteral("the party it read before")),
           qPrintable(f.editor.said.failures[0]));
  // Gives a repeated attempt time to show itself; the count must stay at one for one bad file.
  QTest::qWait(Quiet);
  QCOMPARE(f.editor.said.failures.size(), 1);
  QCOMPARE(f.editor.state.Party, before);
  QCOMPARE(f.level(), shown);
  QCOMPARE(f.file.now(), zip);

  // The emulator's next save is a state again, and the page follows it without a word.
  writeAll(f.file.path, f.rewritten(88));
  QTRY_COMPARE_WITH_TIMEOUT(f.level(), QStringLiteral("88"), ChangeSeen);
  QCOMPARE(f.editor.said.failures.size(), 1);
}

void FileOnDiskTest::aChangeJustAfterTheLoadsReadIsTold() {
  StateFile file(90, GenecystStateLength);
  const Bytes emulatorSave = rewrittenBy(file.original, 66);
  CountedFiles files;
  // The emulator saves after the load has read the file and before the watch begins.
  files.atNextClose = [&] { writeAll(file.path, emulatorSave); };
  Editor editor;
  editor.window.findChild<StateFileWatcher*>()->setSettleTime(std::chrono::milliseconds(Settle));
  editor.window.setFileSystem(files);
  editor.load(file.path);
  editor.clickTab(3);
  QCOMPARE(editor.state.Party, partyOf(file.original));
  QTRY_COMPARE_WITH_TIMEOUT(editor.box(QStringLiteral("txtLevel"))->text(), QStringLiteral("66"),
                            ChangeSeen);
  QCOMPARE(editor.state.Party, partyOf(emulatorSave));
  QCOMPARE(editor.said.failures, QStringList());
}

void FileOnDiskTest::anotherFileOfTheFolderReadsNothingOfTheState() {
  CountedFiles files;
  Following f(91, &files);
  files.opens = 0;
  const auto folder = f.file.path.parent_path();
  // The emulator's other slot, its screenshot, a slot renamed: none is the followed state.
  writeAll(folder / "state.gs1", f.rewritten(3));
  writeAll(folder / "shot.png", Bytes(100, 7));
  std::filesystem::rename(folder / "state.gs1", folder / "state.gs2");
  std::filesystem::remove(folder / "shot.png");
  QTest::qWait(Quiet);
  QCOMPARE(files.opens, 0);

  // The state itself still is.
  writeAll(f.file.path, f.rewritten(66));
  QTRY_COMPARE_WITH_TIMEOUT(f.level(), QStringLiteral("66"), ChangeSeen);
  QVERIFY(files.opens > 0);
}

void FileOnDiskTest::aCancelledOverwriteQuestionLeavesTheChangeToTheWatch() {
  Following f(92);
  const Bytes emulatorSave = f.rewritten(66);
  writeAll(f.file.path, emulatorSave);
  // Save within the settle time, with nothing edited: the save sees the emulator's party and
  // asks; the player keeps the file.
  f.editor.said.overwrite = false;
  f.editor.save();
  QCOMPARE(f.editor.said.questions.size(), 1);
  QCOMPARE(f.file.now(), emulatorSave);
  const bool followed =
      QTest::qWaitFor([&] { return f.level() == QLatin1String("66"); }, ChangeSeen);
  QVERIFY(followed);
  QCOMPARE(f.editor.state.Party, partyOf(emulatorSave));
}

#ifndef _WIN32

namespace {

// The most memory the process has held so far.
std::int64_t peakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

void FileOnDiskTest::whateverStandsAtThePathTheWindowGoesOn_data() {
  QTest::addColumn<QString>("put");
  QTest::addColumn<QString>("said");  // empty: the page follows the file
  const QString notAFile = QStringLiteral("it is not a regular file");
  QTest::newRow("a FIFO, which an open would wait on") << QStringLiteral("fifo") << notAFile;
  QTest::newRow("a link to /dev/zero, which never ends") << QStringLiteral("zeros") << notAFile;
  QTest::newRow("the state made 64 GiB long") << QStringLiteral("huge") << QString();
}

// Put in the state's place by a rename, as the emulator puts its saves; the test finishing is
// the window not waiting on the pipe.
void FileOnDiskTest::whateverStandsAtThePathTheWindowGoesOn() {
  QFETCH(QString, put);
  QFETCH(QString, said);
  Following f(93);
  const auto beside = f.file.path.parent_path() / "beside";
  if (put == QLatin1String("fifo")) {
    QCOMPARE(::mkfifo(beside.c_str(), 0600), 0);
  } else if (put == QLatin1String("zeros")) {
    std::filesystem::create_symlink("/dev/zero", beside);
  } else {
    writeAll(beside, f.rewritten(66));
    std::filesystem::resize_file(beside, std::uint64_t{64} << 30);  // sparse: nothing is written
  }
  const std::int64_t peakBefore = peakResidentKiB();
  std::filesystem::rename(beside, f.file.path);
  if (said.isEmpty()) {
    QTRY_COMPARE_WITH_TIMEOUT(f.level(), QStringLiteral("66"), ChangeSeen);
    QCOMPARE(f.editor.said.failures, QStringList());
  } else {
    QTRY_COMPARE_WITH_TIMEOUT(f.editor.said.failures.size(), 1, ChangeSeen);
    QVERIFY2(f.editor.said.failures[0].contains(said), qPrintable(f.editor.said.failures[0]));
    QCOMPARE(f.editor.state.Party, partyOf(f.file.original));
  }
  // The file is looked at, never read whole: no more memory than a few states would take.
  const std::int64_t grown = peakResidentKiB() - peakBefore;
  QVERIFY2(grown < 64 * 1024, qPrintable(QStringLiteral("%1 KiB more").arg(grown)));

  // And the follow goes on with the state put back.
  writeAll(beside, f.rewritten(67));
  std::filesystem::rename(beside, f.file.path);
  QTRY_COMPARE_WITH_TIMEOUT(f.level(), QStringLiteral("67"), ChangeSeen);
}

// "link/.." is the folder above the link's target, which the system opens; the same text
// cleaned as text names another file, whose changes are not the loaded state's.
void FileOnDiskTest::theFileFollowedIsTheOneTheLinkedFolderHolds() {
  StateFile twin(94, GenecystStateLength);
  const auto folder = twin.path.parent_path();
  std::filesystem::create_directories(folder / "real" / "sub");
  std::filesystem::create_directory_symlink(folder / "real" / "sub", folder / "link");
  const Bytes real = stateBytes(GenecystStateLength, 95);
  writeAll(folder / "real" / "state.gs0", real);

  Editor editor;
  editor.window.findChild<StateFileWatcher*>()->setSettleTime(std::chrono::milliseconds(Settle));
  editor.window.LoadFile(folder / "link" / ".." / "state.gs0");
  editor.clickTab(3);
  QCOMPARE(editor.state.Party, partyOf(real));
  QLineEdit* level = editor.box(QStringLiteral("txtLevel"));

  writeAll(folder / "real" / "state.gs0", rewrittenBy(real, 66));
  QTRY_COMPARE_WITH_TIMEOUT(level->text(), QStringLiteral("66"), ChangeSeen);
  writeAll(twin.path, rewrittenBy(twin.original, 44));
  QTest::qWait(Quiet);
  QCOMPARE(level->text(), QStringLiteral("66"));
  QCOMPARE(editor.said.failures, QStringList());
}

// A name Qt's text would turn into another one, U+FFFD in place of the byte: the twin beside it.
void FileOnDiskTest::aNameThatIsNotUtf8IsFollowed() {
  StateFile file(96, std::filesystem::path(std::string("\xE9tat.gs0")));
  // The folder removes only the names it can read as text.
  const auto removeIt = qScopeGuard([&] { std::filesystem::remove(file.path); });
  const auto twin = file.path.parent_path() / "\xEF\xBF\xBDtat.gs0";
  writeAll(twin, file.original);
  Editor editor;
  editor.window.findChild<StateFileWatcher*>()->setSettleTime(std::chrono::milliseconds(Settle));
  editor.window.LoadFile(file.path);
  editor.clickTab(3);
  QCOMPARE(editor.state.Party, partyOf(file.original));
  QLineEdit* level = editor.box(QStringLiteral("txtLevel"));
  writeAll(file.path, rewrittenBy(file.original, 66));
  QTRY_COMPARE_WITH_TIMEOUT(level->text(), QStringLiteral("66"), ChangeSeen);
  writeAll(twin, rewrittenBy(file.original, 44));
  QTest::qWait(Quiet);
  QCOMPARE(level->text(), QStringLiteral("66"));
  QCOMPARE(editor.said.failures, QStringList());
}

#endif

// Supplies main with a QApplication. The moc file must be included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(FileOnDiskTest)
#include "file_on_disk_test.moc"
