/*
 * Implements the date box as a masked line edit plus a calendar popup, with date_ holding the last
 * valid date. Typed text goes through parse() twice: onTextEdited() takes a date only once it is
 * whole with a four-digit year, and onEditingFinished() settles the final text, accepting
 * two-digit years and an empty box, or else reporting the problem. showDate() rewrites the edit
 * from date_ and clears any problem. showProblem() switches the red text and the tip on and off.
 * The event filter and the trailing action both lead to showCalendar().
 */
#include "platform/ui/DateBox.h"

#include "platform/ui/ControlIcons.h"
#include "platform/ui/MonthCalendarPopup.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace mv {

namespace {
// Has the same positions as the input mask, so text() always fits the edit.
const QString DateFormat = u"dd.MM.yyyy"_s;

// What is wrong with typed text that is not a date.
QString dateProblem(const QString &text) {
    // A position still blank in the mask means the date is unfinished. For example, "31.02.2020"
    // gets the first message and "12.0_.____" gets the second.
    const bool complete = !text.contains(u'_') && !text.contains(u' ');
    if (complete)
        return u"Такой даты нет: %1. Исправьте день, месяц или год."_s.arg(text);
    return u"Дата введена не полностью: %1. Введите дату в виде ДД.ММ.ГГГГ."_s.arg(text);
}
} // namespace

DateBox::DateBox(QWidget *parent)
    : QWidget(parent), edit_(new QLineEdit(this)), popup_(new MonthCalendarPopup(this)) {
    auto *layout = new QHBoxLayout(this);
    // Zero margins let the widget look like a bare line edit.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);
    // Every digit position may stay blank while typing; the box itself
    // decides when the text is a date.
    edit_->setInputMask(u"00.00.0000;_"_s);
    edit_->installEventFilter(this);
    calendarAction_ = edit_->addAction(icons::dropDown(), QLineEdit::TrailingPosition);
    setFocusProxy(edit_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Sized from the sample text plus a fixed margin, leaving room for the trailing calendar
    // action.
    const int width = edit_->fontMetrics().horizontalAdvance(u"00.00.0000"_s) + 48;
    edit_->setMinimumWidth(width);

    connect(calendarAction_, &QAction::triggered, this, &DateBox::showCalendar);
    connect(edit_, &QLineEdit::textEdited, this, &DateBox::onTextEdited);
    connect(edit_, &QLineEdit::editingFinished, this, &DateBox::onEditingFinished);
    connect(popup_, &MonthCalendarPopup::dateAccepted, this, &DateBox::onCalendarAccepted);
    showDate();
}

QDate DateBox::parse(const QString &text, bool *ok, bool allowShortYear) {
    QString digits = text;
    digits.remove(u' ');
    digits.remove(u'_');
    // Once blanks are removed, a mask with no digits leaves only its separators "..". Both that
    // and "" count as an empty box: ok is true and the date is null.
    if (digits.isEmpty() || digits == u".."_s) {
        *ok = true;
        return {};
    }
    const QStringList parts = digits.split(u'.');
    *ok = false;
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty())
        return {};
    bool dayOk = false, monthOk = false, yearOk = false;
    const int day = parts[0].toInt(&dayOk);
    const int month = parts[1].toInt(&monthOk);
    int year = parts[2].toInt(&yearOk);
    if (!dayOk || !monthOk || !yearOk)
        return {};
    // "12.03.24" gives 2024 and "12.03.75" gives 1975. Without allowShortYear, and for any year
    // that is neither two nor four digits long ("024"), the text is refused.
    if (parts[2].size() == 2 && allowShortYear)
        year += year < 50 ? 2000 : 1900;
    else if (parts[2].size() != 4)
        return {};
    // QDate checks the day against the month and year, so 31.02.2020 is invalid and ok becomes
    // false.
    const QDate date(year, month, day);
    *ok = date.isValid();
    return *ok ? date : QDate();
}

