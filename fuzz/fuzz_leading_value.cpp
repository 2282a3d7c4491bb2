#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "rules/code_lists.h"
#include "rules/value_rules.h"

// Any text a user can type or paste into a numeric box: the rules must neither crash nor give a
// value outside the byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < size; i += 2)
    text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  // Plain ASCII too, so the fuzzer reaches the number syntax quickly.
  std::u16string ascii(data, data + size);

  for (const std::u16string& t : {text, ascii}) {
    const double value = varnok::LeadingValue(t);
    if (std::isnan(value)) __builtin_trap();
    if (auto byte = varnok::boxTextToByte(t);
        byte && (value < 0 || value > 255) && *byte != (value < 0 ? 0 : 255))
      __builtin_trap();
    (void)varnok::ListCode(t, varnok::ItemCodeWidth);
    (void)varnok::nameFromBoxText(t);
  }
  return 0;
}
