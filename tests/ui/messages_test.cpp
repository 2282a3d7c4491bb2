#ifndef _WIN32
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include "editor_fixture.h"

using namespace varnok;
using namespace varnok::testing;

namespace {

// What a message box showed, read while it was up.
struct Shown {
  QString text;
  QString informative;
  QString details;
  bool allLabelsPlain = false;
  bool seen = false;
};

// Answers the next message box: notes what it shows, saves a picture of it, then presses the
// button. Polls, because the box is modal and the test only regains control from its loop.
// The timer lives as long as the caller keeps it, so a check that fails early leaves none behind.
std::unique_ptr<QTimer> answerNextBox(Shown& shown, QMessageBox::StandardButton button,
                                      const QString& picture) {
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(10);
  QObject::connect(timer.get(), &QTimer::timeout, timer.get(),
                   [&shown, button, picture, t = timer.get()] {
                     auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                     if (box == nullptr) return;
                     t->stop();
                     shown.seen = true;
                     shown.text = box->text();
                     shown.informative = box->informativeText();
                     shown.details = box->detailedText();
                     shown.allLabelsPlain = box->textFormat() == Qt::PlainText;
                     for (const QLabel* label : box->findChildren<QLabel*>())
                       if (!label->text().isEmpty() && label->textFormat() != Qt::PlainText)
                         shown.allLabelsPlain = false;
                     box->grab().save(picture);
                     box->button(button)->click();
                   });
  timer->start();
  return timer;
}

#ifndef _WIN32
// Names of the files opened in one folder while it lives.
class OpenedFiles {
 public:
  explicit OpenedFiles(const QString& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN);
  }
  ~OpenedFiles() { ::close(m_fd); }
  QSet<QString> names() {
    alignas(inotify_event) char buffer[8192];
    ssize_t got = 0;
    while ((got = ::read(m_fd, buffer, sizeof buffer)) > 0) {
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len > 0) m_names << QFile::decodeName(event->name);
        at += sizeof(inotify_event) + event->len;
      }
    }
    return m_names;
  }

 private:
  int m_fd;
  QSet<QString> m_names;
};

// Opens the FIFO for writing once the test has taken longer than it may, which lets a reader
// that blocked on it go on, so a hang turns into a failure instead of a test that never ends.
class FifoWatchdog {
 public:
  explicit FifoWatchdog(const QString& fifo) : m_fifo(QFile::encodeName(fifo).toStdString()) {
    m_thread = std::thread([this] {
      std::unique_lock lock(m_mutex);
      if (m_done.wait_for(lock, std::chrono::seconds(10), [this] { return m_finished; })) return;
      m_fired = true;
      while (!m_finished) {
        const int fd = ::open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        m_done.wait_for(lock, std::chrono::milliseconds(50));
      }
    });
  }
  ~FifoWatchdog() {
    {
      const std::lock_guard lock(m_mutex);
      m_finished = true;
    }
    m_done.notify_all();
    m_thread.join();
  }
  bool fired() const { return m_fired; }

 private:
  std::string m_fifo;
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_finished = false;
  std::atomic<bool> m_fired{false};
  std::thread m_thread;
};
#endif

}  // namespace

class MessagesTest : public QObject {
  Q_OBJECT

 private slots:
  void namesAreShownAsTheCharactersTheyHold_data();
  void namesAreShownAsTheCharactersTheyHold();
};

void MessagesTest::namesAreShownAsTheCharactersTheyHold_data() {
  QTest::addColumn<QString>("relative");  // the state file's path in a fresh folder
  QTest::newRow("an escaped entity stays escaped") << "&lt;u&gt;.gs0";
  QTest::newRow("a folder named with an argument marker keeps it in the details")
      << "slot%1/state.gs0";
#ifndef _WIN32
  // Windows names cannot hold <, > or a line feed.
  QTest::newRow("a name with a bold tag keeps its tag") << "<b>bold.gs0";
  QTest::newRow("a path with bold tags keeps its tags") << "<b>x</b>.gs0";
  QTest::newRow("an image tag naming a FIFO beside the file opens nothing") << "<img src=p>.gs0";
  QTest::newRow("a name with a line feed keeps it") << "two\nlines.gs0";
#endif
}

