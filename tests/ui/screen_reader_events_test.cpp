#include <QAbstractItemView>
#include <QAccessible>
#include <QImage>

#include "editor_fixture.h"
#include "support/backup_faults.h"
#include "ui/accessibility_events.h"

using namespace varnok;
using namespace varnok::testing;

namespace {

// One event the editor told screen readers, as a reader receives it.
struct Told {
  QAccessible::Event type;
  QObject* object;
  QAccessible::Role role;
  QString name;
  int position = -1;  // where inserted text went in, for a text insertion
  QString inserted;
};

// Keeps every event the editor tells screen readers while it lives.
class Listener {
 public:
  Listener() {
    watchScreenReaderEvents([this](QAccessibleEvent& event) {
      QAccessibleInterface* source = event.accessibleInterface();
      Told told{event.type(),
                event.object(),
                source != nullptr ? source->role() : QAccessible::NoRole,
                source != nullptr ? source->text(QAccessible::Name) : QString(),
                -1,
                QString()};
      if (event.type() == QAccessible::TextInserted) {
        const auto& insertion = static_cast<QAccessibleTextInsertEvent&>(event);
        told.position = insertion.changePosition();
        told.inserted = insertion.textInserted();
      }
      heard.push_back(told);
    });
  }
  ~Listener() { watchScreenReaderEvents({}); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // What a reader reads out as news: a notification that shows itself.
  QStringList announcements() const {
    QStringList said;
    for (const Told& told : heard)
      if (told.type == QAccessible::ObjectShow && told.role == QAccessible::Notification)
        said << told.name;
    return said;
  }

  std::vector<Told> heard;
};

}  // namespace

class ScreenReaderEventsTest : public QObject {
  Q_OBJECT

 private slots:
  void aKeyThatChangesAClosedListTellsItsNewEntryAsSelectedText_data();
  void aKeyThatChangesAClosedListTellsItsNewEntryAsSelectedText();
  void aSaveThatWentThroughIsAnnouncedAndNothingElseIs_data();
  void aSaveThatWentThroughIsAnnouncedAndNothingElseIs();
};

void ScreenReaderEventsTest::aKeyThatChangesAClosedListTellsItsNewEntryAsSelectedText_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<std::size_t>("offset");  // of the list's code in the record
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("to");  // the same as from when the key changes nothing
  QTest::newRow("Down in Class") << "cboClass" << std::size_t{10} << int(Qt::Key_Down) << 7 << 8;
  QTest::newRow("Up in Class") << "cboClass" << std::size_t{10} << int(Qt::Key_Up) << 7 << 6;
  QTest::newRow("Down in Item 3") << "cboItem(2)" << std::size_t{37} << int(Qt::Key_Down) << 20
                                  << 21;
  QTest::newRow("Up in Magic 1") << "cboMagic(0)" << std::size_t{40} << int(Qt::Key_Up) << 13 << 12;
  QTest::newRow("Up on Magic 4's first entry")
      << "cboMagic(3)" << std::size_t{43} << int(Qt::Key_Up) << 0 << 0;
}

// Orca reads a closed list's new entry from its text: the entry comes in whole, in place of the
// old one, and is selected. Announcing the old entry's removal as well would have it read out as
// "selection deleted".
void ScreenReaderEventsTest::aKeyThatChangesAClosedListTellsItsNewEntryAsSelectedText() {
  QFETCH(QString, control);
  QFETCH(std::size_t, offset);
  QFETCH(int, key);
  QFETCH(int, from);
  QFETCH(int, to);
  StateFile file(88);
  file.setByte(fileOffset(1, offset), static_cast<std::uint8_t>(from));
  Editor editor;
  editor.load(file.path);
  QComboBox* list = editor.list(control);
  QCOMPARE(list->currentIndex(), from);
  list->setFocus();

  Listener listener;
  QTest::keyClick(list, static_cast<Qt::Key>(key));
  QCOMPARE(list->currentIndex(), to);
  QVERIFY(!list->view()->isVisible());
  if (to == from) {
    QCOMPARE(listener.heard.size(), 0u);
    return;
  }
  QCOMPARE(listener.heard.size(), 1u);
  const Told& told = listener.heard.front();
  QCOMPARE(told.type, QAccessible::TextInserted);
  QCOMPARE(told.object, list);
  QCOMPARE(told.position, 0);
  QCOMPARE(told.inserted, list->itemText(to));
  QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(list)->textInterface();
  int start = -1;
  int end = -1;
  text->selection(0, &start, &end);
  QCOMPARE(text->text(start, end), list->itemText(to));
}

