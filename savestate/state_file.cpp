#include "state_file.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "formats/refusal.h"
#include "save_reasons.h"
#include "state_fingerprint.h"
#include "state_format.h"
#include "state_layout.h"
#include "thousands.h"
#include "whole_file.h"

namespace varnok {

namespace {

class StateFileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "varnok state file"; }
  std::string message(int condition) const override {
    switch (static_cast<StateFileErrc>(condition)) {
      case StateFileErrc::FileTooShort:
        return "the file is too short to hold the party";
      case StateFileErrc::NotReadFromThisFile:
        return "the party in the editor was not read from this file; load it first";
      case StateFileErrc::ChangedOnDisk:
        return "the party in the file was changed by another program since it was loaded";
      case StateFileErrc::WrittenDuringSave:
        return "another program wrote to the file while the party was saved";
      case StateFileErrc::NotGenecystState:
        return "it does not begin with the bytes of a Genecyst save state (GST)";
      case StateFileErrc::KeptChanging:
        return "another program kept writing to the file while it was backed up; the file was "
               "not changed";
    }
    return "unknown error";
  }
};

}  // namespace

const std::error_category& stateFileCategory() {
  static const StateFileCategory category;
  return category;
}

std::error_code make_error_code(StateFileErrc e) {
  return {static_cast<int>(e), stateFileCategory()};
}

namespace {

std::string displayPath(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return {utf8.begin(), utf8.end()};
}

std::string messageFor(FileAction action, const std::filesystem::path& path,
                       const std::string& reason) {
  return std::string(action == FileAction::Load ? "Could not load \"" : "Could not save \"") +
         displayPath(path) + "\": " + reason + ".";
}

[[noreturn]] void fail(FileAction action, const std::filesystem::path& path, std::error_code code,
                       std::string reason = {}) {
  throw StateFileError(action, path, code, std::move(reason));
}

std::string tooShortReason(std::uint64_t length, std::uint64_t needed, const char* forWhat) {
  return "the file is " + withThousands(length) + " bytes long, but " + forWhat + " needs " +
         withThousands(needed) + " bytes";
}

// Shows the busy pointer for as long as it lives, so every way out of a file access restores it.
class BusyPointer {
 public:
  explicit BusyPointer(StateFileHost& host) : m_host(host) { m_host.showBusyPointer(); }
  ~BusyPointer() { m_host.restorePointer(); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  StateFileHost& m_host;
};

std::unique_ptr<OpenFile> openFile(FileAction action, FileSystem& files,
                                   const std::filesystem::path& path, OpenMode mode) {
  std::unique_ptr<OpenFile> file;
  if (const std::error_code code = files.open(path, mode, file)) {
    std::string reason;
    if (code == std::errc::no_such_file_or_directory)
      reason = "the file does not exist";
    else if (heldByAnotherProgram(code))
      reason = "another program has the file open";
    else if (mode == OpenMode::ReadWrite &&
             (code == std::errc::permission_denied || code == std::errc::read_only_file_system ||
              code == std::errc::operation_not_permitted))
      reason = "the file cannot be written (" + reasonText(code) + ")";
    fail(action, path, code, std::move(reason));
  }
  return file;
}

// The bytes from the start of the block to the end of the money, in the 68000's order: one read
// takes the block and the money bytes too.
constexpr std::size_t SaveSpan = PartySpanLength;

struct SpanBytes {
  std::array<std::uint8_t, SaveSpan> bytes{};

