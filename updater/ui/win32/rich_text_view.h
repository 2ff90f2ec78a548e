#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "updater/ui/window_layout.h"

namespace tervane {

// A piece of text in one look.
struct RichRun {
  std::string text;  // UTF-8
  bool bold = false;
  bool underline = false;
  layout::Colour colour = layout::kBlack;
};

// Runs wrapped at word boundaries, spaces collapsed; no runs is an empty line.
struct RichParagraph {
  std::vector<RichRun> runs;
  bool centred = false;
  int pixelSize = layout::kFontPixelSize;
};

using RichText = std::vector<RichParagraph>;

// A child window that shows a rich text on what its parent draws under it
// (WM_PRINTCLIENT), so that it stands on the parent's picture or colour.
HWND createRichTextView(HWND parent, const layout::Box& box, const RichText& text);

// The height `text` takes at `width` (for tests of fit).
int richTextHeight(HDC dc, const RichText& text, int width);

}  // namespace tervane
