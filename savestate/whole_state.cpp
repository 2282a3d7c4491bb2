/*
 * Reads a state file into memory and decodes its party and money. findParty picks one of two
 * routes: a container that must be opened first, or a place in the file whose bytes are copied out
 * and put in RAM order. Both routes fill the same span, from which party and money are then
 * decoded. A failed check throws through refuse, so the caller gets no half-filled state.
 */
#include "whole_state.h"

#include <array>

#include "state_layout.h"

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

// from is the state offset of bytes[0]. Testing it against MoneyOffset first keeps the unsigned
// subtraction from wrapping. Each step shifts the sum up one byte: 01, 86, A0 (hex) give 100,000.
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
  // For a length of 100 the buffer holds 101 bytes, so a got of 101 means growth. A file that
  // shrank gives a smaller got and is taken at that size.
  if (got > length) refuse(path, StateFileErrc::KeptChanging, "the file grew while it was read");
  state.bytes.resize(got);
  // The party where the state's own format keeps it, as a load finds it.
  std::array<std::uint8_t, PartySpanLength> span{};
  // Counts the bytes of span that came from the state; those past it stay zero.
  std::size_t held = 0;
  const PartySearch search = findParty(state.bytes, got, *file);
  if (search.container != nullptr) {
    OpenedContainer opened = openContainer(*search.container, got, *file, state.bytes);
    if (opened.code) refuse(path, stateFileCode(opened.code), opened.reason);
    state.bytes = std::move(opened.fileBytes);
    span = opened.span;
    held = span.size();
  } else if (search.place) {
    held = spanBytesHeld(*search.place, got);
    // Only the party block is required here. A file that ends between party and money is accepted,
    // and its money stays empty.
    if (held < PartyBlockSize)
      refuse(path, StateFileErrc::FileTooShort,
             "the file is " + withThousands(got) + " bytes long, but the party needs " +
                 withThousands(search.place->spanOffset + PartyBlockSize) + " bytes");
    std::copy_n(state.bytes.begin() + static_cast<std::ptrdiff_t>(search.place->spanOffset), held,
                span.begin());
    // Only the copy is reordered; state.bytes keeps the file's own order.
    toRamOrder(search.place->order, std::span(span).first(held));
  } else {
    refuse(path, stateFileCode(search.code), search.reason);
  }
  if (const std::error_code code = file->close()) refuse(path, code);
  state.party =
      decodePartyBlock(std::span<const std::uint8_t, PartyBlockSize>(span.data(), PartyBlockSize));
  // span starts at PartyBlockOffset, hence the second argument. Passing all of span would turn
  // missing money bytes into zeros instead of no value.
  state.money = moneyOf(std::span(span).first(held), PartyBlockOffset);
  return state;
}

}  // namespace varnok
