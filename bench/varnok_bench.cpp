// The editor's costs next to their floors, measured in the same run.
//   varnok_bench [Google Benchmark flags]   wall time of each pair, with the ratio as a counter
//   varnok_bench --instructions [filter]    under callgrind --collect-atstart=no: one dump per
//                                           figure, the instructions of 20 repetitions each;
//                                           with a filter, only the figures whose name holds it
//   varnok_bench --system-calls             under strace: one load and two saves of the demo
//                                           copy, each between two marks (see markSystemCalls)
//   varnok_bench --follow [pairs]           the follow of an outside write of the state to the
//                                           repainted page, against its floor: the median
//                                           milliseconds of pairs that alternate (11 unless given)
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name) static_cast<void>(name)
#endif

#include "bench/bare_widgets.h"
#include "bench/system_call_marks.h"
#include "savestate/editor_state.h"
#include "savestate/file_system.h"
#include "savestate/formats/state_formats.h"
#include "savestate/party_block.h"
#include "savestate/state_file.h"
#include "tests/support/forwarding_file.h"
#include "ui/frm_editor.h"
#include "ui/open_dialog.h"
#include "ui/paths.h"
#include "ui/state_file_watcher.h"
#include "ui/tab_strip.h"

namespace {

using namespace varnok;
using bench::markSystemCalls;

// Paints whatever the last step left to paint, as the event loop would before the next input.
void settle() { QApplication::processEvents(); }

const QTemporaryDir& folder() {
  static const QTemporaryDir dir;
  return dir;
}

// A copy of one of the states the emulators wrote, in the bench's own folder.
std::filesystem::path copyOfRealState(const char* name) {
  const auto copy = std::filesystem::path(folder().path().toStdString()) / name;
  std::filesystem::copy_file(std::filesystem::path(VARNOK_REAL_STATES) / name, copy);
  return copy;
}

// A copy of the demo state the loads and saves may use.
const std::filesystem::path& stateCopy() {
  static const std::filesystem::path path = [] {
    const auto copy = std::filesystem::path(folder().path().toStdString()) / "demo.gs0";
    std::filesystem::copy_file(VARNOK_DEMO_STATE, copy);
    return copy;
  }();
  return path;
}

// The demo state with its records moved up by one, so that a load of it changes every control
// of the page.
const std::filesystem::path& rotatedCopy() {
  static const std::filesystem::path path = [] {
    const auto copy = std::filesystem::path(folder().path().toStdString()) / "rotated.gs0";
    std::filesystem::copy_file(VARNOK_DEMO_STATE, copy);
    std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<char> block(PartyBlockSize);
    file.seekg(PartyBlockOffset);
    file.read(block.data(), static_cast<std::streamsize>(block.size()));
    std::rotate(block.begin(), block.begin() + RecordSize, block.end());
    file.seekp(PartyBlockOffset);
    file.write(block.data(), static_cast<std::streamsize>(block.size()));
    return copy;
  }();
  return path;
}

// The real window, shown with the demo state loaded through its Load command. Each further Load
// takes the other of the two states.
struct EditorWindow {
  EditorWindow() : window(state) {
    window.OSdlg().setChooser([this](QWidget*, const QString&, const QString&) {
      return fromPath(loads++ % 2 ? rotatedCopy() : stateCopy());
    });
    window.show();
    load = window.findChild<QAction*>(QStringLiteral("mnuFileLoad"));
    load->trigger();
    tabs = window.findChild<TabStrip*>(QStringLiteral("tbsOptions"));
    settle();
  }
  EditorState state;
  frmEditor window;
  QAction* load = nullptr;
  TabStrip* tabs = nullptr;
  int loads = 0;
};

// The windows are made on first use and closed before the application ends.
std::unique_ptr<EditorWindow> editorWindow;
std::unique_ptr<bench::BareWidgets> bareWidgets;
std::map<std::pair<int, int>, std::unique_ptr<bench::BareWidgets>> bareWidgetsWithTabs;

EditorWindow& editor() {
  if (!editorWindow) editorWindow = std::make_unique<EditorWindow>();
  return *editorWindow;
}

bench::BareWidgets& bare() {
  if (!bareWidgets) {
    bareWidgets = std::make_unique<bench::BareWidgets>();
    bareWidgets->show();
    settle();
  }
  return *bareWidgets;
}

// The bare widgets under 30 tool buttons, the checked one switching between the two tabs.
bench::BareWidgets& bareWithTabs(int first, int second) {
  std::unique_ptr<bench::BareWidgets>& widgets = bareWidgetsWithTabs[{first, second}];
  if (!widgets) {
    widgets = std::make_unique<bench::BareWidgets>(first, second);
    widgets->show();
    settle();
  }
  return *widgets;
}

// Saves go to the device as in the editor, but the flush is skipped: it measures the disk, not
// the program.
class NoFlushFile final : public testing::ForwardingFile {
 public:
  using ForwardingFile::ForwardingFile;
  std::error_code flush() override { return {}; }
};

class NoFlushFileSystem final : public FileSystem {
 public:
  std::error_code open(const std::filesystem::path& path, OpenMode mode,
                       std::unique_ptr<OpenFile>& file) override {
    std::unique_ptr<OpenFile> opened;
    if (const std::error_code code = systemFileSystem().open(path, mode, opened)) return code;
    file = std::make_unique<NoFlushFile>(std::move(opened));
    return {};
  }
};

NoFlushFileSystem& noFlush() {
  static NoFlushFileSystem files;
  return files;
}

PartyBlockBytes demoBlock() {
  EditorState state;
  LoadState(state, stateCopy());
  return encodePartyBlock(state.Party);
}

// One measured step and what must follow it unmeasured (painting after a setters-only switch).
struct Step {
  std::function<void(int)> run;
  std::function<void()> after = [] {};
};

// The two tabs a switch goes back and forth between: neighbours, or one row apart.
int tabFor(int repetition, int first, int second) { return repetition % 2 ? second : first; }

Step editorSwitch(int first, int second, bool repaint) {
  Step step{[=](int i) {
    editor().tabs->selectByUser(tabFor(i, first, second));
    if (repaint) settle();
  }};
  if (!repaint) step.after = settle;
  return step;
}

Step bareSwitch(bool repaint) {
  Step step{[=](int i) {
    bare().fill(i % 2);
    if (repaint) settle();
  }};
  if (!repaint) step.after = settle;
  return step;
}

// The floor of a switch between two tabs: the bare widgets filled, and the checked one of 30 tool
// buttons moving the same way, which repaints the two buttons whose look changed. The strip
// rotates its rows on a switch into another row; the buttons stay where they are.
Step bareTabsSwitch(int first, int second, bool repaint) {
  Step step{[=](int i) {
    bareWithTabs(first, second).fill(i % 2);
    if (repaint) settle();
  }};
  if (!repaint) step.after = settle;
  return step;
}

// A key in a text box: a character typed at the end of the text, then taken away again, so that
// every step changes the text; each is painted before the next.
void typeKey(QLineEdit& box, int repetition) {
  const bool erase = repetition % 2 == 0;
  const int key = erase ? Qt::Key_Backspace : Qt::Key_A;
  const QString text = erase ? QString() : QStringLiteral("A");
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(&box, &press);
  QApplication::sendEvent(&box, &release);
  settle();
}

QLineEdit& focusedBox(QLineEdit& box) {
  box.setFocus();
  box.end(false);
  settle();
  return box;
}

// The name box of the editor's page: the key goes into the character's record and the box
// repaints.
Step editorKey() {
  return {[](int i) {
    static QLineEdit& box =
        focusedBox(*editor().window.findChild<QLineEdit*>(QStringLiteral("txtName")));
    typeKey(box, i);
  }};
}

// The floor: the same key in a bare QLineEdit of the bare page, as big as the name box and holding
// the same text.
Step bareKey() {
  return {[](int i) {
    static QLineEdit& box = []() -> QLineEdit& {
      QLineEdit& first = *bareWithTabs(1, 2).firstBox();
      const QLineEdit& name = *editor().window.findChild<QLineEdit*>(QStringLiteral("txtName"));
      first.setText(name.text());
      first.resize(name.size());
      return focusedBox(first);
    }();
    typeKey(box, i);
  }};
}

Step loadShowRepaint() {
  return {[](int) {
    editor().load->trigger();
    settle();
  }};
}

using StateCopy = const std::filesystem::path& (*)();

// A load of a copy of a state, as the Load command makes it.
Step loadOf(StateCopy copy) {
  return {[copy](int) {
    EditorState state;
    LoadState(state, copy());
    benchmark::DoNotOptimize(state);
  }};
}

Step loadState() { return loadOf(stateCopy); }

// The least a load can do: open, read from the first byte (the header) through the block, close.
Step readBlockOnly() {
  return {[](int) {
    static const auto head = std::make_unique_for_overwrite<std::uint8_t[]>(PartyBlockEnd);
    std::unique_ptr<OpenFile> file;
    systemFileSystem().open(stateCopy(), OpenMode::Read, file);
    std::size_t got = 0;
    file->readAt(0, std::span(head.get(), PartyBlockEnd), got);
    file->close();
    benchmark::DoNotOptimize(head.get());
  }};
}

// The party loaded once from a copy of a state, for the saves into it.
EditorState& loadedOnce(StateCopy copy) {
  static std::map<StateCopy, EditorState> loaded;
  const auto found = loaded.find(copy);
  if (found != loaded.end()) return found->second;
  EditorState& state = loaded[copy];
  LoadState(state, copy());
  return state;
}

EditorState& savedState() { return loadedOnce(stateCopy); }

Step saveState() {
  return {[](int) {
    SaveState(savedState(), stateCopy(), IfChangedOnDisk::Refuse, quietHost(), noFlush());
  }};
}

// The least a save that can put the old bytes back and knows what landed can do: open, read from
// the first byte through the block, write the block, read it back, close.
Step writeBlockOnly() {
  return {[](int) {
    static const PartyBlockBytes block = demoBlock();
    static const auto head = std::make_unique_for_overwrite<std::uint8_t[]>(PartyBlockEnd);
    std::unique_ptr<OpenFile> file;
    noFlush().open(stateCopy(), OpenMode::ReadWrite, file);
    std::size_t done = 0;
    file->readAt(0, std::span(head.get(), PartyBlockEnd), done);
    file->writeAt(PartyBlockOffset, block, done);
    PartyBlockBytes landed;
    file->readAt(PartyBlockOffset, landed, done);
    file->close();
    benchmark::DoNotOptimize(landed);
  }};
}

Step decode() {
  return {[](int) {
    static const PartyBlockBytes block = demoBlock();
    benchmark::DoNotOptimize(decodePartyBlock(block));
  }};
}

Step encode() {
  return {[](int) {
    static const PartyBlock party = decodePartyBlock(demoBlock());
    benchmark::DoNotOptimize(encodePartyBlock(party));
  }};
}

// The block's bytes copied as they are: the floor of decoding and encoding.
Step copyBlock() {
  return {[](int) {
    static const PartyBlockBytes block = demoBlock();
    PartyBlockBytes copy;
    std::memcpy(copy.data(), block.data(), block.size());
    benchmark::DoNotOptimize(copy);
  }};
}

// RetroArch's compressed state of 1 MB, and its content; the floor is zlib's own inflate and
// deflate of the same chunks into memory made ready beforehand.
struct CompressedState {
  std::vector<std::uint8_t> file;
  DecodedState decoded;
  std::vector<std::size_t> chunkOffsets;  // of each chunk's zlib stream in file
  std::vector<std::size_t> chunkLengths;
  static constexpr std::size_t ChunkSize = 131'072;
};

const CompressedState& compressedState() {
  static const CompressedState state = [] {
    CompressedState s;
    std::ifstream in(std::filesystem::path(VARNOK_REAL_STATES) / "retroarch-gpgx-compressed.state",
                     std::ios::binary);
    s.file.assign(std::istreambuf_iterator<char>(in), {});
    if (decodeState(rzipFormat(), s.file, s.decoded)) std::abort();
    for (std::size_t at = 20; at < s.file.size();) {
      const std::size_t length = littleEndian32(std::span(s.file).subspan(at).first<4>());
      s.chunkOffsets.push_back(at + 4);
      s.chunkLengths.push_back(length);
      at += 4 + length;
    }
    return s;
  }();
  return state;
}

Step decodeRzip() {
  auto decoded = std::make_shared<DecodedState>();
  return {[decoded](int) {
    if (decodeState(rzipFormat(), compressedState().file, *decoded)) std::abort();
  }};
}

Step inflateChunks() {
  const CompressedState& s = compressedState();
  auto content = std::make_shared<std::vector<std::uint8_t>>(s.decoded.content.size());
  return {[content, &s](int) {
    for (std::size_t i = 0, done = 0; i < s.chunkOffsets.size(); ++i) {
      uLongf length = static_cast<uLongf>(std::min(s.ChunkSize, content->size() - done));
      uLong packed = static_cast<uLong>(s.chunkLengths[i]);
      uncompress2(content->data() + done, &length, s.file.data() + s.chunkOffsets[i], &packed);
      done += length;
    }
  }};
}

Step encodeRzip() {
  auto file = std::make_shared<std::vector<std::uint8_t>>();
  return {[file](int) {
    const CompressedState& s = compressedState();
    if (rzipFormat().encode(s.file, s.decoded.content, *file)) std::abort();
  }};
}

Step deflateChunks() {
  const CompressedState& s = compressedState();
  const std::size_t chunks = s.chunkOffsets.size();
  auto file = std::make_shared<std::vector<std::uint8_t>>(chunks * compressBound(s.ChunkSize));
  return {[file, &s, chunks](int) {
    const auto& content = s.decoded.content;
    std::size_t at = 0;
    for (std::size_t done = 0; done < content.size(); done += s.ChunkSize) {
      uLongf packed = compressBound(s.ChunkSize);
      compress2(file->data() + at, &packed, content.data() + done,
                static_cast<uLong>(std::min(s.ChunkSize, content.size() - done)),
                Z_DEFAULT_COMPRESSION);
      at += packed;
    }
  }};
}

// A copy of RetroArch's 1 MB compressed state the loads and saves may use.
const std::filesystem::path& compressedCopy() {
  static const std::filesystem::path path = copyOfRealState("retroarch-gpgx-compressed.state");
  return path;
}

// The least a load of it can do: open, read it whole, close, and zlib's inflate of its chunks.
Step readAndInflate() {
  const Step inflate = inflateChunks();
  return {[inflate](int i) {
    static std::vector<std::uint8_t> bytes(compressedState().file.size());
    std::unique_ptr<OpenFile> file;
    systemFileSystem().open(compressedCopy(), OpenMode::Read, file);
    std::size_t got = 0;
    file->readAt(0, bytes, got);
    file->close();
    inflate.run(i);
  }};
}

// A save writes a whole new file, flushed: the one place a flush is part of the figure, on both
// sides.
Step saveCompressed() {
  return {[](int) { SaveState(loadedOnce(compressedCopy), compressedCopy()); }};
}

// The least a save of it can do: read it whole, inflate and deflate its chunks with zlib, write
// the new file beside it in one write, flush it, and rename it over the state.
Step rewriteCompressed() {
  const Step inflate = inflateChunks();
  const Step deflate = deflateChunks();
  return {[inflate, deflate](int i) {
    static std::vector<std::uint8_t> bytes(compressedState().file.size());
    std::unique_ptr<OpenFile> file;
    systemFileSystem().open(compressedCopy(), OpenMode::Read, file);
    std::size_t got = 0;
    file->readAt(0, bytes, got);
    file->close();
    inflate.run(i);
    deflate.run(i);
    const auto fresh = compressedCopy().parent_path() / "game.state.new";
    std::unique_ptr<OpenFile> created;
    createNewSystemFile(fresh, created);
    std::size_t put = 0;
    created->writeAt(0, bytes, put);
    created->flush();
    created->close();
    std::filesystem::rename(fresh, compressedCopy());
  }};
}

// A copy of RetroArch's uncompressed 1 MB state, which a save writes in place inside its MEM
// block: the party lies 59,424 bytes in, found by walking the blocks.
const std::filesystem::path& inPlaceCopy() {
  static const std::filesystem::path path = copyOfRealState("retroarch-gpgx.state");
  return path;
}
constexpr std::uint64_t InPlacePartyAt = 59'424;

// The least a load of it can do that knows where the party lies: open, read the header, read the
// party, close.
Step readHeaderAndParty() {
  return {[](int) {
    static std::array<std::uint8_t, 64> header;
    static PartyBlockBytes block;
    std::unique_ptr<OpenFile> file;
    systemFileSystem().open(inPlaceCopy(), OpenMode::Read, file);
    std::size_t got = 0;
    file->readAt(0, header, got);
    file->readAt(InPlacePartyAt, block, got);
    file->close();
    benchmark::DoNotOptimize(block);
  }};
}

Step saveInPlace() {
  return {[](int) {
    SaveState(loadedOnce(inPlaceCopy), inPlaceCopy(), IfChangedOnDisk::Refuse, quietHost(),
              noFlush());
  }};
}

// The least a save of it that can put the old bytes back can do: open, read the header and the
// party, write the party, read it back, close.
Step writePartyInPlace() {
  return {[](int) {
    static std::array<std::uint8_t, 64> header;
    static PartyBlockBytes block;
    std::unique_ptr<OpenFile> file;
    noFlush().open(inPlaceCopy(), OpenMode::ReadWrite, file);
    std::size_t done = 0;
    file->readAt(0, header, done);
    file->readAt(InPlacePartyAt, block, done);
    file->writeAt(InPlacePartyAt, block, done);
    file->readAt(InPlacePartyAt, block, done);
    file->close();
    benchmark::DoNotOptimize(block);
  }};
}

struct Figure {
  const char* name;
  std::function<Step()> measured;
  std::function<Step()> floor;  // empty where there is none
};

const std::vector<Figure>& figures() {
  static const std::vector<Figure> list{
      // Against the bare widgets under 30 tool buttons.
      {"tab_switch_setters", [] { return editorSwitch(1, 2, false); },
       [] { return bareTabsSwitch(1, 2, false); }},
      {"tab_switch_repaint", [] { return editorSwitch(1, 2, true); },
       [] { return bareTabsSwitch(1, 2, true); }},
      {"tab_switch_row_repaint", [] { return editorSwitch(1, 11, true); },
       [] { return bareTabsSwitch(1, 11, true); }},
      // The same three switches against the bare widgets alone, without a tab bar.
      {"setters_vs_widgets", [] { return editorSwitch(1, 2, false); },
       [] { return bareSwitch(false); }},
      {"repaint_vs_widgets", [] { return editorSwitch(1, 2, true); },
       [] { return bareSwitch(true); }},
      {"row_repaint_vs_widgets", [] { return editorSwitch(1, 11, true); },
       [] { return bareSwitch(true); }},
      {"key_in_box", editorKey, bareKey},
      {"load_show_repaint", loadShowRepaint, {}},
      {"load_state", loadState, readBlockOnly},
      {"save_state", saveState, writeBlockOnly},
      {"decode_block", decode, copyBlock},
      {"encode_block", encode, copyBlock},
      {"decode_rzip_1mb", decodeRzip, inflateChunks},
      {"encode_rzip_1mb", encodeRzip, deflateChunks},
      {"load_rastate_1mb", [] { return loadOf(inPlaceCopy); }, readHeaderAndParty},
      {"save_rastate_1mb", saveInPlace, writePartyInPlace},
      {"load_rzip_1mb", [] { return loadOf(compressedCopy); }, readAndInflate},
      {"save_rzip_1mb", saveCompressed, rewriteCompressed},
  };
  return list;
}

// Wall time of the measured step and its floor, alternating so that both see the same machine.
void paired(benchmark::State& state, const Figure& figure) {
  const Step measured = figure.measured();
  const Step floor = figure.floor ? figure.floor() : Step{[](int) {}};
  using Clock = std::chrono::steady_clock;
  Clock::duration measuredTime{};
  Clock::duration floorTime{};
  int i = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    measured.run(i);
    const auto t1 = Clock::now();
    measured.after();
    const auto t2 = Clock::now();
    floor.run(i);
    const auto t3 = Clock::now();
    floor.after();
    measuredTime += t1 - t0;
    floorTime += t3 - t2;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    ++i;
  }
  if (figure.floor) {
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_us"] = std::chrono::duration<double, std::micro>(floorTime).count() / n;
    state.counters["ratio"] = std::chrono::duration<double>(measuredTime).count() /
                              std::chrono::duration<double>(floorTime).count();
  }
}

