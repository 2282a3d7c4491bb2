/*
 * Lists a state's backups and compares the chosen one with the party on the page. The constructor
 * builds the controls and selects the first row; from then on a change of row leads to
 * showDifferences, which reads that backup from disk into m_read and fills the second list. Both
 * action buttons depend on m_read: they are enabled only while it holds a backup that could be
 * read. The actions themselves go out through the callbacks in m_commands, after which the window
 * either compares again or closes.
 */
#include "frm_backups.h"

#include <algorithm>

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>

#include "icons.h"
#include "paths.h"
#include "rules/party_differences.h"
#include "savestate/state_file.h"
#include "savestate/thousands.h"
#include "twips.h"

namespace varnok {

namespace {

constexpr int CharacterRole = Qt::UserRole;  // a difference's character, 0 for the money

// Positions and sizes here are in twips and pass through twipsRect or twipsSize. The lists are
// 7500 - 2 * 120 = 7260 wide.
constexpr int Margin = 120;
constexpr int WindowWidth = 7500;
constexpr int ListWidth = WindowWidth - 2 * Margin;
constexpr int LabelHeight = 225;
constexpr int ButtonHeight = 375;

// The caption can hold a file name, so it is shown as plain text and markup characters in it stay
// as they are. The buddy is the control that gets the focus when the caption's & letter is pressed
// with Alt. The window owns the label.
QLabel* makeLabel(const QString& caption, QWidget* buddy, int top, QWidget* window) {
  auto* label = new QLabel(caption, window);
  label->setTextFormat(Qt::PlainText);
  label->setBuddy(buddy);
  label->setGeometry(twipsRect(Margin, top, ListWidth, LabelHeight));
  return label;
}

void describe(QWidget* control, const QString& name, const QString& description) {
  control->setAccessibleName(name);
  control->setAccessibleDescription(description);
  control->setToolTip(description);
}

// The length is passed along, so the text is not cut at a zero byte.
QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QDateTime localTimeOf(std::int64_t utcSeconds) {
  return QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC).toLocalTime();
}

QString bytesText(std::uint64_t size) {
  return QStringLiteral("%1 bytes").arg(QString::fromStdString(withThousands(size)));
}

}  // namespace

// The locale is fixed to English, so month names match the rest of the window whatever the
// system's language.
QString frmBackups::shownTime(std::int64_t utcSeconds) {
  return QLocale(QLocale::English)
      .toString(localTimeOf(utcSeconds), QStringLiteral("d MMMM yyyy HH:mm"));
}

// Parts that do not apply are left out before the join, so no stray comma remains: an older backup
// from this year that is not the first copy gives "3 January 19:30, 72,400 bytes". Both years
// compared are in local time.
QString frmBackups::spokenRow(const BackupEntry& backup, bool newest) {
  const QDateTime made = localTimeOf(backup.madeUtcSeconds);
  // The year is said only when it is not this one.
  const bool thisYear = made.date().year() == QDate::currentDate().year();
  QStringList parts;
  if (newest) parts << QStringLiteral("newest");
  parts << QLocale(QLocale::English)
               .toString(made, thisYear ? QStringLiteral("d MMMM HH:mm")
                                        : QStringLiteral("d MMMM yyyy HH:mm"));
  if (backup.firstCopy) parts << QStringLiteral("first copy");
  parts << bytesText(backup.size);
  return parts.join(QStringLiteral(", "));
}

// The page is kept by reference: it must outlive the window, and what take changes in it is seen
// by the next comparison. The money is a copy from the time of opening. The controls must exist
// before a row is selected or differences are shown; the direct call to showDifferences at the end
// covers an empty list, where no change of row is signalled.
frmBackups::frmBackups(QWidget* owner, const std::filesystem::path& state,
                       const std::filesystem::path& folder, std::vector<BackupEntry> backups,
                       const PartyBlock& page, std::optional<std::uint32_t> stateMoney,
                       Commands commands)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_backups(std::move(backups)),
      m_page(page),
      m_stateMoney(stateMoney),
      m_commands(std::move(commands)) {
  setObjectName(QStringLiteral("frmBackups"));
  setWindowTitle(QStringLiteral("Backups of %1").arg(fromPath(state.filename())));
  setWindowIcon(titleBarIcon(editorIcon()));
  setModal(true);
  setFont(designFont(QStringLiteral("Arial"), 8.25));
  setFixedSize(twipsSize(WindowWidth, 5520));
  buildControls(state, folder);
  if (!m_backups.empty()) m_lstBackups->setCurrentRow(0);
  showDifferences();
}

