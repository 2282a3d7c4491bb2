#include "whole_state.h"

#include <memory>
#include <span>
#include <string>

#include "backups.h"
#include "state_file.h"
#include "state_format.h"
#include "thousands.h"

namespace varnok {

namespace {

[[noreturn]] void refuse(const std::filesystem::path& path, std::error_code code,
                         std::string reason = {}) {
  throw StateFileError(FileAction::Load, path, code, std::move(reason));
}

}  // namespace

std::optional<std::uint32_t> moneyOf(std::span<const std::uint8_t> bytes, std::size_t from) {
  if (from > MoneyOffset || bytes.size() < MoneyEnd - from) return std::nullopt;
  std::uint32_t money = 0;
  for (std::size_t i = MoneyOffset; i < MoneyEnd; ++i) money = (money << 8) | bytes[i - from];
  return money;
}

WholeState readWholeState(const std::filesystem::path& path, FileSystem& files) {
  std::unique_ptr<OpenFile> file;
  if (const std::error_code code = files.open(path, OpenMode::Read, file))
    refuse(path, code,
           code == std::errc::no_such_file_or_directory ? "the file does not exist" : "");
  std::uint64_t length = 0;
  if (const std::error_code code = file->size(length)) refuse(path, code);
  // A disk image picked by mistake is not read into memory to be refused.
  if (length > MaxBackupBytes)
    refuse(path, StateFileErrc::NotGenecystState,
           "the file is " + withThousands(length) + " bytes long, far more than a state (at most " +
               withThousands(MaxBackupBytes) + " bytes are read)");
  WholeState state;
  // One byte more than the length: a file that grew meanwhile is read to its new end, or refused.
  state.bytes.resize(static_cast<std::size_t>(length) + 1);
  std::size_t got = 0;
  if (const std::error_code code = file->readAt(0, state.bytes, got)) refuse(path, code);
  if (got > length) refuse(path, StateFileErrc::KeptChanging, "the file grew while it was read");
  state.bytes.resize(got);
  if (std::optional<std::string> refusal = formatRefusal(state.bytes))
    refuse(path, StateFileErrc::NotGenecystState, std::move(*refusal));
  if (got < PartyBlockEnd)
    refuse(path, StateFileErrc::FileTooShort,
           "the file is " + withThousands(got) + " bytes long, but the party needs " +
               withThousands(PartyBlockEnd) + " bytes");
  if (const std::error_code code = file->close()) refuse(path, code);
  state.party = decodePartyBlock(std::span<const std::uint8_t, PartyBlockSize>(
      state.bytes.data() + PartyBlockOffset, PartyBlockSize));
  state.money = moneyOf(state.bytes);
  return state;
}

}  // namespace varnok