constexpr int Repetitions = 20;

// Each figure and its floor get a dump of their own: "<figure>" and "<figure>.floor".
void countOne(const std::string& name, const Step& step) {
  for (int i = 0; i < 4; ++i) {  // caches, lazily built state and fonts are not the figure
    step.run(i);
    step.after();
  }
  for (int i = 0; i < Repetitions; ++i) {
    CALLGRIND_TOGGLE_COLLECT;
    step.run(i);
    CALLGRIND_TOGGLE_COLLECT;
    step.after();
  }
  CALLGRIND_DUMP_STATS_AT(name.c_str());
}

// filter: only the figures whose name holds it; empty for all.
void countInstructions(const std::string& filter) {
  for (const Figure& figure : figures()) {
    if (std::string(figure.name).find(filter) == std::string::npos) continue;
    countOne(figure.name, figure.measured());
    if (figure.floor) countOne(std::string(figure.name) + ".floor", figure.floor());
  }
  std::printf("repetitions %d\n", Repetitions);
}

class MoneySwitchOnHost final : public StateFileHost {
 public:
  bool moneySwitchOn() const override { return true; }
};

// Through the system's own file layer, flush included: these are the calls the editor makes.
void countSystemCalls() {
  const std::filesystem::path& path = stateCopy();  // made before the marks
  EditorState state;
  markSystemCalls("load_state", "begin");
  LoadState(state, path);
  markSystemCalls("load_state", "end");
  markSystemCalls("save_state", "begin");
  SaveState(state, path, IfChangedOnDisk::Refuse, quietHost(), systemFileSystem());
  markSystemCalls("save_state", "end");
  MoneySwitchOnHost money;
  markSystemCalls("save_state_money", "begin");
  SaveState(state, path, IfChangedOnDisk::Refuse, money, systemFileSystem());
  markSystemCalls("save_state_money", "end");
}

