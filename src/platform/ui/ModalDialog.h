#pragma once

class QDialog;
class QWidget;

namespace mv {

// Runs `dialog` modal above the window it is opened from. Every modal
// dialog of the program goes through here, so that a window that stays on
// top never hides the dialog it opened (which would leave the program
// looking frozen):
//  - the dialog becomes a child window of `opener`'s window (of the active
//    window when `opener` is null), which the window manager keeps it above;
//  - it stays on top as well while that window, or any other shown window
//    of the program, does;
//  - once shown it is raised and activated.
// The dialog's own parent and window flags are restored when it closes.
// Returns QDialog::exec()'s result.
int execAbove(QDialog &dialog, QWidget *opener);

} // namespace mv
