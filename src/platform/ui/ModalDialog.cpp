#include "platform/ui/ModalDialog.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace mv {

namespace {

// Whether a window of the program other than `dialog` is shown and stays on
// top. A dialog opened meanwhile must stay on top as well, whoever opened
// it: the manager keeps every such window above every ordinary one, and a
// dialog under one of them leaves the program looking frozen.
bool stayOnTopWindowShown(const QDialog &dialog) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::ranges::any_of(windows, [&dialog](const QWidget *w) {
        return w != &dialog && w->isVisible() && w->windowType() != Qt::Popup &&
               w->windowType() != Qt::ToolTip && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

} // namespace

int execAbove(QDialog &dialog, QWidget *opener) {
    QWidget *owner = opener ? opener->window() : QApplication::activeWindow();
    if (owner == &dialog || (owner && dialog.isAncestorOf(owner)))
        owner = nullptr;

    const QPointer<QWidget> oldParent = dialog.parentWidget();
    const Qt::WindowFlags oldFlags = dialog.windowFlags();
    Qt::WindowFlags flags = oldFlags;
    if ((owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) || stayOnTopWindowShown(dialog))
        flags |= Qt::WindowStaysOnTopHint;
    const bool reparent = owner && (!oldParent || oldParent->window() != owner);
    if (reparent)
        dialog.setParent(owner, flags);
    else if (flags != oldFlags)
        dialog.setWindowFlags(flags);

    // Over a window not yet shown (the start-up questions come before the
    // main window) the dialog would sit at the screen's corner: it goes to
    // the middle of the screen instead.
    const QWidget *over = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    const bool centreOnScreen = over != nullptr && !over->isVisible();
    QTimer::singleShot(0, &dialog, [&dialog, centreOnScreen] {
        if (centreOnScreen) {
            if (const QScreen *screen = dialog.screen()) {
                QRect frame = dialog.frameGeometry();
                frame.moveCenter(screen->availableGeometry().center());
                dialog.move(frame.topLeft());
            }
        }
        dialog.raise();
        dialog.activateWindow();
    });
    const QPointer<QDialog> alive = &dialog; // a dialog may delete itself on close
    const int result = dialog.exec();
    if (!alive)
        return result;

    if (reparent)
        dialog.setParent(oldParent, oldFlags);
    else if (flags != oldFlags)
        dialog.setWindowFlags(oldFlags);
    return result;
}

} // namespace mv
