#pragma once

#include <QString>

namespace tervane {

// The warning of `RTFLabel1`, as rich text.
QString warningText();

// The not-installed notice of `pn`, in the panel's small HTML subset.
QString notInstalledNotice();

}  // namespace tervane
