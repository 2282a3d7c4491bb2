#pragma once

#include <string>
#include <system_error>

namespace varnok {

// What each system's file code gives the shared part: a reason in the system's own words, as
// UTF-8, before reasonText trims it.
std::string systemReasonText(const std::error_code& code);

}  // namespace varnok
