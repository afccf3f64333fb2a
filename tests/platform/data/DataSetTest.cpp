/*
 * Tests DataSet with no real engine: in-memory tables built from field definitions, and a
 * FakeDatabase that records the last write, SQL and parameters and can be told to fail its next
 * write. Cursor moves and end flags are tested case by case, and the cancelBlankRowAtEnd guard is
 * wired to DataSource::dataChanged. Further checks cover editing with calculated fields, Russian
 * sorting, filters, locate and lookup, lookup fields that follow another set, and notification
 * order through a DataSource. Database-backed posting, refresh, queries, emptyTable and appendRows
 * are covered too.
 */
#include "platform/data/DataSet.h"
#include "platform/data/DataChangeGuard.h"

#include "FakeDatabase.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::FakeDatabase;

// An in-memory table of the shape the goods document uses.
std::unique_ptr<DataSet> memTable() {
    // A goods table in memory: text, three numeric fields and a calculated Summa whose "0.00"
    // format gives the display text "7,50" seen in the editing test.
    auto ds = std::make_unique<DataSet>(u"MemRealDoc"_s);
    ds->setFieldDefs({FieldDef::data(u"Name"_s, FieldType::Text, 150),
                      FieldDef::data(u"KolVo"_s, FieldType::Money, 0, u"0"_s),
                      FieldDef::data(u"Price"_s, FieldType::Money), FieldDef::data(u"ID"_s, FieldType::Long),
                      FieldDef::calculated(u"Summa"_s, FieldType::Money, u"0.00"_s)});
    // The handler runs whenever a field changes, so Summa is current in the edit buffer before
    // post.
    ds->setCalcFieldsHandler([](CalcRecord &r) {
        r.setValue(u"Summa"_s, r.value(u"KolVo"_s).toMoney() * r.value(u"Price"_s).toMoney());
    });
    ds->open();
    return ds;
}

// ID is set only when non-zero, so rows added without one keep a null ID.
void addRow(DataSet &ds, const QString &name, std::int64_t id = 0) {
    ds.append();
    ds.setValue(u"Name"_s, name);
    if (id != 0)
        ds.setValue(u"ID"_s, id);
    ds.post();
}

// Unlike the engine tests' helper, this one reads raw values through valueAt and converts them
// with toString.
QStringList column(DataSet &ds, const QString &field) {
    QStringList out;
    const int f = ds.fieldIndex(field);
    for (int r = 0; r < ds.recordCount(); ++r)
        out.append(ds.valueAt(r, f).toString());
    return out;
}

// ---------------------------------------------------------------- moves

struct MoveCase {
    // A + or - takes the single digit that follows it. The letters a (append) and i (insert) are
    // also handled.
    const char *moves; // f first, l last, n next, p prior, +2 / -2 moveBy, r setRecNo(2)
    int recNo;
    bool eof;
    bool bof;
};

class DataSetMoves : public ::testing::TestWithParam<MoveCase> {};

// Every case starts on record 1 of three rows a, b and c.
TEST_P(DataSetMoves, SetEndFlagsClassically) {
    auto ds = memTable();
    for (const char *n : {"a", "b", "c"})
        addRow(*ds, QString::fromLatin1(n));
    ds->first();
    for (const char *m = GetParam().moves; *m; ++m) {
        switch (*m) {
        case 'f':
            ds->first();
            break;
        case 'l':
            ds->last();
            break;
        case 'n':
            ds->next();
            break;
        case 'p':
            ds->prior();
            break;
        case 'r':
            ds->setRecNo(2);
            break;
        case '+':
            // The pre-increment consumes the digit, so the loop's own ++m moves past it and only
            // one-digit moves can be written.
            ds->moveBy(*++m - '0');
            break;
        case '-':
            ds->moveBy(-(*++m - '0'));
            break;
        case 'a':
            ds->append();
            break;
        case 'i':
            ds->insert();
            break;
        }
    }
    EXPECT_EQ(ds->recNo(), GetParam().recNo) << GetParam().moves;
    EXPECT_EQ(ds->eof(), GetParam().eof) << GetParam().moves;
    EXPECT_EQ(ds->bof(), GetParam().bof) << GetParam().moves;
}

// next() from the last row sets eof but stays on 3. last() sets eof at once. moveBy clamps: +5
// stops at 3 with eof, and l-9 stops at 1 with bof. An appended row has recNo -1, and moving off
// it untouched brings back the row that was left.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataSetMoves,
    ::testing::Values(MoveCase{"", 1, false, true}, MoveCase{"n", 2, false, false},
                      MoveCase{"nn", 3, false, false}, // arriving at the last row by next()
                      MoveCase{"nnn", 3, true, false}, // trying to move past it
                      MoveCase{"l", 3, true, false}, MoveCase{"lp", 2, false, false},
                      MoveCase{"lf", 1, false, true}, MoveCase{"p", 1, false, true},
                      MoveCase{"np", 1, false, false}, MoveCase{"+5", 3, true, false},
                      MoveCase{"l-9", 1, false, true}, MoveCase{"+1", 2, false, false},
                      MoveCase{"lr", 2, false, false}, MoveCase{"la", -1, true, false},
                      MoveCase{"li", -1, true, false}, MoveCase{"fa", -1, false, true},
                      MoveCase{"laf", 1, false, true}, // leaving an untouched new row cancels it
                      MoveCase{"lan", 3, true, false}));

