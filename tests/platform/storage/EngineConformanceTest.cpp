// Behaviour every database engine must show the same way: the statements the
// application issues, the column types, identities, schema changes and text
// comparison. Runs once per engine.
#include "platform/storage/Database.h"
#include "support/TestDatabases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::Engine;
using test::ScratchDatabase;

// A text column with its maximum length; the length checks compare against this size, so
// Checks.Name with size 5 takes "Ёжик" but refuses the six characters of "Ёжики!".
ColumnDef textColumn(const QString &name, int size) {
    return {name, FieldType::Text, size};
}
// Any non-text column; size stays 0 because only text columns carry a length here.
ColumnDef col(const QString &name, FieldType type) {
    return {name, type, 0};
}

// A small slice of the application's schema, enough for its statements.
std::vector<TableDef> sampleSchema() {
    using F = FieldType;
    // Ten tables, the exact list the MSYSObjects query must return. SprGroup alone has no
    // AutoNumber column, and Checks holds one column of each field type for the value, amount and
    // concurrency tests.
    return {
        {u"SprUE"_s,
         {col(u"UEDate"_s, F::DateTime), col(u"Dollar"_s, F::Money), col(u"IDUE"_s, F::AutoNumber),
          col(u"Tec"_s, F::Bool)}},
        {u"Baza"_s,
         {col(u"IDBaza"_s, F::AutoNumber), col(u"DateDoc"_s, F::DateTime), textColumn(u"NoSprav"_s, 50),
          textColumn(u"FIOProd"_s, 150), textColumn(u"NoDvig"_s, 20), col(u"Price"_s, F::Money),
          col(u"PrAnulir"_s, F::Bool), col(u"DateAnulir"_s, F::DateTime), col(u"KodModel"_s, F::Long)}},
        {u"InputSchet"_s,
         {col(u"IDInput"_s, F::AutoNumber), col(u"Date"_s, F::DateTime), textColumn(u"NoS"_s, 8),
          col(u"KolVo"_s, F::Long)}},
        {u"Ost"_s, {col(u"IDOst"_s, F::AutoNumber), col(u"Date"_s, F::DateTime), textColumn(u"NoS"_s, 8)}},
        {u"SprCreator"_s,
         {col(u"IDCreator"_s, F::AutoNumber), col(u"KodCreator"_s, F::Long), textColumn(u"NameCreator"_s, 80),
          textColumn(u"EngNameCreator"_s, 80)}},
        {u"SprKlient"_s, {col(u"IDKlient"_s, F::AutoNumber), textColumn(u"NameKlient"_s, 200)}},
        {u"Mat"_s,
         {col(u"ID"_s, F::AutoNumber), col(u"IDPodrazd"_s, F::Long), textColumn(u"Name"_s, 50),
          col(u"DateDoc"_s, F::DateTime), col(u"Price"_s, F::Money), col(u"KolVo"_s, F::Money),
          col(u"PriceDol"_s, F::Money), col(u"PriceEURO"_s, F::Money), col(u"PriceYena"_s, F::Money)}},
        {u"SprModel"_s,
         {col(u"IDModel"_s, F::AutoNumber), col(u"KodModel"_s, F::Long), textColumn(u"NameModel"_s, 100)}},
        {u"SprGroup"_s, {textColumn(u"NameGroup"_s, 50), col(u"IDGroup"_s, F::Long)}},
        {u"Checks"_s,
         {col(u"IDCheck"_s, F::AutoNumber), textColumn(u"Name"_s, 5), col(u"B"_s, F::Byte),
          col(u"L"_s, F::Long), col(u"M"_s, F::Money), col(u"D"_s, F::DateTime), col(u"Y"_s, F::Bool),
          col(u"R"_s, F::Double)}},
    };
}

// The exact refusal for an amount outside the money range, shared by row inserts, statements and
// computed updates; the bounds are ±99999999999.9999, i.e. ±999999999999999 ten-thousandths.
const QString MoneyError = u"Поле «M»: ожидается денежная сумма от -99999999999,9999 до 99999999999,9999"_s;

// A date without time, as the DateTime columns receive it from the application.
Value day(int y, int m, int d) {
    return Value(QDate(y, m, d));
}
// Converts units to the fixed four-decimal money type; the amounts used here, such as 90, 92.5 or
// 12.5, convert exactly.
Value money(double units) {
    return Value(Money::fromDouble(units));
}

