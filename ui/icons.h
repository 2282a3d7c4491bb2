#pragma once

#include <array>

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "project_facts.h"  // IconPixelSizes

namespace varnok {

// The project's own pictures, designed on a 32-unit square and drawn in code at any size, so
// the window icon, the About picture and the installed icons all come from one drawing.
inline constexpr int PictureSize = 32;

// The editor's picture at pixelSize x pixelSize pixels; needs no running application.
QImage editorImage(int pixelSize);

// The picture of a state file, a document carrying the editor's picture, at pixelSize x
// pixelSize pixels; needs no running application.
QImage stateDocumentImage(int pixelSize);

// The editor's picture at 32 x 32 logical pixels for a screen of the given pixel ratio.
QPixmap editorPicture(qreal devicePixelRatio = 1.0);

QIcon editorIcon();
QIcon aboutIcon();

// icon as a title bar shows it: its pictures up to 48 pixels (a 24-pixel title bar at ratio 2),
// without the large ones a task switcher or a dock would take.
QIcon titleBarIcon(const QIcon& icon);

// imgAbout: the editor's picture at its own 32 x 32 size, drawn afresh whenever the window
// lands on a screen of another pixel ratio, so it stays sharp at 2x.
class EditorPictureLabel : public QLabel {
 public:
  explicit EditorPictureLabel(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace varnok
