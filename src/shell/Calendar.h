#pragma once

#include <QDialog>

class QCalendarWidget;

namespace mv {

// The calendar window: one month calendar, always on top. It has no logic
// of its own and always opens on today's date.
class TFCalendar : public QDialog {
    Q_OBJECT
public:
    explicit TFCalendar(QWidget *parent = nullptr);
    QCalendarWidget *calendar() const { return calendar_; }
    // Sets the month calendar to today's date and shows the window modal.
    void showToday();

private:
    QCalendarWidget *calendar_;
};

} // namespace mv
