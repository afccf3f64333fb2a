#pragma once

#include <QDate>
#include <QFrame>

class QCalendarWidget;

namespace mv {

// The drop-down month calendar of a date box: a pop-up frame that closes
// when the user clicks outside it or presses Escape. A click on a day, or
// Enter, accepts that day.
class MonthCalendarPopup : public QFrame {
    Q_OBJECT
public:
    explicit MonthCalendarPopup(QWidget *parent = nullptr);

    // Opens under `anchor` (or above it when there is no room below) on
    // `date`, today when `date` is null.
    void popup(QWidget *anchor, const QDate &date);
    QCalendarWidget *calendar() const { return calendar_; }

Q_SIGNALS:
    // The user picked a day; the pop-up has closed.
    void dateAccepted(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void accept(const QDate &date);

    QCalendarWidget *calendar_;
};

} // namespace mv