// Parameterised by engine, so every TEST_P below runs once for each engine named at the end of the
// file, each time against a new scratch database.
class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    // Every test starts with the sample tables created and empty; tests that need rows call seed
    // first.
    void SetUp() override {
        scratch_ = std::make_unique<ScratchDatabase>(GetParam());
        db_ = scratch_->open();
        db_->setNames(NameRegistry(sampleSchema()));
        for (const TableDef &t : sampleSchema())
            db_->createTable(t);
    }

    // Rows chosen so the January periods of the statement test split them: Baza documents 000, 001
    // and 002 fall in January and 003 on 1 February, 002 alone annulled on 20 January; Mat gets
    // four rows with IDs 1 to 4, two of them with KolVo 0.
    void seed() {
        insert(u"SprUE"_s, {{u"UEDate"_s, day(2024, 1, 1)}, {u"Dollar"_s, money(90)}, {u"Tec"_s, false}});
        insert(u"SprUE"_s, {{u"UEDate"_s, day(2024, 2, 1)}, {u"Dollar"_s, money(92.5)}, {u"Tec"_s, true}});
        const struct {
            int month, dayOfMonth;
            const char16_t *no;
            bool annulled;
        } docs[] = {
            {1, 10, u"001", false}, {1, 31, u"002", true}, {2, 1, u"003", false}, {1, 9, u"000", false}};
        for (const auto &d : docs) {
            RowValues row = {{u"DateDoc"_s, day(2024, d.month, d.dayOfMonth)},
                             {u"NoSprav"_s, Value(d.no)},
                             {u"NoDvig"_s, Value(u"ДВС-"_s + QString::fromUtf16(d.no))},
                             {u"PrAnulir"_s, d.annulled}};
            // Only the annulled document gets an annulment date; the others leave DateAnulir null.
            if (d.annulled)
                row.emplace_back(u"DateAnulir"_s, day(2024, 1, 20));
            insert(u"Baza"_s, row);
        }
        // InputSchet and Ost share Date and NoS, so both get the same three rows: the day before
        // January, its first day and its last day.
        for (const TableDef *t : {&schema(u"InputSchet"_s), &schema(u"Ost"_s)}) {
            insert(t->name, {{u"Date"_s, day(2023, 12, 31)}, {u"NoS"_s, Value(u"A"_s)}});
            insert(t->name, {{u"Date"_s, day(2024, 1, 1)}, {u"NoS"_s, Value(u"B"_s)}});
            insert(t->name, {{u"Date"_s, day(2024, 1, 31)}, {u"NoS"_s, Value(u"C"_s)}});
        }
        insert(u"SprCreator"_s,
               {{u"KodCreator"_s, 1}, {u"NameCreator"_s, u"Тойота"}, {u"EngNameCreator"_s, u"Toyota"}});
        insert(u"SprCreator"_s,
               {{u"KodCreator"_s, 2}, {u"NameCreator"_s, u"Лада"}, {u"EngNameCreator"_s, u"Lada"}});
        insert(u"SprKlient"_s, {{u"NameKlient"_s, u"Иванов"}});
        insert(u"SprKlient"_s, {{u"NameKlient"_s, u"Петров"}});
        const struct {
            int podrazd;
            const char16_t *name;
            int month;
            int kolvo;
        } goods[] = {{1, u"Шина", 1, 0}, {1, u"Диск", 1, 5}, {1, u"Шина", 3, 2}, {2, u"Шина", 1, 0}};
        for (const auto &g : goods)
            insert(u"Mat"_s, {{u"IDPodrazd"_s, g.podrazd},
                              {u"Name"_s, Value(g.name)},
                              {u"DateDoc"_s, day(2024, g.month, 15)},
                              {u"Price"_s, money(1000)},
                              {u"KolVo"_s, money(g.kolvo)},
                              {u"PriceDol"_s, money(12.5)},
                              {u"PriceEURO"_s, money(11)},
                              {u"PriceYena"_s, money(1500)}});
        insert(u"SprModel"_s, {{u"KodModel"_s, 3}, {u"NameModel"_s, u"ВАЗ-2107"}});
        insert(u"SprModel"_s, {{u"KodModel"_s, 7}, {u"NameModel"_s, u"Нива"}});
        insert(u"SprGroup"_s, {{u"NameGroup"_s, u"Шины"}, {u"IDGroup"_s, 2}});
        insert(u"SprGroup"_s, {{u"NameGroup"_s, u"Диски"}, {u"IDGroup"_s, 5}});
    }

    // insertRow hands back the row as stored, with its generated identity and a locator that
    // updateRow and deleteRow take later.
    ResultSet insert(const QString &table, const RowValues &row) { return db_->insertRow(table, row); }

    // Looks a table up in an unchanged copy of the sample schema built once; the name must be one
    // of the sample tables, since the search result is dereferenced unchecked.
    static const TableDef &schema(const QString &name) {
        static const std::vector<TableDef> all = sampleSchema();
        return *std::find_if(all.begin(), all.end(), [&](const TableDef &t) { return t.name == name; });
    }

    // The values of one column of a result, in result order.
    static std::vector<Value> column(const ResultSet &rs, const QString &name) {
        // A negative index means the result has no such column: that is recorded as a failure and
        // an empty list comes back instead of indexing with it.
        const int c = rs.columnIndex(name);
        EXPECT_GE(c, 0) << "no column " << name.toStdString();
        std::vector<Value> out;
        if (c >= 0)
            for (const auto &row : rs.rows)
                out.push_back(row[c]);
        return out;
    }

    // scratch_ owns the scratch database and can open further connections to it, as the
    // concurrency and transaction tests do; db_ is the connection every test works through.
    std::unique_ptr<ScratchDatabase> scratch_;
    std::unique_ptr<Database> db_;
};

// Makes values comparable as strings: null as <null>, money through Money::toString with four
// decimals (92.5 shows as "92.5000"), anything else through Value::toString; sorting lets results
// whose row order is not fixed be compared.
std::vector<std::string> shown(std::vector<Value> values, bool sorted) {
    std::vector<std::string> out;
    for (const Value &v : values) {
        QString s = v.isNull() ? u"<null>"_s : (v.isMoney() ? v.toMoney().toString() : v.toString());
        out.push_back(s.toStdString());
    }
    if (sorted)
        std::sort(out.begin(), out.end());
    return out;
}

