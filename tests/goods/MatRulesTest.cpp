/*
 * Checks the goods-register rules from MatRules. The filter, column, sort and layout rules are
 * plain functions checked by tables of cases: which Mat rows pass the filter for a department and
 * the maker, make and group choices; which columns show price and sum per currency; which fields a
 * sort column expands to; and the text form of saved column layouts and grid defaults. The three
 * deletion helpers run against a real database once per engine and report how many rows they
 * removed.
 */
#include "rules/MatRules.h"

#include "platform/data/DataSet.h"
#include "support/OpenDataModule.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::Engine;

TEST(GoodsFilter, EveryLineOfTheChoiceTable) {
    // Department 1; manufacturer "Тойота", make "Камри", group 3.
    const MatFilterRow own{1, 3, u"Тойота"_s, u"Камри"_s};
    const MatFilterRow otherGroup{1, 4, u"Тойота"_s, u"Камри"_s};
    const MatFilterRow otherMaker{1, 3, u"Ниссан"_s, u"Камри"_s}; // the make of another maker
    const MatFilterRow otherMake{1, 3, u"Тойота"_s, u"Королла"_s};
    const MatFilterRow otherDepartment{2, 3, u"Тойота"_s, u"Камри"_s};
    struct Case {
        const char *line;
        MatFilterChoices choices;
        MatFilterRow row;
        bool shown;
    };
    // The cases show the rule: the row's department must equal the one passed. A group above 0
    // must match, while 0 or below means no group. A make chosen without a maker is ignored and
    // switches off the group too. A maker alone, or with a group, is compared case-sensitively.
    // Once a make is chosen, the maker is not compared, only the make and any group.
    const Case cases[] = {
        {"none", {}, otherGroup, true},
        {"none, another department", {}, otherDepartment, false},
        {"group", {{}, {}, 3}, own, true},
        {"group", {{}, {}, 3}, otherGroup, false},
        {"group 0 is no choice", {{}, {}, 0}, otherGroup, true},
        {"negative group is no choice", {{}, {}, -1}, otherGroup, true},
        {"make alone is ignored", {{}, u"Королла"_s, 0}, own, true},
        {"make and group without maker are ignored", {{}, u"Королла"_s, 4}, own, true},
        {"make without maker, other department", {{}, u"Камри"_s, 3}, otherDepartment, false},
        {"maker", {u"Тойота"_s, {}, 0}, own, true},
        {"maker", {u"Тойота"_s, {}, 0}, otherMaker, false},
        {"maker differs in case only", {u"тойота"_s, {}, 0}, own, false},
        {"maker and group", {u"Тойота"_s, {}, 3}, own, true},
        {"maker and group, other group", {u"Тойота"_s, {}, 3}, otherGroup, false},
        {"maker and group, other maker", {u"Тойота"_s, {}, 3}, otherMaker, false},
        {"maker and make: the maker is not compared", {u"Тойота"_s, u"Камри"_s, 0}, otherMaker, true},
        {"maker and make, other make", {u"Тойота"_s, u"Камри"_s, 0}, otherMake, false},
        {"maker and make, other department", {u"Тойота"_s, u"Камри"_s, 0}, otherDepartment, false},
        {"all three", {u"Тойота"_s, u"Камри"_s, 3}, otherMaker, true},
        {"all three, other group", {u"Тойота"_s, u"Камри"_s, 3}, otherGroup, false},
        {"all three, other make", {u"Тойота"_s, u"Камри"_s, 3}, otherMake, false},
    };
    // The last argument is the department, 1, so otherDepartment fails every case.
    for (const Case &c : cases)
        EXPECT_EQ(ADOTMatFilterRecord(c.row, c.choices, 1), c.shown) << c.line;
}

