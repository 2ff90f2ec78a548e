#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "updater/flow/flive.h"
#include "updater/flow/window.h"
#include "updater/ui/win32/archive_prompts.h"
#include "updater/ui/win32/window_fonts.h"
#include "updater/ui/window_layout.h"

namespace tervane {

// The main window `flive` with the Win32 API: every element at its place in
// the layout, with its text, colour and state at creation, on the window's
// picture; fixed size, above other windows. It hands its events to the
// logic (Tflive); an error that leaves a handler goes to an error box.
class Win32FliveWindow : public Window {
 public:
  Win32FliveWindow();
  ~Win32FliveWindow() override;
  Win32FliveWindow(const Win32FliveWindow&) = delete;
  Win32FliveWindow& operator=(const Win32FliveWindow&) = delete;

  // Connects the window's events to `logic`, which must outlive the
  // window's event handling; `secret` is masked in error boxes.
  void attach(Tflive& logic, std::string secret);
  void show();
  HWND handle() const { return window_; }
  // Runs a handler, showing in an error box what escapes it.
  void handle(void (Tflive::*handler)());

  void setText(Element element, const std::string& text) override;
  std::string text(Element element) const override;
  void setVisible(Element element, bool visible) override;
  void setEnabled(Element element, bool enabled) override;
  void setChecked(Element element, bool checked) override;
  void setPanelGeometry(const PanelGeometry& geometry) override;
  void setWindowEnabled(bool enabled) override;
  void startTimer(Timer timer) override;
  void stopTimer(Timer timer) override;
  void pumpEvents() override;
  void showMessage(const std::string& text) override;
  void showDownloadSummary(const std::string& text) override;
  void close() override;
  void endProgram() override;
  std::unique_ptr<DownloadObserver> downloadProgress(const WebCopyItem& item) override;
  za::TZAPrompt& archivePrompts() override { return prompts_; }

 private:
  // A text drawn straight on the picture: at its place, in its font and
  // colour; as wide as its text unless it has a box.
  struct PictureText {
    int left;
    int top;
    int width = 0;  // 0: as wide as the text (then `top` is its first line)
    int height = 0;
    bool bold = false;
    bool rightAligned = false;  // its right edge at `left`
    layout::Colour ink = layout::kWhite;
  };

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void build();
  void buildReleaseBox();
  void buildNotice();
  HWND add(Element element, const wchar_t* type, const std::string& text, DWORD style,
           const layout::Box& box, HFONT font, HWND parent = nullptr);
  void addPictureText(Element element, const std::string& text, const PictureText& place);
  void paint(HDC dc);
  void paintPicture(HDC dc, const RECT& area);
  void paintProtocolBox(HDC dc);
  void paintText(HDC dc, Element element, const PictureText& place);
  void drawRadio(const DRAWITEMSTRUCT& item);
  HBRUSH backgroundOf(HWND control, HDC dc);
  void applyEnabled(Element element);
  bool shown(Element element) const { return hidden_.count(element) == 0; }

  HWND window_ = nullptr;
  HWND panel_ = nullptr;
  GdiObject font_;
  GdiObject boldFont_;
  GdiObject picture_;
  GdiObject noticeBrush_;
  std::map<Element, HWND> controls_;
  std::map<Element, std::string> texts_;
  std::map<Element, PictureText> pictureTexts_;
  std::set<Element> hidden_;  // the elements drawn on the picture that are hidden
  std::set<Element> disabled_;
  std::set<Element> checked_;
  bool windowEnabled_ = true;
  bool activated_ = false;
  Win32ArchivePrompts prompts_;
  Tflive* logic_ = nullptr;
  std::string secret_;
};

}  // namespace tervane
