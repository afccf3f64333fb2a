/*
 * Checks how database failures become one of a few common faults with a Russian message. A table
 * of PostgreSQL SQLSTATE codes and client messages, and SQLite result codes, is run through
 * serverFault and engineFault; faultError and faultMessage are checked for the text built from
 * each fault. Parameterised tests then cause real duplicate-object and lock faults on SQLCipher
 * and PostgreSQL through ScratchDatabase. The last tests end a PostgreSQL backend from a second
 * connection to check connection-loss reporting, reconnect, rollback of an interrupted transaction
 * and a refused login.
 */
#include "platform/storage/DatabaseFaults.h"
#include "platform/storage/PostgresDatabase.h"
#include "platform/storage/SqlCipherDatabase.h"

#include "support/TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::Engine;
using test::ScratchDatabase;

// A non-null sqlState goes to serverFault even when empty: an empty code stands for client
// messages that carry no SQLSTATE, which can only be classified by their words. A null sqlState
// sends the result code to engineFault instead.
TEST(DatabaseFaults, ServerAndEngineAnswersMapToOneFault) {
    struct Case {
        const char *sqlState; // nullptr: an embedded engine's result code follows
        int resultCode;
        const char *text;
        CommonFault fault;
    };
    // SQLITE_READONLY with bits above the low byte set is an SQLite extended code, so the mapping
    // must use only the primary code in the low eight bits. The SQLITE_ERROR cases share one code
    // and differ only by message text.
    const Case cases[] = {
        {"28P01", 0, R"(password authentication failed for user "ivan")", CommonFault::LoginRefused},
        {"28000", 0, R"(no pg_hba.conf entry for host "[local]")", CommonFault::LoginRefused},
        {"", 0, "fe_sendauth: no password supplied", CommonFault::LoginRefused},
        {"", 0,
         R"(connection to server on socket "/tmp/.s.PGSQL.5432" failed: FATAL: role "nobody" does )"
         "not exist",
         CommonFault::LoginRefused},
        {"", 0, R"(connection to server at "db" (10.0.0.5), port 5432 failed: Connection refused)",
         CommonFault::ServerUnreachable},
        {"", 0, R"(could not translate host name "db.local" to address: Name or service not known)",
         CommonFault::ServerUnreachable},
        {"", 0, R"(connection to server at "db" failed: timeout expired)", CommonFault::ServerUnreachable},
        {"", 0, R"(connection to server on socket "/x/.s.PGSQL.1" failed: No such file or directory)",
         CommonFault::ServerUnreachable},
        {"57P03", 0, "the database system is starting up", CommonFault::ServerUnreachable},
        {"57P01", 0, "terminating connection due to administrator command", CommonFault::ConnectionLost},
        {"", 0, "server closed the connection unexpectedly", CommonFault::ConnectionLost},
        {"", 0, "no connection to the server", CommonFault::ConnectionLost},
        {"08006", 0, "could not receive data from server", CommonFault::ConnectionLost},
        {"42501", 0, "permission denied for table baza", CommonFault::PermissionDenied},
        {"42P07", 0, R"(relation "firm" already exists)", CommonFault::ObjectExists},
        {"42701", 0, R"(column "name" of relation "firm" already exists)", CommonFault::ObjectExists},
        {"42710", 0, R"(constraint "firm_check" for relation "firm" already exists)",
         CommonFault::ObjectExists},
        {"55P03", 0, "canceling statement due to lock timeout", CommonFault::LockTimeout},
        {"40P01", 0, "deadlock detected", CommonFault::LockTimeout},
        // A database that is not there, a value too long: not these faults.
        {"", 0, R"(connection to server failed: FATAL: database "auto" does not exist)", CommonFault::None},
        {"22001", 0, "value too long for type character varying(20)", CommonFault::None},
        // The server's code wins over words that would mean something else.
        {"42P01", 0, R"(relation "timeout expired" does not exist)", CommonFault::None},
        {nullptr, SQLITE_BUSY, "database is locked", CommonFault::LockTimeout},
        {nullptr, SQLITE_LOCKED, "database table is locked", CommonFault::LockTimeout},
        {nullptr, SQLITE_READONLY | (3 << 8), "attempt to write a readonly database",
         CommonFault::PermissionDenied},
        {nullptr, SQLITE_PERM, "access permission denied", CommonFault::PermissionDenied},
        {nullptr, SQLITE_ERROR, "table Firm already exists", CommonFault::ObjectExists},
        {nullptr, SQLITE_ERROR, "duplicate column name: Name", CommonFault::ObjectExists},
        {nullptr, SQLITE_ERROR, "no such table: Firm", CommonFault::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const CommonFault fault = c.sqlState != nullptr ? serverFault(QByteArray(c.sqlState), text)
                                                        : engineFault(c.resultCode, text);
        EXPECT_EQ(fault, c.fault);
    }
}

// For each fault except None: the user message quotes the target in guillemets, leaves out the
// engine's words, keeps them as the detail, and has a specific kind rather than General.
TEST(DatabaseFaults, EveryFaultHasARussianTextNamingTheTarget) {
    const CommonFault faults[] = {CommonFault::LoginRefused,   CommonFault::ServerUnreachable,
                                  CommonFault::ConnectionLost, CommonFault::PermissionDenied,
                                  CommonFault::ObjectExists,   CommonFault::LockTimeout};
    for (CommonFault fault : faults) {
        const DatabaseError e = faultError(fault, u"/data/Морвалис.mde"_s, u"engine words"_s);
        SCOPED_TRACE(e.what());
        EXPECT_TRUE(e.userMessage().contains(u"«/data/Морвалис.mde»"_s));
        EXPECT_FALSE(e.userMessage().contains(u"engine"_s));
        EXPECT_EQ(e.detail(), u"engine words"_s);
        EXPECT_NE(e.kind(), DatabaseError::Kind::General);
    }
    // An empty target and detail still give the ConnectionLost kind; None has no message at all.
    EXPECT_EQ(faultError(CommonFault::ConnectionLost, {}, {}).kind(), DatabaseError::Kind::ConnectionLost);
    EXPECT_TRUE(faultMessage(CommonFault::None, u"x"_s).isEmpty());
}

// The target as the engine names it in its messages.
QString shownTarget(const ScratchDatabase &scratch, Database &db) {
    return scratch.engine() == Engine::SQLCipher ? QDir::toNativeSeparators(scratch.target()) : db.target();
}

class FaultsOnBothEngines : public testing::TestWithParam<Engine> {};

// The same fault provoked for real gives the same Russian text on both
// engines, the engine's own words kept as the detail.
TEST_P(FaultsOnBothEngines, ExistingTableAndColumnAreReportedAlike) {
    ScratchDatabase scratch(GetParam());
    const auto db = scratch.open();
    db->execute(u"Create Table Firm (IDFirm Counter, Name String(50))"_s);
    const QString expected = faultMessage(CommonFault::ObjectExists, shownTarget(scratch, *db));
    const QString statements[] = {
        u"Create Table Firm (IDFirm Counter, Name String(50))"_s,
        u"ALTER TABLE Firm ADD COLUMN Name String(20)"_s,
    };
    for (const QString &sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        try {
            db->execute(sql);
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.kind(), DatabaseError::Kind::ObjectExists);
            EXPECT_EQ(e.userMessage(), expected);
            EXPECT_TRUE(e.detail().contains(u"already exists"_s) ||
                        e.detail().contains(u"duplicate column"_s))
                << e.detail().toStdString();
        }
    }
    // The table is whole and usable afterwards.
    db->insertRow(u"Firm"_s, {{u"Name"_s, u"ООО «Ромашка»"_s}});
    EXPECT_EQ(db->readTable(u"Firm"_s).rows.size(), 1u);
}

