#pragma once

#include <QString>

namespace tervane {

// A modal message captioned with the application's title, a single OK
// button, above the always-on-top main window (the dialog owner).
// Returns when the user has dismissed it.
void showMessageBox(const QString& text);

// The same for an error that reached the application-wide error report.
void showErrorBox(const QString& text);

}  // namespace tervane
