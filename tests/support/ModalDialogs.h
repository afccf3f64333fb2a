#pragma once

#include <functional>

class QDialog;

namespace mv::test {

// Runs `action` on the next modal dialog shown, from inside the dialog's own
// event loop, once it is on screen. Actions queued before the dialogs come
// serve them in turn. Nothing here waits on the clock: the dialog's showing
// triggers the action. An action whose dialog never came fails the test at
// its end (the test main checks).
void onNextModal(std::function<void(QDialog &)> action);

// How many actions still wait for their dialog; they are dropped.
int dropPendingModalActions();

} // namespace mv::test
