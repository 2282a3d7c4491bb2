// Saves after saves that failed: every sequence of a fault in a first save, another program's
// change, a fault in a second save and a clean save is checked against one small model of what
// the file must then hold and of what each message may claim about it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "savestate/state_file.h"
#include "support/state_bytes.h"
#include "support/test_names.h"

namespace varnok {
namespace {

using testing::Bytes;
using testing::NameFromWhat;
using testing::stateBytes;

constexpr std::size_t StateLength = 72'400;
constexpr MoneyBytes ForeignMoney{0x00, 0x00, 0x12, 0x34};

// What a fault does to the call it hits: fail outright (EIO; a read gets half its bytes first),
// stop half way (a short read, or a write that lands half and fails with ENOSPC), or stop half
// way with every later write failing too, so a put-back fails.
enum class Fault { Fails, HalfWay, HalfWayThenWritesFail };

struct PlannedFault {
  int call;  // counting the save's file-layer calls from 1: open, size, reads, writes, flush, close
  Fault fault;
};

std::string describe(const std::optional<PlannedFault>& fault) {
  if (!fault) return "no fault";
  constexpr std::array<const char*, 3> names{"fails", "half way", "half way, then writes fail"};
  return "call " + std::to_string(fault->call) + " " +
         names[static_cast<std::size_t>(fault->fault)];
}

// One state file in memory behind the file layer's seam, with one planned fault per save.
class MemoryFiles final : public FileSystem {
 public:
  Bytes bytes;
  std::optional<PlannedFault> planned;
  int calls = 0;
  bool writesFail = false;
  bool flushSucceeded = false;
  bool flushCalled = false;

  void startSave(std::optional<PlannedFault> fault) {
    planned = fault;
    calls = 0;
    writesFail = false;
    flushSucceeded = false;
    flushCalled = false;
  }

  std::error_code open(const std::filesystem::path&, OpenMode,
                       std::unique_ptr<OpenFile>& file) override {
    if (hit()) return io();
    file = std::make_unique<File>(*this);
    return {};
  }

 private:
  static std::error_code io() { return std::make_error_code(std::errc::io_error); }
  std::optional<Fault> hit() {
    ++calls;
    if (!planned || planned->call != calls) return std::nullopt;
    return planned->fault;
  }

  class File final : public OpenFile {
   public:
    explicit File(MemoryFiles& owner) : m_owner(owner) {}
    std::error_code size(std::uint64_t& length) override {
      if (m_owner.hit()) return io();
      length = m_owner.bytes.size();
      return {};
    }
    std::error_code readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                           std::size_t& got) override {
      const std::optional<Fault> fault = m_owner.hit();
      const std::size_t wanted = fault ? buffer.size() / 2 : buffer.size();
      const std::size_t available =
          offset < m_owner.bytes.size() ? m_owner.bytes.size() - offset : 0;
      got = std::min(wanted, available);
      std::copy_n(m_owner.bytes.begin() + static_cast<std::ptrdiff_t>(offset), got, buffer.begin());
      return fault == Fault::Fails ? io() : std::error_code{};
    }
    std::error_code writeAt(std::uint64_t offset, std::span<const std::uint8_t> data,
                            std::size_t& written) override {
      written = 0;
      const std::optional<Fault> fault = m_owner.hit();
      const std::uint64_t end = offset + data.size();
      const bool inBlock = offset >= PartyBlockOffset && end <= PartyBlockEnd;
      const bool inMoney = offset >= MoneyOffset && end <= MoneyEnd;
      EXPECT_TRUE(inBlock || inMoney) << "a write outside the two regions at " << offset;
      if (m_owner.writesFail || fault == Fault::Fails) return io();
      written = fault ? data.size() / 2 : data.size();
      std::copy_n(data.begin(), written,
                  m_owner.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
      if (fault == Fault::HalfWayThenWritesFail) m_owner.writesFail = true;
      return fault ? std::make_error_code(std::errc::no_space_on_device) : std::error_code{};
    }
    std::error_code flush() override {
      m_owner.flushCalled = true;
      if (m_owner.hit()) return io();
      m_owner.flushSucceeded = true;
      return {};
    }
    std::error_code close() override { return m_owner.hit() ? io() : std::error_code{}; }

   private:
    MemoryFiles& m_owner;
  };
};

class MoneyHost final : public StateFileHost {
 public:
  bool money = false;
  bool moneySwitchOn() const override { return money; }
};

// Another program's change between two saves.
enum class Foreign { None, Block, FirstSaveSetBack, RecordHalfOldHalfNew, Money, CutBelowBlock };

std::string describe(Foreign foreign) {
  constexpr std::array<const char*, 6> names{
      "nothing",        "another block",   "the first save's bytes set back",
      "a record mixed", "the money bytes", "a cut below the block"};
  return names[static_cast<std::size_t>(foreign)];
}

struct SaveStep {
  std::optional<PlannedFault> fault;
  bool money = false;
};

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Runs one sequence and checks every outcome. What the model keeps is only what a careful
// reader of the file would know: whether another program changed the party (or money that a
// save of the editor left unconfirmed) since the editor last wrote, and which money values are
// whole values rather than a mix.
class Sequence {
 public:
  explicit Sequence(const Bytes& original) {
    files.bytes = original;
    LoadState(state, "state.gs0", host, files);
    std::copy_n(original.begin() + PartyBlockOffset, PartyBlockSize, m_loaded.begin());
    m_wholeMoney = {money(), MaxMoneyBytes, ForeignMoney};
    firstEdits();
  }

