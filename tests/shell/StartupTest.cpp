/*
 * Runs the startup sequence end to end against throwaway program folders, with a
 * ScriptedDialogService recording every question and error in place of real message boxes. Each
 * StartupFlow test builds a fresh Startup through makeStartup, calls create() and then inspects
 * what the main window ended up with: the connection state, the status text and which commands are
 * enabled. Queued answers are given together with the question text they belong to, and
 * expectAllConsumed checks that they were used. The MainWindow tests build a TZastav directly over
 * an empty folder and write its Data.ini themselves, covering the colour, the exit question and
 * the elapsed counter.
 */
#include "shell/Startup.h"

#include "database/DMAuto.h"
#include "goods/BazaMat.h"
#include "goods/SPOSklad.h"
#include "platform/system/IniFile.h"
#include "printing/SPO.h"
#include "reporting_file/ExportLayout.h"
#include "shell/Options.h"
#include "shell/ZastavU.h"
#include "support/ModalDialogs.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogService.h"
#include "support/TestDatabases.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::ProgramFolder;

// The exact question create() asks when the folder holds no database; the tests that queue an
// answer for it pass this text, so it must track the wording Startup uses.
const QString DatabaseNotFoundQuestion = u"База данных не найдена.\n\r\n\rХотите найти ее самостоятельно?"_s;

class StartupFlow : public ::testing::Test {
protected:
    using Command = TZastav::Command;

    // The settings point programDir at the test folder, take the password from the test databases
    // and empty splashPause so create() does not wait. The instance name joins the process id with
    // a counter that rises on every call, so no two Startups in one run share a name;
    // ASecondInstanceStopsBeforeAnyWindow shows that a shared name makes the second create() fail.
    std::unique_ptr<Startup> makeStartup(const ProgramFolder &folder) {
        // Static, so it keeps counting across every test of the process rather than restarting per
        // fixture.
        static int counter = 0;
        Startup::Settings settings;
        settings.programDir = folder.path();
        settings.password = [] {
            return QString::fromUtf16(test::TestPassword);
        };
        settings.splashPause = {};
        settings.instanceName =
            u"MorvalisTest-%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(++counter);
        return std::make_unique<Startup>(dialogs_, settings);
    }

    // Shared by every Startup made in one test, so its recorded calls and queued answers span all
    // of them.
    ScriptedDialogService dialogs_;
};

TEST_F(StartupFlow, FoundDatabaseOpensQuietlyAndEnablesWhatExists) {
    ProgramFolder folder;
    auto startup = makeStartup(folder);
    ASSERT_TRUE(startup->create());

    // On failure, every message shown is joined with '|', which makes any unexpected dialog
    // visible in the output.
    EXPECT_TRUE(dialogs_.calls().empty()) << dialogs_.messages().join(u'|').toStdString();
    EXPECT_TRUE(startup->dataModule().isConnected());
    EXPECT_NE(startup->goodsOutputDocuments(), nullptr);
    // No display name: it would be appended to every window's caption.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(startup->zastav().statusText(), u"Путь к базе данных: "_s + startup->dataModule().DbPath());
    const TZastav &zastav = startup->zastav();
    // The full set of commands a connected startup enables; the loop below checks that every other
    // command in commands() stays disabled, so a newly enabled command has to be added here.
    const std::vector<Command> enabled = {Command::Settings,
                                          Command::Calculator,
                                          Command::Calendar,
                                          Command::About,
                                          Command::Exit,
                                          Command::DocumentRegister,
                                          Command::Organisation,
                                          Command::Departments,
                                          Command::VehicleMakes,
                                          Command::Manufacturers,
                                          Command::Units,
                                          Command::Texts,
                                          Command::IdentityDocuments,
                                          Command::VehicleCategories,
                                          Command::Colours,
                                          Command::NewDocument,
                                          Command::Clients,
                                          Command::OutputDocuments,
                                          Command::Compact,
                                          Command::BlanksReceived,
                                          Command::BlanksRemaining,
                                          Command::Currencies,
                                          Command::BackUp,
                                          Command::Restore,
                                          Command::Warehouse};
    for (const Command command : enabled)
        EXPECT_TRUE(zastav.isCommandEnabled(command)) << zastav.commandObjectName(command).toStdString();
    // Windows that do not exist yet keep their commands disabled.
    for (const Command command : zastav.commands()) {
        if (std::find(enabled.begin(), enabled.end(), command) == enabled.end()) {
            EXPECT_FALSE(zastav.isCommandEnabled(command)) << zastav.commandObjectName(command).toStdString();
        }
    }
}

