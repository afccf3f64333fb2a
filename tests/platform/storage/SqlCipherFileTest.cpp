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

#include <functional>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

const QString password = u"пароль-1"_s;

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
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
    const QByteArray bytes = readAll(path());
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
    const QByteArray before = readAll(path());
    try {
        openSqlCipherDatabase(path(), password, OpenMode::CreateNew);
        ADD_FAILURE() << "overwrote";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::AlreadyExists);
    }
    EXPECT_EQ(readAll(path()), before);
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
             QByteArray bytes = readAll(f);
             for (int i = 100; i < 400; ++i)
                 bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
             writeAll(f, bytes);
         },
         password},
        {"plain text", [](const QString &f) { writeAll(f, "Это не база данных\r\n"_ba.repeated(200)); },
         password},
        {"empty", [](const QString &f) { writeAll(f, {}); }, password},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name) + u".mde"_s);
        c.make(file);
        const QByteArray before = QCryptographicHash::hash(readAll(file), QCryptographicHash::Sha256);
        try {
            openSqlCipherDatabase(file, c.password, OpenMode::OpenExisting);
            ADD_FAILURE() << "opened";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.kind(), DatabaseError::Kind::NotADatabase);
            EXPECT_EQ(e.message(), u"Файл «%1» не является базой данных или пароль неверен"_s.arg(file));
        }
        EXPECT_EQ(QCryptographicHash::hash(readAll(file), QCryptographicHash::Sha256), before);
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
    const QByteArray lockContent = readAll(DatabaseLock::lockFilePath(db));
    compactor.unlock();

    // A lock file left by a process that has ended.
    QProcess finished;
    finished.start(u"/bin/true"_s, {});
    ASSERT_TRUE(finished.waitForFinished());
    const qint64 deadPid = finished.processId() ? finished.processId() : 999999;
    QList<QByteArray> lines = lockContent.split('\n');
    lines[0] = QByteArray::number(deadPid);
    writeAll(DatabaseLock::lockFilePath(db), lines.join('\n'));
    EXPECT_FALSE(DatabaseLock::isInUse(db));
    DatabaseLock restarted(db);
    EXPECT_TRUE(restarted.tryLock(0));
}

} // namespace
} // namespace mv
