#include "character_page.h"

#include <algorithm>
#include <array>

#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringListModel>

#include "character_validator.h"
#include "rules/code_lists.h"
#include "rules/value_rules.h"
#include "savestate/format_characters.h"
#include "savestate/name_codec.h"
#include "separator_line.h"
#include "twips.h"

namespace varnok {

namespace {

constexpr int TextBoxHeight = 255;
constexpr int ListHeight = 330;
constexpr int NumericMaxLength = 3;

// What each kind of box and list holds, in a few words: its tooltip, and what a screen reader says
// of it.
const char* const NumberHint = "A number from 0 to 255";
const char* const NameHint = "Up to 8 characters; the name ends at the first space";
const char* const ExperienceHint = "Not kept in the state; shown for a later version";
const char* const ClassHint = "The character's class, picked from the list";
const char* const ItemHint = "An item the character carries, picked from the list";
const char* const MagicHint = "A spell the character knows, picked from the list";

struct LabelDesign {
  const char* caption;  // nullptr: the control has no label of its own
  int left;
  int top;
};

// The thirteen numeric boxes, each with the one member it shows and stores. Level comes first;
// the paired values follow in the order the page fills them.
struct NumericDesign {
  const char* name;
  const char* spoken;
  std::uint8_t CharacterRecord::*member;
  int left;
  int top;
  int width;
};

constexpr std::array<NumericDesign, 13> NumericBoxes{{
    {"txtLevel", "Level", &CharacterRecord::Level, 5040, 0, 495},
    {"txtHPL", "HP, left", &CharacterRecord::HPL, 360, 720, 495},
    {"txtHPR", "HP, right", &CharacterRecord::HPR, 1080, 720, 495},
    {"txtMPL", "MP, left", &CharacterRecord::MPL, 2400, 720, 495},
    {"txtMPR", "MP, right", &CharacterRecord::MPR, 3120, 720, 495},
    {"txtATTL", "Attack, left", &CharacterRecord::ATTL, 480, 1440, 375},
    {"txtATTR", "Attack, right", &CharacterRecord::ATTR, 1080, 1440, 375},
    {"txtDEFL", "Defense, left", &CharacterRecord::DEFL, 2520, 1440, 375},
    {"txtDEFR", "Defense, right", &CharacterRecord::DEFR, 3120, 1440, 375},
    {"txtAGIL", "Agility, left", &CharacterRecord::AGIL, 4440, 1440, 375},
    {"txtAGIR", "Agility, right", &CharacterRecord::AGIR, 5040, 1440, 375},
    {"txtMOVL", "Movement, left", &CharacterRecord::MOVL, 480, 1920, 375},
    {"txtMOVR", "Movement, right", &CharacterRecord::MOVR, 1080, 1920, 375},
}};

struct ListDesign {
  int left;
  int top;
  int width;
};
constexpr std::array<ListDesign, 4> ItemLists{
    {{720, 2640, 1815}, {3600, 2640, 1815}, {720, 3120, 1815}, {3600, 3120, 1815}}};
constexpr std::array<ListDesign, 4> MagicLists{
    {{840, 3960, 1695}, {3720, 3960, 1695}, {840, 4440, 1695}, {3720, 4440, 1695}}};
// The page's controls in the order the Tab key visits them, each with the label at its left,
// which names it for screen readers. The right box of a pair has none: the pair's label names its
// left box.
enum class Control { Name, Class, Number, Experience, Ailments, Item, Magic };
struct PageControl {
  Control kind;
  std::size_t index;  // into NumericBoxes, or which of the options, items or spells
  LabelDesign label;
};
constexpr LabelDesign NoLabel{nullptr, 0, 0};
constexpr std::array<PageControl, 26> PageControls{{
    {Control::Name, 0, {"Name:", 0, 0}},
    {Control::Class, 0, {"Class:", 2040, 0}},
    {Control::Number, 0, {"Level:", 4560, 0}},
    {Control::Number, 1, {"Hp:", 0, 720}},
    {Control::Number, 2, NoLabel},
    {Control::Number, 3, {"Mp:", 2040, 720}},
    {Control::Number, 4, NoLabel},
    {Control::Experience, 0, {"Exp:", 3960, 720}},
    {Control::Number, 5, {"ATT:", 0, 1440}},
    {Control::Number, 6, NoLabel},
    {Control::Number, 7, {"DEF:", 2040, 1440}},
    {Control::Number, 8, NoLabel},
    {Control::Number, 9, {"AGI:", 3960, 1440}},
    {Control::Number, 10, NoLabel},
    {Control::Number, 11, {"MOV:", 0, 1920}},
    {Control::Number, 12, NoLabel},
    {Control::Ailments, 0, {"Ailments:", 2040, 1920}},
    {Control::Ailments, 1, NoLabel},
    {Control::Item, 0, {"Item #1:", 0, 2640}},
    {Control::Item, 1, {"Item #2:", 2880, 2640}},
    {Control::Item, 2, {"Item #3:", 0, 3120}},
    {Control::Item, 3, {"Item #4:", 2880, 3120}},
    {Control::Magic, 0, {"Magic #1:", 0, 3960}},
    {Control::Magic, 1, {"Magic #2:", 2880, 3960}},
    {Control::Magic, 2, {"Magic #3:", 0, 4440}},
    {Control::Magic, 3, {"Magic #4:", 2880, 4440}},
}};
constexpr std::size_t LabelCount =
    std::count_if(PageControls.begin(), PageControls.end(),
                  [](const PageControl& control) { return control.label.caption != nullptr; });

constexpr std::array<int, 4> SeparatorTops{480, 1200, 2400, 3720};
constexpr int SeparatorLength = 5520;

QString arrayName(const char* name, int index) {
  return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

QStringList toStrings(const std::vector<std::string>& entries) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(entries.size()));
  for (const std::string& entry : entries) list << QString::fromStdString(entry);
  return list;
}

// The decimal text of each byte, made the first time it is shown: a box set to a string it shares
// costs no conversion and no allocation on every switch of character.
const QString& byteText(std::uint8_t value) {
  static std::array<QString, 256> texts;
  QString& text = texts[value];
  if (text.isNull()) text = QString::fromStdU16String(byteToText(value));
  return text;
}

// A text box holds text up to its first NUL character, as a native edit control does.
void setBoxText(QLineEdit* box, const std::u16string& text) {
  box->setText(QString::fromStdU16String(text.substr(0, text.find(u'\0'))));
}

// The characters of a text as the rules read them, without a copy.
std::u16string_view viewOf(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.constData()),
          static_cast<std::size_t>(text.size())};
}

