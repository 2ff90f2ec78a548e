// The window's rich texts: the warning before an update and the not-installed notice.
#include "updater/ui/qt/rich_texts.h"

#include <QColor>

#include "updater/common/texts.h"
#include "updater/ui/window_layout.h"

namespace tervane {
namespace {

// QColor::name() gives the "#rrggbb" form that CSS and the font tag accept, e.g. 255,255,0 gives
// "#ffff00".
QString html(layout::Colour c) { return QColor(c.red, c.green, c.blue).name(); }

}  // namespace

// The title and the text are two paragraphs with no margins, and the underlined words close the
// second one; the texts go into the markup as they are.
QString warningText() {
  return QStringLiteral("<div lang=\"it\" style=\"font-weight: bold; color: ") +
         html(layout::kYellow) + QStringLiteral(";\"><p style=\"margin: 0;\">") +
         QString::fromUtf8(texts::kWarningTitle) + QStringLiteral("</p><p style=\"margin: 0;\">") +
         QString::fromUtf8(texts::kWarningText) + QStringLiteral("<u>") +
         QString::fromUtf8(texts::kWarningUnderlined) + QStringLiteral("</u></p></div>");
}

// A centred, bold and underlined heading, then the body in font size 4, then three contact lines
// broken by <br>, with none after the last.
QString notInstalledNotice() {
  return QStringLiteral("<p align=\"center\" style=\"margin: 0;\"><font color=\"") +
         html(layout::kNavy) + QStringLiteral("\"><b><u>") +
         QString::fromUtf8(texts::kNoticeHeading) +
         QStringLiteral(
             "</u></b></font></p><br><br>"
             "<p align=\"left\" style=\"margin: 0;\"><font size=\"4\">") +
         QString::fromUtf8(texts::kNoticeText) + QStringLiteral("</font></p><br><br>") +
         QString::fromUtf8(texts::kNoticeContacts) + QStringLiteral("<br>") +
         QString::fromUtf8(texts::kNoticeCompany) + QStringLiteral("<br>") +
         QString::fromUtf8(texts::kNoticeService);
}

}  // namespace tervane
