#include "platform/ui/RussianLocale.h"

#include <QApplication>

#include <gtest/gtest.h>

// Every test program runs with a QApplication (offscreen under ctest), so
// window tests and plain tests share one main; like the program, in Russian
// whatever the machine's locale is.
int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mv::installRussian(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
