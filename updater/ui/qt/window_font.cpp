// The windows' font: Arial, else Liberation Sans, 8 points at 96 DPI.
#include "updater/ui/qt/window_font.h"

#include <QStringList>

#include "updater/ui/window_layout.h"

namespace tervane {

QFont windowFont() {
  QFont font;
  font.setFamilies(
      {QString::fromUtf8(layout::kFontFamily), QString::fromUtf8(layout::kFallbackFontFamily)});
  font.setPixelSize(layout::kFontPixelSize);
  return font;
}

}  // namespace tervane
