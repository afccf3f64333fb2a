// The encrypted database file itself: creating, refusing what is not ours
// without touching it, and the lock beside it.
#include "platform/storage/DatabaseLock.h"
#include "platform/storage/SqlCipherDatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

const QString password = u"пароль-1"_s;

QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFileBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A connection of the engine's own library to `file`, keyed with our
// password, as another program or a script would hold it.
sqlite3 *openRaw(const QString &file, int flags = SQLITE_OPEN_READWRITE) {
    sqlite3 *raw = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        return nullptr;
    }
    const QByteArray key = password.toUtf8();
    sqlite3_key(raw, key.constData(), static_cast<int>(key.size()));
    return raw;
}

int runRaw(sqlite3 *raw, const char *sql) {
    return sqlite3_exec(raw, sql, nullptr, nullptr, nullptr);
}

class SqlCipherFile : public ::testing::Test {
protected:
    QString path(const QString &name = u"Morvalis.mde"_s) const { return dir_.filePath(name); }

    // A real database with one table and row.
    void createSample(const QString &file) {
        auto db = openSqlCipherDatabase(file, password, OpenMode::CreateNew);
        db->execute(u"Create Table Firm (IDFirm Counter, Name String(200))"_s);
        db->insertRow(u"Firm"_s, {{u"Name"_s, u"ООО «Ромашка»"}});
    }

    QTemporaryDir dir_;
};

TEST_F(SqlCipherFile, CreatesAnEncryptedDatabaseThatOpensAgain) {
    createSample(path());
    const QByteArray bytes = fileBytes(path());
    ASSERT_GE(bytes.size(), 1024);
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains("Firm")); // no schema text in the clear
    auto db = openSqlCipherDatabase(path(), password, OpenMode::OpenExisting);
    EXPECT_EQ(db->engineName(), u"SQLCipher"_s);
    EXPECT_EQ(db->readTable(u"Firm"_s).rows.size(), 1u);
    // Types come back from the file's own schema, as stock tools see it.
    const TableDef firm = db->tableDef(u"Firm"_s);
    EXPECT_EQ(firm.columns, (std::vector<ColumnDef>{{u"IDFirm"_s, FieldType::AutoNumber, 0},
                                                    {u"Name"_s, FieldType::Text, 200}}));
}

TEST_F(SqlCipherFile, RefusesToOverwriteOrToOpenWhatIsMissing) {
    createSample(path());
    const QByteArray before = fileBytes(path());
    try {
        openSqlCipherDatabase(path(), password, OpenMode::CreateNew);
        ADD_FAILURE() << "overwrote";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::AlreadyExists);
    }
    EXPECT_EQ(fileBytes(path()), before);
    try {
        openSqlCipherDatabase(path(u"Нет.mde"_s), password, OpenMode::OpenExisting);
        ADD_FAILURE() << "opened";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::NotFound);
    }
    EXPECT_FALSE(QFile::exists(path(u"Нет.mde"_s)));
}

TEST_F(SqlCipherFile, RefusesForeignFilesAndLeavesThemUnchanged) {
    const struct {
        const char *name;
        std::function<void(const QString &)> make;
        QString password;
    } cases[] = {
        {"wrong password", [&](const QString &f) { createSample(f); }, u"другой"_s},
        {"damaged",
         [&](const QString &f) {
             createSample(f);
             QByteArray bytes = fileBytes(f);
             for (int i = 100; i < 400; ++i)
                 bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
             writeFileBytes(f, bytes);
         },
         password},
        {"plain text", [](const QString &f) { writeFileBytes(f, "Это не база данных\r\n"_ba.repeated(200)); },
         password},
        {"empty", [](const QString &f) { writeFileBytes(f, {}); }, password},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name) + u".mde"_s);
        c.make(file);
        const QByteArray before = QCryptographicHash::hash(fileBytes(file), QCryptographicHash::Sha256);
        try {
            openSqlCipherDatabase(file, c.password, OpenMode::OpenExisting);
            ADD_FAILURE() << "opened";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.kind(), DatabaseError::Kind::NotADatabase);
            EXPECT_EQ(e.message(), u"Файл «%1» не является базой данных или пароль неверен"_s.arg(file));
        }
        EXPECT_EQ(QCryptographicHash::hash(fileBytes(file), QCryptographicHash::Sha256), before);
        EXPECT_FALSE(QFile::exists(file + u"-journal"_s));
    }
}