// With no rows both flags are set, moves change nothing, values read as null, and deleting throws.
TEST(DataSet, EmptySetHasBothFlagsAndNoRecord) {
    auto ds = memTable();
    EXPECT_TRUE(ds->eof());
    EXPECT_TRUE(ds->bof());
    EXPECT_EQ(ds->recNo(), -1);
    ds->next();
    ds->last();
    EXPECT_TRUE(ds->eof());
    EXPECT_TRUE(ds->bof());
    EXPECT_TRUE(ds->value(u"Name"_s).isNull());
    EXPECT_THROW(ds->deleteRecord(), DataSetError);
}

// ---------------------------------------------------------------- guard

struct GuardFixture : ::testing::Test {
    // The handler counts each time the guard reports it cancelled a blank new row.
    void SetUp() override {
        ds = memTable();
        for (const char *n : {"a", "b", "c"})
            addRow(*ds, QString::fromLatin1(n));
        QObject::connect(&source, &DataSource::dataChanged, [this] {
            if (cancelBlankRowAtEnd(*ds))
                ++cancelled;
        });
    }
    std::unique_ptr<DataSet> ds;
    // The source starts with no data set, so the rows added in SetUp raise nothing. Each test
    // attaches ds only when it needs the guard.
    DataSource source{nullptr};
    int cancelled = 0;
};

TEST_F(GuardFixture, CancelsARowBegunPastTheEnd) {
    source.setDataSet(ds.get());
    ds->last();
    // Moving past the last row sets eof, and the append that follows is what the guard cancels,
    // returning to record 3 in Browse.
    ds->next();   // the grid's move below the last row...
    ds->append(); // ...begins a new row
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_EQ(ds->recNo(), 3);
}

TEST_F(GuardFixture, LeavesEditsOfTheLastRowAndInsertsElsewhere) {
    source.setDataSet(ds.get());
    ds->last();
    ds->edit();
    ds->setValue(u"Name"_s, u"c2"_s);
    ds->post();
    EXPECT_EQ(ds->value(u"Name"_s).toString(), u"c2"_s);
    ds->first();
    // An insert at the first row is not a row begun past the end, so the guard leaves it to be
    // posted.
    ds->insert();
    ds->setValue(u"Name"_s, u"new"_s);
    ds->post();
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(column(*ds, u"Name"_s), (QStringList{u"new"_s, u"a"_s, u"b"_s, u"c2"_s}));
}

TEST_F(GuardFixture, AnAppendPostedAtTheEndCanBeEditedAfterSorting) {
    source.setDataSet(ds.get());
    ds->setSort(u"Name"_s);
    ds->first();
    ds->append();
    // The posted row sorts to the top, so the later edit is of record 1 and not of a row past the
    // end, and the guard does not cancel it.
    ds->setValue(u"Name"_s, u"0"_s); // sorts first
    ds->post();
    EXPECT_EQ(ds->recNo(), 1);
    EXPECT_FALSE(ds->eof());
    ds->edit();
    ds->setValue(u"Name"_s, u"00"_s);
    EXPECT_EQ(ds->state(), DataSetState::Edit);
    EXPECT_EQ(cancelled, 0);
}

// ---------------------------------------------------------------- editing

TEST(DataSet, CalculatedFieldsFollowEveryChange) {
    auto ds = memTable();
    ds->append();
    ds->setValue(u"KolVo"_s, 3);
    // 3 × 2,50 = 7,50, held as raw 75000 at four places.
    ds->setValue(u"Price"_s, u"2,50"_s);
    EXPECT_EQ(ds->value(u"Summa"_s).toMoney(), Money::fromRaw(75000)); // already in the buffer
    ds->post();
    EXPECT_EQ(ds->displayText(u"Summa"_s), u"7,50"_s);
    ds->edit();
    ds->setValue(u"KolVo"_s, Money::fromRaw(5)); // 0.0005 × 2.5 = 0.00125 → 0.0012
    ds->post();
    EXPECT_EQ(ds->value(u"Summa"_s).toMoney(), Money::fromRaw(12));
    // Calculated fields cannot be written.
    EXPECT_THROW(ds->setValue(u"Summa"_s, 1), DataSetError);
}

TEST(DataSet, CancelRestoresTheRowAndDropsANewOne) {
    auto ds = memTable();
    addRow(*ds, u"a"_s);
    ds->edit();
    ds->setValue(u"Name"_s, u"changed"_s);
    // Cancelling an edit restores the stored values; cancelling an append drops the row and
    // returns to record 1.
    ds->cancel();
    EXPECT_EQ(ds->value(u"Name"_s).toString(), u"a"_s);
    ds->append();
    ds->setValue(u"Name"_s, u"b"_s);
    ds->cancel();
    EXPECT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->recNo(), 1);
}

