#pragma once

class QWidget;

namespace tervane {

// The window every dialog of the program opens over: the main window once
// it exists. The owner is not kept alive; a dialog opened after it is gone
// opens on its own.
void setDialogOwner(QWidget* owner);

// Makes the window manager keep `dialog` above the owner: the dialog
// becomes transient for it. Call after the dialog's window flags are set
// and before it is shown.
void placeAboveOwner(QWidget* dialog);

}  // namespace tervane
