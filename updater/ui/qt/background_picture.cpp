// The main window's background, painted: a dark band with arcs and an arrow over a paper band.
#include "updater/ui/qt/background_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tervane {
namespace {

const QColor kNightBlue(0x0b, 0x2a, 0x4a);
const QColor kDeepTeal(0x0f, 0x4c, 0x5c);
const QColor kPaper(0xf4, 0xec, 0xd8);
const QColor kPaperEdge(0xc8, 0xa8, 0x5a);
const QColor kArrowYellow(0xff, 0xd6, 0x0a);

void drawArcs(QPainter& painter, QPoint centre) {
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 4; ++i) {
    painter.setBrush(QColor(255, 255, 255, 14 + 6 * i));
    const int r = 110 - 22 * i;
    painter.drawEllipse(centre, r, r);
  }
}

void drawArrow(QPainter& painter) {
  // Above the bottom of the notice panel, which covers it when shown.
  QPainterPath arrow;
  arrow.moveTo(40, 210);
  arrow.lineTo(70, 160);
  arrow.lineTo(100, 210);
  arrow.lineTo(82, 210);
  arrow.lineTo(82, 260);
  arrow.lineTo(58, 260);
  arrow.lineTo(58, 210);
  arrow.closeSubpath();
  painter.setBrush(kArrowYellow);
  painter.drawPath(arrow);
}

}  // namespace

QPixmap backgroundPicture(QSize size) {
  QPixmap picture(size);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);

  QLinearGradient sky(0, 0, size.width(), kLightBandTop);
  sky.setColorAt(0.0, kNightBlue);
  sky.setColorAt(1.0, kDeepTeal);
  painter.fillRect(QRect(0, 0, size.width(), kLightBandTop), sky);
  drawArcs(painter, QPoint(40, 240));
  drawArrow(painter);

  painter.fillRect(QRect(0, kLightBandTop, size.width(), size.height() - kLightBandTop), kPaper);
  painter.fillRect(QRect(0, kLightBandTop, size.width(), 2), kPaperEdge);
  return picture;
}

}  // namespace tervane