// ClampText works on a box through these two operations; setText raises the box's change
// handling before it returns.
class LineEditBox final : public ClampBox {
 public:
  explicit LineEditBox(QLineEdit* box) : m_box(box) {}
  std::u16string text() const override { return m_box->text().toStdU16String(); }
  void setText(const std::u16string& text) override {
    m_box->setText(QString::fromStdU16String(text));
  }

 private:
  QLineEdit* m_box;
};

// The size a plain label takes for its caption on one line: one layout of the caption, where the
// label's own size hint lays it out three times (its width, its one-line height, its narrowest).
QSize captionSize(const QLabel& label) {
  constexpr int Unbounded = 2000;
  return label.fontMetrics()
      .boundingRect(0, 0, Unbounded, Unbounded, Qt::AlignLeft, label.text())
      .size();
}

// Qt's line edit lays out its empty text in the application's font before it takes its own, which
// would load a font file that nothing on the page shows: while the page's controls are made, the
// page's font stands in for the application's. Widgets are not told (the controls take the page's
// font anyway), but from then on Qt counts the application's font as chosen by the program: a
// change of the desktop's font while the editor runs reaches message boxes after a restart.
class ApplicationFontStandIn {
 public:
  explicit ApplicationFontStandIn(const QFont& standIn) : m_application(QGuiApplication::font()) {
    QGuiApplication::setFont(standIn.resolve(m_application));
  }
  ~ApplicationFontStandIn() { QGuiApplication::setFont(m_application); }
  ApplicationFontStandIn(const ApplicationFontStandIn&) = delete;
  ApplicationFontStandIn& operator=(const ApplicationFontStandIn&) = delete;