TEST(DataSet, SetValueNeedsEditStateAndAConvertibleValue) {
    auto ds = memTable();
    addRow(*ds, u"a"_s);
    // setValue throws outside Edit or Insert, for text that does not convert, and for an unknown
    // field.
    EXPECT_THROW(ds->setValue(u"Name"_s, u"x"_s), DataSetError);
    ds->edit();
    EXPECT_THROW(ds->setValue(u"Price"_s, u"abc"_s), DataSetError);
    EXPECT_THROW(ds->setValue(u"Nope"_s, 1), DataSetError);
    // The int 7 is stored as Money because Price is a Money field.
    ds->setValue(u"price"_s, 7); // any case, converted to the field's type
    EXPECT_TRUE(ds->value(u"PRICE"_s).isMoney());
}

TEST(DataSet, DeleteMovesToTheNextRowOrTheNewLast) {
    auto ds = memTable();
    for (const char *n : {"a", "b", "c"})
        addRow(*ds, QString::fromLatin1(n));
    ds->setRecNo(2);
    // Deleting b moves to the next row, c; deleting c, now last, moves to the new last row, a;
    // deleting the only row empties the set.
    ds->deleteRecord();
    EXPECT_EQ(ds->value(u"Name"_s).toString(), u"c"_s);
    ds->deleteRecord();
    EXPECT_EQ(ds->value(u"Name"_s).toString(), u"a"_s);
    EXPECT_EQ(ds->recordCount(), 1);
    ds->deleteRecord();
    EXPECT_TRUE(ds->isEmpty());
    EXPECT_TRUE(ds->eof());
}