// Every statement the application issues against its schema, with the
// result it must give. Writes run inside a transaction that is rolled back,
// so every case sees the same seeded rows.
TEST_P(EngineTest, RunsTheApplicationsStatements) {
    seed();
    // Each set spells its names as its statements bind them; goodsPeriod names its end Po because
    // the DELETE on Mat writes :Po.
    const Params period = {{u"LS"_s, day(2024, 1, 1)}, {u"LPO"_s, day(2024, 1, 31)}};
    const Params shortPeriod = {{u"S"_s, day(2024, 1, 10)}, {u"PO"_s, day(2024, 1, 31)}};
    const Params goodsPeriod = {{u"S"_s, day(2024, 1, 1)}, {u"Po"_s, day(2024, 1, 31)}};
    // A case with affected >= 0 is a write: the row count from execute is compared, then the
    // column values of the check query; any other case compares the column values of its own
    // query.
    struct Case {
        QString sql;
        Params params;
        QString column; // column whose values are compared
        std::vector<std::string> expected;
        bool ordered = false;
        std::int64_t affected = -1; // for writes: rows changed
        QString check = {};         // for writes: the query that shows the effect
    };
    // Expected values follow from seed: shortPeriod starts on 10 January and so drops 000 of the
    // 9th; the first DELETE removes the two January rows of IDPodrazd 1 and leaves the two Шина
    // rows; PriceDol=Price/30 gives 1000/30 = 33.3333; PriceEURO=1000/100.3 = 9.9701;
    // Price=PriceEURO*90.123456 = 11 × 90.123456 = 991.3580; Tec=TRUE WHERE IDUE=1 changes one
    // row, the other already True. TOYOTA and иванов match Toyota and Иванов, text comparing
    // without regard to case.
    const std::vector<Case> cases = {
        {u"SELECT *\nFROM SprUE\nWHERE Tec=True"_s, {}, u"Dollar"_s, {"92.5000"}},
        {u"SELECT *\nFROM MSYSObjects\nWHERE Type=1"_s,
         {},
         u"Name"_s,
         {"Baza", "Checks", "InputSchet", "Mat", "Ost", "SprCreator", "SprGroup", "SprKlient", "SprModel",
          "SprUE"}},
        {u"Alter Table SprKlient Add RukDolgKlient String(50), RukNameKlient String(150), RukUstavKlient String(150)"_s,
         {},
         u"RukUstavKlient"_s,
         {"<null>", "<null>"},
         false,
         0,
         u"SELECT * FROM SprKlient"_s},
        {u"Alter Table Baza Alter Column NoDvig String(30)"_s,
         {},
         u"NoDvig"_s,
         {"ДВС-000", "ДВС-001", "ДВС-002", "ДВС-003"},
         false,
         0,
         u"SELECT NoDvig FROM Baza"_s},
        {u"SELECT * FROM SprCreator WHERE EngNameCreator='"_s + u"TOYOTA"_s + u"'"_s,
         {},
         u"NameCreator"_s,
         {"Тойота"}},
        {u"SELECT * FROM SprKlient WHERE NameKlient='"_s + u"иванов"_s + u"'"_s,
         {},
         u"NameKlient"_s,
         {"Иванов"}},
        {u"SELECT *\nFROM Baza\nWHERE DateDoc>=:LS and DateDoc<=:LPO"_s,
         period,
         u"NoSprav"_s,
         {"000", "001", "002"}},
        {u"SELECT *\nFROM InputSchet\nWHERE Date>=:LS and Date<=:LPO"_s, period, u"NoS"_s, {"B", "C"}},
        {u"SELECT *\nFROM Ost\nWHERE Date>=:LS and Date<=:LPO"_s, period, u"NoS"_s, {"B", "C"}},
        {u"SELECT *\nFROM Baza\nWHERE DateAnulir>=:LS and DateAnulir<=:LPO  and PrAnulir=True"_s,
         period,
         u"NoSprav"_s,
         {"002"}},
        {u"SELECT * FROM Baza WHERE DateDoc>=:S and DateDoc<=:PO ORDER BY DateDoc"_s,
         shortPeriod,
         u"NoSprav"_s,
         {"001", "002"},
         true},
        {u"SELECT * FROM Baza WHERE DateDoc>=:S and DateDoc<=:PO"_s,
         shortPeriod,
         u"NoSprav"_s,
         {"001", "002"}},
        {u"DELETE FROM Mat WHERE DateDoc>=:S and DateDoc<=:Po and IDPodrazd="_s + QString::number(1),
         goodsPeriod,
         u"Name"_s,
         {"Шина", "Шина"},
         false,
         2,
         u"SELECT * FROM Mat"_s},
        {u"DELETE FROM Mat WHERE KolVo=0 and IDPodrazd="_s + QString::number(1),
         {},
         u"Name"_s,
         {"Диск", "Шина", "Шина"},
         false,
         1,
         u"SELECT * FROM Mat"_s},
        {u"SELECT Name FROM Mat GROUP BY Name"_s, {}, u"Name"_s, {"Диск", "Шина"}},
        {u"UPDATE Mat SET PriceDol=Price/"_s + u"30"_s,
         {},
         u"PriceDol"_s,
         {"33.3333", "33.3333", "33.3333", "33.3333"},
         false,
         4,
         u"SELECT * FROM Mat"_s},
        {u"UPDATE Mat SET Price=PriceDol*"_s + u"92.5"_s,
         {},
         u"Price"_s,
         {"1156.2500", "1156.2500", "1156.2500", "1156.2500"},
         false,
         4,
         u"SELECT * FROM Mat"_s},
        {u"UPDATE Mat SET PriceEURO=Price/"_s + u"100.3"_s,
         {},
         u"PriceEURO"_s,
         {"9.9701", "9.9701", "9.9701", "9.9701"},
         false,
         4,
         u"SELECT * FROM Mat"_s},
        {u"UPDATE Mat SET Price=PriceEURO*"_s + u"90.123456"_s,
         {},
         u"Price"_s,
         {"991.3580", "991.3580", "991.3580", "991.3580"},
         false,
         4,
         u"SELECT * FROM Mat"_s},
        {u"UPDATE Mat SET Price=PriceYena*"_s + u"0.6543"_s,
         {},
         u"Price"_s,
         {"981.4500", "981.4500", "981.4500", "981.4500"},
         false,
         4,
         u"SELECT * FROM Mat"_s},
        {u"UPDATE SprUE SET Tec=False"_s,
         {},
         u"Tec"_s,
         {"False", "False"},
         false,
         2,
         u"SELECT * FROM SprUE"_s},
        {u"UPDATE SprUE SET Tec=TRUE WHERE IDUE="_s + QString::number(1),
         {},
         u"Tec"_s,
         {"True", "True"},
         false,
         1,
         u"SELECT * FROM SprUE"_s},
        {u"SELECT * FROM Mat WHERE DateDoc>=:S and DateDoc<=:PO and IDPodrazd="_s + QString::number(1),
         {{u"S"_s, day(2024, 1, 1)}, {u"PO"_s, day(2024, 12, 31)}},
         u"KolVo"_s,
         {"0.0000", "2.0000", "5.0000"}},
        {u"SELECT * FROM Mat WHERE KolVo>0 and IDPodrazd="_s + QString::number(1),
         {},
         u"Name"_s,
         {"Диск", "Шина"}},
        {u"SELECT Max(KodModel) as MaxKod FROM SprModel"_s, {}, u"MaxKod"_s, {"7"}},
        {u"SELECT Max(IDCreator) as MaxKod FROM SprCreator"_s, {}, u"MaxKod"_s, {"2"}},
        {u"SELECT Max(IDGroup) as MaxKod FROM SprGroup"_s, {}, u"MaxKod"_s, {"5"}},
    };
    // Each case gets a Transaction that is never committed, so leaving the block rolls it back and
    // every write starts from the seeded rows: Price=PriceDol*92.5 gives 12.5 × 92.5 = 1156.2500,
    // not 33.3333 × 92.5. A DatabaseError is recorded as a failure and the loop goes on with the
    // next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        try {
            Transaction tx(*db_);
            ResultSet rs;
            if (c.affected >= 0) {
                EXPECT_EQ(db_->execute(c.sql, c.params), c.affected);
                rs = db_->query(c.check);
            } else {
                rs = db_->query(c.sql, c.params);
            }
            // Unordered cases are sorted first, so an engine may return their rows in any order;
            // an ordered case must match row by row.
            EXPECT_EQ(shown(column(rs, c.column), !c.ordered), c.expected);
        } catch (const DatabaseError &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Row inserts into Checks, one column at a time: each value is stored or refused with a Constraint
// error whose message names the column, and a refusal stores nothing. Convertible texts such as
// "12,34567" for money or "31.12.2023" for a date are accepted, not refused.
TEST_P(EngineTest, RefusesValuesTheColumnCannotHold) {
    struct Case {
        QString column;
        Value value;
        QString error; // empty: accepted
    } const cases[] = {
        {u"Name"_s, Value(u"Ёжик"_s), {}},
        {u"Name"_s, Value(u"Ёжики!"_s), u"Поле «Name»: текст длиннее 5 символов"_s},
        {u"B"_s, Value(255), {}},
        {u"B"_s, Value(256), u"Поле «B»: ожидается целое число от 0 до 255"_s},
        {u"B"_s, Value(-1), u"Поле «B»: ожидается целое число от 0 до 255"_s},
        {u"L"_s, Value(std::int64_t{2147483647}), {}},
        {u"L"_s, Value(std::int64_t{2147483648}),
         u"Поле «L»: ожидается целое число от -2147483648 до 2147483647"_s},
        {u"L"_s, Value(u"двенадцать"_s), u"Поле «L»: ожидается целое число от -2147483648 до 2147483647"_s},
        {u"M"_s, Value(u"12,34567"_s), {}},
        {u"M"_s, Value(u"много"_s), MoneyError},
        {u"D"_s, Value(u"31.12.2023"_s), {}},
        {u"D"_s, Value(u"вчера"_s), u"Поле «D»: ожидается дата"_s},
        {u"Y"_s, Value(u"может быть"_s), u"Поле «Y»: ожидается значение Да или Нет"_s},
        {u"R"_s, Value(2), {}},
        // length() of the engines stops at a NUL: such a text is refused whole.
        {u"Name"_s, Value(u"a"_s + QChar(0) + u"b"_s),
         u"Поле «Name»: текст содержит недопустимый символ с кодом 0"_s},
        {u"Name"_s, Value(u"a"_s + QChar(0) + QString(200, u'x')),
         u"Поле «Name»: текст содержит недопустимый символ с кодом 0"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column.toStdString() + " = " + c.value.toString().toStdString());
        // Counted afresh each round, since accepted cases each add a row.
        const std::size_t before = db_->readTable(u"Checks"_s).rows.size();
        try {
            insert(u"Checks"_s, {{c.column, c.value}});
            EXPECT_TRUE(c.error.isEmpty()) << "accepted";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.kind(), DatabaseError::Kind::Constraint);
            EXPECT_EQ(e.message().toStdString(), c.error.toStdString());
            EXPECT_EQ(db_->readTable(u"Checks"_s).rows.size(), before) << "something was stored";
        }
    }
    // The database enforces the same rules on statements, with the same text.
    insert(u"Checks"_s, {{u"B"_s, 1}, {u"D"_s, day(2024, 1, 1)}});
    const struct {
        QString sql;
        QString error;
        Params params = {};
    } statements[] = {
        {u"INSERT INTO Checks (Name) VALUES ('абвгдеж')"_s, u"Поле «Name»: текст длиннее 5 символов"_s},
        {u"UPDATE Checks SET B=B+300"_s, u"Поле «B»: ожидается целое число от 0 до 255"_s},
        {u"UPDATE Checks SET D='2024-13-01 00:00:00'"_s, u"Поле «D»: ожидается дата"_s},
        // Days the month does not have.
        {u"UPDATE Checks SET D='2026-04-31 00:00:00'"_s, u"Поле «D»: ожидается дата"_s},
        {u"UPDATE Checks SET D='2023-02-29 10:00:00'"_s, u"Поле «D»: ожидается дата"_s},
        {u"UPDATE Checks SET M=99999999999.9999+1"_s, MoneyError},
        {u"UPDATE Checks SET M=-100000000000"_s, MoneyError},
        {u"UPDATE Checks SET Name=:T"_s,
         u"Параметр «T»: текст содержит недопустимый символ с кодом 0"_s,
         {{u"T"_s, Value(u"a"_s + QChar(0) + u"b"_s)}}},
    };
    // Each statement must throw; both the kind and the full message are compared, and a bound
    // parameter is named as a parameter instead of a column.
    for (const auto &s : statements) {
        SCOPED_TRACE(s.sql.toStdString());
        try {
            db_->execute(s.sql, s.params);
            ADD_FAILURE() << "accepted";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.kind(), DatabaseError::Kind::Constraint);
            EXPECT_EQ(e.message().toStdString(), s.error.toStdString());
        }
    }
}

