/*
 * Builds the calendar dialog around one QCalendarWidget with a Russian locale, weeks starting on
 * Monday and no week-number column, at a fixed size of at least 190 × 153. showToday selects
 * today's date, scrolls the month view to it and runs the dialog modally through execAbove.
 */
#include "shell/Calendar.h"
#include "platform/ui/ModalDialog.h"

#include <QCalendarWidget>
#include <QDate>
#include <QLocale>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

TFCalendar::TFCalendar(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint) {
    setObjectName(u"FCalendar"_s);
    setWindowTitle(u"Календарь"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    calendar_ = new QCalendarWidget(this);
    calendar_->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(calendar_);
    // The month calendar needs a little more room than the classic 190 × 153.
    setFixedSize(calendar_->sizeHint().expandedTo(QSize(190, 153)));
}

void TFCalendar::showToday() {
    // Selecting the date highlights today; the following showToday call only moves the visible
    // month to it.
    calendar_->setSelectedDate(QDate::currentDate());
    calendar_->showToday();
    execAbove(*this, nullptr);
}

} // namespace mv
