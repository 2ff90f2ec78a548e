#pragma once

#include <cstdint>

// The main window's controls as both windows draw them: places and sizes in
// pixels of its inside, the font, the colours. The texts are in
// updater/common/texts.h.
namespace tervane::layout {

struct Box {
  int left;
  int top;
  int width;
  int height;
};

struct Colour {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

// The window's inside: the picture above the status bar. Fixed size.
inline constexpr int kClientWidth = 412;
inline constexpr int kClientHeight = 423;
inline constexpr Box kPicture{0, 0, 412, 403};
// Where the picture's light band along the bottom begins.
inline constexpr int kLightBandTop = 346;

// Arial, else Liberation Sans (the same widths), 8 points at 96 DPI.
inline constexpr const char* kFontFamily = "Arial";
inline constexpr const char* kFallbackFontFamily = "Liberation Sans";
inline constexpr int kFontPixelSize = 11;

inline constexpr Colour kWhite{0xff, 0xff, 0xff};
inline constexpr Colour kBlack{0x00, 0x00, 0x00};
inline constexpr Colour kYellow{0xff, 0xff, 0x00};
inline constexpr Colour kMaroon{0x80, 0x00, 0x00};
inline constexpr Colour kNavy{0x00, 0x00, 0x80};
inline constexpr Colour kNoticeBackground{0xff, 0xff, 0xe1};

// The bold yellow warning, word-wrapped.
inline constexpr Box kWarning{160, 9, 233, 57};

// "Protocollo" with its two radio buttons (placed inside the group).
inline constexpr Box kProtocolGroup{156, 74, 237, 41};
inline constexpr Box kFtpRadio{64, 16, 45, 20};
inline constexpr Box kHttpRadio{132, 16, 57, 20};
// Between a radio button's circle and its label, as on the classic Windows look.
inline constexpr int kRadioLabelSpacing = 3;

// The sunken frame around the two release lines. The captions start at
// kReleaseCaptionLeft; the releases, bold yellow, end at kReleaseRightEdge.
inline constexpr Box kReleaseFrame{156, 123, 237, 58};
inline constexpr int kReleaseCaptionLeft = 180;
inline constexpr int kCurrentReleaseTop = 136;
inline constexpr int kAvailableReleaseTop = 161;
inline constexpr int kReleaseRightEdge = 369;

inline constexpr Box kCercaButton{156, 190, 237, 25};
inline constexpr Box kScaricaButton{156, 218, 237, 25};

// The status lines: their left and top; each is as wide as its text.
inline constexpr int kStatusLineLeft = 155;
inline constexpr int kInstallaTop = 272;
inline constexpr int kEffettuatoTop = 288;

// The bold maroon download warning on the light band.
inline constexpr Box kDownloadWarning{118, 354, 286, 42};

// The not-installed notice: a raised panel the logic places, with its text
// and "Chiudi" placed inside it.
inline constexpr Box kNoticeText{8, 8, 377, 218};
inline constexpr Box kChiudiButton{140, 232, 100, 25};

// The status bar along the bottom and its only panel.
inline constexpr Box kStatusBar{0, 403, 412, 20};
inline constexpr int kStatusPanelWidth = 200;

// The timers: Timer1 lets waiting events through, Timer2 starts the check.
inline constexpr int kTimer1Ms = 5000;
inline constexpr int kTimer2Ms = 500;

}  // namespace tervane::layout
