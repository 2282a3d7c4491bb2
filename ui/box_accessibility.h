#pragma once

namespace varnok {

// Describes every plain text box to screen readers as Qt does, but with its text as one run of
// plain text: Qt 6.4 reports a text box's text as runs of one character each, and Orca, joining
// them, reads every box without its last character ("7" for 74). Installing it again changes
// nothing.
void installBoxAccessibility();

}  // namespace varnok
