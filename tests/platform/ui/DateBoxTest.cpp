/*
 * Exercises DateBox from a user's side with real key and mouse clicks. Typed digits become a date
 * only once day, month and year are all there, and incomplete or impossible text reverts when
 * focus leaves. Emptying the box counts as an edit. A calendar pick raises
 * dateAcceptedFromCalendar and dateChanged but not dateEdited. The fixture wires that calendar
 * signal to a second box so a test can see whether the calendar path fired, and the last table
 * pins the static DateBox::parse rules, including the two-digit year pivot.
 */
#include "platform/ui/DateBox.h"
#include "platform/ui/MonthCalendarPopup.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// A window with two date boxes where the second follows a date picked from
// the first one's calendar by 19 days, as a form would wire it.
class DateBoxTest : public ::testing::Test {
protected:
    // The window must be shown and active before focus and key clicks reach the boxes; the
    // connection listens only to dateAcceptedFromCalendar, so a typed date leaves expires empty,
    // which several tests rely on.
    void SetUp() override {
        window.resize(300, 100);
        issued = new DateBox(&window);
        expires = new DateBox(&window);
        expires->move(0, 40);
        QObject::connect(issued, &DateBox::dateAcceptedFromCalendar, expires,
                         [this](const QDate &d) { expires->setDate(d.addDays(19)); });
        window.show();
        QApplication::setActiveWindow(&window);
        // An ASSERT in SetUp ends the test here if the window never becomes active, so no keys are
        // sent to an inactive window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        issued->setFocus();
    }
    // Empties the box with selectAll plus Delete, then home(false) puts the cursor at position 0
    // without selecting, so the digits fill from the left and the box supplies the dots: "0103202"
    // followed by "4" shows "01.03.2024".
    void typeInto(DateBox *box, const QString &digits) {
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        box->lineEdit()->home(false);
        QTest::keyClicks(box->lineEdit(), digits);
    }
    // Clicks a day of the month shown in the open calendar.
    void clickDay(int day) {
        // The day grid of a QCalendarWidget is its QTableView child; the helper scans every model
        // cell for one whose number equals the wanted day.
        auto *view = issued->calendarPopup()->calendar()->findChild<QTableView *>();
        ASSERT_NE(view, nullptr);
        // A day below 15 is taken only from rows 0 to 3 and a later one only from row 3 on, so day
        // 1 found in a bottom row, which belongs to the following month, is passed over.
        for (int r = 0; r < view->model()->rowCount(); ++r)
            for (int c = 0; c < view->model()->columnCount(); ++c) {
                const QModelIndex index = view->model()->index(r, c);
                // Days of the neighbouring months show in the first and last rows.
                if (index.data().toInt() == day && (day < 15 ? r < 4 : r > 2)) {
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
                    return;
                }
            }
        // FAIL() marks the test failed and returns from this helper only.
        FAIL() << "day " << day << " not shown";
    }

    QWidget window;
    DateBox *issued = nullptr;
    DateBox *expires = nullptr;
};

TEST_F(DateBoxTest, StartsEmptyAndTypedDatesAreTakenWhenComplete) {
    EXPECT_TRUE(issued->isEmpty());
    EXPECT_TRUE(issued->date().isNull());
    EXPECT_EQ(issued->text(), QString());
    QSignalSpy edited(issued, &DateBox::dateEdited);
    // Seven digits are one short of a whole ddMMyyyy date, so the box stays empty; the eighth
    // digit completes it and dateEdited fires once.
    typeInto(issued, u"0103202"_s);
    EXPECT_TRUE(issued->isEmpty()); // not a whole date yet
    QTest::keyClicks(issued->lineEdit(), u"4"_s);
    EXPECT_EQ(issued->date(), QDate(2024, 3, 1));
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(issued->text(), u"01.03.2024"_s);
    // Typing the date by hand does not set off the calendar rule.
    EXPECT_TRUE(expires->isEmpty());
}

TEST_F(DateBoxTest, IncompleteOrImpossibleTextGoesBackOnLeaving) {
    // A known date is set first so that reverting on leave has something to go back to.
    issued->setDate(QDate(2024, 3, 1));
    typeInto(issued, u"3102202"_s);
    QTest::keyClicks(issued->lineEdit(), u"4"_s); // 31.02.2024 does not exist
    // Leaving the box triggers the check; 31.02.2024 is not a real day, so the last accepted date
    // and its text come back.
    expires->setFocus();
    EXPECT_EQ(issued->date(), QDate(2024, 3, 1));
    EXPECT_EQ(issued->lineEdit()->text(), u"01.03.2024"_s);
}

