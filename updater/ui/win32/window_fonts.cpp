// The windows' fonts, Arial or its stand-in with the same widths.
#include "updater/ui/win32/window_fonts.h"

#include <string>

#include "updater/platform/wide_text.h"
#include "updater/ui/window_layout.h"

namespace tervane {
namespace {

// Called only for the family named in the LOGFONTW. Returning 0 stops the enumeration at the first
// face, since one is enough to set the flag.
int CALLBACK noteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool systemHas(const std::wstring& family) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  // At most LF_FACESIZE - 1 characters are copied, and `wanted` starts zeroed, so the face name
  // always stays terminated.
  family.copy(wanted.lfFaceName, LF_FACESIZE - 1);
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, noteFamily, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

const std::wstring& fontFamily() {
  // The system's fonts are enumerated once per process; every later font takes the family chosen
  // here.
  static const std::wstring family = [] {
    const std::wstring first = wideFromUtf8(layout::kFontFamily);
    return systemHas(first) ? first : wideFromUtf8(layout::kFallbackFontFamily);
  }();
  return family;
}

}  // namespace

HFONT createWindowFont(bool bold, bool underline, int pixelSize) {
  // A negative height asks GDI for a character height of `pixelSize` pixels rather than a cell
  // height.
  return CreateFontW(-pixelSize, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, fontFamily().c_str());
}

HFONT createWindowFont(bool bold) { return createWindowFont(bold, false, layout::kFontPixelSize); }

}  // namespace tervane
