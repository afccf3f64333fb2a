// A server URI holding a password: the program connects with it, but shows
// and logs the URI without it.

#include "database/DMAuto.h"
#include "database/NewDatabase.h"
#include "platform/storage/PostgresUri.h"
#include "platform/system/IniFile.h"
#include "shell/Options.h"
#include "shell/OptionsRules.h"
#include "shell/Startup.h"
#include "shell/ZastavU.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogService.h"
#include "support/TestDatabases.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// Every text a user can read in `root` and its children.
QStringList textsOf(const QWidget &root) {
    QList<const QWidget *> widgets{&root};
    for (const QWidget *child : root.findChildren<QWidget *>())
        widgets << child;
    QStringList texts;
    for (const QWidget *w : widgets) {
        texts << w->windowTitle() << w->toolTip() << w->statusTip() << w->whatsThis();
        if (const auto *label = qobject_cast<const QLabel *>(w))
            texts << label->text();
        if (const auto *edit = qobject_cast<const QLineEdit *>(w))
            texts << edit->text() << edit->placeholderText();
        if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            texts << button->text();
        if (const auto *group = qobject_cast<const QGroupBox *>(w))
            texts << group->title();
        if (const auto *bar = qobject_cast<const QStatusBar *>(w))
            texts << bar->currentMessage();
        if (const auto *combo = qobject_cast<const QComboBox *>(w))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        if (const auto *tabs = qobject_cast<const QTabWidget *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        if (const auto *tree = qobject_cast<const QTreeWidget *>(w))
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                for (int c = 0; c < tree->columnCount(); ++c)
                    texts << tree->topLevelItem(i)->text(c);
    }
    texts.removeAll(QString());
    return texts;
}

QStringList logLines;
void recordLog(QtMsgType, const QMessageLogContext &, const QString &message) {
    logLines << message;
}

// The password in the user information, as a query item, and
// percent-encoded (the decoded form must not show either).
struct UriForm {
    const char *name;
    QString (*withPassword)(const QString &uri);
};

QString inUserInformation(const QString &uri) {
    return QString(uri).replace(u"postgresql://"_s, u"postgresql://postgres:Sekret-Wort-42@"_s);
}
QString asQueryItem(const QString &uri) {
    return uri + u"&password=Sekret-Wort-42"_s;
}
QString percentEncoded(const QString &uri) {
    return QString(uri).replace(u"postgresql://"_s, u"postgresql://postgres:Sekret%2DWort%2D42@"_s);
}

const UriForm Forms[] = {
    {"user information", &inUserInformation},
    {"query item", &asQueryItem},
    {"percent-encoded", &percentEncoded},
};

class PasswordOnScreen : public ::testing::TestWithParam<UriForm> {
protected:
    void SetUp() override {
        logLines.clear();
        previousHandler_ = qInstallMessageHandler(&recordLog);
        dialogs_.setAcknowledgeSingleButtonBoxes(true);
    }
    void TearDown() override { qInstallMessageHandler(previousHandler_); }

    // Starts the program on the database Data.ini names; false when it is
    // already running.
    bool start(const QString &target) {
        IniFile(folder_.dataIni()).writeString(u"path"_s, u"baza"_s, target);
        Startup::Settings settings;
        settings.programDir = folder_.path();
        settings.password = [] {
            return QString::fromUtf16(test::TestPassword);
        };
        settings.splashPause = {};
        static int counter = 0;
        settings.instanceName =
            u"MorvalisPasswordTest-%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(++counter);
        startup_ = std::make_unique<Startup>(dialogs_, settings);
        const bool created = startup_->create();
        startup_->zastav().show();
        return created;
    }

    // Everything shown or logged so far that holds a part of the password.
    QStringList leaks(const QStringList &texts) const {
        QStringList found;
        for (const QString &text : texts + dialogs_.messages() + logLines)
            if (text.contains(u"Sekret"_s))
                found << text;
        return found;
    }

    test::ProgramFolder folder_{test::ProgramFolder::Content::Empty};
    ScriptedDialogService dialogs_;
    std::unique_ptr<Startup> startup_;
    QtMessageHandler previousHandler_ = nullptr;
};

TEST_P(PasswordOnScreen, TheMainWindowAndTheSettingsShowTheUriWithoutIt) {
    test::ScratchDatabase server(test::Engine::PostgreSQL);
    createCurrentSchema(*server.open());
    const QString target = GetParam().withPassword(server.target());
    ASSERT_TRUE(start(target)) << dialogs_.messages().join(u'|').toStdString();
    ASSERT_TRUE(startup_->dataModule().isConnected());
    const QStringList window = textsOf(startup_->zastav());
    EXPECT_TRUE(window.contains(u"Путь к базе данных: "_s + shownTarget(target)))
        << window.join(u'|').toStdString();

    TFOptions &options = startup_->options();
    options.show();
    options.pages()->setCurrentWidget(options.databasePage());
    QApplication::processEvents();
    EXPECT_EQ(options.databasePathEdit()->text(), shownTarget(target));
    const auto *hint = options.findChild<QLabel *>(u"PasswordHint"_s);
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->text().contains(u"~/.pgpass"_s));
    EXPECT_TRUE(hint->isVisible());
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width())) << "the hint is cut";
    const QString shots = qEnvironmentVariable("MORVALIS_SHOTS_DIR");
    if (!shots.isEmpty())
        options.grab().save(QDir(shots).filePath(u"options-database-page.png"_s));

    // Remembering the unchanged box keeps the password Data.ini holds.
    options.findChild<QAbstractButton *>(u"SpeedButton1"_s)->click();
    EXPECT_EQ(IniFile(folder_.dataIni()).readString(u"path"_s, u"baza"_s, QString()), target);

    const QStringList found = leaks(window + textsOf(options));
    EXPECT_TRUE(found.isEmpty()) << found.join(u'|').toStdString();
    options.done(QDialog::Rejected);
}