TEST_F(DateBoxTest, EmptyingTheBoxIsAnEdit) {
    issued->setDate(QDate(2024, 3, 1));
    QSignalSpy edited(issued, &DateBox::dateEdited);
    // An empty string leaves the box blank, and on leaving dateEdited carries a null QDate.
    typeInto(issued, QString());
    expires->setFocus();
    EXPECT_TRUE(issued->isEmpty());
    ASSERT_EQ(edited.count(), 1);
    EXPECT_TRUE(edited.at(0).at(0).toDate().isNull());
}

TEST_F(DateBoxTest, TwoDigitYearIsTakenOnLeaving) {
    // Six digits are not a whole date while typing; on leaving, the two-digit year 24 becomes 2024
    // by the pivot the parse table pins.
    typeInto(issued, u"010324"_s);
    EXPECT_TRUE(issued->isEmpty());
    expires->setFocus();
    EXPECT_EQ(issued->date(), QDate(2024, 3, 1));
    EXPECT_EQ(issued->lineEdit()->text(), u"01.03.2024"_s);
}

TEST_F(DateBoxTest, DayPickedFromTheCalendarIsToldApart) {
    issued->setDate(QDate(2024, 3, 10));
    QSignalSpy edited(issued, &DateBox::dateEdited);
    QSignalSpy picked(issued, &DateBox::dateAcceptedFromCalendar);
    QSignalSpy changed(issued, &DateBox::dateChanged);
    // Alt+Down opens the popup, which selects the box's current date.
    QTest::keyClick(issued->lineEdit(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(issued->calendarPopup()->isVisible());
    EXPECT_EQ(issued->calendarPopup()->calendar()->selectedDate(), QDate(2024, 3, 10));
    clickDay(1);
    EXPECT_FALSE(issued->calendarPopup()->isVisible());
    EXPECT_EQ(issued->date(), QDate(2024, 3, 1));
    EXPECT_EQ(picked.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edited.count(), 0);
    // 1 March plus 19 days is 20 March, so the pick reached the fixture's connection.
    EXPECT_EQ(expires->date(), QDate(2024, 3, 20));
}

TEST_F(DateBoxTest, CalendarOfAnEmptyBoxOpensOnTodayAndEnterAccepts) {
    issued->showCalendar();
    QCalendarWidget *calendar = issued->calendarPopup()->calendar();
    // With no date in the box, the popup selects today.
    EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
    auto *view = calendar->findChild<QTableView *>();
    // Right moves the selection one day and Return accepts it, so issued gets today plus 1 and
    // expires today plus 20.
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(issued->date(), QDate::currentDate().addDays(1));
    EXPECT_EQ(expires->date(), QDate::currentDate().addDays(20));
}

TEST_F(DateBoxTest, EscapeClosesTheCalendarWithoutAChange) {
    issued->setDate(QDate(2024, 3, 10));
    issued->showCalendar();
    auto *view = issued->calendarPopup()->calendar()->findChild<QTableView *>();
    QTest::keyClick(view, Qt::Key_Right);
    // Escape closes the popup without accepting, so issued keeps 10 March and nothing reaches
    // expires.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(issued->calendarPopup()->isVisible());
    EXPECT_EQ(issued->date(), QDate(2024, 3, 10));
    EXPECT_TRUE(expires->isEmpty());
}

TEST(DateBoxParse, Cases) {
    const struct {
        QString text;
        bool ok;
        QDate date;
    } cases[] = {
        {u""_s, true, {}},
        {u".."_s, true, {}},
        {u"01.03.2024"_s, true, {2024, 3, 1}},
        {u"29.02.2024"_s, true, {2024, 2, 29}},
        {u"29.02.2023"_s, false, {}},
        {u"1.3.2024"_s, true, {2024, 3, 1}},
        {u"01.03.24"_s, true, {2024, 3, 1}},
        {u"01.03.49"_s, true, {2049, 3, 1}},
        {u"01.03.50"_s, true, {1950, 3, 1}},
        {u"01.03.202"_s, false, {}},
        {u"01.13.2024"_s, false, {}},
        {u"00.01.2024"_s, false, {}},
        {u"01..2024"_s, false, {}},
    };
    for (const auto &c : cases) {
        // ok starts opposite to the expected result, so the check proves parse wrote it; the table
        // shows empty or dots-only text as valid with a null date, years 00–49 as 20xx and 50–99
        // as 19xx, and a three-digit year, month 13, day 0 or a missing month as failures.
        bool ok = !c.ok;
        EXPECT_EQ(DateBox::parse(c.text, &ok), c.date) << c.text.toStdString();
        EXPECT_EQ(ok, c.ok) << c.text.toStdString();
    }
}

} // namespace
} // namespace mv
