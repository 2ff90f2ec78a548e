// The window's elements at their places, with their texts, colours and
// state at creation.
#include <windows.h>
// After <windows.h>, which it needs.
#include <commctrl.h>

#include <vector>

#include "updater/common/texts.h"
#include "updater/platform/wide_text.h"
#include "updater/ui/transfer_texts.h"
#include "updater/ui/win32/flive_window.h"
#include "updater/ui/win32/rich_texts.h"
#include "updater/ui/window_picture.h"

namespace tervane {
namespace {

// Both class names are registered in the constructor, before any window of them is created.
constexpr wchar_t kWindowClass[] = L"TervaneUpdaterFlive";
constexpr wchar_t kPanelClass[] = L"TervaneUpdaterNotice";
// With no sizing frame and no maximize box the window keeps its size. WS_CLIPCHILDREN keeps
// painting the picture from drawing over the child controls.
constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// SS_NOPREFIX shows "&" as written instead of as an accelerator mark.
constexpr DWORD kLabelStyle = WS_CHILD | WS_CLIPSIBLINGS | SS_NOPREFIX | SS_LEFT;
// BS_OWNERDRAW sends WM_DRAWITEM to the parent, where drawRadio paints the button over the
// picture.
constexpr DWORD kRadioStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | BS_OWNERDRAW;
// The side, in pixels, of the square that holds the radio circle.
constexpr int kRadioCircle = 13;
constexpr DWORD kButtonStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON;

// Turns a layout colour into a GDI COLORREF.
COLORREF ref(layout::Colour c) { return RGB(c.red, c.green, c.blue); }

// The notice panel: its colour, a raised edge, its button's click handed to
// the main window.
LRESULT CALLBACK panelProcedure(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // The Chiudi button's parent is the panel, so its click is forwarded to the main window,
      // where onMessage handles it as BN_CLICKED.
      return SendMessageW(GetParent(panel), message, wParam, lParam);
    case WM_PRINTCLIENT: {
      // A child asking for its background gets the panel's class brush, the notice colour.
      RECT area;
      GetClientRect(panel, &area);
      FillRect(reinterpret_cast<HDC>(wParam), &area,
               reinterpret_cast<HBRUSH>(GetClassLongPtrW(panel, GCLP_HBRBACKGROUND)));
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(panel, &paint);
      RECT area;
      GetClientRect(panel, &area);
      FillRect(dc, &area, reinterpret_cast<HBRUSH>(GetClassLongPtrW(panel, GCLP_HBRBACKGROUND)));
      // The raised edge is drawn on top of the fill, inside the client rectangle.
      DrawEdge(dc, &area, BDR_RAISEDINNER, BF_RECT);
      EndPaint(panel, &paint);
      return 0;
    }
  }
  return DefWindowProcW(panel, message, wParam, lParam);
}

HBITMAP pictureBitmap() {
  // Builds the picture as a 32-bit top-down bitmap from windowPicture's pixels, compatible with
  // the screen. The caller owns the returned bitmap, which picture_ holds.
  const layout::Box& box = layout::kPicture;
  const std::vector<std::uint32_t> pixels = windowPicture(box.width, box.height);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = box.width;
  info.bmiHeader.biHeight = -box.height;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap =
      CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

}  // namespace

// The brush is made in the initializer list because the panel class registered below uses it as
// its background.
Win32FliveWindow::Win32FliveWindow()
    : font_(createWindowFont()),
      boldFont_(createWindowFont(true)),
      picture_(pictureBitmap()),
      noticeBrush_(CreateSolidBrush(ref(layout::kNoticeBackground))) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // The progress class is loaded here for the progress windows made during downloads.
  INITCOMMONCONTROLSEX common{sizeof common, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&common);
  WNDCLASSW type{};
  type.lpfnWndProc = procedure;
  type.hInstance = instance;
  // The icon is taken from resource 1 of the program's own module.
  type.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  type.hCursor = LoadCursor(nullptr, IDC_ARROW);
  type.lpszClassName = kWindowClass;
  RegisterClassW(&type);
  WNDCLASSW panel{};
  panel.lpfnWndProc = panelProcedure;
  panel.hInstance = instance;
  panel.hCursor = LoadCursor(nullptr, IDC_ARROW);
  panel.hbrBackground = noticeBrush_.as<HBRUSH>();
  panel.lpszClassName = kPanelClass;
  RegisterClassW(&panel);

