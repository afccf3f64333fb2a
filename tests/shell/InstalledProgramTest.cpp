// The real program laid out as a package installs it: bin/ and share/ under
// one prefix, no "Data" beside the program, a home of its own.
#include "database/NewDatabase.h"
#include "password/DatabasePassword.h"
#include "platform/report/TemplateFile.h"
#include "platform/storage/Database.h"
#include "platform/storage/DatabaseLock.h"
#include "platform/system/IniFile.h"
#include "printing/DefaultTemplates.h"
#include "support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// Written to the file that MORVALIS_PASSWORD_FILE points at, and used by opensWithPassword.
const QString Password = u"installed-test-password"_s;

// True only if the file opens with Password and its Config table answers a count; any Error, such
// as a wrong key or a broken file, gives false.
bool opensWithPassword(const QString &path) {
    try {
        const std::unique_ptr<Database> db = openDatabase(path, Password, OpenMode::OpenExisting);
        return db->query(u"SELECT Count(*) FROM Config"_s).rows.size() == 1;
    } catch (const Error &) {
        return false;
    }
}

class InstalledProgram : public ::testing::Test {
protected:
    // Lays out a prefix with bin, share/morvalis/templates, home and run, and copies the built
    // program into bin. HOME and XDG_RUNTIME_DIR point into the prefix, so the program finds its
    // data, templates and runtime files only there.
    void SetUp() override {
        ASSERT_TRUE(prefix_.isValid());
        const QDir dir(prefix_.path());
        ASSERT_TRUE(dir.mkpath(u"bin"_s) && dir.mkpath(u"share/morvalis/templates"_s) &&
                    dir.mkpath(u"home"_s) && dir.mkpath(u"run"_s));
        // Owner-only access, as a runtime folder is expected to have.
        QFile::setPermissions(dir.filePath(u"run"_s),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_TRUE(QFile::copy(QStringLiteral(MORVALIS_BINARY), program()));
        // A shipped Schet.rkt of its own, so its copy shows the program found
        // the installation's templates relative to itself.
        report::ReportTemplate shipped = defaultTemplateFiles().front().layout;
        // Moving the first object by 7 units makes this template differ from the built-in default,
        // so a byte match in the data folder proves it came from share.
        shipped.pages.at(0).objects.at(0).rect.translate(7.0, 0.0);
        report::writeTemplateFile(shipped, dir.filePath(u"share/morvalis/templates/Schet.rkt"_s));

        const QString passwordFile = dir.filePath(u"database-password"_s);
        QFile file(passwordFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Password.toUtf8() + '\n');
        file.close();
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without XDG_DATA_HOME the data folder falls back to HOME/.local/share, which is where
        // dataFolder() looks.
        environment.remove(u"XDG_DATA_HOME"_s);
        environment.insert(u"HOME"_s, dir.filePath(u"home"_s));
        environment.insert(u"XDG_RUNTIME_DIR"_s, dir.filePath(u"run"_s));
        // Lets the window start without a display.
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"MORVALIS_PASSWORD_FILE"_s, passwordFile);
        process_.setProcessEnvironment(environment);
    }
    void TearDown() override {
        // Kills a program that a failed assertion left running.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    QString program() const { return prefix_.filePath(u"bin/Morvalis"_s); }
    QString dataFolder() const { return prefix_.filePath(u"home/.local/share/morvalis"_s); }
    QString database() const { return QDir(dataFolder()).filePath(u"Morvalis.mde"_s); }

    QTemporaryDir prefix_;
    QProcess process_;
};

// Killed at any moment of its first start, the program leaves no broken
// database; the next start makes the folder whole and opens it.
TEST_F(InstalledProgram, FirstStartMakesThePerUserFolderEvenAfterKilledStarts) {
    // Kills the program at increasing delays during its first start; whenever a database already
    // exists, it must open with the password.
    for (const int delayMs : {0, 40, 120, 300, 700}) {
        process_.start(program(), {});
        ASSERT_TRUE(process_.waitForStarted());
        QThread::msleep(static_cast<unsigned long>(delayMs));
        process_.kill();
        ASSERT_TRUE(process_.waitForFinished(60000));
        if (QFileInfo::exists(database())) {
            EXPECT_TRUE(opensWithPassword(database())) << "after " << delayMs << " ms";
        }
    }

    process_.start(program(), {});
    ASSERT_TRUE(process_.waitForStarted());
    // The limit only keeps a broken program from hanging the run.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The program is taken as running once it holds the database lock. The wait also ends
            // if it exits, and the next assertion then prints its error output.
            return DatabaseLock(database()).holderPid() == process_.processId() ||
                   process_.state() != QProcess::Running;
        },
        120000));
    ASSERT_EQ(process_.state(), QProcess::Running) << process_.readAllStandardError().toStdString();
    // Nothing is created beside the binary.
    EXPECT_FALSE(QFileInfo::exists(prefix_.filePath(u"bin/Data"_s)));
    EXPECT_EQ(QFileInfo(dataFolder()).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                         QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_EQ(QFileInfo(database()).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ReadUser | QFileDevice::WriteUser);
    // Every default template is copied, and Schet.rkt is the shifted one from share, not the
    // built-in one.
    EXPECT_EQ(QDir(dataFolder()).entryList({u"*.rkt"_s}, QDir::Files).size(),
              static_cast<qsizetype>(defaultTemplateFiles().size()));
    EXPECT_EQ(test::fileChecksum(QDir(dataFolder()).filePath(u"Schet.rkt"_s)),
              test::fileChecksum(prefix_.filePath(u"share/morvalis/templates/Schet.rkt"_s)));
    // No temporary .new files remain in the data folder.
    EXPECT_EQ(QDir(dataFolder()).entryList({u"*.new*"_s}, QDir::Files), QStringList());

    ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    ASSERT_TRUE(process_.waitForFinished(120000));
    EXPECT_EQ(process_.exitCode(), 0);
    EXPECT_EQ(IniFile(QDir(dataFolder()).filePath(u"Data.ini"_s)).readString(u"Zastav"_s, u"Color"_s),
              u"14086127"_s);
    EXPECT_TRUE(opensWithPassword(database()));
}

} // namespace
} // namespace mv
