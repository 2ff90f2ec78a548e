#pragma once

#include "updater/ui/win32/rich_text_view.h"

namespace tervane {

// The bold yellow warning before an update, its second part underlined.
RichText warningRichText();
// The notice of a missing installation: the navy heading, the paragraph,
// the contacts.
RichText notInstalledRichText();

}  // namespace tervane
