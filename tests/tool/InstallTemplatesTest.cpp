// `install-templates`: the shipped layouts written into a data folder
// without ever replacing a template the user has edited.

#include "platform/report/TemplateFile.h"
#include "rules/DefaultTemplates.h"
#include "support/ProgramFolder.h"
#include "support/ToolRun.h"
#include "tool/TemplateCommands.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// The twenty-one layouts the program ships. The tests compare against this list after sorting it
// without regard to case.
const QStringList shippedFiles = {
    u"Schet.rkt"_s,         u"Tranzit.rkt"_s,     u"PTS.rkt"_s,         u"doverUL.rkt"_s,
    u"doverFL.rkt"_s,       u"dogovProdUL.rkt"_s, u"dogovProdFL.rkt"_s, u"dogovPoruchUL.rkt"_s,
    u"dogovPoruchFL.rkt"_s, u"ZayavUL.rkt"_s,     u"ZayavFL.rkt"_s,     u"Spisok.rkt"_s,
    u"Output.rkt"_s,        u"Anulir.rkt"_s,      u"Gurnal.rkt"_s,      u"GurOnBuh.rkt"_s,
    u"Real.rkt"_s,          u"VedMat.rkt"_s,      u"Naklad.rkt"_s,      u"CopyCheck.rkt"_s,
    u"Price.rkt"_s,
};

using test::runTool;
using test::ToolRun;

class InstallTemplates : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // The listing is sorted without regard to case, the same way the expected list is, so that the
    // two compare equal.
    QStringList filesInFolder() const {
        QStringList names = QDir(dir_.path()).entryList(QDir::Files);
        names.sort(Qt::CaseInsensitive);
        return names;
    }
    QTemporaryDir dir_;
};

TEST_F(InstallTemplates, EmptyFolderGetsEveryTemplateOnceAndReadable) {
    const ToolRun first = runTool({u"install-templates"_s, dir_.path()});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    QStringList expected = shippedFiles;
    expected.sort(Qt::CaseInsensitive);
    // The command prints one line for each file it writes, so the printed names must match the
    // shipped list exactly.
    QStringList reported = first.out.split(u'\n', Qt::SkipEmptyParts);
    reported.sort(Qt::CaseInsensitive);
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(filesInFolder(), expected);

    // Each file holds the layout the program ships, and reads back.
    for (const DefaultTemplateFile &file : defaultTemplateFiles()) {
        SCOPED_TRACE(file.fileName.toStdString());
        QFile written(QDir(dir_.path()).filePath(file.fileName));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        // Each written file holds the bytes writeTemplate gives for the shipped layout, and
        // reading those bytes and writing them again gives the same bytes back.
        EXPECT_EQ(bytes, report::writeTemplate(file.layout));
        EXPECT_EQ(report::writeTemplate(report::readTemplate(bytes, file.fileName)), bytes);
    }

    // A second run finds everything in place and touches nothing.
    const QByteArray schet = test::fileChecksum(QDir(dir_.path()).filePath(u"Schet.rkt"_s));
    const ToolRun second = runTool({u"install-templates"_s, dir_.path()});
    EXPECT_EQ(second.code, 0);
    EXPECT_TRUE(second.out.isEmpty()) << second.out.toStdString();
    EXPECT_EQ(filesInFolder(), expected);
    EXPECT_EQ(test::fileChecksum(QDir(dir_.path()).filePath(u"Schet.rkt"_s)), schet);
}

