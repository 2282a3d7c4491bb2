#include "state_file.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace varnok {

namespace {

std::string withThousands(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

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
    else if (mode == OpenMode::ReadWrite && (code == std::errc::permission_denied ||
                                             code == std::errc::read_only_file_system ||
                                             code == std::errc::operation_not_permitted))
      reason = "the file cannot be written (" + reasonText(code) + ")";
    fail(action, path, code, std::move(reason));
  }
  return file;
}

void closeFile(FileAction action, const std::filesystem::path& path, OpenFile& file) {
  if (const std::error_code code = file.close()) fail(action, path, code);
}

// The bytes between the start of the block and the end of the money: one read takes the block
// and, with the money switch on, the money bytes too.
constexpr std::size_t SaveSpan = MoneyEnd - PartyBlockOffset;
using SpanBytes = std::array<std::uint8_t, SaveSpan>;
constexpr std::size_t MoneyInSpan = MoneyOffset - PartyBlockOffset;

// A range of the span, as offsets from the start of the block.
struct Range {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool empty() const { return begin >= end; }
  void cover(std::size_t from, std::size_t to) {
    if (from >= to) return;
    if (empty()) {
      begin = from;
      end = to;
    } else {
      begin = std::min(begin, from);
      end = std::max(end, to);
    }
  }
};

// Writes span[range] at its place in the file and copies what landed into onDisk, which so
// always holds what the editor's writes have left in the file.
std::error_code writeRange(OpenFile& file, const SpanBytes& span, Range range, SpanBytes& onDisk) {
  std::size_t landed = 0;
  const auto data = std::span<const std::uint8_t>(span).subspan(range.begin, range.end - range.begin);
  const std::error_code code = file.writeAt(PartyBlockOffset + range.begin, data, landed);
  std::copy_n(span.begin() + static_cast<std::ptrdiff_t>(range.begin), landed,
              onDisk.begin() + static_cast<std::ptrdiff_t>(range.begin));
  return code;
}

PartyBlockBytes blockOf(const SpanBytes& span) {
  PartyBlockBytes block{};
  std::copy_n(span.begin(), PartyBlockSize, block.begin());
  return block;
}

}  // namespace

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
               FileSystem& files) {
  if (path.empty()) return;
  const BusyPointer busy(host);

  // Whatever happens from here on, the party in memory no longer matches a file a save could
  // go to until this load succeeds.
  state.LastRead.reset();
  const std::unique_ptr<OpenFile> file = openFile(FileAction::Load, files, path, OpenMode::Read);

  // The party is cleared and then holds whatever the read filled, even when the read fails.
  PartyBlockBytes block{};
  std::size_t got = 0;
  const std::error_code readError = file->readAt(PartyBlockOffset, block, got);
  state.Party = decodePartyBlock(block);
  if (readError) fail(FileAction::Load, path, readError);
  if (got < block.size()) {
    std::uint64_t length = PartyBlockOffset + got;
    if (got == 0) file->size(length);  // only for the message; its own failure changes nothing
    fail(FileAction::Load, path, StateFileErrc::FileTooShort,
         tooShortReason(length, PartyBlockEnd, "the party"));
  }
  state.Loaded = 1;

  // A load reported as failed gives no file to save to, even when only the close failed.
  closeFile(FileAction::Load, path, *file);
  state.LastRead = BlockOnDisk{path, block, std::nullopt};
}

