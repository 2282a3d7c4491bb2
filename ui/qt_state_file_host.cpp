/*
 * Sets the pointer through Qt's override stack, so each show needs one matching restore.
 */
#include "qt_state_file_host.h"

#include <QCursor>
#include <QGuiApplication>

namespace varnok {

void QtStateFileHost::showBusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

void QtStateFileHost::restorePointer() { QGuiApplication::restoreOverrideCursor(); }

}  // namespace varnok
