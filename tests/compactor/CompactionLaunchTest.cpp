// "Сжатие данных" in the main window: the exit question, then the compactor
// started in the data folder without waiting.
#include "shell/ZastavU.h"

#include "shell/CompactorProgram.h"

#include "support/ProgramFolder.h"
#include "support/ScriptedDialogService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// One start request that the process starter recorded: the program, its arguments and the folder
// it was to run in.
struct Started {
    QString program;
    QStringList arguments;
    QString workingDirectory;
};

// Runs the compact command twice, once answering Yes and once No to the exit question. Only Yes
// may start the compactor, exactly once, and hide the window.
TEST(CompactionLaunch, StartsTheCompactorOnlyWhenTheProgramEnds) {
    const QString question = u"Вы хотите выйти из программы ?"_s;
    for (const bool yes : {true, false}) {
        test::ProgramFolder folder(test::ProgramFolder::Content::Empty);
        ScriptedDialogService dialogs;
        TZastav zastav(dialogs, [&folder] { return folder.dataIni(); });
        std::vector<Started> started;
        // The real process start is replaced by a recorder, so the test sees the request without
        // running anything.
        zastav.setProcessStarter(
            [&](const QString &program, const QStringList &arguments, const QString &dir) {
                started.push_back({program, arguments, dir});
            });
        zastav.show();
        // The answer is queued before the trigger. expectAllConsumed then proves the exit question
        // was actually asked.
        dialogs.queueAnswer(yes ? DialogService::Answer::Yes : DialogService::Answer::No, question);
        zastav.trigger(TZastav::Command::Compact);
        dialogs.expectAllConsumed();
        if (!yes) {
            EXPECT_TRUE(started.empty());
            EXPECT_TRUE(zastav.isVisible());
            continue;
        }
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].program,
                  compactorProgram(QCoreApplication::applicationDirPath(), installedProgramFolder()));
        EXPECT_EQ(QFileInfo(started[0].program).fileName(), u"zimbrel"_s);
        EXPECT_EQ(started[0].arguments, QStringList{u"morvalis.mde "_s});
        // Both folders are compared by canonical path, because the temporary data folder may be
        // reached through a symbolic link.
        EXPECT_EQ(QDir(started[0].workingDirectory).canonicalPath(), QDir(folder.dataDir()).canonicalPath());
        EXPECT_FALSE(zastav.isVisible());
    }
}

// The compactor is taken from beside the program, else from where the
// package installs programs, else from the search path; never from the data
// folder.
TEST(CompactionLaunch, FindsTheCompactorBesideTheProgramOrWhereItIsInstalled) {
    // Builds program, installed, path and empty folders, and a Data folder inside program. Every
    // case runs against this one tree.
    QTemporaryDir root;
    const QDir dir(root.path());
    for (const QString &folder : {u"program"_s, u"installed"_s, u"path"_s, u"empty"_s, u"program/Data"_s})
        ASSERT_TRUE(dir.mkpath(folder));
    // Writes a small shell script and sets owner permissions with or without execute, so a file
    // can sit beside the program yet not count as a program.
    const auto place = [&](const QString &path, bool executable) {
        QFile file(dir.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(executable
                                ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    };
    place(u"installed/zimbrel"_s, true);
    place(u"path/zimbrel"_s, true);
    // The Data folder holds an executable zimbrel in every case, and no case may pick it.
    place(u"program/Data/zimbrel"_s, true);
    const QByteArray searchPath = qgetenv("PATH");
    struct Case {
        const char *label;
        bool beside; // an executable zimbrel beside the program
        bool besideExecutable;
        QString installedDir; // the installation's program folder
        QString onPath;       // the search path
        QString expected;
    };
    // In the last case nothing usable is beside the program, installed or on the search path. The
    // expected answer is still the path beside the program, even though no file is there.
    const Case cases[] = {
        {"beside the program", true, true, u"installed"_s, u"path"_s, u"program/zimbrel"_s},
        {"installed", false, false, u"installed"_s, u"path"_s, u"installed/zimbrel"_s},
        {"beside but not a program", true, false, u"installed"_s, u"path"_s, u"installed/zimbrel"_s},
        {"on the search path", false, false, u"empty"_s, u"path"_s, u"path/zimbrel"_s},
        {"nowhere: the data folder is no place for it", false, false, u"empty"_s, u"empty"_s,
         u"program/zimbrel"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The file beside the program is removed at the start of each case, so one case's file
        // cannot carry into the next.
        QFile::remove(dir.filePath(u"program/zimbrel"_s));
        if (c.beside)
            place(u"program/zimbrel"_s, c.besideExecutable);
        // PATH holds exactly one folder per case, so the search finds only what that case put
        // there.
        qputenv("PATH", dir.filePath(c.onPath).toUtf8());
        EXPECT_EQ(compactorProgram(dir.filePath(u"program"_s), dir.filePath(c.installedDir)),
                  dir.filePath(c.expected));
    }
    // The original search path is restored so that later tests see it unchanged.
    qputenv("PATH", searchPath);
}

} // namespace
} // namespace mv