void SaveState(EditorState& state, const std::filesystem::path& path, IfChangedOnDisk ifChanged,
               StateFileHost& host, FileSystem& files) {
  if (path.empty()) return;
  const BusyPointer busy(host);

  // Only the file the party came from may receive it: after a failed load the party in memory
  // belongs to no file, or to another one.
  if (!state.LastRead || state.LastRead->path != path)
    fail(FileAction::Save, path, StateFileErrc::NotReadFromThisFile);
  const BlockOnDisk lastRead = *state.LastRead;

  const std::unique_ptr<OpenFile> file =
      openFile(FileAction::Save, files, path, OpenMode::ReadWrite);

  // Nothing is written to a file that ends before the bytes it would receive: writing there would
  // lengthen the file and leave a gap of zeros that the emulator never wrote.
  const bool writeMoney = host.moneySwitchOn();
  std::uint64_t length = 0;
  if (const std::error_code code = file->size(length)) fail(FileAction::Save, path, code);
  const std::uint64_t needed = writeMoney ? MoneyEnd : PartyBlockEnd;
  if (length < needed)
    fail(FileAction::Save, path, StateFileErrc::FileTooShort,
         tooShortReason(length, needed,
                        writeMoney ? "the party with the money switch on" : "the party"));

  // What the file holds now, read before any byte is written: the block, to see whether another
  // program changed it, and with the money bytes everything a failed write must put back.
  SpanBytes onDisk{};
  const std::size_t spanLength = writeMoney ? SaveSpan : PartyBlockSize;
  std::size_t got = 0;
  if (const std::error_code code =
          file->readAt(PartyBlockOffset, std::span(onDisk).first(spanLength), got))
    fail(FileAction::Save, path, code);
  if (got < spanLength)
    fail(FileAction::Save, path, StateFileErrc::FileTooShort,
         tooShortReason(PartyBlockOffset + got, needed, "the party"));

  // The emulator may have saved its state again since the party was read; writing now would
  // put back characters the player has since changed in the game. A byte this editor was
  // writing in a save that failed is its own, not another program's.
  if (ifChanged == IfChangedOnDisk::Refuse) {
    const auto& unconfirmed = lastRead.unconfirmedWrite;
    for (std::size_t i = 0; i < PartyBlockSize; ++i)
      if (onDisk[i] != lastRead.bytes[i] && !(unconfirmed && onDisk[i] == (*unconfirmed)[i]))
        fail(FileAction::Save, path, StateFileErrc::ChangedOnDisk);
  }

  // What a failed write puts back: the party as last read (which also undoes what an earlier
  // failed save of this editor left), or, when told to overwrite another program's change, what
  // the file held a moment ago.
  SpanBytes old = onDisk;
  if (ifChanged == IfChangedOnDisk::Refuse)
    std::copy(lastRead.bytes.begin(), lastRead.bytes.end(), old.begin());
  SpanBytes wanted = onDisk;
  const PartyBlockBytes block = encodePartyBlock(state.Party);
  std::copy(block.begin(), block.end(), wanted.begin());
  if (writeMoney)
    std::copy(MaxMoneyBytes.begin(), MaxMoneyBytes.end(), wanted.begin() + MoneyInSpan);

  // One write for the block and one for the money, as few as two separate places allow.
  SpanBytes inFile = onDisk;
  std::vector<Range> writes{{0, PartyBlockSize}};
  if (writeMoney) writes.push_back({MoneyInSpan, SaveSpan});
  for (const Range& range : writes) {
    const std::error_code code = writeRange(*file, wanted, range, inFile);
    if (!code) continue;

    // A write stopped part way leaves a block that is neither the old party nor the new one:
    // write the old bytes back over everything that now differs from them.
    Range changed;
    for (std::size_t i = 0; i < spanLength; ++i)
      if (inFile[i] != old[i]) changed.cover(i, i + 1);
    if (inFile == onDisk && !changed.empty()) changed = {};  // nothing of this save landed
    std::error_code putBackError;
    Range blockPart{changed.begin, std::min(changed.end, PartyBlockSize)};
    Range moneyPart{std::max(changed.begin, MoneyInSpan), changed.end};
    for (const Range& part : {blockPart, moneyPart})
      if (!part.empty() && !putBackError) putBackError = writeRange(*file, old, part, inFile);

    // LastRead still names the party last read; only what this editor may have left in the
    // file changes.
    std::string reason = code.message();
    if (changed.empty()) {
      reason += "; the file was not changed";
    } else if (!putBackError) {
      reason += "; the bytes already written were put back, so the file holds the party as it "
                "was before the save";
      if (blockOf(old) == lastRead.bytes) state.LastRead->unconfirmedWrite.reset();
    } else {
      reason += ", and putting the old bytes back failed too (" + putBackError.message() +
                "); the file holds a party partly written, which a new save will complete";
      state.LastRead->unconfirmedWrite = blockOf(inFile);
    }
    fail(FileAction::Save, path, code, std::move(reason));
  }

  // From here the file holds the new block, though a failed flush or close leaves open whether
  // it reached the device.
  state.LastRead->unconfirmedWrite = block;
  if (const std::error_code code = file->flush())
    fail(FileAction::Save, path, code,
         code.message() + "; the party was written, but it may not have reached the disk");

  // Read the block back through the same descriptor, so the party in memory is what the file now
  // holds (names pass through the code page once more).
  PartyBlockBytes readBack{};
  got = 0;
  const std::error_code readError = file->readAt(PartyBlockOffset, readBack, got);
  if (readError || got < readBack.size()) {
    state.LastRead = BlockOnDisk{path, block, std::nullopt};
    fail(FileAction::Save, path, readError ? readError : StateFileErrc::FileTooShort,
         "the party was saved, but reading it back failed: " +
             (readError ? readError.message()
                        : make_error_code(StateFileErrc::FileTooShort).message()));
  }
  closeFile(FileAction::Save, path, *file);
  state.Party = decodePartyBlock(readBack);
  state.Loaded = 1;
  state.LastRead = BlockOnDisk{path, readBack, std::nullopt};
}

}  // namespace varnok