// A second connection tries to update a row that the first holds in an open transaction; it must
// time out quickly as Locked instead of waiting.
TEST_P(FaultsOnBothEngines, RowHeldByAnotherWriterIsALockTimeout) {
    ScratchDatabase scratch(GetParam());
    auto writer = scratch.open();
    writer->execute(u"Create Table Firm (IDFirm Counter, Name String(50))"_s);
    writer->insertRow(u"Firm"_s, {{u"Name"_s, u"Первая"_s}});
    std::unique_ptr<Database> waiting;
    if (GetParam() == Engine::PostgreSQL) {
        // The second desk gives up after a short wait instead of hanging.
        QUrl url(scratch.target());
        // The existing options parameter is removed and added back with lock_timeout appended, so
        // the server settings it already carried are kept and not duplicated; the server then
        // cancels the wait after 200 ms.
        QUrlQuery query(url);
        const QString options = query.queryItemValue(u"options"_s, QUrl::FullyDecoded);
        query.removeAllQueryItems(u"options"_s);
        query.addQueryItem(u"options"_s, options + u" -c lock_timeout=200"_s);
        url.setQuery(query);
        waiting = openDatabase(url.toString(QUrl::FullyEncoded), {}, OpenMode::OpenExisting);
    } else {
        // For SQLCipher the second connection is opened by hand so it can be given a 200 ms busy
        // timeout; it is keyed with the test password before any statement touches the encrypted
        // file.
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(scratch.target()).constData(), &raw,
                                  SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        const QByteArray key = QString::fromUtf16(test::TestPassword).toUtf8();
        sqlite3_key(raw, key.constData(), static_cast<int>(key.size()));
        waiting = std::make_unique<SqlCipherDatabase>(raw, scratch.target());
        sqlite3_busy_timeout(raw, 200);
    }
    // The writer's uncommitted update stays open while holding is alive, so the waiting
    // connection's update hits the lock.
    Transaction holding(*writer);
    writer->execute(u"UPDATE Firm SET Name='Занята' WHERE IDFirm=1"_s);
    try {
        waiting->execute(u"UPDATE Firm SET Name='Вторая' WHERE IDFirm=1"_s);
        ADD_FAILURE() << "not refused";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::Locked);
        EXPECT_EQ(e.userMessage(), faultMessage(CommonFault::LockTimeout, shownTarget(scratch, *waiting)));
        EXPECT_FALSE(e.detail().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, FaultsOnBothEngines, testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const testing::TestParamInfo<Engine> &info) {
                             return test::engineLabel(info.param);
                         });

