// Rich texts drawn with GDI: words of each run in its font and colour, wrapped to the view's width.
#include "updater/ui/win32/rich_text_view.h"

#include <algorithm>

#include "updater/platform/wide_text.h"
#include "updater/ui/win32/window_fonts.h"

namespace tervane {
namespace {

constexpr wchar_t kClassName[] = L"TervaneRichText";

// A stretch of characters with no space in it, the run that gives its font and colour, and whether
// one or more spaces separate it from the word before.
struct Word {
  std::wstring text;
  const RichRun* run;
  bool spaceBefore;
};

// Splits on L' ' only, across run boundaries, so a space at the end of one run sets spaceBefore on
// the first word of the next. Leading spaces set nothing while words is empty, repeated spaces
// count as one, and trailing spaces are dropped. The runs "a " and "b" give "a", then "b" with
// spaceBefore true.
std::vector<Word> wordsOf(const RichParagraph& paragraph) {
  std::vector<Word> words;
  bool space = false;
  for (const RichRun& run : paragraph.runs) {
    const std::wstring text = wideFromUtf8(run.text);
    size_t i = 0;
    while (i < text.size()) {
      if (text[i] == L' ') {
        space = !words.empty();
        ++i;
        continue;
      }
      // find answers npos when no space follows, and min turns that into the end of the text.
      const size_t end = std::min(text.find(L' ', i), text.size());
      words.push_back({text.substr(i, end - i), &run, space});
      space = false;
      i = end;
    }
  }
  return words;
}

// Lays out (and with `draw`, draws) the text; answers the height it takes.
int layOut(HDC dc, const RichText& text, int width, bool draw) {
  int y = 0;
  for (const RichParagraph& paragraph : text) {
    // Each paragraph has its own pixel size, so it gets its own four fonts; fontOf picks one by
    // bold and underline.
    GdiObject regular(createWindowFont(false, false, paragraph.pixelSize));
    GdiObject bold(createWindowFont(true, false, paragraph.pixelSize));
    GdiObject underlined(createWindowFont(false, true, paragraph.pixelSize));
    GdiObject boldUnderlined(createWindowFont(true, true, paragraph.pixelSize));
    auto fontOf = [&](const RichRun& run) {
      if (run.bold) return run.underline ? boldUnderlined.as<HFONT>() : bold.as<HFONT>();
      return run.underline ? underlined.as<HFONT>() : regular.as<HFONT>();
    };
    // Line height and space width come from the regular font, whatever the runs use.
    const HGDIOBJ before = SelectObject(dc, regular.as<HFONT>());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int lineHeight = metrics.tmHeight;
    SIZE space{};
    GetTextExtentPoint32W(dc, L" ", 1, &space);

    const std::vector<Word> words = wordsOf(paragraph);
    size_t first = 0;
    // A do-while loop, so a paragraph with no words still takes one line of height.
    do {
      // The words of one line and their widths.
      std::vector<int> widths;
      int lineWidth = 0;
      size_t last = first;
      for (; last < words.size(); ++last) {
        SelectObject(dc, fontOf(*words[last].run));
        SIZE size{};
        GetTextExtentPoint32W(dc, words[last].text.c_str(),
                              static_cast<int>(words[last].text.size()), &size);
        const int gap = (last > first && words[last].spaceBefore) ? space.cx : 0;
        // The first word of a line always goes in, even when it is wider than `width`, so each
        // line holds at least one word and the loop ends.
        if (last > first && lineWidth + gap + size.cx > width) break;
        lineWidth += gap + size.cx;
        widths.push_back(gap + size.cx);
      }
      if (draw) {
        // Centring uses the measured width of the line, and a line wider than the view starts at
        // 0.
        int x = paragraph.centred ? std::max(0, (width - lineWidth) / 2) : 0;
        for (size_t i = first; i < last; ++i) {
          const Word& word = words[i];
          const RichRun& run = *word.run;
          const int gap = (i > first && word.spaceBefore) ? space.cx : 0;
          SelectObject(dc, fontOf(run));
          SetTextColor(dc, RGB(run.colour.red, run.colour.green, run.colour.blue));
          // A space has the look of the run it is in (an underline runs on
          // under it): between two runs, of the first.
          const RichRun& spaceRun = (gap && i > first) ? *words[i - 1].run : run;
          // The space is drawn on its own only when it belongs to a different run than the word;
          // otherwise the space and the word go out in one call.
          if (gap && &spaceRun != &run) {
            SelectObject(dc, fontOf(spaceRun));
            SetTextColor(dc, RGB(spaceRun.colour.red, spaceRun.colour.green, spaceRun.colour.blue));
            TextOutW(dc, x, y, L" ", 1);
            SelectObject(dc, fontOf(run));
            SetTextColor(dc, RGB(run.colour.red, run.colour.green, run.colour.blue));
            TextOutW(dc, x + gap, y, word.text.c_str(), static_cast<int>(word.text.size()));
          } else {
            const std::wstring shown = (gap ? L" " : L"") + word.text;
            TextOutW(dc, x, y, shown.c_str(), static_cast<int>(shown.size()));
          }
          // Moves on by the widths measured in the first pass, so drawing lands where measuring
          // placed each word.
          x += widths[i - first];
        }
      }
      y += lineHeight;
      first = last;
    } while (first < words.size());
    SelectObject(dc, before);
  }
  return y;
}

LRESULT CALLBACK viewProcedure(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
  // On WM_NCCREATE this is still 0; the pointer is stored just below.
  auto* text = reinterpret_cast<RichText*>(GetWindowLongPtrW(view, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    case WM_NCDESTROY:
      // Frees the copy that createRichTextView handed over, on the view's last message.
      delete text;
      SetWindowLongPtrW(view, GWLP_USERDATA, 0);
      break;
    case WM_ERASEBKGND:
      // Nothing is erased here; WM_PAINT draws the parent's look under the text instead.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(view, &paint);
      RECT area;
      GetClientRect(view, &area);
      // The parent draws what the view stands on, in its own places.
      POINT at{0, 0};
      // The view's top-left corner in parent coordinates. Moving the origin by minus that point
      // makes the parent's client painting put the part under the view at 0,0.
      MapWindowPoints(view, GetParent(view), &at, 1);
      POINT origin;
      SetViewportOrgEx(dc, -at.x, -at.y, &origin);
      SendMessageW(GetParent(view), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
      SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
      SetBkMode(dc, TRANSPARENT);
      // Laid out to the client width; text taller than the view is cut off at its bottom edge.
      if (text) layOut(dc, *text, area.right, true);
      EndPaint(view, &paint);
      return 0;
    }
  }
  return DefWindowProcW(view, message, wParam, lParam);
}

void registerClass() {
  static const bool registered = [] {
    WNDCLASSW type{};
    type.lpfnWndProc = viewProcedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hCursor = LoadCursor(nullptr, IDC_ARROW);
    type.lpszClassName = kClassName;
    return RegisterClassW(&type) != 0;
  }();
  (void)registered;
}

}  // namespace

HWND createRichTextView(HWND parent, const layout::Box& box, const RichText& text) {
  registerClass();
  // The view owns its copy from its first message to its last.
  return CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, box.left,
                         box.top, box.width, box.height, parent, nullptr, GetModuleHandleW(nullptr),
                         new RichText(text));
}

// Wraps exactly as painting does, so a view given this height at this width fits its whole text.
int richTextHeight(HDC dc, const RichText& text, int width) {
  return layOut(dc, text, width, false);
}

}  // namespace tervane
