/*
 * Checks under a real X window manager that modal dialogs are stacked above windows that stay on
 * top, and that they become the active window. rootProperty runs xprop on the root window and
 * windowIds pulls the hex ids out of its answer; stacking and activeWindow read the manager's
 * order and focus from those ids. waitFor keeps events flowing while it polls, because the manager
 * maps and restacks windows on its own schedule. whileModal arms a zero timer whose check runs
 * inside the modal loop of the dialog the next call opens, and closes that dialog so the call
 * returns.
 */
#include "platform/ui/ModalDialog.h"
#include "platform/ui/QtDialogService.h"
#include "shell/Options.h"
#include "shell/Startup.h"
#include "shell/ZastavU.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogService.h"
#include "support/TestDatabases.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

// These tests run under a real window manager (run-under-wm.sh starts
// Xvfb and openbox) and read the stacking order the way the manager keeps
// it: the root window's _NET_CLIENT_LIST_STACKING, bottom to top.

namespace mv {
namespace {

// xprop's answer for a property of the root window; empty on failure.
QString rootProperty(const QString &name) {
    // The wait is at most 5 s. A hung xprop is killed and then reaped, so no child process
    // outlives the call.
    QProcess xprop;
    xprop.start(u"xprop"_s, {u"-root"_s, name});
    if (!xprop.waitForFinished(5000)) {
        xprop.kill();
        xprop.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(xprop.readAllStandardOutput());
}

QList<WId> windowIds(const QString &property) {
    QList<WId> ids;
    static const QRegularExpression hex(u"0x[0-9a-fA-F]+"_s);
    // xprop prints the property name before '#' and the values after it. Each 0x hex number after
    // it is one window id, kept in the order listed.
    for (const QRegularExpressionMatch &m : hex.globalMatch(property.section(u'#', 1)))
        ids << static_cast<WId>(m.captured().toULongLong(nullptr, 16));
    return ids;
}

QList<WId> stacking() {
    return windowIds(rootProperty(u"_NET_CLIENT_LIST_STACKING"_s));
}

WId activeWindow() {
    const QList<WId> ids = windowIds(rootProperty(u"_NET_ACTIVE_WINDOW"_s));
    // Returns 0 when xprop fails or lists no active window.
    return ids.isEmpty() ? 0 : ids.front();
}

// Keeps the events flowing until `done` or 5 s have passed.
bool waitFor(const std::function<bool()> &done) {
    // Events are processed before each check so Qt sends its requests to the server and handles
    // the replies. The 50 ms sleep keeps xprop from running in a tight loop. The last check after
    // the deadline catches a condition met during the final sleep.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (done())
            return true;
        QThread::msleep(50);
    }
    return done();
}

// Whether the manager stacks every window of `lower` below `upper`.
bool stackedAbove(QWidget *upper, const QList<QWidget *> &lower) {
    const QList<WId> order = stacking();
    // The list runs bottom to top, so a higher index is higher in the stack. For example, with
    // [main, editor, dialog] the top index is 2, and main at 0 and editor at 1 are both below it,
    // so the result is true. A window the manager does not list yet makes the result false.
    const qsizetype top = order.indexOf(upper->winId());
    if (top < 0)
        return false;
    for (QWidget *w : lower) {
        const qsizetype i = order.indexOf(w->winId());
        if (i < 0 || i > top)
            return false;
    }
    return true;
}

// A window that stays on top, as the register and the client directory do.
class StayOnTopWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s) << "run me through run-under-wm.sh";
        window.setWindowTitle(u"Учёт справок-счетов"_s);
        window.setWindowFlag(Qt::WindowStaysOnTopHint);
        window.resize(800, 600);
        window.show();
        // SetUp waits until the manager lists the window, so no test compares against a window
        // that has not been mapped yet.
        ASSERT_TRUE(waitFor([this] { return stacking().contains(window.winId()); }));
    }
    // Runs `check` once the modal widget `modal()` is mapped by the manager,
    // then closes it.
    void whileModal(const std::function<void(QWidget &)> &check) {
        // A zero timer fires only once an event loop runs, which is the modal loop of the dialog
        // opened right after whileModal. The dialog is closed whether or not the check ran, so
        // that loop ends and the test goes on.
        QTimer::singleShot(0, qApp, [check] {
            QWidget *modal = nullptr;
            const bool up = waitFor([&] {
                modal = QApplication::activeModalWidget();
                return modal && stacking().contains(modal->winId());
            });
            EXPECT_TRUE(up) << "the dialog never reached the window manager";
            if (modal) {
                if (up)
                    check(*modal);
                modal->close();
            }
        });
    }
    QWidget window;
};

TEST_F(StayOnTopWindow, ADialogOpenedFromItIsStackedAboveItAndActive) {
    QDialog chooser; // a window of its own until it is opened
    chooser.setWindowTitle(u"Выбор отображаемых колонок"_s);
    bool checked = false;
    whileModal([&](QWidget &modal) {
        EXPECT_EQ(&modal, &chooser);
        EXPECT_TRUE(waitFor([&] { return stackedAbove(&chooser, {&window}); }));
        EXPECT_TRUE(waitFor([&] { return activeWindow() == chooser.winId(); }));
        checked = true;
    });
    // execAbove returns only after whileModal's timer has closed chooser, so checked proves the
    // check ran inside it.
    execAbove(chooser, &window);
    EXPECT_TRUE(checked);
}