  std::span<std::uint8_t, PartyBlockSize> block() {
    return std::span(bytes).first<PartyBlockSize>();
  }
  std::span<const std::uint8_t, PartyBlockSize> block() const {
    return std::span(bytes).first<PartyBlockSize>();
  }
  PartyBlockBytes blockCopy() const {
    PartyBlockBytes copy{};
    std::ranges::copy(block(), copy.begin());
    return copy;
  }
  MoneyBytes money() const {
    MoneyBytes copy{};
    std::copy_n(bytes.begin() + MoneyInSpan, copy.size(), copy.begin());
    return copy;
  }
  void setBlock(const PartyBlockBytes& block) { std::ranges::copy(block, bytes.begin()); }
  void setMoney(const MoneyBytes& money) { std::ranges::copy(money, bytes.begin() + MoneyInSpan); }
  friend bool operator==(const SpanBytes&, const SpanBytes&) = default;
};

bool sameBlock(const SpanBytes& a, const SpanBytes& b) {
  return std::ranges::equal(a.block(), b.block());
}

// A range of the span, as offsets from the start of the block.
struct Range {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool empty() const { return begin >= end; }
};
constexpr Range BlockRange{0, PartyBlockSize};
constexpr Range MoneyRange{MoneyInSpan, SaveSpan};

// The smallest range within `within` that covers every byte where a and b differ.
Range differing(const SpanBytes& a, const SpanBytes& b, Range within) {
  Range found{within.end, within.begin};
  for (std::size_t i = within.begin; i < within.end; ++i)
    if (a.bytes[i] != b.bytes[i]) {
      found.begin = std::min(found.begin, i);
      found.end = i + 1;
    }
  return found;
}

}  // namespace

// One save, in the order it happens: read what the file holds now, refuse if another program
// changed what this editor left there, write (putting the old bytes back when a write stops
// part way), and confirm that the file holds what was written. Each step that fails throws,
// after it has set LastRead to what the editor then knows the file holds.
class StateSave::Steps {
 public:
  Steps(EditorState& state, const std::filesystem::path& path, IfChangedOnDisk ifChanged,
        StateFileHost& host, FileSystem& files)
      : m_busy(host),
        m_state(state),
        m_path(path),
        m_known(readFrom(state, path)),
        m_ifChanged(ifChanged),
        m_moneySwitchOn(host.moneySwitchOn()),
        m_files(files),
        m_file(openFile(FileAction::Save, files, path, OpenMode::ReadWrite)) {}

  void read(std::uint64_t wholeUpTo, std::vector<std::uint8_t> buffer) {
    m_fileBytes = std::move(buffer);
    readWhatIsThere(*m_file, wholeUpTo);
  }

  // Only the file the party came from may receive it.
  static const BlockOnDisk& readFrom(const EditorState& state, const std::filesystem::path& path) {
    if (!state.LastRead || state.LastRead->path != path)
      fail(FileAction::Save, path, StateFileErrc::NotReadFromThisFile);
    return *state.LastRead;
  }

  void write() {
    refuseIfAnotherProgramChangedIt();
    decideWhatToWrite();
    if (m_container != nullptr) {
      writeWholeNewFile();
      return;
    }
    writeOrPutBack(*m_file);
    confirm(*m_file);
  }

  std::uint64_t fileLength() const { return m_fileLength; }
  const std::vector<std::uint8_t>& fileBytes() const { return m_fileBytes; }
  bool readWhole() const { return m_readWhole; }
  std::uint64_t lengthAtOpen() const {
    std::uint64_t length = 0;
    m_file->size(length);
    return length;
  }
  std::optional<FileStamp> stamp() const {
    FileStamp now;
    if (m_file->stamp(now)) return std::nullopt;
    return now;
  }
  void stampWhenDone() { m_wantsStampLeft = true; }
  const std::optional<FileStamp>& stampLeft() const { return m_stampLeft; }
  // What the file holds, as this save read it or, once it succeeded, as it left it.
  StateFingerprint fingerprint() const {
    const SpanBytes& span = m_saved ? m_left : m_before;
    const std::size_t held =
        m_container != nullptr ? SaveSpan : spanBytesHeld(m_place, m_fileLength);
    return fingerprintOf(m_fileLength, m_fileBytes, std::span(span.bytes).first(held));
  }

  // Opens the file anew and compares what a change would show: its length, its first bytes and
  // the block through the money. Through a new handle, so the length is the file's own now.
  bool stillAsRead() const {
    const std::optional<StateFingerprint> now = readFingerprint(m_path, m_files);
    return now && *now == fingerprint();
  }
  std::vector<std::uint8_t> takeFileBytes() { return std::move(m_fileBytes); }

 private:
  [[noreturn]] void failWith(std::error_code code, std::string reason = {}) const {
    fail(FileAction::Save, m_path, code, std::move(reason));
  }

  // Whether this save needs the money bytes: to write the maximum, or because an earlier save's
  // money write is still unconfirmed and must be checked, and perhaps set right.
  bool wantsMoney() const { return m_moneySwitchOn || m_known.money.has_value(); }

