/*
 * Checks the translation of Jet SQL into SQLite and PostgreSQL text and the parsing of Jet column
 * definitions. A parameterized table of cases runs each statement through translateJetSql for both
 * dialects and compares the SQL text, the placeholder order and the returnsRows flag. Separate
 * tests require bad input to throw a Syntax-kind DatabaseError that names the problem, check money
 * rounding on PostgreSQL through a column-test callback, and check that DDL text is parsed into
 * DdlStatement and ColumnDef values. Each test builds its own input and shares no state with the
 * others.
 */
#include "platform/storage/JetSql.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// One row of the translation table: the Jet text and its bound parameters, the expected text for
// each dialect, the parameter names in placeholder order, and whether the statement yields rows.
// The cases show that placeholders list each distinct parameter once, in order of first use and
// spelled as in the statement text. For example, params "n" and "k" with the text ":N" and ":K"
// expect {"N", "K"}.
struct TranslationCase {
    const char *name;
    QString jet;
    Params params;
    QString sqlite;
    QString postgres;
    std::vector<QString> placeholders;
    bool returnsRows;
};

// gtest prints a test parameter in its failure reports through this overload. Printing only the
// name keeps the report to the case label instead of a dump of raw object bytes.
void PrintTo(const TranslationCase &c, std::ostream *os) {
    *os << c.name;
}

class JetTranslation : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(JetTranslation, GivesEngineSql) {
    const TranslationCase &c = GetParam();
    // Both dialects are checked against the same case, and the scoped trace names the dialect that
    // failed.
    for (const Dialect dialect : {Dialect::SQLite, Dialect::PostgreSQL}) {
        const QString &expected = dialect == Dialect::SQLite ? c.sqlite : c.postgres;
        SCOPED_TRACE(dialect == Dialect::SQLite ? "SQLite" : "PostgreSQL");
        const TranslatedStatement t = translateJetSql(c.jet, dialect, c.params);
        // ASSERT leaves the whole test body. If the SQLite translation is not an EngineSql,
        // PostgreSQL is not checked for that case.
        ASSERT_TRUE(std::holds_alternative<EngineSql>(t));
        const auto &sql = std::get<EngineSql>(t);
        // Compared as std::string so that a mismatch prints as readable text.
        EXPECT_EQ(sql.sql.toStdString(), expected.toStdString());
        EXPECT_EQ(sql.placeholders, c.placeholders);
        EXPECT_EQ(sql.returnsRows, c.returnsRows);
    }
}

// What MSysObjects becomes on SQLite: a parenthesized subquery over sqlite_master tables, with
// Type fixed at 1 and Flags at 0. A bare "_" in LIKE matches any one character; the ESCAPE clause
// makes it literal, so only names beginning with "sqlite_" are left out.
const QString catalogueSqlite = u"(SELECT rowid AS Id, name AS Name, 1 AS Type, 0 AS Flags FROM "
                                u"sqlite_master WHERE type='table' AND name "
                                u"NOT LIKE 'sqlite\\_%' ESCAPE '\\')"_s;
// The PostgreSQL counterpart lists ordinary and partitioned tables of the current schema, with the
// oid as Id. Name is the table's comment when that comment, lowercased, equals the stored name;
// otherwise it is the stored name. A comment differing only in case thus supplies the reported
// spelling.
const QString cataloguePg =
    u"(SELECT c.oid::bigint AS Id, COALESCE((SELECT d.description FROM pg_catalog.pg_description d WHERE "
    u"d.objoid = c.oid AND d.classoid = 'pg_catalog.pg_class'::regclass AND d.objsubid = 0 AND "
    u"lower(d.description) = c.relname::text), c.relname::text) AS Name, 1 AS Type, 0 AS Flags FROM "
    u"pg_catalog.pg_class c WHERE c.relkind IN ('r','p') AND c.relnamespace = (SELECT n.oid FROM "
    u"pg_catalog.pg_namespace n WHERE "
    u"n.nspname = current_schema()))"_s;

// The two date parameters shared by the cases that use :LS and :LPO.
const Params dates = {{u"LS"_s, Value(QDate(2024, 1, 1))}, {u"LPO"_s, Value(QDate(2024, 1, 31))}};

