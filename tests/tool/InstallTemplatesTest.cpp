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
    const QString own = QDir(dir_.path()).filePath(u"schet.RKT"_s);
    report::writeTemplateFile(edited, own);
    const QByteArray checksum = test::fileChecksum(own);

    const QStringList written = installDefaultTemplates(dir_.path());
    EXPECT_FALSE(written.contains(u"Schet.rkt"_s));
    EXPECT_EQ(written.size(), shippedFiles.size() - 1);
    EXPECT_EQ(test::fileChecksum(own), checksum);
    EXPECT_FALSE(QDir(dir_.path()).entryList(QDir::Files).contains(u"Schet.rkt"_s));
}

TEST_F(InstallTemplates, MissingFolderIsCreatedAndBadUseIsRefused) {
    const QString nested = QDir(dir_.path()).filePath(u"Program/Data"_s);
    EXPECT_EQ(installDefaultTemplates(nested).size(), shippedFiles.size());
    EXPECT_TRUE(QFile::exists(QDir(nested).filePath(u"PTS.rkt"_s)));

    const ToolRun noFolder = runTool({u"install-templates"_s});
    EXPECT_EQ(noFolder.code, 2);
    EXPECT_FALSE(noFolder.err.isEmpty());
}

} // namespace
} // namespace mv
