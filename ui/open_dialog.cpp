#include "open_dialog.h"

#include <algorithm>

#include <QFileDialog>
#include <QFileInfo>
#include <QList>
#include <QListView>
#include <QSplitter>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QUrl>

#include "icons.h"
#include "paths.h"
#include "shared_dialog_settings.h"

namespace varnok {

namespace {

// The sidebar of Qt's own dialog names a folder by its own name, and names it again whenever the
// folder's entry changes; each emulator's folder is drawn, and heard, by the emulator's name.
class EmulatorNames final : public QStyledItemDelegate {
 public:
  EmulatorNames(std::vector<EmulatorFolder> folders, QObject* parent)
      : QStyledItemDelegate(parent), m_folders(std::move(folders)) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (const QString name = nameOf(index); !name.isEmpty()) option->text = name;
  }

 public:
  QString nameOf(const QModelIndex& index) const {
    // The sidebar's model keeps each entry's address one role past Qt's own.
    const QUrl url = index.data(Qt::UserRole + 1).toUrl();
    for (const EmulatorFolder& folder : m_folders)
      if (QUrl::fromLocalFile(folder.path) == url) return folder.emulator;
    return {};
  }

 private:
  std::vector<EmulatorFolder> m_folders;
};

}  // namespace

void prepareFileDialog(QFileDialog& dialog, const std::vector<EmulatorFolder>& sidebar) {
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setSupportedSchemes({QStringLiteral("file")});
  dialog.setWindowIcon(titleBarIcon(dialog.windowIcon()));
  // The working folder alone is where the dialog opens anyway: no reason to leave the platform's.
  const bool anEmulatorsFolder = std::ranges::any_of(
      sidebar, [](const EmulatorFolder& folder) { return folder.emulator != WorkingFolderName; });
  if (!anEmulatorsFolder) return;
  // The platforms' own dialogs take no places from Qt: with folders to offer, Qt's own dialog
  // shows them.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  QList<QUrl> places;
  for (const EmulatorFolder& folder : sidebar) places << QUrl::fromLocalFile(folder.path);
  dialog.setSidebarUrls(places);
  auto* view = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
  if (view == nullptr) return;
  auto* names = new EmulatorNames(sidebar, view);
  view->setItemDelegate(names);
  QAbstractItemModel* model = view->model();
  int widest = 0;
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row, 0);
    if (const QString name = names->nameOf(index); !name.isEmpty()) {
      model->setData(index, name, Qt::AccessibleTextRole);
      widest = std::max(widest, view->fontMetrics().horizontalAdvance(name));
    }
  }
  // Wide enough for the longest name, with its folder's icon and a margin.
  if (auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"))) {
    const int sidebarWidth =
        widest + view->iconSize().width() + 8 * view->fontMetrics().averageCharWidth();
    QList<int> sizes = splitter->sizes();
    if (sizes.size() == 2 && sizes[0] < sidebarWidth) {
      sizes[1] = std::max(0, sizes[1] - (sidebarWidth - sizes[0]));
      sizes[0] = sidebarWidth;
      splitter->setSizes(sizes);
    }
  }
}

namespace {

// Given a file, Qt's dialog opens in its folder with its name selected. The dialog is the one
// QFileDialog::getOpenFileName makes (the platform's own where there is one), made here so that it
// carries the icon it inherits only in the sizes a title bar shows: on X11 Qt converts every size
// of a new window's icon and sends it to the display, and the editor's pictures up to 256 pixels
// (a third of a megabyte) would go out at every Load, between the key press and the first frame.
std::optional<QString> askThePlatform(QWidget* owner, const QString& filter, const QString& start,
                                      const std::vector<EmulatorFolder>& sidebar) {
  // Declared first, so it takes back what the dialog writes as the dialog goes.
  const SharedDialogSettingsKept kept;
  QFileDialog dialog(owner, QString(), start, filter);
  prepareFileDialog(dialog, sidebar);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QList<QUrl> chosen = dialog.selectedUrls();
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.front().toLocalFile();
}

}  // namespace

OpenDialog::OpenDialog(QWidget* owner)
    : QObject(owner),
      m_owner(owner),
      m_chooser([this](QWidget* dialogOwner, const QString& filter, const QString& start) {
        return askThePlatform(dialogOwner, filter, start, sidebar());
      }),
      m_findFolders([] { return emulatorStateFolders(emulatorLookupOfThisUser()); }) {
  setObjectName(QStringLiteral("OSdlg"));
}

void OpenDialog::rememberLoaded(const std::filesystem::path& state) {
  if (!m_settings) m_settings.emplace();
  m_settings->setLastState(state);
}

std::vector<EmulatorFolder> OpenDialog::sidebar() const { return m_findFolders(); }

QString OpenDialog::startPath() const {
  if (!m_fileName.isEmpty()) return m_fileName;
  const EditorSettings settings = m_settings ? *m_settings : EditorSettings();
  if (const std::optional<std::filesystem::path> last = settings.lastState()) {
    const QFileInfo state(fromPath(*last));
    if (state.isFile()) return state.filePath();
    if (state.absoluteDir().exists()) return state.absolutePath();
  }
  // The working folder is where the platform's dialog opens anyway.
  for (const EmulatorFolder& folder : sidebar())
    if (folder.emulator != WorkingFolderName) return folder.path;
  return {};
}

QString OpenDialog::qtFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    const QString& pattern = parts[i + 1];
    // Qt takes the patterns from the last parentheses; add them when the description has none.
    entries << (description.contains(pattern)
                    ? description
                    : description + QStringLiteral(" (") +
                          QString(pattern).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                          QLatin1Char(')'));
  }
  return entries.join(QStringLiteral(";;"));
}

bool OpenDialog::ShowOpen() {
  const std::optional<QString> chosen = m_chooser(m_owner, qtFilter(Filter), startPath());
  if (!chosen) return false;
  m_fileName = *chosen;
  m_path = toPath(m_fileName);
  m_chosenInDialog = true;
  return true;
}

void OpenDialog::choose(const std::filesystem::path& path) {
  m_path = path;
  m_fileName = fromPath(path);
  m_chosenInDialog = false;
}

bool OpenDialog::choiceMayMisnameTheFile() const {
  return m_chosenInDialog && m_fileName.contains(QChar::ReplacementCharacter);
}

}  // namespace varnok
