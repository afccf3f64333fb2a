// Two workstations on one server database: the registers of one follow
// what the other writes.
#include "database/DMAuto.h"

#include "database/NewDatabase.h"
#include "platform/data/ChangeFeed.h"
#include "platform/system/IniFile.h"
#include "support/OpenDataModule.h"
#include "support/ProgramFolder.h"
#include "support/TestDatabases.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::testPassword;

using test::ProgramFolder;

QDate day(int year, int month, int d) {
    return QDate(year, month, d);
}

// Runs the event loop until `done` holds; false when the time is up. A
// change arrives after the feed's gathering delay (50 ms); the bound leaves
// room for a loaded machine and the sanitizer builds.
bool processUntil(const std::function<bool()> &done) {
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs `sql` on the server named by `uri`; the first value of the answer.
QString onServer(const QString &uri, const char *sql) {
    PGconn *conn = PQconnectdb(uri.toUtf8().constData());
    PGresult *res = PQexec(conn, sql);
    const bool ok = PQresultStatus(res) == PGRES_TUPLES_OK || PQresultStatus(res) == PGRES_COMMAND_OK;
    EXPECT_TRUE(ok) << PQerrorMessage(conn);
    QString first = ok && PQntuples(res) > 0 ? QString::fromUtf8(PQgetvalue(res, 0, 0)) : QString();
    PQclear(res);
    PQfinish(conn);
    return first;
}

// One workstation: its own program folder whose Data.ini names the server.
struct FeedDesk {
    explicit FeedDesk(const QString &target) : folder(ProgramFolder::Content::Empty) {
        IniFile(folder.dataIni()).writeString(u"path"_s, u"baza"_s, target);
        TDMA::Ui ui{[](const QString &) {}, [](const QString &) { return false; },
                    [] {
                    }};
        dm = std::make_unique<TDMA>(folder.path(), ui, &testPassword);
        dm->DataModuleCreate();
    }
    ProgramFolder folder;
    std::unique_ptr<TDMA> dm;
};

// Two desks on one fresh server database holding two documents, "А" of
// January and "Б" of March (the register sorts by date).
class TwoDesks : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<test::ScratchDatabase>(test::Engine::PostgreSQL);
        auto db = server->open();
        createCurrentSchema(*db);
        db->execute(u"INSERT INTO Baza (DateDoc, SerSprav, NoSprav, FIOPokup) VALUES (:D, 'АБ', '1', 'А')"_s,
                    {{u"D"_s, Value(day(2026, 1, 10))}});
        db->execute(u"INSERT INTO Baza (DateDoc, SerSprav, NoSprav, FIOPokup) VALUES (:D, 'АБ', '2', 'Б')"_s,
                    {{u"D"_s, Value(day(2026, 3, 10))}});
        reader = std::make_unique<FeedDesk>(server->target());
        writer = std::make_unique<FeedDesk>(server->target());
        ASSERT_TRUE(reader->dm->isConnected());
        ASSERT_TRUE(writer->dm->isConnected());
        ASSERT_NE(reader->dm->changeFeed(), nullptr);
    }

    DataSet &shown() { return reader->dm->ADOTBaza; }
    DataSet &written() { return writer->dm->ADOTBaza; }
    ChangeFeed &feed() { return *reader->dm->changeFeed(); }

    QStringList buyers() {
        QStringList out;
        for (int r = 0; r < shown().recordCount(); ++r)
            out << shown().valueAt(r, shown().fieldIndex(u"FIOPokup"_s)).toString();
        return out;
    }
    bool batchApplied(std::uint64_t before) { return feed().batches() > before; }

    std::unique_ptr<test::ScratchDatabase> server;
    std::unique_ptr<FeedDesk> reader;
    std::unique_ptr<FeedDesk> writer;
};

