#include "file_system.h"

#include <string>

#include "system_files.h"

namespace varnok {

namespace {

class StateFileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "varnok state file"; }
  std::string message(int condition) const override {
    switch (static_cast<StateFileErrc>(condition)) {
      case StateFileErrc::NotRegularFile:
        return "it is not a regular file (a folder, a pipe or a device)";
      case StateFileErrc::FileTooShort:
        return "the file is too short to hold the party";
      case StateFileErrc::NotReadFromThisFile:
        return "the party in the editor was not read from this file; load it first";
      case StateFileErrc::ChangedOnDisk:
        return "the party in the file was changed by another program since it was loaded";
      case StateFileErrc::NothingWritten:
        return "the system wrote none of the bytes and gave no reason";
      case StateFileErrc::WrittenDuringSave:
        return "another program wrote to the file while the party was saved";
      case StateFileErrc::NotGenecystState:
        return "it does not begin with the bytes of a Genecyst save state (GST)";
    }
    return "unknown error";
  }
};

}  // namespace

const std::error_category& stateFileCategory() {
  static const StateFileCategory category;
  return category;
}

std::error_code make_error_code(StateFileErrc e) {
  return {static_cast<int>(e), stateFileCategory()};
}

std::string reasonText(const std::error_code& code) {
  std::string reason = systemReasonText(code);
  while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ' ||
                             reason.back() == '\r' || reason.back() == '\n'))
    reason.pop_back();
  return reason;
}

}  // namespace varnok
