/*
 * Fills a widget with a single palette colour.
 */
#include "separator_line.h"

#include <QPainter>

namespace varnok {

SeparatorLine::SeparatorLine(QWidget* parent) : QWidget(parent) {
  setForegroundRole(QPalette::Mid);
  // Qt won't erase the background first, so paintEvent must cover every pixel.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SeparatorLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(foregroundRole()));
}

}  // namespace varnok
