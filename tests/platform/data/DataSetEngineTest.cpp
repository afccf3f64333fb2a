/*
 * Runs DataSet against each real engine in turn (SQLCipher and PostgreSQL) through one
 * parameterised fixture. SetUp makes a scratch database and creates table Baza from docsTable().
 * It seeds four rows and opens baza_ sorted on date, series and number. Most tests act through
 * baza_; others open a second connection with scratch_->open() to change rows behind its back. The
 * checks cover sorting and formats, posting and identities, refused writes that keep the edit
 * buffer, conflict detection, two cursors on one table, named query parameters, and refreshRows by
 * key.
 */
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include "support/TestDatabases.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::Engine;
using test::ScratchDatabase;

// Serves both as the name registry for the connection and as the definition the table is created
// from. The two text lengths matter: SerSprav holds 4 characters and NoSprav 10, and the
// failing-post tests exceed exactly these limits.
TableDef docsTable() {
    return {u"Baza"_s,
            {{u"IDBaza"_s, FieldType::AutoNumber, 0},
             {u"DateDoc"_s, FieldType::DateTime, 0},
             {u"SerSprav"_s, FieldType::Text, 4},
             {u"NoSprav"_s, FieldType::Text, 10},
             {u"FIOProd"_s, FieldType::Text, 50},
             {u"Price"_s, FieldType::Money, 0}}};
}

// Table objects over the real engines: post and re-read, failing writes,
// two cursors over one table, queries with parameters.
class DataSetOnEngine : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        scratch_ = std::make_unique<ScratchDatabase>(GetParam());
        db_ = scratch_->open();
        // The connection is given the same definition before the table is created; the second
        // connection in RefreshRowsReadsOnlyTheNamedRows gets the same registry before it writes
        // rows.
        db_->setNames(NameRegistry({docsTable()}));
        db_->createTable(docsTable());
        // The rows are chosen so the sort DateDoc; SerSprav; NoSprav gives a non-trivial order.
        // The 1 March row comes first (NoSprav 9), then on 2 March АА 5 before АБ 1 and АБ 2, so
        // NoSprav reads 9, 5, 1, 2. The mixed case and the Ё in FIOProd exercise the Russian sort.
        const struct {
            int day;
            const char16_t *ser, *no, *fio;
        } docs[] = {{2, u"АБ", u"2", u"Петров"},
                    {1, u"АБ", u"9", u"иванов"},
                    {2, u"АА", u"5", u"Яковлев"},
                    {2, u"АБ", u"1", u"Ёлкин"}};
        // IDBaza is an AutoNumber, so each insert takes the next identity; the post test expects
        // the fifth row to get 5.
        for (const auto &d : docs)
            db_->insertRow(u"Baza"_s, {{u"DateDoc"_s, Value(QDate(2024, 3, d.day))},
                                       {u"SerSprav"_s, Value(d.ser)},
                                       {u"NoSprav"_s, Value(d.no)},
                                       {u"FIOProd"_s, Value(d.fio)},
                                       {u"Price"_s, Value(Money::fromUnits(100))}});
        // The database, table name and sort are set before open(), so the first read already
        // arrives in sorted order.
        baza_.setDatabase(db_.get());
        baza_.setTableName(u"Baza"_s);
        baza_.setSort(u"DateDoc; SerSprav; NoSprav"_s);
        baza_.open();
    }

    // Reads by row index through displayTextAt, so the result shows formatted text in the set's
    // present order and under its filter.
    QStringList column(DataSet &ds, const QString &field) {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out.append(ds.displayTextAt(r, ds.fieldIndex(field)));
        return out;
    }

    // Members are destroyed in reverse order, so baza_ goes first, then the connection db_, then
    // the scratch database that owns the storage.
    std::unique_ptr<ScratchDatabase> scratch_;
    std::unique_ptr<Database> db_;
    DataSet baza_{u"ADOTBaza"_s};
};