// Booleans become 1 and 0 on SQLite and TRUE and FALSE on PostgreSQL. Text compared with a literal
// or a text parameter gets a case-insensitive collation; SET assignments and integer parameters do
// not. Parameter names match without regard to case. PostgreSQL lowercases quoted identifiers. A
// "::" cast, a colon inside a literal and a "--" comment are never parameters, and the comment
// shrinks to one space. Date literals become quoted text with seconds, and the slash form is read
// month first. A trailing ";" is dropped. Each "/" gets its left operand multiplied by 1.0.
INSTANTIATE_TEST_SUITE_P(
    Cases, JetTranslation,
    ::testing::Values(
        TranslationCase{"BooleanLiterals",
                        u"SELECT *\nFROM SprUE\nWHERE Tec=True"_s,
                        {},
                        u"SELECT *\nFROM SprUE\nWHERE Tec=1"_s,
                        u"SELECT *\nFROM SprUE\nWHERE Tec=TRUE"_s,
                        {},
                        true},
        TranslationCase{"FalseInUpdate",
                        u"UPDATE SprUE SET Tec=False"_s,
                        {},
                        u"UPDATE SprUE SET Tec=0"_s,
                        u"UPDATE SprUE SET Tec=FALSE"_s,
                        {},
                        false},
        TranslationCase{"NamedParametersInOrder",
                        u"SELECT * FROM Baza WHERE DateDoc>=:LS and DateDoc<=:LPO"_s,
                        dates,
                        u"SELECT * FROM Baza WHERE DateDoc>=?1 and DateDoc<=?2"_s,
                        u"SELECT * FROM Baza WHERE DateDoc>=$1 and DateDoc<=$2"_s,
                        {u"LS"_s, u"LPO"_s},
                        true},
        TranslationCase{"RepeatedParameterAnyCase",
                        u"SELECT * FROM T WHERE a>=:ls and b<=:LS"_s,
                        dates,
                        u"SELECT * FROM T WHERE a>=?1 and b<=?1"_s,
                        u"SELECT * FROM T WHERE a>=$1 and b<=$1"_s,
                        {u"ls"_s},
                        true},
        TranslationCase{"TextLiteralComparedWithoutCase",
                        u"SELECT * FROM SprKlient WHERE NameKlient='Д''Артаньян'"_s,
                        {},
                        u"SELECT * FROM SprKlient WHERE NameKlient='Д''Артаньян' COLLATE MV_NOCASE"_s,
                        u"SELECT * FROM SprKlient WHERE NameKlient='Д''Артаньян' COLLATE mv_nocase"_s,
                        {},
                        true},
        TranslationCase{"TextParameterComparedWithoutCase",
                        u"SELECT * FROM T WHERE a <> :N and b = :K"_s,
                        {{u"n"_s, Value(u"x"_s)}, {u"k"_s, Value(5)}},
                        u"SELECT * FROM T WHERE a <> ?1 COLLATE MV_NOCASE and b = ?2"_s,
                        u"SELECT * FROM T WHERE a <> $1 COLLATE mv_nocase and b = $2"_s,
                        {u"N"_s, u"K"_s},
                        true},
        TranslationCase{"AssignmentIsNoComparison",
                        u"UPDATE T SET a='x', b=:V WHERE c='y'"_s,
                        {{u"V"_s, Value(u"v"_s)}},
                        u"UPDATE T SET a='x', b=?1 WHERE c='y' COLLATE MV_NOCASE"_s,
                        u"UPDATE T SET a='x', b=$1 WHERE c='y' COLLATE mv_nocase"_s,
                        {u"V"_s},
                        false},
        TranslationCase{"CatalogueWithoutAlias",
                        u"SELECT *\nFROM MSYSObjects\nWHERE Type=1"_s,
                        {},
                        u"SELECT *\nFROM "_s + catalogueSqlite + u" AS MSYSObjects\nWHERE Type=1"_s,
                        u"SELECT *\nFROM "_s + cataloguePg + u" AS MSYSObjects\nWHERE Type=1"_s,
                        {},
                        true},
        TranslationCase{"CatalogueWithAlias",
                        u"SELECT m.Name FROM MSysObjects m"_s,
                        {},
                        u"SELECT m.Name FROM "_s + catalogueSqlite + u" m"_s,
                        u"SELECT m.Name FROM "_s + cataloguePg + u" m"_s,
                        {},
                        true},
        TranslationCase{"BracketsAndQuotes",
                        u"SELECT [Name With Space], \"Ab\"\"c\" FROM [Mat]"_s,
                        {},
                        u"SELECT \"Name With Space\", \"Ab\"\"c\" FROM \"Mat\""_s,
                        u"SELECT \"name with space\", \"ab\"\"c\" FROM \"mat\""_s,
                        {},
                        true},
        TranslationCase{"CastIsNoParameter",
                        u"SELECT a::text FROM T"_s,
                        {},
                        u"SELECT a::text FROM T"_s,
                        u"SELECT a::text FROM T"_s,
                        {},
                        true},
        TranslationCase{"ColonInsideLiteralIsText",
                        u"SELECT ':X' AS s, 1.5e3 FROM T -- :Y\n"_s,
                        {},
                        u"SELECT ':X' AS s, 1.5e3 FROM T  \n"_s,
                        u"SELECT ':X' AS s, 1.5e3 FROM T  \n"_s,
                        {},
                        true},
        TranslationCase{"DateLiterals",
                        u"SELECT * FROM T WHERE d=#2024-01-31# or d=#12/31/2023 10:05#"_s,
                        {},
                        u"SELECT * FROM T WHERE d='2024-01-31 00:00:00' or d='2023-12-31 10:05:00'"_s,
                        u"SELECT * FROM T WHERE d='2024-01-31 00:00:00' or d='2023-12-31 10:05:00'"_s,
                        {},
                        true},
        TranslationCase{"AggregateAlias",
                        u"SELECT Max(KodModel) as MaxKod FROM SprModel;"_s,
                        {},
                        u"SELECT Max(KodModel) as MaxKod FROM SprModel"_s,
                        u"SELECT Max(KodModel) as MaxKod FROM SprModel"_s,
                        {},
                        true},
        TranslationCase{"DivisionIsReal",
                        u"UPDATE Mat SET PriceDol=Price/30, a=(b+c)/d/2"_s,
                        {},
                        u"UPDATE Mat SET PriceDol=Price*1.0/30, a=(b+c)*1.0/d*1.0/2"_s,
                        u"UPDATE Mat SET PriceDol=Price*1.0/30, a=(b+c)*1.0/d*1.0/2"_s,
                        {},
                        false}),
    [](const auto &info) { return std::string(info.param.name); });

