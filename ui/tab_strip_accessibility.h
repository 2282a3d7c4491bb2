#pragma once

namespace varnok {

class TabStrip;

// Makes every TabStrip known to screen readers as a page tab list holding one page tab per
// caption. Installing it again changes nothing.
void installTabStripAccessibility();

// Tells screen readers that the selection moved from tab `previous` (1-based) to the tab now
// selected.
void announceSelectedTab(TabStrip& strip, int previous);

// Tells screen readers which tab has the focus once the strip has taken it.
void announceFocusedTab(TabStrip& strip);

}  // namespace varnok
