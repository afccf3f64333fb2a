#include "shell/Options.h"

#include "database/ContructDB.h"
#include "database/DMAuto.h"
#include "database/Schema.h"
#include "platform/system/IniFile.h"
#include "shell/Startup.h"
#include "shell/ZastavU.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogService.h"
#include "support/TestDatabases.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

const QString UpgradeQuestion = u"Обновить базу данных ?"_s;
const QString UpgradeRestartMessage = u"Необходимо перезагрузить программу !"_s;

// The program as started on a current database, with the settings dialog
// shown on its database page.
class UpgradeList : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        Startup::Settings settings;
        settings.programDir = folder_.path();
        settings.password = [] {
            return QString::fromUtf16(test::TestPassword);
        };
        settings.splashPause = {};
        settings.instanceName =
            u"MorvalisUpgradeTest-%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(++counter);
        startup_ = std::make_unique<Startup>(dialogs_, settings);
        ASSERT_TRUE(startup_->create());
        ASSERT_TRUE(startup_->dataModule().isConnected());
        startup_->zastav().show();
        options().show();
        options().pages()->setCurrentWidget(options().databasePage());
        dialogs_.clearCalls();
    }
    TFOptions &options() { return startup_->options(); }
    QTreeWidget &list() { return *options().upgradeList(); }
    void doubleClick(QPoint at) { QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, at); }
    void doubleClickItem(int index) {
        QTreeWidgetItem *item = list().topLevelItem(index);
        list().setCurrentItem(item);
        doubleClick(list().visualItemRect(item).center());
    }
    QStringList tableColumns(const QString &table) {
        QStringList names;
        for (const ColumnDef &c : startup_->dataModule().ADOConnection()->tableDef(table).columns)
            names << c.name;
        return names;
    }

    test::ProgramFolder folder_;
    ScriptedDialogService dialogs_;
    std::unique_ptr<Startup> startup_;
};

TEST_F(UpgradeList, ShowsTheThreeItemsUnderItsHeading) {
    EXPECT_NE(options().findChild<QLabel *>(u"Label1"_s), nullptr);
    EXPECT_EQ(options().findChild<QLabel *>(u"Label1"_s)->text(),
              u" Автоматическое обновление базы данных"_s);
    EXPECT_EQ(list().headerItem()->text(0), u"Обновления структуры базы данных"_s);
    ASSERT_EQ(list().topLevelItemCount(), 3);
    EXPECT_EQ(list().topLevelItem(0)->text(0), u"Обновление с 2.5... -> 3.1..."_s);
    EXPECT_EQ(list().topLevelItem(1)->text(0), u"Обновление с 3.1... -> 3.2..."_s);
    EXPECT_EQ(list().topLevelItem(2)->text(0), u"Обновление с 3.2... -> 3.3..."_s);
}

// Item 0 on a current database: its three warnings, the restart message,
// and the program ends without its question and without saving the colour.
TEST_F(UpgradeList, AnItemRunsWarnsAndEndsTheProgram) {
    const QStringList klient = tableColumns(u"SprKlient"_s);
    QSignalSpy ended(&startup_->zastav(), &TZastav::closedForGood);
    // Every box of this path has the single button Yes.
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    doubleClickItem(0);

    const QStringList shown = dialogs_.messages();
    ASSERT_EQ(shown.size(), 5) << shown.join(u'\n').toStdString();
    EXPECT_EQ(shown[0], UpgradeQuestion);
    EXPECT_EQ(shown[1], runnerWarning(u"Alter Table SprKlient Add RukDolgKlient String(50), RukNameKlient "
                                      u"String(150), RukUstavKlient String(150)"_s));
    EXPECT_TRUE(shown[2].startsWith(u"Пункт обновления-Alter Table Firm Add "_s));
    EXPECT_TRUE(shown[3].startsWith(u"Пункт обновления-Alter Table Config Add "_s));
    EXPECT_EQ(shown[4], UpgradeRestartMessage);
    for (const ScriptedDialogService::Call &call : dialogs_.calls())
        EXPECT_EQ(call.buttons, DialogService::Buttons::Yes);
    EXPECT_EQ(dialogs_.calls()[1].kind, DialogService::Kind::Warning);
    EXPECT_EQ(tableColumns(u"SprKlient"_s), klient);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(options().isVisible());
    EXPECT_FALSE(IniFile(folder_.dataIni()).value(u"Zastav"_s, u"Color"_s).has_value());
    dialogs_.expectAllConsumed();
}

TEST_F(UpgradeList, WithoutASelectionOnlyTheRestartMessage) {
    QSignalSpy ended(&startup_->zastav(), &TZastav::closedForGood);
    list().clearSelection();
    list().setCurrentItem(nullptr);
    dialogs_.queueAnswer(DialogService::Answer::Yes, UpgradeQuestion);
    dialogs_.queueAnswer(DialogService::Answer::Yes, UpgradeRestartMessage);
    // Below the last item: a double click on no item.
    doubleClick(QPoint(10, list().viewport()->height() - 5));
    EXPECT_EQ(dialogs_.messages(), (QStringList{UpgradeQuestion, UpgradeRestartMessage}));
    EXPECT_EQ(ended.count(), 1);
    dialogs_.expectAllConsumed();
}

TEST_F(UpgradeList, ClosingTheQuestionRunsNothing) {
    QSignalSpy ended(&startup_->zastav(), &TZastav::closedForGood);
    dialogs_.queueAnswer(DialogService::Answer::Closed, UpgradeQuestion);
    doubleClickItem(0);
    EXPECT_EQ(dialogs_.messages(), QStringList{UpgradeQuestion});
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(options().isVisible());
    dialogs_.expectAllConsumed();
}

} // namespace
} // namespace mv
