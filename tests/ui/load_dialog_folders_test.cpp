/*
 * Tests which folders the Load dialog offers and where it starts, against emulators laid out in a
 * temporary home folder. initTestCase, which Qt Test runs before the other slots, creates the
 * folders and points the environment variables and the working folder of the process at them. The
 * tests then look folders up through emulatorLookupOfThisUser and emulatorStateFolders, or give
 * retroArchStateFolder a configuration of their own. They share that environment and the folders
 * below m_home, so a test must not change what initTestCase laid out.
 */
#include <QFileDialog>
#include <QListView>
#include <QTemporaryDir>

#include "editor_fixture.h"
#include "ui/editor_settings.h"
#include "ui/program.h"
#include "ui/state_folders.h"

using namespace varnok;
using namespace varnok::testing;

namespace {

// mkpath() also succeeds when the folder is already there, so repeated calls are fine; the cfg
// folder is requested again for each data row. A failure ends the whole run through qFatal,
// because QVERIFY would only leave this helper and let the test go on.
void makeFolder(const QString& path) {
  if (!QDir().mkpath(path)) qFatal("could not make %s", qPrintable(path));
}

// Opening with WriteOnly empties an existing file, so each data row replaces the configuration of
// the row before. A short write counts as a failure too.
void writeText(const QString& path, const QByteArray& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
    qFatal("could not write %s", qPrintable(path));
}

}  // namespace

// The Load dialog's start and sidebar on a machine made up in a temporary home folder: RetroArch
// told by its retroarch.cfg to keep its states elsewhere, BlastEm with two games, and Mednafen.
class LoadDialogFoldersTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void theSidebarListsTheEmulatorsFoldersThatExist();
  void retroArchsOwnWordDecidesWhereItsStatesAre_data();
  void retroArchsOwnWordDecidesWhereItsStatesAre();
  void theDialogStartsOnTheStateLoadedLastElseAtAnEmulator();
  void qtsDialogShowsEachFolderByItsEmulatorsName();

 private:
  QString home(const QString& path = {}) const { return QDir(m_home.path()).filePath(path); }
  QString retroArchConfigFolder() const;
  // Deletes the folder and its contents when the test object goes, so nothing made below it
  // remains.
  QTemporaryDir m_home;
  QString m_working;
};

void LoadDialogFoldersTest::initTestCase() {
  describeProgram();
  QVERIFY(m_home.isValid());
#ifdef Q_OS_WIN
  // qputenv changes the environment of this process alone; the account's real settings are left as
  // they are.
  qputenv("USERPROFILE", QDir::toNativeSeparators(m_home.path()).toUtf8());
  qputenv("APPDATA", QDir::toNativeSeparators(home(QStringLiteral("AppData/Roaming"))).toUtf8());
  qputenv("LOCALAPPDATA", QDir::toNativeSeparators(home(QStringLiteral("AppData/Local"))).toUtf8());
  qputenv("MEDNAFEN_HOME", QDir::toNativeSeparators(home(QStringLiteral("mednafen"))).toUtf8());
  makeFolder(home(QStringLiteral("AppData/Local/blastem/Varnok (USA)")));
  makeFolder(home(QStringLiteral("AppData/Local/blastem/Other Game")));
  makeFolder(home(QStringLiteral("mednafen/mcs")));
#else
  qputenv("HOME", QFile::encodeName(m_home.path()));
  // Values inherited from the session would lead the lookup out of the temporary home, so they are
  // removed and the defaults below HOME apply.
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("XDG_DATA_HOME");
  qunsetenv("MEDNAFEN_HOME");
  makeFolder(home(QStringLiteral(".local/share/blastem/Varnok (USA)")));
  makeFolder(home(QStringLiteral(".local/share/blastem/Other Game")));
  makeFolder(home(QStringLiteral(".mednafen/mcs")));
#endif
  makeFolder(retroArchConfigFolder() + QStringLiteral("/states"));  // its default, not used
  makeFolder(home(QStringLiteral("ra-states")));
  // The first line is an unrelated setting that the reader has to pass over. The second sends the
  // states to ra-states below the home folder, although the default folder made above exists as
  // well.
  writeText(retroArchConfigFolder() + QStringLiteral("/retroarch.cfg"),
            "video_fullscreen = \"false\"\nsavestate_directory = \"~/ra-states\"\n");
  m_working = home(QStringLiteral("work"));
  makeFolder(m_working);
  QVERIFY(QDir::setCurrent(m_working));
  // Where the temporary folder is reached through a symbolic link, for instance, currentPath() can
  // differ from the path that was set, and the tests compare paths as strings.
  m_working = QDir::currentPath();  // as the system spells it
}

