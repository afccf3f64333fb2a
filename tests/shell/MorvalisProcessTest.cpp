#include "database/NewDatabase.h"
#include "password/DatabasePassword.h"
#include "platform/storage/DatabaseLock.h"
#include "platform/system/IniFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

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
    // The data module holds the database lock once start-up reached it.
    QDeadlineTimer deadline(60000);
    while (!DatabaseLock::isInUse(database) && !deadline.hasExpired() && first.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_TRUE(DatabaseLock::isInUse(database)) << first.readAllStandardError().toStdString();

    QProcess second;
    second.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(IniFile(folder.filePath(u"Data/Data.ini"_s)).readString(u"Zastav"_s, u"Color"_s),
              u"14086127"_s);
    EXPECT_FALSE(DatabaseLock::isInUse(database));
}

} // namespace
} // namespace mv
