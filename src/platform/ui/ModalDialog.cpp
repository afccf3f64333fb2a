#include "platform/ui/ModalDialog.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace mv {

int execAbove(QDialog &dialog, QWidget *opener) {
    QWidget *owner = opener ? opener->window() : QApplication::activeWindow();
    if (owner == &dialog || (owner && dialog.isAncestorOf(owner)))
        owner = nullptr;

    const QPointer<QWidget> oldParent = dialog.parentWidget();
    const Qt::WindowFlags oldFlags = dialog.windowFlags();
    Qt::WindowFlags flags = oldFlags;
    if (owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        flags |= Qt::WindowStaysOnTopHint;
    const bool reparent = owner && (!oldParent || oldParent->window() != owner);
    if (reparent)
        dialog.setParent(owner, flags);
    else if (flags != oldFlags)
        dialog.setWindowFlags(flags);

    QTimer::singleShot(0, &dialog, [&dialog] {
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
