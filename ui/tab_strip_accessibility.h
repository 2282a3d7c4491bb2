#pragma once

namespace varnok {

class TabStrip;

// Makes every TabStrip known to screen readers as a page tab list holding one page tab per
// caption. Installing it again changes nothing.
void installTabStripAccessibility();

// From now on tells screen readers when the strip's selection moves from one tab to another and
// which tab has the focus once the strip has taken it.
void announceTabStripChanges(TabStrip& strip);

}  // namespace varnok