TEST_F(InstallTemplates, UsersTemplateUnderAnotherSpellingIsKept) {
    report::ReportTemplate edited = schetTemplate();
    edited.pages.at(0).objects.at(0).rect.translate(3.0, 4.0);
    // The user's file differs from the shipped name only in case, and its layout is moved, so it
    // counts as an edited template.
    const QString own = QDir(dir_.path()).filePath(u"schet.RKT"_s);
    report::writeTemplateFile(edited, own);
    const QByteArray checksum = test::fileChecksum(own);

    // This calls the installer directly, without the tool, and reads the names it added.
    const QStringList written = installDefaultTemplates(dir_.path()).added;
    EXPECT_FALSE(written.contains(u"Schet.rkt"_s));
    // Every shipped file except the one the user already has is added.
    EXPECT_EQ(written.size(), shippedFiles.size() - 1);
    EXPECT_EQ(test::fileChecksum(own), checksum);
    // No second file appears beside the user's own under the shipped spelling.
    EXPECT_FALSE(QDir(dir_.path()).entryList(QDir::Files).contains(u"Schet.rkt"_s));
}

// A new version's layouts reach a data folder wherever the file there is
// one a version shipped; what the user edited stays.
TEST_F(InstallTemplates, UneditedTemplatesAreRenewedAndEditedOnesKept) {
    ASSERT_EQ(runTool({u"install-templates"_s, dir_.path()}).code, 0);
    const QDir data(dir_.path());
    report::ReportTemplate usersTransit = tranzitTemplate();
    // Moving an object makes Tranzit.rkt one that the user has edited.
    usersTransit.pages.at(0).objects.at(0).rect.translate(1.0, 0.0);
    report::writeTemplateFile(usersTransit, data.filePath(u"Tranzit.rkt"_s));
    const QByteArray usersChecksum = test::fileChecksum(data.filePath(u"Tranzit.rkt"_s));
    // After the rename, the folder's only copy of an unedited template is named SCHET.rkt.
    QFile::rename(data.filePath(u"Schet.rkt"_s), data.filePath(u"SCHET.rkt"_s));

    // The next version ships a corrected certificate and transit layout.
    QTemporaryDir shipped;
    const QDir next(shipped.path());
    // A second folder stands in as the next version's shipped layouts, with two of them moved.
    for (const DefaultTemplateFile &file : defaultTemplateFiles()) {
        report::ReportTemplate layout = file.layout;
        if (file.fileName == u"Schet.rkt"_s || file.fileName == u"Tranzit.rkt"_s)
            layout.pages.at(0).objects.at(0).rect.translate(0.0, 2.5);
        report::writeTemplateFile(layout, next.filePath(file.fileName));
    }
    // The third argument names the folder that holds the shipped layouts.
    const ToolRun run = runTool({u"install-templates"_s, dir_.path(), shipped.path()});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // Only the unedited changed layout is renewed. Tranzit was edited by the user, and every other
    // layout is unchanged between the two versions.
    EXPECT_EQ(run.out, u"обновлён: Schet.rkt\n"_s);
    EXPECT_EQ(test::fileChecksum(data.filePath(u"SCHET.rkt"_s)),
              test::fileChecksum(next.filePath(u"Schet.rkt"_s)));
    EXPECT_EQ(test::fileChecksum(data.filePath(u"Tranzit.rkt"_s)), usersChecksum);
    EXPECT_FALSE(data.exists(u"Schet.rkt"_s)) << "renewed under the name the folder has";

    // Renewed once; the next start finds it current.
    const ToolRun again = runTool({u"install-templates"_s, dir_.path(), shipped.path()});
    EXPECT_TRUE(again.out.isEmpty()) << again.out.toStdString();
}

TEST_F(InstallTemplates, MissingFolderIsCreatedAndBadUseIsRefused) {
    // The folder does not exist yet, so the installer has to create both levels before it writes
    // all the files.
    const QString nested = QDir(dir_.path()).filePath(u"Program/Data"_s);
    EXPECT_EQ(installDefaultTemplates(nested).added.size(), shippedFiles.size());
    EXPECT_TRUE(QFile::exists(QDir(nested).filePath(u"PTS.rkt"_s)));

    // Without a folder argument, the command is a usage error.
    const ToolRun noFolder = runTool({u"install-templates"_s});
    EXPECT_EQ(noFolder.code, 2);
    EXPECT_FALSE(noFolder.err.isEmpty());
}

} // namespace
} // namespace mv
