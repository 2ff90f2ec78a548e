/*
 * Paints a window background into a pixmap of the given size: a diagonal blue gradient over every
 * pixel, four translucent circles around a point near the bottom-left corner, then a yellow upward
 * arrow.
 */
#include "updater/qt/background_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tervane {

QPixmap backgroundPicture(QSize size) {
  QPixmap picture(size);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);

  QLinearGradient sky(0, 0, size.width(), size.height());
  sky.setColorAt(0.0, QColor(0x0b, 0x2a, 0x4a));
  sky.setColorAt(1.0, QColor(0x12, 0x5e, 0x6e));
  painter.fillRect(picture.rect(), sky);

  // A few soft arcs on the left, where no element lies.
  painter.setPen(Qt::NoPen);
  // Radii 150, 122, 94 and 66 with alpha 18, 24, 30 and 36: each smaller circle lies on the larger
  // ones, so the centre is lightest.
  for (int i = 0; i < 4; ++i) {
    painter.setBrush(QColor(255, 255, 255, 18 + 6 * i));
    const int r = 150 - 28 * i;
    painter.drawEllipse(QPoint(40, size.height() - 60), r, r);
  }
  // The arrow's coordinates are fixed and do not follow `size`.
  QPainterPath arrow;
  arrow.moveTo(40, 250);
  arrow.lineTo(70, 200);
  arrow.lineTo(100, 250);
  arrow.lineTo(82, 250);
  arrow.lineTo(82, 300);
  arrow.lineTo(58, 300);
  arrow.lineTo(58, 250);
  arrow.closeSubpath();
  painter.setBrush(QColor(255, 214, 10, 200));
  painter.drawPath(arrow);
  return picture;
}

}  // namespace tervane