  void readWhatIsThere(OpenFile& file, std::uint64_t wholeUpTo) {
    std::uint64_t& length = m_fileLength;
    if (const std::error_code code = file.size(length)) failWith(code);

    // The read starts at the first byte: another emulator's state may have taken the file's
    // place since the load, and its first bytes say where its party is. When the file is to be
    // copied before the write, the same read takes all of it, and one byte more: a file that
    // grew since it was opened is being written by another program.
    const bool whole = length <= wholeUpTo;
    m_fileBytes.resize(
        whole ? std::max<std::size_t>(static_cast<std::size_t>(length) + 1, FirstReadLength)
              : FirstReadLength);
    std::size_t got = 0;
    if (const std::error_code code = file.readAt(0, m_fileBytes, got)) failWith(code);
    m_readWhole = whole && got == length;
    m_fileBytes.resize(got);
    const PartySearch search = findParty(m_fileBytes, length, file);
    if (search.container != nullptr) {
      readContainer(*search.container, file);
      return;
    }
    if (!search.place) failWith(stateFileCode(search.code), search.reason);
    m_place = *search.place;

    // Nothing is written to a file that ends before the bytes it would receive: writing there
    // would lengthen the file and leave a gap of zeros that the emulator never wrote.
    const char* forWhat = m_moneySwitchOn ? "the party with the money switch on" : "the party";
    const std::uint64_t blockEnd = m_place.spanOffset + PartyBlockSize;
    const std::uint64_t spanEnd = m_place.spanOffset + SaveSpan;
    const std::uint64_t needed = m_moneySwitchOn ? spanEnd : blockEnd;
    if (length < needed)
      failWith(StateFileErrc::FileTooShort, tooShortReason(length, needed, forWhat));
    // The money bytes come with the block whenever the file reaches them, needed or not: the
    // follow of the file compares them, and the same read takes them.
    m_moneyInReach = length >= spanEnd;
    const std::size_t spanLength = spanBytesHeld(m_place, length);
    const std::uint64_t readEnd = m_place.spanOffset + spanLength;
    std::span<std::uint8_t> span = std::span(m_before.bytes).first(spanLength);
    if (readEnd <= got) {
      std::copy_n(m_fileBytes.begin() + static_cast<std::ptrdiff_t>(m_place.spanOffset), spanLength,
                  span.begin());
    } else if (got < std::min<std::uint64_t>(length, FirstReadLength) || whole) {
      // The read ended before the span, and before the file's end: it was cut since it was
      // opened.
      failWith(StateFileErrc::FileTooShort, tooShortReason(got, readEnd, forWhat));
    } else {
      std::size_t gotSpan = 0;
      if (const std::error_code code = file.readAt(m_place.spanOffset, span, gotSpan))
        failWith(code);
      if (gotSpan < spanLength)
        failWith(StateFileErrc::FileTooShort,
                 tooShortReason(m_place.spanOffset + gotSpan, readEnd, forWhat));
    }
    toRamOrder(m_place.order, span);
  }

  // A compressed state is read whole and decoded; its save writes a whole new file, so no write
  // stops part way and nothing is put back.
  void readContainer(const ContainerFormat& container, OpenFile& file) {
    OpenedContainer opened =
        openContainer(container, m_fileLength, file,
                      m_readWhole ? std::move(m_fileBytes) : std::vector<std::uint8_t>{});
    if (opened.changedWhileRead) {
      m_fileBytes = std::move(opened.fileBytes);
      m_readWhole = false;
      failWith(StateFileErrc::KeptChanging,
               "another program was writing to the file while it was read; the file was not "
               "changed");
    }
    if (opened.code) failWith(stateFileCode(opened.code), opened.reason);
    m_fileBytes = std::move(opened.fileBytes);
    m_readWhole = true;
    m_container = &container;
    m_decoded = std::move(opened.decoded);
    m_moneyInReach = true;
    std::ranges::copy(opened.span, m_before.bytes.begin());
  }

