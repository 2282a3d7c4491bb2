#include <QSignalSpy>
#include <chrono>
#include <fstream>

#include "editor_fixture.h"
#include "savestate/party_block.h"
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
};

namespace {

constexpr int Settle = 50;  // ms
// Long enough for any reload that was going to happen to have happened.
constexpr int Quiet = Settle * 8;
// How long a change may take to be seen on a loaded machine (Wine on two busy cores).
constexpr int ChangeSeen = 20'000;

// An editor that waits less for a changed file to settle, with a state loaded and character 3 on
// the page.
struct Following {
  explicit Following(std::uint32_t seed) : file(seed, GenecystStateLength) {
    watcher()->setSettleTime(std::chrono::milliseconds(Settle));
    editor.load(file.path);
    editor.clickTab(3);
  }
  StateFileWatcher* watcher() {
    return editor.window.findChild<StateFileWatcher*>(QStringLiteral("stateFileWatcher"));
  }
  QString level() { return editor.box(QStringLiteral("txtLevel"))->text(); }
  // The same state as saved again by the emulator, with character 3 at another level.
  Bytes rewritten(std::uint8_t level) const {
    Bytes bytes = file.original;
    bytes[LevelOfCharacter3] = level;
    bytes[WorkRamOffset + 0x100] ^= 0xFF;  // and the game's other memory moved on
    return bytes;
  }

  StateFile file;
  Editor editor;
};

PartyBlock partyOf(const Bytes& state) {
  PartyBlockBytes block{};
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
  std::copy_n("BLSTSZ", 6, blastEm.begin());
  writeAll(f.file.path, blastEm);
  QTest::qWait(Quiet);

  f.editor.save();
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

  f.editor.said.overwrite = false;
  f.editor.save();
  QCOMPARE(f.editor.said.questions.size(), 1);
  QVERIFY(f.editor.said.questions[0].contains(QStringLiteral("changed by another program")));
  QCOMPARE(f.file.now(), emulatorSave);
  QTest::qWait(Quiet);
  QCOMPARE(f.editor.state.Party, edited);
}

void FileOnDiskTest::theEditorsOwnSaveCausesNoReload() {
  Following f(86);
  QSignalSpy changes(f.watcher(), &StateFileWatcher::changedOnDisk);
  for (const char* typed : {"12", "34"}) {
    QLineEdit* level = f.editor.box(QStringLiteral("txtLevel"));
    level->selectAll();
    QTest::keyClicks(level, QString::fromLatin1(typed));
    f.editor.save();
    QTest::qWait(Quiet);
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
    std::ofstream out(f.file.path, std::ios::binary | std::ios::trunc);
    out.flush();
    QTest::qWait(Settle / 3);  // the watcher sees the file empty
    out.write(reinterpret_cast<const char*>(emulatorSave.data()),
              static_cast<std::streamsize>(emulatorSave.size()));
  }
  QTRY_COMPARE_WITH_TIMEOUT(f.level(), QStringLiteral("55"), ChangeSeen);
  QTest::qWait(Quiet);
  QCOMPARE(changes.count(), 1);
  QCOMPARE(f.editor.said.failures, QStringList());
  QCOMPARE(f.editor.state.Party, partyOf(emulatorSave));
}

void FileOnDiskTest::aFileRenamedOverTheStateIsFollowed() {
  Following f(88);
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
  std::copy_n("PK\x03\x04", 4, zip.begin());
  writeAll(f.file.path, zip);
  QTRY_COMPARE_WITH_TIMEOUT(f.editor.said.failures.size(), 1, ChangeSeen);
  QVERIFY2(f.editor.said.failures[0].contains(QStringLiteral("It is a zip archive")),
           qPrintable(f.editor.said.failures[0]));
  QVERIFY2(f.editor.said.failures[0].contains(QStringLiteral("the party it read before")),
           qPrintable(f.editor.said.failures[0]));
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

QTEST_MAIN(FileOnDiskTest)
#include "file_on_disk_test.moc"
