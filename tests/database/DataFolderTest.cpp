// Where the data folder is: "Data" beside the program, else the per-user
// folder, made ready on the first start.
#include "database/DataFolder.h"

#include "database/DMAuto.h"
#include "platform/report/TemplateFile.h"
#include "platform/storage/Database.h"
#include "platform/system/IniFile.h"
#include "printing/DefaultTemplates.h"
#include "support/ProgramFolder.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// Converts the test password from its UTF-16 form; its address is passed to the code under test as
// the password source.
QString password() {
    return QString::fromUtf16(test::TestPassword);
}

// The sorted file names of the built-in templates, which every prepared per-user folder must hold
// exactly.
QStringList shippedNames() {
    QStringList names;
    for (const DefaultTemplateFile &file : defaultTemplateFiles())
        names << file.fileName;
    names.sort();
    return names;
}

// Hidden files are listed too so that none escape the checks, and the list is sorted so it can be
// compared with shippedNames.
QStringList filesIn(const QString &folder, const QString &pattern = u"*.rkt"_s) {
    QStringList names = QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// True only if the file opens as an existing database with the test password and the Config count
// query returns one row; any Error gives false.
bool opensWithPassword(const QString &path) {
    try {
        const std::unique_ptr<Database> db = openDatabase(path, password(), OpenMode::OpenExisting);
        return db->query(u"SELECT Count(*) FROM Config"_s).rows.size() == 1;
    } catch (const Error &) {
        return false;
    }
}

// Read and write for the owner only; the User flags describe the current user, who owns these
// files, so both sets are expected.
const QFileDevice::Permissions OwnerOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
// The same as for a file, plus execute, which a folder needs so it can be entered.
const QFileDevice::Permissions OwnerOnlyFolder = OwnerOnlyFile | QFileDevice::ExeOwner | QFileDevice::ExeUser;

// An installation under `root`: its program folder bin/ (without "Data"),
// the templates it ships and a home with the per-user folder.
struct Installation {
    // Creates bin and the templates folder but not the per-user folder, which prepareDataFolder
    // must make itself.
    explicit Installation(const QString &root) {
        const QDir dir(root);
        dir.mkpath(u"bin"_s);
        dir.mkpath(u"share/morvalis/templates"_s);
        places = {dir.filePath(u"bin"_s), dir.filePath(u"home/.local/share/morvalis"_s),
                  dir.filePath(u"share/morvalis/templates"_s)};
        perUser = places.perUserDir;
        // The shipped Schet.rkt differs from the built-in one, so a copy of
        // it can be told from a layout the program writes itself.
        shippedSchet = QDir(places.templatesDir).filePath(u"Schet.rkt"_s);
        report::ReportTemplate shipped = defaultTemplateFiles().front().layout;
        shipped.pages.at(0).objects.at(0).rect.translate(5.0, 5.0);
        report::writeTemplateFile(shipped, shippedSchet);
    }
    QString database() const { return QDir(perUser).filePath(u"Morvalis.mde"_s); }

    DataFolderPlaces places;
    QString perUser;
    QString shippedSchet;
};

class DataFolderRule : public ::testing::Test {
protected:
    // A new installation in a folder of its own.
    Installation install(const QString &name) const { return Installation(root_.filePath(name)); }
    // The installation of most tests.
    const DataFolderPlaces &places() const { return in_.places; }
    const QString &perUser() const { return in_.perUser; }

    QTemporaryDir root_;
    // Each test gets one installation under root_/usr; tests that need more call install with
    // another name.
    Installation in_ = install(u"usr"_s);
};

TEST_F(DataFolderRule, PicksAndPreparesTheFolderCaseByCase) {
    struct Case {
        const char *label;
        bool portableFolder;
        QByteArray perUserDataIni; // Data.ini already in the per-user folder
        bool expectPortable;
        bool expectFreshDatabase;
    };
    const Case cases[] = {
        {"portable folder beside the program", true, {}, true, false},
        {"no portable folder: first start", false, {}, false, true},
        {"Data.ini names a file elsewhere", false, "[path]\nbaza=/srv/dealer/Morvalis.mde\n", false, false},
        {"Data.ini names a server", false, "[Path]\nBaza=postgresql://dealer@dbserver/morvalis\n", false,
         false},
        {"Data.ini with an empty path", false, "[path]\nbaza=\n", false, true},
    };
    // Each case gets its own numbered installation, so no case sees the folders of another.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const Installation in = install(QString::number(++n));
        const QString portable = QDir(in.places.programDir).filePath(u"Data"_s);
        if (c.portableFolder) {
            ASSERT_TRUE(QDir().mkpath(portable));
        }
        if (!c.perUserDataIni.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(in.perUser));
            QFile ini(QDir(in.perUser).filePath(u"Data.ini"_s));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(c.perUserDataIni);
        }
        // chosenDataFolder only picks the folder; prepareDataFolder then creates and fills it and
        // returns its canonical path.
        EXPECT_EQ(chosenDataFolder(in.places), c.expectPortable ? portable : in.perUser);

        const QString found = prepareDataFolder(in.places, &password);
        if (c.expectPortable) {
            EXPECT_EQ(found, QFileInfo(portable).canonicalFilePath());
            // With a portable folder present, the per-user folder is never created.
            EXPECT_FALSE(QFileInfo::exists(in.perUser));
            EXPECT_TRUE(filesIn(portable).isEmpty()) << "the portable folder is the build's to fill";
            continue;
        }
        EXPECT_EQ(found, QFileInfo(in.perUser).canonicalFilePath());
        // Folder permissions are checked only when the test did not create the folder itself to
        // hold Data.ini.
        if (c.perUserDataIni.isEmpty()) {
            EXPECT_EQ(QFileInfo(in.perUser).permissions(), OwnerOnlyFolder);
        }
        // A database is made only when Data.ini is missing or gives an empty path; a file
        // elsewhere or a server leaves the per-user folder without one.
        EXPECT_EQ(QFileInfo::exists(in.database()), c.expectFreshDatabase);
        if (c.expectFreshDatabase) {
            EXPECT_EQ(QFileInfo(in.database()).permissions(), OwnerOnlyFile);
            EXPECT_TRUE(opensWithPassword(in.database()));
        }
        // Templates are copied whatever Data.ini says.
        EXPECT_EQ(filesIn(in.perUser), shippedNames());
        EXPECT_EQ(test::fileChecksum(QDir(in.perUser).filePath(u"Schet.rkt"_s)),
                  test::fileChecksum(in.shippedSchet))
            << "a template the installation ships is copied as it is";
        // No temporary .new files remain after a successful preparation.
        EXPECT_EQ(filesIn(in.perUser, u"*.new*"_s), QStringList());
    }
}

