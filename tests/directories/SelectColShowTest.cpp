/*
 * Tests the column chooser: columnVisibilityFromChecks, which turns column titles, their current
 * visibility and a list of title checks into the new visibility, and TFSelectColShow, the dialog
 * whose buttons tick, untick or invert every entry. The function is checked case by case, covering
 * duplicate titles, exact matching and titles named by no check.
 */
#include "directories/SelectColShow.h"

#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// Each case gives the visibility before, the checks applied and the visibility expected, over four
// columns whose titles repeat "A|x".
TEST(ColumnVisibilityFromChecks, AppliesTheListInOrder) {
    const QStringList titles{u"A|x"_s, u"B"_s, u"A|x"_s, u"C"_s};
    struct Case {
        const char *name;
        std::vector<bool> before;
        std::vector<ColumnCheck> checks;
        std::vector<bool> after;
    };
    // Worked cases: checks for "A|x" of true and then false leave both "A|x" columns hidden, the
    // later check winning; "a|x" and "B " match no title, so only "C" is hidden; columns no check
    // names keep their visibility.
    const Case cases[] = {
        {"nothing changed keeps the columns",
         {true, false, true, true},
         {{u"A|x"_s, true}, {u"B"_s, false}, {u"A|x"_s, true}, {u"C"_s, true}},
         {true, false, true, true}},
        {"every box unticked hides every column",
         {true, true, true, true},
         {{u"A|x"_s, false}, {u"B"_s, false}, {u"A|x"_s, false}, {u"C"_s, false}},
         {false, false, false, false}},
        {"a duplicate title follows its last entry",
         {true, true, true, true},
         {{u"A|x"_s, true}, {u"B"_s, true}, {u"A|x"_s, false}, {u"C"_s, true}},
         {false, true, false, true}},
        {"the title must match exactly",
         {true, true, true, true},
         {{u"a|x"_s, false}, {u"B "_s, false}, {u"C"_s, false}},
         {true, true, true, false}},
        {"a column named by no entry keeps its visibility",
         {false, true, true, true},
         {{u"C"_s, false}},
         {false, true, true, false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(columnVisibilityFromChecks(titles, c.before, c.checks), c.after) << c.name;
}

TEST(SelectColShow, ButtonsTickUntickAndInvertEveryEntry) {
    // The captions and tooltips are checked first, before any items are added.
    TFSelectColShow chooser;
    EXPECT_EQ(chooser.windowTitle(), u"Выбор отображаемых колонок"_s);
    EXPECT_EQ(chooser.selectAllButton->toolTip(), u"Выбрать все"_s);
    EXPECT_EQ(chooser.unselectAllButton->toolTip(), u"Отменить все"_s);
    EXPECT_EQ(chooser.invertButton->toolTip(), u"Инвертировать выбор"_s);

    // The heading keeps its leading space.
    chooser.setHeading(u" Heading"_s);
    chooser.addItem(u"one"_s, true);
    chooser.addItem(u"two"_s, false);
    chooser.addItem(u"three"_s, true);
    EXPECT_EQ(chooser.heading(), u" Heading"_s);

    // Reads the tick of every entry, in order.
    const auto marks = [&chooser] {
        std::vector<bool> result;
        result.reserve(static_cast<std::size_t>(chooser.count()));
        for (int i = 0; i < chooser.count(); ++i)
            result.push_back(chooser.isChecked(i));
        return result;
    };
    // Invert flips {ticked, unticked, ticked} to {unticked, ticked, unticked}.
    QTest::mouseClick(chooser.invertButton, Qt::LeftButton);
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, false}));
    QTest::mouseClick(chooser.selectAllButton, Qt::LeftButton);
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, true}));
    QTest::mouseClick(chooser.unselectAllButton, Qt::LeftButton);
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false}));

    // Clearing removes the entries.
    chooser.clearItems();
    EXPECT_EQ(chooser.count(), 0);
}

} // namespace
} // namespace mv
