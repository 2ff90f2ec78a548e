// The main window's background as a pixmap, from the picture both windows draw.
#include "updater/ui/qt/background_picture.h"

#include <QImage>

#include "updater/ui/window_picture.h"

namespace tervane {

QPixmap backgroundPicture(QSize size) {
  const std::vector<std::uint32_t> pixels = windowPicture(size.width(), size.height());
  const QImage image(reinterpret_cast<const uchar*>(pixels.data()), size.width(), size.height(),
                     size.width() * 4, QImage::Format_RGB32);
  // The image only borrows the pixels: the pixmap gets its own copy.
  return QPixmap::fromImage(image.copy());
}

}  // namespace tervane
