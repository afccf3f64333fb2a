// Random Jet SQL, from a fixed seed: the translation gives a statement or a
// DatabaseError, never a crash or another kind of exception; statements
// built from the dialect's own pieces run on the embedded engine with a
// result or a DatabaseError.
#include "platform/storage/JetSql.h"
#include "platform/storage/SqlCipherDatabase.h"
#include "support/FuzzRandom.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using Random = test::FuzzRandom;

// Builds the parameter set for one statement. Each of four names is included or left out by its
// own draw, so some statements meet unbound parameters. Each name that is included gets one value
// from a fixed mixed list: null, text with a quote, empty text, an integer, money, a date, a
// boolean and a real. "PO" and "Po" differ only in case, so both can be bound together.
Params randomParams(Random &r) {
    const Value values[] = {Value(),
                            Value(u"O'Brien"_s),
                            Value(u""_s),
                            Value(std::int64_t{42}),
                            Value(Money::fromRaw(1234500)),
                            Value(QDate(2024, 1, 31)),
                            Value(true),
                            Value(2.5),
                            Value(u"%б%"_s)};
    Params params;
    for (const QString &name : {u"S"_s, u"PO"_s, u"Po"_s, u"N"_s})
        if (r.chance(80))
            params.emplace_back(name, r.pick(values));
    return params;
}

// Pieces of statements and of what is not one.
QString statementSoup(Random &r) {
    // Mixes whole keywords and Jet type names with fragments that break lexing: lone quotes,
    // unclosed brackets, comment openers, half-written and out-of-range date literals, bare colons
    // and malformed numbers. The translator therefore meets both plausible and broken token
    // streams.
    const QString pieces[] = {u"SELECT"_s,      u"*"_s,
                              u"FROM"_s,        u"WHERE"_s,
                              u"UPDATE"_s,      u"SET"_s,
                              u"INSERT"_s,      u"INTO"_s,
                              u"VALUES"_s,      u"DELETE"_s,
                              u"CREATE"_s,      u"DROP"_s,
                              u"ALTER"_s,       u"TABLE"_s,
                              u"ADD"_s,         u"COLUMN"_s,
                              u"String(50)"_s,  u"Counter"_s,
                              u"Currency"_s,    u"(255)"_s,
                              u"("_s,           u")"_s,
                              u","_s,           u";"_s,
                              u"="_s,           u"<>"_s,
                              u"<"_s,           u">="_s,
                              u"/"_s,           u"+"_s,
                              u"-"_s,           u"--"_s,
                              u"/*"_s,          u"*/"_s,
                              u"'"_s,           u"'a''b'"_s,
                              u"\""_s,          u"[Name"_s,
                              u"[Name]"_s,      u"]"_s,
                              u"#"_s,           u"#2024-01-31#"_s,
                              u"#1/2/"_s,       u"#13/45/2024#"_s,
                              u":S"_s,          u":PO"_s,
                              u":Missing"_s,    u":"_s,
                              u"::"_s,          u"?"_s,
                              u"True"_s,        u"False"_s,
                              u"MSysObjects"_s, u"Baza"_s,
                              u"Name"_s,        u"1"_s,
                              u"2.5e"_s,        u".5"_s,
                              u"1e+"_s,         u"ё"_s,
                              u"\n"_s,          u"AND"_s,
                              u"OR"_s,          u"NOT"_s,
                              u"NULL"_s,        u"LIKE"_s,
                              u"ORDER"_s,       u"BY"_s,
                              u"."_s,           u"!"_s};
    QString out;
    // The count is one more than the draw, so even a zero draw gives one piece. A soup made only
    // of "\n" can still be blank text.
    const int n = 1 + r.below(20);
    for (int i = 0; i < n; ++i) {
        out += r.pick(pieces);
        // Pieces are sometimes joined with no space, so tokens fuse, for example "SELECT" and "*"
        // into "SELECT*", or "[Name" running into whatever follows.
        if (r.chance(60))
            out += u' ';
    }
    return out;
}

