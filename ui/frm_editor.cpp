#include "frm_editor.h"

#include <optional>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>

#include "announcement.h"
#include "application_font_preload.h"
#include "backup_folder.h"
#include "box_accessibility.h"
#include "character_page.h"
#include "frm_about.h"
#include "frm_backups.h"
#include "icons.h"
#include "list_accessibility.h"
#include "open_dialog.h"
#include "paths.h"
#include "project_facts.h"
#include "savestate/backup_catalog.h"
#include "savestate/party_block.h"
#include "savestate/state_file.h"
#include "savestate/state_fingerprint.h"
#include "savestate/whole_state.h"
#include "state_file_watcher.h"
#include "tab_strip.h"
#include "tab_strip_accessibility.h"
#include "twips.h"
#include "window_placement.h"

namespace varnok {

namespace {

const QString MoneyOffCaption = QStringLiteral("Max Out Money OFF");
const QString MoneyOnCaption = QStringLiteral("Max Out Money ON ");  // ends in a blank

constexpr int TabBandHeight = 1080;
constexpr int TabsPerRow = 10;

QStringList tabCaptions() {
  QStringList captions;
  for (std::size_t n = 1; n <= CharacterCount; ++n) captions << QStringLiteral("P.%1").arg(n);
  return captions;
}

// The local file a drag carries first; nothing for a remote address or no file. The editor
// opens one file at a time: of several, it takes the first and says so.
std::optional<std::filesystem::path> draggedStateFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.isEmpty()) return std::nullopt;
  return localFileOf(urls.front());
}

// Accepts a drag of one state file as a copy: a file manager deletes the original after an
// accepted move.
void acceptDraggedFile(QDropEvent* event) {
  // While the About window or a message is open the editor takes no input, drops included.
  const bool acceptable = QApplication::activeModalWidget() == nullptr &&
                          draggedStateFile(event->mimeData()).has_value() &&
                          (event->possibleActions() & Qt::CopyAction);
  if (!acceptable) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

}  // namespace

frmEditor::frmEditor(EditorState& state, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      m_state(state),
      m_host([this] { return MoneySwitch(); },
             [this](const BackupError& error) {
               return m_messages->confirmSaveWithoutBackup(describe(error));
             }),
      m_messages(std::make_unique<MessageBoxes>(this)) {
  // Before any control exists, so none is described to screen readers by Qt's defaults first.
  installTabStripAccessibility();
  installListAccessibility();
  installBoxAccessibility();
  setObjectName(QStringLiteral("frmEditor"));
  setWindowTitle(QString::fromLatin1(ProgramTitle));
  setWindowIcon(editorIcon());
  setFont(designFont(QStringLiteral("Arial"), 8.25));
  // Menus pop up as windows of their own (the File menu, a text box's right-click menu), which
  // take the application's menu font rather than the window's.
  QApplication::setFont(font(), "QMenu");
  preloadApplicationFontAfterFirstPaint(*this);

  auto* client = new QWidget(this);
  client->setFixedSize(twipsSize(6270, 6420));
  setCentralWidget(client);

  m_tbsOptions = new TabStrip(tabCaptions(), twips(TabBandHeight), TabsPerRow, client);
  m_tbsOptions->setObjectName(QStringLiteral("tbsOptions"));
  m_tbsOptions->setAccessibleName(QStringLiteral("Characters"));
  m_tbsOptions->setGeometry(twipsRect(120, 120, 6015, 6135));
  announceTabStripChanges(*m_tbsOptions);
  connect(m_tbsOptions, &TabStrip::Click, this, [this] { tbsOptionsClick(); });

  m_picOptions = new CharacterPage(m_state, client);
  m_picOptions->setGeometry(twipsRect(360, 1200, 5535, 4815));
  m_picOptions->setEnabled(false);
  m_picOptions->raise();

  m_dialog = new OpenDialog(this);
  // Every emulator's own names first: Genecyst and its kin (*.gs0 to *.gs9, BlastEm's *.gst),
  // RetroArch's slots and auto-save, BlastEm's own slot_N.state, Mednafen's *.mc0 to *.mc9.
  m_dialog->Filter = QStringLiteral(
      "Save States|*.gs*;*.state;*.state?;*.state.auto;*.mc?|Genecyst States (*.gs*)|*.gs*|"
      "All Files|*");

  m_watcher = new StateFileWatcher(this);
  connect(m_watcher, &StateFileWatcher::changedOnDisk, this, [this] { followChangedFile(); });

  buildMenus();
  buildShortcuts();

  QWidget* previous = m_tbsOptions;
  for (QWidget* next : m_picOptions->focusOrder()) {
    setTabOrder(previous, next);
    previous = next;
  }
  m_tbsOptions->setFocus();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  catchDroppedFiles();
}

frmEditor::~frmEditor() = default;

void frmEditor::setFileSystem(FileSystem& files) {
  m_files = &files;
  m_watcher->setFileSystem(files);
}

void frmEditor::buildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("mnuFile"));
  file->menuAction()->setObjectName(QStringLiteral("mnuFile"));

  QAction* load = file->addAction(QStringLiteral("&Load"));
  load->setObjectName(QStringLiteral("mnuFileLoad"));
  load->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  connect(load, &QAction::triggered, this, [this] { mnuFileLoadClick(); });

  QAction* save = file->addAction(QStringLiteral("&Save"));
  save->setObjectName(QStringLiteral("mnuFileSave"));
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(save, &QAction::triggered, this, [this] { mnuFileSaveClick(); });

  QAction* backups = file->addAction(QStringLiteral("&Backups\u2026"));
  backups->setObjectName(QStringLiteral("mnuFileBackups"));
  connect(backups, &QAction::triggered, this, [this] { mnuFileBackupsClick(); });

  file->addSeparator()->setObjectName(QStringLiteral("mnuFileSep2"));

  QAction* exit = file->addAction(QStringLiteral("&Exit"));
  exit->setObjectName(QStringLiteral("mnuFileExit"));
  connect(exit, &QAction::triggered, this, [this] { mnuFileExitClick(); });

  // Two commands sit directly on the menu bar, without a menu of their own.
  m_mnuMoney = menuBar()->addAction(QStringLiteral("&") + MoneyOffCaption);
  m_mnuMoney->setObjectName(QStringLiteral("mnuMoney"));
  connect(m_mnuMoney, &QAction::triggered, this, [this] { mnuMoneyClick(); });

  QAction* about = menuBar()->addAction(QStringLiteral("&About"));
  about->setObjectName(QStringLiteral("mnuFileAbout"));
  connect(about, &QAction::triggered, this, [this] { mnuFileAboutClick(); });

  // Shortcuts of the File menu work while the window is active, with the menu closed.
  addActions({load, save});
}