// Each bad statement is translated for SQLite with only LS bound, so :Missing has no value. Each
// must throw a Syntax-kind DatabaseError whose message contains the listed fragment. The cases
// cover an unbound name, an unclosed literal, an impossible month and day, two statements, blank
// text, an unsupported column type and an unsupported ALTER form.
TEST(JetTranslationErrors, AreSyntaxErrorsNamingTheProblem) {
    const struct {
        QString jet;
        QString inMessage;
    } cases[] = {
        {u"SELECT * FROM Baza WHERE DateDoc>=:LS and DateDoc<=:Missing"_s, u"Missing"_s},
        {u"SELECT * FROM T WHERE a='open"_s, u"строка"_s},
        {u"SELECT * FROM T WHERE d=#2024-13-45#"_s, u"2024-13-45"_s},
        {u"DELETE FROM T; DELETE FROM U"_s, u"один оператор"_s},
        {u"   "_s, u"Пустой"_s},
        {u"Alter Table T Add a Blob"_s, u"Blob"_s},
        {u"Alter Table T Rename a"_s, u"Rename"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.jet.toStdString());
        try {
            translateJetSql(c.jet, Dialect::SQLite, {{u"LS"_s, Value(1)}});
            // Reached only when nothing was thrown. An exception of any other type escapes the
            // loop, and gtest fails the test.
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.kind(), DatabaseError::Kind::Syntax);
            EXPECT_TRUE(e.message().contains(c.inMessage)) << e.message().toStdString();
        }
    }
}

