// The windows' font: Arial, else Liberation Sans, 8 points at 96 DPI.
#include "updater/ui/qt/window_font.h"

#include <QStringList>

namespace tervane {
namespace {

constexpr int kEightPointsAt96Dpi = 11;

}  // namespace

QFont windowFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setPixelSize(kEightPointsAt96Dpi);
  return font;
}

}  // namespace tervane
