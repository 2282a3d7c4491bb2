#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <QDialog>

#include "savestate/backup_catalog.h"
#include "savestate/party_block.h"
#include "savestate/whole_state.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace varnok {

// The backups of the loaded state, shown modally over the editor: each with its time and size,
// what differs between the chosen one and the page, and the two ways back to it. The window only
// shows and asks; the editor does the taking and the putting back.
class frmBackups : public QDialog {
  Q_OBJECT

 public:
  // What the editor does for the window. take puts characters (1 to 30) of party on the page;
  // putBack puts the backup back whole and says whether it did.
  struct Commands {
    std::function<void(const PartyBlock& party, const std::vector<std::size_t>& characters)> take;
    std::function<bool(const BackupEntry& backup)> putBack;
  };

  // page: the party on the page, which the differences are taken against and which take changes;
  // stateMoney: the money the state file holds now.
  frmBackups(QWidget* owner, const std::filesystem::path& state,
             const std::filesystem::path& folder, std::vector<BackupEntry> backups,
             const PartyBlock& page, std::optional<std::uint32_t> stateMoney, Commands commands);

  // "3 January 2027 19:30"; the row as a screen reader says it: "newest, 3 January 19:30, first
  // copy, 72,400 bytes".
  static QString shownTime(std::int64_t utcSeconds);
  static QString spokenRow(const BackupEntry& backup, bool newest);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildControls(const std::filesystem::path& state, const std::filesystem::path& folder);
  void showDifferences();
  void takeClick();
  void putBackClick();
  const BackupEntry* chosen() const;

  std::vector<BackupEntry> m_backups;
  const PartyBlock& m_page;
  std::optional<std::uint32_t> m_stateMoney;
  Commands m_commands;
  std::optional<WholeState> m_read;  // the chosen backup, when it could be read

  QListWidget* m_lstBackups = nullptr;
  QListWidget* m_lstDifferences = nullptr;
  QPushButton* m_cmdTake = nullptr;
  QPushButton* m_cmdPutBack = nullptr;
  QPushButton* m_cmdClose = nullptr;
};

}  // namespace varnok
