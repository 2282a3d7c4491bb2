#pragma once

#include <filesystem>

#include <QString>

class QWidget;

namespace varnok {

class BackupError;
class RestoreError;
class StateFileError;

// The three parts of a message about a failed load or save: a line naming the file, the reason
// as a sentence, and the full path with the system's reason for the details.
struct FailureText {
  QString text;
  QString reason;
  QString details;
};
FailureText describe(const StateFileError& error);
// The question asked when the party in the file changed since the editor read it.
FailureText describeOverwriteQuestion(const StateFileError& error);
// The question asked when no backup of a state can be made before a save into it.
FailureText describe(const BackupError& error);
// What is said when several files are dropped on the window together.
FailureText describeOneFileAtATime(const std::filesystem::path& taken, qsizetype dropped);
// A state that could not be put back from a backup.
FailureText describe(const RestoreError& error);

// Every message the editor shows goes through here, so tests can answer instead of a person.
class UserMessages {
 public:
  virtual ~UserMessages() = default;
  virtual void showFailure(const FailureText& failure) = 0;
  // Something the player should know that is no failure.
  virtual void showNote(const FailureText& note) = 0;
  // True to overwrite the file anyway.
  virtual bool confirmOverwrite(const FailureText& question) = 0;
  // True to save although no backup could be made.
  virtual bool confirmSaveWithoutBackup(const FailureText& question) = 0;
  // True to put a whole state back from a backup. Unless told otherwise, nothing is put back.
  virtual bool confirmRestore(const FailureText& /*question*/) { return false; }
};

// Message boxes owned by the window.
class MessageBoxes final : public UserMessages {
 public:
  explicit MessageBoxes(QWidget* owner) : m_owner(owner) {}
  void showFailure(const FailureText& failure) override;
  void showNote(const FailureText& note) override;
  bool confirmOverwrite(const FailureText& question) override;
  bool confirmSaveWithoutBackup(const FailureText& question) override;
  bool confirmRestore(const FailureText& question) override;

 private:
  QWidget* m_owner;
};

}  // namespace varnok