// --- The server going away under an open connection ---

// Ends the backend of `victim` from a second connection, as an
// administrator or a server restart would.
void terminateBackend(Database &victim, Database &other) {
    const ResultSet pid = victim.query(u"SELECT pg_backend_pid() AS Pid"_s);
    ASSERT_EQ(pid.rows.size(), 1u);
    const ResultSet done =
        other.query(u"SELECT pg_terminate_backend(%1) AS Done"_s.arg(pid.rows[0][0].toInt()));
    ASSERT_EQ(done.rows.size(), 1u);
}

// The first statement after the backend ends throws ConnectionLost, not yet marked as reported,
// and calls the handler; later statements in the same outage throw already-reported errors without
// calling it, so told stays 1.
TEST(PostgresConnectionLoss, IsToldOnceAndReconnectRestoresTheSession) {
    ScratchDatabase scratch(Engine::PostgreSQL);
    const auto db = scratch.open();
    const auto other = scratch.open();
    db->execute(u"Create Table Firm (IDFirm Counter, Name String(50), Summa Currency)"_s);
    db->insertRow(u"Firm"_s, {{u"Name"_s, u"Первая"_s}});
    int told = 0;
    db->setConnectionLostHandler([&] { ++told; });

    terminateBackend(*db, *other);
    try {
        db->readTable(u"Firm"_s);
        ADD_FAILURE() << "read on a dead connection";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::ConnectionLost);
        EXPECT_EQ(e.userMessage(), faultMessage(CommonFault::ConnectionLost, db->target()));
        EXPECT_FALSE(e.alreadyReported());
        EXPECT_FALSE(e.detail().isEmpty());
    }
    EXPECT_TRUE(db->isConnectionLost());
    // Later statements of the same outage refuse without a second message.
    for (int i = 0; i < 2; ++i) {
        try {
            db->execute(u"UPDATE Firm SET Name='x'"_s);
            ADD_FAILURE() << "wrote on a dead connection";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.kind(), DatabaseError::Kind::ConnectionLost);
            EXPECT_TRUE(e.alreadyReported());
        }
    }
    EXPECT_EQ(told, 1);

    db->reconnect();
    EXPECT_FALSE(db->isConnectionLost());
    // The session set-up is back: halves to even through the session's own
    // rounding, names as created.
    const ResultSet rounded = db->query(u"SELECT Round(2.5) AS R FROM Firm"_s);
    ASSERT_EQ(rounded.rows.size(), 1u);
    EXPECT_EQ(rounded.rows[0][0].toMoney(), Money::fromUnits(2));
    EXPECT_EQ(db->userTables(), std::vector<QString>{u"Firm"_s});
    db->insertRow(u"Firm"_s, {{u"Name"_s, u"Вторая"_s}});
    EXPECT_EQ(other->readTable(u"Firm"_s).rows.size(), 2u);

    // A second outage is told again.
    terminateBackend(*db, *other);
    EXPECT_THROW(db->readTable(u"Firm"_s), DatabaseError);
    EXPECT_EQ(told, 2);
}