TEST_F(TwoDesks, PostgreSQLDocumentSavedChangedAnnulledAndDeletedAtOneDeskFollowsAtTheOther) {
    ASSERT_TRUE(shown().locate(u"FIOPokup"_s, {Value(u"Б"_s)}));
    const auto currentId = shown().value(u"IDBaza"_s);
    // A change nobody announces (triggers off for this session): a full
    // re-read would show it, re-reading the announced rows only does not.
    {
        PGconn *silent = PQconnectdb(server->target().toUtf8().constData());
        ASSERT_EQ(PQstatus(silent), CONNECTION_OK);
        PGresult *res = PQexec(silent, "SET session_replication_role = replica; "
                                       "UPDATE baza SET fiopokup = 'А тихо' WHERE nosprav = '1'");
        EXPECT_EQ(PQresultStatus(res), PGRES_COMMAND_OK) << PQerrorMessage(silent);
        PQclear(res);
        PQfinish(silent);
    }

    // Saved: a February document takes its place between the two.
    written().append();
    written().setValue(u"DateDoc"_s, Value(day(2026, 2, 10)));
    written().setValue(u"SerSprav"_s, Value(u"АБ"_s));
    written().setValue(u"NoSprav"_s, Value(u"3"_s));
    written().setValue(u"FIOPokup"_s, Value(u"В"_s));
    written().post();
    const Value newId = written().value(u"IDBaza"_s);
    ASSERT_TRUE(processUntil([&] { return shown().recordCount() == 3; }));
    EXPECT_EQ(buyers(), (QStringList{u"А"_s, u"В"_s, u"Б"_s}));
    EXPECT_EQ(shown().value(u"IDBaza"_s), currentId);
    EXPECT_EQ(shown().state(), DataSetState::Browse);

    // Changed at the writer's grid.
    ASSERT_TRUE(written().locate(u"IDBaza"_s, {newId}));
    written().edit();
    written().setValue(u"FIOPokup"_s, Value(u"В исправлено"_s));
    written().post();
    ASSERT_TRUE(processUntil([&] { return buyers().contains(u"В исправлено"_s); }));

    // Annulled: the filtered register no longer shows it; still the same
    // current record.
    shown().setFilterHandler([](const RecordRef &r) { return !r.value(u"PrAnulir"_s).toBool(); });
    shown().setFiltered(true);
    written().edit();
    written().setValue(u"PrAnulir"_s, Value(true));
    written().setValue(u"DateAnulir"_s, Value(day(2026, 2, 11)));
    written().post();
    ASSERT_TRUE(processUntil([&] { return shown().recordCount() == 2; }));
    EXPECT_EQ(buyers(), (QStringList{u"А"_s, u"Б"_s}));
    EXPECT_EQ(shown().value(u"IDBaza"_s), currentId);
    shown().setFiltered(false);

    // A statement, as the postings write, is followed as well.
    writer->dm->ADOCommand(u"UPDATE Baza SET FIOPokup='В оператором' WHERE IDBaza=:ID"_s, {{u"ID"_s, newId}});
    ASSERT_TRUE(processUntil([&] { return buyers().contains(u"В оператором"_s); }));

    // Deleted (the writer's own statement is not announced to itself: it
    // re-reads its register, as the program does after a posting).
    written().refresh();
    ASSERT_TRUE(written().locate(u"IDBaza"_s, {newId}));
    written().deleteRecord();
    ASSERT_TRUE(processUntil([&] { return shown().recordCount() == 2; }));
    EXPECT_EQ(shown().value(u"IDBaza"_s), currentId);
    // The unannounced change was never read: only announced rows were.
    EXPECT_EQ(buyers(), (QStringList{u"А"_s, u"Б"_s}));
    EXPECT_EQ(feed().fullRefreshes(), 0u);
}

TEST_F(TwoDesks, PostgreSQLRowEditedLocallyIsKeptAndItsSaveMeetsTheConflictCheck) {
    ASSERT_TRUE(shown().locate(u"FIOPokup"_s, {Value(u"А"_s)}));
    shown().edit();
    shown().setValue(u"FIOPokup"_s, Value(u"А здесь"_s));

    ASSERT_TRUE(written().locate(u"FIOPokup"_s, {Value(u"А"_s)}));
    written().edit();
    written().setValue(u"FIOPokup"_s, Value(u"А там"_s));
    written().post();
    const std::uint64_t before = feed().batches();
    ASSERT_TRUE(processUntil([&] { return batchApplied(before); }));

    EXPECT_EQ(shown().state(), DataSetState::Edit);
    EXPECT_EQ(shown().value(u"FIOPokup"_s).toString(), u"А здесь"_s);
    try {
        shown().post();
        FAIL() << "the save of a row changed meanwhile was not refused";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::RowChanged);
        EXPECT_EQ(e.message(), u"Запись изменена или удалена другим пользователем"_s);
    }
    EXPECT_EQ(shown().state(), DataSetState::Edit);

    // Once the edit is given up, the row held back is read.
    shown().cancel();
    ASSERT_TRUE(processUntil([&] { return buyers().contains(u"А там"_s); }));
}

TEST_F(TwoDesks, PostgreSQLStormOfChangesIsAppliedInFewBatches) {
    // Rows doubled by statements until there are more than 10 000 of them,
    // every one of them announced; the reader runs no events meanwhile.
    writer->dm->ADOCommand(u"DELETE FROM Baza"_s);
    writer->dm->ADOCommand(u"INSERT INTO Baza (SerSprav, NoSprav) VALUES ('ШТ', '1')"_s);
    int rows = 1;
    while (rows < 10'000) {
        writer->dm->ADOCommand(u"INSERT INTO Baza (SerSprav, NoSprav) SELECT SerSprav, NoSprav FROM Baza"_s);
        rows *= 2;
    }
    ASSERT_TRUE(processUntil([&] { return shown().recordCount() == rows; }));
    QCoreApplication::processEvents();
    // Gathered into a handful of whole refreshes instead of one per row.
    EXPECT_GE(feed().fullRefreshes(), 1u);
    EXPECT_LE(feed().batches(), 3u);
}

