/*
 * Unpacks and repacks a save state held as separately deflated chunks, so the plain content can be
 * changed and wrapped again. Decoding checks the lengths the file states against the bytes really
 * there, and accepts a file only when its chunks fill the stated total and end exactly where the
 * file ends. Encoding takes its header, chunk size included, from the original file, so that must
 * be one decode has accepted.
 */
#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "format.h"

namespace varnok {

namespace {

// RetroArch's compressed state (its default since 1.8.6): a header [magic 8][u32 LE chunk size]
// [u64 LE total size], then chunks [u32 LE compressed size][zlib stream], each the deflate of
// chunk-size bytes of the content (the last one of what is left).
class Rzip final : public ContainerFormat {
 public:
  // The escape \x01 ends at the second '#', which is no hex digit, so this is eight bytes. A file
  // that shares only the first six is left to the refusal list in state_formats.cpp.
  static constexpr std::string_view Signature{"#RZIPv\x01#", 8};
  static constexpr std::size_t ChunkSizeAt = 8;
  static constexpr std::size_t TotalSizeAt = 12;
  static constexpr std::size_t HeaderLength = 20;
  static constexpr std::size_t ChunkHeaderLength = 4;
  static constexpr int Level = Z_DEFAULT_COMPRESSION;

  std::string_view what() const override { return "a RetroArch state compressed as RZIP"; }
  bool recognises(std::span<const std::uint8_t> firstBytes) const override {
    return beginsWith(firstBytes, Signature);
  }
  bool holds(const InPlaceFormat& inner) const override {
    // Formats are compared by address, which works only while each accessor returns the same
    // object on every call.
    return &inner == &retroArchFormat() || &inner == &genesisPlusGxFormat() ||
           &inner == &picoDriveFormat();
  }
  std::string_view holdsWhat() const override {
    return "RetroArch, Genesis Plus GX or PicoDrive state";
  }

  MaybeRefusal decode(std::span<const std::uint8_t> file,
                      std::vector<std::uint8_t>& content) const override {
    if (file.size() < HeaderLength) return damaged(what(), "it ends inside its header");
    const std::uint64_t chunkSize = littleEndian32(file.subspan<ChunkSizeAt, 4>());
    const std::uint64_t total = littleEndian64(file.subspan<TotalSizeAt, 8>());
    // With a chunk size of 0 each chunk would expect 0 bytes, and done would never reach total.
    if (chunkSize == 0) return damaged(what(), "its header gives a chunk size of 0");
    // total is whatever the file says, so it is capped before it is narrowed to size_t or used to
    // allocate.
    if (total > MaxDecodedLength)
      return Refusal{FormatErrc::TooLarge, "it is " + std::string(what()) +
                                               " that would inflate to " + std::to_string(total) +
                                               " bytes, more than any Genesis state holds"};
    // Memory kept from an earlier decode of the same length is inflated into as it is.
    content.reserve(static_cast<std::size_t>(total));
    content.resize(static_cast<std::size_t>(total));
    std::size_t at = HeaderLength;
    // A total of 300000 with chunks of 131072 gives 131072, 131072 and 37856 bytes. A total of 0
    // skips the loop, and the file must then be the header alone.
    for (std::size_t done = 0, chunk = 1; done < total; ++chunk) {
      const std::string which = "chunk " + std::to_string(chunk);
      if (file.size() - at < ChunkHeaderLength) return damaged(what(), "it ends before " + which);
      const std::size_t packed = littleEndian32(file.subspan(at).first<4>());
      at += ChunkHeaderLength;
      // Compared with what is left rather than by adding packed to at, so a huge packed cannot
      // wrap the sum.
      if (packed > file.size() - at) return damaged(what(), which + " runs past its end");
      const std::size_t expected =
          static_cast<std::size_t>(std::min<std::uint64_t>(chunkSize, total - done));
      uLongf inflated = static_cast<uLongf>(expected);
      uLong consumed = static_cast<uLong>(packed);
      const int result = uncompress2(content.data() + done, &inflated, file.data() + at, &consumed);
      // Z_OK alone is not enough: the stream may be shorter than its chunk, or end before the
      // packed bytes do.
      if (result != Z_OK || inflated != expected || consumed != packed)
        return damaged(what(),
                       which + " does not inflate to its " + std::to_string(expected) + " bytes");
      at += packed;
      done += expected;
    }
    if (at != file.size()) return damaged(what(), "bytes follow its last chunk");
    return std::nullopt;
  }

  MaybeRefusal encode(std::span<const std::uint8_t> original, std::span<const std::uint8_t> content,
                      std::vector<std::uint8_t>& file) const override {
    const std::size_t chunkSize = littleEndian32(original.subspan<ChunkSizeAt, 4>());
    // Room for the largest chunk that will occur: content shorter than one chunk lowers the bound,
    // whatever chunk size the header states.
    const uLong bound = compressBound(
        static_cast<uLong>(std::min(chunkSize, std::max<std::size_t>(content.size(), 1))));
    const std::unique_ptr<Bytef[]> packedChunk(new Bytef[bound]);
    file.assign(original.begin(), original.begin() + HeaderLength);
    putLittleEndian64(std::span(file).subspan<TotalSizeAt, 8>(), content.size());
    for (std::size_t done = 0; done < content.size(); done += chunkSize) {
      const std::size_t length = std::min(chunkSize, content.size() - done);
      // compress2 overwrites packed with the length it produced, so the full room is given anew
      // for each chunk.
      uLongf packed = bound;
      if (compress2(packedChunk.get(), &packed, content.data() + done, static_cast<uLong>(length),
                    Level) != Z_OK)
        return Refusal{FormatErrc::TooLarge, "the state could not be compressed again"};
      std::array<std::uint8_t, ChunkHeaderLength> header{};
      putLittleEndian32(header, static_cast<std::uint32_t>(packed));
      file.insert(file.end(), header.begin(), header.end());
      file.insert(file.end(), packedChunk.get(), packedChunk.get() + packed);
    }
    return std::nullopt;
  }
};

}  // namespace

const ContainerFormat& rzipFormat() {
  static const Rzip format;
  return format;
}

}  // namespace varnok