// Each of 5000 rounds pairs one soup with one parameter set. A DatabaseError is the accepted
// outcome, and it must carry a message. Any other std::exception is recorded as a failure together
// with the text that caused it.
TEST(JetSqlFuzz, RandomTextTranslatesOrFailsWithADatabaseError) {
    // The fixed seed makes every round repeat exactly, so a failing text comes back on a rerun.
    Random r(20240131);
    for (int i = 0; i < 5000; ++i) {
        const QString sql = statementSoup(r);
        const Params params = randomParams(r);
        for (const Dialect dialect : {Dialect::SQLite, Dialect::PostgreSQL}) {
            try {
                translateJetSql(sql, dialect, params);
            } catch (const DatabaseError &e) {
                EXPECT_FALSE(e.message().isEmpty()) << sql.toStdString();
            } catch (const std::exception &e) {
                ADD_FAILURE() << sql.toStdString() << ": " << e.what();
            }
        }
        try {
            // The same text also goes to the column-definition parser. Here any DatabaseError is
            // accepted without checking its message.
            parseJetColumnDef(sql);
        } catch (const DatabaseError &) {
        } catch (const std::exception &e) {
            ADD_FAILURE() << sql.toStdString() << ": " << e.what();
        }
        // Stops at the first round that failed, so one bad input is not reported thousands of
        // times.
        if (::testing::Test::HasFailure())
            return;
    }
}

// Statements of the shapes the program writes, with random conditions,
// values and the odd damage.
class StatementMaker {
public:
    // Holds a reference to the caller's generator. The maker and randomParams therefore draw from
    // one sequence, and the maker must not outlive that generator.
    explicit StatementMaker(Random &r) : r_(r) {}

    QString statement() {
        QString s;
        // Picks one of six shapes: a SELECT with columns, WHERE and ORDER BY; a count; a
        // one-column UPDATE; a five-value INSERT; a DELETE; or a fixed MSysObjects query, which
        // the translation replaces with a catalogue subquery.
        switch (r_.below(6)) {
        case 0:
            s = u"SELECT "_s + columns() + u" FROM Goods"_s + where() + orderBy();
            break;
        case 1:
            s = u"SELECT Count(*) AS N FROM Goods"_s + where();
            break;
        case 2:
            s = u"UPDATE Goods SET "_s + column() + u" = "_s + expression(2) + where();
            break;
        case 3:
            // The five values are drawn without regard to column types, so text can land in Price
            // or a boolean in Made.
            s = u"INSERT INTO Goods (Name, Price, Made, Tec, Qty) VALUES ("_s + value() + u", "_s + value() +
                u", "_s + value() + u", "_s + value() + u", "_s + value() + u')';
            break;
        case 4:
            s = u"DELETE FROM Goods"_s + where();
            break;
        default:
            s = u"SELECT * FROM MSysObjects WHERE Type=1"_s;
            break;
        }
        // Some finished statements are damaged, so well-formed shapes also arrive broken.
        if (r_.chance(15))
            damage(s);
        return s;
    }

private:
    Random &r_;

