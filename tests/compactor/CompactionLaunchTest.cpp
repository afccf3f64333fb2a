// "Сжатие данных" in the main window: the exit question, then the compactor
// started in the data folder without waiting.
#include "shell/ZastavU.h"

#include "support/ProgramFolder.h"
#include "support/ScriptedDialogService.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

struct Started {
    QString program;
    QStringList arguments;
    QString workingDirectory;
};

TEST(CompactionLaunch, StartsTheCompactorOnlyWhenTheProgramEnds) {
    const QString question = u"Вы хотите выйти из программы ?"_s;
    for (const bool yes : {true, false}) {
        test::ProgramFolder folder(test::ProgramFolder::Content::Empty);
        ScriptedDialogService dialogs;
        TZastav zastav(dialogs, [&folder] { return folder.dataIni(); });
        std::vector<Started> started;
        zastav.setProcessStarter(
            [&](const QString &program, const QStringList &arguments, const QString &dir) {
                started.push_back({program, arguments, dir});
            });
        zastav.show();
        dialogs.queueAnswer(yes ? DialogService::Answer::Yes : DialogService::Answer::No, question);
        zastav.trigger(TZastav::Command::Compact);
        dialogs.expectAllConsumed();
        if (!yes) {
            EXPECT_TRUE(started.empty());
            EXPECT_TRUE(zastav.isVisible());
            continue;
        }
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].program, QDir(QCoreApplication::applicationDirPath()).filePath(u"zimbrel"_s));
        EXPECT_EQ(started[0].arguments, QStringList{u"morvalis.mde "_s});
        EXPECT_EQ(QDir(started[0].workingDirectory).canonicalPath(), QDir(folder.dataDir()).canonicalPath());
        EXPECT_FALSE(zastav.isVisible());
    }
}

} // namespace
} // namespace mv
