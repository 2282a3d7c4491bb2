#include "state_file.h"

#include <memory>
#include <span>
#include <utility>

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

// Reads the whole block. On a short read the buffer keeps what was read and the rest stays zero.
std::size_t readBlock(FileAction action, const std::filesystem::path& path, OpenFile& file,
                      PartyBlockBytes& block) {
  std::size_t got = 0;
  if (const std::error_code code = file.readAt(PartyBlockOffset, block, got))
    fail(action, path, code);
  return got;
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
  state.LastRead = BlockOnDisk{path, block, std::nullopt};

  closeFile(FileAction::Load, path, *file);
}

void SaveState(EditorState& state, const std::filesystem::path& path, IfChangedOnDisk ifChanged,
               StateFileHost& host, FileSystem& files) {
  if (path.empty()) return;
  const BusyPointer busy(host);

  // Only the file the party came from may receive it: after a failed load the party in memory
  // belongs to no file, or to another one.
  if (!state.LastRead || state.LastRead->path != path)
    fail(FileAction::Save, path, StateFileErrc::NotReadFromThisFile);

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

  // The emulator may have saved its state again since the party was read; writing now would
  // put back characters the player has since changed in the game.
  if (ifChanged == IfChangedOnDisk::Refuse) {
    PartyBlockBytes onDisk{};
    readBlock(FileAction::Save, path, *file, onDisk);
    const auto& unconfirmed = state.LastRead->unconfirmedWrite;
    if (onDisk != state.LastRead->bytes && !(unconfirmed && onDisk == *unconfirmed))
      fail(FileAction::Save, path, StateFileErrc::ChangedOnDisk);
  }

  const PartyBlockBytes block = encodePartyBlock(state.Party);
  state.LastRead->unconfirmedWrite = block;
  if (const std::error_code code = file->writeAt(PartyBlockOffset, block))
    fail(FileAction::Save, path, code);
  if (writeMoney) {
    if (const std::error_code code = file->writeAt(MoneyOffset, MaxMoneyBytes))
      fail(FileAction::Save, path, code);
  }
  if (const std::error_code code = file->flush()) fail(FileAction::Save, path, code);
  closeFile(FileAction::Save, path, *file);
  state.LastRead = BlockOnDisk{path, block, std::nullopt};

  // Read the block back, so the party in memory is what the file now holds (names pass through
  // the code page once more). A failure here leaves the party as written.
  try {
    const std::unique_ptr<OpenFile> reread =
        openFile(FileAction::Save, files, path, OpenMode::Read);
    PartyBlockBytes readBack{};
    if (readBlock(FileAction::Save, path, *reread, readBack) < readBack.size())
      fail(FileAction::Save, path, StateFileErrc::FileTooShort);
    state.Party = decodePartyBlock(readBack);
    state.Loaded = 1;
    state.LastRead = BlockOnDisk{path, readBack, std::nullopt};
    closeFile(FileAction::Save, path, *reread);
  } catch (const StateFileError& error) {
    fail(FileAction::Save, path, error.code(),
         "the party was saved, but reading it back failed: " + error.reason());
  }
}

}  // namespace varnok
