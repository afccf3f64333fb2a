#include "platform/storage/PostgresDatabase.h"

#include "support/TestDatabases.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::Engine;
using test::ScratchDatabase;

TableDef clientsTable() {
    return {u"SprKlient"_s,
            {{u"IDKlient"_s, FieldType::AutoNumber, 0},
             {u"NameKlient"_s, FieldType::Text, 20},
             {u"Status"_s, FieldType::Long, 0}}};
}

// The URI of the test server with user information spliced in.
QString withUserInfo(const QString &uri, const QString &userInfo) {
    QString out = uri;
    return out.replace(u"postgresql://"_s, u"postgresql://"_s + userInfo + u'@');
}

TEST(PostgresUri, PasswordIsTakenOutOfTheTarget) {
    struct Case {
        QString uri;
        QString expected;
    };
    const Case cases[] = {
        {u"postgresql://ivan:s3cret@db.local:5432/auto"_s, u"postgresql://ivan@db.local:5432/auto"_s},
        {u"postgres://ivan:p%40ss@db.local/auto?sslmode=require"_s,
         u"postgres://ivan@db.local/auto?sslmode=require"_s},
        {u"postgresql://db.local/auto?user=ivan&password=s3cret&port=5433"_s,
         u"postgresql://db.local/auto?user=ivan&port=5433"_s},
        {u"postgresql://db.local/auto?PASSWORD=s3cret"_s, u"postgresql://db.local/auto"_s},
        {u"postgresql://ivan@db.local/auto"_s, u"postgresql://ivan@db.local/auto"_s},
        {u"postgresql:///auto?host=/tmp/sock"_s, u"postgresql:///auto?host=/tmp/sock"_s},
        {u"postgresql://ivan:pw@"_s, u"postgresql://ivan@"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(postgresUriWithoutPassword(c.uri), c.expected) << c.uri.toStdString();
}

TEST(PostgresDatabase, TargetAndErrorsNeverShowThePassword) {
    const QString base = test::testServerUri();
    ASSERT_FALSE(base.isEmpty());
    // The test server trusts every local connection, so the passwords are
    // accepted and ignored; what matters is that they go nowhere.
    QUrl url(withUserInfo(base, u"postgres:Sekr3tOne"_s));
    QUrlQuery query(url);
    query.addQueryItem(u"password"_s, u"Sekr3tTwo"_s);
    url.setQuery(query);
    const QString uri = url.toString(QUrl::FullyEncoded);

    const auto db = openPostgresDatabase(uri, OpenMode::OpenExisting);
    EXPECT_FALSE(db->target().contains(u"Sekr3t"_s)) << db->target().toStdString();
    EXPECT_TRUE(db->target().contains(u"port="_s));
    EXPECT_TRUE(db->engineName().startsWith(u"PostgreSQL "_s)) << db->engineName().toStdString();

    // A database that does not exist: the message names the target without
    // the password.
    QString missing = uri;
    missing.replace(u":///postgres?"_s, u":///no_such_db?"_s).replace(u"@/postgres?"_s, u"@/no_such_db?"_s);
    try {
        openPostgresDatabase(missing, OpenMode::OpenExisting);
        FAIL() << "no error";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::NotFound);
        EXPECT_TRUE(e.message().contains(u"no_such_db"_s)) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(u"Sekr3t"_s)) << e.message().toStdString();
    }
}

TEST(PostgresDatabase, UnreachableServerGivesAClearError) {
    const QString uri = u"postgresql://u:Sekr3t@/db?host=/nonexistent-morvalis-dir&port=1"_s;
    try {
        openDatabase(uri, {}, OpenMode::OpenExisting);
        FAIL() << "no error";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::NotFound);
        EXPECT_TRUE(e.message().startsWith(u"Не удалось подключиться к серверу базы данных"_s))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(u"/nonexistent-morvalis-dir"_s)) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(u"Sekr3t"_s)) << e.message().toStdString();
    }
}