// Equal texts in consecutive rows share one string when read; every cell
// must still come back as stored, including empty texts beside nulls and
// texts that are prefixes of their neighbours.
TEST_F(SqlCipherFile, ReadsRunsOfEqualTextsAsStored) {
    auto db = openSqlCipherDatabase(path(), password, OpenMode::CreateNew);
    db->execute(u"Create Table Firm (IDFirm Counter, Name String(200))"_s);
    const std::vector<std::optional<QString>> names = {
        u"ab"_s,        u"ab"_s,      u"a"_s,    u"abc"_s,  QString(u""_s), QString(u""_s), std::nullopt,
        QString(u""_s), std::nullopt, u"Ёлка"_s, u"Ёлка"_s, u"Елка"_s,      u"ab"_s};
    for (const auto &name : names)
        db->insertRow(u"Firm"_s, {{u"Name"_s, name ? Value(*name) : Value()}});
    for (const ResultSet &rs :
         {db->readTable(u"Firm"_s), db->query(u"SELECT Name || '' AS Name FROM Firm ORDER BY IDFirm"_s)}) {
        const int c = rs.columnIndex(u"Name"_s);
        ASSERT_GE(c, 0);
        ASSERT_EQ(rs.rows.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(i);
            const Value &v = rs.rows[i][c];
            if (!names[i]) {
                EXPECT_TRUE(v.isNull());
            } else {
                EXPECT_TRUE(v.isText());
                EXPECT_EQ(v.toString(), *names[i]);
            }
        }
    }
}

// Another program writing while the file opens: the opening waits for the
// write to end instead of failing at the first read.
TEST_F(SqlCipherFile, OpeningWaitsForAnotherWriter) {
    createSample(path());
    std::promise<bool> locked;
    std::future<bool> isLocked = locked.get_future();
    std::thread writer([&] {
        sqlite3 *raw = openRaw(path());
        const bool ok = raw && runRaw(raw, "BEGIN EXCLUSIVE") == SQLITE_OK &&
                        runRaw(raw, "UPDATE Firm SET Name = 'ООО «Ландыш»'") == SQLITE_OK;
        locked.set_value(ok);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        runRaw(raw, "COMMIT");
        sqlite3_close(raw);
    });
    ASSERT_TRUE(isLocked.get());
    try {
        auto db = openSqlCipherDatabase(path(), password, OpenMode::OpenExisting);
        EXPECT_EQ(db->readTable(u"Firm"_s).rows.at(0).at(1), Value(u"ООО «Ландыш»"_s));
    } catch (const DatabaseError &e) {
        ADD_FAILURE() << e.what();
    }
    writer.join();
}

// The engine's common failures reach the user in Russian, naming the file
// and what to do; the engine's own text stays available as the detail.
TEST_F(SqlCipherFile, ExplainsEngineFailuresNamingTheFile) {
    const QString missingFolder = path(u"нет/Morvalis.mde"_s);
    try {
        openSqlCipherDatabase(missingFolder, password, OpenMode::CreateNew);
        ADD_FAILURE() << "created";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::Unavailable);
        EXPECT_EQ(e.message(), u"Не удалось открыть файл базы данных «%1»: проверьте, что файл и его папка "
                               u"существуют и доступны"_s.arg(missingFolder));
        EXPECT_EQ(e.detail(), u"unable to open database file"_s);
    }

    createSample(path());
    const struct {
        const char *name;
        int flags;
        const char *setup;
        DatabaseError::Kind kind;
        QString message;
        QString detail;
    } cases[] = {
        {"read-only", SQLITE_OPEN_READONLY, nullptr, DatabaseError::Kind::ReadOnly,
         u"Недостаточно прав для работы с базой данных «%1»: попросите администратора дать права "
         u"пользователю сервера базы данных или права на запись файлу базы данных и его папке"_s,
         u"attempt to write a readonly database"_s},
        {"full", SQLITE_OPEN_READWRITE, "PRAGMA max_page_count = 3", DatabaseError::Kind::DiskFull,
         u"Не хватает места на диске для базы данных «%1»: освободите место и повторите"_s,
         u"database or disk is full"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sqlite3 *raw = openRaw(path(), c.flags);
        ASSERT_NE(raw, nullptr);
        if (c.setup)
            runRaw(raw, c.setup);
        SqlCipherDatabase db(raw, path());
        try {
            for (int i = 0; i < 200; ++i)
                db.insertRow(u"Firm"_s, {{u"Name"_s, QString(150, u'я')}});
            ADD_FAILURE() << "written";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(e.message(), c.message.arg(path()));
            EXPECT_EQ(e.detail(), c.detail);
        }
    }
}