// ---- The follow of an outside write ----

std::vector<char> fileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Written whole over the file, as an emulator saves its state.
void writeWhole(const std::filesystem::path& path, const std::vector<char>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The milliseconds from a write of bytes over path to the first paint of page or of a widget on
// it; negative when none came within three seconds.
double followOnce(const std::filesystem::path& path, const std::vector<char>& bytes,
                  QWidget& page) {
  using Clock = std::chrono::steady_clock;
  struct PaintWatch final : QObject {
    QWidget* root = nullptr;
    QEventLoop loop;
    std::optional<Clock::time_point> painted;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (!painted && event->type() == QEvent::Paint && watched->isWidgetType() &&
          (watched == root || root->isAncestorOf(static_cast<QWidget*>(watched)))) {
        painted = Clock::now();
        loop.quit();
      }
      return false;
    }
  } watch;
  watch.root = &page;
  qApp->installEventFilter(&watch);
  QTimer::singleShot(std::chrono::seconds(3), &watch.loop, &QEventLoop::quit);
  const auto written = Clock::now();
  writeWhole(path, bytes);
  watch.loop.exec();
  qApp->removeEventFilter(&watch);
  settle();
  if (!watch.painted) return -1;
  return std::chrono::duration<double, std::milli>(*watch.painted - written).count();
}