  // Fixed size, centred on the work area.
  RECT outer{0, 0, layout::kClientWidth, layout::kClientHeight};
  // Turns the client size into the outer size, counting the caption and borders of this style.
  AdjustWindowRectEx(&outer, kWindowStyle, FALSE, WS_EX_TOPMOST);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  // The whole screen is the fallback area if SystemParametersInfoW cannot give the work area.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Example: a work area 1920 wide and a window 500 wide give a left edge of 0 + (1920 - 500) / 2
  // = 710. Passing `this` lets procedure bind the object at WM_NCCREATE.
  window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_CONTROLPARENT, kWindowClass,
                            wideFromUtf8(texts::kCaption).c_str(), kWindowStyle,
                            work.left + (work.right - work.left - width) / 2,
                            work.top + (work.bottom - work.top - height) / 2, width, height,
                            nullptr, nullptr, instance, this);
  // The prompts' boxes are owned by the window from the first question on, and Timer1 starts only
  // after every element exists.
  prompts_.setOwner(window_);
  build();
  startTimer(Timer::Timer1);
}

HWND Win32FliveWindow::add(Element element, const wchar_t* type, const std::string& text,
                           DWORD style, const layout::Box& box, HFONT font, HWND parent) {
  // The id element + 100 is how WM_COMMAND and drawRadio find the element again. WS_VISIBLE is
  // always added, so hiding needs a separate setVisible.
  HWND control = CreateWindowExW(0, type, wideFromUtf8(text).c_str(), style | WS_VISIBLE, box.left,
                                 box.top, box.width, box.height, parent ? parent : window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(element) + 100),
                                 GetModuleHandleW(nullptr), nullptr);
  // FALSE skips the redraw; the control has not been painted yet.
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  controls_[element] = control;
  // Seeding texts_ lets text() and drawRadio read the text at creation.
  texts_[element] = text;
  return control;
}

void Win32FliveWindow::addPictureText(Element element, const std::string& text,
                                      const PictureText& place) {
  // A picture text has no control: paint draws it from pictureTexts_ and texts_.
  pictureTexts_[element] = place;
  texts_[element] = text;
}

void Win32FliveWindow::build() {
  // RTFLabel1 goes into controls_ so setText and setVisible treat it as a control, though setText
  // never changes its window text.
  controls_[Element::RTFLabel1] = createRichTextView(window_, layout::kWarning, warningRichText());

  buildReleaseBox();

  const HFONT font = font_.as<HFONT>();
  add(Element::cerca, L"BUTTON", texts::kCerca, kButtonStyle, layout::kCercaButton, font);
  add(Element::scarica, L"BUTTON", texts::kScarica, kButtonStyle, layout::kScaricaButton, font);
  // Scarica is created and then hidden, like the status lines and the download warning below.
  setVisible(Element::scarica, false);

  addPictureText(Element::installa, texts::kInstalla,
                 {layout::kStatusLineLeft, layout::kInstallaTop});
  addPictureText(Element::effettuato, texts::kEffettuato,
                 {layout::kStatusLineLeft, layout::kEffettuatoTop});
  setVisible(Element::installa, false);
  setVisible(Element::effettuato, false);

  const layout::Box& d = layout::kDownloadWarning;
  // The download warning is bold maroon and word-wrapped inside its box, because it has a width.
  addPictureText(Element::downlhttp, downloadWarningText(),
                 {d.left, d.top, d.width, d.height, true, false, layout::kMaroon});
  setVisible(Element::downlhttp, false);

  buildNotice();

  // The status bar's only panel; the bar itself is painted by the window.
  const layout::Box bar = layout::kStatusBar;
  // p2 is inset 2 from the left and 3 from the top of the bar, inside the sunken edge that paint
  // draws around it.
  add(Element::p2, L"STATIC", "", kLabelStyle | SS_CENTERIMAGE,
      {bar.left + 2, bar.top + 3, layout::kStatusPanelWidth, bar.height - 5}, font);
}

