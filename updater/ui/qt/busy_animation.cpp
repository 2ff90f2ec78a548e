// A ring of fading dots that turns while a download runs.
#include "updater/ui/qt/busy_animation.h"

#include <QPainter>
#include <cmath>

namespace tervane {
namespace {

constexpr int kDots = 12;
constexpr int kFrameMs = 80;
constexpr int kSide = 40;

}  // namespace

BusyAnimation::BusyAnimation(QWidget* parent) : QWidget(parent) {
  setFixedSize(kSide, kSide);
  timer_.setInterval(kFrameMs);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // frame_ cycles through 0 to 11, and each tick of 80 ms moves the lit dot one place on.
    frame_ = (frame_ + 1) % kDots;
    update();
  });
  timer_.start();
}

void BusyAnimation::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(width() / 2.0, height() / 2.0);
  // The ring's radius keeps 5 pixels from the edge: 15 pixels for the 40-pixel side, so dots of
  // radius 3.5 stay inside.
  const double radius = width() / 2.0 - 5;
  for (int i = 0; i < kDots; ++i) {
    const double angle = 2 * M_PI * i / kDots;
    const QPointF at = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    // The lit dot has age 0 and is opaque. With frame 3, dot 1 has age 2 and alpha 1 - 2/12, about
    // 0.83, while dot 4 has age 11 and alpha about 0.08.
    const int age = (frame_ - i + kDots) % kDots;
    QColor colour = palette().color(QPalette::Highlight);
    colour.setAlphaF(1.0 - age / double(kDots));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(at, 3.5, 3.5);
  }
}

}  // namespace tervane
