#include "database/DMAuto.h"
#include "database/NewDatabase.h"
#include "documents/SaveDesk.h"
#include "platform/storage/DatabaseFaults.h"
#include "platform/storage/PostgresDatabase.h"
#include "platform/system/IniFile.h"
#include "platform/ui/Guarded.h"
#include "shell/Options.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogService.h"
#include "support/TypeKeys.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// A PostgreSQL server of this suite's own, so that it can be stopped and
// started again under open connections without touching other tests.
class OwnServer {
public:
    OwnServer()
        : dir_(u"/tmp/morvalis-reconnect-%1"_s.arg(QCoreApplication::applicationPid())),
          port_(QString::number(55000 + QCoreApplication::applicationPid() % 1000)) {}
    ~OwnServer() { run(u"stop"_s); }
    bool run(const QString &action) const {
        QProcess p;
        p.start(u"bash"_s, {QString::fromUtf8(PG_TEST_SERVER_SCRIPT), action, dir_, port_});
        if (!p.waitForFinished(120'000) || p.exitCode() != 0) {
            ADD_FAILURE() << action.toStdString() << ": " << p.readAllStandardError().toStdString();
            return false;
        }
        return true;
    }
    QString uri(const QString &user = u"postgres"_s) const {
        return u"postgresql:///postgres?host=%1&port=%2&user=%3"_s.arg(dir_, port_, user);
    }
    const QString &dir() const { return dir_; }

private:
    QString dir_;
    QString port_;
};

// One workstation: a program folder whose Data.ini names the server, and
// its data module with what it shows the user recorded.
struct ReconnectDesk {
    explicit ReconnectDesk(const QString &uri) : folder(test::ProgramFolder::Content::Empty) {
        IniFile(folder.dataIni()).writeString(u"path"_s, u"baza"_s, uri);
        TDMA::Ui ui{[this](const QString &text) { statusTexts << text; },
                    [](const QString &) { return false; },
                    [] {
                    }};
        dialogs.setAcknowledgeSingleButtonBoxes(true);
        dm = std::make_unique<TDMA>(folder.path(), ui, [] { return QString(); });
        dm->DataModuleCreate();
    }
    // Runs an action as a window does: an error goes to the message box.
    bool act(const std::function<void()> &action) { return guarded(dialogs, nullptr, action); }