  void writeWholeNewFile() {
    std::vector<std::uint8_t> content = m_decoded.content;
    writeRam(content, m_decoded.ram, PartyToMoneyRegion, m_wanted.bytes);
    std::vector<std::uint8_t> newFile;
    if (MaybeRefusal refusal = m_container->encode(m_fileBytes, content, newFile))
      failWith(refusal->code, refusal->reason + "; the file was not changed");
    // The new file takes the state's name; the old one is closed first, as Windows needs.
    if (const std::error_code code = m_file->close())
      failWith(code, reasonText(code) + "; the file was not changed");
    const WholeFileOutcome outcome = replaceWholeFile(m_path, newFile, m_files.replacements());
    if (!outcome.replaced) failWith(outcome.code, outcome.reason);
    m_state.Party = decodePartyBlock(m_wanted.block());
    m_state.Loaded = 1;
    m_state.LastRead = BlockOnDisk::asRead(m_path, m_wanted.blockCopy());
    m_fileBytes = std::move(newFile);
    m_fileLength = m_fileBytes.size();
    m_left = m_wanted;
    m_saved = true;
    // The new party is in the file; only the folder's flush failed.
    if (outcome.code) failWith(outcome.code, outcome.reason);
  }

  // The emulator may have saved its state again since the party was read; writing now would put
  // back characters the player has since changed in the game. Only a byte that differs from what
  // this editor knows it left in the file is another program's.
  void refuseIfAnotherProgramChangedIt() {
    const bool blockOurs = std::ranges::equal(m_before.block(), m_known.inFile);
    m_moneyOurs = m_known.money && m_moneyInReach && m_before.money() == m_known.money->inFile;
    const bool moneyChanged = m_known.money && !m_moneyOurs;
    if (m_ifChanged == IfChangedOnDisk::Refuse && (!blockOurs || moneyChanged))
      failWith(StateFileErrc::ChangedOnDisk);
    m_beforePartlyWritten = blockOurs && m_known.partlyWritten;
  }

  void decideWhatToWrite() {
    m_wanted = m_before;
    m_wanted.setBlock(encodePartyBlock(m_state.Party));
    // The money before any save of this editor touched it: what a torn money write is set back
    // to when the switch is off.
    m_moneyBaseline = m_moneyOurs ? m_known.money->before : m_before.money();
    if (m_moneySwitchOn) {
      m_wanted.setMoney(MaxMoneyBytes);
      m_writesMoney = true;
    } else if (m_moneyOurs && m_known.money->inFile != m_known.money->before &&
               m_known.money->inFile != MaxMoneyBytes) {
      m_wanted.setMoney(m_moneyBaseline);
      m_writesMoney = true;
    }
  }

  // Writes wanted[range] at its place in the file and copies what landed into m_landed, which so
  // always holds what the file holds as far as the editor knows. In a word-swapped RAM the range
  // grows to whole words, whose two bytes the file holds the other way round.
  std::error_code writeRange(OpenFile& file, const SpanBytes& from, Range range) {
    const bool swapped = m_place.order == RamByteOrder::WordSwapped;
    if (swapped) {
      range.begin &= ~std::size_t{1};
      range.end = std::min(SaveSpan, (range.end + 1) & ~std::size_t{1});
    }
    std::array<std::uint8_t, SaveSpan> inFileOrder;
    const std::span<std::uint8_t> data = std::span(inFileOrder).first(range.end - range.begin);
    std::copy_n(from.bytes.begin() + static_cast<std::ptrdiff_t>(range.begin), data.size(),
                data.begin());
    toStateOrder(m_place.order, data);
    std::size_t landed = 0;
    const std::error_code code = file.writeAt(m_place.spanOffset + range.begin, data, landed);
    for (std::size_t i = 0; i < landed; ++i) {
      const std::size_t at = range.begin + (swapped ? i ^ 1 : i);
      m_landed.bytes[at] = from.bytes[at];
    }
    return code;
  }

  // One write for the block and one for the money, as few as two separate places allow.
  void writeOrPutBack(OpenFile& file) {
    m_landed = m_before;
    std::vector<Range> writes{BlockRange};
    if (m_writesMoney) writes.push_back(MoneyRange);
    for (const Range& range : writes) {
      const std::error_code code = writeRange(file, m_wanted, range);
      if (code) putBack(file, code);
    }
  }

