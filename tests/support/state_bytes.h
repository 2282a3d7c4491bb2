#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "savestate/state_format.h"

namespace varnok::testing {

using Bytes = std::vector<std::uint8_t>;

// Character 3's level in the file: the byte the tests' edit-and-save round trips change. Written
// out rather than worked out from the record layout, so that a wrong layout shows.
inline constexpr std::size_t LevelOfCharacter3 = 68'851;

// Seeded random bytes, so that a region the editor must not touch is not all zeros.
inline Bytes randomBytes(std::size_t length, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  Bytes bytes(length);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(generator));
  return bytes;
}

// A state file's bytes: seeded random, beginning as a Genecyst state does, so that the editor
// takes it for one. length is at least GenecystHeaderEnd.
inline Bytes stateBytes(std::size_t length, std::uint32_t seed) {
  Bytes bytes = randomBytes(length, seed);
  writeGenecystHeader(bytes);
  return bytes;
}

inline Bytes readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void writeAll(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The offsets at which a and b hold different bytes, over the length of the shorter.
inline std::vector<std::size_t> differingOffsets(const Bytes& a, const Bytes& b) {
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) offsets.push_back(i);
  return offsets;
}

}  // namespace varnok::testing