// Later starts keep what the user has: the database, edited templates; only
// templates that are missing come back.
TEST_F(DataFolderRule, LaterStartsAddOnlyWhatIsMissing) {
    prepareDataFolder(places(), &password);
    const QDir folder(perUser());
    const QString edited = folder.filePath(u"PTS.rkt"_s);
    // The edited layout replaces the copied PTS.rkt, so its checksum belongs to the user's
    // version.
    QFile::remove(edited);
    report::ReportTemplate own = ptsTemplate();
    own.pages.at(0).objects.at(0).rect.translate(1.0, 2.0);
    report::writeTemplateFile(own, edited);
    // Removing one template shows that the second start brings back only that one.
    ASSERT_TRUE(QFile::remove(folder.filePath(u"Tranzit.rkt"_s)));
    const QByteArray database = test::fileChecksum(folder.filePath(u"Morvalis.mde"_s));
    const QByteArray ownChecksum = test::fileChecksum(edited);

    EXPECT_EQ(prepareDataFolder(places(), &password), QFileInfo(perUser()).canonicalFilePath());
    EXPECT_EQ(test::fileChecksum(folder.filePath(u"Morvalis.mde"_s)), database);
    EXPECT_EQ(test::fileChecksum(edited), ownChecksum);
    EXPECT_EQ(filesIn(perUser()), shippedNames());
}

// Without the installation's templates (a program copied elsewhere) the
// built-in layouts stand in.
TEST_F(DataFolderRule, WithoutShippedTemplatesTheBuiltInLayoutsAreWritten) {
    DataFolderPlaces withoutShipped = places();
    // A templates folder that does not exist.
    withoutShipped.templatesDir = root_.filePath(u"nowhere"_s);
    prepareDataFolder(withoutShipped, &password);
    EXPECT_EQ(filesIn(perUser()), shippedNames());
    // Compared by size with the built-in layout serialized in memory rather than with the shifted
    // shipped file.
    EXPECT_EQ(QFile(QDir(perUser()).filePath(u"Schet.rkt"_s)).size(),
              report::writeTemplate(defaultTemplateFiles().front().layout).size());
}