  // A write stopped part way leaves bytes that are neither what the file held nor what was meant:
  // write what the file held just before this save over everything that now differs from it.
  [[noreturn]] void putBack(OpenFile& file, std::error_code writeError) {
    const bool anyLanded = m_landed != m_before;
    std::error_code putBackError;
    for (const Range range : {BlockRange, MoneyRange}) {
      const Range changed = differing(m_landed, m_before, range);
      if (changed.empty()) continue;
      if (const std::error_code code = writeRange(file, m_before, changed); !putBackError)
        putBackError = code;
    }
    rememberWhatIsLeft();
    const BlockOnDisk& known = *m_state.LastRead;
    failWith(writeError,
             failedWriteReason(
                 writeError,
                 {.anyLanded = anyLanded,
                  .allPutBack = m_landed == m_before,
                  .putBackError = putBackError,
                  .blockAsBefore = sameBlock(m_landed, m_before),
                  .blockPartlyWritten = known.partlyWritten,
                  .moneyPartlyWritten = known.money && known.money->inFile != known.money->before &&
                                        known.money->inFile != MaxMoneyBytes}));
  }

  // After a failed write: LastRead keeps the party last read, and learns what the file now holds.
  void rememberWhatIsLeft() {
    BlockOnDisk& known = *m_state.LastRead;
    known.inFile = m_landed.blockCopy();
    if (sameBlock(m_landed, m_before))
      known.partlyWritten = m_beforePartlyWritten;
    else
      known.partlyWritten = !sameBlock(m_landed, m_wanted);
    if (!m_moneyInReach || m_landed.money() == m_before.money())
      known.money = m_moneyOurs ? m_known.money : std::nullopt;
    else
      known.money = UnconfirmedMoney{m_landed.money(), m_moneyBaseline};
  }

  // From here the file holds the bytes wanted, though until the flush succeeds it is open whether
  // they reached the device, and another program may write at the same time.
  void confirm(OpenFile& file) {
    BlockOnDisk& known = *m_state.LastRead;
    known.inFile = m_wanted.blockCopy();
    known.partlyWritten = false;
    if (m_writesMoney)
      known.money = UnconfirmedMoney{m_wanted.money(), m_moneyBaseline};
    else if (!m_moneyOurs)
      known.money.reset();
    if (const std::error_code code = file.flush()) failWith(code, notFlushedReason(code));
    // The flush took the money with it: what the emulator writes there from now on is its own.
    known.money.reset();

    // Read back through the same descriptor, so the party in memory is what the file now holds
    // (names pass through the code page once more).
    SpanBytes readBack = m_wanted;
    std::size_t got = 0;
    const std::size_t readLength = m_writesMoney ? SaveSpan : PartyBlockSize;
    const std::span<std::uint8_t> readSpan = std::span(readBack.bytes).first(readLength);
    const std::error_code readError = file.readAt(m_place.spanOffset, readSpan, got);
    toRamOrder(m_place.order, readSpan);
    if (readError || got < readLength) {
      known.bytes = m_wanted.blockCopy();
      const std::error_code code = readError ? readError : StateFileErrc::FileTooShort;
      failWith(code, notReadBackReason(code));
    }
    if (readBack != m_wanted) anotherProgramWroteDuringTheSave(readBack);

    m_state.Party = decodePartyBlock(readBack.block());
    m_state.Loaded = 1;
    m_state.LastRead = BlockOnDisk::asRead(m_path, readBack.blockCopy());
    m_left = readBack;
    m_saved = true;
    if (m_fileBytes.size() >= m_place.spanOffset + readLength) {
      const auto inFile =
          std::span(m_fileBytes).subspan(static_cast<std::size_t>(m_place.spanOffset), readLength);
      std::copy_n(readBack.bytes.begin(), readLength, inFile.begin());
      toStateOrder(m_place.order, inFile);
    }
    // After the last write and its flush: what the backups expect of the file from now on.
    if (m_wantsStampLeft) {
      FileStamp left;
      if (!file.stamp(left)) m_stampLeft = left;
    }
    if (const std::error_code code = file.close()) failWith(code, notClosedReason(code));
  }