void frmEditor::buildShortcuts() {
  auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
  connect(next, &QShortcut::activated, this, [this] { m_tbsOptions->selectNext(1); });
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)}) {
    auto* previous = new QShortcut(keys, this);
    connect(previous, &QShortcut::activated, this, [this] { m_tbsOptions->selectNext(-1); });
  }
}

// Text boxes take drops of text; a file dropped on one is a file dropped on the window.
void frmEditor::catchDroppedFiles() {
  setAcceptDrops(true);
  for (QWidget* child : findChildren<QWidget*>())
    if (child->acceptDrops()) child->installEventFilter(this);
}

bool frmEditor::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      if (static_cast<QDropEvent*>(event)->mimeData()->hasUrls()) {
        if (event->type() == QEvent::Drop)
          dropEvent(static_cast<QDropEvent*>(event));
        else
          acceptDraggedFile(static_cast<QDropEvent*>(event));
        return true;
      }
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

void frmEditor::dragEnterEvent(QDragEnterEvent* event) { acceptDraggedFile(event); }

void frmEditor::dragMoveEvent(QDragMoveEvent* event) { acceptDraggedFile(event); }

void frmEditor::dropEvent(QDropEvent* event) {
  acceptDraggedFile(event);
  if (!event->isAccepted()) return;
  // The load runs once the drop is over: a message about a failed load must not hold the file
  // manager's drag open while it waits to be closed.
  const std::filesystem::path path = *draggedStateFile(event->mimeData());
  const qsizetype dropped = event->mimeData()->urls().size();
  QMetaObject::invokeMethod(
      this,
      [this, path, dropped] {
        LoadFile(path);
        if (dropped > 1) m_messages->showNote(describeOneFileAtATime(path, dropped));
      },
      Qt::QueuedConnection);
}

void frmEditor::showEvent(QShowEvent* event) {
  if (!m_placed) {
    m_placed = true;
    placeOnScreen(*this);
  }
  QMainWindow::showEvent(event);
}

bool frmEditor::MoneySwitch() const { return m_mnuMoney->text().endsWith(QLatin1String("ON ")); }

void frmEditor::tbsOptionsClick() {
  m_picOptions->ShowCharacter(m_tbsOptions->SelectedItem().Index);
}

void frmEditor::mnuFileLoadClick() {
  if (!m_dialog->ShowOpen()) return;  // cancelled: nothing changes
  m_curFile = m_dialog->chosenPath();
  m_curFileMayBeMisnamed = m_dialog->choiceMayMisnameTheFile();
  loadChosenFile();
}

