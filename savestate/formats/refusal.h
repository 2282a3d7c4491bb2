#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace varnok {

// Why the formats refuse a state, beside the system's own reasons for a read that failed.
enum class FormatErrc {
  // The first bytes name no state the editor knows.
  UnknownFormat = 1,
  // A format the editor knows of, whose RAM it cannot find or must not write.
  RefusedFormat,
  // A state that is cut short or damaged: a size past the end, a chunk that does not inflate.
  Damaged,
  // Decoding would pass MaxDecodedLength.
  TooLarge,
};
const std::error_category& formatCategory();
std::error_code make_error_code(FormatErrc e);

// A refusal: its code, and the reason as one clause for the player ("it is a MAME save state
// ..."), with no closing period, as StateFileError's reason takes it.
struct Refusal {
  std::error_code code;
  std::string reason;
};
using MaybeRefusal = std::optional<Refusal>;

// "it is <what>, which is damaged: <detail>": what names the format as the table does.
Refusal damaged(std::string_view what, std::string_view detail);
// A read of the state that the system refused, in the system's words.
Refusal readFailed(std::error_code code);

}  // namespace varnok

template <>
struct std::is_error_code_enum<varnok::FormatErrc> : std::true_type {};
