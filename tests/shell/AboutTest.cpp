/*
 * Checks the About window built from version information and maker details. Creation fills the
 * labels from the running test program's version record, and a read error reaches the caller as
 * VersionInfoError while the label keeps its design text. Each showing scrolls the credit text
 * once, then swaps it for the contacts panel. The fixture records the URLs that clicks would open
 * instead of launching the desktop, and it drives the scroller step by step rather than waiting on
 * a timer.
 */
#include "shell/About.h"

#include "shell/AboutWidgets.h"
#include "shell/VerInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// Runs with the version strings this test program carries (VerInfoTest.cpp).
class AboutWindow : public ::testing::Test {
protected:
    // The URL opener is replaced: each click appends its URL to opened_ and reports success.
    AboutWindow() : about_(verInfo_, details()) {
        about_.setUrlOpener([this](const QUrl &url) {
            opened_.append(url);
            return true;
        });
    }
    static MakerDetails details() {
        return {u"Лорвена"_s,
                u"3"_s,
                u"www.maker.example"_s,
                u"office@maker.example"_s,
                u"+7 (495) 000-11-22, 000-11-23"_s,
                u"Все права защищены."_s};
    }
    // Calls advance ScrollSteps times, which takes the scroller to its end without a timer.
    void finishScrolling() {
        for (int step = 0; step < TFAbout::ScrollSteps; ++step)
            about_.ScrollText->advance();
    }

    TFVerInfo verInfo_;
    TFAbout about_;
    QList<QUrl> opened_;
};

TEST_F(AboutWindow, CreationShowsTheVersionOfTheProgramFile) {
    about_.FormCreate();
    // FormCreate without an argument reads the running program file.
    EXPECT_EQ(verInfo_.Filename(), QCoreApplication::applicationFilePath());
    EXPECT_EQ(about_.LVersion->text(), u"Версия 9.8.7\r\n(9.8.7.65)"_s);
    EXPECT_EQ(about_.LEdition->text(), u"Лорвена"_s);
    EXPECT_EQ(about_.LMajorVersion->text(), u"3"_s);
    EXPECT_EQ(about_.LWeb->text(), u"www.maker.example"_s);
    EXPECT_EQ(about_.LEmail->text(), u"office@maker.example"_s);
    EXPECT_EQ(about_.ScrollText->lines().size(), 19);
    EXPECT_EQ(about_.ScrollText->lines().at(1), u"\"Лорвена 3\""_s);
    EXPECT_EQ(about_.windowTitle(), u"О программе"_s);
    EXPECT_TRUE(about_.isModal());
}

TEST_F(AboutWindow, ReadErrorReachesTheCallerAndKeepsTheDesignText) {
    const QString designText = about_.LVersion->text();
    // A system binary without a version record and a path that does not exist give two different
    // error details.
    const QString system = QFileInfo::exists(u"/bin/true"_s) ? u"/bin/true"_s : u"/usr/bin/true"_s;
    const QString missing = QDir::temp().filePath(u"morvalis-no-such-program"_s);
    const struct {
        QString file;
        QString message;
    } cases[] = {
        {system, u"Invalid version info record in file "_s + system},
        {missing, u"File not found: "_s + missing},
    };
    for (const auto &c : cases) {
        try {
            about_.FormCreate(c.file);
            ADD_FAILURE() << "no error for " << c.file.toStdString();
        } catch (const VersionInfoError &e) {
            EXPECT_EQ(e.detail(), c.message);
        }
        // After each failure, the version label still shows the text it had before FormCreate.
        EXPECT_EQ(about_.LVersion->text(), designText);
    }
}

TEST_F(AboutWindow, EveryShowingScrollsOnceThenShowsTheContacts) {
    about_.FormCreate();
    // Two showings check that each show restarts scrolling at position 0 with the contacts hidden.
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        about_.show();
        EXPECT_TRUE(about_.ScrollText->isRunning());
        EXPECT_EQ(about_.ScrollText->position(), 0);
        EXPECT_TRUE(about_.ScrollText->isVisible());
        EXPECT_FALSE(about_.PContacts->isVisible());

        finishScrolling();
        EXPECT_FALSE(about_.ScrollText->isRunning());
        EXPECT_FALSE(about_.ScrollText->isVisible());
        EXPECT_TRUE(about_.PContacts->isVisible());
        about_.hide();
    }
    // Closed half-way, the text does not go on scrolling unseen.
    about_.show();
    about_.ScrollText->advance();
    about_.hide();
    EXPECT_FALSE(about_.ScrollText->isRunning());
}

TEST_F(AboutWindow, AddressesOpenThroughTheDesktop) {
    about_.show();
    EXPECT_EQ(about_.LWeb->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(about_.LWeb, Qt::LeftButton);
    QTest::mouseClick(about_.LEmail, Qt::LeftButton);
    ASSERT_EQ(opened_.size(), 2);
    EXPECT_EQ(opened_[0], QUrl(u"http://www.maker.example"_s));
    EXPECT_EQ(opened_[1], QUrl(u"mailto:office@maker.example"_s));
}

TEST_F(AboutWindow, FixedSizeAndDiagonalGradient) {
    about_.FormCreate();
    about_.show();
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(about_.minimumSize(), about_.maximumSize());
    finishScrolling();
    const QImage image = about_.grab().toImage();
    // When the variable is set, a screenshot is saved for inspection. The checks do not depend on
    // it.
    if (const QString dir = qEnvironmentVariable("MORVALIS_SCREENSHOT_DIR"); !dir.isEmpty())
        image.save(QDir(dir).filePath(u"About.png"_s));

    // The gradient runs from 6307874 at the top-left to 13487565 at the
    // bottom-right (Windows colour references, 0x00BBGGRR).
    auto *gradient = about_.findChild<QWidget *>(u"PGradient"_s);
    ASSERT_NE(gradient, nullptr);
    const QImage panel = gradient->grab().toImage();
    EXPECT_EQ(QColor(panel.pixel(0, 0)), QColor(0x22, 0x40, 0x60));
    EXPECT_EQ(QColor(panel.pixel(panel.width() - 1, panel.height() - 1)), QColor(0xCD, 0xCD, 0xCD));
}

} // namespace
} // namespace mv
