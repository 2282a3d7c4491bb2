#include "value_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "savestate/character_record.h"

namespace varnok {

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int digitValue(char16_t c) {
  if (isDigit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 99;
}

// An exponent far beyond what a double can hold decides the same way as one just beyond it, so
// the arithmetic on it stops growing there.
constexpr std::int64_t ExponentCap = 1'000'000;

std::int64_t capped(std::int64_t value) { return std::clamp(value, -ExponentCap, ExponentCap); }

// A decimal number as its text gives it: the value is 0.digits x 10^point, with no leading and
// no trailing zeros in digits (empty for zero). Rounding and range decisions work on this exact
// form; a double comes only at the end.
struct DecimalText {
  bool negative = false;
  std::string digits;
  std::int64_t point = 0;
};

// A whole number in &H or &O form, or a decimal number.
struct LeadingText {
  std::optional<double> radixValue;
  DecimalText decimal;
};

std::optional<double> radixNumber(std::u16string_view digits, int radix) {
  // from_chars reads hexadecimal digits exactly and rounds once to the nearest double; octal
  // digits become hexadecimal ones three bits at a time.
  std::string hex;
  std::size_t used = 0;
  if (radix == 16) {
    for (; used < digits.size() && digitValue(digits[used]) < 16; ++used)
      hex += static_cast<char>(digits[used]);
  } else {
    std::string bits;
    for (; used < digits.size() && digitValue(digits[used]) < 8; ++used) {
      const int d = digitValue(digits[used]);
      bits += {static_cast<char>('0' + ((d >> 2) & 1)), static_cast<char>('0' + ((d >> 1) & 1)),
               static_cast<char>('0' + (d & 1))};
    }
    bits.insert(0, (4 - bits.size() % 4) % 4, '0');
    for (std::size_t i = 0; i < bits.size(); i += 4)
      hex += "0123456789abcdef"[(bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 +
                                (bits[i + 2] - '0') * 2 + (bits[i + 3] - '0')];
  }
  if (used == 0) return std::nullopt;
  double value = 0;
  const auto result =
      std::from_chars(hex.data(), hex.data() + hex.size(), value, std::chars_format::hex);
  if (result.ec == std::errc::result_out_of_range) value = std::numeric_limits<double>::infinity();
  return value;
}

// Sign, digits with one period, exponent: the longest prefix that forms a number.
std::optional<DecimalText> decimalNumber(std::u16string_view text) {
  std::size_t at = 0;
  DecimalText number;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
    number.negative = text[at++] == u'-';

  bool sawDigit = false;
  bool sawPeriod = false;
  std::int64_t integerDigits = 0;  // significant digits before the period
  std::int64_t leadingZeros = 0;   // zeros after the period before the first significant digit
  for (; at < text.size(); ++at) {
    const char16_t c = text[at];
    if (isDigit(c)) {
      sawDigit = true;
      if (c == u'0' && number.digits.empty()) {
        if (sawPeriod) leadingZeros = capped(leadingZeros + 1);
        continue;
      }
      number.digits += static_cast<char>(c);
      if (!sawPeriod) integerDigits = capped(integerDigits + 1);
    } else if (c == u'.' && !sawPeriod) {
      sawPeriod = true;
    } else {
      break;
    }
  }
  if (!sawDigit) return std::nullopt;

  // An exponent counts only when at least one digit follows its letter and sign.
  std::int64_t exponent = 0;
  if (at < text.size() &&
      (text[at] == u'e' || text[at] == u'E' || text[at] == u'd' || text[at] == u'D')) {
    std::size_t next = at + 1;
    bool negativeExponent = false;
    if (next < text.size() && (text[next] == u'+' || text[next] == u'-'))
      negativeExponent = text[next++] == u'-';
    const std::size_t firstDigit = next;
    for (; next < text.size() && isDigit(text[next]); ++next)
      exponent = capped(exponent * 10 + (text[next] - u'0'));
    if (next == firstDigit) exponent = 0;
    if (negativeExponent) exponent = -exponent;
  }

  while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
  number.point = capped((integerDigits > 0 ? integerDigits : -leadingZeros) + exponent);
  return number;
}

double toDouble(const DecimalText& number) {
  if (number.digits.empty()) return number.negative ? -0.0 : 0.0;
  const std::string text = "0." + number.digits + "e" + std::to_string(number.point);
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // The number is at least 0.1 x 10^point: from 1 up it can only have overflowed, below 1
    // only have underflowed.
    value = number.point >= 1 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return number.negative ? -value : value;
}

std::optional<LeadingText> leadingText(std::u16string_view text) {
  // Blanks are rare in a box: the text is copied without them only when it has some.
  std::u16string compact;
  std::u16string_view rest = text;
  if (std::ranges::any_of(text, isBlank)) {
    for (const char16_t c : text)
      if (!isBlank(c)) compact += c;
    rest = compact;
  }

  if (rest.size() >= 2 && rest[0] == u'&') {
    std::optional<double> value;
    if (rest[1] == u'H' || rest[1] == u'h') value = radixNumber(rest.substr(2), 16);
    if (rest[1] == u'O' || rest[1] == u'o') value = radixNumber(rest.substr(2), 8);
    if (value) return LeadingText{value, {}};
    if (rest[1] == u'H' || rest[1] == u'h' || rest[1] == u'O' || rest[1] == u'o')
      return std::nullopt;
  }
  if (auto decimal = decimalNumber(rest)) return LeadingText{std::nullopt, std::move(*decimal)};
  return std::nullopt;
}

// What a box holds is nearly always a few plain digits: a whole number with nothing to round,
// read without the general reading. Nine digits at most, so that it fits an int.
std::optional<int> plainDigits(std::u16string_view text) {
  if (text.empty() || text.size() > 9 || !std::ranges::all_of(text, isDigit)) return std::nullopt;
  int value = 0;
  for (const char16_t c : text) value = value * 10 + (c - u'0');
  return value;
}

// The decimal number rounded to the nearest whole number, halves to even, held within 0 to 255;
// exact on the digits, so a long fraction just above or below a half rounds the right way.
std::uint8_t roundedByte(const DecimalText& number) {
  if (number.digits.empty() || number.negative) return 0;
  if (number.point > 3) return 255;  // 1,000 or more
  if (number.point < 0) return 0;    // below 0.1
  std::int64_t whole = 0;
  for (std::int64_t i = 0; i < number.point; ++i) {
    const auto at = static_cast<std::size_t>(i);
    whole = whole * 10 + (at < number.digits.size() ? number.digits[at] - '0' : 0);
  }
  const auto fractionStart = static_cast<std::size_t>(number.point);
  if (fractionStart < number.digits.size()) {
    const char first = number.digits[fractionStart];
    const bool more = fractionStart + 1 < number.digits.size();  // no trailing zeros are kept
    if (first > '5' || (first == '5' && (more || whole % 2 != 0))) ++whole;
  }
  return static_cast<std::uint8_t>(std::min<std::int64_t>(whole, 255));
}

}  // namespace

std::optional<double> leadingNumber(std::u16string_view text) {
  if (const std::optional<int> whole = plainDigits(text)) return *whole;
  const std::optional<LeadingText> number = leadingText(text);
  if (!number) return std::nullopt;
  return number->radixValue ? *number->radixValue : toDouble(number->decimal);
}

double LeadingValue(std::u16string_view text) { return leadingNumber(text).value_or(0.0); }

bool canBeInNumberText(char16_t c) {
  return digitValue(c) < 16 || isBlank(c) || c == u'&' || c == u'h' || c == u'H' || c == u'o' ||
         c == u'O' || c == u'+' || c == u'-' || c == u'.';
}

void ClampText(ClampBox& box, std::int32_t limit) {
  double value = LeadingValue(box.text());
  if (value > limit) {
    const std::string digits = std::to_string(limit);
    box.setText(std::u16string(digits.begin(), digits.end()));
    value = LeadingValue(box.text());  // the box's change handling may have rewritten it again
  }
  if (value < 0) box.setText(u"0");
}

std::optional<std::uint8_t> boxTextToByte(std::u16string_view text) {
  if (const std::optional<int> whole = plainDigits(text))
    return static_cast<std::uint8_t>(std::min(*whole, 255));
  const std::optional<LeadingText> number = leadingText(text);
  if (!number) return std::nullopt;
  if (!number->radixValue) return roundedByte(number->decimal);
  // &H and &O give whole numbers, so only the range is left to decide.
  return static_cast<std::uint8_t>(std::fmin(std::fmax(*number->radixValue, 0.0), 255.0));
}

std::u16string byteToText(std::uint8_t value) {
  const std::string digits = std::to_string(value);
  return {digits.begin(), digits.end()};
}

std::u16string PadName(const std::u16string& name) {
  const std::size_t space = name.find(u' ');
  if (space == std::u16string::npos || space >= NameLength) return name;
  std::u16string padded = name.substr(0, space);
  padded.resize(NameLength, u'\0');
  return padded;
}

std::u16string nameFromBoxText(std::u16string_view text) {
  std::u16string aligned(text.substr(0, NameLength));
  aligned.resize(NameLength, u' ');
  return PadName(aligned);
}

std::uint8_t ListCode(std::u16string_view entry, std::size_t width) {
  const std::optional<std::uint8_t> code = boxTextToByte(entry.substr(0, width));
  return code.value_or(0);
}

}  // namespace varnok
