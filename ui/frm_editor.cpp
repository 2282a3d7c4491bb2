#include "frm_editor.h"

#include <optional>

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QShortcut>

#include "character_page.h"
#include "frm_about.h"
#include "icons.h"
#include "open_dialog.h"
#include "paths.h"
#include "savestate/state_file.h"
#include "tab_strip.h"
#include "twips.h"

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

}  // namespace

frmEditor::frmEditor(EditorState& state, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      m_state(state),
      m_host([this] { return MoneySwitch(); }),
      m_messages(std::make_unique<MessageBoxes>(this)) {
  setObjectName(QStringLiteral("frmEditor"));
  setWindowTitle(QStringLiteral("Varnok Save State Editor v1.2"));
  setWindowIcon(editorIcon());
  setFont(designFont(QStringLiteral("Arial"), 8.25));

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

void frmEditor::showEvent(QShowEvent* event) {
  if (!m_placed) {
    m_placed = true;
    if (const QScreen* screen = this->screen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  QMainWindow::showEvent(event);
}

bool frmEditor::MoneySwitch() const { return m_mnuMoney->text().endsWith(QLatin1String("ON ")); }

void frmEditor::tbsOptionsClick() { m_picOptions->ShowCharacter(m_tbsOptions->SelectedItem().Index); }

void frmEditor::mnuFileLoadClick() {
  if (!m_dialog->ShowOpen()) return;  // cancelled: nothing changes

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
  frmAbout about(this);
  about.exec();
}

}  // namespace varnok