    // "Nope" is not a column of the Goods table the test creates, and "[Price]" is bracket-quoted,
    // so unknown names and quoted names both occur.
    QString column() {
        const QString names[] = {u"Name"_s, u"[Price]"_s, u"Made"_s, u"Tec"_s,
                                 u"Qty"_s,  u"IDGoods"_s, u"Nope"_s};
        return r_.pick(names);
    }
    QString columns() { return r_.chance(30) ? u"*"_s : column() + u", "_s + column(); }
    // The values cover text with a doubled quote, empty text, signed and exponent numbers, both
    // date-literal forms, booleans, Null, and the four parameter names that randomParams may or
    // may not bind. They also include a twenty-digit integer beyond the signed 64-bit range.
    QString value() {
        const QString values[] = {u"'Фильтр'"_s,
                                  u"'O''Brien'"_s,
                                  u"''"_s,
                                  u"12.5"_s,
                                  u"-3"_s,
                                  u"#2024-01-31#"_s,
                                  u"#01/31/2024 10:30#"_s,
                                  u"True"_s,
                                  u"False"_s,
                                  u"Null"_s,
                                  u":S"_s,
                                  u":PO"_s,
                                  u":Po"_s,
                                  u":N"_s,
                                  u"1e3"_s,
                                  u"99999999999999999999"_s};
        return r_.pick(values);
    }
    // Depth bounds the recursion. Each operator level wraps its two operands in parentheses, so
    // expression(2) gives at most two levels, for example ((Qty * 12.5) - :S).
    QString expression(int depth) {
        if (depth <= 0 || r_.chance(30))
            return r_.chance(50) ? column() : value();
        const QString ops[] = {u" + "_s, u" - "_s, u" * "_s, u" / "_s, u" & "_s};
        return u'(' + expression(depth - 1) + r_.pick(ops) + expression(depth - 1) + u')';
    }
    // At depth 0, or on a draw, a single test is built. Otherwise two sub-conditions are joined by
    // AND or OR, parenthesized and sometimes negated. condition(3) therefore holds at most eight
    // single tests.
    QString condition(int depth) {
        if (depth <= 0 || r_.chance(30)) {
            const QString compare[] = {u" = "_s, u" <> "_s, u" < "_s, u" >= "_s, u" LIKE "_s};
            switch (r_.below(4)) {
            case 0:
                return column() + u" IS NULL"_s;
            case 1:
                return column() + u" BETWEEN "_s + value() + u" AND "_s + value();
            case 2:
                return column() + u" IN ("_s + value() + u", "_s + value() + u')';
            default:
                return expression(1) + r_.pick(compare) + expression(1);
            }
        }
        const QString joins[] = {u" AND "_s, u" OR "_s};
        QString c = condition(depth - 1) + r_.pick(joins) + condition(depth - 1);
        return r_.chance(30) ? u"NOT ("_s + c + u')' : u'(' + c + u')';
    }
    QString where() { return r_.chance(70) ? u" WHERE "_s + condition(3) : QString(); }
    QString orderBy() {
        return r_.chance(40) ? u" ORDER BY "_s + column() + (r_.chance(50) ? u" DESC"_s : u""_s) : QString();
    }
    // Either inserts a breaking fragment at a random position or removes one to four characters
    // there. The position may equal the length, so an insert can append to the end, while a
    // removal at that position takes nothing.
    void damage(QString &s) {
        const QString bits[] = {u"'"_s, u"("_s,         u")"_s,  u"#"_s, u"["_s,
                                u";"_s, u";SELECT 1"_s, u"/*"_s, u":"_s};
        const int at = r_.below(int(s.size()) + 1);
        if (r_.chance(50))
            s.insert(at, r_.pick(bits));
        else
            s.remove(at, 1 + r_.below(4));
    }
};

// Runs 600 generated statements on a new encrypted database file in a temporary directory. Each
// must succeed or throw a DatabaseError with a message.
TEST(JetSqlFuzz, StatementsRunOnTheEngineOrFailWithADatabaseError) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = openSqlCipherDatabase(dir.filePath(u"fuzz.mde"_s), u"fuzz"_s, OpenMode::CreateNew);
    // The table is declared with Jet type names and given one row before the transaction starts,
    // so SELECT, UPDATE and DELETE have a row to touch.
    db->execute(
        u"CREATE TABLE Goods (IDGoods Counter, Name String(50), Price Currency, Made Date, Tec YesNo, "
        u"Qty Long)"_s);
    db->execute(
        u"INSERT INTO Goods (Name, Price, Made, Tec, Qty) VALUES ('Фильтр', 12.5, #2024-01-31#, True, 3)"_s);

    // Uses its own fixed seed, distinct from the other test's.
    Random r(19700101);
    StatementMaker maker(r);
    int ran = 0;
    Transaction transaction(*db); // rolled back at the end: nothing needs to reach the disk
    for (int i = 0; i < 600; ++i) {
        const QString sql = maker.statement();
        const Params params = randomParams(r);
        try {
            // Routing depends on how the generated text starts. Damaged text that still begins
            // with SELECT goes to query, and damage that cuts the keyword sends it to execute.
            if (sql.startsWith(u"SELECT"_s))
                db->query(sql, params);
            else
                db->execute(sql, params);
            ++ran;
        } catch (const DatabaseError &e) {
            EXPECT_FALSE(e.message().isEmpty()) << sql.toStdString();
        } catch (const std::exception &e) {
            ADD_FAILURE() << sql.toStdString() << ": " << e.what();
            // Ends at the first exception of an unexpected type; the transaction object is still
            // destroyed on return.
            return;
        }
    }
    // More than 100 of the 600 statements must succeed, so the test cannot pass while nearly every
    // statement is rejected.
    EXPECT_GT(ran, 100) << "the statements are mostly sound";
}

} // namespace
} // namespace mv
