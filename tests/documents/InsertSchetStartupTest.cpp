/*
 * Starts the whole program through Startup against a temporary program folder and a scripted
 * dialog service, then uses the editor and the register that startup creates. The test puts in one
 * Firm row and saves a new document. It then reopens that document from the register in change
 * mode and opens the client directory from the main window. Each window is found among the
 * application's top-level widgets, so all of them must exist once create() returns.
 */
#include "database/DMAuto.h"
#include "documents/Baza.h"
#include "documents/InsertSchet.h"
#include "documents/SprKlient.h"
#include "platform/data/DataSet.h"
#include "platform/ui/DateBox.h"
#include "shell/Startup.h"
#include "shell/ZastavU.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogService.h"
#include "support/TestDatabases.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// Returns the first top-level widget that qobject_cast accepts as W, or null when none matches; if
// several windows share a type, the order of QApplication::topLevelWidgets decides which one is
// returned.
template <typename W> W *topLevel() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<W *>(w))
            return found;
    return nullptr;
}

// The main window and the register open the editor and the client directory.
TEST(InsertSchetStartup, MainWindowAndRegisterOpenTheEditorInTheirModes) {
    test::ProgramFolder folder;
    ScriptedDialogService dialogs;
    Startup::Settings settings;
    settings.programDir = folder.path();
    settings.password = [] {
        return QString::fromUtf16(test::TestPassword);
    };
    settings.splashPause = {};
    // The process id makes the instance name differ between test processes that run at the same
    // time.
    settings.instanceName = u"MorvalisEditorTest-%1"_s.arg(QCoreApplication::applicationPid());
    {
        // Startup lives in an inner scope, so its windows and data module are destroyed before the
        // test function returns.
        Startup startup(dialogs, settings);
        ASSERT_TRUE(startup.create());
        // Startup must show no dialog at all; any messages are joined with '|' so the failure
        // output shows them.
        EXPECT_TRUE(dialogs.calls().empty()) << dialogs.messages().join(u'|').toStdString();
        auto *editor = topLevel<TFInsertSchet>();
        auto *register_ = topLevel<TFBaza>();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(register_, nullptr);

        // The Firm table is reduced to one row with shop code '7', and ADOTFirm is requeried so
        // that the data set sees it before the save reads the shop code.
        startup.dataModule().ADOCommand(u"DELETE FROM Firm"_s);
        startup.dataModule().ADOCommand(u"INSERT INTO Firm (Name, KodShop) VALUES ('ООО', '7')"_s);
        startup.dataModule().ADOTFirm.requery();

        startup.zastav().trigger(TZastav::Command::NewDocument);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->modeMarker(), 0);
        EXPECT_EQ(editor->windowTitle(), u"Ввод документов"_s);
        editor->widgets().documentNumber->setText(u"000041"_s);
        editor->widgets().seller.surname->setText(u"Петров"_s);
        editor->SaveSprSchet();
        // The editor is hidden here because the change-mode caption is only set when the window
        // opens from hidden.
        editor->hide();

        DataSet &baza = startup.dataModule().ADOTBaza;
        // Exactly one stored row, so the register's current document is the one just saved.
        ASSERT_EQ(baza.recordCount(), 1);
        register_->openCurrentDocument();
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->modeMarker(), 1);
        EXPECT_EQ(editor->windowTitle(), u"Изменение документов"_s);
        EXPECT_EQ(editor->widgets().seller.surname->text(), u"Петров"_s);
        EXPECT_EQ(editor->widgets().documentNumber->text(), u"000041"_s);
        editor->hide();

        startup.zastav().trigger(TZastav::Command::Clients);
        auto *clients = topLevel<TFSprKlient>();
        ASSERT_NE(clients, nullptr);
        EXPECT_TRUE(clients->isVisible());
        EXPECT_EQ(clients->windowTitle(), u"Справочник клиентов"_s);
        clients->hide();
    }
}

} // namespace
} // namespace mv
