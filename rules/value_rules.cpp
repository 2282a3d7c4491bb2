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

std::optional<double> radixNumber(std::u16string_view digits, int radix) {
  double value = 0;
  std::size_t used = 0;
  for (; used < digits.size() && digitValue(digits[used]) < radix; ++used)
    value = value * radix + digitValue(digits[used]);
  if (used == 0) return std::nullopt;
  return value;
}

// Sign, digits with one period, exponent: collects the longest prefix that forms a number, as
// plain ASCII for from_chars (which wants no '+' and no 'D').
std::optional<double> decimalNumber(std::u16string_view text) {
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';

  std::string number;
  bool sawDigit = false;
  bool sawPeriod = false;
  for (; at < text.size(); ++at) {
    if (isDigit(text[at])) {
      sawDigit = true;
    } else if (text[at] == u'.' && !sawPeriod) {
      sawPeriod = true;
    } else {
      break;
    }
    number += static_cast<char>(text[at]);
  }
  if (!sawDigit) return std::nullopt;

  // An exponent counts only when at least one digit follows its letter and sign.
  if (at < text.size() && (text[at] == u'e' || text[at] == u'E' || text[at] == u'd' ||
                           text[at] == u'D')) {
    std::size_t next = at + 1;
    std::string exponent = "e";
    if (next < text.size() && (text[next] == u'+' || text[next] == u'-'))
      exponent += static_cast<char>(text[next++]);
    const std::size_t firstDigit = next;
    for (; next < text.size() && isDigit(text[next]); ++next)
      exponent += static_cast<char>(text[next]);
    if (next > firstDigit) number += exponent;
  }

  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves the value alone when it overflows or underflows; tell which it was.
    const bool tiny = number.find("e-") != std::string::npos;
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

}  // namespace

std::optional<double> leadingNumber(std::u16string_view text) {
  // What a box holds is nearly always a few plain digits, which read exactly as a whole number.
  if (!text.empty() && text.size() <= 9 && std::ranges::all_of(text, isDigit)) {
    double value = 0;
    for (const char16_t c : text) value = value * 10 + (c - u'0');
    return value;
  }
  // Blanks are rare in a box: the text is copied without them only when it has some.
  std::u16string compact;
  std::u16string_view rest = text;
  if (std::ranges::any_of(text, isBlank)) {
    for (const char16_t c : text)
      if (!isBlank(c)) compact += c;
    rest = compact;
  }

  if (rest.size() >= 2 && rest[0] == u'&') {
    if (rest[1] == u'H' || rest[1] == u'h') return radixNumber(rest.substr(2), 16);
    if (rest[1] == u'O' || rest[1] == u'o') return radixNumber(rest.substr(2), 8);
  }
  return decimalNumber(rest);
}

double LeadingValue(std::u16string_view text) { return leadingNumber(text).value_or(0.0); }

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
  const std::optional<double> number = leadingNumber(text);
  if (!number) return std::nullopt;
  const double held = std::fmin(std::fmax(*number, 0.0), 255.0);
  double whole = std::floor(held);
  const double fraction = held - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return static_cast<std::uint8_t>(whole);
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