TEST_F(StartupFlow, TheGoodsRegisterReachesItsOutputDocumentsAndPrintOuts) {
    ProgramFolder folder;
    auto startup = makeStartup(folder);
    ASSERT_TRUE(startup->create());
    TFBazaMat *goods = startup->goodsRegister();
    ASSERT_NE(goods, nullptr);
    ASSERT_NE(startup->goodsOutputDocuments(), nullptr);

    bool shown = false;
    // onNextModal runs this on the next modal dialog; it records whether that dialog is the goods
    // output documents window and rejects it, so the emit below returns.
    test::onNextModal([&](QDialog &dialog) {
        shown = &dialog == startup->goodsOutputDocuments();
        dialog.reject();
    });
    // The signal is emitted directly rather than through a click, which tests only the connection
    // Startup made between the two windows.
    Q_EMIT goods->documentsRequested();
    EXPECT_TRUE(shown);

    // The panel's document is empty: the waybill and the receipt copy say so.
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    // With single-button boxes acknowledged by the scripted service, each request adds one
    // message, so messages() holds exactly two entries in emit order.
    Q_EMIT goods->nakladRequested(u"1"_s, u"01.12.2026"_s);
    Q_EMIT goods->copyCheckRequested(u"1"_s, u"01.12.2026"_s);
    EXPECT_EQ(dialogs_.messages(), QStringList({u"В документе отсутвует номенклатура"_s,
                                                u"В документе отсутвует номенклатура"_s}));
}

TEST_F(StartupFlow, TheSavedReportingFileLayoutAppliesFromTheStart) {
    ProgramFolder folder;
    // Each CRLF-ended line is split at '=' into a row, so "/01=KodShop" becomes the row {"/01",
    // "KodShop"}.
    folder.writeFile(u"Data/EXPFILE.CGF"_s, "/01=KodShop\r\n-=TranzitNo\r\n");
    auto startup = makeStartup(folder);
    ASSERT_TRUE(startup->create());
    EXPECT_EQ(startup->exportLayout().rows(),
              (std::vector<ExportLayoutRow>{{u"/01"_s, u"KodShop"_s}, {u"-"_s, u"TranzitNo"_s}}));
    // TFSPO is found as a child of the main window; its create button is enabled once a layout is
    // in place.
    const TFSPO *outputDocuments = startup->zastav().findChild<TFSPO *>();
    ASSERT_NE(outputDocuments, nullptr);
    EXPECT_TRUE(outputDocuments->createButton->isEnabled());

    // A second folder without EXPFILE.CGF falls back to the default rows, so the layout is read
    // per program folder.
    ProgramFolder without;
    auto other = makeStartup(without);
    ASSERT_TRUE(other->create());
    EXPECT_EQ(other->exportLayout().rows(), ExportLayout::defaultRows());
}

TEST_F(StartupFlow, MissingDatabaseAnsweredNoGoesOnWithoutIt) {
    ProgramFolder folder(ProgramFolder::Content::Empty);
    // Answering No makes create() carry on without a database; it still returns true.
    dialogs_.queueAnswer(DialogService::Answer::No, DatabaseNotFoundQuestion);
    auto startup = makeStartup(folder);
    ASSERT_TRUE(startup->create());

    EXPECT_FALSE(startup->dataModule().isConnected());
    EXPECT_EQ(startup->zastav().statusText(),
              u"БАЗА ДАННЫХ НЕ НАЙДЕНА ! Команды работы с данными недоступны: база данных не открыта"_s);
    // What needs the data stays disabled and does nothing; the rest works.
    const TZastav &zastav = startup->zastav();
    for (const Command command : {Command::NewDocument, Command::DocumentRegister, Command::Organisation,
                                  Command::Clients, Command::Colours})
        EXPECT_FALSE(zastav.isCommandEnabled(command)) << zastav.commandObjectName(command).toStdString();
    for (const Command command :
         {Command::Settings, Command::Calculator, Command::Calendar, Command::About, Command::Exit})
        EXPECT_TRUE(zastav.isCommandEnabled(command)) << zastav.commandObjectName(command).toStdString();
    // The only recorded call is the startup's own Yes/No question, so triggering a data command
    // while disconnected showed nothing at all.
    startup->zastav().trigger(Command::Organisation);
    ASSERT_EQ(dialogs_.calls().size(), 1u);
    EXPECT_EQ(dialogs_.calls()[0].kind, DialogService::Kind::Confirmation);
    EXPECT_EQ(dialogs_.calls()[0].buttons, DialogService::Buttons::YesNo);
    // Checks that the queued No was taken by the startup question.
    dialogs_.expectAllConsumed();
}