// PostgreSQL rounds what is stored into a money column halves away from
// zero; the translation rounds computed money values halves to even first,
// and ROUND too. SQLite's round() is the connection's own, so its text stays.
TEST(JetTranslation, RoundsComputedMoneyHalvesToEvenOnPostgres) {
    // Treats Price, PriceDol and PriceEURO of table Mat as money columns, ignoring case in both
    // names. The translator consults this callback to decide which assigned values it rounds.
    const MoneyColumnTest isMoney = [](const QString &table, const QString &column) {
        return table.compare(u"Mat"_s, Qt::CaseInsensitive) == 0 &&
               QStringList{u"Price"_s, u"PriceDol"_s, u"PriceEURO"_s}.contains(column, Qt::CaseInsensitive);
    };
    // Binds :P to a money value for every case.
    const Params money = {{u"P"_s, Value(Money::fromRaw(5))}};
    // Computed values assigned to Mat's money columns are wrapped with four digits, even when
    // bracketed and table-qualified. A bare parameter or NULL is not wrapped, but :P plus a
    // constant is. Non-money columns, WHERE comparisons and other tables change only by the 1.0
    // division. An explicit Round keeps its own digit count.
    const struct {
        QString jet;
        QString postgres;
    } cases[] = {
        {u"UPDATE Mat SET PriceDol=Price/30, PriceEURO=Price/40 WHERE IDPodrazd<>2"_s,
         u"UPDATE Mat SET PriceDol=pg_temp.mv_round(Price*1.0/30, 4), "
         u"PriceEURO=pg_temp.mv_round(Price*1.0/40, 4) WHERE IDPodrazd<>2"_s},
        {u"UPDATE [Mat] SET [Mat].[Price]=(PriceDol*92.5);"_s,
         u"UPDATE \"mat\" SET \"mat\".\"price\"=pg_temp.mv_round((PriceDol*92.5), 4)"_s},
        {u"UPDATE Mat SET KolVo=KolVo/3, Name='x' WHERE Price=Price/3"_s,
         u"UPDATE Mat SET KolVo=KolVo*1.0/3, Name='x' WHERE Price=Price*1.0/3"_s},
        {u"UPDATE Mat SET Price=:P, PriceDol=NULL WHERE ID=1"_s,
         u"UPDATE Mat SET Price=$1, PriceDol=NULL WHERE ID=1"_s},
        {u"UPDATE Mat SET Price=:P+0.00005"_s, u"UPDATE Mat SET Price=pg_temp.mv_round($1+0.00005, 4)"_s},
        {u"UPDATE Other SET Price=Price/3"_s, u"UPDATE Other SET Price=Price*1.0/3"_s},
        {u"SELECT Round(Price/3, 2) AS R FROM Mat"_s,
         u"SELECT pg_temp.mv_round(Price*1.0/3, 2) AS R FROM Mat"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.jet.toStdString());
        const TranslatedStatement pg = translateJetSql(c.jet, Dialect::PostgreSQL, money, isMoney);
        ASSERT_TRUE(std::holds_alternative<EngineSql>(pg));
        EXPECT_EQ(std::get<EngineSql>(pg).sql.toStdString(), c.postgres.toStdString());
        const TranslatedStatement lite = translateJetSql(c.jet, Dialect::SQLite, money, isMoney);
        // For every case, including money assignments, the SQLite text must not mention mv_round.
        EXPECT_FALSE(std::get<EngineSql>(lite).sql.contains(u"mv_round"_s));
    }
}

// Translates the DDL for SQLite. gtest's ASSERT cannot be used in a function that returns a value,
// so a wrong variant is reported with EXPECT and an empty DdlStatement is returned. The caller's
// field comparisons then fail as well.
DdlStatement ddlOf(const QString &jet) {
    const TranslatedStatement t = translateJetSql(jet, Dialect::SQLite, {});
    EXPECT_TRUE(std::holds_alternative<DdlStatement>(t)) << jet.toStdString();
    return std::holds_alternative<DdlStatement>(t) ? std::get<DdlStatement>(t) : DdlStatement{};
}