enum class SaveEnd {
  Saved,
  Refused,
  OverwriteAnsweredYes,
  BackupCancelled,
  SavedWithoutBackup,
  FileGone
};
Q_DECLARE_METATYPE(SaveEnd)

void ScreenReaderEventsTest::aSaveThatWentThroughIsAnnouncedAndNothingElseIs_data() {
  QTest::addColumn<SaveEnd>("end");
  QTest::addColumn<QStringList>("announced");
  const QStringList saved{QStringLiteral("Saved Varnok party.gs0")};
  QTest::newRow("a save that went through") << SaveEnd::Saved << saved;
  QTest::newRow("the file changed on disk, overwrite answered No")
      << SaveEnd::Refused << QStringList();
  QTest::newRow("the file changed on disk, overwrite answered Yes")
      << SaveEnd::OverwriteAnsweredYes << saved;
  QTest::newRow("no backup could be made, cancelled") << SaveEnd::BackupCancelled << QStringList();
  QTest::newRow("no backup could be made, saved without one")
      << SaveEnd::SavedWithoutBackup << saved;
  QTest::newRow("the file is gone") << SaveEnd::FileGone << QStringList();
}

void ScreenReaderEventsTest::aSaveThatWentThroughIsAnnouncedAndNothingElseIs() {
  QFETCH(SaveEnd, end);
  QFETCH(QStringList, announced);
  StateFile file(89, StateLength, QStringLiteral("Varnok party.gs0"));
  Editor editor;
  ScriptedFiles backupFiles;
  editor.window.setBackups(StateBackups(editor.backupFolder(), backupFiles));
  editor.load(file.path);
  QVERIFY(file.original[LevelOfCharacter3] != 99);
  typeLevelOf3(editor, QStringLiteral("99"));
  switch (end) {
    case SaveEnd::Saved:
      break;
    case SaveEnd::Refused:
    case SaveEnd::OverwriteAnsweredYes:
      file.setByte(fileOffset(9, 20),
                   static_cast<std::uint8_t>(file.original[fileOffset(9, 20)] + 1));
      editor.said.overwrite = end == SaveEnd::OverwriteAnsweredYes;
      break;
    case SaveEnd::BackupCancelled:
    case SaveEnd::SavedWithoutBackup:
      backupFiles.diskFull = true;
      editor.said.saveWithoutBackup = end == SaveEnd::SavedWithoutBackup;
      break;
    case SaveEnd::FileGone:
      std::filesystem::remove(file.path);
      break;
  }
  // The strip has no caret that blinks between two pictures of the window.
  editor.tabs()->setFocus();
  const QImage before = editor.window.grab().toImage();

  Listener listener;
  editor.save();
  QCOMPARE(listener.announcements(), announced);
  const bool wentThrough = !announced.isEmpty();
  QCOMPARE(editor.said.failures.size(), end == SaveEnd::FileGone ? 1 : 0);
  if (std::filesystem::exists(file.path))
    QCOMPARE(file.now()[LevelOfCharacter3] == 99, wentThrough);
  // A screen reader hears the save; the window shows nothing of it.
  QCOMPARE(editor.window.grab().toImage(), before);
  for (QWidget* shown : QApplication::topLevelWidgets())
    QVERIFY2(shown == &editor.window || !shown->isVisible(), qPrintable(shown->objectName()));
  if (!wentThrough) return;
  // The news is the notification's name before it shows, so a reader that keeps names reads it.
  QCOMPARE(listener.heard.size(), 2u);
  QCOMPARE(listener.heard[0].type, QAccessible::NameChanged);
  QCOMPARE(listener.heard[0].object, listener.heard[1].object);
  auto* notice = qobject_cast<QWidget*>(listener.heard[1].object);
  QVERIFY(notice != nullptr && !notice->isVisible());

  // A second save is heard again, though its news is the same.
  editor.save();
  QCOMPARE(listener.announcements(), announced + announced);
}

QTEST_MAIN(ScreenReaderEventsTest)
#include "screen_reader_events_test.moc"