// Yes, then the user types the path on the database page, stores it and
// closes the dialog: the database opens without a restart.
TEST_F(StartupFlow, MissingDatabaseFoundThroughTheSettingsDialog) {
    ProgramFolder folder(ProgramFolder::Content::Empty);
    ProgramFolder elsewhere;
    const QString stored = elsewhere.databasePath();
    dialogs_.queueAnswer(DialogService::Answer::Yes, DatabaseNotFoundQuestion);

    bool sawDialog = false;
    // create() shows the settings dialog modally and blocks this thread, so a timer firing inside
    // that dialog's event loop has to act for the user.
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // Until TFOptions is the active modal widget the tick does nothing; the queued Yes answer
        // is given by the scripted service without a window.
        auto *options = qobject_cast<TFOptions *>(QApplication::activeModalWidget());
        if (!options)
            return;
        sawDialog = true;
        // Opened from the missing-database question, the dialog shows only the database page.
        EXPECT_EQ(options->pages()->count(), 1);
        options->databasePathEdit()->setText(stored);
        options->findChild<QToolButton *>(u"SpeedButton1"_s)->click();
        // The path was already stored by the button, so rejecting the dialog still keeps it and
        // the startup opens that database.
        options->reject();
    });
    driver.start();
    auto startup = makeStartup(folder);
    ASSERT_TRUE(startup->create());
    // Stopped right after create() so it cannot fire into a later test's dialogs.
    driver.stop();

    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(startup->dataModule().isConnected());
    EXPECT_EQ(startup->zastav().statusText(), u"Путь к базе данных: "_s + stored);
    // The stored path lands in the empty folder's Data.ini under section "path", key "baza", not
    // next to the database it points at.
    EXPECT_EQ(IniFile(folder.dataIni()).readString(u"path"_s, u"baza"_s), stored);
}

TEST_F(StartupFlow, FailuresAreShownAndStartUpGoesOn) {
    struct Case {
        const char *label;
        ProgramFolder::Content content;
        QByteArray databaseBytes;
    };
    // One case has no Data folder at all; the other has a database file of 8192 filler bytes that
    // cannot be opened.
    const Case cases[] = {
        {"missing data folder", ProgramFolder::Content::NoDataFolder, {}},
        {"damaged database", ProgramFolder::Content::Empty, QByteArray(8192, '\x17')},
    };
    for (const Case &c : cases) {
        ProgramFolder folder(c.content);
        if (!c.databaseBytes.isEmpty())
            folder.writeFile(u"Data/Morvalis.mde"_s, c.databaseBytes);
        // dialogs_ lives across both cases, so the calls of the previous case are cleared and
        // error boxes are acknowledged so create() does not block.
        dialogs_.clearCalls();
        dialogs_.setAcknowledgeSingleButtonBoxes(true);
        auto startup = makeStartup(folder);
        ASSERT_TRUE(startup->create()) << c.label;
        // Each failure gives exactly one error box and no missing-database question.
        ASSERT_EQ(dialogs_.calls().size(), 1u) << c.label;
        EXPECT_EQ(dialogs_.calls()[0].kind, DialogService::Kind::Error) << c.label;
        EXPECT_FALSE(startup->dataModule().isConnected()) << c.label;
        // The main window and the windows after the data module exist all the same.
        EXPECT_TRUE(startup->zastav().isCommandEnabled(Command::Calendar)) << c.label;
    }
}

TEST_F(StartupFlow, ASecondInstanceStopsBeforeAnyWindow) {
    ProgramFolder folder;
    Startup::Settings settings;
    settings.programDir = folder.path();
    settings.password = [] {
        return QString::fromUtf16(test::TestPassword);
    };
    settings.splashPause = {};
    settings.instanceName = u"MorvalisTest-%1-second"_s.arg(QCoreApplication::applicationPid());
    // Both Startups use the same settings, including the instance name; the first must stay alive
    // so the second sees it running and create() returns false.
    Startup first(dialogs_, settings);
    ASSERT_TRUE(first.create());
    Startup second(dialogs_, settings);
    EXPECT_FALSE(second.create());
}