 private:
  QFont m_application;
};

// Why a name or a number refuses a character, in the words shown at the box.
QString whyNotInName(char16_t c) {
  return isInvisibleCharacter(c)
             ? QStringLiteral("invisible, and a name holds only characters that show")
             : QStringLiteral("not in the code page that names are stored in");
}

QString whyNotInNumber(char16_t) { return QStringLiteral("not part of a number"); }

void describe(QWidget* control, const char* hint) {
  control->setToolTip(QLatin1String(hint));
  control->setAccessibleDescription(QLatin1String(hint));
}

// A pick-only list showing entries, with nothing selected until a character is shown. Lists of the
// same code list share one model of its entries.
QComboBox* makeList(QWidget* page, const QString& name, const QString& spoken, const char* hint,
                    QStringListModel* entries, const ListDesign& design) {
  auto* list = new QComboBox(page);
  list->setObjectName(name);
  list->setAccessibleName(spoken);
  describe(list, hint);
  list->setModel(entries);
  list->setCurrentIndex(-1);
  list->setGeometry(twipsRect(design.left, design.top, design.width, ListHeight));
  return list;
}

// A list with no selection (index -1) stores nothing.
void storeCode(const QComboBox* list, std::size_t width, std::uint8_t& code) {
  if (list->currentIndex() >= 0) code = ListCode(viewOf(list->currentText()), width);
}

}  // namespace

CharacterPage::CharacterPage(EditorState& state, QWidget* parent)
    : QWidget(parent), m_state(state) {
  setObjectName(QStringLiteral("picOptions"));
  const ApplicationFontStandIn standIn(font());
  buildControls();
}