void MessagesTest::namesAreShownAsTheCharactersTheyHold() {
  QFETCH(QString, relative);
  QTemporaryDir base;
  const QString full = base.filePath(relative);
  const QString dir = QFileInfo(full).path();
  const QString name = QFileInfo(full).fileName();
  QVERIFY(QDir().mkpath(dir));
#ifndef _WIN32
  const QString fifo = dir + QStringLiteral("/p");
  QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
#endif
  // A label resolves an image's relative name against the working folder.
  const QString before = QDir::currentPath();
  QVERIFY(QDir::setCurrent(dir));
  const std::unique_ptr<const QString, void (*)(const QString*)> restore(
      &before, [](const QString* path) { QDir::setCurrent(*path); });

  const std::filesystem::path path = toPath(full);
  const Bytes state = stateBytes(StateLength, 60);
  writeAll(path, state);
  Editor editor;
  editor.window.setMessages(std::make_unique<MessageBoxes>(&editor.window));
  const QString pictures = QStringLiteral(VARNOK_RENDER_DIR "/message-") +
                           QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');

#ifndef _WIN32
  FifoWatchdog watchdog(fifo);
  OpenedFiles opened(dir);
#endif

  // The failure message: a file too short to hold the party.
  std::filesystem::resize_file(path, 1'000);
  // The commands are triggered directly: after a message box the offscreen platform leaves no
  // window active for a shortcut to reach.
  Shown failure;
  const auto failureAnswer =
      answerNextBox(failure, QMessageBox::Ok, pictures + QStringLiteral("-failure.png"));
  editor.answers.push_back(fromPath(path));
  editor.action(QStringLiteral("mnuFileLoad"))->trigger();

  // The question: the party in the file changed since it was loaded.
  writeAll(path, state);
  editor.answers.push_back(fromPath(path));
  editor.action(QStringLiteral("mnuFileLoad"))->trigger();
  QCOMPARE(editor.state.Loaded, 1);
  Bytes changed = state;
  changed[fileOffset(9, 20)] ^= 1;
  writeAll(path, changed);
  Shown question;
  const auto questionAnswer =
      answerNextBox(question, QMessageBox::Cancel, pictures + QStringLiteral("-question.png"));
  editor.action(QStringLiteral("mnuFileSave"))->trigger();

#ifndef _WIN32
  QVERIFY2(!watchdog.fired(), "a message box blocked on the FIFO");
#endif
  for (const Shown* shown : {&failure, &question}) {
    QVERIFY(shown->seen);
    QVERIFY2(shown->text.contains(name), qPrintable(shown->text));
    // On Windows with the system's backslashes.
    QVERIFY2(shown->details.contains(QDir::toNativeSeparators(full)), qPrintable(shown->details));
    QVERIFY(shown->allLabelsPlain);
  }
  QVERIFY(question.informative.contains(QStringLiteral("changed by another program")));
  // The question is headed with what it asks, before anything failed; the details end in the
  // reason as a player reads it.
  QCOMPARE(question.text, QStringLiteral("Overwrite the characters in \u201C%1\u201D?").arg(name));
  QVERIFY2(
      failure.details.endsWith(QStringLiteral("\nReason: the file is too short to hold the party")),
      qPrintable(failure.details));
  QVERIFY2(question.details.endsWith(QStringLiteral(
               "\nReason: the party in the file was changed by another program since it was "
               "loaded")),
           qPrintable(question.details));
  QVERIFY2(readAll(path) == changed, "the question was answered with Cancel");
#ifndef _WIN32
  QCOMPARE(opened.names(), QSet<QString>{name});
#endif
}

QTEST_MAIN(MessagesTest)
#include "messages_test.moc"