  // Edits in both halves of the block, so half a write lands some of them and not others.
  void firstEdits() {
    state.Party[1].Level ^= 0x5A;
    state.Party[30].Ailments ^= 0x5A;
    m_edits = state.Party;
  }
  void moreEdits() {
    state.Party[15].Class ^= 0x5A;
    m_edits = state.Party;
  }

  // Saves as the window does; returns the code it failed with, or none.
  std::optional<std::error_code> save(const SaveStep& step, IfChangedOnDisk ifChanged,
                                      const std::string& where) {
    host.money = step.money;
    files.startSave(step.fault);
    const Bytes before = files.bytes;
    const bool wasPending = m_moneyPending;
    std::optional<StateFileError> error;
    try {
      SaveState(state, "state.gs0", ifChanged, host, files);
    } catch (const StateFileError& e) {
      error = e;
    }
    const std::string said = error ? error->reason() : "saved";
    lastSaid = said;
    const std::string context = where + ": " + said;
    const PartyBlockBytes wanted = encodePartyBlock(m_edits);
    const bool blockInFile = files.bytes.size() >= PartyBlockEnd;
    const bool blockWanted = blockInFile && std::equal(wanted.begin(), wanted.end(), blockBegin());
    const bool blockAsBefore =
        !blockInFile ||
        std::equal(blockBegin(), blockBegin() + PartyBlockSize, before.begin() + PartyBlockOffset);

    EXPECT_EQ(state.Party, m_edits) << context << ": the edits were lost";
    EXPECT_EQ(files.bytes.size(), before.size()) << context;

    const bool foreignSeen = m_foreignParty || m_foreignMoney;
    const bool refused = error && error->code() == StateFileErrc::ChangedOnDisk;
    const bool checked = ifChanged == IfChangedOnDisk::Refuse && reachedTheCheck(step, before);
    if (checked) {
      EXPECT_EQ(refused, foreignSeen) << context
                                      << (foreignSeen ? ": another program's change "
                                                        "was overwritten"
                                                      : ": a change of its own was "
                                                        "taken for another's");
    }

    const bool whole = error == std::nullopt || contains(said, "closing the file failed");
    if (whole) {
      EXPECT_TRUE(blockWanted) << context;
      if (step.money) {
        EXPECT_EQ(money(), MaxMoneyBytes) << context;
      }
      if (!step.money && !wasPending) {
        EXPECT_EQ(money(), moneyOf(before)) << context;
      }
      EXPECT_TRUE(m_wholeMoney.contains(money())) << context << ": the money is a mix";
    } else if (contains(said, "the party was written") || contains(said, "the party was saved")) {
      EXPECT_TRUE(blockWanted) << context;
    } else if (refused || error->code() == StateFileErrc::FileTooShort ||
               contains(said, "the file was not changed") ||
               contains(said, "as it was before the save") || !reachedTheCheck(step, before)) {
      EXPECT_EQ(files.bytes, before) << context << ": the file changed";
    }
    // A block that is neither the old one nor the new one, or money that is no whole value, is
    // named in the message.
    if (!blockWanted && !blockAsBefore) {
      EXPECT_TRUE(contains(said, "partly written")) << context;
    }
    if (blockAsBefore && !blockWanted && !contains(said, "earlier save")) {
      EXPECT_FALSE(contains(said, "a party partly written")) << context;
    }
    if (files.bytes.size() >= MoneyEnd && money() != moneyOf(before) &&
        !m_wholeMoney.contains(money())) {
      EXPECT_TRUE(contains(said, "money bytes are partly written")) << context;
    }

    if (whole) {
      m_moneyPending = false;
      m_foreignParty = m_foreignMoney = false;
    } else {
      m_moneyPending = !files.flushSucceeded && (wasPending || money() != moneyOf(before) ||
                                                 (files.flushCalled && step.money));
      if (files.flushSucceeded) m_moneyPending = false;
    }
    if (!error) return std::nullopt;
    return error->code();
  }