TEST_P(EngineTest, RowWritesComeBackAsStored) {
    // "12,34567" with a decimal comma is stored rounded to four places, 12.3457, i.e. raw 123457;
    // 29 February 2024 is valid because 2024 is a leap year.
    const ResultSet first = insert(u"Checks"_s, {{u"M"_s, Value(u"12,34567"_s)},
                                                 {u"D"_s, day(2024, 2, 29)},
                                                 {u"Y"_s, true},
                                                 {u"Name"_s, Value(u"O'Har"_s)}});
    ASSERT_EQ(first.rows.size(), 1u);
    ASSERT_EQ(first.locators.size(), 1u);
    EXPECT_EQ(first.rows[0][first.columnIndex(u"IDCheck"_s)], Value(1));
    EXPECT_EQ(first.rows[0][first.columnIndex(u"M"_s)], Value(Money::fromRaw(123457)));
    EXPECT_EQ(first.rows[0][first.columnIndex(u"D"_s)], day(2024, 2, 29));
    EXPECT_EQ(first.rows[0][first.columnIndex(u"Y"_s)], Value(true));
    // The column description the insert returns keeps the declared text size 5.
    EXPECT_EQ(first.columns[first.columnIndex(u"Name"_s)], textColumn(u"Name"_s, 5));

    insert(u"Checks"_s, {{u"Name"_s, u"b"}});
    const ResultSet third = insert(u"Checks"_s, {{u"Name"_s, u"c"}});
    // Rows b and c take IDCheck 2 and 3; deleting 3 leaves the counter at 3, so the next insert
    // must get 4.
    db_->deleteRow(u"Checks"_s, third.locators[0]);
    // Numbers of deleted rows are not handed out again.
    EXPECT_EQ(insert(u"Checks"_s, {}).rows[0][0], Value(4));

    // The column is given as lower-case name: column names in row values match without regard to
    // case, and the identity stays 1.
    const ResultSet updated =
        db_->updateRow(u"Checks"_s, first.locators[0], {{u"name"_s, Value(u"Д'Арт"_s)}});
    EXPECT_EQ(updated.rows[0][updated.columnIndex(u"Name"_s)], Value(u"Д'Арт"_s));
    EXPECT_EQ(updated.rows[0][updated.columnIndex(u"IDCheck"_s)], Value(1));

    // An apostrophe in a bound value is just a character.
    const ResultSet found =
        db_->query(u"SELECT IDCheck FROM Checks WHERE Name=:N"_s, {{u"N"_s, Value(u"д'арт"_s)}});
    // The bound д'арт finds Д'Арт, the apostrophe taken literally and the letters matched without
    // regard to case.
    EXPECT_EQ(shown(column(found, u"IDCheck"_s), true), std::vector<std::string>{"1"});

    const ResultSet all = db_->readTable(u"Checks"_s);
    // IDs 1, 2 and 4 remain, each with a locator.
    EXPECT_EQ(all.rows.size(), 3u);
    EXPECT_EQ(all.locators.size(), 3u);
    // The locator of the already deleted row 3 no longer finds a row.
    EXPECT_THROW(db_->deleteRow(u"Checks"_s, third.locators[0]), DatabaseError);
}

