#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "savestate/state_format.h"

namespace varnok::testing {

using Bytes = std::vector<std::uint8_t>;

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

}  // namespace varnok::testing
