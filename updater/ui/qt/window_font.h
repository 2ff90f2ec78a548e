#pragma once

#include <QFont>

namespace tervane {

// The updater's font: Arial 8 points, or a font with Arial's widths where
// Arial is not installed, so that every text keeps the place the layout
// gives it. Its size is set in pixels (8 points at 96 dots per inch): the
// layout is in pixels, whatever resolution the display reports.
QFont windowFont();

}  // namespace tervane