void CharacterPage::buildControls() {
  std::array<QLabel*, LabelCount> labels{};
  std::size_t labelled = 0;
  for (const PageControl& control : PageControls) {
    const LabelDesign& design = control.label;
    if (design.caption == nullptr) continue;
    auto* label = new QLabel(QString::fromLatin1(design.caption), this);
    label->setObjectName(arrayName("Label1", static_cast<int>(labelled)));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(QRect(twipsPoint(design.left, design.top), captionSize(*label)));
    labels[labelled++] = label;
  }
  for (std::size_t i = 0; i < SeparatorTops.size(); ++i) {
    auto* line = new SeparatorLine(this);
    line->setObjectName(arrayName("Line1", static_cast<int>(i)));
    line->setGeometry(0, twips(SeparatorTops[i]), twips(SeparatorLength), 1);
  }

  m_txtName = new QLineEdit(this);
  m_txtName->setObjectName(QStringLiteral("txtName"));
  m_txtName->setAccessibleName(QStringLiteral("Name"));
  m_txtName->setMaxLength(static_cast<int>(NameLength));
  describe(m_txtName, NameHint);
  m_txtName->installEventFilter(this);
  CharacterValidator::attach(m_txtName, nameCanHold, whyNotInName);
  m_txtName->setGeometry(twipsRect(600, 0, 1095, TextBoxHeight));
  connect(m_txtName, &QLineEdit::textChanged, this, [this] { nameChange(); });

  m_cboClass = makeList(this, QStringLiteral("cboClass"), QStringLiteral("Class"), ClassHint,
                        new QStringListModel(toStrings(ClassList()), this), {2640, 0, 1695});
  connect(m_cboClass, &QComboBox::currentIndexChanged, this, [this] { cboClassClick(); });

  for (std::size_t i = 0; i < NumericBoxes.size(); ++i) {
    const NumericDesign& design = NumericBoxes[i];
    auto* box = new QLineEdit(this);
    box->setObjectName(QLatin1String(design.name));
    box->setAccessibleName(QLatin1String(design.spoken));
    box->setMaxLength(NumericMaxLength);
    describe(box, NumberHint);
    box->installEventFilter(this);
    CharacterValidator::attach(box, canBeInNumberText, whyNotInNumber);
    box->setGeometry(twipsRect(design.left, design.top, design.width, TextBoxHeight));
    m_numeric[i] = {box, design.member};
    connect(box, &QLineEdit::textChanged, this, [this, i] { numericBoxChange(m_numeric[i]); });
  }

  m_txtExp = new QLineEdit(QStringLiteral("Next version.."), this);
  m_txtExp->setObjectName(QStringLiteral("txtExp"));
  m_txtExp->setAccessibleName(QStringLiteral("Experience"));
  m_txtExp->setReadOnly(true);
  describe(m_txtExp, ExperienceHint);
  m_txtExp->setGeometry(twipsRect(4440, 720, 1095, TextBoxHeight));

  auto* ailments = new QButtonGroup(this);
  connect(ailments, &QButtonGroup::buttonToggled, this,
          [this] { keepAilmentsTabStopOnSelection(); });
  const std::array<QString, 2> ailmentCaptions{QStringLiteral("Don\u00B4t change"),
                                               QStringLiteral("Set as OK")};
  const std::array<int, 2> ailmentLefts{2880, 4320};
  for (int i = 0; i < 2; ++i) {
    auto* option = new QRadioButton(ailmentCaptions[static_cast<std::size_t>(i)], this);
    option->setObjectName(arrayName("optAilments", i));
    option->setAccessibleName(QStringLiteral("Ailments: ") + option->text());
    option->setGeometry(twipsRect(ailmentLefts[static_cast<std::size_t>(i)], 1920, 1455, 255));
    ailments->addButton(option, i);
    m_optAilments[static_cast<std::size_t>(i)] = option;
    connect(option, &QRadioButton::toggled, this, [this, i](bool checked) {
      if (checked) optAilmentsClick(i);
    });
  }
  m_optAilments[0]->setChecked(true);

  auto* items = new QStringListModel(toStrings(ItemList()), this);
  auto* magic = new QStringListModel(toStrings(MagicList()), this);
  for (int i = 0; i < 4; ++i) {
    const auto at = static_cast<std::size_t>(i);
    m_cboItem[at] = makeList(this, arrayName("cboItem", i), QStringLiteral("Item %1").arg(i + 1),
                             ItemHint, items, ItemLists[at]);
    connect(m_cboItem[at], &QComboBox::currentIndexChanged, this,
            [this, at] { codeListClick(m_cboItem, &CharacterRecord::Item, ItemCodeWidth, at); });
    m_cboMagic[at] = makeList(this, arrayName("cboMagic", i), QStringLiteral("Magic %1").arg(i + 1),
                              MagicHint, magic, MagicLists[at]);
    connect(m_cboMagic[at], &QComboBox::currentIndexChanged, this,
            [this, at] { codeListClick(m_cboMagic, &CharacterRecord::Magic, MagicCodeWidth, at); });
  }

  // The captions carry no mnemonic, so a label's buddy adds no shortcut.
  labelled = 0;
  for (std::size_t place = 0; place < PageControls.size(); ++place)
    if (PageControls[place].label.caption != nullptr)
      labels[labelled++]->setBuddy(pageControl(place));
}

QWidget* CharacterPage::pageControl(std::size_t place) const {
  const PageControl& control = PageControls[place];
  switch (control.kind) {
    case Control::Name:
      return m_txtName;
    case Control::Class:
      return m_cboClass;
    case Control::Number:
      return m_numeric[control.index].box;
    case Control::Experience:
      return m_txtExp;
    case Control::Ailments:
      return m_optAilments[control.index];
    case Control::Item:
      return m_cboItem[control.index];
    case Control::Magic:
      return m_cboMagic[control.index];
  }
  return nullptr;
}