  // The edits stay in memory and on the page, as when the emulator saves over a file with edits
  // pending. LastRead learns what the file holds, but not as this editor's own: the next save asks
  // before it writes over that program's party.
  [[noreturn]] void anotherProgramWroteDuringTheSave(const SpanBytes& readBack) {
    const bool partyOurs = sameBlock(readBack, m_wanted);
    if (partyOurs) m_state.Party = decodePartyBlock(readBack.block());
    BlockOnDisk& known = *m_state.LastRead;
    known.bytes = readBack.blockCopy();
    known.inFile = m_wanted.blockCopy();
    known.partlyWritten = false;
    failWith(StateFileErrc::WrittenDuringSave, writtenDuringSaveReason(partyOurs));
  }

  const BusyPointer m_busy;
  EditorState& m_state;
  // A copy: the caller's path may be LastRead's own, which a successful save replaces.
  const std::filesystem::path m_path;
  const BlockOnDisk m_known;  // LastRead as it was when this save began
  const IfChangedOnDisk m_ifChanged;
  const bool m_moneySwitchOn;
  FileSystem& m_files;
  const std::unique_ptr<OpenFile> m_file;

  // The file as the pre-read found it, from its first byte (see readWhatIsThere), and once the
  // save succeeded with what it wrote there.
  std::vector<std::uint8_t> m_fileBytes;
  std::uint64_t m_fileLength = 0;
  bool m_readWhole = false;
  bool m_wantsStampLeft = false;
  std::optional<FileStamp> m_stampLeft;
  PartyPlace m_place;
  const ContainerFormat* m_container = nullptr;  // a compressed state, written as a new file
  DecodedState m_decoded;
  SpanBytes m_left;  // what a save that succeeded left in the file
  bool m_saved = false;