TEST(GoodsColumns, CurrencyBindingAndSortFields) {
    // valuta 0 to 3 pick the four currency columns; 9 is out of range and falls back to the rouble
    // columns.
    const struct {
        int valuta;
        const char16_t *price, *priceTitle, *sum, *sumTitle;
    } bindings[] = {
        {0, u"Price", u"Цена (руб.)", u"Summa", u"Сумма (руб.)"},
        {1, u"PriceDol", u"Цена ( $ )", u"SummaDol", u"Сумма ( $ )"},
        {2, u"PriceEURO", u"Цена (EUR.)", u"SummaEURO", u"Сумма (EUR.)"},
        {3, u"PriceYena", u"Цена ( Y )", u"SummaYena", u"Сумма ( Y )"},
        {9, u"Price", u"Цена (руб.)", u"Summa", u"Сумма (руб.)"},
    };
    for (const auto &b : bindings) {
        EXPECT_EQ(priceColumnFor(b.valuta).field, QString::fromUtf16(b.price));
        EXPECT_EQ(priceColumnFor(b.valuta).title, QString::fromUtf16(b.priceTitle));
        EXPECT_EQ(sumColumnFor(b.valuta).field, QString::fromUtf16(b.sum));
        EXPECT_EQ(sumColumnFor(b.valuta).title, QString::fromUtf16(b.sumTitle));
    }
    EXPECT_EQ(matSortFields(u"Name"_s), u"Name"_s);
    EXPECT_EQ(matSortFields(u"PriceEURO"_s), u"PriceEURO"_s);
    // Sorting on the make also sorts by maker first; the year adds both before itself.
    EXPECT_EQ(matSortFields(u"MarkaAuto"_s), u"Proizved, MarkaAuto"_s);
    EXPECT_EQ(matSortFields(u"YearCreate"_s), u"Proizved, MarkaAuto, YearCreate"_s);
    // A sum column gives an empty string, meaning no sort fields.
    EXPECT_EQ(matSortFields(u"SummaDol"_s), QString());
}

TEST(GoodsLayoutFile, EntriesReadBackAndDamagedOnesAreRefused) {
    // Seven integers, written comma-separated in this order; the fourth is a bool written as 0 or
    // 1.
    const MatColumnLayout layout{3, 120, 1, false, 2, 7, 140};
    EXPECT_EQ(formatColumnLayout(layout), u"3,120,1,0,2,7,140"_s);
    EXPECT_EQ(parseColumnLayout(formatColumnLayout(layout)), layout);
    // Spaces around the fields are tolerated.
    EXPECT_EQ(parseColumnLayout(u" 0, 64 ,0,1,0,0,0"_s), (MatColumnLayout{0, 64, 0, true, 0, 0, 0}));
    // The refused strings: empty, too few fields, too many, a non-number, a zero second field, a
    // third field of 5, a fourth field of 2, a negative first field, and a second field too large
    // to read.
    for (const QString &bad :
         {u""_s, u"1,2,3"_s, u"0,64,0,1"_s, u"0,64,0,1,0,0,0,9"_s, u"a,64,0,1,0,0,0"_s, u"0,0,0,1,0,0,0"_s,
          u"0,64,5,1,0,0,0"_s, u"0,64,0,2,0,0,0"_s, u"-1,64,0,1,0,0,0"_s, u"0,99999999999,0,1,0,0,0"_s})
        EXPECT_FALSE(parseColumnLayout(bad).has_value()) << bad.toStdString();
    EXPECT_EQ(matColumnKey(u"Name"_s), u"DBGridEh1.Name"_s);

    // Grid defaults are two fields; a single field, or a zero first field (rowHeight), is refused.
    EXPECT_EQ(formatGridDefaults({18, 1}), u"18,1"_s);
    ASSERT_TRUE(parseGridDefaults(u"18,1"_s).has_value());
    EXPECT_EQ(parseGridDefaults(u"18,1"_s)->rowHeight, 18);
    EXPECT_FALSE(parseGridDefaults(u"18"_s).has_value());
    EXPECT_FALSE(parseGridDefaults(u"0,1"_s).has_value());
}