void Win32FliveWindow::buildReleaseBox() {
  const HFONT font = font_.as<HFONT>();
  // The group's frame and title are drawn on the picture, its radio buttons
  // by the window (on the picture too).
  texts_[Element::AdvGroupBox1] = texts::kProtocol;
  const layout::Box group = layout::kProtocolGroup;
  // Radio positions in the layout are relative to the group and are shifted by its corner here.
  auto inGroup = [&](layout::Box b) {
    return layout::Box{group.left + b.left, group.top + b.top, b.width, b.height};
  };
  add(Element::RBFTP, L"BUTTON", "FTP", kRadioStyle, inGroup(layout::kFtpRadio), font);
  add(Element::RBHTTP, L"BUTTON", "HTTP", kRadioStyle, inGroup(layout::kHttpRadio), font);
  // At creation FTP is disabled and drawn greyed, and HTTP is checked.
  setEnabled(Element::RBFTP, false);
  setChecked(Element::RBHTTP, true);

  addPictureText(Element::Label1, texts::kReleaseCaption,
                 {layout::kReleaseCaptionLeft, layout::kCurrentReleaseTop});
  addPictureText(Element::Label2, texts::kAvailableCaption,
                 {layout::kReleaseCaptionLeft, layout::kAvailableReleaseTop});
  // lbrel and lbnewrel are right-aligned at kReleaseRightEdge, so longer texts grow to the left.
  addPictureText(
      Element::lbrel, texts::kReleaseCaption,
      {layout::kReleaseRightEdge, layout::kCurrentReleaseTop, 0, 0, true, true, layout::kYellow});
  addPictureText(
      Element::lbnewrel, texts::kNoReleaseYet,
      {layout::kReleaseRightEdge, layout::kAvailableReleaseTop, 0, 0, true, true, layout::kYellow});
}

void Win32FliveWindow::buildNotice() {
  // The panel starts with no size and without WS_VISIBLE. It appears only through setPanelGeometry
  // and setVisible(pn).
  panel_ = CreateWindowExW(0, kPanelClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                           0, 0, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
  controls_[Element::pn] = panel_;
  // The rich text view sits inside the panel and is not kept in controls_.
  createRichTextView(panel_, layout::kNoticeText, notInstalledRichText());
  // Chiudi is a child of the panel, so its clicks arrive through panelProcedure.
  add(Element::AdvGlowButton1, L"BUTTON", texts::kChiudi, kButtonStyle, layout::kChiudiButton,
      font_.as<HFONT>(), panel_);
}

void Win32FliveWindow::paintPicture(HDC dc, const RECT& area) {
  HDC source = CreateCompatibleDC(dc);
  const HGDIOBJ before = SelectObject(source, picture_.as<HBITMAP>());
  // The source position equals the destination, so the bitmap is treated as lying over the client
  // area at the same coordinates.
  BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, source, area.left,
         area.top, SRCCOPY);
  SelectObject(source, before);
  DeleteDC(source);
}

void Win32FliveWindow::paintText(HDC dc, Element element, const PictureText& place) {
  // The font is chosen by `bold`, and the one selected before is restored at the end.
  const HGDIOBJ before = SelectObject(dc, place.bold ? boldFont_.as<HFONT>() : font_.as<HFONT>());
  const std::wstring text = wideFromUtf8(texts_[element]);
  RECT box{place.left, place.top, place.left + place.width, place.top + place.height};
  UINT flags = DT_NOPREFIX | DT_LEFT;
  // Width 0 measures the single line first. Example: a right-aligned text 40 wide at left 300 is
  // drawn from 260 to 300.
  if (place.width == 0) {
    RECT need{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    const int left = place.rightAligned ? place.left - need.right : place.left;
    box = {left, place.top, left + need.right, place.top + need.bottom};
    flags |= DT_SINGLELINE;
  } else {
    // Texts with a box wrap at word breaks inside it.
    flags |= DT_WORDBREAK;
  }
  SetTextColor(dc, RGB(place.ink.red, place.ink.green, place.ink.blue));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), -1, &box, flags);
  SelectObject(dc, before);
}

void Win32FliveWindow::paintProtocolBox(HDC dc) {
  const layout::Box& g = layout::kProtocolGroup;
  const HGDIOBJ before = SelectObject(dc, font_.as<HFONT>());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // The frame's top edge runs through the middle of the title's line height.
  RECT frame{g.left, g.top + metrics.tmHeight / 2, g.left + g.width, g.top + g.height};
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  const std::wstring title = wideFromUtf8(texts_[Element::AdvGroupBox1]);
  RECT titleBox{g.left + 8, g.top, g.left + g.width - 8, g.top + metrics.tmHeight};
  RECT need = titleBox;
  DrawTextW(dc, title.c_str(), -1, &need, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
  // The title stands on the picture, the frame's line broken under it.
  need.left -= 2;
  need.right += 2;
  paintPicture(dc, need);
  SetTextColor(dc, RGB(layout::kWhite.red, layout::kWhite.green, layout::kWhite.blue));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, title.c_str(), -1, &titleBox, DT_NOPREFIX | DT_SINGLELINE);
  SelectObject(dc, before);
}

