#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

#include "savestate/state_format.h"
#include "support/state_bytes.h"

namespace varnok::testing {

// A file that is not a Genecyst state: how it begins, and what the reason for refusing it says
// the file is, as the core words it (the window starts it with a capital).
struct OtherFormat {
  const char* what;
  Bytes start;
  std::size_t length;  // of the whole file, which goes on as a state; the start's own when 0
  const char* said;
};

// The bytes of such a file: the start, then seeded bytes of a real state up to its length.
inline Bytes fileOf(const OtherFormat& format, std::uint32_t seed) {
  if (format.length == 0) return format.start;
  Bytes bytes = stateBytes(format.length, seed);
  std::copy(format.start.begin(), format.start.end(), bytes.begin());
  return bytes;
}

// The other emulators' states, compressed files and files of no state at all that a player may
// pick in place of a Genecyst state.
inline const std::vector<OtherFormat>& otherFormats() {
  static const std::vector<OtherFormat> formats = [] {
    const auto text = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
    const Bytes gzip{0x1F, 0x8B, 0x08, 0x00};
    const char* const gzipSaid = "it is a gzip-compressed file";
    const char* const notGst = "it does not begin with the bytes of a Genecyst save state (GST)";
    const std::size_t full = GenecystStateLength;
    return std::vector<OtherFormat>{
        {"Mednafen gzip", gzip, full, gzipSaid},
        // Compressed states are often shorter than the party needs: the format is what to say.
        {"short gzip", gzip, 2'000, gzipSaid},
        {"zip", text("PK\x03\x04"), full, "it is a zip archive"},
        {"RetroArch RZIP", text("#RZIPv\x01"), 900, "it is a RetroArch state"},
        {"RetroArch RASTATE", text("RASTATE\x01"), full, "it is a RetroArch state"},
        {"Genesis Plus GX", text("GENPLUS-GX 1.7.5"), full, "it is a Genesis Plus GX state"},
        {"BlastEm", text("BLSTSZ\x01"), full, "it is a BlastEm state"},
        {"PicoDrive", text("PicoSEXT"), full, "it is a PicoDrive state"},
        {"KGen", text("KSS"), full, "it is a KGen state"},
        {"Genital", text("GNS"), full, "it is a Genital state"},
        {"empty header", Bytes(0x100, 0), full, notGst},
        {"empty file", {}, 0, notGst},
        {"GS alone", text("GS"), 0, notGst},
        {"gst in lower case", text("gst"), full, notGst},
        {"battery save", Bytes{0xFF, 0xFF, 0x00, 0x10}, 8'192, notGst},
    };
  }();
  return formats;
}

// GoogleTest names a row by it.
inline void PrintTo(const OtherFormat& format, std::ostream* out) { *out << format.what; }

}  // namespace varnok::testing
