#pragma once

#include <QScreen>
#include <QWidget>

namespace mv {

// Centres a small dialog over its parent window (the main window), or over
// the screen when it has none.
inline void CentreOverParent(QWidget *dialog) {
    const QWidget *over = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    const QRect area = over ? over->frameGeometry() : dialog->screen()->availableGeometry();
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(area.center());
    dialog->move(frame.topLeft());
}

} // namespace mv