void frmEditor::LoadFile(const std::filesystem::path& path) {
  // The dialog opens on it next time, as on a file chosen in it.
  m_dialog->choose(path);
  m_curFile = path;
  m_curFileMayBeMisnamed = false;
  loadChosenFile();
}

FailureText frmEditor::describeLoadFailure(const StateFileError& error) const {
  FailureText text = describe(error);
  if (error.code() == std::errc::no_such_file_or_directory && m_curFileMayBeMisnamed)
    text.reason = QStringLiteral(
        "The file's name is not valid UTF-8, and the Load dialog cannot pass such a name on; "
        "rename it, or open it from the command line or by dropping it on the window.");
  return text;
}

void frmEditor::loadChosenFile() {
  // A failed load changes nothing of the party, and Save still goes to the file last read. The
  // page is enabled and shows the selected tab either way, so after a failed load it shows the
  // party read before (empty boxes when none was), and it does so before the message comes, so
  // the message stands over the page as it stays.
  std::optional<FailureText> failure;
  // The state is the editor's to follow again: the next save copies it.
  if (m_backups) m_backups->forgetAll();
  StateFingerprint loaded;
  try {
    LoadState(m_state, m_curFile, m_host, *m_files, &loaded);
  } catch (const StateFileError& error) {
    failure = describeLoadFailure(error);
    if (m_state.LastRead)
      failure->reason +=
          QStringLiteral(" Save still writes to %1.").arg(fromPath(m_state.LastRead->path));
  }
  m_picOptions->setEnabled(true);
  m_picOptions->ShowCharacter(m_tbsOptions->SelectedItem().Index);
  if (!failure) {
    m_watcher->follow(m_state.LastRead->path, loaded);
    m_dialog->rememberLoaded(m_state.LastRead->path);
  }
  if (failure) m_messages->showFailure(*failure);
}

// The emulator saved its state over the file, or the player put another state in its place.
void frmEditor::followChangedFile() {
  if (!m_state.LastRead) return;
  // The page must not change under a message or the About window; the change waits for them.
  if (QApplication::activeModalWidget() != nullptr) {
    m_watcher->checkAgainLater();
    return;
  }
  // Edits not saved yet stay on the page; Save asks before it writes over the file's new party.
  if (encodePartyBlock(m_state.Party) != m_state.LastRead->bytes) return;
  // A copy: the load replaces LastRead, which the path would otherwise point into.
  const std::filesystem::path path = m_state.LastRead->path;
  std::optional<FailureText> failure;
  try {
    // What this read found is what the page shows: a save landing since the watch looked is
    // the next change.
    StateFingerprint reloaded;
    LoadState(m_state, path, m_host, *m_files, &reloaded);
    m_watcher->takeAsSeen(reloaded);
  } catch (const StateFileError& error) {
    failure = describe(error);
    failure->reason += QStringLiteral(
        " The file changed on disk; the editor goes on showing the party it read before.");
  }
  m_picOptions->ShowCharacter(m_tbsOptions->SelectedItem().Index);
  if (failure) m_messages->showFailure(*failure);
}

void frmEditor::mnuFileSaveClick() {
  // Save goes into the file the party was last read from, whatever the dialog chose since.
  std::filesystem::path path;
  if (m_state.LastRead)
    path = m_state.LastRead->path;
  else if (!m_curFile.empty())
    path = m_curFile;
  else
    return;  // nothing was ever chosen: there is no file to save to
  // A save that went through tells the watcher what it left. A failure that was shown takes the
  // file as it now is, so the watch does not tell of it again. A question the player cancelled
  // leaves the file to the watcher: a change of another program that the player chose not to
  // write over comes to the page as it would have without the save.
  SaveOutcome outcome = SaveOutcome::Cancelled;
  try {
    outcome = saveInto(path, IfChangedOnDisk::Refuse);
  } catch (const StateFileError& error) {
    if (error.code() != StateFileErrc::ChangedOnDisk) {
      m_messages->showFailure(describe(error));
      m_watcher->takeAsSeen();
      return;
    }
    if (!m_messages->confirmOverwrite(describeOverwriteQuestion(error))) return;
    // The emulator may have saved again while the question was open: the overwrite's own read
    // decides whether that is copied first.
    try {
      outcome = saveInto(path, IfChangedOnDisk::Overwrite);
    } catch (const StateFileError& retry) {
      m_messages->showFailure(describe(retry));
      m_watcher->takeAsSeen();
    }
  }
  // The window shows nothing for a save; a screen reader says it went through.
  if (outcome == SaveOutcome::Saved)
    announce(*this, QStringLiteral("Saved %1").arg(fromPath(path.filename())));
}

