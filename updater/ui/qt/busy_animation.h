#pragma once

#include <QTimer>
#include <QWidget>

namespace tervane {

// The progress window's animation: a ring of dots, one of them lit, turning
// while events are handled.
class BusyAnimation : public QWidget {
 public:
  explicit BusyAnimation(QWidget* parent = nullptr);

  int frame() const { return frame_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer timer_;
  int frame_ = 0;
};

}  // namespace tervane
