#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace varnok {

// The window's design is laid out in twips (1/1,440 inch). At 96 logical pixels per inch a
// logical pixel is 15 twips; Qt scales logical pixels for high-DPI screens itself.
inline constexpr int TwipsPerPixel = 15;

constexpr int twips(int value) { return value / TwipsPerPixel; }
inline QPoint twipsPoint(int left, int top) { return {twips(left), twips(top)}; }
inline QSize twipsSize(int width, int height) { return {twips(width), twips(height)}; }
inline QRect twipsRect(int left, int top, int width, int height) {
  return {twipsPoint(left, top), twipsSize(width, height)};
}

inline QFont designFont(const QString& family, double points, bool bold = false) {
  QFont font(family);
  font.setPointSizeF(points);
  font.setBold(bold);
  // Arial and Courier New may be stand-ins (Liberation on Linux): keep the design's metrics.
  font.setStyleHint(family.startsWith(QLatin1String("Courier")) ? QFont::TypeWriter
                                                                : QFont::SansSerif);
  return font;
}

}  // namespace varnok