StateSaving& frmEditor::saving() {
  if (!m_backups) m_backups.emplace(backupFolder());
  if (!m_saving) m_saving.emplace(*m_backups);
  return *m_saving;
}

SaveOutcome frmEditor::saveInto(const std::filesystem::path& path, IfChangedOnDisk ifChanged) {
  const SaveResult result = saving().save(m_state, path, ifChanged, m_host, *m_files);
  if (result.left) m_watcher->takeAsSeen(*result.left);
  return result.outcome;
}

void frmEditor::mnuFileBackupsClick() {
  menuBar()->setActiveAction(nullptr);
  if (!m_state.LastRead) {
    m_messages->showFailure(
        {QStringLiteral("No state is loaded."),
         QStringLiteral("A state must be loaded first: the Backups window shows the backups of "
                        "the state that is loaded. Load one with File, Load."),
         QString()});
    return;
  }
  const std::filesystem::path state = m_state.LastRead->path;
  saving();
  const std::filesystem::path folder = m_backups->folder();
  // The money is the state's own: the page has no box for it.
  std::optional<std::uint32_t> money;
  if (const std::optional<StateFingerprint> seen = readFingerprint(state, *m_files))
    money = moneyOf(seen->regions, PartyBlockOffset);
  frmBackups window(this, state, folder, catalogBackups(folder, state), m_state.Party, money,
                    {[this](const PartyBlock& party, const std::vector<std::size_t>& characters) {
                       takeFromBackup(party, characters);
                     },
                     [this](const BackupEntry& backup) { return putBackWhole(backup); }});
  window.exec();
}

void frmEditor::takeFromBackup(const PartyBlock& party,
                               const std::vector<std::size_t>& characters) {
  for (const std::size_t n : characters) m_state.Party[n] = party[n];
  // The state as it is now may be in no backup (saves since the last copy): the save that writes
  // the backup's party over it copies it first, so that taking can be undone too.
  if (m_backups && m_state.LastRead) m_backups->forget(m_state.LastRead->path);
  m_picOptions->ShowCharacter(m_tbsOptions->SelectedItem().Index);
}

bool frmEditor::putBackWhole(const BackupEntry& backup) {
  const std::filesystem::path state = m_state.LastRead->path;
  const QString made = frmBackups::shownTime(backup.madeUtcSeconds);
  FailureText question;
  question.text = QStringLiteral("Put the whole state \u201C%1\u201D back as it was on %2?")
                      .arg(fromPath(state.filename()), made);
  question.reason = QStringLiteral(
      "The state file becomes the backup again, byte for byte: the emulator's own state from that "
      "time comes back with it, the place in the game and all, not only the party. The state as "
      "it is now is kept as a new backup first, and edits on the page that are not saved are "
      "lost. Close the emulator first, or it may save over the state again.");
  question.details = QStringLiteral("File: %1\nBackup: %2")
                         .arg(QDir::toNativeSeparators(fromPath(state)),
                              QDir::toNativeSeparators(fromPath(backup.path)));
  if (!m_messages->confirmRestore(question)) return false;
  saving();
  std::optional<RestoreResult> result;
  std::optional<FailureText> failure;
  bool replaced = false;
  try {
    result = varnok::restoreState(state, backup.path, *m_backups, *m_files, *m_replaceFiles);
    replaced = true;
  } catch (const RestoreError& error) {
    failure = describe(error);
    replaced = error.stateReplaced();
  }
  if (replaced) {
    // The page shows what the state now holds, as after a load of it, and the watch starts from
    // that load's own read.
    StateFingerprint loaded;
    try {
      LoadState(m_state, state, m_host, *m_files, &loaded);
      m_watcher->follow(state, loaded);
    } catch (const StateFileError& error) {
      if (!failure) failure = describe(error);
    }
    m_picOptions->ShowCharacter(m_tbsOptions->SelectedItem().Index);
  }
  if (failure) m_messages->showFailure(*failure);
  return replaced;
}

void frmEditor::mnuFileExitClick() { close(); }

void frmEditor::mnuMoneyClick() {
  m_mnuMoney->setText(m_mnuMoney->text().endsWith(QLatin1String("OFF")) ? MoneyOnCaption
                                                                        : MoneyOffCaption);
}

void frmEditor::mnuFileAboutClick() {
  // The menu bar keeps the item it triggered lit until the mouse moves on, which the modal
  // window below would hold off until it closes.
  menuBar()->setActiveAction(nullptr);
  frmAbout about(this);
  about.exec();
}

}  // namespace varnok