// Every amount the storage accepts comes back exactly as written, whatever
// way it was written; one step beyond is refused with the column named.
TEST_P(EngineTest, StoresAmountsExactlyOverTheAcceptedRange) {
    // stored is in ten-thousandths. Worked cases: the integer 99999999999 becomes 999999999990000
    // and 100000000000 is one unit over; 0,00005 is 0.5 ten-thousandths and goes to 0; 0,00015 is
    // 1.5 and goes to 2; -0,00025 goes to -2; 99999999999,99985 goes to …998; 99999999999,99995 is
    // …999.5, whose even neighbour lies beyond the maximum, so it is refused.
    const struct {
        Value written;
        std::optional<std::int64_t> stored; // ten-thousandths; nullopt: refused
    } cases[] = {
        {Value(Money::fromRaw(MaxStoredMoneyRaw)), MaxStoredMoneyRaw},
        {Value(Money::fromRaw(-MaxStoredMoneyRaw)), -MaxStoredMoneyRaw},
        {Value(Money::fromRaw(MaxStoredMoneyRaw + 1)), std::nullopt},
        {Value(Money::fromRaw(-MaxStoredMoneyRaw - 1)), std::nullopt},
        {Value(u"1234567890.1234"_s), 12345678901234},
        {Value(u"1234567890123.4567"_s), std::nullopt},
        {Value(std::int64_t{99999999999}), 999999999990000},
        {Value(std::int64_t{100000000000}), std::nullopt},
        {Value(99999999999.9999), MaxStoredMoneyRaw},
        {Value(922337203685477.0), std::nullopt},
        // Halves at the fourth decimal go to the even neighbour.
        {Value(u"0,00005"_s), 0},
        {Value(u"0,00015"_s), 2},
        {Value(u"-0,00025"_s), -2},
        {Value(u"99999999999,99985"_s), 999999999999998},
        {Value(u"99999999999,99995"_s), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written.toString().toStdString());
        try {
            const ResultSet rs = insert(u"Checks"_s, {{u"M"_s, c.written}});
            // ASSERT stops the whole test, since reading the stored cell of an unexpectedly
            // accepted value would compare against an absent expectation.
            ASSERT_TRUE(c.stored) << "accepted";
            EXPECT_EQ(rs.rows[0][rs.columnIndex(u"M"_s)], Value(Money::fromRaw(*c.stored)));
        } catch (const DatabaseError &e) {
            EXPECT_FALSE(c.stored) << e.what();
            EXPECT_EQ(e.message(), MoneyError);
        }
    }
    // The same through statements, and the table read whole.
    db_->execute(u"DELETE FROM Checks"_s);
    db_->execute(u"INSERT INTO Checks (M) VALUES (99999999999.9999)"_s);
    db_->execute(u"INSERT INTO Checks (M) VALUES (-99999999999.9999)"_s);
    // Raw 123456789012345 ten-thousandths reads back as 12345678901.2345.
    db_->execute(u"INSERT INTO Checks (M) VALUES (:M)"_s, {{u"M"_s, Value(Money::fromRaw(123456789012345))}});
    const ResultSet all = db_->readTable(u"Checks"_s);
    EXPECT_EQ(shown(column(all, u"M"_s), true),
              (std::vector<std::string>{"-99999999999.9999", "12345678901.2345", "99999999999.9999"}));
    try {
        // Doubling 99999999999.9999 passes the maximum, so the UPDATE is refused with the money
        // message.
        db_->execute(u"UPDATE Checks SET M=M*2"_s);
        ADD_FAILURE() << "doubled beyond the range";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message(), MoneyError);
    }
    // A computed amount no column holds still reads, as a number.
    const ResultSet big = db_->query(u"SELECT M*1000000 AS Big FROM Checks WHERE M>0 ORDER BY M"_s);
    ASSERT_EQ(big.rows.size(), 2u);
    // At about 1e17 a double cannot hold the product exactly, hence the tolerance of 1000.
    EXPECT_NEAR(big.rows[1][0].toDouble(), 99999999999.9999e6, 1e3);
}