TEST_P(DataSetOnEngine, OpensSortedWithCanonicalFieldsAndFormats) {
    EXPECT_EQ(baza_.recordCount(), 4);
    // fieldIndex ignores case, and field() hands back the spelling the table was created with.
    EXPECT_EQ(baza_.field(baza_.fieldIndex(u"sersprav"_s)).name, u"SerSprav"_s);
    EXPECT_EQ(baza_.fieldByName(u"FIOProd"_s).size, 50);
    EXPECT_EQ(column(baza_, u"NoSprav"_s), (QStringList{u"9"_s, u"5"_s, u"1"_s, u"2"_s}));
    // After open the current record is the first in sort order, the 1 March row, so the date shows
    // as dd.MM.yyyy and the money with a comma and two places.
    EXPECT_EQ(baza_.displayText(u"DateDoc"_s), u"01.03.2024"_s);
    EXPECT_EQ(baza_.displayText(u"Price"_s), u"100,00"_s);
    baza_.setSort(u"FIOProd"_s);
    // Re-sorting ignores case and places Ё with Е: Ёлкин, иванов, Петров, Яковлев.
    EXPECT_EQ(column(baza_, u"FIOProd"_s), (QStringList{u"Ёлкин"_s, u"иванов"_s, u"Петров"_s, u"Яковлев"_s}));
}

TEST_P(DataSetOnEngine, PostShowsTheStoredRowWithItsIdentity) {
    baza_.append();
    baza_.setValue(u"DateDoc"_s, QDate(2024, 3, 1));
    baza_.setValue(u"SerSprav"_s, u"АА"_s);
    baza_.setValue(u"NoSprav"_s, u"7"_s);
    // Money is parsed from text with a comma as the decimal sign and keeps four places: 1234,5678
    // becomes raw 12345678.
    baza_.setValue(u"Price"_s, u"1234,5678"_s);
    baza_.post();
    // The four seeded rows took the first identities, so the posted row shows the value the
    // database assigned, 5, read back after the write.
    EXPECT_EQ(baza_.value(u"IDBaza"_s).toInt(), 5);
    // The only other 1 March row has series АБ, and АА sorts before it, so the new row lands at
    // record 1.
    EXPECT_EQ(baza_.recNo(), 1); // sorted into place, and current
    EXPECT_EQ(baza_.value(u"Price"_s).toMoney(), Money::fromRaw(12345678));
    // A field never set stays null in the stored row that is read back.
    EXPECT_TRUE(baza_.value(u"FIOProd"_s).isNull());

    baza_.edit();
    baza_.setValue(u"FIOProd"_s, u"Сидоров"_s);
    baza_.post();
    // Reads the table straight from the connection, so the check sees what reached storage and not
    // DataSet's buffer.
    const ResultSet stored = db_->readTable(u"Baza"_s);
    const int fio = stored.columnIndex(u"FIOProd"_s);
    const int id = stored.columnIndex(u"IDBaza"_s);
    bool found = false;
    for (const auto &row : stored.rows)
        found = found || (row[id].toInt() == 5 && row[fio].toString() == u"Сидоров"_s);
    EXPECT_TRUE(found);
}

TEST_P(DataSetOnEngine, AFailingPostKeepsTheRecordBeingEdited) {
    baza_.first();
    baza_.edit();
    // The value is seven characters against SerSprav's four, so the database refuses the update.
    baza_.setValue(u"SerSprav"_s, u"ДЛИННАЯ"_s);
    EXPECT_THROW(baza_.post(), DatabaseError);
    EXPECT_EQ(baza_.state(), DataSetState::Edit);
    EXPECT_EQ(baza_.value(u"SerSprav"_s).toString(), u"ДЛИННАЯ"_s);
    // cancel() drops the buffer and refresh() re-reads; the first record is still the untouched 1
    // March row with series АБ.
    baza_.cancel();
    baza_.refresh();
    EXPECT_EQ(baza_.value(u"SerSprav"_s).toString(), u"АБ"_s);

    baza_.append();
    // Eleven characters against NoSprav's ten. The unposted new row keeps state Insert and has no
    // record number (-1).
    baza_.setValue(u"NoSprav"_s, u"12345678901"_s);
    EXPECT_THROW(baza_.post(), DatabaseError);
    EXPECT_EQ(baza_.state(), DataSetState::Insert);
    EXPECT_EQ(baza_.recNo(), -1);
}