// A folder that cannot be made or written is named in a Russian message, and
// nothing is left half-made.
TEST_F(DataFolderRule, AFolderThatCannotBeMadeIsReportedInRussian) {
    struct Case {
        const char *label;
        QString blocker; // a plain file where a folder must be
        QString expected;
    };
    // A plain file is put either at the per-user folder's own place or at a parent folder on its
    // path.
    const Case cases[] = {
        {"the data folder's place holds a file", perUser(), u"Не удалось создать папку данных"_s},
        {"a parent is a file", root_.filePath(u"usr/home/.local"_s), u"Не удалось создать папку данных"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Any folder left at the blocker's place is removed and its parent is made, so a plain
        // file can be created there.
        QDir(c.blocker).removeRecursively();
        QDir().mkpath(QFileInfo(c.blocker).path());
        QFile blocker(c.blocker);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        try {
            prepareDataFolder(places(), &password);
            ADD_FAILURE() << "no error";
        } catch (const InOutError &e) {
            EXPECT_TRUE(e.userMessage().startsWith(c.expected)) << e.userMessage().toStdString();
            EXPECT_TRUE(e.userMessage().contains(QDir::toNativeSeparators(perUser())));
        }
        // The blocker is removed so the next case starts from a clear place.
        QFile::remove(c.blocker);
    }
}

// The data module finds the per-user folder and opens its fresh database.
TEST_F(DataFolderRule, TheDataModuleOpensTheFreshPerUserDatabase) {
    QStringList status;
    TDMA::Ui ui;
    ui.setStatusText = [&](const QString &text) {
        status << text;
    };
    ui.askYesNo = [](const QString &) {
        return false;
    };
    ui.showDatabaseSettings = [] {
    };
    // Built from places rather than a folder path, so the module chooses and prepares the data
    // folder itself.
    TDMA dm(places(), ui, &password);
    EXPECT_EQ(dm.dataIniPath(), QDir(perUser()).filePath(u"Data.ini"_s));
    dm.DataModuleCreate();
    ASSERT_TRUE(dm.isConnected());
    EXPECT_EQ(dm.DataDir(), QFileInfo(perUser()).canonicalFilePath());
    EXPECT_EQ(status,
              QStringList{u"Путь к базе данных: "_s + QDir(dm.DataDir()).filePath(u"Morvalis.mde"_s)});
}

// What a killed first start left is cleared; what a running one makes is not.
TEST_F(DataFolderRule, LeftoversOfAKilledStartAreRemoved) {
    // Runs a short process and waits for it to finish, to get the id of a process that has ended.
    QProcess ended;
    ended.start(u"true"_s, QStringList());
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    QDir().mkpath(perUser());
    // The leftover names carry the process id of the run that made them: one names the ended
    // process, one names this test process.
    const QString leftover = u"Morvalis.mde.%1.0badf00d.new"_s.arg(gone);
    const QString running = u"Morvalis.mde.%1.0badf00d.new"_s.arg(::getpid());
    for (const QString &name : {leftover, leftover + u"-journal"_s, running}) {
        QFile file(QDir(perUser()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half");
    }
    prepareDataFolder(places(), &password);
    // The ended process's file and its journal are removed; the file with this process's id stays
    // beside the new database.
    EXPECT_EQ(filesIn(perUser(), u"Morvalis.mde*"_s), (QStringList{u"Morvalis.mde"_s, running}));
    EXPECT_TRUE(opensWithPassword(QDir(perUser()).filePath(u"Morvalis.mde"_s)));
}

// Two first starts at once end with one whole database, which both use.
TEST_F(DataFolderRule, TwoFirstStartsAtOnceShareOneDatabase) {
    // Repeated three times to give the race more chances to occur.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const DataFolderPlaces p = places();
        auto first = std::async(std::launch::async, [p] { return prepareDataFolder(p, &password); });
        auto second = std::async(std::launch::async, [p] { return prepareDataFolder(p, &password); });
        const QString a = first.get();
        EXPECT_EQ(second.get(), a);
        EXPECT_EQ(filesIn(perUser(), u"Morvalis.mde*"_s), QStringList{u"Morvalis.mde"_s});
        EXPECT_TRUE(opensWithPassword(QDir(perUser()).filePath(u"Morvalis.mde"_s)));
        EXPECT_EQ(filesIn(perUser()), shippedNames());
        // Each round starts without a per-user folder.
        QDir(perUser()).removeRecursively();
    }
}

// On a full disk the first start says so and leaves no half-made database:
// the next start, with room, makes a whole one.
TEST_F(DataFolderRule, AFullDiskLeavesNoHalfMadeDatabase) {
    const DataFolderPlaces p = places();
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The file size limit is set in a child process so this test process keeps no limit; the child
    // sends its error text back through the pipe.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        // Ignoring SIGXFSZ makes writes past the limit fail with an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // 16 KiB is the largest file the child may write.
        constexpr rlim_t sixteenKb = rlim_t{16} * 1024;
        const rlimit limit{sixteenKb, sixteenKb};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QByteArray message = "no error";
        try {
            prepareDataFolder(p, &password);
        } catch (const InOutError &e) {
            message = e.userMessage().toUtf8();
        } catch (...) {
            message = "another error";
        }
        [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], message.constData(), message.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray message;
    char buffer[512];
    // Reads until the child's end of the pipe closes, which happens when the child exits.
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, got);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(
        QString::fromUtf8(message).startsWith(u"Папка данных «%1» недоступна для записи"_s.arg(perUser())))
        << message.constData();
    // After the failure neither a database nor a temporary file is left.
    EXPECT_EQ(filesIn(perUser(), u"Morvalis.mde*"_s), QStringList());

    // This process has no size limit, so the retry makes a whole database.
    prepareDataFolder(places(), &password);
    EXPECT_TRUE(opensWithPassword(QDir(perUser()).filePath(u"Morvalis.mde"_s)));
}

} // namespace
} // namespace mv
