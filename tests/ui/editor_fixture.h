#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "savestate/backups.h"
#include "savestate/character_record.h"
#include "support/state_bytes.h"
#include "ui/character_page.h"
#include "ui/frm_editor.h"
#include "ui/open_dialog.h"
#include "ui/paths.h"
#include "ui/tab_strip.h"
#include "ui/user_messages.h"

namespace varnok::testing {

// A fresh folder removed with all it holds. QTemporaryDir removes through names read as text,
// and a name that is not UTF-8 (the byte E9 alone) names no file that way: the folder, and the
// backup of such a state in it, would stay behind. The names as the system holds them do not.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    QTemporaryDir made;
    made.setAutoRemove(false);
    m_path = made.path();
  }
  ~TemporaryFolder() {
    if (m_path.isEmpty()) return;  // moved away
    std::error_code ignored;
    std::filesystem::remove_all(toPath(m_path), ignored);
  }
  TemporaryFolder(TemporaryFolder&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(TemporaryFolder&&) = delete;
  const QString& path() const { return m_path; }
  QString filePath(const QString& name) const { return QDir(m_path).filePath(name); }

 private:
  QString m_path;
};

// Answers the editor's messages instead of a person and keeps what was said.
class RecordingMessages final : public UserMessages {
 public:
  struct Said {
    QStringList failures;
    QStringList notes;
    QStringList questions;
    bool overwrite = false;
    QStringList backupQuestions;
    bool saveWithoutBackup = false;
    QStringList restoreQuestions;
    bool restore = false;
    std::function<void()> whileAskedToOverwrite;  // what happens while the question is open
  };
  explicit RecordingMessages(Said& said) : m_said(said) {}
  void showFailure(const FailureText& failure) override { m_said.failures << joined(failure); }
  void showNote(const FailureText& note) override { m_said.notes << joined(note); }
  bool confirmOverwrite(const FailureText& question) override {
    m_said.questions << joined(question);
    if (m_said.whileAskedToOverwrite) m_said.whileAskedToOverwrite();
    return m_said.overwrite;
  }
  bool confirmSaveWithoutBackup(const FailureText& question) override {
    m_said.backupQuestions << joined(question);
    return m_said.saveWithoutBackup;
  }
  bool confirmRestore(const FailureText& question) override {
    m_said.restoreQuestions << joined(question);
    return m_said.restore;
  }

 private:
  static QString joined(const FailureText& t) {
    return t.text + QLatin1Char('\n') + t.reason + QLatin1Char('\n') + t.details;
  }
  Said& m_said;
};

inline constexpr std::size_t StateLength = 72'400;

// One editor window over one EditorState, with its open dialog answered from a queue of paths
// (an empty entry is a cancel) and its messages recorded.
struct Editor {
  enum BackupsIn { TestFolder, DataFolderOfTheSystem };
  explicit Editor(BackupsIn backups = TestFolder) : window(state) {
    window.setMessages(std::make_unique<RecordingMessages>(said));
    // Each window keeps its backups apart from the player's own and from every other test's.
    if (backups == TestFolder) window.setBackups(StateBackups(backupFolder()));
    // Nor do the player's settings and emulators' folders decide where its dialog starts.
    window.OSdlg().setSettings(EditorSettings(data.filePath(QStringLiteral("settings.ini"))));
    window.OSdlg().setFolderFinder([] { return std::vector<EmulatorFolder>{}; });
    window.OSdlg().setChooser(
        [this](QWidget*, const QString&, const QString& start) -> std::optional<QString> {
          dialogStarts << start;
          if (answers.empty()) return std::nullopt;
          const std::optional<QString> answer = answers.front();
          answers.pop_front();
          return answer;
        });
    window.show();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window)) qWarning("the editor window did not become active");
  }

  template <class T>
  T* find(const QString& name) {
    T* found = window.findChild<T*>(name);
    if (found == nullptr) qFatal("no control named %s", qPrintable(name));
    return found;
  }
  QLineEdit* box(const QString& name) { return find<QLineEdit>(name); }
  QComboBox* list(const QString& name) { return find<QComboBox>(name); }
  QAction* action(const QString& name) { return find<QAction>(name); }
  TabStrip* tabs() { return find<TabStrip>(QStringLiteral("tbsOptions")); }

  void load(const std::filesystem::path& path) {
    answers.push_back(fromPath(path));
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
  }
  void save() { QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier); }
  void clickTab(int index) {
    QTest::mouseClick(tabs(), Qt::LeftButton, {}, tabs()->tabRect(index).center());
  }

  std::filesystem::path backupFolder() const { return toPath(data.path()) / "backups"; }

  TemporaryFolder data;
  EditorState state;
  frmEditor window;
  RecordingMessages::Said said;
  std::deque<std::optional<QString>> answers;
  QStringList dialogStarts;  // the file each showing of the dialog opened on
};

// A state file of seeded random bytes in a folder of its own.
struct StateFile {
  explicit StateFile(std::uint32_t seed, std::size_t length = StateLength,
                     const QString& name = QStringLiteral("state.gs0"))
      : path(toPath(QDir(folder.path()).filePath(name))) {
    original = stateBytes(length, seed);
    writeAll(path, original);
  }
  // A state under a name as the system holds it, which need not be text at all.
  StateFile(std::uint32_t seed, const std::filesystem::path& name)
      : path(toPath(folder.path()) / name) {
    original = stateBytes(StateLength, seed);
    writeAll(path, original);
  }
  void setByte(std::size_t offset, std::uint8_t value) {
    original[offset] = value;
    writeAll(path, original);
  }
  void setName(std::size_t character, const Bytes& name) {
    for (std::size_t i = 0; i < name.size(); ++i) original[fileOffset(character, i)] = name[i];
    writeAll(path, original);
  }
  Bytes now() const { return readAll(path); }

  TemporaryFolder folder;
  std::filesystem::path path;
  Bytes original;
};

// Types level into character 3's level box in place of what it shows, as the user does.
inline void typeLevelOf3(Editor& editor, const QString& level) {
  editor.clickTab(3);
  QLineEdit* box = editor.box(QStringLiteral("txtLevel"));
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, level);
}

// The road of one edit from the loaded file back to it: the level box of character 3 shows the
// file's byte, takes level, and the save changes that byte of the file alone.
inline void editLevelOf3AndSave(Editor& editor, const StateFile& file, int level = 99) {
  editor.clickTab(3);
  QCOMPARE(editor.box(QStringLiteral("txtLevel"))->text(),
           QString::number(file.original[LevelOfCharacter3]));
  typeLevelOf3(editor, QString::number(level));
  QCOMPARE(editor.state.Party[3].Level, level);
  editor.save();
  QCOMPARE(editor.said.failures, QStringList());
  const Bytes saved = file.now();
  QCOMPARE(differingOffsets(file.original, saved), std::vector<std::size_t>{LevelOfCharacter3});
  QCOMPARE(saved[LevelOfCharacter3], level);
}

}  // namespace varnok::testing
