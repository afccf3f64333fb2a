// Every file a user keeps is written whole or not at all: on a full disk,
// under a killed writer, over a link.
#include "platform/system/WholeFile.h"

#include "../report/PreparedReportSamples.h"
#include "platform/report/HtmlExport.h"
#include "platform/report/PreparedReportFile.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/TemplateFile.h"
#include "platform/report/XlsxExport.h"
#include "platform/system/FileErrors.h"
#include "platform/system/IniFile.h"
#include "platform/system/ZipArchive.h"
#include "support/SmallDisk.h"
#include "support/TestZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::readAll;
using test::SmallDisk;
using test::writeAll;

QByteArray noise(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char &c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

struct Writer {
    const char *what;
    std::function<void(const QString &target)> write;
};

// The writers of the files a user keeps, each asked to write `target`.
std::vector<Writer> keptFileWriters(const QString &archiveSource) {
    return {
        {"a file written whole",
         [](const QString &t) {
             writeFileWhole(t, noise(qsizetype{64} * 1024));
         }},
        {"settings",
         [](const QString &t) {
             IniFile(t).writeString(u"Zastav"_s, u"Color"_s, u"255"_s);
         }},
        {"report template",
         [](const QString &t) {
             report::ReportTemplate layout;
             layout.title = u"Счёт"_s;
             layout.pages.resize(3);
             report::writeTemplateFile(layout, t);
         }},
        {"PDF export",
         [](const QString &t) {
             report::exportPdf(report::samples::goodsList(), t);
         }},
        {"HTML export",
         [](const QString &t) {
             report::exportHtml(report::samples::goodsList(), t);
         }},
        {"XLSX export",
         [](const QString &t) {
             report::exportXlsx(report::samples::goodsList(), t);
         }},
        {"saved report",
         [](const QString &t) {
             report::savePreparedReport(report::samples::goodsList(), t);
         }},
        {"archive",
         [archiveSource](const QString &t) {
             writeSingleMemberZip(t, u"Morvalis.mde"_s, archiveSource);
         }},
    };
}

const QByteArray OldContent = "[Zastav]\r\nColor=123\r\n; the good file a failed write must leave alone\r\n";

// On a disk with no byte left every writer refuses, says so in Russian and
// leaves the file it was to replace byte for byte, with nothing beside it.
TEST(WholeFile, AFullDiskLeavesEveryKeptFileAsItWas) {
    QTemporaryDir outside;
    const QString source = outside.filePath(u"Morvalis.mde"_s);
    writeAll(source, noise(qsizetype{256} * 1024));
    for (const Writer &writer : keptFileWriters(source)) {
        SCOPED_TRACE(writer.what);
        SmallDisk disk;
        if (!disk.mounted()) {
            // No small disk here: the same fault through a file-size limit.
            const QString target = outside.filePath(u"limited"_s);
            writeAll(target, OldContent);
            const test::LimitedRun run = test::runWithFileSizeLimit(200, [&] { writer.write(target); });
            ASSERT_TRUE(run.ended) << disk.why().toStdString();
            EXPECT_TRUE(run.threw);
            EXPECT_TRUE(run.message.contains(u"Прежний файл не изменён"_s)) << run.message.toStdString();
            EXPECT_EQ(readAll(target), OldContent);
            continue;
        }
        const QString target = disk.filePath(u"kept.file"_s);
        writeAll(target, OldContent);
        disk.fill();
        try {
            writer.write(target);
            ADD_FAILURE() << "the write was reported done on a full disk";
        } catch (const Error &e) {
            EXPECT_TRUE(e.userMessage().contains(u"не осталось места"_s)) << e.userMessage().toStdString();
            EXPECT_TRUE(e.userMessage().contains(u"Прежний файл не изменён"_s))
                << e.userMessage().toStdString();
        }
        EXPECT_EQ(readAll(target), OldContent);
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{u"filler"_s, u"kept.file"_s}));

        // With room again the same writer writes the file whole.
        disk.release();
        writer.write(target);
        EXPECT_NE(readAll(target), OldContent);
        EXPECT_GT(QFileInfo(target).size(), 0);
    }
}

// A writer killed half-way leaves the file it was replacing untouched; the
// next write of that file removes what the killed one left, but never the
// file of a writer still at work.
TEST(WholeFile, AKilledWriterLeavesTheOldFileAndTheNextWriteClearsItsLeftover) {
    QTemporaryDir dir;
    const QString target = dir.filePath(u"Data.ini"_s);
    writeAll(target, OldContent);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        FileReplacement file(target);
        file.write(noise(qsizetype{32} * 1024));
        (void)!::write(ready[1], "w", 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char signal = 0;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    ::close(ready[0]);
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);

    EXPECT_EQ(readAll(target), OldContent);
    const QStringList left = QDir(dir.path()).entryList({u"Data.ini.*.part"_s}, QDir::Files);
    ASSERT_EQ(left.size(), 1) << "the killed writer's temporary file";

    // A writer still at work holds its file.
    const HeldFile busy(dir.path(), u"Data.ini.XXXXXX.part"_s);
    writeFileWhole(target, "[Zastav]\r\nColor=7\r\n");
    EXPECT_EQ(readAll(target), "[Zastav]\r\nColor=7\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList({u"Data.ini.*.part"_s}, QDir::Files),
              QStringList{QFileInfo(busy.path()).fileName()});
}

// A link under the target's name is replaced, never written through: the
// file it points to stays as it was.
TEST(WholeFile, ReplacesALinkAndNeverWritesThroughIt) {
    QTemporaryDir dir;
    const QString victim = dir.filePath(u"passwd"_s);
    writeAll(victim, "root:x:0:0\n");
    const QString target = dir.filePath(u"S0250007.OOO"_s);
    ASSERT_TRUE(QFile::link(victim, target));
    writeFileWhole(target, "/01=25\r\n");
    EXPECT_EQ(readAll(victim), "root:x:0:0\n");
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(readAll(target), "/01=25\r\n");
}

TEST(WholeFile, KeepsTheAccessOfTheFileItReplaces) {
    QTemporaryDir dir;
    const auto mode = [](const QString &path) {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
    };
    const QString shared = dir.filePath(u"shared.ini"_s);
    writeAll(shared, "x");
    ::chmod(QFile::encodeName(shared).constData(), 0640);
    writeFileWhole(shared, "y");
    EXPECT_EQ(mode(shared), 0640u);

    const QString archive = dir.filePath(u"copy.zip"_s);
    writeAll(archive, "x");
    ::chmod(QFile::encodeName(archive).constData(), 0666);
    writeFileWhole(archive, "y", FileAccess::OwnerOnly);
    EXPECT_EQ(mode(archive), 0600u);

    const mode_t saved = ::umask(022);
    writeFileWhole(dir.filePath(u"new.pdf"_s), "z");
    ::umask(saved);
    EXPECT_EQ(mode(dir.filePath(u"new.pdf"_s)), 0644u);
}

TEST(WholeFile, RefusesAFolderAndAMissingFolderInRussian) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(u"sub"_s);
    const struct {
        QString target;
        QString reason;
    } cases[] = {
        {dir.filePath(u"sub"_s), u"под этим именем папка"_s},
        {dir.filePath(u"gone/file.pdf"_s), u"папки нет"_s},
    };
    for (const auto &c : cases) {
        try {
            writeFileWhole(c.target, "x");
            ADD_FAILURE() << c.target.toStdString();
        } catch (const FileError &e) {
            EXPECT_TRUE(e.userMessage().contains(c.reason)) << e.userMessage().toStdString();
        }
    }
}

} // namespace
} // namespace mv
