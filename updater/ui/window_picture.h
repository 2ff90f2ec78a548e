#pragma once

#include <cstdint>
#include <vector>

namespace tervane {

// The main window's background picture (look only), drawn rather than
// shipped: a dark band with arcs and an arrow where the light texts stand,
// a paper band along the bottom where the maroon download warning stands;
// the decoration stays left of the texts. Pixels row by row from the top,
// each 0xffRRGGBB, opaque (Qt's RGB32 image; a 32-bit Windows DIB ignores
// the top byte).
std::vector<std::uint32_t> windowPicture(int width, int height);

}  // namespace tervane