  void foreign(Foreign change, const PartyBlockBytes& firstSaveMeant) {
    const Bytes before = files.bytes;
    const auto block = [&](std::size_t i) -> std::uint8_t& {
      return files.bytes[PartyBlockOffset + i];
    };
    switch (change) {
      case Foreign::None:
        break;
      case Foreign::Block:
        for (std::size_t i = 0; i < RecordSize; ++i) block(9 * RecordSize + i) ^= 0xA5;
        break;
      case Foreign::FirstSaveSetBack:
        for (std::size_t i = 0; i < PartyBlockSize; ++i) block(i) = m_loaded[i];
        break;
      case Foreign::RecordHalfOldHalfNew:
        for (std::size_t i = 0; i < RecordSize; ++i)
          block(i) = i < RecordSize / 2 ? m_loaded[i] : firstSaveMeant[i];
        break;
      case Foreign::Money:
        std::copy(ForeignMoney.begin(), ForeignMoney.end(), files.bytes.begin() + MoneyOffset);
        break;
      case Foreign::CutBelowBlock:
        files.bytes.resize(PartyBlockEnd - 1);
        m_cut = true;
        return;
    }
    if (!std::equal(blockBegin(), blockBegin() + PartyBlockSize, before.begin() + PartyBlockOffset))
      m_foreignParty = true;
    if (m_moneyPending && money() != moneyOf(before)) m_foreignMoney = true;
  }

  // The clean save the window makes: refused when another program changed what the editor left,
  // then overwritten as the player asks.
  void cleanSave(bool moneyOn, const std::string& where) {
    if (m_cut) {
      const auto code = save({std::nullopt, moneyOn}, IfChangedOnDisk::Refuse, where);
      EXPECT_EQ(code, std::error_code(StateFileErrc::FileTooShort)) << where;
      return;
    }
    const auto code = save({std::nullopt, moneyOn}, IfChangedOnDisk::Refuse, where + ", clean");
    if (code == std::error_code(StateFileErrc::ChangedOnDisk)) {
      EXPECT_EQ(save({std::nullopt, moneyOn}, IfChangedOnDisk::Overwrite, where + ", overwrite"),
                std::nullopt)
          << where;
    } else {
      EXPECT_EQ(code, std::nullopt) << where;
    }
  }

  MemoryFiles files;
  MoneyHost host;
  EditorState state;
  std::string lastSaid;

 private:
  Bytes::const_iterator blockBegin() const {
    return files.bytes.begin() + static_cast<std::ptrdiff_t>(PartyBlockOffset);
  }
  MoneyBytes money() const { return moneyOf(files.bytes); }
  static MoneyBytes moneyOf(const Bytes& bytes) {
    MoneyBytes m{};
    if (bytes.size() >= MoneyEnd) std::copy_n(bytes.begin() + MoneyOffset, m.size(), m.begin());
    return m;
  }
  // Whether the save got past opening, sizing and reading what is there.
  bool reachedTheCheck(const SaveStep& step, const Bytes& before) const {
    if (before.size() < (step.money ? MoneyEnd : PartyBlockEnd)) return false;
    return !step.fault || step.fault->call > 3;
  }