void frmBackups::buildControls(const std::filesystem::path& state,
                               const std::filesystem::path& folder) {
  m_lstBackups = new QListWidget(this);
  m_lstBackups->setObjectName(QStringLiteral("lstBackups"));
  describe(m_lstBackups, QStringLiteral("Backups"),
           QStringLiteral("The copies of the state the editor made before saving into it, newest "
                          "first; the first copy is kept for good"));
  m_lstBackups->setGeometry(twipsRect(Margin, 360, ListWidth, 1560));
  makeLabel(
      QStringLiteral("&Backups of \u201C%1\u201D, newest first:").arg(fromPath(state.filename())),
      m_lstBackups, 120, this)
      ->setObjectName(QStringLiteral("lblBackups"));
  // Row i stands for m_backups[i], and chosen relies on that, so the list must not be sorted or
  // filtered on its own. The caller hands the backups over newest first, which is why row 0 is
  // spoken as the newest.
  for (std::size_t i = 0; i < m_backups.size(); ++i) {
    const BackupEntry& backup = m_backups[i];
    // A full row reads "3 January 2027 19:30    72,400 bytes    first copy, kept for good".
    QString text =
        shownTime(backup.madeUtcSeconds) + QStringLiteral("    ") + bytesText(backup.size);
    if (backup.firstCopy) text += QStringLiteral("    first copy, kept for good");
    auto* row = new QListWidgetItem(text, m_lstBackups);
    row->setData(Qt::AccessibleTextRole, spokenRow(backup, i == 0));
    row->setToolTip(QDir::toNativeSeparators(fromPath(backup.path)));
  }
  // showDifferences uses the list and buttons created further down, so no row may become current
  // until this method is done.
  connect(m_lstBackups, &QListWidget::currentRowChanged, this, [this] { showDifferences(); });

  // With no backups yet, the window says so where the list would be, and where they will be.
  auto* none = new QLabel(this);
  none->setObjectName(QStringLiteral("lblNoBackups"));
  none->setTextFormat(Qt::PlainText);
  none->setWordWrap(true);
  none->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  none->setText(QStringLiteral("There are no backups of this state yet. The editor makes one "
                               "before its first save into the state, and keeps it in\n%1")
                    .arg(QDir::toNativeSeparators(fromPath(folder))));
  // Same place as the list; only one of the two is visible.
  none->setGeometry(twipsRect(Margin, 360, ListWidth, 1560));
  none->setVisible(m_backups.empty());
  // The label takes no focus: a screen reader hears it as what the window is about.
  if (m_backups.empty()) setAccessibleDescription(none->text());
  m_lstBackups->setVisible(!m_backups.empty());

  m_lstDifferences = new QListWidget(this);
  m_lstDifferences->setObjectName(QStringLiteral("lstDifferences"));
  m_lstDifferences->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_lstDifferences->setWordWrap(true);
  describe(m_lstDifferences, QStringLiteral("Differences"),
           QStringLiteral("What differs between the chosen backup and the page, character by "
                          "character, from the backup's value to the page's; choose characters "
                          "here to take only those"));
  m_lstDifferences->setGeometry(twipsRect(Margin, 2280, ListWidth, 1920));
  makeLabel(QStringLiteral("&Differences, from the backup to the page:"), m_lstDifferences, 2040,
            this)
      ->setObjectName(QStringLiteral("lblDifferences"));

  m_cmdTake = new QPushButton(QStringLiteral("&Take the party from it"), this);
  m_cmdTake->setObjectName(QStringLiteral("cmdTake"));
  describe(m_cmdTake, QStringLiteral("Take the party from it"),
           QStringLiteral("Puts the backup's characters on the page as edits: the ones chosen in "
                          "the differences, or all of them when none is chosen. Nothing is "
                          "written until Save."));
  m_cmdTake->setGeometry(twipsRect(Margin, 4320, 2400, ButtonHeight));
  // Qt makes buttons in a dialog auto-default, so Enter pressed in a list could click one of them.
  // It is turned off for all three.
  m_cmdTake->setAutoDefault(false);
  connect(m_cmdTake, &QPushButton::clicked, this, [this] { takeClick(); });

  m_cmdPutBack = new QPushButton(QStringLiteral("&Put the whole state back\u2026"), this);
  m_cmdPutBack->setObjectName(QStringLiteral("cmdPutBack"));
  describe(m_cmdPutBack, QStringLiteral("Put the whole state back"),
           QStringLiteral("After a question, makes the state file the backup again, byte for "
                          "byte: the emulator's own state from that time comes back with the "
                          "party. The state as it is now is kept as a new backup first."));
  m_cmdPutBack->setGeometry(twipsRect(2640, 4320, 2640, ButtonHeight));
  m_cmdPutBack->setAutoDefault(false);
  connect(m_cmdPutBack, &QPushButton::clicked, this, [this] { putBackClick(); });

  m_cmdClose = new QPushButton(QStringLiteral("Close"), this);
  m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
  describe(m_cmdClose, QStringLiteral("Close"),
           QStringLiteral("Closes this window; the Escape key does the same"));
  // The left edge is 7500 - 120 - 1215 = 6165, so the button ends level with the lists at 7380.
  m_cmdClose->setGeometry(twipsRect(WindowWidth - Margin - 1215, 4320, 1215, ButtonHeight));
  m_cmdClose->setAutoDefault(false);
  connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::reject);

  auto* note = new QLabel(QStringLiteral("Taking the party writes nothing until Save. Close the "
                                         "emulator before putting a state back."),
                          this);
  note->setObjectName(QStringLiteral("lblNote"));
  note->setTextFormat(Qt::PlainText);
  note->setWordWrap(true);
  note->setGeometry(twipsRect(Margin, 4800, ListWidth, 480));

  setTabOrder(m_lstBackups, m_lstDifferences);
  setTabOrder(m_lstDifferences, m_cmdTake);
  setTabOrder(m_cmdTake, m_cmdPutBack);
  setTabOrder(m_cmdPutBack, m_cmdClose);
  (m_backups.empty() ? static_cast<QWidget*>(m_cmdClose) : m_lstBackups)->setFocus();
}

