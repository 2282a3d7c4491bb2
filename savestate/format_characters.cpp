#include "format_characters.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace varnok {

namespace {

struct CodeRange {
  char16_t first;
  char16_t last;
};

// The format characters of the Basic Multilingual Plane, as of Unicode 15, in
// ascending order; the others lie beyond it, where no single UTF-16 unit
// reaches.
constexpr std::array<CodeRange, 14> FormatRanges{{
    {0x00AD, 0x00AD},  // soft hyphen
    {0x0600, 0x0605},  // Arabic number signs
    {0x061C, 0x061C},  // Arabic letter mark
    {0x06DD, 0x06DD},  // Arabic end of ayah
    {0x070F, 0x070F},  // Syriac abbreviation mark
    {0x0890, 0x0891},  // Arabic pound and piastre marks above
    {0x08E2, 0x08E2},  // Arabic disputed end of ayah
    {0x180E, 0x180E},  // Mongolian vowel separator
    {0x200B, 0x200F},  // zero-width space, joiners, direction marks
    {0x202A, 0x202E},  // direction embeddings and overrides
    {0x2060, 0x2064},  // word joiner, invisible operators
    {0x2066, 0x206F},  // direction isolates, deprecated format characters
    {0xFEFF, 0xFEFF},  // zero-width no-break space (byte order mark)
    {0xFFF9, 0xFFFB},  // interlinear annotation characters
}};

}  // namespace

bool isFormatCharacter(char16_t c) {
  const auto after =
      std::upper_bound(FormatRanges.begin(), FormatRanges.end(), c,
                       [](char16_t code, const CodeRange& r) { return code < r.first; });
  return after != FormatRanges.begin() && c <= std::prev(after)->last;
}

bool isInvisibleCharacter(char16_t c) {
  const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
  return control || isFormatCharacter(c);
}

}  // namespace varnok