TEST(DataSet, InsertPutsTheRowBeforeTheCurrentOneWhenUnsorted) {
    auto ds = memTable();
    for (const char *n : {"a", "b", "c"})
        addRow(*ds, QString::fromLatin1(n));
    ds->setRecNo(2);
    ds->insert();
    // currentRow counts from 0 while recNo counts from 1, so an insert before record 2 stands at
    // row 1.
    EXPECT_EQ(ds->currentRow(), 1);
    ds->setValue(u"Name"_s, u"x"_s);
    ds->post();
    EXPECT_EQ(column(*ds, u"Name"_s), (QStringList{u"a"_s, u"x"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(ds->recNo(), 2);
}

// ---------------------------------------------------------------- sort

TEST(DataSet, SortsTheWayARussianReaderExpects) {
    auto ds = memTable();
    // ё is told apart from е only where the words are otherwise equal
    for (const char16_t *n : {u"жук", u"Ёж", u"ель", u"абрикос", u"Ежевика", u"яблоко", u"Арбуз"})
        addRow(*ds, QString::fromUtf16(n));
    // Comparison ignores case and treats ё as е, so Ёж comes before Ежевика as a shorter prefix of
    // the same letters.
    ds->setSort(u"Name"_s);
    EXPECT_EQ(column(*ds, u"Name"_s), (QStringList{u"абрикос"_s, u"Арбуз"_s, u"Ёж"_s, u"Ежевика"_s, u"ель"_s,
                                                   u"жук"_s, u"яблоко"_s}));
    ds->setSort(u"Name DESC"_s);
    EXPECT_EQ(column(*ds, u"Name"_s).first(), u"яблоко"_s);
}

TEST(DataSet, SortAcceptsBothListSpellingsKeepsTiesAndTheCurrentRecord) {
    auto ds = memTable();
    const std::vector<std::tuple<const char16_t *, int, std::int64_t>> rows = {
        {u"b", 2, 1}, {u"a", 2, 2}, {u"c", 1, 3}, {u"a", 1, 4}, {u"a", 2, 5}};
    for (const auto &[name, price, id] : rows) {
        ds->append();
        ds->setValue(u"Name"_s, QString::fromUtf16(name));
        ds->setValue(u"Price"_s, price);
        ds->setValue(u"ID"_s, id);
        ds->post();
    }
    // Record ID 3 is current, and every re-sort must keep it current.
    ds->locate(u"ID"_s, {3});
    for (const QString &spelling : {u"Price; Name"_s, u"Price, Name"_s, u" price ;name "_s}) {
        ds->setSort(spelling);
        // Price 1 holds a(4) and c(3); Price 2 holds a(2), a(5) and b(1). The tie between 2 and 5
        // keeps insertion order.
        EXPECT_EQ(column(*ds, u"ID"_s), (QStringList{u"4"_s, u"3"_s, u"2"_s, u"5"_s, u"1"_s}))
            << spelling.toStdString();
        EXPECT_EQ(ds->value(u"ID"_s).toInt(), 3);
        EXPECT_EQ(ds->recNo(), 2);
    }
    // DESC applies only to Price, so Name still sorts ascending within each price.
    ds->setSort(u"Price DESC, Name"_s);
    EXPECT_EQ(column(*ds, u"ID"_s), (QStringList{u"2"_s, u"5"_s, u"1"_s, u"4"_s, u"3"_s}));
    // A sort naming an unknown field throws.
    EXPECT_THROW(ds->setSort(u"Price; Missing"_s), DataSetError);
    // An empty sort goes back to insertion order.
    ds->setSort(QString());
    EXPECT_EQ(column(*ds, u"ID"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
}

TEST(DataSet, PostedRowsTakeTheirPlaceInTheSortOrder) {
    auto ds = memTable();
    ds->setSort(u"Name"_s);
    for (const char *n : {"b", "d", "a", "c"})
        addRow(*ds, QString::fromLatin1(n));
    EXPECT_EQ(column(*ds, u"Name"_s), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    ds->first();
    ds->edit();
    ds->setValue(u"Name"_s, u"e"_s);
    ds->post();
    // Editing a to e moves the row from first to last, and the cursor follows it to record 4.
    EXPECT_EQ(column(*ds, u"Name"_s), (QStringList{u"b"_s, u"c"_s, u"d"_s, u"e"_s}));
    EXPECT_EQ(ds->recNo(), 4);
}

// ---------------------------------------------------------------- filter

TEST(DataSet, FilterIsReappliedOnRequestAndSwitchesOff) {
    auto ds = memTable();
    for (int i = 1; i <= 6; ++i)
        addRow(*ds, QString::number(i), i);
    std::int64_t wanted = 0;
    // wanted is captured by reference, so changing it alters the predicate, but only a refilter()
    // applies the change.
    ds->setFilterHandler([&wanted](const RecordRef &r) { return r.value(u"ID"_s).toInt() % 2 == wanted; });
    ds->setFiltered(true);
    EXPECT_EQ(column(*ds, u"ID"_s), (QStringList{u"2"_s, u"4"_s, u"6"_s}));
    ds->last();
    wanted = 1;
    EXPECT_EQ(ds->recordCount(), 3); // nothing changes until the filter is re-applied
    ds->refilter();
    EXPECT_EQ(column(*ds, u"ID"_s), (QStringList{u"1"_s, u"3"_s, u"5"_s}));
    // The current record, 6, no longer passes, so the cursor moves to the first visible record.
    EXPECT_EQ(ds->recNo(), 1);
    ds->locate(u"ID"_s, {5});
    // Turning the filter off keeps record 5 current, and turning it back on restores the three
    // visible rows.
    ds->setFiltered(false);
    EXPECT_EQ(ds->recordCount(), 6);
    EXPECT_EQ(ds->value(u"ID"_s).toInt(), 5); // the current record survives
    ds->setFiltered(true);
    EXPECT_EQ(ds->recordCount(), 3);
}

// ---------------------------------------------------------------- locate

struct LocateCase {
    const char16_t *field;
    Value value;
    LocateOptions options;
    int recNo; // −1: not found, the cursor stays on record 1
};

class DataSetLocate : public ::testing::TestWithParam<LocateCase> {};

TEST_P(DataSetLocate, FindsTheFirstMatch) {
    auto ds = std::make_unique<DataSet>();
    ds->setFieldDefs({FieldDef::data(u"Name"_s, FieldType::Text, 50),
                      FieldDef::data(u"DateDoc"_s, FieldType::DateTime),
                      FieldDef::data(u"NoSprav"_s, FieldType::Long)});
    ds->open();
    const std::vector<std::tuple<const char16_t *, QDate, int>> rows = {{u"Петров", QDate(2024, 3, 1), 10},
                                                                        {u"Иванова", QDate(2024, 3, 15), 11},
                                                                        {u"Иванов", QDate(2024, 4, 15), 12}};
    for (const auto &[name, date, no] : rows) {
        ds->append();
        ds->setValue(0, QString::fromUtf16(name));
        ds->setValue(1, date);
        ds->setValue(2, no);
        ds->post();
    }
    ds->first();
    const auto &c = GetParam();
    // By default matching needs the whole value and the same case. PartialKey matches a leading
    // part and returns the first such record, so Иван finds Иванова at 2. A number field takes
    // "11" as text. A date matches by its shown text, so "15.03" as a prefix finds 15.03.2024.
    // Field names ignore case.
    const bool found = ds->locate(QString::fromUtf16(c.field), {c.value}, c.options);
    EXPECT_EQ(found, c.recNo > 0);
    EXPECT_EQ(ds->recNo(), c.recNo > 0 ? c.recNo : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataSetLocate,
    ::testing::Values(LocateCase{u"Name", Value(u"Иванов"_s), {}, 3},
                      LocateCase{u"Name", Value(u"иванов"_s), {}, -1},
                      LocateCase{u"Name", Value(u"иванов"_s), LocateOption::CaseInsensitive, 3},
                      LocateCase{u"Name", Value(u"Иван"_s), LocateOption::PartialKey, 2},
                      LocateCase{u"Name", Value(u"иван"_s), LocateOption::PartialKey, -1},
                      LocateCase{u"Name", Value(u"иван"_s),
                                 LocateOption::PartialKey | LocateOption::CaseInsensitive, 2},
                      LocateCase{u"Name", Value(u"Сидоров"_s), LocateOption::PartialKey, -1},
                      LocateCase{u"NoSprav", Value(12), {}, 3}, LocateCase{u"NoSprav", Value(u"11"_s), {}, 2},
                      LocateCase{u"DateDoc", Value(QDate(2024, 4, 15)), {}, 3},
                      LocateCase{u"DateDoc", Value(u"15.03"_s), LocateOption::PartialKey, 2},
                      LocateCase{u"datedoc", Value(u"15.04.2024"_s), {}, 3}));

TEST(DataSet, LocatesBySeveralFields) {
    auto ds = memTable();
    addRow(*ds, u"a"_s, 1);
    addRow(*ds, u"b"_s, 1);
    addRow(*ds, u"b"_s, 2);
    ds->first();
    // Multi-field keys list names separated by ; or , with values in the same order.
    EXPECT_TRUE(ds->locate(u"Name;ID"_s, {u"b"_s, 2}));
    EXPECT_EQ(ds->recNo(), 3);
    EXPECT_EQ(ds->lookup(u"Name, ID"_s, {u"b"_s, 1}, u"ID"_s).toInt(), 1);
    EXPECT_TRUE(ds->lookup(u"Name"_s, {u"z"_s}, u"ID"_s).isNull());
    // lookup() does not move the cursor: after the failed lookup the set is still on record 3.
    EXPECT_EQ(ds->recNo(), 3);
}

// ---------------------------------------------------------------- lookup

TEST(DataSet, LookupFieldsFollowChangesOfTheLookedUpSet) {
    DataSet groups(u"SprGroup"_s);
    // IDGroup is an AutoNumber, so Шины gets 1 and Диски 2.
    groups.setFieldDefs({FieldDef::data(u"IDGroup"_s, FieldType::AutoNumber),
                         FieldDef::data(u"NameGroup"_s, FieldType::Text, 50)});
    groups.open();
    for (const char16_t *n : {u"Шины", u"Диски"}) {
        groups.append();
        groups.setValue(u"NameGroup"_s, QString::fromUtf16(n));
        groups.post();
    }
    DataSet goods(u"Mat"_s);
    // NewGroup takes goods' IDGroup, finds the groups row with that IDGroup and shows its
    // NameGroup.
    goods.setFieldDefs({FieldDef::data(u"Name"_s, FieldType::Text, 50),
                        FieldDef::data(u"IDGroup"_s, FieldType::Long),
                        FieldDef::lookupField(u"NewGroup"_s, FieldType::Text, 50,
                                              {u"IDGroup"_s, &groups, u"IDGroup"_s, u"NameGroup"_s})});
    goods.open();
    goods.append();
    goods.setValue(u"IDGroup"_s, 2);
    EXPECT_EQ(goods.value(u"NewGroup"_s).toString(), u"Диски"_s); // also while editing
    goods.post();
    goods.append();
    goods.setValue(u"IDGroup"_s, 3);
    goods.post();
    // No group has ID 3 yet, so row 1's lookup (field index 2) is null.
    EXPECT_TRUE(goods.valueAt(1, 2).isNull());

    groups.first();
    groups.next();
    groups.edit();
    groups.setValue(u"NameGroup"_s, u"Колёса"_s);
    // Renaming group 2 and appending group 3 change the goods values without touching the goods
    // set.
    groups.post();
    groups.append();
    groups.setValue(u"NameGroup"_s, u"Масла"_s);
    groups.post();
    EXPECT_EQ(goods.valueAt(0, 2).toString(), u"Колёса"_s);
    EXPECT_EQ(goods.valueAt(1, 2).toString(), u"Масла"_s);
    // After its post, the appended group 3 is current, so it is the row deleted and goods row 1
    // goes back to null.
    groups.deleteRecord();
    EXPECT_TRUE(goods.valueAt(1, 2).isNull());
    EXPECT_THROW(goods.setValue(u"NewGroup"_s, u"x"_s), DataSetError);
    // A closed lookup set yields null for every lookup value.
    groups.close();
    EXPECT_TRUE(goods.valueAt(0, 2).isNull());
}

// ---------------------------------------------------------------- notifications

struct Recorder {
    explicit Recorder(DataSource &s) {
        QObject::connect(&s, &DataSource::stateChanged, [this] { log.append(u"state"_s); });
        QObject::connect(&s, &DataSource::fieldChanged,
                         [this](const QString &f) { log.append(u"field:"_s + f); });
        QObject::connect(&s, &DataSource::recordChanged, [this] { log.append(u"record"_s); });
        QObject::connect(&s, &DataSource::dataSetChanged, [this] { log.append(u"dataset"_s); });
        QObject::connect(&s, &DataSource::scrolled, [this] { log.append(u"scroll"_s); });
        QObject::connect(&s, &DataSource::opened, [this] { log.append(u"opened"_s); });
        QObject::connect(&s, &DataSource::closed, [this] { log.append(u"closed"_s); });
        QObject::connect(&s, &DataSource::dataChanged, [this] { ++dataChanges; });
    }
    // Returns the log and empties it, so each check sees only the signals since the last take.
    QStringList take() { return std::exchange(log, {}); }
    QStringList log;
    int dataChanges = 0;
};

TEST(DataSet, NotifiesInOrder) {
    auto ds = memTable();
    addRow(*ds, u"a"_s);
    DataSource source(ds.get());
    Recorder rec(source);
    ds->append();
    ds->setValue(u"Name"_s, u"b"_s);
    ds->post();
    // Append raises state and dataset, setValue raises field:Name, and post raises state and
    // dataset again.
    EXPECT_EQ(rec.take(), (QStringList{u"state"_s, u"dataset"_s, u"field:Name"_s, u"state"_s, u"dataset"_s}));
    ds->first();
    ds->first(); // no move, no notification
    ds->edit();
    ds->cancel();
    // first() scrolls, edit() changes state, and cancel() changes state and then reloads the
    // record.
    EXPECT_EQ(rec.take(), (QStringList{u"scroll"_s, u"state"_s, u"state"_s, u"record"_s}));
    ds->close();
    ds->open();
    EXPECT_EQ(rec.take(),
              (QStringList{u"state"_s, u"closed"_s, u"dataset"_s, u"state"_s, u"opened"_s, u"dataset"_s}));
    // The three groups give 3, 2 and 2 dataChanged: dataset, field and dataset; scroll and record;
    // dataset and dataset.
    EXPECT_EQ(rec.dataChanges, 7); // field, record, data set and scroll notifications, not state ones
}

TEST(DataSet, DisabledControlsHearOneNotificationAtTheEnd) {
    auto ds = memTable();
    DataSource source(ds.get());
    Recorder rec(source);
    // Calls nest: after two disables, one enable is not enough to let notifications through.
    ds->disableControls();
    ds->disableControls();
    for (int i = 0; i < 5; ++i)
        addRow(*ds, QString::number(i));
    ds->enableControls();
    EXPECT_TRUE(rec.log.isEmpty());
    ds->edit();
    // The last enable sends one state and one dataset summing up everything done while disabled.
    ds->enableControls();
    EXPECT_EQ(rec.take(), (QStringList{u"state"_s, u"dataset"_s}));
    ds->cancel();
    rec.take();
    // A disabled source relays nothing, although the set itself is enabled.
    source.setEnabled(false);
    ds->first();
    EXPECT_TRUE(rec.log.isEmpty());
}

TEST(DataSet, SourcesSurviveEitherSideGoingFirst) {
    auto source = std::make_unique<DataSource>();
    {
        DataSet ds;
        source->setDataSet(&ds);
    }
    // The source drops a data set that is destroyed first.
    EXPECT_EQ(source->dataSet(), nullptr);
    DataSet ds;
    source->setDataSet(&ds);
    source.reset();
    // With the source destroyed first, opening the set must not reach it.
    ds.open(); // no dangling source to notify
}

// ---------------------------------------------------------------- display

struct DisplayFormatCase {
    Value value;
    FieldType type;
    const char16_t *format;
    const char16_t *text;
};

class FieldFormat : public ::testing::TestWithParam<DisplayFormatCase> {};

TEST_P(FieldFormat, ShowsValuesAsTheFieldSays) {
    const auto &c = GetParam();
    // Money and double values use a comma for the decimal sign and U+00A0 no-break space between
    // groups, whatever the pattern writes. A # place is dropped when its digit is zero, a null
    // shows as empty text, and an empty format gives two places for money and dd.MM.yyyy for
    // dates.
    EXPECT_EQ(formatFieldValue(c.value, c.type, QString::fromUtf16(c.format)), QString::fromUtf16(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldFormat,
    ::testing::Values(
        DisplayFormatCase{Value(Money::fromRaw(12345678)), FieldType::Money, u"", u"1234,57"},
        DisplayFormatCase{Value(Money::fromRaw(12345678)), FieldType::Money, u"0.0000", u"1234,5678"},
        DisplayFormatCase{Value(Money::fromRaw(25000)), FieldType::Money, u"0", u"2"},
        // Optional places: a fraction stays readable, a whole number stays short.
        DisplayFormatCase{Value(Money::fromRaw(25000)), FieldType::Money, u"0.####", u"2,5"},
        DisplayFormatCase{Value(Money::fromRaw(20000)), FieldType::Money, u"0.####", u"2"},
        DisplayFormatCase{Value(Money::fromRaw(12345)), FieldType::Money, u"0.##", u"1,23"},
        DisplayFormatCase{Value(Money::fromRaw(-12345678901)), FieldType::Money, u"#,##0.0#",
                          u"-1\u00A0234\u00A0567,89"},
        DisplayFormatCase{Value(Money::fromRaw(10000000)), FieldType::Money, u"#,##0.0#", u"1\u00A0000,0"},
        DisplayFormatCase{Value(0.125), FieldType::Double, u"0.###", u"0,125"},
        DisplayFormatCase{Value(Money::fromRaw(-12345678901)), FieldType::Money, u"#,##0.00",
                          u"-1\u00A0234\u00A0567,89"},
        DisplayFormatCase{Value(QDate(2024, 3, 5)), FieldType::DateTime, u"", u"05.03.2024"},
        DisplayFormatCase{Value(QDate(2024, 3, 5)), FieldType::DateTime, u"dd.MM.yy", u"05.03.24"},
        DisplayFormatCase{Value(), FieldType::Money, u"0.00", u""},
        DisplayFormatCase{Value(std::int64_t{42}), FieldType::Long, u"", u"42"},
        DisplayFormatCase{Value(u"текст"_s), FieldType::Text, u"", u"текст"}));

// ---------------------------------------------------------------- database

struct FakeFixture : ::testing::Test {
    void SetUp() override {
        db.addTable(TableDef{u"SprText"_s,
                             {{u"IDText"_s, FieldType::AutoNumber, 0},
                              {u"Name"_s, FieldType::Text, 10},
                              {u"Info"_s, FieldType::Text, 50}}});
        // The null first value leaves IDText to the fake store to number, so the seeded row gets
        // 1.
        db.seed(u"SprText"_s, {Value(), Value(u"первый"_s), Value(u"x"_s)});
        ds.setDatabase(&db);
        ds.setTableName(u"SprText"_s);
        // A calculated field is added to the fields the table brings, and Len is computed from
        // Name.
        ds.addField(FieldDef::calculated(u"Len"_s, FieldType::Long));
        ds.setCalcFieldsHandler([](CalcRecord &r) {
            r.setValue(u"Len"_s, static_cast<int>(r.value(u"Name"_s).toString().size()));
        });
        ds.open();
    }
    FakeDatabase db;
    DataSet ds{u"ADOTSprText"_s};
};

TEST_F(FakeFixture, PostWritesOnlyTypedDataFieldsAndShowsTheStoredRow) {
    ds.append();
    ds.setValue(u"Name"_s, u"второй"_s);
    ds.post();
    // The identity and Len come from the stored row that is read back: второй has six letters.
    EXPECT_EQ(ds.value(u"IDText"_s).toInt(), 2);
    EXPECT_EQ(ds.value(u"Len"_s).toInt(), 6);
    ASSERT_EQ(db.lastWrite.size(), 1u);
    // lastWrite lists only fields set in this edit, so the insert sends Name alone and the edit
    // sends Info alone.
    EXPECT_EQ(db.lastWrite[0].first, u"Name"_s);
    ds.edit();
    ds.setValue(u"Info"_s, u"i"_s);
    ds.post();
    ASSERT_EQ(db.lastWrite.size(), 1u);
    EXPECT_EQ(db.lastWrite[0].first, u"Info"_s);
    // An AutoNumber field cannot be set.
    EXPECT_THROW(ds.setValue(u"IDText"_s, 5), DataSetError);
}

TEST_F(FakeFixture, AFailingPostKeepsTheTypedValues) {
    ds.append();
    // Fifteen characters against Name's ten makes the fake store refuse the write.
    ds.setValue(u"Name"_s, u"слишком длинный"_s);
    EXPECT_THROW(ds.post(), DatabaseError);
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_EQ(ds.value(u"Name"_s).toString(), u"слишком длинный"_s);
    ds.setValue(u"Name"_s, u"короткий"_s);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 2);

    ds.first();
    ds.edit();
    ds.setValue(u"Info"_s, u"y"_s);
    // Makes the next write fail even though the value is valid, to show that a failed update keeps
    // Edit and the typed value.
    db.failNextWrite = true;
    EXPECT_THROW(ds.post(), DatabaseError);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.value(u"Info"_s).toString(), u"y"_s);
    ds.cancel();
    EXPECT_EQ(ds.value(u"Info"_s).toString(), u"x"_s);

    db.failNextWrite = true;
    // A failed delete keeps the row in the set.
    EXPECT_THROW(ds.deleteRecord(), DatabaseError);
    EXPECT_EQ(ds.recordCount(), 2);
}

TEST_F(FakeFixture, TwoSetsOnOneTableSeeEachOthersRowsAfterRefresh) {
    DataSet other;
    other.setDatabase(&db);
    other.setTableName(u"SprText"_s);
    other.open();
    ds.append();
    ds.setValue(u"Name"_s, u"новый"_s);
    ds.post();
    // other holds its own rows until refresh; ds's post does not reach it.
    EXPECT_EQ(other.recordCount(), 1);
    other.refresh();
    EXPECT_EQ(other.recordCount(), 2);
    EXPECT_EQ(other.value(u"Name"_s).toString(), u"первый"_s); // refresh keeps the current record
    other.last();
    other.deleteRecord();
    EXPECT_EQ(ds.recordCount(), 2);
    ds.last();
    ds.refresh();
    // The current row was deleted through other, so the refresh leaves one record and moves to it.
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.recNo(), 1);
}

TEST(DataSet, QueryBindsNamedParametersAndIsReadOnly) {
    FakeDatabase db;
    db.nextQueryResult.columns = {{u"DateDoc"_s, FieldType::DateTime, 0}};
    db.nextQueryResult.rows = {{Value(QDate(2024, 1, 2))}};
    DataSet q(u"ADOQ"_s);
    q.setDatabase(&db);
    q.setSql(u"SELECT DateDoc FROM Baza WHERE DateDoc>=:S"_s);
    q.setParam(u"S"_s, QDate(2024, 1, 1));
    // Parameter names ignore case: both calls set one parameter, and the later value is the one
    // bound.
    q.setParam(u"s"_s, QDate(2024, 1, 2)); // same parameter
    q.open();
    // The SQL is passed to the database with its :S marker unchanged.
    EXPECT_EQ(db.lastSql, u"SELECT DateDoc FROM Baza WHERE DateDoc>=:S"_s);
    ASSERT_EQ(db.lastParams.size(), 1u);
    EXPECT_EQ(db.lastParams[0].second.toDate(), QDate(2024, 1, 2));
    EXPECT_EQ(q.displayText(u"DateDoc"_s), u"02.01.2024"_s);
    q.edit();
    q.setValue(0, QDate(2025, 1, 1));
    // A query's buffer can be edited, but post throws.
    EXPECT_THROW(q.post(), DataSetError);
}

TEST(DataSet, InMemoryTableEmptiesAndNumbersItself) {
    DataSet mem;
    mem.setFieldDefs(
        {FieldDef::data(u"ID"_s, FieldType::AutoNumber), FieldDef::data(u"Name"_s, FieldType::Text, 10)});
    mem.open();
    addRow(mem, u"a"_s);
    addRow(mem, u"b"_s);
    // In memory the AutoNumber counts from 1.
    EXPECT_EQ(column(mem, u"ID"_s), (QStringList{u"1"_s, u"2"_s}));
    mem.emptyTable();
    EXPECT_TRUE(mem.isEmpty());
    EXPECT_TRUE(mem.eof());
    DataSet table;
    FakeDatabase db;
    db.addTable(TableDef{u"T"_s, {{u"ID"_s, FieldType::Long, 0}}});
    table.setDatabase(&db);
    table.setTableName(u"T"_s);
    table.open();
    // emptyTable works only for an in-memory set; on a table-backed set it throws.
    EXPECT_THROW(table.emptyTable(), DataSetError);
}

TEST(DataSet, RowsAppendedAtOnceAreSortedCalculatedAndNumbered) {
    auto ds = memTable();
    ds->setSort(u"Name"_s);
    addRow(*ds, u"Фара"_s, 1);
    // Each row gives values in the order of the column list, and a shorter row leaves the
    // remaining columns null. The first row's text "2,5" converts to Money.
    ds->appendRows({u"Name"_s, u"ID"_s, u"KolVo"_s, u"Price"_s},
                   {{Value(u"Капот"_s), Value(2), Value(u"2,5"_s), Value(Money::fromUnits(3))},
                    {Value(u"Бампер"_s), Value(3)},
                    {Value(u"Ящик"_s), Value(4)}});
    EXPECT_EQ(column(*ds, u"Name"_s), (QStringList{u"Бампер"_s, u"Капот"_s, u"Фара"_s, u"Ящик"_s}));
    EXPECT_EQ(ds->value(u"Name"_s).toString(), u"Ящик"_s) << "the last appended row is current";
    // Капот sorts to row 1 and its Summa is 2,5 × 3 = 7,5.
    EXPECT_EQ(ds->valueAt(1, ds->fieldIndex(u"Summa"_s)).toMoney(), *Money::parse(u"7.5"_s));
    // A value that does not convert appends nothing.
    EXPECT_THROW(ds->appendRows({u"Name"_s, u"KolVo"_s}, {{Value(u"Руль"_s), Value(u"два"_s)}}),
                 DataSetError);
    EXPECT_EQ(ds->recordCount(), 4);
    // A calculated field cannot be a target column.
    EXPECT_THROW(ds->appendRows({u"Summa"_s}, {{Value(1)}}), DataSetError);

    DataSet numbered;
    numbered.setFieldDefs(
        {FieldDef::data(u"ID"_s, FieldType::AutoNumber), FieldDef::data(u"Name"_s, FieldType::Text, 10)});
    numbered.open();
    addRow(numbered, u"a"_s);
    // Numbering carries on from the row added one at a time, giving 2 and 3.
    numbered.appendRows({u"Name"_s}, {{Value(u"b"_s)}, {Value(u"c"_s)}});
    EXPECT_EQ(column(numbered, u"ID"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
}

} // namespace
} // namespace mv