TEST_P(PasswordOnScreen, AFailingOpenNamesTheServerWithoutIt) {
    const QString missing = GetParam().withPassword(
        QString(test::testServerUri()).replace(u":///postgres?"_s, u":///no_such_db?"_s));
    start(missing);
    EXPECT_FALSE(startup_->dataModule().isConnected());
    EXPECT_FALSE(dialogs_.messages().isEmpty());
    const QStringList found = leaks(textsOf(startup_->zastav()));
    EXPECT_TRUE(found.isEmpty()) << found.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Forms, PasswordOnScreen, ::testing::ValuesIn(Forms),
                         [](const ::testing::TestParamInfo<UriForm> &info) {
                             QString name = QString::fromLatin1(info.param.name);
                             name.remove(u' ').remove(u'-');
                             return name.toStdString();
                         });

// The box shows a server URI without its password; remembering it as shown
// keeps the stored password, any change stores what the box says.
TEST(OptionsRules, RememberingThePathKeepsAPasswordTheBoxDoesNotShow) {
    const QString stored = u"postgresql://kassa:geheim@db.local/auto?sslmode=require"_s;
    const struct {
        QString shown;
        QString stored;
        QString expected;
    } cases[] = {
        {u"postgresql://kassa@db.local/auto?sslmode=require"_s, stored, stored},
        {u"postgresql://kassa@db.other/auto?sslmode=require"_s, stored,
         u"postgresql://kassa@db.other/auto?sslmode=require"_s},
        {u"/data/Morvalis.mde"_s, stored, u"/data/Morvalis.mde"_s},
        {u"/data/new.mde"_s, u"/data/Morvalis.mde"_s, u"/data/new.mde"_s},
        {u"postgresql://kassa:neu@db.local/auto"_s, stored, u"postgresql://kassa:neu@db.local/auto"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pathToRemember(c.shown, c.stored), c.expected) << c.shown.toStdString();
}

} // namespace
} // namespace mv