// A row changed or deleted by another program since it was read is not
// overwritten: the write is refused with the same message on every engine.
TEST_P(EngineTest, RefusesToOverwriteAnotherWritersChange) {
    const ResultSet first = insert(u"Checks"_s, {{u"Name"_s, u"a"}, {u"L"_s, 1}});
    // Taken before the other connection changes the row, so it describes a state that no longer
    // exists.
    const Value stale = first.locators.at(0);
    const auto other = scratch_->open();
    EXPECT_EQ(other->execute(u"UPDATE Checks SET L=2"_s), 1);

    // Changing a value, changing nothing at all and deleting must each be refused with the same
    // RowChanged error.
    const std::function<void()> writes[] = {
        [&] {
            db_->updateRow(u"Checks"_s, stale, {{u"Name"_s, u"b"}});
        },
        [&] { db_->updateRow(u"Checks"_s, stale, {}); },
        [&] { db_->deleteRow(u"Checks"_s, stale); },
    };
    for (const auto &write : writes) {
        try {
            write();
            ADD_FAILURE() << "overwrote another writer's change";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.kind(), DatabaseError::Kind::RowChanged);
            EXPECT_EQ(e.message(), u"Запись изменена или удалена другим пользователем"_s);
        }
    }
    // Read again, the row takes the change; the other writer's value stays.
    const ResultSet fresh = db_->readTable(u"Checks"_s);
    const ResultSet updated = db_->updateRow(u"Checks"_s, fresh.locators.at(0), {{u"Name"_s, u"b"}});
    EXPECT_EQ(updated.rows[0][updated.columnIndex(u"L"_s)], Value(2));
    EXPECT_EQ(updated.rows[0][updated.columnIndex(u"Name"_s)], Value(u"b"_s));
    // Our own writes go on through the locator each write returns.
    const ResultSet again = db_->updateRow(u"Checks"_s, updated.locators.at(0), {{u"Name"_s, u"c"}});

    // Once the other connection deletes every row, even the newest locator finds nothing and the
    // update throws.
    other->execute(u"DELETE FROM Checks"_s);
    EXPECT_THROW(db_->updateRow(u"Checks"_s, again.locators.at(0), {{u"Name"_s, u"d"}}), DatabaseError);
}