QString LoadDialogFoldersTest::retroArchConfigFolder() const {
#ifdef Q_OS_WIN
  return home(QStringLiteral("AppData/Roaming/RetroArch"));
#else
  return home(QStringLiteral(".config/retroarch"));
#endif
}

void LoadDialogFoldersTest::theSidebarListsTheEmulatorsFoldersThatExist() {
  // BlastEm keeps one folder per game and gets one entry for each. Other Game is expected first
  // although it was created second, so the order must not depend on creation.
  const QString blastEm =
#ifdef Q_OS_WIN
      home(QStringLiteral("AppData/Local/blastem"));
#else
      home(QStringLiteral(".local/share/blastem"));
#endif
  const QString mednafen =
#ifdef Q_OS_WIN
      home(QStringLiteral("mednafen/mcs"));
#else
      home(QStringLiteral(".mednafen/mcs"));
#endif
  QCOMPARE(emulatorStateFolders(emulatorLookupOfThisUser()),
           (std::vector<EmulatorFolder>{
               {QStringLiteral("RetroArch"), home(QStringLiteral("ra-states"))},
               {QStringLiteral("BlastEm: Other Game"), blastEm + QStringLiteral("/Other Game")},
               {QStringLiteral("BlastEm: Varnok (USA)"), blastEm + QStringLiteral("/Varnok (USA)")},
               {QStringLiteral("Mednafen"), mednafen},
               {QStringLiteral("Working folder"), m_working}}));
  // A folder that is gone is not offered.
  EmulatorLookup lookup = emulatorLookupOfThisUser();
  lookup.mednafenStates = home(QStringLiteral("no such folder"));
  lookup.retroArchConfigs = {home(QStringLiteral("none.cfg"))};
  // Of the five entries above, RetroArch and Mednafen drop out; the two BlastEm games and the
  // working folder make three.
  QCOMPARE(emulatorStateFolders(lookup).size(), 3u);
}

void LoadDialogFoldersTest::retroArchsOwnWordDecidesWhereItsStatesAre_data() {
  QTest::addColumn<QByteArray>("config");
  QTest::addColumn<QString>("states");  // relative to the home folder; empty: its default
  QTest::newRow("a folder under home")
      << QByteArray("savestate_directory = \"~/ra-states\"\n") << QStringLiteral("ra-states");
  // An empty second column means that the function has to return an empty string, leaving the
  // default to its caller.
  QTest::newRow("default") << QByteArray("savestate_directory = \"default\"\n") << QString();
  QTest::newRow("no line") << QByteArray("menu_driver = \"ozone\"\n") << QString();
  QTest::newRow("beside the configuration")
      << QByteArray("savestate_directory = \":/saved\"\n") << QStringLiteral("cfg/saved");
  // Also covers a value without quotes: the second line has none and still has to win over the
  // quoted first one.
  QTest::newRow("the last line counts")
      << QByteArray("savestate_directory = \"~/a\"\nsavestate_directory = ~/b\n")
      << QStringLiteral("b");
}

void LoadDialogFoldersTest::retroArchsOwnWordDecidesWhereItsStatesAre() {
  QFETCH(QByteArray, config);
  QFETCH(QString, states);
  makeFolder(home(QStringLiteral("cfg")));
  const QString file = home(QStringLiteral("cfg/retroarch.cfg"));
  writeText(file, config);
  // The empty case is kept apart because home() of an empty path would give the home folder
  // itself. The folders b and cfg/saved are not created, so the function has to report what the
  // configuration says without checking that it exists.
  QCOMPARE(retroArchStateFolder(file, m_home.path()), states.isEmpty() ? QString() : home(states));
}

