#pragma once

#include <functional>

class QAccessibleEvent;

namespace varnok {

// Passes an event of the editor's own accessibility on to screen readers. Qt drops every event
// while no screen reader listens, so a watcher, when one is set, sees each event first.
void tellScreenReaders(QAccessibleEvent& event);

// Whether a screen reader, or a watcher, would hear an event told now.
bool screenReadersListen();

// Sees every event told from now on; an empty one stops watching. Screen readers are never
// listening under the offscreen platform the window tests run on, so this is how a test hears
// what the editor tells them.
void watchScreenReaderEvents(std::function<void(QAccessibleEvent&)> watcher);

}  // namespace varnok