// The first insert happens inside the transaction before the backend ends; the second insert
// throws, so commit is never reached and the server discards the first row.
TEST(PostgresConnectionLoss, ASaveCutOffMidwayStoresNothing) {
    ScratchDatabase scratch(Engine::PostgreSQL);
    const auto db = scratch.open();
    const auto other = scratch.open();
    db->execute(u"Create Table Firm (IDFirm Counter, Name String(50))"_s);
    bool committed = false;
    try {
        Transaction save(*db);
        db->insertRow(u"Firm"_s, {{u"Name"_s, u"Шаг 1"_s}});
        terminateBackend(*db, *other); // the server goes away between the steps
        db->insertRow(u"Firm"_s, {{u"Name"_s, u"Шаг 2"_s}});
        save.commit();
        committed = true;
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::ConnectionLost);
        EXPECT_EQ(e.userMessage(), faultMessage(CommonFault::ConnectionLost, db->target()));
    }
    EXPECT_FALSE(committed);
    EXPECT_TRUE(other->readTable(u"Firm"_s).rows.empty());
    // Nothing is half-open on the new connection either.
    db->reconnect();
    EXPECT_FALSE(db->inTransaction());
    db->insertRow(u"Firm"_s, {{u"Name"_s, u"Снова"_s}});
    EXPECT_EQ(other->readTable(u"Firm"_s).rows.size(), 1u);
}

// Swaps the user in the test server URI for a role that does not exist; opening must fail as
// AccessDenied, the message names the URI without its password, and the detail keeps the server's
// text with the role name.
TEST(PostgresConnectionLoss, ALoginTheServerRefusesIsToldInRussian) {
    QString uri = test::testServerUri();
    ASSERT_FALSE(uri.isEmpty());
    uri.replace(u"user=postgres"_s, u"user=no_such_desk"_s);
    try {
        openDatabase(uri, {}, OpenMode::OpenExisting);
        ADD_FAILURE() << "admitted";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::AccessDenied);
        EXPECT_EQ(e.userMessage(), faultMessage(CommonFault::LoginRefused, postgresUriWithoutPassword(uri)));
        EXPECT_TRUE(e.detail().contains(u"no_such_desk"_s)) << e.detail().toStdString();
    }
}

} // namespace
} // namespace mv