    test::ProgramFolder folder;
    QStringList statusTexts;
    ScriptedDialogService dialogs;
    std::unique_ptr<TDMA> dm;
};

// Waits for `done`, handling events meanwhile, for at most `ms`.
bool waitFor(const std::function<bool()> &done, int ms = 20'000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

using Answer = DialogService::Answer;

class DMAutoReconnect : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new OwnServer;
        if (!server_->run(u"start"_s))
            return;
        const auto db = openDatabase(server_->uri(), {}, OpenMode::OpenExisting);
        createCurrentSchema(*db);
        for (int i = 1; i <= 5; ++i)
            db->insertRow(u"Baza"_s, {{u"SerSprav"_s, u"АБ"_s}, {u"NoSprav"_s, QString::number(700120 + i)}});
        db->insertRow(u"SprKlient"_s, {{u"NameKlient"_s, u"ООО «Ромашка»"_s}});
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static OwnServer *server_;
};

OwnServer *DMAutoReconnect::server_ = nullptr;

TEST_F(DMAutoReconnect, ARestartIsToldOnceAndSurvivedWithPositionsAndAnEditKept) {
    ReconnectDesk first(server_->uri());
    ReconnectDesk second(server_->uri());
    ASSERT_TRUE(first.dm->isConnected() && second.dm->isConnected());
    first.dm->setReconnectPauses(100, 1600);
    second.dm->setReconnectPauses(0, 0); // retried by hand only
    QSignalSpy lost(first.dm.get(), &TDMA::connectionLost);
    QSignalSpy restored(first.dm.get(), &TDMA::connectionRestored);

    DataSet &register1 = first.dm->ADOTBaza;
    register1.setRecNo(3);
    const Value before = register1.value(u"NoSprav"_s);
    DataSet &clients2 = second.dm->ADOTSprKlient;
    clients2.edit();
    clients2.setValue(u"NameKlient"_s, u"ООО «Ромашка и сыновья»"_s);

    ASSERT_TRUE(server_->run(u"stop-keep"_s));

    // Three actions fail at the first desk; the user sees one message.
    EXPECT_FALSE(first.act([&] { register1.refresh(); }));
    EXPECT_FALSE(first.act([&] { first.dm->ADOCommand(u"UPDATE Baza SET FIOProd='x'"_s); }));
    EXPECT_FALSE(first.act([&] { first.dm->ADOTSprGroup.refresh(); }));
    const QString lostText = faultMessage(CommonFault::ConnectionLost, first.dm->ADOConnection()->target());
    EXPECT_EQ(first.dialogs.messages(), QStringList{lostText});
    EXPECT_EQ(lost.count(), 1);
    EXPECT_TRUE(first.dm->isConnectionLost());
    EXPECT_TRUE(first.statusTexts.last().startsWith(u"НЕТ СВЯЗИ С СЕРВЕРОМ БАЗЫ ДАННЫХ"_s));

    // The edit at the second desk fails to post and keeps what was typed.
    EXPECT_FALSE(second.act([&] { clients2.post(); }));
    EXPECT_EQ(second.dialogs.messages(), QStringList{lostText});
    EXPECT_EQ(clients2.state(), DataSet::State::Edit);
    EXPECT_EQ(clients2.value(u"NameKlient"_s).toString(), u"ООО «Ромашка и сыновья»"_s);
    // No automatic attempts there: the status line asks for the button.
    EXPECT_TRUE(waitFor([&] { return second.statusTexts.last().contains(u"«Повторить»"_s); }));
    EXPECT_FALSE(second.dm->retryConnection()); // still down

    ASSERT_TRUE(server_->run(u"start-keep"_s));

    // The first desk comes back by itself, the register re-read on the row it was on.
    EXPECT_TRUE(waitFor([&] { return !first.dm->isConnectionLost(); }));
    EXPECT_EQ(restored.count(), 1);
    EXPECT_EQ(register1.recNo(), 3);
    EXPECT_EQ(register1.value(u"NoSprav"_s), before);
    EXPECT_TRUE(first.statusTexts.last().startsWith(u"Связь с сервером восстановлена"_s));
    EXPECT_EQ(first.dialogs.messages().size(), 1);

    // The second desk by hand; the edit is still there and now saves.
    EXPECT_TRUE(second.dm->retryConnection());
    EXPECT_EQ(clients2.state(), DataSet::State::Edit);
    EXPECT_TRUE(second.act([&] { clients2.post(); }));
    EXPECT_TRUE(first.act([&] { first.dm->ADOTSprKlient.refresh(); }));
    EXPECT_EQ(first.dm->ADOTSprKlient.value(u"NameKlient"_s).toString(), u"ООО «Ромашка и сыновья»"_s);

    // The first desk's register follows the second desk's writes again.
    const int rows = register1.recordCount();
    EXPECT_TRUE(second.act(
        [&] { second.dm->ADOCommand(u"INSERT INTO Baza (SerSprav, NoSprav) VALUES ('АБ', '700130')"_s); }));
    EXPECT_TRUE(waitFor([&] { return register1.recordCount() == rows + 1; }, 5'000));
    EXPECT_EQ(register1.value(u"NoSprav"_s), before);
}

// A desk that does nothing learns of the loss from its change feed: the
// status line says so at once, and the first action that fails still shows
// the message (once).
TEST_F(DMAutoReconnect, AnIdleDeskIsToldOnItsStatusLineAndAtItsFirstAction) {
    ReconnectDesk desk(server_->uri());
    ASSERT_NE(desk.dm->changeFeed(), nullptr);
    desk.dm->setReconnectPauses(0, 0); // retried by hand only
    ASSERT_TRUE(server_->run(u"stop-keep"_s));
    EXPECT_TRUE(waitFor([&] { return desk.dm->isConnectionLost(); }));
    EXPECT_TRUE(desk.statusTexts.last().startsWith(u"НЕТ СВЯЗИ С СЕРВЕРОМ БАЗЫ ДАННЫХ"_s));
    EXPECT_TRUE(desk.dialogs.messages().isEmpty());

    EXPECT_FALSE(desk.act([&] { desk.dm->ADOTBaza.refresh(); }));
    EXPECT_FALSE(desk.act([&] { desk.dm->ADOTSprGroup.refresh(); }));
    const QString lostText = faultMessage(CommonFault::ConnectionLost, desk.dm->ADOConnection()->target());
    EXPECT_EQ(desk.dialogs.messages(), QStringList{lostText});

    ASSERT_TRUE(server_->run(u"start-keep"_s));
    EXPECT_TRUE(desk.dm->retryConnection());
    EXPECT_TRUE(desk.act([&] { desk.dm->ADOTBaza.refresh(); }));
}

// A server that stays away longer than the first few attempts: the desks
// keep trying, the pause doubling up to its limit and staying there, and
// both are back without a click once the server is.
TEST_F(DMAutoReconnect, DesksKeepTryingThroughALongOutageAndComeBackByThemselves) {
    ReconnectDesk first(server_->uri());
    ReconnectDesk second(server_->uri());
    ASSERT_TRUE(first.dm->isConnected() && second.dm->isConnected());
    // The program's pauses scaled down a hundredfold: 0.5 s to 30 s there.
    first.dm->setReconnectPauses(5, 300);
    second.dm->setReconnectPauses(5, 300);
    QSignalSpy pauses(first.dm.get(), &TDMA::reconnectScheduled);
    QSignalSpy pausesSecond(second.dm.get(), &TDMA::reconnectScheduled);

    ASSERT_TRUE(server_->run(u"stop-keep"_s));
    EXPECT_FALSE(first.act([&] { first.dm->ADOTBaza.refresh(); }));
    EXPECT_TRUE(waitFor([&] { return second.dm->isConnectionLost(); })); // its change feed tells it
    // Well past the five attempts after which the desks used to give up,
    // and several at the longest pause.
    EXPECT_TRUE(waitFor([&] { return pauses.count() >= 12 && pausesSecond.count() >= 12; }, 60'000));
    std::vector<int> seen;
    for (const QList<QVariant> &call : pauses)
        seen.push_back(call.at(0).toInt());
    const std::vector<int> growing{5, 10, 20, 40, 80, 160, 300, 300, 300};
    ASSERT_GE(seen.size(), growing.size());
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + static_cast<long>(growing.size())), growing);
    EXPECT_TRUE(std::all_of(seen.begin() + static_cast<long>(growing.size()), seen.end(),
                            [](int pause) { return pause == 300; }));
    EXPECT_TRUE(first.statusTexts.last().startsWith(u"НЕТ СВЯЗИ С СЕРВЕРОМ БАЗЫ ДАННЫХ"_s));
    EXPECT_TRUE(first.statusTexts.last().contains(u"«Повторить»"_s));

    ASSERT_TRUE(server_->run(u"start-keep"_s));
    EXPECT_TRUE(waitFor([&] { return !first.dm->isConnectionLost() && !second.dm->isConnectionLost(); }));
    EXPECT_TRUE(first.statusTexts.last().startsWith(u"Связь с сервером восстановлена"_s));
    EXPECT_TRUE(second.statusTexts.last().startsWith(u"Связь с сервером восстановлена"_s));
    EXPECT_EQ(first.dialogs.messages().size(), 1); // the loss, told once
    EXPECT_TRUE(second.dialogs.messages().isEmpty());
    EXPECT_TRUE(first.act([&] { first.dm->ADOTBaza.refresh(); }));
    EXPECT_TRUE(second.act([&] { second.dm->ADOTBaza.refresh(); }));
}

// A save the outage refuses is said above the window that asked, whatever
// the status line said before, and the typing stays; the settings dialog,
// whose close writes, can still be closed without writing.
TEST_F(DMAutoReconnect, ASaveInAnOutageIsSaidAboveItsWindowAndHoldsNoWindowOpen) {
    {
        const auto db = openDatabase(server_->uri(), {}, OpenMode::OpenExisting);
        db->execute(u"DELETE FROM Firm"_s);
        db->execute(u"INSERT INTO Firm (Name, KodShop) VALUES ('ООО \"Лорвена\"', '0042')"_s);
    }
    test::SaveDesk desk(server_->uri());
    ASSERT_TRUE(desk.dm->isConnected());
    desk.dm->setReconnectPauses(0, 0); // retried by hand only
    const Value id = desk.dm->ADOTBaza.value(u"IDBaza"_s);
    desk.openDocument(id.toInt());
    QLineEdit *buyer = desk.ui().party(Party::Buyer).surname;
    buyer->setFocus();
    buyer->selectAll();
    test::typeKeys(buyer, u"Кузнецов"_s);

    TFOptions::Context context;
    context.dataModule = desk.dm.get();
    TFOptions options(desk.dialogs, context);
    options.show();
    QApplication::setActiveWindow(&options);
    auto *smtp = options.findChild<QLineEdit *>(u"Edit3"_s);
    smtp->setFocus();
    smtp->selectAll();
    QTest::keyClicks(smtp, u"smtp.outage:25"_s);

    ASSERT_TRUE(server_->run(u"stop-keep"_s));
    EXPECT_TRUE(waitFor([&] { return desk.dm->isConnectionLost(); })); // the change feed tells it
    desk.dialogs.clearCalls();

    QApplication::setActiveWindow(desk.editor.get());
    desk.closeSaving();
    EXPECT_TRUE(desk.editor->isVisible());
    ASSERT_EQ(desk.dialogs.calls().size(), 2U);
    const ScriptedDialogService::Call &refusal = desk.dialogs.calls().back();
    EXPECT_TRUE(refusal.text.startsWith(u"Данные не записаны. "_s)) << refusal.text.toStdString();
    EXPECT_EQ(refusal.parent, desk.editor.get());
    EXPECT_EQ(buyer->text(), u"Кузнецов"_s);

    // The settings: stay to try again, then leave without writing.
    const auto clickClose = [&options] {
        options.findChild<QDialogButtonBox *>()->buttons()[0]->click();
    };
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        desk.dialogs.clearCalls();
        desk.dialogs.queueAnswer(answer);
        clickClose();
        ASSERT_EQ(desk.dialogs.calls().size(), 1U);
        EXPECT_TRUE(desk.dialogs.calls().front().text.startsWith(u"Настройки не записаны. "_s));
        EXPECT_TRUE(desk.dialogs.calls().front().text.endsWith(u"Закрыть окно без записи настроек?"_s));
        EXPECT_EQ(desk.dialogs.calls().front().parent, &options);
        EXPECT_EQ(options.isVisible(), answer == Answer::No);
    }
    EXPECT_EQ(desk.dm->ADOTConfig.state(), DataSetState::Browse);

    // Back online, the same close stores what was typed.
    ASSERT_TRUE(server_->run(u"start-keep"_s));
    ASSERT_TRUE(desk.dm->retryConnection());
    desk.dialogs.clearCalls();
    desk.closeSaving();
    EXPECT_FALSE(desk.editor->isVisible()) << desk.dialogs.messages().join(u'|').toStdString();
    const auto db = openDatabase(server_->uri(), {}, OpenMode::OpenExisting);
    const ResultSet stored = db->query(u"SELECT FIOPokup FROM Baza WHERE IDBaza = :ID"_s, {{u"ID"_s, id}});
    EXPECT_EQ(stored.rows.at(0).at(0), Value(u"Кузнецов"_s));
    desk.dialogs.expectAllConsumed();
}

TEST_F(DMAutoReconnect, ARefusedLoginIsToldInRussian) {
    // A user who must give a password, and one the server does not know.
    {
        const auto db = openDatabase(server_->uri(), {}, OpenMode::OpenExisting);
        db->execute(u"CREATE USER desk2 WITH PASSWORD 'right-one'"_s);
    }
    QFile hba(server_->dir() + u"/data/pg_hba.conf"_s);
    ASSERT_TRUE(hba.open(QIODevice::ReadOnly));
    const QByteArray rules = hba.readAll();
    hba.close();
    ASSERT_TRUE(hba.open(QIODevice::WriteOnly | QIODevice::Truncate));
    hba.write("local all desk2 scram-sha-256\n" + rules);
    hba.close();
    openDatabase(server_->uri(), {}, OpenMode::OpenExisting)->query(u"SELECT pg_reload_conf() AS R"_s);

    struct Case {
        const char *name;
        QString uri;
        const char *detail;
    };
    const Case cases[] = {
        {"no password", server_->uri(u"desk2"_s), "no password supplied"},
        {"wrong password", server_->uri(u"desk2"_s) + u"&password=wrong-one"_s,
         "password authentication failed"},
        {"unknown user", server_->uri(u"nobody"_s), "\"nobody\" does not exist"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("PGPASSFILE", "/nonexistent"); // no stored password helps
        try {
            openDatabase(c.uri, {}, OpenMode::OpenExisting);
            ADD_FAILURE() << "admitted";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.kind(), DatabaseError::Kind::AccessDenied);
            EXPECT_EQ(e.userMessage(),
                      faultMessage(CommonFault::LoginRefused, postgresUriWithoutPassword(c.uri)));
            EXPECT_FALSE(e.userMessage().contains(u"wrong-one"_s));
            EXPECT_TRUE(e.detail().contains(QString::fromUtf8(c.detail))) << e.detail().toStdString();
        }
    }
}

} // namespace
} // namespace mv
