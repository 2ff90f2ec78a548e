// The Windows window's texts in the font it draws them with: the rich texts
// fit their boxes, the lines on the picture stay inside the window and clear
// of each other, whatever outcome or release they show.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "updater/common/texts.h"
#include "updater/platform/wide_text.h"
#include "updater/ui/win32/rich_texts.h"
#include "updater/ui/win32/window_fonts.h"
#include "updater/ui/window_layout.h"

namespace tervane {
namespace {

class Win32WindowTexts : public ::testing::Test {
 protected:
  ~Win32WindowTexts() override { DeleteDC(dc_); }

  SIZE extent(bool bold, const std::string& text) {
    GdiObject font(createWindowFont(bold));
    const HGDIOBJ before = SelectObject(dc_, font.as<HFONT>());
    const std::wstring wide = wideFromUtf8(text);
    SIZE size{};
    GetTextExtentPoint32W(dc_, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(dc_, before);
    return size;
  }

  HDC dc_ = CreateCompatibleDC(nullptr);
};

TEST_F(Win32WindowTexts, TheFontHasArialsWidths) {
  GdiObject font(createWindowFont());
  const HGDIOBJ before = SelectObject(dc_, font.as<HFONT>());
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc_, LF_FACESIZE, face);
  SelectObject(dc_, before);
  const std::string family = utf8FromWide(face);
  EXPECT_TRUE(family == layout::kFontFamily || family == layout::kFallbackFontFamily)
      << family << " (is fonts-liberation installed?)";
}

TEST_F(Win32WindowTexts, RichTextsFitTheirBoxes) {
  const struct {
    const char* name;
    RichText text;
    layout::Box box;
  } cases[] = {{"warning", warningRichText(), layout::kWarning},
               {"not-installed notice", notInstalledRichText(), layout::kNoticeText}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int height = richTextHeight(dc_, c.text, c.box.width);
    EXPECT_GT(height, 0);
    EXPECT_LE(height, c.box.height);
  }
}

TEST_F(Win32WindowTexts, StatusLinesStayInsideTheWindow) {
  for (const char* line :
       {texts::kInstalla, texts::kEffettuato, texts::kNonInstallato, texts::kIncompleto}) {
    SCOPED_TRACE(line);
    EXPECT_LE(layout::kStatusLineLeft + extent(false, line).cx, layout::kClientWidth);
  }
  for (const char* line : {texts::kDownloadLine1, texts::kDownloadLine2}) {
    SCOPED_TRACE(line);
    const SIZE size = extent(true, line);
    EXPECT_LE(size.cx, layout::kDownloadWarning.width);
    EXPECT_LE(2 * size.cy, layout::kDownloadWarning.height);
  }
}

// The releases end at the right edge; a long one must not run into its caption.
TEST_F(Win32WindowTexts, ReleasesStayClearOfTheirCaptions) {
  const int longRelease = extent(true, "10.20.300.4000").cx;
  for (const char* caption : {texts::kReleaseCaption, texts::kAvailableCaption}) {
    SCOPED_TRACE(caption);
    EXPECT_LT(layout::kReleaseCaptionLeft + extent(false, caption).cx,
              layout::kReleaseRightEdge - longRelease);
  }
  EXPECT_LE(layout::kReleaseRightEdge, layout::kReleaseFrame.left + layout::kReleaseFrame.width);
}

}  // namespace
}  // namespace tervane
