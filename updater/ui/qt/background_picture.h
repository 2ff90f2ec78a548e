#pragma once

#include <QPixmap>
#include <QSize>

namespace tervane {

// The window's background picture (look only), drawn rather than shipped.
// Dark where the light texts stand (the yellow warning and releases, the
// white captions), light along the bottom where the maroon download
// warning stands, so that every text reads clearly on it; the decoration
// stays left of the texts.
QPixmap backgroundPicture(QSize size);

}  // namespace tervane