class MainWindow : public ::testing::Test {
protected:
    // Declared before zastav_ so the folder and the dialog service exist when zastav_ is
    // constructed; zastav_ keeps using both.
    ProgramFolder folder_{ProgramFolder::Content::Empty};
    ScriptedDialogService dialogs_;
    // The window gets a function returning the Data.ini path, so it reads whatever file the test
    // writes before showing it.
    TZastav zastav_{dialogs_, [this] {
                        return folder_.dataIni();
                    }};
};

TEST_F(MainWindow, TakesTheDefaultColourWithoutSettings) {
    // Two cases: no Data.ini at all, and a Data.ini with no [Zastav] section; both give the
    // default colour, and the second run of FormShow on the same window resets the texts.
    for (const QByteArray &ini : {QByteArray(), QByteArray("[Other]\nColor=1\n")}) {
        if (!ini.isEmpty())
            folder_.writeFile(u"Data/Data.ini"_s, ini);
        zastav_.FormShow();
        EXPECT_EQ(colourReference(zastav_.backgroundColour()), DefaultZastavColour);
        EXPECT_TRUE(zastav_.dateLineText().startsWith(u"Сегодня "_s));
        EXPECT_EQ(zastav_.elapsedText(), u"00:00:00"_s);
    }
}

TEST_F(MainWindow, ANonIntegerColourSkipsTheRestOfTheShowStep) {
    // "cream" is not an integer, so reading the colour fails with one error box that names the
    // value.
    folder_.writeFile(u"Data/Data.ini"_s, "[Zastav]\nColor=cream\n");
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    zastav_.show();
    ASSERT_EQ(dialogs_.calls().size(), 1u);
    EXPECT_EQ(dialogs_.calls()[0].kind, DialogService::Kind::Error);
    EXPECT_TRUE(dialogs_.calls()[0].text.contains(u"cream"_s));
    // The date line keeps its initial text "Date", which shows the rest of the show step did not
    // run.
    EXPECT_EQ(zastav_.dateLineText(), u"Date"_s);
    // Closing without the question keeps teardown from asking the exit question with no answer
    // queued.
    zastav_.closeWithoutQuestion();
}

TEST_F(MainWindow, ClosingAsksAndOnlyYesSavesTheColour) {
    // Color=255 is a colour reference with red in its low byte, so the window starts red.
    folder_.writeFile(u"Data/Data.ini"_s, "[Zastav]\nColor=255\n");
    zastav_.show();
    EXPECT_EQ(zastav_.backgroundColour(), QColor(255, 0, 0));
    zastav_.setBackgroundColour(QColor(0, 0, 255));

    dialogs_.queueAnswer(DialogService::Answer::No, u"Вы хотите выйти из программы ?"_s);
    EXPECT_FALSE(zastav_.close());
    EXPECT_TRUE(zastav_.isVisible());
    // After No the window stays open and the file still holds the original 255.
    EXPECT_EQ(IniFile(folder_.dataIni()).readString(u"Zastav"_s, u"Color"_s), u"255"_s);

    dialogs_.queueAnswer(DialogService::Answer::Yes, u"Вы хотите выйти из программы ?"_s);
    EXPECT_TRUE(zastav_.close());
    // After Yes the blue window is saved as 0xFF0000: blue sits in the high byte of the reference.
    EXPECT_EQ(IniFile(folder_.dataIni()).readInt(u"Zastav"_s, u"Color"_s, 0), 0xFF0000);
    dialogs_.expectAllConsumed();
}

TEST_F(MainWindow, ElapsedTicksShowOnTheWindow) {
    zastav_.FormShow();
    // 61 ticks give 1 minute and 1 second; the next FormShow sets the count back to zero.
    for (int i = 0; i < 61; ++i)
        zastav_.ElapsedTimerTimer();
    EXPECT_EQ(zastav_.elapsedText(), u"00:01:01"_s);
    zastav_.FormShow();
    EXPECT_EQ(zastav_.elapsedText(), u"00:00:00"_s);
}

} // namespace
} // namespace mv
