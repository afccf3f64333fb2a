#include "platform/values/ValueRow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// Every kind of value comes back out of a packed row exactly as it went in,
// at the edges of each integer width, with null and empty text kept apart.
TEST(ValueRow, PackedValuesComeBackExactly) {
    const std::vector<Value> values = {
        Value(),
        Value(u""_s),
        Value(u"Ёлка и ЁЖ — «Ъ»"_s),
        Value(false),
        Value(true),
        Value(std::int64_t{0}),
        Value(std::int64_t{127}),
        Value(std::int64_t{128}),
        Value(std::int64_t{-129}),
        Value(std::int64_t{32768}),
        Value(std::int64_t{-2147483649LL}),
        Value(std::numeric_limits<std::int64_t>::min()),
        Value(std::numeric_limits<std::int64_t>::max()),
        Value(Money::fromRaw(-1)),
        Value(Money::fromRaw(999999999999999999LL)),
        Value(0.1),
        Value(DateTime(QDate(1899, 12, 30), QTime(23, 59, 59))),
        Value(DateTime(QDate(2041, 1, 1))),
    };
    const ValueRow row = ValueRow::pack(values);
    ASSERT_EQ(row.size(), static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(row.value(static_cast<int>(i)), values[i]) << "value " << i;
    EXPECT_TRUE(row.view().isNull(0));
    EXPECT_FALSE(row.view().isNull(1));
}

// A row whose texts pass 64 KB switches to wide offsets and still reads
// every value, the last one included.
TEST(ValueRow, LongRowsKeepEveryValue) {
    std::vector<Value> values;
    values.reserve(301);
    for (int i = 0; i < 300; ++i)
        values.emplace_back(QString(255, QChar(u'Ж')) + QString::number(i));
    values.emplace_back(Money::fromUnits(42));
    const ValueRow row = ValueRow::pack(values);
    ASSERT_GT(row.byteSize(), 65536u);
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(row.value(static_cast<int>(i)), values[i]) << "value " << i;
}

} // namespace
} // namespace mv
