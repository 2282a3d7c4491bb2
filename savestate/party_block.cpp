/*
 * Converts the party between the game's block of fixed-size records and CharacterRecord objects.
 * The name goes through the name codec, while the other members are copied as raw bytes to and
 * from the places RecordLayout gives. The block functions repeat this for each record in order,
 * with no gap between records.
 */
#include "party_block.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "name_codec.h"

namespace varnok {

namespace {

// Maps 1 to 30 onto 0 to 29. The check must come before the subtraction, as 0 would wrap to a huge
// index.
std::size_t recordIndex(std::size_t character) {
  if (character < 1 || character > CharacterCount)
    throw std::out_of_range("character number " + std::to_string(character) +
                            " is outside 1 to 30");
  return character - 1;
}

}  // namespace

CharacterRecord& PartyBlock::operator[](std::size_t character) {
  return m_records[recordIndex(character)];
}

const CharacterRecord& PartyBlock::operator[](std::size_t character) const {
  return m_records[recordIndex(character)];
}

namespace {

// Each member's accessor is a constant of the layout table, so walking the table member by
// member at compile time leaves plain byte copies: no call through a pointer per member.
template <std::size_t... Members>
void copyIn(CharacterRecord& record, std::span<const std::uint8_t, RecordSize> bytes,
            std::index_sequence<Members...>) {
  (
      [&] {
        // constexpr, so that offset and width can serve as template arguments below; an entry that
        // ran past the record would then fail to compile. A member with a null accessor, such as
        // the name, is skipped.
        constexpr MemberLayout member = RecordLayout[Members];
        if constexpr (member.bytes != nullptr) {
          const auto source = bytes.subspan<member.offset, member.width>();
          std::ranges::copy(source, member.bytes(record).begin());
        }
      }(),
      ...);
}

template <std::size_t... Members>
void copyOut(const CharacterRecord& record, RecordBytes& bytes, std::index_sequence<Members...>) {
  (
      [&] {
        constexpr MemberLayout member = RecordLayout[Members];
        if constexpr (member.constBytes != nullptr)
          std::ranges::copy(member.constBytes(record), bytes.begin() + member.offset);
      }(),
      ...);
}

// decodeRecord and encodeRecord put the name at the record's start without consulting the table,
// which holds only while this assertion does.
constexpr std::size_t NameMember = 0;
static_assert(RecordLayout[NameMember].bytes == nullptr && RecordLayout[NameMember].offset == 0,
              "the name is the layout's first member and the only one through the name codec");

}  // namespace

CharacterRecord decodeRecord(std::span<const std::uint8_t, RecordSize> bytes) {
  // The name is made once, straight into the record.
  CharacterRecord record{decodeName(bytes.first<NameLength>())};
  copyIn(record, bytes, std::make_index_sequence<RecordLayout.size()>());
  return record;
}

RecordBytes encodeRecord(const CharacterRecord& record) {
  // Zeroed first, so a byte that no layout entry covers is written as 0.
  RecordBytes bytes{};
  std::ranges::copy(encodeName(record.Name), bytes.begin());
  copyOut(record, bytes, std::make_index_sequence<RecordLayout.size()>());
  return bytes;
}

PartyBlock decodePartyBlock(std::span<const std::uint8_t, PartyBlockSize> bytes) {
  // Index runs from 0, so character 2 is read from offset RecordSize.
  return PartyBlock([&]<std::size_t... Index>(std::index_sequence<Index...>) {
    return std::array<CharacterRecord, CharacterCount>{
        decodeRecord(bytes.subspan<Index * RecordSize, RecordSize>())...};
  }(std::make_index_sequence<CharacterCount>()));
}

PartyBlockBytes encodePartyBlock(const PartyBlock& party) {
  PartyBlockBytes bytes{};
  auto at = bytes.begin();
  // out is the position just after the copied record, where the next one begins.
  for (const CharacterRecord& record : party) at = std::ranges::copy(encodeRecord(record), at).out;
  return bytes;
}

}  // namespace varnok