// The floor of the follow: a stock QFileSystemWatcher on the file, the editor's settle time after
// its last change, then the file read whole and one of its bytes shown in a QLineEdit.
class FollowFloor final : public QWidget {
 public:
  explicit FollowFloor(const std::filesystem::path& path) : m_path(fromPath(path)) {
    m_box = new QLineEdit(this);
    m_settle.setSingleShot(true);
    m_settle.setInterval(StateFileSettleTime);
    m_watcher.addPath(m_path);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
      if (!m_watcher.files().contains(m_path)) m_watcher.addPath(m_path);
      m_settle.start();
    });
    connect(&m_settle, &QTimer::timeout, this, [this] {
      QFile file(m_path);
      if (!file.open(QIODevice::ReadOnly)) return;
      const QByteArray bytes = file.readAll();
      if (bytes.size() > static_cast<qsizetype>(PartyBlockOffset))
        m_box->setText(QString::number(static_cast<unsigned char>(bytes[PartyBlockOffset])));
    });
  }

 private:
  QString m_path;
  QLineEdit* m_box = nullptr;
  QFileSystemWatcher m_watcher;
  QTimer m_settle;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The editor follows its demo copy; the floor its own copy, in another folder, since the
// editor's watch looks at the state's folder too. Each write puts the other of two states in
// place, the demo and the one with its records moved up by one, so every follow changes the page.
int measureFollow(int pairs) {
  const std::vector<std::vector<char>> states{fileBytes(VARNOK_DEMO_STATE),
                                              fileBytes(rotatedCopy())};
  EditorWindow& window = editor();
  QWidget& page = *window.window.findChild<QWidget*>(QStringLiteral("picOptions"));
  const QTemporaryDir floorFolder;
  const std::filesystem::path floorCopy =
      std::filesystem::path(floorFolder.path().toStdString()) / "demo.gs0";
  writeWhole(floorCopy, states[0]);
  FollowFloor floor(floorCopy);
  floor.show();
  settle();
  std::vector<double> editorMs, floorMs;
  for (int i = 0; i < pairs; ++i) {
    const std::vector<char>& bytes = states[static_cast<std::size_t>(i + 1) % 2];
    const auto measureEditor = [&] { editorMs.push_back(followOnce(stateCopy(), bytes, page)); };
    const auto measureFloor = [&] { floorMs.push_back(followOnce(floorCopy, bytes, floor)); };
    if (i % 2) {
      measureFloor();
      measureEditor();
    } else {
      measureEditor();
      measureFloor();
    }
  }
  if (std::ranges::min(editorMs) < 0 || std::ranges::min(floorMs) < 0) {
    std::fprintf(stderr, "varnok_bench: a write was not followed by a repaint within 3 s\n");
    return 1;
  }
  const double e = median(editorMs), f = median(floorMs);
  std::printf("follow_ms %.1f %.1f %.3f %d\n", e, f, e / f, pairs);
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  int status = 0;
  if (argc > 1 && std::strcmp(argv[1], "--follow") == 0) {
    status = measureFollow(argc > 2 ? std::atoi(argv[2]) : 11);
  } else if (argc > 1 && std::strcmp(argv[1], "--instructions") == 0) {
    countInstructions(argc > 2 ? argv[2] : "");
  } else if (argc > 1 && std::strcmp(argv[1], "--system-calls") == 0) {
    countSystemCalls();
  } else {
    for (const Figure& figure : figures())
      benchmark::RegisterBenchmark(figure.name,
                                   [&figure](benchmark::State& state) { paired(state, figure); })
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  editorWindow.reset();
  bareWidgets.reset();
  bareWidgetsWithTabs.clear();
  return status;
}
