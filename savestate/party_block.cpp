#include "party_block.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "name_codec.h"

namespace varnok {

namespace {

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

CharacterRecord decodeRecord(std::span<const std::uint8_t, RecordSize> bytes) {
  CharacterRecord record;
  for (const MemberLayout& member : RecordLayout) {
    const auto source = bytes.subspan(member.offset, member.width);
    if (member.bytes == nullptr)
      record.Name = decodeName(source.first<NameLength>());
    else
      std::ranges::copy(source, member.bytes(record).begin());
  }
  return record;
}

RecordBytes encodeRecord(const CharacterRecord& record) {
  RecordBytes bytes{};
  for (const MemberLayout& member : RecordLayout) {
    const auto target = std::span(bytes).subspan(member.offset, member.width);
    if (member.constBytes == nullptr)
      std::ranges::copy(encodeName(record.Name), target.begin());
    else
      std::ranges::copy(member.constBytes(record), target.begin());
  }
  return bytes;
}

PartyBlock decodePartyBlock(std::span<const std::uint8_t, PartyBlockSize> bytes) {
  PartyBlock party;
  for (std::size_t n = 1; n <= CharacterCount; ++n)
    party[n] = decodeRecord(bytes.subspan((n - 1) * RecordSize).first<RecordSize>());
  return party;
}

PartyBlockBytes encodePartyBlock(const PartyBlock& party) {
  PartyBlockBytes bytes{};
  for (std::size_t n = 1; n <= CharacterCount; ++n)
    std::ranges::copy(encodeRecord(party[n]), bytes.begin() + static_cast<std::ptrdiff_t>((n - 1) * RecordSize));
  return bytes;
}

}  // namespace varnok