QString DateBox::text() const {
    return date_.isNull() ? QString() : date_.toString(DateFormat);
}

void DateBox::setDate(const QDate &date) {
    // Invalid dates are turned into null ones, so date_ is always either null or valid. showDate()
    // runs even when nothing changed, which clears any red text left over.
    const QDate value = date.isValid() ? date : QDate();
    const bool changed = value != date_;
    date_ = value;
    showDate();
    if (changed)
        Q_EMIT dateChanged(date_);
}

void DateBox::setReadOnly(bool readOnly) {
    edit_->setReadOnly(readOnly);
    // Disabling the action stops the arrow from opening the calendar; showCalendar() checks
    // read-only itself as well.
    calendarAction_->setEnabled(!readOnly);
}

bool DateBox::isReadOnly() const {
    return edit_->isReadOnly();
}

void DateBox::setCalendarButtonVisible(bool visible) {
    calendarAction_->setVisible(visible);
}

void DateBox::showCalendar() {
    if (edit_->isReadOnly() || !isEnabled())
        return;
    popup_->popup(edit_, date_);
}

bool DateBox::eventFilter(QObject *watched, QEvent *event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // F4 and Alt+Down open the calendar and are consumed, so the line edit never sees them.
        if (key->key() == Qt::Key_F4 ||
            (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
            showCalendar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DateBox::onTextEdited(const QString &text) {
    bool ok = false;
    // A two-digit year and an emptied box are only taken when the user
    // leaves the box: while typing "2024", "20" is not yet the year meant,
    // and a box cleared to type a new date is not yet meant to be empty.
    const QDate typed = parse(text, &ok, false);
    // Partial text and an emptied box are ignored here. Typing "15.06.2024" takes the date on its
    // last digit.
    if (!ok || typed.isNull())
        return;
    // A whole valid date clears the red problem even when it equals date_.
    showProblem({});
    if (typed == date_)
        return;
    date_ = typed;
    Q_EMIT dateChanged(date_);
    Q_EMIT dateEdited(date_);
}

void DateBox::onEditingFinished() {
    bool ok = false;
    // Here "15.06.24" becomes 15.06.2024, and an emptied box gives a null date with ok true.
    const QDate typed = parse(edit_->text(), &ok, true);
    if (!ok) {
        // The typed text stays for correction.
        showProblem(dateProblem(edit_->displayText()));
        Q_EMIT invalidTextLeft(problem_);
        return;
    }
    if (typed == date_) {
        // Rewrites the text in its full form, turning a short year such as "15.06.24" into
        // "15.06.2024".
        showDate();
        return;
    }
    date_ = typed;
    showDate();
    Q_EMIT dateChanged(date_);
    Q_EMIT dateEdited(date_);
}

void DateBox::onCalendarAccepted(const QDate &date) {
    // setDate() emits dateChanged() only on a real change, while dateAcceptedFromCalendar() is
    // emitted even when the same day was picked again.
    setDate(date);
    edit_->setFocus(Qt::PopupFocusReason);
    Q_EMIT dateAcceptedFromCalendar(date_);
}

void DateBox::showDate() {
    showProblem({});
    const QString shown = text();
    // The edit is left alone when it already shows the date's text; an empty date rewrites it
    // every time.
    if (edit_->text() != shown || shown.isEmpty())
        edit_->setText(shown);
}

void DateBox::showProblem(const QString &problem) {
    // Returning early on an unchanged problem keeps the tip from being shown again on each call.
    if (problem == problem_)
        return;
    problem_ = problem;
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Text, problem.isEmpty() ? QApplication::palette(edit_).color(QPalette::Text)
                                                       : QColor(Qt::red));
    edit_->setPalette(palette);
    edit_->setToolTip(problem);
    if (problem.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(edit_->mapToGlobal(QPoint(0, edit_->height())), problem, edit_);
}

} // namespace mv
