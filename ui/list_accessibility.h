#pragma once

namespace varnok {

// Names every pick-only drop-down list by its label (its accessible name, or the label whose
// buddy it is) with the picked entry as its value. Qt on Linux reports the picked entry as the
// name, so a list would lose its name once something is picked. Installing it again changes
// nothing.
void installListAccessibility();

}  // namespace varnok
