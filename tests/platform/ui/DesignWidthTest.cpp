/*
 * Checks the width helpers. fittedWidth scales a design width by designScale for the font and
 * widens it to fit a sample plus padding. twoLineWidth measures a heading that may break at a
 * blank. setDesignWidth fixes a box's width so its sample shows whole beside the room boxChrome
 * reports for frame and buttons.
 */
#include "platform/ui/DesignWidth.h"

#include "platform/ui/DateBox.h"
#include "platform/ui/LookupBox.h"
#include "platform/ui/MoneyBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// A copy of the application font differing only in point size, so metrics change with size alone.
QFont fontOfSize(int pointSize) {
    QFont font = QApplication::font();
    font.setPointSize(pointSize);
    return font;
}

// In a small, the usual and a large font, a fitted width follows the font
// and is never narrower than its sample needs.
TEST(DesignWidth, FollowsTheFontAndFitsTheSample) {
    const struct {
        int design;
        QString sample;
    } cases[] = {
        {70, u"01.12.2025"_s}, {50, u"2600000,00"_s}, {37, u"Нет"_s}, {41, u"0000001"_s}, {0, u"Паспорт"_s},
    };
    // Each case's width at the previous size, starting at 0, so widths must not shrink as the size
    // runs 6, 9, 16.
    int previous[std::size(cases)] = {};
    for (const int pointSize : {6, 9, 16}) {
        SCOPED_TRACE(pointSize);
        const QFontMetrics metrics(fontOfSize(pointSize));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const auto &c = cases[i];
            SCOPED_TRACE(c.sample.toStdString());
            // The last argument, 6, is the padding the next line expects beyond the sample's
            // advance; a design of 0 leaves the sample alone to set the width.
            const int width = fittedWidth(c.design, metrics, {c.sample}, 6);
            EXPECT_GE(width, metrics.horizontalAdvance(c.sample) + 6);
            // The design width scaled for the font and rounded is the other lower bound.
            EXPECT_GE(width, static_cast<int>(std::lround(c.design * designScale(metrics))));
            EXPECT_GE(width, previous[i]);
            previous[i] = width;
        }
    }
}

TEST(DesignWidth, AHeadingMayTakeTwoLinesBrokenAtABlank) {
    const QFontMetrics metrics(QApplication::font());
    const struct {
        QString text, widest;
    } cases[] = {
        {u"Ан нулир."_s, u"нулир."_s},
        {u"Дата"_s, u"Дата"_s},
        {u"Модель двиг."_s, u"Модель"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The expected width is that of the widest part after a break at a blank, so "Модель
        // двиг." measures "Модель" and a single word measures itself.
        EXPECT_EQ(twoLineWidth(metrics, c.text), metrics.horizontalAdvance(c.widest));
    }
}

// A box of any kind gets room for its sample beside its frame and buttons.
TEST(DesignWidth, BoxesOfEveryKindShowTheirSampleWhole) {
    QLineEdit edit;
    DateBox date;
    MoneyBox money;
    LookupBox lookup;
    // With the ellipsis button shown, the lookup's chrome includes that button.
    lookup.setEllipsisButtonVisible(true);
    const struct {
        QWidget *box;
        int design;
        QString sample;
    } cases[] = {
        {&edit, 20, u"0000000"_s},
        {&date, 40, u"01.12.2025"_s},
        {&money, 40, u"2600000,00"_s},
        {&lookup, 40, u"Паспорт гражданина РФ"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box->metaObject()->className());
        setDesignWidth(c.box, c.design, {c.sample});
        // Equal minimum and maximum show the width is fixed.
        EXPECT_EQ(c.box->minimumWidth(), c.box->maximumWidth());
        EXPECT_GE(c.box->width(), c.box->fontMetrics().horizontalAdvance(c.sample) + boxChrome(c.box));
        EXPECT_GT(boxChrome(c.box), 0);
    }
}

} // namespace
} // namespace mv