TEST_F(TwoDesks, PostgreSQLReattachListensAgainAndReadsTheRegistersWhole) {
    feed().reattach();
    EXPECT_TRUE(feed().isListening());
    EXPECT_EQ(feed().fullRefreshes(), 2u); // the documents and the goods
    written().append();
    written().setValue(u"NoSprav"_s, Value(u"3"_s));
    written().post();
    ASSERT_TRUE(processUntil([&] { return shown().recordCount() == 3; }));
}

TEST_F(TwoDesks, PostgreSQLBrokenConnectionIsReportedOnce) {
    int broken = 0;
    QObject::connect(&feed(), &ChangeFeed::connectionBroken, [&] { ++broken; });
    // The server ends the reading desk's session, as on a restart (only
    // that one: other tests may be using the server meanwhile).
    const ResultSet pid = reader->dm->ADOConnection()->query(u"SELECT pg_backend_pid() AS Pid"_s);
    ASSERT_EQ(pid.rows.size(), 1u);
    onServer(server->target(),
             u"SELECT pg_terminate_backend(%1)"_s.arg(pid.rows[0][0].toInt()).toUtf8().constData());
    ASSERT_TRUE(processUntil([&] { return broken > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(broken, 1);
    EXPECT_FALSE(feed().isListening());
}

// A user who may write the tables but not make the trigger: each desk
// announces its own writes instead.
TEST(ChangeFeedWithoutTrigger, PostgreSQLDesksAnnounceTheirOwnWrites) {
    test::ScratchDatabase server(test::Engine::PostgreSQL);
    createCurrentSchema(*server.open());
    const QString schema = onServer(server.target(), "SELECT current_schema()");
    const QString role = u"mv_clerk_%1"_s.arg(QCoreApplication::applicationPid());
    onServer(server.target(),
             u"CREATE ROLE %1 LOGIN; GRANT USAGE ON SCHEMA %2 TO %1; "
             u"GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %2 TO %1; "
             u"GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %2 TO %1"_s.arg(role, schema)
                 .toUtf8()
                 .constData());
    struct DropRole {
        QString uri, role;
        ~DropRole() { onServer(uri, u"DROP OWNED BY %1; DROP ROLE %1"_s.arg(role).toUtf8().constData()); }
    } dropRole{server.target(), role};
    QUrl url(server.target());
    QUrlQuery query(url);
    query.removeAllQueryItems(u"user"_s);
    query.addQueryItem(u"user"_s, role);
    url.setQuery(query);
    const QString clerk = url.toString(QUrl::FullyEncoded);
    {
        FeedDesk reader(clerk), writer(clerk);
        ASSERT_TRUE(reader.dm->isConnected());
        ASSERT_NE(reader.dm->changeFeed(), nullptr);
        EXPECT_EQ(onServer(server.target(), u"SELECT count(*) FROM pg_catalog.pg_trigger "
                                            u"WHERE tgrelid = '%1.baza'::regclass"_s.arg(schema)
                                                .toUtf8()
                                                .constData()),
                  u"0"_s);
        DataSet &shown = reader.dm->ADOTBaza;
        DataSet &written = writer.dm->ADOTBaza;
        written.append();
        written.setValue(u"NoSprav"_s, Value(u"1"_s));
        written.setValue(u"FIOPokup"_s, Value(u"Записано"_s));
        written.post();
        ASSERT_TRUE(processUntil([&] { return shown.recordCount() == 1; }));
        EXPECT_EQ(reader.dm->changeFeed()->fullRefreshes(), 0u);
        // A statement names no rows: the register is read whole.
        writer.dm->ADOCommand(u"UPDATE Baza SET FIOPokup='Оператором'"_s);
        ASSERT_TRUE(processUntil([&] { return shown.value(u"FIOPokup"_s).toString() == u"Оператором"_s; }));
        EXPECT_EQ(reader.dm->changeFeed()->fullRefreshes(), 1u);
    }
}

TEST(ChangeFeedEngines, PostgreSQLFollowsAndTheEmbeddedEngineHasNoFeed) {
    EXPECT_EQ(test::OpenDataModule(test::Engine::SQLCipher).dm().changeFeed(), nullptr);
    test::OpenDataModule server(test::Engine::PostgreSQL);
    ASSERT_NE(server.dm().changeFeed(), nullptr);
    EXPECT_TRUE(server.dm().changeFeed()->isListening());
}

} // namespace
} // namespace mv
