/*
 * A pop-up month calendar. popup() selects the date, places the frame under its anchor and keeps
 * it on screen. Clicking or activating a day closes the frame, then emits dateAccepted.
 */
#include "platform/ui/MonthCalendarPopup.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace mv {

MonthCalendarPopup::MonthCalendarPopup(QWidget *parent)
    : QFrame(parent, Qt::Popup), calendar_(new QCalendarWidget(this)) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(false);
    layout->addWidget(calendar_);
    connect(calendar_, &QCalendarWidget::clicked, this, &MonthCalendarPopup::accept);
    connect(calendar_, &QCalendarWidget::activated, this, &MonthCalendarPopup::accept);
}

void MonthCalendarPopup::popup(QWidget *anchor, const QDate &date) {
    calendar_->setSelectedDate(date.isValid() ? date : QDate::currentDate());
    // The size is settled before height() and width() are used below.
    adjustSize();
    QPoint pos = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QPoint();
    if (const QScreen *screen = anchor ? anchor->screen() : nullptr) {
        const QRect area = screen->availableGeometry();
        // If the frame would go past the screen's bottom, it opens above the anchor instead.
        if (pos.y() + height() > area.bottom() && anchor)
            pos.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height());
        // The frame is clamped to stay on screen horizontally; std::max keeps the range valid when
        // the frame is wider than the screen's available area.
        pos.setX(std::clamp(pos.x(), area.left(), std::max(area.left(), area.right() - width())));
    }
    move(pos);
    show();
    calendar_->setFocus();
}

void MonthCalendarPopup::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void MonthCalendarPopup::accept(const QDate &date) {
    // A double click sends "clicked" and then "activated": accept once.
    if (!isVisible())
        return;
    close();
    // The frame is closed before the signal is emitted, so receivers find it already hidden.
    Q_EMIT dateAccepted(date);
}

} // namespace mv