void LoadDialogFoldersTest::theDialogStartsOnTheStateLoadedLastElseAtAnEmulator() {
  const QString settings = home(QStringLiteral("settings.ini"));
  StateFile file(150);
  {
    // The inner block ends the first editor before the second starts, as between two runs of the
    // program. What the second one knows can then come from the settings file alone.
    Editor editor;
    editor.window.OSdlg().setSettings(EditorSettings(settings));
    editor.window.OSdlg().setFolderFinder(
        [] { return emulatorStateFolders(emulatorLookupOfThisUser()); });
    editor.load(file.path);
    // Before any state was loaded, the first emulator's folder; the working folder is the
    // platform's own start.
    QCOMPARE(editor.dialogStarts, QStringList{home(QStringLiteral("ra-states"))});
  }
  Editor nextRun;
  nextRun.window.OSdlg().setSettings(EditorSettings(settings));
  // No path is given as the answer, since this run is just about where the dialog starts.
  nextRun.answers.push_back(std::nullopt);
  nextRun.action(QStringLiteral("mnuFileLoad"))->trigger();
  // The start is the full path of the state, not just its folder. Comparing with a list of one
  // also shows that the dialog was opened exactly once.
  QCOMPARE(nextRun.dialogStarts, QStringList{fromPath(file.path)});
  // One small file in the settings: the state loaded last.
  QFile kept(settings);
  QVERIFY(kept.open(QIODevice::ReadOnly));
  const QByteArray text = kept.readAll();
  QVERIFY2(text.size() < 512 && text.contains("lastState"), text.constData());
  QVERIFY(EditorSettings::defaultFile().endsWith(QStringLiteral("varnok-editor/settings.ini")));
}

// Qt's own dialog, as Load shows it, with the emulators' folders in its sidebar.
void LoadDialogFoldersTest::qtsDialogShowsEachFolderByItsEmulatorsName() {
  const std::vector<EmulatorFolder> folders = emulatorStateFolders(emulatorLookupOfThisUser());
  QFileDialog dialog(nullptr, QString(), home(QStringLiteral("ra-states")),
                     QStringLiteral("Genecyst States (*.gs*)"));
  prepareFileDialog(dialog, folders);
  // size() of a vector is unsigned while Qt's lists count in qsizetype, and QCOMPARE wants both
  // sides of the same type.
  QCOMPARE(dialog.sidebarUrls().size(), static_cast<qsizetype>(folders.size()));
  // The name comes from inside Qt's own dialog and is not part of its documented interface, so the
  // pointer is checked before use.
  auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
  QVERIFY(sidebar != nullptr);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  QStringList heard;
  // Reads the text a screen reader would be given for each row. It has to be the emulator's name,
  // in the order of the folders, and not the bare folder name: two games of BlastEm stay
  // distinguishable that way.
  for (int row = 0; row < sidebar->model()->rowCount(); ++row)
    heard << sidebar->model()->index(row, 0).data(Qt::AccessibleTextRole).toString();
  QStringList names;
  for (const EmulatorFolder& folder : folders) names << folder.emulator;
  QCOMPARE(heard, names);
  // Looked at on Linux; under Wine the render folder lies on a drive the dialog cannot read.
  const bool rendered =
      dialog.grab().save(QStringLiteral(VARNOK_RENDER_DIR "/load_dialog_sidebar.png"));
#ifndef Q_OS_WIN
  QVERIFY(rendered);
#else
  // The value is not checked on Windows; this keeps the compiler from warning about an unused
  // variable.
  Q_UNUSED(rendered);
#endif
  dialog.reject();
}

QTEST_MAIN(LoadDialogFoldersTest)
#include "load_dialog_folders_test.moc"
