#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnok {

// The leading number of a box's text, which a numeric box stores as a byte: blanks (space, tab,
// line feed) are removed wherever they stand; "&H" or "&O" starts a hexadecimal or octal whole
// number; otherwise a sign, digits with at most one period, and an exponent with E or D. Reading
// stops at the first character that cannot continue the number. Empty when the text does not
// begin with a number at all.
std::optional<double> leadingNumber(std::u16string_view text);

// leadingNumber, or 0 for a text that does not begin with a number.
double LeadingValue(std::u16string_view text);

// Whether c can be part of a number's text: the ASCII digits, the hexadecimal letters, H and O
// after an ampersand, E and D of an exponent, signs, the period and the blanks. Any other
// character ends every number, so a numeric box that showed it would show what it cannot store.
bool canBeInNumberText(char16_t c);

// What ClampText needs of a numeric box. Replacing the text runs the box's change handling,
// which may call ClampText again, before setText returns.
class ClampBox {
 public:
  virtual ~ClampBox() = default;
  virtual std::u16string text() const = 0;
  virtual void setText(const std::u16string& text) = 0;
};

// Replaces the box's text with limit when its leading value is above limit, then with "0" when it
// is below 0. Both comparisons are strict.
void ClampText(ClampBox& box, std::int32_t limit);

// The byte a numeric box's text stands for: its leading value rounded to the nearest whole
// number, halves to even, held within 0 to 255. A text that does not begin with a number (the
// empty box while retyping, a lone "-" or ".") has none, and the member keeps its old value.
std::optional<std::uint8_t> boxTextToByte(std::u16string_view text);

// The byte as a box shows it: decimal, no sign, blanks or leading zeros.
std::u16string byteToText(std::uint8_t value);

// The name up to its first space, filled with NUL characters to 8.
std::u16string PadName(const std::u16string& name);

// The stored form of what the name box shows: left-aligned in 8 characters (cut, or filled
// with spaces), then PadName.
std::u16string nameFromBoxText(std::u16string_view text);

// The code at the front of a list entry: the leading value of its first width characters.
std::uint8_t ListCode(std::u16string_view entry, std::size_t width);

}  // namespace varnok