class GoodsDeletion : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override { data_ = std::make_unique<test::OpenDataModule>(GetParam()); }
    Database &db() { return data_->db(); }

    // Inserts one Mat row and returns its generated ID; the quantity string goes through
    // Money::parse and is dereferenced, so it must be a valid number.
    std::int64_t add(std::int64_t department, const char *quantity, QDate date) {
        const ResultSet row =
            db().insertRow(u"Mat"_s, {{u"IDPodrazd"_s, Value(department)},
                                      {u"Name"_s, Value(u"Фара"_s)},
                                      {u"KolVo"_s, Value(*Money::parse(QString::fromLatin1(quantity)))},
                                      {u"DateDoc"_s, Value(date)}});
        return row.rows.at(0).at(static_cast<std::size_t>(row.columnIndex(u"ID"_s))).toInt();
    }
    std::int64_t count(std::int64_t department) {
        return db()
            .query(u"SELECT COUNT(*) FROM Mat WHERE IDPodrazd=:P"_s, {{u"P"_s, Value(department)}})
            .rows.at(0)
            .at(0)
            .toInt();
    }

    std::unique_ptr<test::OpenDataModule> data_;
};

TEST_P(GoodsDeletion, ZeroQuantityTakesOnlyExactZeroesOfTheDepartment) {
    const QDate d(2025, 1, 10);
    add(1, "0", d);
    add(1, "-1", d);
    add(1, "0.0001", d);
    add(1, "0.5", d);
    add(2, "0", d);
    // Of the four department-1 rows, only the exact zero goes: -1, 0.0001 and 0.5 stay, and so
    // does the zero in department 2. The returned count is 1.
    EXPECT_EQ(deleteZeroQuantity(db(), 1), 1);
    EXPECT_EQ(count(1), 3);
    EXPECT_EQ(count(2), 1);
}

TEST_P(GoodsDeletion, PeriodTakesBothBoundDaysOfTheDepartmentOnly) {
    add(1, "1", QDate(2025, 1, 9));
    add(1, "1", QDate(2025, 1, 10));
    add(1, "1", QDate(2025, 1, 15));
    add(1, "1", QDate(2025, 1, 16));
    add(2, "1", QDate(2025, 1, 12));
    // The row dated the 15th is moved to 17:30 that day, checking that the upper bound covers the
    // whole last day and not just its midnight.
    db().execute(u"UPDATE Mat SET DateDoc=:D WHERE DateDoc=:Old"_s,
                 {{u"D"_s, Value(DateTime(QDate(2025, 1, 15), QTime(17, 30)))},
                  {u"Old"_s, Value(QDate(2025, 1, 15))}});
    // The rows on the 10th and the 15th go, and the ones on the 9th and 16th stay. The
    // department-2 row on the 12th lies inside the period but is kept.
    EXPECT_EQ(deleteGoodsOfPeriod(db(), 1, QDate(2025, 1, 10), QDate(2025, 1, 15)), 2);
    EXPECT_EQ(count(1), 2);
    EXPECT_EQ(count(2), 1);
    EXPECT_EQ(periodDeletionQuestion(u"10.01.2025"_s, u"15.01.2025"_s),
              u"Удалить товары поступившие с 10.01.2025 по 15.01.2025 ?"_s);
}

TEST_P(GoodsDeletion, ChosenRowsGoAllOrNone) {
    const std::int64_t a = add(1, "1", QDate(2025, 1, 9));
    const std::int64_t b = add(1, "1", QDate(2025, 1, 9));
    add(1, "1", QDate(2025, 1, 9));
    // a and b go together; the third row stays.
    deleteGoodsRows(db(), {a, b});
    EXPECT_EQ(count(1), 1);

    // A row gone in the meantime stops the deletion before anything goes.
    const std::int64_t c = add(1, "1", QDate(2025, 1, 9));
    // b is already gone, so the call throws, and c, listed first, is not deleted either: two rows
    // remain.
    EXPECT_THROW(deleteGoodsRows(db(), {c, b}), DatabaseError);
    EXPECT_EQ(count(1), 2);
}

// The deletion tests run on both engines.
INSTANTIATE_TEST_SUITE_P(Engines, GoodsDeletion, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

} // namespace
} // namespace mv
