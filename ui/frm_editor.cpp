#include "frm_editor.h"

#include <optional>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QShortcut>
#include <QUrl>

#include "character_page.h"
#include "frm_about.h"
#include "icons.h"
#include "list_accessibility.h"
#include "open_dialog.h"
#include "paths.h"
#include "savestate/state_file.h"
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

// The one local file a drag carries; nothing for several files, a remote address or no file.
std::optional<QString> draggedStateFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  return urls.front().toLocalFile();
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
      m_host([this] { return MoneySwitch(); }),
      m_messages(std::make_unique<MessageBoxes>(this)) {
  // Before any control exists, so none is described to screen readers by Qt's defaults first.
  installTabStripAccessibility();
  installListAccessibility();
  setObjectName(QStringLiteral("frmEditor"));
  setWindowTitle(QStringLiteral("Varnok Save State Editor v1.2"));
  setWindowIcon(editorIcon());
  setFont(designFont(QStringLiteral("Arial"), 8.25));
  // Menus pop up as windows of their own (the File menu, a text box's right-click menu), which
  // take the application's menu font rather than the window's.
  QApplication::setFont(font(), "QMenu");

  auto* client = new QWidget(this);
  client->setFixedSize(twipsSize(6270, 6420));
  setCentralWidget(client);

  m_tbsOptions = new TabStrip(tabCaptions(), twips(TabBandHeight), TabsPerRow, client);
  m_tbsOptions->setObjectName(QStringLiteral("tbsOptions"));
  m_tbsOptions->setAccessibleName(QStringLiteral("Characters"));
  m_tbsOptions->setGeometry(twipsRect(120, 120, 6015, 6135));
  connect(m_tbsOptions, &TabStrip::Click, this, [this] { tbsOptionsClick(); });

  m_picOptions = new CharacterPage(m_state, client);
  m_picOptions->setGeometry(twipsRect(360, 1200, 5535, 4815));
  m_picOptions->setEnabled(false);
  m_picOptions->raise();
  // The page lies over the tab strip's frame and draws that part of the strip itself, so that
  // the strip is not repainted whenever a control on the page is.
  m_picOptions->setBackdrop([this](QPainter& painter, const QRegion& region) {
    const QPoint offset = m_picOptions->pos() - m_tbsOptions->pos();
    painter.translate(-offset);
    m_tbsOptions->paintUnder(painter, region.translated(offset));
  });

  m_dialog = new OpenDialog(this);
  m_dialog->Filter = QStringLiteral("Genecyst States (*.gs*)|*.gs*");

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
  const QString fileName = *draggedStateFile(event->mimeData());
  QMetaObject::invokeMethod(this, [this, fileName] { LoadFile(fileName); }, Qt::QueuedConnection);
}

void frmEditor::showEvent(QShowEvent* event) {
  if (!m_placed) {
    m_placed = true;
    placeOnScreen(*this);
  }
  QMainWindow::showEvent(event);
}

bool frmEditor::MoneySwitch() const { return m_mnuMoney->text().endsWith(QLatin1String("ON ")); }

void frmEditor::tbsOptionsClick() { m_picOptions->ShowCharacter(m_tbsOptions->SelectedItem().Index); }

void frmEditor::mnuFileLoadClick() {
  if (!m_dialog->ShowOpen()) return;  // cancelled: nothing changes
  loadChosenFile();
}

void frmEditor::LoadFile(const QString& fileName) {
  m_dialog->choose(fileName);
  loadChosenFile();
}

void frmEditor::loadChosenFile() {
  // A failed load still enables the page and shows what the party then holds, as the command
  // always has; the message comes after, so the page behind it is already up to date.
  std::optional<FailureText> failure;
  try {
    LoadState(m_state, toPath(m_dialog->FileName()), m_host);
  } catch (const StateFileError& error) {
    failure = describe(error);
  }
  m_picOptions->setEnabled(true);
  m_picOptions->ShowCharacter(m_tbsOptions->SelectedItem().Index);
  if (failure) m_messages->showFailure(*failure);
}

void frmEditor::mnuFileSaveClick() {
  const QString fileName = m_dialog->FileName();
  if (fileName.isEmpty()) return;  // nothing was ever chosen: there is no file to save to
  const std::filesystem::path path = toPath(fileName);
  try {
    SaveState(m_state, path, IfChangedOnDisk::Refuse, m_host);
  } catch (const StateFileError& error) {
    FailureText text = describe(error);
    if (error.code() != StateFileErrc::ChangedOnDisk) {
      m_messages->showFailure(text);
      return;
    }
    text.reason += QStringLiteral(
        " Overwrite the characters in the file with the ones in the editor, or cancel and keep "
        "the file as it is?");
    if (!m_messages->confirmOverwrite(text)) return;
    try {
      SaveState(m_state, path, IfChangedOnDisk::Overwrite, m_host);
    } catch (const StateFileError& retry) {
      m_messages->showFailure(describe(retry));
    }
  }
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
