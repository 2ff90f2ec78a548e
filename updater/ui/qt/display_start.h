#pragma once

#include <QtGlobal>

namespace tervane {

// Watches the start of Qt's application object for as long as it lives.
// Qt ends the program (abort, with an English message) when no platform
// plugin can start, as in window mode without a display: its messages of
// the start are held back, and a fatal one becomes the Italian notice on
// standard error (no display; `--unattended` needs none) and the exit
// status kNoDisplayError. Held messages are written out as Qt would have
// once the start went well.
class DisplayStart {
 public:
  DisplayStart();
  ~DisplayStart();
  DisplayStart(const DisplayStart&) = delete;
  DisplayStart& operator=(const DisplayStart&) = delete;

 private:
  QtMessageHandler previous_;
};

}  // namespace tervane
