// Writes samples/demo.gs0 from samples/demo_party.txt: a made-up party in a file laid out as a
// Genecyst state (its length, its header bytes) whose other bytes are seeded random, so a newcomer
// can try the editor without the game.
//   make_demo_state <description.txt> <out.gs0>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "rules/value_rules.h"
#include "savestate/party_block.h"
#include "savestate/state_format.h"

namespace {

// The standard fixes the sequence mt19937 yields for a seed, so the filler bytes are the same on
// each run.
constexpr std::uint32_t DemoSeed = 1994;

// Splits at each '|'. An empty column between two bars is kept, but a bar that ends the line adds
// none: "a||b" gives three columns, "a|" gives one.
std::vector<std::string> splitColumns(const std::string& line) {
  std::vector<std::string> columns;
  std::stringstream in(line);
  for (std::string column; std::getline(in, column, '|');) columns.push_back(column);
  return columns;
}

// Reads whole numbers up to the first text that is not one: "74 80" gives {74, 80}, an empty
// column an empty list. The cast keeps the low eight bits.
std::vector<std::uint8_t> numbers(const std::string& column) {
  std::vector<std::uint8_t> values;
  std::stringstream in(column);
  for (int value; in >> value;) values.push_back(static_cast<std::uint8_t>(value));
  return values;
}

// For blank text both searches give npos, so checking first is enough.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::cerr << "usage: make_demo_state <description.txt> <out.gs0>\n";
    return 2;
  }
  std::mt19937 random(DemoSeed);
  std::vector<std::uint8_t> state(varnok::GenecystStateLength);
  for (auto& byte : state) byte = static_cast<std::uint8_t>(random());
  // Comes after the random fill, which would otherwise overwrite the header.
  varnok::writeGenecystHeader(state);

  varnok::PartyBlockBytes block{};
  std::copy_n(state.begin() + varnok::PartyBlockOffset, block.size(), block.begin());
  // The party starts from the random bytes; each description line then overwrites the fields it
  // gives.
  varnok::PartyBlock party = varnok::decodePartyBlock(block);

  std::ifstream description(argv[1]);
  std::size_t character = 0;
  for (std::string line; std::getline(description, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto c = splitColumns(line);
    // The count grows only for a line with 12 columns, and before the record is chosen, so the
    // first such line fills party[1].
    if (c.size() != 12 || ++character > varnok::CharacterCount) {
      std::cerr << argv[1] << ": cannot read the line \"" << line << "\"\n";
      return 1;
    }
    varnok::CharacterRecord& r = party[character];
    const std::string name = trimmed(c[0]);
    r.Name = varnok::nameFromBoxText(std::u16string(name.begin(), name.end()));
    r.Class = numbers(c[1]).at(0);
    r.Level = numbers(c[2]).at(0);
    // Reads two values from one column: "74 80" in column 3 sets HPL to 74 and HPR to 80. at()
    // throws if either is missing.
    const auto pair = [&](std::size_t column, std::uint8_t& left, std::uint8_t& right) {
      const auto values = numbers(c[column]);
      left = values.at(0);
      right = values.at(1);
    };
    pair(3, r.HPL, r.HPR);
    pair(4, r.MPL, r.MPR);
    pair(5, r.ATTL, r.ATTR);
    pair(6, r.DEFL, r.DEFR);
    pair(7, r.AGIL, r.AGIR);
    pair(8, r.MOVL, r.MOVR);
    const auto items = numbers(c[9]);
    const auto magic = numbers(c[10]);
    for (std::size_t i = 0; i < 4; ++i) {
      r.Item[i] = items.at(i);
      r.Magic[i] = magic.at(i);
    }
    r.Ailments = numbers(c[11]).at(0);
  }
  // A description that cannot be opened also ends here, with a count of 0.
  if (character != varnok::CharacterCount) {
    std::cerr << argv[1] << ": describes " << character << " characters, not 30\n";
    return 1;
  }

  const varnok::PartyBlockBytes written = varnok::encodePartyBlock(party);
  std::copy(written.begin(), written.end(), state.begin() + varnok::PartyBlockOffset);
  // Binary mode keeps Windows from writing a 0x0A byte as two bytes.
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(state.data()),
            static_cast<std::streamsize>(state.size()));
  return out ? 0 : 1;
}
