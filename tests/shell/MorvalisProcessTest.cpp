#include "database/NewDatabase.h"
#include "password/DatabasePassword.h"
#include "platform/storage/DatabaseLock.h"
#include "platform/system/IniFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// Runs the real program from a temporary program folder: a second start ends
// at once while the first runs, and the first keeps its colour when the
// system ends it.
TEST(MorvalisProcess, SecondStartEndsSilentlyAndFirstSavesItsColour) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(u"Morvalis"_s);
    ASSERT_TRUE(QFile::copy(QStringLiteral(MORVALIS_BINARY), program));
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"Data"_s));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // A password setting of this test, so the developer's own does not matter.
    const QString passwordFile = folder.filePath(u"database-password"_s);
    {
        QFile file(passwordFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("process-test-password\n");
        file.close();
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    environment.insert(u"MORVALIS_PASSWORD_FILE"_s, passwordFile);
    qputenv("MORVALIS_PASSWORD_FILE", passwordFile.toUtf8());
    const QString database = folder.filePath(u"Data/Morvalis.mde"_s);
    createNewDatabase(database, databasePassword());
    qunsetenv("MORVALIS_PASSWORD_FILE");

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted());
    // The data module holds the database lock once start-up reached it. The
    // wait reads the lock file only: taking the lock to test it could make the
    // program find its database busy. The limits in this test only keep a
    // broken program from hanging the run; nothing depends on how fast the
    // machine is.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return DatabaseLock(database).holderPid() == first.processId() ||
                   first.state() != QProcess::Running;
        },
        120000));
    ASSERT_TRUE(DatabaseLock::isInUse(database)) << first.readAllStandardError().toStdString();

    // The second start ends by itself while the first still runs.
    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAllStandardOutput(), QByteArray());
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(DatabaseLock::isInUse(database));

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(IniFile(folder.filePath(u"Data/Data.ini"_s)).readString(u"Zastav"_s, u"Color"_s),
              u"14086127"_s);
    EXPECT_FALSE(DatabaseLock::isInUse(database));
}

} // namespace
} // namespace mv