// A save from a window after another program (the tool, a script) changed
// the same row: refused with the conflict message, the typed values kept.
TEST_P(DataSetOnEngine, ASaveAfterAnotherProgramsWriteIsRefused) {
    ASSERT_TRUE(baza_.locate(u"NoSprav"_s, {u"9"_s}));
    // A separate connection to the same scratch database, acting as the other program.
    const auto tool = scratch_->open();
    // execute() returns the number of rows affected, and exactly one row has NoSprav 9.
    EXPECT_EQ(tool->execute(u"UPDATE Baza SET Price=250 WHERE NoSprav='9'"_s), 1);
    baza_.edit();
    baza_.setValue(u"FIOProd"_s, u"Сидоров"_s);
    try {
        // The post must notice that the stored row no longer matches what baza_ read, because
        // Price changed underneath it.
        baza_.post();
        ADD_FAILURE() << "overwrote the other program's change";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message(), u"Запись изменена или удалена другим пользователем"_s);
    }
    EXPECT_EQ(baza_.state(), DataSetState::Edit);
    EXPECT_EQ(baza_.value(u"FIOProd"_s).toString(), u"Сидоров"_s);
    // Once cancelled and re-read, baza_ holds the other program's Price 250, so the same edit now
    // posts without conflict.
    baza_.cancel();
    baza_.refresh();
    ASSERT_TRUE(baza_.locate(u"NoSprav"_s, {u"9"_s}));
    EXPECT_EQ(baza_.value(u"Price"_s), Value(Money::fromUnits(250)));
    baza_.edit();
    baza_.setValue(u"FIOProd"_s, u"Сидоров"_s);
    baza_.post();
    EXPECT_EQ(tool->query(u"SELECT FIOProd FROM Baza WHERE NoSprav='9'"_s).rows.at(0).at(0),
              Value(u"Сидоров"_s));
}

TEST_P(DataSetOnEngine, TwoCursorsOnOneTableMeetAfterRefresh) {
    DataSet other(u"second"_s);
    other.setDatabase(db_.get());
    other.setTableName(u"Baza"_s);
    other.open();
    // Adding one row and deleting another leaves the count at 4. The locates below, not the count,
    // show that other really re-read the table.
    baza_.append();
    baza_.setValue(u"NoSprav"_s, u"100"_s);
    baza_.post();
    ASSERT_TRUE(baza_.locate(u"NoSprav"_s, {u"9"_s}));
    baza_.deleteRecord();
    // Before refresh, other still holds its own snapshot.
    EXPECT_EQ(other.recordCount(), 4);
    other.refresh();
    EXPECT_EQ(other.recordCount(), 4);
    EXPECT_TRUE(other.locate(u"NoSprav"_s, {u"100"_s}));
    EXPECT_FALSE(other.locate(u"NoSprav"_s, {u"9"_s}));
}

TEST_P(DataSetOnEngine, QueryTakesNamedParameters) {
    DataSet q(u"ADOQ"_s);
    q.setDatabase(db_.get());
    // :S and :F are bound by name through setParam.
    q.setSql(u"SELECT * FROM Baza WHERE DateDoc>=:S and FIOProd=:F"_s);
    q.setParam(u"S"_s, QDate(2024, 3, 2));
    q.setParam(u"F"_s, u"ПЕТРОВ"_s); // Jet compares text without regard to case
    q.open();
    // Only Петров's 2 March row passes both conditions.
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.value(u"NoSprav"_s).toString(), u"2"_s);
    // The parameter is rebound while the query is closed, and the next open() runs it again with
    // the new value.
    q.close();
    q.setParam(u"S"_s, QDate(2024, 3, 3));
    q.open();
    // No row is dated on or after 3 March.
    EXPECT_TRUE(q.isEmpty());
}