TEST_P(EngineTest, ComparesTextWithoutRegardToCase) {
    seed();
    // A bound parameter, a <> literal and an OR of two literals, all in mixed case; <> 'иванов'
    // must leave out Иванов.
    const struct {
        QString sql;
        Params params;
        std::vector<std::string> names;
    } cases[] = {
        {u"SELECT * FROM SprKlient WHERE NameKlient=:N"_s, {{u"N"_s, Value(u"ИВАНОВ"_s)}}, {"Иванов"}},
        {u"SELECT * FROM SprKlient WHERE NameKlient<>'иванов'"_s, {}, {"Петров"}},
        {u"SELECT * FROM SprKlient WHERE NameKlient = 'иВаНоВ' OR NameKlient='пЕтРоВ'"_s,
         {},
         {"Иванов", "Петров"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        EXPECT_EQ(shown(column(db_->query(c.sql, c.params), u"NameKlient"_s), true), c.names);
    }
}

// A statement run again and again (once per line of a posting) gives each
// run its own values, stays usable after a refused run, and follows its
// table through changes.
TEST_P(EngineTest, RepeatedStatementsStandOnTheirOwn) {
    seed();
    // One statement text reused for every run, with new parameter values each time.
    const QString decrease = u"UPDATE Mat SET KolVo=KolVo-:N WHERE Name=:Name AND IDPodrazd=1"_s;
    // Takes off one unit of KolVo from the IDPodrazd 1 rows with the given name and returns the
    // count changed.
    const auto run = [&](const Value &name) {
        return db_->execute(decrease, {{u"N"_s, Value(money(1))}, {u"Name"_s, name}});
    };
    // KolVo of the IDPodrazd 1 rows in ID order, unsorted, so each position stays one row.
    const auto stock = [&] {
        return shown(column(db_->query(u"SELECT KolVo FROM Mat WHERE IDPodrazd=1 ORDER BY ID"_s), u"KolVo"_s),
                     false);
    };
    EXPECT_EQ(run(Value(u"ДИСК"_s)), 1); // text compares without regard to case
    // шина matches both Шина rows of IDPodrazd 1, so after the three runs stock reads 0−1 = −1,
    // 5−1 = 4 and 2−1 = 1.
    EXPECT_EQ(run(Value(u"шина"_s)), 2);
    EXPECT_EQ(run(Value(u"нет такого"_s)), 0);
    EXPECT_EQ(stock(), (std::vector<std::string>{"-1.0000", "4.0000", "1.0000"}));

    const QString add = u"INSERT INTO Checks (Name) VALUES (:Name)"_s;
    // A refused run must leave the same statement usable for the next, which inserts one row.
    EXPECT_THROW(db_->execute(add, {{u"Name"_s, Value(u"слишком длинное"_s)}}), DatabaseError);
    EXPECT_EQ(db_->execute(add, {{u"Name"_s, Value(u"да"_s)}}), 1);
    EXPECT_EQ(shown(column(db_->query(u"SELECT Name FROM Checks"_s), u"Name"_s), true),
              std::vector<std::string>{"да"});

    {
        // Destroyed without commit: the decrease is rolled back and stock stays as before.
        Transaction rolledBack(*db_);
        EXPECT_EQ(run(Value(u"Диск"_s)), 1);
    }
    EXPECT_EQ(stock(), (std::vector<std::string>{"-1.0000", "4.0000", "1.0000"}));

    // Adding and then dropping a column must not stop the statement from running: Диск goes from 4
    // to 3 and then to 2.
    db_->execute(u"Alter Table Mat Add Info String(10)"_s);
    EXPECT_EQ(run(Value(u"Диск"_s)), 1);
    db_->execute(u"Alter Table Mat Drop Column Info"_s);
    EXPECT_EQ(run(Value(u"Диск"_s)), 1);
    EXPECT_EQ(stock(), (std::vector<std::string>{"-1.0000", "2.0000", "1.0000"}));
}

TEST_P(EngineTest, ChangesTablesInPlace) {
    seed();
    // String(150), Currency and Date map to a text column of size 150, Money and DateTime.
    db_->execute(u"Alter Table Mat Add Info String(150), Summa Currency, DateOut Date"_s);
    const TableDef mat = db_->tableDef(u"Mat"_s);
    EXPECT_EQ(*mat.column(u"Info"_s), textColumn(u"Info"_s, 150));
    EXPECT_EQ(mat.column(u"Summa"_s)->type, FieldType::Money);
    EXPECT_EQ(mat.column(u"DateOut"_s)->type, FieldType::DateTime);
    EXPECT_EQ(mat.columns.size(), schema(u"Mat"_s).columns.size() + 3);
    // A new currency column is exact to four places as well.
    db_->execute(u"UPDATE Mat SET Summa=Price/3"_s);
    EXPECT_EQ(shown(column(db_->query(u"SELECT Summa FROM Mat WHERE IDPodrazd=2"_s), u"Summa"_s), true),
              std::vector<std::string>{"333.3333"});

    // Narrowing below the data fails and changes nothing.
    try {
        // Seeded NoDvig values such as "ДВС-001" are seven characters, too long for 5.
        db_->execute(u"Alter Table Baza Alter Column NoDvig String(5)"_s);
        ADD_FAILURE() << "narrowed";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message().toStdString(), "Поле «NoDvig»: текст длиннее 5 символов");
    }
    // The failed narrowing leaves the definition equal to the sample schema.
    EXPECT_EQ(db_->tableDef(u"Baza"_s), schema(u"Baza"_s));

    // Widening keeps rows, order of columns, other types and the counter.
    const ResultSet before = db_->readTable(u"Baza"_s);
    // Deletes the last row read, so the widening must also keep the counter past a deleted row.
    db_->deleteRow(u"Baza"_s, before.locators.back());
    db_->execute(u"Alter Table Baza Alter Column NoDvig String(40)"_s);
    TableDef widened = schema(u"Baza"_s);
    widened.column(u"NoDvig"_s);
    // Expected definition: the sample one with NoDvig at size 40 and everything else as it was.
    for (ColumnDef &c : widened.columns)
        if (c.name == u"NoDvig")
            c.size = 40;
    EXPECT_EQ(db_->tableDef(u"Baza"_s), widened);
    const ResultSet after = db_->readTable(u"Baza"_s);
    ASSERT_EQ(after.rows.size(), before.rows.size() - 1);
    // The remaining rows must come back in the same order with the same values.
    for (size_t r = 0; r < after.rows.size(); ++r)
        EXPECT_EQ(after.rows[r], before.rows[r]);
    const ResultSet added = insert(u"Baza"_s, {{u"NoSprav"_s, u"005"}});
    // Four seeded rows came first, so 5 shows the counter survived both the deletion and the
    // widening.
    EXPECT_EQ(added.rows[0][added.columnIndex(u"IDBaza"_s)], Value(5));

    // Drops two columns in one statement; the rows, with one added, remain.
    db_->execute(u"Alter Table Baza Drop Column NoDvig, Price"_s);
    EXPECT_EQ(db_->tableDef(u"Baza"_s).columns.size(), schema(u"Baza"_s).columns.size() - 2);
    EXPECT_EQ(db_->readTable(u"Baza"_s).rows.size(), after.rows.size() + 1);

    // After the drop the table list must no longer name Baza.
    db_->execute(u"Drop Table Baza"_s);
    const std::vector<QString> tables = db_->userTables();
    EXPECT_EQ(std::count(tables.begin(), tables.end(), u"Baza"_s), 0);
}

// What a statement computes for a money column is stored rounded halves to
// even, as the program's own amounts round, on exact halves too; ROUND
// follows the same rule.
TEST_P(EngineTest, RoundsComputedMoneyHalvesToEven) {
    const std::int64_t prices[] = {15, 45, 75, -75, 105, 10000000, 3}; // ten-thousandths
    for (const std::int64_t raw : prices)
        insert(u"Mat"_s, {{u"IDPodrazd"_s, 1}, {u"Price"_s, Value(Money::fromRaw(raw))}});
    EXPECT_EQ(db_->execute(u"UPDATE Mat SET PriceDol=Price/"_s + u"30"_s + u" WHERE IDPodrazd<>2"_s),
              static_cast<std::int64_t>(std::size(prices)));
    db_->execute(u"UPDATE Mat SET PriceYena=-0.00025"_s);

    const auto asMoney = [](const Value &v) {
        return v.isMoney() ? v.toMoney() : Money::fromDouble(v.toDouble());
    };
    const ResultSet rs = db_->query(u"SELECT Price, PriceDol, PriceYena, Round(Price/30, 4) AS R4, "
                                    u"Round(Price*1000, 0) AS R0 FROM Mat ORDER BY ID"_s);
    ASSERT_EQ(rs.rows.size(), std::size(prices));
    for (size_t r = 0; r < rs.rows.size(); ++r) {
        const Money price = Money::fromRaw(prices[r]);
        SCOPED_TRACE(price.toString().toStdString());
        const auto cell = [&](const QString &name) {
            return asMoney(rs.rows[r][rs.columnIndex(name)]);
        };
        EXPECT_EQ(cell(u"Price"_s), price);
        EXPECT_EQ(cell(u"PriceDol"_s), price / Money::fromUnits(30));
        EXPECT_EQ(cell(u"PriceYena"_s), Money::fromRaw(-2));
        EXPECT_EQ(cell(u"R4"_s), price / Money::fromUnits(30));
        EXPECT_EQ(cell(u"R0"_s), Money::fromUnits(divideRoundHalfEven(static_cast<__int128>(prices[r]) * 1000,
                                                                      Money::Scale)));
    }
    // The exact halves themselves, spelled out.
    std::vector<std::string> perDollar;
    for (const Value &v : column(rs, u"PriceDol"_s))
        perDollar.push_back(asMoney(v).toString().toStdString());
    EXPECT_EQ(perDollar, (std::vector<std::string>{"0.0000", "0.0002", "0.0002", "-0.0002", "0.0004",
                                                   "33.3333", "0.0000"}));
}

TEST_P(EngineTest, ReportsCanonicalNames) {
    // Created by statement in lower case; the registry set afterwards supplies the spellings names
    // must be reported with.
    db_->execute(u"Create Table lowtab (fioprod String(10), kodreg Long)"_s);
    NameRegistry names;
    names.add(u"LowTab"_s);
    names.add(u"FIOProd"_s);
    names.add(u"KodReg"_s);
    db_->setNames(names);
    // The table and column are given in upper case and still found.
    insert(u"LOWTAB"_s, {{u"FIOPROD"_s, u"x"}});
    // Both a whole-table read and a query that spells the columns in other cases must report the
    // registry spelling.
    for (const ResultSet &rs :
         {db_->readTable(u"lowtab"_s), db_->query(u"SELECT fioprod, KODREG FROM lowtab"_s)}) {
        ASSERT_EQ(rs.columns.size(), 2u);
        EXPECT_EQ(rs.columns[0].name, u"FIOProd"_s);
        EXPECT_EQ(rs.columns[1].name, u"KodReg"_s);
    }
    EXPECT_EQ(db_->tableDef(u"lowtab"_s).name, u"LowTab"_s);
    const std::vector<QString> tables = db_->userTables();
    EXPECT_NE(std::find(tables.begin(), tables.end(), u"LowTab"_s), tables.end());
}

TEST_P(EngineTest, TransactionsStandOrFallTogether) {
    {
        // Destroyed at the end of the block without commit, which rolls the insert back.
        Transaction tx(*db_);
        insert(u"SprKlient"_s, {{u"NameKlient"_s, u"a"}});
        EXPECT_TRUE(db_->inTransaction());
    } // rolled back
    EXPECT_FALSE(db_->inTransaction());
    EXPECT_TRUE(db_->readTable(u"SprKlient"_s).rows.empty());
    {
        Transaction tx(*db_);
        insert(u"SprKlient"_s, {{u"NameKlient"_s, u"b"}});
        // Committed before the block ends, so the row stays.
        tx.commit();
    }
    EXPECT_EQ(db_->readTable(u"SprKlient"_s).rows.size(), 1u);
    // Another connection sees what was committed.
    EXPECT_EQ(scratch_->open()->readTable(u"SprKlient"_s).rows.size(), 1u);
}

// engineLabel gives each instantiation a readable test name for its engine.
INSTANTIATE_TEST_SUITE_P(Engines, EngineTest, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

} // namespace
} // namespace mv
