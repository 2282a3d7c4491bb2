// Reads and edits a save state through the editor's own core, for scripts/roundtrip.sh: it loads
// and saves exactly as the window does, so a state an emulator wrote can be edited without the
// window and the emulator's next state checked.
//   edit_state show <state> <character>           prints "level L money M" (M in decimal)
//   edit_state set <state> <character> <level>    sets the level and saves with the money switch
//                                                 on, so the money becomes the game's ceiling

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "savestate/character_record.h"
#include "savestate/editor_state.h"
#include "savestate/state_file.h"
#include "savestate/state_fingerprint.h"
#include "savestate/state_layout.h"

namespace {

class MoneySwitchOn final : public varnok::StateFileHost {
 public:
  bool moneySwitchOn() const override { return true; }
};

std::optional<unsigned long> numberFrom(const char* text, unsigned long low, unsigned long high) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return std::nullopt;
  return value;
}

int usage() {
  std::cerr << "usage: edit_state show <state> <character 1-30>\n"
               "       edit_state set <state> <character 1-30> <level 0-255>\n";
  return 2;
}

// The money as the game reads it, most significant byte first, from the span the core reads from
// the party through the money (decoded, for a compressed state).
std::optional<std::uint32_t> moneyIn(const std::filesystem::path& path) {
  const auto seen = varnok::readFingerprint(path);
  if (!seen || seen->regions.size() < varnok::PartySpanLength) return std::nullopt;
  std::uint32_t money = 0;
  for (std::size_t i = 0; i < varnok::MaxMoneyBytes.size(); ++i) {
    money = money << 8U | seen->regions[varnok::MoneyInSpan + i];
  }
  return money;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (!(command == "show" && argc == 4) && !(command == "set" && argc == 5)) return usage();
  const std::filesystem::path path = argv[2];
  const auto character = numberFrom(argv[3], 1, varnok::CharacterCount);
  const auto level = command == "set" ? numberFrom(argv[4], 0, 255) : std::optional(0UL);
  if (!character || !level) return usage();

  try {
    varnok::EditorState state;
    varnok::LoadState(state, path);
    varnok::CharacterRecord& record = state.Party[*character];
    if (command == "set") {
      record.Level = static_cast<std::uint8_t>(*level);
      MoneySwitchOn money;
      varnok::SaveState(state, path, varnok::IfChangedOnDisk::Refuse, money);
      return 0;
    }
    const auto money = moneyIn(path);
    if (!money) {
      std::cerr << path.string() << ": the money could not be read\n";
      return 1;
    }
    std::cout << "level " << static_cast<unsigned>(record.Level) << " money " << *money << "\n";
    return 0;
  } catch (const varnok::StateFileError& error) {
    std::cerr << error.path().string() << ": " << error.reason() << "\n";
    return 1;
  }
}