  PartyBlockBytes m_loaded{};
  PartyBlock m_edits;
  std::set<MoneyBytes> m_wholeMoney;
  bool m_moneyPending = false;
  bool m_foreignParty = false;
  bool m_foreignMoney = false;
  bool m_cut = false;
};

// Every fault a save's calls can meet, each once: with the money switch on a save makes up to
// eight calls (open, size, read, the block's write, the money's write, flush, read-back, close).
// Only a read stops half way, and only a write tears.
std::vector<std::optional<PlannedFault>> everyFault() {
  std::vector<std::optional<PlannedFault>> faults{std::nullopt};
  for (int call = 1; call <= 8; ++call) {
    faults.push_back(PlannedFault{call, Fault::Fails});
    if (call >= 3) faults.push_back(PlannedFault{call, Fault::HalfWay});
    if (call == 4 || call == 5) faults.push_back(PlannedFault{call, Fault::HalfWayThenWritesFail});
  }
  return faults;
}

// Two saves, each with any one fault or none, the money switch on or off for each, and another
// program's change between them, then the clean save the window makes.
TEST(SaveSequences, EverySequenceOfFaultsAndForeignChangesLeavesWhatTheMessagesSay) {
  const Bytes original = stateBytes(StateLength, 41);
  const auto faults = everyFault();
  int sequences = 0;
  for (const auto& first : faults)
    for (const bool firstMoney : {false, true})
      for (const Foreign change :
           {Foreign::None, Foreign::Block, Foreign::FirstSaveSetBack, Foreign::RecordHalfOldHalfNew,
            Foreign::Money, Foreign::CutBelowBlock})
        for (const auto& second : faults)
          for (const bool secondMoney : {false, true}) {
            std::ostringstream where;
            where << "first save " << describe(first) << (firstMoney ? ", money on" : "")
                  << "; then " << describe(change) << "; second save " << describe(second)
                  << (secondMoney ? ", money on" : "");
            Sequence run(original);
            const PartyBlockBytes firstMeant = encodePartyBlock(run.state.Party);
            run.save({first, firstMoney}, IfChangedOnDisk::Refuse, where.str() + ", first");
            run.foreign(change, firstMeant);
            run.moreEdits();
            run.save({second, secondMoney}, IfChangedOnDisk::Refuse, where.str() + ", second");
            run.cleanSave(secondMoney, where.str());
            ++sequences;
            if (::testing::Test::HasFailure()) {
              FAIL() << "stopped at the first sequence that failed: " << where.str();
            }
          }
  EXPECT_GT(sequences, 0);
}

// Named sequences of two saves, each with the words the second save's message must hold; none
// where the second save must succeed.
struct NamedSequence {
  const char* what;
  SaveStep first;
  Foreign change;
  SaveStep second;
  const char* secondSays;
};

void PrintTo(const NamedSequence& c, std::ostream* out) { *out << c.what; }

class NamedSequences : public ::testing::TestWithParam<NamedSequence> {};

// Calls of a save with the money switch off: open 1, size 2, read 3, write 4, flush 5,
// read-back 6, close 7; with it on the money write is 5 and the rest move on by one.
TEST_P(NamedSequences, SayWhatTheFileHolds) {
  const NamedSequence& c = GetParam();
  Sequence run(stateBytes(StateLength, 42));
  const PartyBlockBytes firstMeant = encodePartyBlock(run.state.Party);
  run.save(c.first, IfChangedOnDisk::Refuse, "first");
  run.foreign(c.change, firstMeant);
  run.moreEdits();
  const auto code = run.save(c.second, IfChangedOnDisk::Refuse, "second");
  if (c.secondSays == nullptr) {
    EXPECT_EQ(code, std::nullopt) << run.lastSaid;
  } else {
    EXPECT_NE(code, std::nullopt);
    EXPECT_TRUE(contains(run.lastSaid, c.secondSays)) << run.lastSaid;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, NamedSequences,
    ::testing::Values(
        NamedSequence{"failed flush, then another program sets the block back as loaded",
                      {PlannedFault{5, Fault::Fails}, false},
                      Foreign::FirstSaveSetBack,
                      {},
                      "changed by another program"},
        NamedSequence{"failed flush, then another program mixes one record",
                      {PlannedFault{5, Fault::Fails}, false},
                      Foreign::RecordHalfOldHalfNew,
                      {},
                      "changed by another program"},
        NamedSequence{"failed flush, more edits, a torn save puts back the first save's party",
                      {PlannedFault{5, Fault::Fails}, false},
                      Foreign::None,
                      {PlannedFault{4, Fault::HalfWay}, false},
                      "as it was before the save"},
        NamedSequence{"money torn and not put back, then a save with the switch off",
                      {PlannedFault{5, Fault::HalfWayThenWritesFail}, true},
                      Foreign::None,
                      {},
                      nullptr},
        NamedSequence{"a read before the save that comes back short with the money switch on",
                      {},
                      Foreign::None,
                      {PlannedFault{3, Fault::HalfWay}, true},
                      "but the party with the money switch on needs 72,316 bytes"},
        NamedSequence{"a close that fails after a complete save",
                      {},
                      Foreign::None,
                      {PlannedFault{7, Fault::Fails}, false},
                      "the party was written and read back, but closing the file failed"}),
    NameFromWhat);

}  // namespace
}  // namespace varnok
