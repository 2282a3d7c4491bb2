/*
 * Lets a FormatErrc travel as a std::error_code, through a category of its own, and builds the
 * refusals that the formats return. The formats compare a failed read's code with Damaged to
 * choose between damaged and readFailed.
 */
#include "refusal.h"

#include "savestate/file_system.h"

namespace varnok {

namespace {

class FormatCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "varnok state format"; }
  std::string message(int condition) const override {
    switch (static_cast<FormatErrc>(condition)) {
      case FormatErrc::UnknownFormat:
        return "it does not begin with the bytes of a save state the editor knows";
      case FormatErrc::RefusedFormat:
        return "it is a save state whose RAM the editor cannot find";
      case FormatErrc::Damaged:
        return "the save state is cut short or damaged";
      case FormatErrc::TooLarge:
        return "the save state decodes to more than the editor reads";
    }
    // Reached by a number outside the enum, which an error_code of this category can hold.
    return "unknown error";
  }
};

}  // namespace

const std::error_category& formatCategory() {
  // One shared object, because error codes compare equal only when their categories are the same
  // object.
  static const FormatCategory category;
  return category;
}

std::error_code make_error_code(FormatErrc e) { return {static_cast<int>(e), formatCategory()}; }

Refusal damaged(std::string_view what, std::string_view detail) {
  return {FormatErrc::Damaged,
          "it is " + std::string(what) + ", which is cut short or damaged: " + std::string(detail)};
}

Refusal readFailed(std::error_code code) { return {code, reasonText(code)}; }

}  // namespace varnok
