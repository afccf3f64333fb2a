#pragma once

#include <QDate>
#include <QWidget>

class QAction;
class QLineEdit;

namespace mv {

class MonthCalendarPopup;

// A date box that may be empty. The user types dd.MM.yyyy (a two-digit
// year means 2000–2049 or 1950–1999) or picks a day from the drop-down
// calendar (the arrow inside the box, Alt+Down or F4). The signals keep
// the two ways apart: a handler that must react only to a day picked from
// the calendar listens to dateAcceptedFromCalendar().
// Text that is not a whole valid date when the box loses the focus (an
// impossible day such as 31.02.2020, or a date typed in part) is kept for
// correction: the box says what is wrong in a tip beside it and shows the
// text in red, while date() keeps the last valid date.
class DateBox : public QWidget {
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);

    // A null QDate when the box is empty.
    QDate date() const { return date_; }
    // A null or invalid date empties the box.
    void setDate(const QDate &date);
    void clear() { setDate(QDate()); }
    bool isEmpty() const { return date_.isNull(); }
    // "dd.MM.yyyy", or empty.
    QString text() const;
    // Whether the box shows typed text that is not a date (see above).
    bool hasInvalidText() const { return !problem_.isEmpty(); }
    // What is wrong with the text shown; empty when nothing is.
    QString problem() const { return problem_; }

    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void setCalendarButtonVisible(bool visible);

    QLineEdit *lineEdit() const { return edit_; }
    MonthCalendarPopup *calendarPopup() const { return popup_; }

    // Parses what the user typed: "" or blanks give a null date and
    // `ok` true; a partial or impossible date gives `ok` false.
    static QDate parse(const QString &text, bool *ok, bool allowShortYear = true);

public Q_SLOTS:
    void showCalendar();

Q_SIGNALS:
    // Any change of the date, also by setDate().
    void dateChanged(const QDate &date);
    // The user typed a whole valid date, or left the box emptied.
    void dateEdited(const QDate &date);
    // The user picked a day from the calendar drop-down.
    void dateAcceptedFromCalendar(const QDate &date);
    // The user left the box with text that is not a date; `problem` says why.
    void invalidTextLeft(const QString &problem);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onTextEdited(const QString &text);
    void onEditingFinished();
    void onCalendarAccepted(const QDate &date);
    void showDate();
    void showProblem(const QString &problem);

    QLineEdit *edit_;
    QAction *calendarAction_;
    MonthCalendarPopup *popup_;
    QDate date_;
    QString problem_;
};

} // namespace mv