void Win32FliveWindow::paint(HDC dc) {
  // Paint order: the picture, then the protocol group, the release frame, the picture texts, and
  // last the status bar.
  const layout::Box& p = layout::kPicture;
  paintPicture(dc, RECT{p.left, p.top, p.left + p.width, p.top + p.height});
  if (shown(Element::AdvGroupBox1)) paintProtocolBox(dc);
  if (shown(Element::Bevel1)) {
    const layout::Box& f = layout::kReleaseFrame;
    RECT frame{f.left, f.top, f.left + f.width, f.top + f.height};
    DrawEdge(dc, &frame, BDR_SUNKENOUTER, BF_RECT);
  }
  for (const auto& [element, place] : pictureTexts_)
    if (shown(element)) paintText(dc, element, place);

  const layout::Box& s = layout::kStatusBar;
  RECT bar{s.left, s.top, s.left + s.width, s.top + s.height};
  FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNFACE));
  // The sunken edge is 4 wider than p2 and starts 2 below the bar's top, framing the panel's
  // control.
  RECT panel{s.left, s.top + 2, s.left + layout::kStatusPanelWidth + 4, s.top + s.height};
  DrawEdge(dc, &panel, BDR_SUNKENOUTER, BF_RECT);
}

// A radio button on the picture: the system's circle, the label in white
// kRadioLabelSpacing beside it.
void Win32FliveWindow::drawRadio(const DRAWITEMSTRUCT& item) {
  RECT at;
  // The control's screen rectangle is mapped to client coordinates, so the piece of picture behind
  // it is copied in first and the button seems to stand on the picture.
  GetWindowRect(item.hwndItem, &at);
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&at), 2);
  HDC source = CreateCompatibleDC(item.hDC);
  const HGDIOBJ picture = SelectObject(source, picture_.as<HBITMAP>());
  BitBlt(item.hDC, 0, 0, at.right - at.left, at.bottom - at.top, source, at.left, at.top, SRCCOPY);
  SelectObject(source, picture);
  DeleteDC(source);

  const RECT& r = item.rcItem;
  // The circle is centred vertically. Example: a height of 17 with a circle of 13 gives a top of
  // r.top + 2.
  const int top = r.top + (r.bottom - r.top - kRadioCircle) / 2;
  RECT circle{r.left, top, r.left + kRadioCircle, top + kRadioCircle};
  const auto element = static_cast<Element>(item.CtlID - 100);
  UINT state = DFCS_BUTTONRADIO;
  if (checked_.count(element)) state |= DFCS_CHECKED;
  // A disabled control, such as RBFTP at creation, draws its circle inactive.
  if (item.itemState & ODS_DISABLED) state |= DFCS_INACTIVE;
  DrawFrameControl(item.hDC, &circle, DFC_BUTTON, state);

  const std::wstring text = wideFromUtf8(texts_[element]);
  RECT label{circle.right + layout::kRadioLabelSpacing, r.top, r.right, r.bottom};
  const HGDIOBJ before = SelectObject(item.hDC, font_.as<HFONT>());
  SetTextColor(item.hDC, RGB(layout::kWhite.red, layout::kWhite.green, layout::kWhite.blue));
  SetBkMode(item.hDC, TRANSPARENT);
  DrawTextW(item.hDC, text.c_str(), -1, &label, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
  // The focus rectangle frames only the label, not the circle.
  if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &label);
  SelectObject(item.hDC, before);
}

HBRUSH Win32FliveWindow::backgroundOf(HWND control, HDC dc) {
  (void)control;
  // Every static control gets black text, transparent behind it, on the button-face brush, the
  // same colour as the status bar painted behind p2.
  SetTextColor(dc, RGB(layout::kBlack.red, layout::kBlack.green, layout::kBlack.blue));
  SetBkMode(dc, TRANSPARENT);
  return GetSysColorBrush(COLOR_BTNFACE);
}

}  // namespace tervane
