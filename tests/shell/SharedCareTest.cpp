// Backup, restore, upgrade and compaction of a database on a server that
// several workstations share: one at a time, and restore and upgrade only
// while no other workstation has the database open.

#include "database/NewDatabase.h"
#include "database/Schema.h"
#include "platform/storage/CareLock.h"
#include "platform/storage/Database.h"
#include "platform/system/IniFile.h"
#include "shell/Backup.h"
#include "shell/Options.h"
#include "shell/Startup.h"
#include "shell/ZastavU.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogService.h"
#include "support/TestDatabases.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::Engine;

const QString CareRunning = u"на другом рабочем месте"_s;
const QString DesksConnected = u"с ней работают другие рабочие места: "_s;
// The test server is reached through its socket as "postgres".
const QString TestDesk = u"сам сервер (локальное подключение), пользователь postgres"_s;

class SharedCare : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QFile file(dir_.filePath(u"password"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QString::fromUtf16(test::TestPassword).toUtf8());
        file.close();
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        qputenv("MORVALIS_PASSWORD_FILE", file.fileName().toUtf8());
        createCurrentSchema(*server_.open());
        backUpDatabase(server_.target(), archive(), nullptr, password());
    }
    void TearDown() override { qunsetenv("MORVALIS_PASSWORD_FILE"); }

    static QString password() { return QString::fromUtf16(test::TestPassword); }
    QString archive() const { return dir_.filePath(u"copy.zip"_s); }

    // Another workstation's connection to the database.
    std::unique_ptr<Database> desk() {
        std::unique_ptr<Database> db = server_.open();
        db->setNames(schemaNames());
        return db;
    }

    // Runs the operation as the program or the tool runs it: the refusal's
    // text, or "" when it went ahead.
    QString run(CareOperation operation) {
        try {
            switch (operation) {
            case CareOperation::Backup:
                backUpDatabase(server_.target(), dir_.filePath(u"again.zip"_s), nullptr, password());
                return {};
            case CareOperation::Restore: {
                RestoreCandidate candidate(archive(), server_.target(), password());
                candidate.install();
                return {};
            }
            case CareOperation::Upgrade:
            case CareOperation::Compaction: {
                const test::ToolRun tool = test::runTool(
                    {operation == CareOperation::Upgrade ? u"upgrade"_s : u"compact"_s, server_.target()});
                return tool.code == 0 ? QString() : tool.err;
            }
            }
        } catch (const Error &e) {
            return e.userMessage();
        }
        return u"?"_s;
    }

    QTemporaryDir dir_;
    test::ScratchDatabase server_{Engine::PostgreSQL};
};

// Each operation meets another workstation that runs a care operation, then
// one that has finished it but still works with the database, then none.
TEST_F(SharedCare, OneOperationAtATimeAndRestoreOrUpgradeOnlyAlone) {
    // A workstation on another schema of the same server database works
    // with another database, whatever it runs there.
    test::ScratchDatabase neighbour(Engine::PostgreSQL);
    const std::unique_ptr<Database> elsewhere = neighbour.open();
    const CareLock elsewhereCare(*elsewhere, CareOperation::Restore);

    for (const CareOperation operation :
         {CareOperation::Backup, CareOperation::Restore, CareOperation::Upgrade, CareOperation::Compaction}) {
        SCOPED_TRACE(careOperationText(operation).toStdString());
        std::unique_ptr<Database> other = desk();
        std::optional<CareLock> held;
        held.emplace(*other, CareOperation::Backup);

        QString refusal = run(operation);
        EXPECT_TRUE(refusal.startsWith(careOperationText(operation) + u" невозможно"_s))
            << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(CareRunning)) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(TestDesk)) << refusal.toStdString();

        held.reset();
        refusal = run(operation);
        if (careNeedsDatabaseAlone(operation)) {
            EXPECT_TRUE(refusal.contains(DesksConnected + TestDesk)) << refusal.toStdString();
        } else {
            EXPECT_EQ(refusal, QString());
        }

        other.reset();
        EXPECT_EQ(run(operation), QString());
    }
}

// The server lets the lock go with the session of a workstation that broke
// off in the middle of an operation.
TEST_F(SharedCare, TheLockEndsWithTheHoldersConnection) {
    std::unique_ptr<Database> other = desk();
    other->takeCareLock(u"Сохранение базы данных"_s, true);
    EXPECT_TRUE(run(CareOperation::Backup).contains(CareRunning));
    other.reset();
    EXPECT_EQ(run(CareOperation::Restore), QString());
}

