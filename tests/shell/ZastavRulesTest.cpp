/*
 * Checks the two plain helpers behind the main window: ElapsedCounter turns a tick count into
 * hours:minutes:seconds with each part padded to two digits and the hours growing without a cap,
 * and colour references keep red in the low byte and blue in the high byte, converting to QColor
 * and back without loss.
 */
#include "shell/ZastavRules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

TEST(ElapsedCounter, CountsTicksAndPadsSmallParts) {
    struct Case {
        int ticks;
        QString text;
    };
    // 312 ticks are 5 minutes 12 seconds; 360000 ticks are 100 hours and print three hour digits.
    const Case cases[] = {
        {0, u"00:00:00"_s},    {59, u"00:00:59"_s},    {60, u"00:01:00"_s},
        {61, u"00:01:01"_s},   {312, u"00:05:12"_s},   {3599, u"00:59:59"_s},
        {3600, u"01:00:00"_s}, {36000, u"10:00:00"_s}, {360000, u"100:00:00"_s},
    };
    for (const Case &c : cases) {
        ElapsedCounter counter;
        for (int i = 0; i < c.ticks; ++i)
            counter.tick();
        EXPECT_EQ(counter.text(), c.text) << c.ticks;
    }
}

TEST(ZastavColour, ReadsAndWritesWindowsColourReferences) {
    EXPECT_EQ(colourFromReference(DefaultZastavColour), QColor(0xEF, 0xEF, 0xD6));
    // 0x0000FF has only its low byte set, which is red.
    EXPECT_EQ(colourFromReference(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(colourFromReference(0xFF0000), QColor(0, 0, 255));
    for (const int reference : {0, DefaultZastavColour, InnerPanelColour, 0xFFFFFF, 0x123456})
        EXPECT_EQ(colourReference(colourFromReference(reference)), reference);
}

} // namespace
} // namespace mv
