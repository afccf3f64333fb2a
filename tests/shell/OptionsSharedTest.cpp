// The settings dialog on a database another desk writes too: its close saves
// against the settings row it showed, and a refusal leads on, never round.
#include "database/DMAuto.h"
#include "database/NewDatabase.h"
#include "platform/system/IniFile.h"
#include "shell/Options.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogService.h"
#include "support/TestDatabases.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::Engine;
using Answer = DialogService::Answer;

// Each run is parameterised by database engine and gets a scratch database with the current
// schema, a program folder whose data ini names that database, a data module connected through
// that folder, and a settings dialog bound to the module.
class OptionsShared : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        server_ = std::make_unique<test::ScratchDatabase>(GetParam());
        createCurrentSchema(*server_->open());
        // The path goes into the folder's data ini before the data module is built from that
        // folder, so the connection checked below has the scratch target to reach.
        IniFile(folder_.dataIni()).writeString(u"path"_s, u"baza"_s, server_->target());
        // The module's user-interface hooks do nothing, and the one taking a text answers false.
        TDMA::Ui ui{[](const QString &) {}, [](const QString &) { return false; },
                    [] {
                    }};
        dm_ = std::make_unique<TDMA>(folder_.path(), ui, &test::testPassword);
        dm_->DataModuleCreate();
        ASSERT_TRUE(dm_->isConnected());
        TFOptions::Context context;
        // The path is handed over as a call, so the dialog asks the module for its current path
        // each time rather than keeping a copy.
        context.dbPath = [this] {
            return dm_->DbPath();
        };
        context.dataModule = dm_.get();
        options_ = std::make_unique<TFOptions>(dialogs_, context);
        // Message boxes with a single button are answered by the scripted service without a queued
        // answer, so only the three-way question needs one.
        dialogs_.setAcknowledgeSingleButtonBoxes(true);
    }

    // The boxes are found by object name, so these tests rely on the dialog keeping those names.
    QLineEdit *email() { return options_->findChild<QLineEdit *>(u"Edit2"_s); }
    QLineEdit *smtp() { return options_->findChild<QLineEdit *>(u"Edit3"_s); }
    void typeInto(QLineEdit *box, const QString &text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // The first button of the dialog's button box is the one these tests treat as the close
    // button.
    void clickClose() { options_->findChild<QDialogButtonBox *>()->buttons()[0]->click(); }
    // Reads the first row of Config through a fresh connection, past the data module's loaded
    // copy, so it shows what is really stored.
    QString stored(const QString &column) {
        return server_->open()->query(u"SELECT %1 FROM Config"_s.arg(column)).rows.at(0).at(0).toString();
    }
    // Another desk writes the settings while this desk's dialog is open.
    void otherDeskWrites() {
        // The write goes through its own connection, so the row the dialog loaded on showing goes
        // stale without the dialog knowing.
        server_->open()->execute(u"UPDATE Config SET ExpFileInternetSMTP = 'smtp.other:25'"_s);
    }

    std::unique_ptr<test::ScratchDatabase> server_;
    test::ProgramFolder folder_{test::ProgramFolder::Content::Empty};
    std::unique_ptr<TDMA> dm_;
    ScriptedDialogService dialogs_;
    std::unique_ptr<TFOptions> options_;
};

TEST_P(OptionsShared, AChangedSettingsRowIsReadAgainAndTheUserChooses) {
    const QString question =
        u"Запись изменена или удалена другим пользователем.\n\nНастройки изменены на другом "
        u"рабочем месте. Записать значения этого окна вместо них?\n\n«Да» — записать "
        u"значения этого окна, «Нет» — оставить записанные там и закрыть окно, «Отмена» — "
        u"вернуться к настройкам."_s;
    // One answer to the conflict question, whether the dialog is still open afterwards, and the
    // two values expected in the database after the close.
    struct Case {
        const char *name;
        Answer answer;
        bool openAfter;
        QString email; // stored
        QString smtp;  // stored
    };
    // Cancel leaves the other desk's row in place and keeps the dialog open; Yes writes both typed
    // values; No keeps the other desk's SMTP and the emptied email and closes.
    const Case cases[] = {
        {"back to the dialog", Answer::Cancel, true, QString(), u"smtp.other:25"_s},
        {"mine over theirs", Answer::Yes, false, u"dealer@mail.ru"_s, u"smtp.mine:25"_s},
        {"theirs kept", Answer::No, false, QString(), u"smtp.other:25"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both columns are emptied and the module's row refreshed, so every case starts from the
        // same stored row and earlier cases leave nothing behind.
        server_->open()->execute(u"UPDATE Config SET ExpFileInternetEmail = '', ExpFileInternetSMTP = ''"_s);
        dm_->ADOTConfig.refresh();
        options_->show();
        QApplication::setActiveWindow(options_.get());
        typeInto(email(), u"dealer@mail.ru"_s);
        typeInto(smtp(), u"smtp.mine:25"_s);
        otherDeskWrites();
        dialogs_.clearCalls();
        // The answer is queued together with the question text it is meant for.
        dialogs_.queueAnswer(c.answer, question);
        clickClose();
        EXPECT_EQ(options_->isVisible(), c.openAfter);
        EXPECT_EQ(stored(u"ExpFileInternetEmail"_s), c.email);
        EXPECT_EQ(stored(u"ExpFileInternetSMTP"_s), c.smtp);
        if (c.openAfter) {
            // The typing is still there, and the next close asks no more:
            // the row was read again.
            EXPECT_EQ(email()->text(), u"dealer@mail.ru"_s);
            // No answer is queued for this close, so a second conflict question would leave the
            // scripted service without one.
            clickClose();
            EXPECT_FALSE(options_->isVisible());
            EXPECT_EQ(stored(u"ExpFileInternetSMTP"_s), u"smtp.mine:25"_s);
        }
        // Checks that each queued answer was used exactly for the question it expected.
        dialogs_.expectAllConsumed();
    }
}

// The same cases run on both engines, each named by its engine label.
INSTANTIATE_TEST_SUITE_P(Engines, OptionsShared, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

} // namespace
} // namespace mv