  SpanBytes m_before;  // what the file held just before this save (the pre-read)
  SpanBytes m_wanted;  // what this save means the file to hold
  SpanBytes m_landed;  // what the file holds as far as the editor knows, write by write
  bool m_moneyInReach = false;
  bool m_moneyOurs = false;  // the money on disk is what an unconfirmed write of ours left
  bool m_beforePartlyWritten = false;
  bool m_writesMoney = false;
  MoneyBytes m_moneyBaseline{};
};

std::error_code stateFileCode(const std::error_code& code) {
  return code.category() == formatCategory() ? std::error_code(StateFileErrc::NotGenecystState)
                                             : code;
}

StateFileHost& quietHost() {
  static StateFileHost host;
  return host;
}

StateFileError::StateFileError(FileAction action, std::filesystem::path path, std::error_code code,
                               std::string reason)
    : std::runtime_error(messageFor(action, path, reason.empty() ? reasonText(code) : reason)),
      m_action(action),
      m_path(std::move(path)),
      m_code(code),
      m_reason(reason.empty() ? reasonText(code) : std::move(reason)) {}

void LoadState(EditorState& state, const std::filesystem::path& path, StateFileHost& host,
               FileSystem& files, StateFingerprint* seen) {
  if (path.empty()) return;
  const BusyPointer busy(host);

  // Nothing of the state changes until the whole load has succeeded: a failed load keeps the
  // party, with its unsaved edits, and the file it came from, so Save still goes there.
  const std::unique_ptr<OpenFile> file = openFile(FileAction::Load, files, path, OpenMode::Read);
  // One read from the first byte: the first bytes say which emulator wrote the state and where
  // its party lies. Of a file of another layout the player needs to hear what it is, not its
  // length. For the Genecyst layout the same read takes the block and the money, which the follow
  // of the file compares. Only the bytes the read gives are looked at, so the buffer is not
  // cleared first.
  std::uint64_t length = 0;
  if (const std::error_code code = file->size(length)) fail(FileAction::Load, path, code);
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(FirstReadLength);
  const std::span<std::uint8_t> head(buffer.get(), FirstReadLength);
  std::size_t got = 0;
  if (const std::error_code code = file->readAt(0, head, got)) fail(FileAction::Load, path, code);
  const PartySearch search = findParty(head.first(got), length, *file);
  if (search.container != nullptr) {
    const OpenedContainer opened = openContainer(*search.container, length, *file);
    if (opened.code) fail(FileAction::Load, path, stateFileCode(opened.code), opened.reason);
    if (const std::error_code code = file->close()) fail(FileAction::Load, path, code);
    if (seen != nullptr) *seen = fingerprintOf(length, opened.fileBytes, opened.span);
    PartyBlockBytes block;
    std::copy_n(opened.span.begin(), block.size(), block.begin());
    state.Party = decodePartyBlock(block);
    state.Loaded = 1;
    state.LastRead = BlockOnDisk::asRead(path, block);
    return;
  }
  if (!search.place) fail(FileAction::Load, path, stateFileCode(search.code), search.reason);
  const PartyPlace place = *search.place;
  const std::size_t spanLength = spanBytesHeld(place, length);
  std::array<std::uint8_t, PartySpanLength> span{};
  std::size_t gotSpan = 0;
  // A first read that ended before the file's end found a file cut since it was opened.
  if (place.spanOffset < got || got < std::min<std::uint64_t>(length, FirstReadLength)) {
    gotSpan = place.spanOffset < got
                  ? std::min(spanLength, got - static_cast<std::size_t>(place.spanOffset))
                  : 0;
    std::copy_n(head.begin() + static_cast<std::ptrdiff_t>(place.spanOffset), gotSpan,
                span.begin());
  } else if (const std::error_code code =
                 file->readAt(place.spanOffset, std::span(span).first(spanLength), gotSpan)) {
    fail(FileAction::Load, path, code);
  }
  if (gotSpan < PartyBlockSize)
    fail(FileAction::Load, path, StateFileErrc::FileTooShort,
         tooShortReason(std::min<std::uint64_t>({length, got, place.spanOffset + gotSpan}),
                        place.spanOffset + PartyBlockSize, "the party"));
  if (const std::error_code code = file->close()) fail(FileAction::Load, path, code);
  const std::span<std::uint8_t> held = std::span(span).first(gotSpan);
  toRamOrder(place.order, held);
  if (seen != nullptr) *seen = fingerprintOf(length, head.first(got), held);
  PartyBlockBytes block;
  std::copy_n(span.begin(), block.size(), block.begin());

  state.Party = decodePartyBlock(block);
  state.Loaded = 1;
  state.LastRead = BlockOnDisk::asRead(path, block);
}

StateSave::StateSave(OpenOnly, EditorState& state, const std::filesystem::path& path,
                     IfChangedOnDisk ifChanged, StateFileHost& host, FileSystem& files) {
  m_steps = std::make_unique<Steps>(state, path, ifChanged, host, files);
}

void StateSave::read(std::uint64_t wholeUpTo, std::vector<std::uint8_t> buffer) {
  m_steps->read(wholeUpTo, std::move(buffer));
}

std::uint64_t StateSave::lengthAtOpen() const { return m_steps->lengthAtOpen(); }

std::optional<FileStamp> StateSave::stamp() const { return m_steps->stamp(); }

void StateSave::stampWhenDone() { m_steps->stampWhenDone(); }

std::optional<FileStamp> StateSave::stampLeft() const { return m_steps->stampLeft(); }

StateSave::StateSave(EditorState& state, const std::filesystem::path& path,
                     IfChangedOnDisk ifChanged, StateFileHost& host, FileSystem& files,
                     std::uint64_t wholeUpTo, std::vector<std::uint8_t> buffer) {
  m_steps = std::make_unique<Steps>(state, path, ifChanged, host, files);
  m_steps->read(wholeUpTo, std::move(buffer));
}

StateSave::~StateSave() = default;

std::uint64_t StateSave::fileLength() const { return m_steps->fileLength(); }

std::span<const std::uint8_t> StateSave::fileBytes() const { return m_steps->fileBytes(); }

void StateSave::write() { m_steps->write(); }

std::vector<std::uint8_t> StateSave::takeBuffer() { return m_steps->takeFileBytes(); }

bool StateSave::readWhole() const { return m_steps->readWhole(); }

bool StateSave::stillAsRead() const { return m_steps->stillAsRead(); }

StateFingerprint StateSave::fingerprint() const { return m_steps->fingerprint(); }

void SaveState(EditorState& state, const std::filesystem::path& path, IfChangedOnDisk ifChanged,
               StateFileHost& host, FileSystem& files) {
  if (path.empty()) return;
  StateSave(state, path, ifChanged, host, files).write();
}

}  // namespace varnok