// As on Windows, Tab enters the option pair on the selected option; the arrow keys move between
// the two.
void CharacterPage::keepAilmentsTabStopOnSelection() {
  for (QRadioButton* option : m_optAilments)
    option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

QList<QWidget*> CharacterPage::focusOrder() const {
  QList<QWidget*> order;
  for (std::size_t place = 0; place < PageControls.size(); ++place) order << pageControl(place);
  return order;
}

CharacterRecord* CharacterPage::currentRecord() {
  // Before a record is shown there is no record an edit could belong to.
  if (m_state.Current < 1 || m_state.Current > CharacterCount) return nullptr;
  return &m_state.Party[m_state.Current];
}

void CharacterPage::ShowCharacter(int tabIndex) {
  if (m_state.Loaded == 0) return;
  // Current is set first, so every write-back that filling the controls raises lands in the
  // record on show, and stores the value that is already there.
  m_state.Current = static_cast<std::uint8_t>(tabIndex);
  CharacterRecord& record = m_state.Party[m_state.Current];

  showName(record);
  showNumber(m_numeric[0], record);
  // A class code without an entry shows no selection, which stores nothing.
  m_cboClass->setCurrentIndex(record.Class < m_cboClass->count() ? record.Class : -1);
  for (std::size_t i = 1; i < m_numeric.size(); ++i) showNumber(m_numeric[i], record);
  for (std::size_t i = 0; i < m_cboItem.size(); ++i) m_cboItem[i]->setCurrentIndex(record.Item[i]);
  for (std::size_t i = 0; i < m_cboMagic.size(); ++i)
    m_cboMagic[i]->setCurrentIndex(record.Magic[i]);
  m_optAilments[record.Ailments != 0 ? 0 : 1]->setChecked(true);
}

void CharacterPage::showName(CharacterRecord& record) {
  // The box shows the name only up to its first NUL, and its change handling stores that cut
  // form; putting the copy back keeps what follows the NUL, so showing never changes a name.
  const std::u16string name = record.Name;
  setBoxText(m_txtName, name);
  record.Name = name;
}

// The decimal text of a byte passes the box's change handling unchanged, so showing stores the
// value that is already there.
void CharacterPage::showNumber(const NumericBinding& binding, const CharacterRecord& record) {
  binding.box->setText(byteText(record.*binding.member));
}

// A box keeps what was typed while it has the focus; once the focus leaves, it shows what the
// record holds: a name cut at its first space, a number without the text around it. A box left
// for its own context menu is still being edited.
bool CharacterPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    if (CharacterRecord* record = currentRecord()) {
      if (watched == m_txtName) showName(*record);
      for (const NumericBinding& binding : m_numeric)
        if (watched == binding.box) showNumber(binding, *record);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CharacterPage::numericBoxChange(const NumericBinding& binding) {
  LineEditBox box(binding.box);
  ClampText(box, 255);
  CharacterRecord* record = currentRecord();
  if (record == nullptr) return;
  // Text with no number at its front (an emptied box, a lone "-") keeps the old value.
  if (const auto value = boxTextToByte(viewOf(binding.box->text())))
    record->*binding.member = *value;
}

void CharacterPage::nameChange() {
  if (CharacterRecord* record = currentRecord())
    record->Name = nameFromBoxText(m_txtName->text().toStdU16String());
}

void CharacterPage::cboClassClick() {
  if (CharacterRecord* record = currentRecord())
    storeCode(m_cboClass, ClassCodeWidth, record->Class);
}

// A pick in item or spell list index (0 to 3) stores its code in the record's slot index.
void CharacterPage::codeListClick(const std::array<QComboBox*, 4>& lists, CodeSlots codes,
                                  std::size_t width, std::size_t index) {
  if (CharacterRecord* record = currentRecord())
    storeCode(lists[index], width, (record->*codes)[index]);
}

// "Set as OK" clears the ailment; "Don't change" stores nothing, so it cannot bring back a value
// that was cleared.
void CharacterPage::optAilmentsClick(int index) {
  CharacterRecord* record = currentRecord();
  if (record != nullptr && index == 1) record->Ailments = 0;
}

}  // namespace varnok
