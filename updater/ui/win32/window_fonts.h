#pragma once

#include <windows.h>

namespace tervane {

// The windows' fonts: the layout's family (its fallback when the system
// lacks it) at the layout's size, or at `pixelSize`.
HFONT createWindowFont(bool bold, bool underline, int pixelSize);
HFONT createWindowFont(bool bold = false);

// Deletes a GDI object when it goes.
class GdiObject {
 public:
  explicit GdiObject(HGDIOBJ object = nullptr) : object_(object) {}
  ~GdiObject() {
    if (object_) DeleteObject(object_);
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  template <typename Handle>
  Handle as() const {
    return static_cast<Handle>(object_);
  }

 private:
  HGDIOBJ object_;
};

}  // namespace tervane
