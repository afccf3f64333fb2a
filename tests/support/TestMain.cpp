#include "platform/ui/RussianLocale.h"
#include "support/ModalDialogs.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// A dialog action scripted by a test but never run fails that test, and
// does not reach into the next one.
class PendingModalCheck : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override {
        const int pending = mv::test::dropPendingModalActions();
        EXPECT_EQ(pending, 0) << "a dialog action waited for a modal dialog that was never shown";
    }
};

} // namespace

// Every test program runs with a QApplication (offscreen under ctest), so
// window tests and plain tests share one main; like the program, in Russian
// whatever the machine's locale is.
int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mv::installRussian(app);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PendingModalCheck);
    return RUN_ALL_TESTS();
}
