#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>

#include "format.h"

namespace varnok {

namespace {

// zlib's stream state, ended on every way out.
struct InflateEnd {
  void operator()(z_stream* stream) const { inflateEnd(stream); }
};
struct DeflateEnd {
  void operator()(z_stream* stream) const { deflateEnd(stream); }
};

// zlib takes a gzip stream, and no zlib or raw one, with this window.
constexpr int GzipWindowBits = 15 + 16;

// Mednafen gzips every state it writes, unless its compression is turned off.
class MednafenGzip final : public ContainerFormat {
 public:
  static constexpr int Level = Z_DEFAULT_COMPRESSION;
  static constexpr std::size_t MinimumStep = std::size_t{64} << 10;  // 64 KiB

  std::string_view what() const override { return "a gzip-compressed file"; }
  bool recognises(std::span<const std::uint8_t> firstBytes) const override {
    return beginsWith(firstBytes, "\x1F\x8B");
  }
  bool holds(const InPlaceFormat& inner) const override { return &inner == &mednafenFormat(); }
  std::string_view holdsWhat() const override { return "Mednafen state (MDFNSVST)"; }

  MaybeRefusal decode(std::span<const std::uint8_t> file,
                      std::vector<std::uint8_t>& content) const override {
    z_stream stream{};
    if (inflateInit2(&stream, GzipWindowBits) != Z_OK)
      return Refusal{FormatErrc::TooLarge, "there was no memory to inflate it"};
    const std::unique_ptr<z_stream, InflateEnd> ending(&stream);
    // gzip's trailer gives the content's length (modulo 4 GiB), so the content usually takes its
    // memory once; memory kept from an earlier decode of the same length is used as it is.
    std::size_t length =
        std::max<std::size_t>(file.size() >= 4 ? littleEndian32(file.last<4>()) : 0, MinimumStep);
    length = std::min(length, MaxDecodedLength);
    content.reserve(length);
    content.resize(length);
    stream.next_in = const_cast<Bytef*>(file.data());
    stream.avail_in = static_cast<uInt>(file.size());
    std::size_t produced = 0;
    for (;;) {
      stream.next_out = content.data() + produced;
      stream.avail_out = static_cast<uInt>(content.size() - produced);
      const int result = inflate(&stream, Z_NO_FLUSH);
      produced = content.size() - stream.avail_out;
      if (result == Z_STREAM_END) break;
      if (result == Z_BUF_ERROR && stream.avail_in == 0)
        return damaged(what(), "it ends before its compressed data does");
      if (result != Z_OK && result != Z_BUF_ERROR)
        return damaged(what(), "its compressed data does not inflate");
      if (stream.avail_out == 0) {
        if (content.size() == MaxDecodedLength)
          return Refusal{FormatErrc::TooLarge,
                         "it is " + std::string(what()) +
                             " that inflates to more than 64 MiB, more than any Genesis state "
                             "holds"};
        // Reserved exactly: the vector's own growth could take more than the bound.
        const std::size_t more = std::min(MaxDecodedLength, content.size() * 2);
        content.reserve(more);
        content.resize(more);
      }
    }
    content.resize(produced);
    if (stream.avail_in != 0) return damaged(what(), "bytes follow its compressed data");
    return std::nullopt;
  }

  MaybeRefusal encode(std::span<const std::uint8_t>, std::span<const std::uint8_t> content,
                      std::vector<std::uint8_t>& file) const override {
    z_stream stream{};
    if (deflateInit2(&stream, Level, Z_DEFLATED, GzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      return Refusal{FormatErrc::TooLarge, "there was no memory to compress the state again"};
    const std::unique_ptr<z_stream, DeflateEnd> ending(&stream);
    // The bound gzip's own header and trailer fit in, so one call does it all.
    file.resize(deflateBound(&stream, static_cast<uLong>(content.size())));
    stream.next_in = const_cast<Bytef*>(content.data());
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = file.data();
    stream.avail_out = static_cast<uInt>(file.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
      return Refusal{FormatErrc::TooLarge, "the state could not be compressed again"};
    file.resize(stream.total_out);
    return std::nullopt;
  }
};

}  // namespace

const ContainerFormat& mednafenGzipFormat() {
  static const MednafenGzip format;
  return format;
}

}  // namespace varnok