// Non-text columns carry size 0, and bracketed names lose their brackets. ADD with or without
// COLUMN gives AddColumns. DROP with or without COLUMN gives DropColumns, with the names in
// columnNames and no columns. ALTER COLUMN gives one ColumnDef. A trailing ";" is accepted.
TEST(JetDdl, IsParsedIntoStatements) {
    using K = DdlStatement::Kind;
    const struct {
        QString jet;
        K kind;
        QString table;
        std::vector<ColumnDef> columns;
        std::vector<QString> dropped;
    } cases[] = {
        {u"Create Table Tmp (ID Counter, a String(50), [b c] Currency, d Date, e YesNo, f Byte, g Long, h Double)"_s,
         K::CreateTable,
         u"Tmp"_s,
         {{u"ID"_s, FieldType::AutoNumber, 0},
          {u"a"_s, FieldType::Text, 50},
          {u"b c"_s, FieldType::Money, 0},
          {u"d"_s, FieldType::DateTime, 0},
          {u"e"_s, FieldType::Bool, 0},
          {u"f"_s, FieldType::Byte, 0},
          {u"g"_s, FieldType::Long, 0},
          {u"h"_s, FieldType::Double, 0}},
         {}},
        {u"Drop Table Tmp;"_s, K::DropTable, u"Tmp"_s, {}, {}},
        {u"Alter Table SprKlient Add RukDolgKlient String(50), RukNameKlient String(150), Summa Currency, D Date"_s,
         K::AddColumns,
         u"SprKlient"_s,
         {{u"RukDolgKlient"_s, FieldType::Text, 50},
          {u"RukNameKlient"_s, FieldType::Text, 150},
          {u"Summa"_s, FieldType::Money, 0},
          {u"D"_s, FieldType::DateTime, 0}},
         {}},
        {u"ALTER TABLE Config ADD COLUMN TopPTSPage1 Currency"_s,
         K::AddColumns,
         u"Config"_s,
         {{u"TopPTSPage1"_s, FieldType::Money, 0}},
         {}},
        {u"Alter Table Baza Alter Column NoDvig String(30)"_s,
         K::AlterColumn,
         u"Baza"_s,
         {{u"NoDvig"_s, FieldType::Text, 30}},
         {}},
        {u"Alter Table Baza Drop Column a, b"_s, K::DropColumns, u"Baza"_s, {}, {u"a"_s, u"b"_s}},
        {u"Alter Table Baza Drop a"_s, K::DropColumns, u"Baza"_s, {}, {u"a"_s}},
    };
    // Each field is compared on its own, so a failure shows which part differs.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.jet.toStdString());
        const DdlStatement ddl = ddlOf(c.jet);
        EXPECT_EQ(ddl.kind, c.kind);
        EXPECT_EQ(ddl.table, c.table);
        EXPECT_EQ(ddl.columns, c.columns);
        EXPECT_EQ(ddl.columnNames, c.dropped);
    }
}

// Type names match without regard to case, and several synonyms map to one FieldType. Text without
// a size defaults to 255, and the other types keep size 0.
TEST(JetDdl, ColumnTypeNames) {
    const struct {
        QString text;
        FieldType type;
        int size;
    } cases[] = {
        {u"String(50)"_s, FieldType::Text, 50},
        {u"text(20)"_s, FieldType::Text, 20},
        {u"VARCHAR(255)"_s, FieldType::Text, 255},
        {u"Text"_s, FieldType::Text, 255},
        {u"Currency"_s, FieldType::Money, 0},
        {u"Date"_s, FieldType::DateTime, 0},
        {u"DateTime"_s, FieldType::DateTime, 0},
        {u"Long"_s, FieldType::Long, 0},
        {u"Integer"_s, FieldType::Long, 0},
        {u"Int"_s, FieldType::Long, 0},
        {u"Byte"_s, FieldType::Byte, 0},
        {u"YesNo"_s, FieldType::Bool, 0},
        {u"Bit"_s, FieldType::Bool, 0},
        {u"Logical"_s, FieldType::Bool, 0},
        {u"Counter"_s, FieldType::AutoNumber, 0},
        {u"AutoIncrement"_s, FieldType::AutoNumber, 0},
        {u"Double"_s, FieldType::Double, 0},
        {u"Float"_s, FieldType::Double, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ColumnDef def = parseJetColumnDef(c.text);
        EXPECT_EQ(def.type, c.type);
        EXPECT_EQ(def.size, c.size);
    }
    // With a leading name, the name fills ColumnDef's first field and the type follows it.
    EXPECT_EQ(parseJetColumnDef(u"NoDvig String(30)"_s), (ColumnDef{u"NoDvig"_s, FieldType::Text, 30}));
    // Rejected inputs: text sizes 0 and 256, either side of the accepted range that includes 255;
    // a size given to Currency; Memo; and empty text.
    for (const QString &bad : {u"String(0)"_s, u"String(256)"_s, u"Currency(5)"_s, u"Memo"_s, u""_s})
        EXPECT_THROW(parseJetColumnDef(bad), DatabaseError) << bad.toStdString();
}

} // namespace
} // namespace mv
