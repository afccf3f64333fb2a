#pragma once

#include "platform/ui/DialogService.h"
#include "platform/values/Error.h"

#include <QString>

#include <exception>
#include <utility>

class QWidget;

namespace mv {

// Shows `error` with the standard error message, above `parent`.
void showErrorOf(DialogService &dialogs, QWidget *parent, const std::exception &error);

// The one error path of the windows: runs `action`; an error it raises is
// shown through `dialogs` above `parent` and goes no further. True when
// `action` returned normally, so a caller can undo what the failure left:
//
//     if (!guarded(dialogs_, this, [&] { ds.post(); }))
//         ds.cancel();
template <typename Action> bool guarded(DialogService &dialogs, QWidget *parent, Action &&action) {
    try {
        std::forward<Action>(action)();
        return true;
    } catch (const std::exception &error) {
        showErrorOf(dialogs, parent, error);
        return false;
    }
}

// Shows the failure of an action that stores what the user typed: always,
// also for a lost connection the user was told of already in this outage,
// since nothing of the typing was stored.
void showSaveErrorOf(DialogService &dialogs, QWidget *parent, const std::exception &error);

// guarded() for such an action: a refusal is never silent.
template <typename Action> bool guardedSave(DialogService &dialogs, QWidget *parent, Action &&action) {
    try {
        std::forward<Action>(action)();
        return true;
    } catch (const std::exception &error) {
        showSaveErrorOf(dialogs, parent, error);
        return false;
    }
}

} // namespace mv
