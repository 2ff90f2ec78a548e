// The background picture painted pixel by pixel, its edges smoothed by
// sampling each pixel 4 by 4 times.
#include "updater/ui/window_picture.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "updater/ui/window_layout.h"

namespace tervane {
namespace {

// The channels stay doubles through every blend and are rounded only in packed().
struct Rgb {
  double red, green, blue;
};

constexpr Rgb kNightBlue{0x0b, 0x2a, 0x4a};
constexpr Rgb kDeepTeal{0x0f, 0x4c, 0x5c};
constexpr Rgb kPaper{0xf4, 0xec, 0xd8};
constexpr Rgb kPaperEdge{0xc8, 0xa8, 0x5a};
constexpr Rgb kArrowYellow{0xff, 0xd6, 0x0a};
constexpr Rgb kArcWhite{0xff, 0xff, 0xff};

// Each pixel gets 4 × 4 = 16 samples, so a coverage is always a multiple of 1/16.
constexpr int kSamples = 4;
constexpr double kArcCentreX = 40;
constexpr double kArcCentreY = 240;
constexpr int kPaperEdgeHeight = 2;

// The arrow, above the bottom of the notice panel, which covers it when shown.
constexpr std::array<std::array<double, 2>, 7> kArrow{
    {{40, 210}, {70, 160}, {100, 210}, {82, 210}, {82, 260}, {58, 260}, {58, 210}}};

// Even-odd test: each edge crossed by a ray from (x, y) towards +x flips `inside`. Edges whose
// ends lie on the same side of y are skipped before the division, so horizontal edges never divide
// by zero.
bool insideArrow(double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = kArrow.size() - 1; i < kArrow.size(); j = i++) {
    const auto& a = kArrow[i];
    const auto& b = kArrow[j];
    if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0])
      inside = !inside;
  }
  return inside;
}

// The share of the pixel's samples for which `inside` holds.
template <typename Shape>
double coverage(int x, int y, Shape inside) {
  // Samples sit at the centres of a 4 × 4 grid inside the pixel, at offsets 0.125, 0.375, 0.625
  // and 0.875.
  int hits = 0;
  for (int sy = 0; sy < kSamples; ++sy)
    for (int sx = 0; sx < kSamples; ++sx)
      if (inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples)) ++hits;
  return hits / double(kSamples * kSamples);
}

Rgb blend(Rgb under, Rgb over, double alpha) {
  return {under.red + (over.red - under.red) * alpha,
          under.green + (over.green - under.green) * alpha,
          under.blue + (over.blue - under.blue) * alpha};
}

// Each channel is rounded and clamped to 0–255, then packed as 0xffRRGGBB.
std::uint32_t packed(Rgb c) {
  auto channel = [](double v) {
    return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L));
  };
  return 0xff000000u | channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
}

// The dark band: a diagonal gradient, four translucent discs, the arrow.
Rgb skyPixel(int x, int y, int width) {
  // t is the pixel centre projected onto the diagonal from the top-left corner to (width,
  // kLightBandTop). With width 412, pixel (0, 0) gives 379 / 289460 ≈ 0.0013 (night blue), and
  // pixel (411, 345) gives 289081 / 289460 ≈ 0.9987 (deep teal).
  const double dx = width, dy = layout::kLightBandTop;
  const double t = std::clamp(((x + 0.5) * dx + (y + 0.5) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  Rgb colour = blend(kNightBlue, kDeepTeal, t);
  for (int i = 0; i < 4; ++i) {
    // The four concentric discs have radii 110, 88, 66 and 44, with alphas of 14, 20, 26 and 32
    // out of 255. A pixel inside the smallest disc is lightened by all four.
    const double r = 110 - 22 * i;
    const double nearest = std::hypot(x + 0.5 - kArcCentreX, y + 0.5 - kArcCentreY);
    // No sample lies more than about 0.53 from the pixel centre, so beyond r + 1 the disc cannot
    // touch the pixel and sampling is skipped.
    if (nearest > r + 1) continue;
    const double share = coverage(x, y, [&](double px, double py) {
      return std::hypot(px - kArcCentreX, py - kArcCentreY) <= r;
    });
    colour = blend(colour, kArcWhite, share * (14 + 6 * i) / 255.0);
  }
  // This box holds the arrow's extent (40–100 by 160–260) plus a margin, so the polygon test runs
  // only near it.
  if (x >= 38 && x <= 101 && y >= 158 && y <= 261)
    colour = blend(colour, kArrowYellow, coverage(x, y, insideArrow));
  return colour;
}

}  // namespace

std::vector<std::uint32_t> windowPicture(int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgb colour;
      // Below the dark band come two rows of the paper edge, then paper down to the bottom.
      if (y < layout::kLightBandTop)
        colour = skyPixel(x, y, width);
      else if (y < layout::kLightBandTop + kPaperEdgeHeight)
        colour = kPaperEdge;
      else
        colour = kPaper;
      pixels[static_cast<size_t>(y) * width + x] = packed(colour);
    }
  }
  return pixels;
}

}  // namespace tervane