TEST(PostgresDatabase, CreateNewRefusesASchemaWithTables) {
    ScratchDatabase scratch(Engine::PostgreSQL);
    {
        const auto db = scratch.open();
        db->createTable(clientsTable());
    }
    try {
        openDatabase(scratch.target(), {}, OpenMode::CreateNew);
        FAIL() << "no error";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::AlreadyExists);
    }
    // Opening it as it is works; the table is there under its own spelling.
    const auto db = scratch.open();
    EXPECT_EQ(db->userTables(), std::vector<QString>{u"SprKlient"_s});
}

TEST(PostgresDatabase, IdentityIsAssignedAndKeptAheadOfCopiedRows) {
    ScratchDatabase scratch(Engine::PostgreSQL);
    const auto db = scratch.open();
    db->createTable(clientsTable());

    const ResultSet first = db->insertRow(u"SprKlient"_s, {{u"NameKlient"_s, u"Иванов"_s}});
    ASSERT_EQ(first.rows.size(), 1u);
    ASSERT_EQ(first.locators.size(), 1u);
    EXPECT_EQ(first.columns[0], (ColumnDef{u"IDKlient"_s, FieldType::AutoNumber, 0}));
    EXPECT_EQ(first.rows[0][0], Value(1));
    EXPECT_EQ(first.rows[0][1], Value(u"Иванов"_s));

    // A row copied with its identity (a transfer from another database)
    // moves the counter past it; a null identity means "assign one".
    db->insertRow(u"SprKlient"_s, {{u"IDKlient"_s, 10}, {u"NameKlient"_s, u"Петров"_s}});
    const ResultSet next =
        db->insertRow(u"SprKlient"_s, {{u"IDKlient"_s, Value()}, {u"NameKlient"_s, u"Сидоров"_s}});
    EXPECT_EQ(next.rows[0][0], Value(11));

    const ResultSet all = db->readTable(u"SprKlient"_s);
    ASSERT_EQ(all.rows.size(), 3u);
    EXPECT_EQ(all.rows[2][1], Value(u"Сидоров"_s));
}

TEST(PostgresDatabase, LocatorFollowsTheRowThroughUpdatesAndRefusesStaleOnes) {
    ScratchDatabase scratch(Engine::PostgreSQL);
    const auto db = scratch.open();
    db->createTable(clientsTable());
    const ResultSet inserted = db->insertRow(u"SprKlient"_s, {{u"NameKlient"_s, u"Иванов"_s}});
    const Value original = inserted.locators.at(0);

    // Every update moves the row; the locator it returns is the one to use next.
    const ResultSet once = db->updateRow(u"SprKlient"_s, original, {{u"Status"_s, 1}});
    const Value moved = once.locators.at(0);
    EXPECT_NE(moved, original);
    const ResultSet twice = db->updateRow(u"SprKlient"_s, moved, {{u"Status"_s, 2}});
    EXPECT_EQ(twice.rows.at(0)[2], Value(2));
    EXPECT_EQ(db->readTable(u"SprKlient"_s).locators.at(0), twice.locators.at(0));

    const QString changed = u"Запись изменена или удалена другим пользователем"_s;
    for (const Value &stale : {original, moved}) {
        try {
            db->updateRow(u"SprKlient"_s, stale, {{u"Status"_s, 3}});
            FAIL() << "stale locator accepted";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.kind(), DatabaseError::Kind::RowChanged);
            EXPECT_EQ(e.message(), changed);
        }
    }

    // Another workstation changes the row: our copy is stale now.
    const auto other = scratch.open();
    const Value current = twice.locators.at(0);
    other->execute(u"UPDATE SprKlient SET Status=5"_s);
    EXPECT_THROW(db->deleteRow(u"SprKlient"_s, current), DatabaseError);
    EXPECT_THROW(db->updateRow(u"SprKlient"_s, current, {}), DatabaseError);

    // ...and deletes it: nothing to delete any more.
    const Value fresh = db->readTable(u"SprKlient"_s).locators.at(0);
    other->execute(u"DELETE FROM SprKlient"_s);
    try {
        db->deleteRow(u"SprKlient"_s, fresh);
        FAIL() << "deleted row deleted again";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message(), changed);
    }
}

