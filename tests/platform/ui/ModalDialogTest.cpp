#include "platform/ui/ModalDialog.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// What the dialog looked like while it ran.
struct Seen {
    QWidget *parent = nullptr;
    bool onTop = false;
    bool visible = false;
};

Seen runAbove(QDialog &dialog, QWidget *opener) {
    Seen seen;
    QTimer::singleShot(0, &dialog, [&] {
        seen = {dialog.parentWidget(), dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                dialog.isVisible()};
        dialog.accept();
    });
    EXPECT_EQ(execAbove(dialog, opener), QDialog::Accepted);
    return seen;
}

TEST(ExecAbove, ADialogRunsAsAChildWindowOfItsOpenersWindowAndKeepsItOnTop) {
    QWidget register_(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    auto *button = new QWidget(&register_);
    QWidget plain;
    plain.show();

    // A dialog stays on top while any window of the program does, whoever
    // opened it: else the window that stays on top would hide it.
    const struct {
        const char *name;
        QWidget *opener;
        bool registerShown;
        QWidget *window;
        bool onTop;
    } cases[] = {
        {"from a widget of a window that stays on top", button, true, &register_, true},
        {"from an ordinary window while one stays on top", &plain, true, &plain, true},
        {"from an ordinary window, none staying on top", &plain, false, &plain, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        register_.setVisible(c.registerShown);
        QDialog dialog; // a top-level dialog of its own, as the directories are
        const Qt::WindowFlags flags = dialog.windowFlags();
        const Seen seen = runAbove(dialog, c.opener);
        EXPECT_EQ(seen.parent, c.window);
        EXPECT_EQ(seen.onTop, c.onTop);
        EXPECT_TRUE(seen.visible);
        // Afterwards it is its own window again.
        EXPECT_EQ(dialog.parentWidget(), nullptr);
        EXPECT_EQ(dialog.windowFlags(), flags);
    }
}

TEST(ExecAbove, ADialogOfTheOpenersOwnKeepsItsParentAndNestedDialogsChain) {
    QWidget register_(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    register_.show();
    QDialog chooser(&register_); // a member dialog of the window
    QDialog entry(&chooser);
    Seen nested;
    QTimer::singleShot(0, &chooser, [&] {
        nested = runAbove(entry, &chooser);
        chooser.accept();
    });
    execAbove(chooser, &register_);
    EXPECT_EQ(nested.parent, &chooser);
    EXPECT_TRUE(nested.onTop); // the chooser was on top while it ran
    EXPECT_EQ(chooser.parentWidget(), &register_);
    EXPECT_FALSE(chooser.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(ExecAbove, WithoutAnOpenerTheActiveWindowOwnsTheDialog) {
    QWidget window(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QDialog dialog;
    const Seen seen = runAbove(dialog, nullptr);
    EXPECT_EQ(seen.parent, &window);
    EXPECT_TRUE(seen.onTop);
}

TEST(ExecAbove, ADialogThatDeletesItselfOnCloseIsLeftAlone) {
    QWidget window;
    window.show();
    auto *dialog = new QDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QTimer::singleShot(0, dialog, [dialog] { dialog->accept(); });
    EXPECT_EQ(execAbove(*dialog, &window), QDialog::Accepted);
}

} // namespace
} // namespace mv