// Rows another connection wrote, re-read by key: changed rows move to
// their sorted place, new ones join (subject to the filter), deleted ones
// leave; the current record and every row not named stay as they were.
TEST_P(DataSetOnEngine, RefreshRowsReadsOnlyTheNamedRows) {
    // A second connection writes the changes that baza_ is later asked to re-read by key.
    auto other = scratch_->open();
    other->setNames(NameRegistry({docsTable()}));
    // Rows whose FIOProd is Скрытый are filtered out, so a newly read row can still stay hidden.
    baza_.setFilterHandler(
        [](const RecordRef &r) { return r.value(u"FIOProd"_s).toString() != u"Скрытый"_s; });
    baza_.setFiltered(true);
    // The current record must survive refreshRows unchanged.
    ASSERT_TRUE(baza_.locate(u"NoSprav"_s, {Value(u"1"_s)}));
    // lookup() finds the value without moving the cursor, so the current record stays on NoSprav
    // 1.
    const auto id = [&](const char16_t *no) {
        return baza_.lookup(u"NoSprav"_s, {Value(no)}, u"IDBaza"_s);
    };
    // Positions ds on the key and returns its locator, which is the row address updateRow and
    // deleteRow take on the other connection.
    const auto locatorOf = [&](DataSet &ds, const Value &key) {
        ds.locate(u"IDBaza"_s, {key});
        return ds.locator();
    };
    DataSet theirs;
    theirs.setDatabase(other.get());
    theirs.setTableName(u"Baza"_s);
    theirs.open();
    // silent is changed below but never named to refreshRows, so baza_ must keep showing the old
    // FIOProd for it.
    const Value moved = id(u"2"), gone = id(u"5"), silent = id(u"9");
    // Moving the row to 1 March sorts it with NoSprav 9, and 2 comes before 9 within the same date
    // and series.
    other->updateRow(u"Baza"_s, locatorOf(theirs, moved),
                     {{u"FIOProd"_s, Value(u"Петров-2"_s)}, {u"DateDoc"_s, Value(QDate(2024, 3, 1))}});
    other->deleteRow(u"Baza"_s, locatorOf(theirs, gone));
    other->updateRow(u"Baza"_s, locatorOf(theirs, silent), {{u"FIOProd"_s, Value(u"не читался"_s)}});
    // Inserts a 3 March row and returns the identity from the row that insertRow hands back.
    const auto add = [&](const char16_t *no, const char16_t *fio) {
        const ResultSet stored = other->insertRow(u"Baza"_s, {{u"DateDoc"_s, Value(QDate(2024, 3, 3))},
                                                              {u"SerSprav"_s, Value(u"АБ"_s)},
                                                              {u"NoSprav"_s, Value(no)},
                                                              {u"FIOProd"_s, Value(fio)}});
        return stored.rows.front()[static_cast<std::size_t>(stored.columnIndex(u"IDBaza"_s))];
    };
    // added passes the filter; hidden does not.
    const Value added = add(u"4", u"Новиков"), hidden = add(u"3", u"Скрытый");

    DataSource source(&baza_);
    int notified = 0;
    QObject::connect(&source, &DataSource::dataSetChanged, [&] { ++notified; });
    // The key 999 matches no row. The result is empty because no edited row was held back; the
    // last test shows the non-empty case.
    EXPECT_TRUE(baza_.refreshRows(u"IDBaza"_s, {moved, gone, added, hidden, Value(u"999"_s)}).empty());

    // Row 5 has gone, the moved row 2 sits beside 9 on 1 March, 1 stays on 2 March, and 4 joins on
    // 3 March. Row 3 is filtered out.
    EXPECT_EQ(column(baza_, u"NoSprav"_s), (QStringList{u"2"_s, u"9"_s, u"1"_s, u"4"_s}));
    EXPECT_EQ(column(baza_, u"FIOProd"_s),
              (QStringList{u"Петров-2"_s, u"иванов"_s, u"Ёлкин"_s, u"Новиков"_s}));
    EXPECT_EQ(baza_.value(u"NoSprav"_s).toString(), u"1"_s);
    // The whole batch raises a single dataSetChanged.
    EXPECT_EQ(notified, 1);
    // The rows read carry their new locators: they can be written again.
    ASSERT_TRUE(baza_.locate(u"NoSprav"_s, {Value(u"2"_s)}));
    baza_.edit();
    baza_.setValue(u"FIOProd"_s, Value(u"Петров-3"_s));
    EXPECT_NO_THROW(baza_.post());
}

// The row being edited is left alone and handed back.
TEST_P(DataSetOnEngine, RefreshRowsLeavesTheEditedRow) {
    // The row being edited is among the keys that refreshRows is asked to re-read.
    ASSERT_TRUE(baza_.locate(u"NoSprav"_s, {Value(u"1"_s)}));
    const Value key = baza_.value(u"IDBaza"_s);
    baza_.edit();
    baza_.setValue(u"FIOProd"_s, Value(u"правка"_s));
    // The edited row's key is returned instead of being re-read, and the typed value and Edit
    // state stay in place.
    const std::vector<Value> held = baza_.refreshRows(u"IDBaza"_s, {key});
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held.front(), key);
    EXPECT_EQ(baza_.state(), DataSetState::Edit);
    EXPECT_EQ(baza_.value(u"FIOProd"_s).toString(), u"правка"_s);
}

// Each test runs once per engine and is labelled by engineLabel.
INSTANTIATE_TEST_SUITE_P(Engines, DataSetOnEngine, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

} // namespace
} // namespace mv