TEST(PostgresDatabase, RowsKeepTheirIdentityOrder) {
    ScratchDatabase scratch(Engine::PostgreSQL);
    const auto db = scratch.open();
    db->createTable(clientsTable());
    std::vector<Value> locators;
    for (const QString &name : {u"А"_s, u"Б"_s, u"В"_s})
        locators.push_back(db->insertRow(u"SprKlient"_s, {{u"NameKlient"_s, name}}).locators.at(0));
    // An update writes a new row version at the end of the table; the read
    // order must not change because of it.
    db->updateRow(u"SprKlient"_s, locators[0], {{u"NameKlient"_s, u"Аа"_s}});
    const ResultSet all = db->readTable(u"SprKlient"_s);
    ASSERT_EQ(all.rows.size(), 3u);
    EXPECT_EQ(all.rows[0][1], Value(u"Аа"_s));
    EXPECT_EQ(all.rows[2][1], Value(u"В"_s));
}

TEST(PostgresDatabase, ReadsExpressionResultsByTheirType) {
    ScratchDatabase scratch(Engine::PostgreSQL);
    const auto db = scratch.open();
    struct Case {
        QString expression;
        FieldType type;
        Value expected;
    };
    const Case cases[] = {
        // Exact decimals come back as money, rounded to four places halves to even.
        {u"0.00005"_s, FieldType::Money, Value(Money::fromRaw(0))},
        {u"0.00015"_s, FieldType::Money, Value(Money::fromRaw(2))},
        {u"-0.000150001"_s, FieldType::Money, Value(Money::fromRaw(-2))},
        {u"CAST(10 AS NUMERIC(19,4)) / 3"_s, FieldType::Money, Value(Money::fromRaw(33333))},
        {u"CAST(2.5 AS DOUBLE PRECISION)"_s, FieldType::Double, Value(2.5)},
        {u"CAST(7 AS SMALLINT)"_s, FieldType::Byte, Value(7)},
        {u"CAST(5000000000 AS BIGINT)"_s, FieldType::Long, Value(std::int64_t{5000000000})},
        {u"TIMESTAMP '2024-02-29 23:59:59.75'"_s, FieldType::DateTime,
         Value(DateTime(QDate(2024, 2, 29), QTime(23, 59, 59)))},
        {u"DATE '1900-03-01'"_s, FieldType::DateTime, Value(QDate(1900, 3, 1))},
        {u"1 = 1"_s, FieldType::Bool, Value(true)},
        {u"'Ёлка'"_s, FieldType::Text, Value(u"Ёлка"_s)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression.toStdString());
        const ResultSet rs = db->query(u"SELECT "_s + c.expression + u" AS Result"_s);
        ASSERT_EQ(rs.rows.size(), 1u);
        EXPECT_EQ(rs.columns[0].name, u"Result"_s);
        EXPECT_EQ(rs.columns[0].type, c.type);
        EXPECT_EQ(rs.rows[0][0], c.expected);
    }
    // Parameters travel in the same forms and come back unchanged.
    const Params params = {{u"M"_s, Value(Money::fromRaw(-12345678))},
                           {u"D"_s, Value(DateTime(QDate(1812, 9, 7), QTime(6, 5, 4)))},
                           {u"B"_s, Value(false)},
                           {u"R"_s, Value(0.1)}};
    const ResultSet rs = db->query(u"SELECT :M AS M, :D AS D, :B AS B, :R AS R"_s, params);
    ASSERT_EQ(rs.rows.size(), 1u);
    for (size_t i = 0; i < params.size(); ++i)
        EXPECT_EQ(rs.rows[0][i], params[i].second) << params[i].first.toStdString();
}

} // namespace
} // namespace mv