// Null when no row is current, which Qt reports as -1. The pointer goes into m_backups, which does
// not change after construction, so it stays valid while the window lives.
const BackupEntry* frmBackups::chosen() const {
  const int row = m_lstBackups->currentRow();
  if (row < 0 || static_cast<std::size_t>(row) >= m_backups.size()) return nullptr;
  return &m_backups[static_cast<std::size_t>(row)];
}

// Runs on each change of row and again after a take, and reads the backup's file anew each time.
void frmBackups::showDifferences() {
  m_lstDifferences->clear();
  // Emptied before the read, so that a failed read cannot leave the previous backup's party behind
  // for the buttons to use.
  m_read.reset();
  const BackupEntry* backup = chosen();
  QString failure;
  if (backup != nullptr) {
    try {
      m_read = readWholeState(backup->path);
    } catch (const StateFileError& error) {
      failure = fromUtf8(error.reason());
    }
  }
  m_cmdTake->setEnabled(m_read.has_value());
  m_cmdPutBack->setEnabled(m_read.has_value());
  // Stays enabled for a backup that cannot be read, since the list then shows the reason.
  m_lstDifferences->setEnabled(backup != nullptr);
  if (backup == nullptr) return;
  if (!m_read) {
    auto* row = new QListWidgetItem(QStringLiteral("This backup cannot be used: %1.").arg(failure),
                                    m_lstDifferences);
    // Enabled but not selectable, so this row never counts as a chosen character in takeClick. The
    // money and "no difference" rows below do the same.
    row->setFlags(Qt::ItemIsEnabled);
    return;
  }
  // The backup goes first and the page second, to match the list's caption, "from the backup to
  // the page".
  const PartyDifferences differences =
      partyDifferences(m_read->party, m_read->money, m_page, m_stateMoney);
  for (const CharacterDifference& character : differences.characters) {
    auto* row = new QListWidgetItem(fromUtf8(describe(character)), m_lstDifferences);
    // Characters count from 1. A row without this data reads back as 0, which takeClick skips.
    row->setData(CharacterRole, static_cast<int>(character.character));
  }
  // The money is the state's, not the page's: the whole state brings it back, taking the party
  // does not.
  if (differences.money) {
    auto* row = new QListWidgetItem(
        fromUtf8(*differences.money) + QStringLiteral(" (comes back only with the whole state)"),
        m_lstDifferences);
    row->setFlags(Qt::ItemIsEnabled);
  }
  if (differences.none()) {
    auto* row = new QListWidgetItem(QStringLiteral("no difference"), m_lstDifferences);
    row->setFlags(Qt::ItemIsEnabled);
  }
}

// Rows chosen for characters 7 and 3 give the list 3, 7. With none chosen it is every character
// from 1 to CharacterCount, those without a difference included.
void frmBackups::takeClick() {
  if (!m_read || !m_commands.take) return;
  std::vector<std::size_t> characters;
  for (const QListWidgetItem* row : m_lstDifferences->selectedItems())
    if (const int n = row->data(CharacterRole).toInt(); n > 0)
      characters.push_back(static_cast<std::size_t>(n));
  std::sort(characters.begin(), characters.end());
  if (characters.empty())
    for (std::size_t n = 1; n <= CharacterCount; ++n) characters.push_back(n);
  // The callback gets a reference into m_read, and showDifferences empties m_read, so the callback
  // must be done with the party when it returns. The second call then compares the backup with the
  // changed page.
  m_commands.take(m_read->party, characters);
  showDifferences();
}

void frmBackups::putBackClick() {
  const BackupEntry* backup = chosen();
  if (backup == nullptr || !m_read || !m_commands.putBack) return;
  // Once the state has been replaced, the money and the list of backups held here are out of date,
  // so the window closes. On false it stays open with the same backup chosen.
  if (m_commands.putBack(*backup)) accept();
}

// Centres the window over the editor; move takes the corner of the outer frame, so the frame is
// what gets centred.
void frmBackups::showEvent(QShowEvent* event) {
  if (const QWidget* owner = parentWidget()) {
    QRect frame = frameGeometry();
    frame.moveCenter(owner->frameGeometry().center());
    move(frame.topLeft());
  }
  QDialog::showEvent(event);
}

}  // namespace varnok