TEST_F(StayOnTopWindow, ADialogOpenedFromADialogAboveItIsStackedOnTopOfBoth) {
    QDialog address;
    QDialog entry;
    bool checked = false;
    // This timer fires inside address's modal loop. From there entry opens above address, and
    // address is closed after entry returns, so the outer execAbove returns too.
    QTimer::singleShot(0, &address, [&] {
        whileModal([&](QWidget &modal) {
            EXPECT_EQ(&modal, &entry);
            EXPECT_TRUE(waitFor([&] { return stackedAbove(&entry, {&address, &window}); }));
            checked = true;
        });
        execAbove(entry, &address);
        address.close();
    });
    execAbove(address, &window);
    EXPECT_TRUE(checked);
}

TEST_F(StayOnTopWindow, MessageBoxesAndFileDialogsOfTheDialogServiceAreStackedAboveIt) {
    // Each case opens one kind of service dialog over the stay-on-top window. whileModal is armed
    // before each one, so its check runs inside that dialog's loop and then closes the dialog.
    QtDialogService dialogs(u"\"Лорвена\" - Тармелон"_s);
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"message box",
         [&] {
             dialogs.message(DialogService::Kind::Confirmation, u"Удалить?"_s, DialogService::Buttons::YesNo,
                             &window);
         }},
        {"open file",
         [&] {
             dialogs.openFileName(u"Открыть"_s, QDir::tempPath(), u"Все|*"_s, &window);
         }},
        {"save file",
         [&] {
             dialogs.saveFileName(u"Сохранить"_s, QDir::tempPath(), u"Все|*"_s, &window);
         }},
        {"colour",
         [&] {
             dialogs.chooseColour(Qt::white, &window);
         }},
    };
    for (const auto &[name, open] : cases) {
        SCOPED_TRACE(name);
        bool checked = false;
        whileModal([&](QWidget &modal) {
            // The service dialog is reached only through activeModalWidget, since the test holds
            // no pointer to it.
            EXPECT_TRUE(waitFor([&] { return stackedAbove(&modal, {&window}); }));
            checked = true;
        });
        open();
        EXPECT_TRUE(checked);
    }
}

// The program as it starts, with its real windows: the main window is an
// ordinary one; the document editor and the client directory stay on top.
TEST(ProgramWindows, ADialogOfTheMainWindowOpensAboveTheEditorAndTheClientDirectory) {
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s) << "run me through run-under-wm.sh";
    test::ProgramFolder folder;
    ScriptedDialogService dialogs;
    dialogs.setAcknowledgeSingleButtonBoxes(true);
    Startup::Settings settings;
    settings.programDir = folder.path();
    settings.password = [] {
        return QString::fromUtf16(test::TestPassword);
    };
    settings.splashPause = {};
    // The process id makes the instance name unique to this test run.
    settings.instanceName = u"MorvalisWmTest-%1"_s.arg(QCoreApplication::applicationPid());
    Startup startup(dialogs, settings);
    ASSERT_TRUE(startup.create());
    TZastav &main = startup.zastav();
    main.show();
    ASSERT_TRUE(waitFor([&] { return stacking().contains(main.winId()); }));

    // The commands as the menu gives them.
    const auto menuCommand = [&](TZastav::Command command) {
        // A command is a menu item or a button of the main window.
        const QString name = main.commandObjectName(command);
        // A command whose name matches an action is triggered, and one whose name matches a button
        // is clicked. A name found as neither fails the test without stopping it.
        if (auto *action = main.findChild<QAction *>(name))
            action->trigger();
        else if (auto *button = main.findChild<QAbstractButton *>(name))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            ADD_FAILURE() << "no command " << name.toStdString();
    };
    const auto shownWindow = [](const QString &name) -> QWidget * {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    };
    menuCommand(TZastav::Command::NewDocument);
    menuCommand(TZastav::Command::Clients);
    QWidget *editor = nullptr;
    QWidget *clients = nullptr;
    // The editor and the client directory are found by object name among the visible top-level
    // windows. The wait ends only when the directory, opened last, is stacked above both the
    // editor and the main window.
    ASSERT_TRUE(waitFor([&] {
        editor = shownWindow(u"FInsertSchet"_s);
        clients = shownWindow(u"FSprKlient"_s);
        return editor && clients && stackedAbove(clients, {editor, &main});
    }));

    bool checked = false;
    // Armed before the Settings command, so this zero timer runs inside the settings dialog's
    // modal loop, as whileModal's does.
    QTimer::singleShot(0, qApp, [&] {
        QWidget *modal = nullptr;
        const bool up = waitFor([&] {
            modal = QApplication::activeModalWidget();
            return modal && stacking().contains(modal->winId());
        });
        EXPECT_TRUE(up) << "the settings dialog never reached the window manager";
        if (!modal)
            return;
        EXPECT_EQ(modal, &startup.options());
        EXPECT_TRUE(waitFor([&] {
            return stackedAbove(modal, {clients, editor, &main});
        })) << "the settings dialog is hidden under a window that stays on top";
        EXPECT_TRUE(waitFor([&] { return activeWindow() == modal->winId(); }));
        checked = true;
        // Escape closes the dialog the way a user would. close() follows only if it is still the
        // modal widget, so the Settings command returns either way.
        QTest::keyClick(modal, Qt::Key_Escape);
        if (QApplication::activeModalWidget() == modal)
            modal->close();
    });
    menuCommand(TZastav::Command::Settings);
    EXPECT_TRUE(checked);
    editor->hide();
    clients->hide();
}

} // namespace
} // namespace mv