// While a restore or an upgrade holds the database, no workstation opens it
// (it would work on tables being replaced); afterwards they open it again.
TEST_F(SharedCare, NoWorkstationOpensTheDatabaseDuringARestore) {
    const std::unique_ptr<Database> restoring = desk();
    {
        const CareLock care(*restoring, CareOperation::Restore);
        try {
            desk();
            ADD_FAILURE() << "a workstation opened the database during the restore";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.kind(), DatabaseError::Kind::Locked);
            EXPECT_TRUE(e.userMessage().contains(u"идет ее восстановление или обновление"_s))
                << e.userMessage().toStdString();
        }
    }
    EXPECT_NO_THROW(desk());
}

// A failure inside an operation, or a refusal, leaves nothing locked: the
// other workstations open the database and run their own operations.
TEST_F(SharedCare, NothingStaysLockedAfterAFailure) {
    const std::unique_ptr<Database> first = desk();
    const std::unique_ptr<Database> second = desk();
    try {
        const CareLock care(*first, CareOperation::Upgrade);
        FAIL() << "the upgrade went ahead beside another workstation";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::Locked);
    }
    EXPECT_NO_THROW({ const CareLock care(*second, CareOperation::Backup); });

    second->begin();
    try {
        const CareLock care(*second, CareOperation::Compaction);
        second->execute(u"SELECT * FROM NoSuchTable"_s); // breaks the open transaction
        ADD_FAILURE() << "the statement ran";
    } catch (const DatabaseError &) {
    }
    EXPECT_FALSE(second->inTransaction());
    EXPECT_NO_THROW(desk());
    EXPECT_NO_THROW({ const CareLock care(*first, CareOperation::Compaction); });
}

// One program on its own program folder, started on `target`.
struct CareDesk {
    explicit CareDesk(const QString &target) {
        IniFile(folder.dataIni()).writeString(u"path"_s, u"baza"_s, target);
        Startup::Settings settings;
        settings.programDir = folder.path();
        settings.password = [] {
            return QString::fromUtf16(test::TestPassword);
        };
        settings.splashPause = {};
        static int counter = 0;
        settings.instanceName =
            u"MorvalisCareTest-%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(++counter);
        dialogs.setAcknowledgeSingleButtonBoxes(true);
        startup = std::make_unique<Startup>(dialogs, settings);
        created = startup->create();
        startup->zastav().resize(560, 300);
        startup->zastav().show();
    }
    test::ProgramFolder folder{test::ProgramFolder::Content::Empty};
    ScriptedDialogService dialogs;
    std::unique_ptr<Startup> startup;
    bool created = false;
};

// Two programs on one server: an upgrade asked for in the settings of one
// is refused while the other works with the database, and says who that is.
TEST(SharedCareDesks, AnUpgradeFromTheSettingsWaitsForTheOtherDesk) {
    test::ScratchDatabase server(Engine::PostgreSQL);
    createCurrentSchema(*server.open());
    CareDesk first(server.target());
    CareDesk second(server.target());
    ASSERT_TRUE(first.created && second.created);

    TFOptions &options = second.startup->options();
    options.show();
    options.pages()->setCurrentWidget(options.databasePage());
    QTreeWidget &list = *options.upgradeList();
    list.setCurrentItem(list.topLevelItem(0));
    // The question and the refusal have the single button Yes or OK.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {},
                       list.visualItemRect(list.topLevelItem(0)).center());
    const QStringList shown = second.dialogs.messages();
    ASSERT_EQ(shown.size(), 2) << shown.join(u'|').toStdString();
    EXPECT_EQ(shown[1], u"Обновление базы данных невозможно: с ней работают другие рабочие места: "_s +
                            TestDesk + u". Закройте на них программу и повторите."_s);
    EXPECT_TRUE(options.isVisible()) << "the program ends only after an upgrade";
    second.dialogs.expectAllConsumed();

    const QString shots = qEnvironmentVariable("MORVALIS_SHOTS_DIR");
    if (!shots.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, u"Morvalis"_s, shown[1], QMessageBox::Ok);
        box.show();
        const QPixmap left = first.startup->zastav().grab();
        const QPixmap right = second.startup->zastav().grab();
        const QPixmap dialog = options.grab();
        const QPixmap message = box.grab();
        QPixmap sheet(left.width() + right.width() + 30, std::max(left.height(), right.height()) + 420);
        sheet.fill(Qt::darkGray);
        QPainter painter(&sheet);
        painter.drawPixmap(10, 10, left);
        painter.drawPixmap(left.width() + 20, 10, right);
        painter.drawPixmap(left.width() + 20, 60, dialog.scaledToWidth(right.width()));
        painter.drawPixmap(left.width() + 40, 200, message);
        painter.end();
        sheet.save(QDir(shots).filePath(u"care-two-desks.png"_s));
        box.close();
    }
    options.done(QDialog::Rejected);
}

} // namespace
} // namespace mv
