// The window's rich texts in runs: the warning before an update and the not-installed notice.
#include "updater/ui/win32/rich_texts.h"

#include "updater/common/texts.h"

namespace tervane {
namespace {

// The notice's paragraph is a size larger than the window's font.
constexpr int kNoticePixelSize = 13;

RichParagraph line(const char* text) { return {{{text}}}; }

}  // namespace

RichText warningRichText() {
  const RichRun title{texts::kWarningTitle, true, false, layout::kYellow};
  const RichRun text{texts::kWarningText, true, false, layout::kYellow};
  const RichRun underlined{texts::kWarningUnderlined, true, true, layout::kYellow};
  return {{{title}}, {{text, underlined}}};
}

RichText notInstalledRichText() {
  RichParagraph heading{{{texts::kNoticeHeading, true, true, layout::kNavy}}, true};
  RichParagraph body{{{texts::kNoticeText}}, false, kNoticePixelSize};
  return {heading,
          {},
          {},
          body,
          {},
          {},
          line(texts::kNoticeContacts),
          line(texts::kNoticeCompany),
          line(texts::kNoticeService)};
}

}  // namespace tervane
