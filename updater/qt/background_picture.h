#pragma once

#include <QPixmap>
#include <QSize>

namespace tervane {

// The window's background picture (look only), drawn rather than shipped.
QPixmap backgroundPicture(QSize size);

}  // namespace tervane
