/*
 * Builds the credits dialog, a fixed-size window in white on black with a title, a picture and a
 * text box that can be read and copied from but not edited. The constructor lays everything out
 * once and fills the box from creditsText, which needs no window. Showing the dialog centres it
 * over its parent.
 */
#include "frm_about.h"

#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScreen>

#include "icons.h"
#include "project_facts.h"
#include "twips.h"

namespace varnok {

namespace {

// Twelve lines, each ended by CR LF, each short enough to stay on one line of the box.
constexpr const char* CreditLines[] = {
    ProgramTitle,
    "",
    "Code, offsets and item lists: Varnok editor team",
    "Thanks to all who tested and fixed version 1.2",
    "",
    "Saves only the party, and the money if asked.",
    "Keep a copy of your state before editing it.",
    "A name holds eight letters; a space ends it.",
    "After saving, load the state in the emulator.",
    "",
    "https://varnok-editor.example.org/",
    "team@varnok-editor.example.org",
};

}  // namespace

// The last line gets its CR LF too, and an empty entry adds just CR LF, which shows as a blank
// line. Entries are read as Latin-1, so they must hold no character outside it.
QString frmAbout::creditsText() {
  QString text;
  for (const char* line : CreditLines) text += QString::fromLatin1(line) + QStringLiteral("\r\n");
  return text;
}

frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(DisplayName));
  setWindowIcon(aboutIcon());
  setModal(true);
  setFixedSize(twipsSize(5865, 3510));

  // Children without a palette of their own inherit this one. Selected text is turned round to
  // black on white, so it stands out.
  QPalette black = palette();
  for (const auto role : {QPalette::Window, QPalette::Base}) black.setColor(role, Qt::black);
  for (const auto role : {QPalette::WindowText, QPalette::Text}) black.setColor(role, Qt::white);
  black.setColor(QPalette::Highlight, Qt::white);
  black.setColor(QPalette::HighlightedText, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);

  auto* title = new QLabel(QStringLiteral("Varnok"), this);
  title->setObjectName(QStringLiteral("lblAbout(0)"));
  title->setFont(designFont(QStringLiteral("Courier New"), 15.75, true));
  title->move(twipsPoint(120, 120));
  title->adjustSize();

  auto* picture = new EditorPictureLabel(this);
  picture->setObjectName(QStringLiteral("imgAbout"));
  picture->setGeometry(twipsRect(5040, 120, 480, 480));
  picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // Reaches past the bottom of the window, which cuts off its last lines of space.
  auto* credits = new QPlainTextEdit(this);
  credits->setObjectName(QStringLiteral("txtAbout"));
  credits->setAccessibleName(QStringLiteral("Credits"));
  credits->setFont(designFont(QStringLiteral("Courier New"), 8.25, true));
  credits->setFrameShape(QFrame::NoFrame);
  credits->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  credits->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  credits->setReadOnly(true);
  // setReadOnly sets the interaction flags itself, so keyboard selection has to be added after it.
  credits->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  credits->setPlainText(creditsText());
  // The box ends at 840 + 2895 = 3735 twips, 225 below the window's 3510.
  credits->setGeometry(twipsRect(120, 840, 5655, 2895));
  credits->setFocus();
}

// move places the outer frame, title bar included, hence the frame's corner. Without a parent
// nothing is moved.
void frmAbout::showEvent(QShowEvent* event) {
  if (const QWidget* owner = parentWidget()) {
    QRect frame = frameGeometry();
    frame.moveCenter(owner->frameGeometry().center());
    move(frame.topLeft());
  }
  QDialog::showEvent(event);
}

}  // namespace varnok
