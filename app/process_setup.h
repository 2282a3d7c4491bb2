#pragma once

namespace varnok {

// Sets what the process needs of the system before the editor starts.
void setUpProcess();

}  // namespace varnok