// A file written before the present column checks: whatever its checks let
// in still reads (an amount up to the old limit, a day the month lacks, a
// text with a NUL), and on opening its tables take the present checks.
TEST_F(SqlCipherFile, OpensFilesWrittenUnderTheOldChecks) {
    openSqlCipherDatabase(path(), password, OpenMode::CreateNew);
    {
        sqlite3 *raw = openRaw(path());
        ASSERT_NE(raw, nullptr);
        const char *script =
            "CREATE TABLE \"Legacy\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, "
            "\"M\" CURRENCY CONSTRAINT \"M\" CHECK (\"M\" IS NULL OR (typeof(\"M\") IN ('integer','real') "
            "AND abs(\"M\") <= 922337203685477)), "
            "\"D\" DATETIME CONSTRAINT \"D\" CHECK (\"D\" IS NULL OR (typeof(\"D\") = 'text' AND "
            "datetime(\"D\") IS \"D\")), "
            "\"T\" VARCHAR(5) CONSTRAINT \"T\" CHECK (\"T\" IS NULL OR (length(\"T\") <= 5)));"
            "INSERT INTO Legacy (M, D, T) VALUES (922337203685477, '2026-04-31 00:00:00', 'ab' || char(0) || "
            "'cdefgh');"
            "INSERT INTO Legacy (M) VALUES (922337203685477 * 1.0);"
            "INSERT INTO Legacy (M) VALUES (-922337203685476.5);"
            "PRAGMA user_version = 0;";
        EXPECT_EQ(runRaw(raw, script), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }

    auto db = openSqlCipherDatabase(path(), password, OpenMode::OpenExisting);
    ResultSet rs;
    ASSERT_NO_THROW(rs = db->readTable(u"Legacy"_s));
    ASSERT_EQ(rs.rows.size(), 3u);
    EXPECT_EQ(rs.rows[0][1], Value(Money::fromUnits(922337203685477)));
    EXPECT_EQ(rs.rows[1][1], Value(Money::fromUnits(922337203685477)));
    EXPECT_EQ(rs.rows[2][1], Value(Money::fromRaw(-9223372036854765000)));
    EXPECT_EQ(rs.rows[0][2], Value(u"2026-04-31 00:00:00"_s));
    EXPECT_EQ(rs.rows[0][3], Value(u"ab"_s + QChar(0) + u"cdefgh"_s));

    // The present checks hold from now on, for any program writing the file.
    const struct {
        const char *sql;
        QString error;
    } refused[] = {
        {"INSERT INTO Legacy (M) VALUES (100000000000)",
         u"Поле «M»: ожидается денежная сумма от -99999999999,9999 до 99999999999,9999"_s},
        {"INSERT INTO Legacy (D) VALUES ('2026-04-31 00:00:00')", u"Поле «D»: ожидается дата"_s},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.sql);
        try {
            db->execute(QString::fromUtf8(r.sql));
            ADD_FAILURE() << "accepted";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.message(), r.error);
        }
    }
    db.reset();
    sqlite3 *raw = openRaw(path());
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(runRaw(raw, "INSERT INTO Legacy (T) VALUES ('ab' || char(0) || 'c')"), SQLITE_CONSTRAINT);
    EXPECT_EQ(runRaw(raw, "INSERT INTO Legacy (D) VALUES ('2024-02-29 00:00:00')"), SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_EQ(
        openSqlCipherDatabase(path(), password, OpenMode::OpenExisting)->readTable(u"Legacy"_s).rows.size(),
        4u);
}

TEST_F(SqlCipherFile, LockIsHeldUntilReleasedAndTakenOverFromDeadHolders) {
    const QString db = path();
    DatabaseLock program(db);
    ASSERT_TRUE(program.tryLock());
    EXPECT_TRUE(DatabaseLock::isInUse(db));
    EXPECT_EQ(program.holderPid(), QCoreApplication::applicationPid());

    DatabaseLock compactor(db);
    EXPECT_FALSE(compactor.tryLock(0));
    program.unlock();
    EXPECT_FALSE(DatabaseLock::isInUse(db));
    ASSERT_TRUE(compactor.tryLock(0));
    const QByteArray lockContent = fileBytes(DatabaseLock::lockFilePath(db));
    compactor.unlock();

    // A lock file left by a process that has ended.
    QProcess finished;
    finished.start(u"/bin/true"_s, {});
    ASSERT_TRUE(finished.waitForFinished());
    const qint64 deadPid = finished.processId() ? finished.processId() : 999999;
    QList<QByteArray> lines = lockContent.split('\n');
    lines[0] = QByteArray::number(deadPid);
    writeFileBytes(DatabaseLock::lockFilePath(db), lines.join('\n'));
    EXPECT_FALSE(DatabaseLock::isInUse(db));
    DatabaseLock restarted(db);
    EXPECT_TRUE(restarted.tryLock(0));
}

} // namespace
} // namespace mv
