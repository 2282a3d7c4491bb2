#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace varnok {

// Where the party lives in a Genecyst save state of Varnok. Nothing else in the file is read.
inline constexpr std::size_t PartyBlockOffset = 68'728;  // 0x10C78
inline constexpr std::size_t CharacterCount = 30;
inline constexpr std::size_t RecordSize = 56;
inline constexpr std::size_t PartyBlockSize = CharacterCount * RecordSize;
inline constexpr std::size_t PartyBlockEnd = PartyBlockOffset + PartyBlockSize;  // 70,408
inline constexpr std::size_t MoneyOffset = 72'312;                               // 0x11A78
inline constexpr std::size_t NameLength = 8;

// 999,999 read most significant byte first: the game's money ceiling.
inline constexpr std::array<std::uint8_t, 4> MaxMoneyBytes{0x00, 0x0F, 0x42, 0x3F};
inline constexpr std::size_t MoneyEnd = MoneyOffset + MaxMoneyBytes.size();  // 72,316

static_assert(PartyBlockSize == 1'680);
static_assert(PartyBlockEnd == 70'408);
static_assert(PartyBlockEnd <= MoneyOffset, "the money bytes lie after the party block");
static_assert(MoneyEnd == 72'316);

// One character as the editor holds it. Name is text of exactly NameLength characters (NUL is
// a character like any other); every other member is its raw bytes. The opaque members are
// named by their offset in the record and are never interpreted: they go back to the file as
// they came. The three opaque bytes between the item codes are kept apart from the codes
// themselves so that Item can be indexed 0 to 3.
struct CharacterRecord {
  std::u16string Name = std::u16string(NameLength, u'\0');
  std::array<std::uint8_t, 2> Opaque8{};
  std::uint8_t Class = 0;
  std::uint8_t Level = 0;
  std::uint8_t Opaque12 = 0;
  std::uint8_t HPL = 0;
  std::uint8_t Opaque14 = 0;
  std::uint8_t HPR = 0;
  std::uint8_t MPL = 0;
  std::uint8_t MPR = 0;
  std::uint8_t ATTL = 0;
  std::uint8_t ATTR = 0;
  std::uint8_t DEFL = 0;
  std::uint8_t DEFR = 0;
  std::uint8_t AGIL = 0;
  std::uint8_t AGIR = 0;
  std::uint8_t MOVL = 0;
  std::uint8_t MOVR = 0;
  std::array<std::uint8_t, 4> Opaque26{};
  std::array<std::uint8_t, 2> Opaque30{};
  std::uint8_t Opaque32 = 0;
  std::array<std::uint8_t, 4> Item{};         // at 33, 35, 37 and 39
  std::array<std::uint8_t, 3> ItemSpacers{};  // the opaque bytes at 34, 36 and 38
  std::array<std::uint8_t, 4> Magic{};        // at 40 to 43
  std::uint8_t Ailments = 0;
  std::array<std::uint8_t, 4> Opaque45{};
  std::array<std::uint8_t, 4> Opaque49{};
  std::array<std::uint8_t, 2> Opaque53{};
  std::uint8_t Opaque55 = 0;

  friend bool operator==(const CharacterRecord&, const CharacterRecord&) = default;
};

// One entry of the record layout: which member sits where in the 56 bytes. The name is text and
// goes through the name codec; every other member is copied byte for byte through its accessor.
struct MemberLayout {
  std::size_t offset;
  std::size_t width;
  std::span<std::uint8_t> (*bytes)(CharacterRecord&);                   // null for Name
  std::span<const std::uint8_t> (*constBytes)(const CharacterRecord&);  // null for Name
};

namespace layout_detail {

template <auto Member>
constexpr MemberLayout byteMember(std::size_t offset) {
  return {offset, 1, [](CharacterRecord& r) { return std::span<std::uint8_t>(&(r.*Member), 1); },
          [](const CharacterRecord& r) { return std::span<const std::uint8_t>(&(r.*Member), 1); }};
}

template <auto Member>
constexpr MemberLayout bytesMember(std::size_t offset) {
  using Array = std::remove_cvref_t<decltype(std::declval<CharacterRecord>().*Member)>;
  return {offset, std::tuple_size_v<Array>,
          [](CharacterRecord& r) { return std::span<std::uint8_t>(r.*Member); },
          [](const CharacterRecord& r) { return std::span<const std::uint8_t>(r.*Member); }};
}

template <auto Member, std::size_t Index>
constexpr MemberLayout elementMember(std::size_t offset) {
  return {offset, 1,
          [](CharacterRecord& r) { return std::span<std::uint8_t>(&(r.*Member)[Index], 1); },
          [](const CharacterRecord& r) {
            return std::span<const std::uint8_t>(&(r.*Member)[Index], 1);
          }};
}

}  // namespace layout_detail

// The record as it lies in the file: 37 members, back to back, no fill bytes. The 32-bit members
// at 26, 45 and 49 are deliberately unaligned, which is why nothing here is a packed struct.
inline constexpr std::array<MemberLayout, 37> RecordLayout = [] {
  using namespace layout_detail;
  using R = CharacterRecord;
  // Kept as one member to a line.
  // clang-format off
  return std::array<MemberLayout, 37>{{
      {0, NameLength, nullptr, nullptr},  // Name
      bytesMember<&R::Opaque8>(8),
      byteMember<&R::Class>(10),
      byteMember<&R::Level>(11),
      byteMember<&R::Opaque12>(12),
      byteMember<&R::HPL>(13),
      byteMember<&R::Opaque14>(14),
      byteMember<&R::HPR>(15),
      byteMember<&R::MPL>(16),
      byteMember<&R::MPR>(17),
      byteMember<&R::ATTL>(18),
      byteMember<&R::ATTR>(19),
      byteMember<&R::DEFL>(20),
      byteMember<&R::DEFR>(21),
      byteMember<&R::AGIL>(22),
      byteMember<&R::AGIR>(23),
      byteMember<&R::MOVL>(24),
      byteMember<&R::MOVR>(25),
      bytesMember<&R::Opaque26>(26),
      bytesMember<&R::Opaque30>(30),
      byteMember<&R::Opaque32>(32),
      elementMember<&R::Item, 0>(33),
      elementMember<&R::ItemSpacers, 0>(34),
      elementMember<&R::Item, 1>(35),
      elementMember<&R::ItemSpacers, 1>(36),
      elementMember<&R::Item, 2>(37),
      elementMember<&R::ItemSpacers, 2>(38),
      elementMember<&R::Item, 3>(39),
      elementMember<&R::Magic, 0>(40),
      elementMember<&R::Magic, 1>(41),
      elementMember<&R::Magic, 2>(42),
      elementMember<&R::Magic, 3>(43),
      byteMember<&R::Ailments>(44),
      bytesMember<&R::Opaque45>(45),
      bytesMember<&R::Opaque49>(49),
      bytesMember<&R::Opaque53>(53),
      byteMember<&R::Opaque55>(55),
  }};
  // clang-format on
}();

constexpr bool layoutIsGapless() {
  std::size_t next = 0;
  for (const MemberLayout& m : RecordLayout) {
    if (m.offset != next) return false;
    next += m.width;
  }
  return next == RecordSize;
}
static_assert(layoutIsGapless(), "members follow one another with no gap and fill 56 bytes");

using RecordBytes = std::array<std::uint8_t, RecordSize>;
using PartyBlockBytes = std::array<std::uint8_t, PartyBlockSize>;

// Byte offset in the file of a member of character n (1 to 30).
constexpr std::size_t fileOffset(std::size_t character, std::size_t memberOffset) {
  return PartyBlockOffset + (character - 1) * RecordSize + memberOffset;
}
static_assert(fileOffset(30, RecordSize) == PartyBlockEnd);

CharacterRecord decodeRecord(std::span<const std::uint8_t, RecordSize> bytes);
RecordBytes encodeRecord(const CharacterRecord& record);

}  // namespace varnok
