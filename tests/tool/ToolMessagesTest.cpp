// What an administrator reads from the real morvalis-tool: one Russian line
// per failure on the error output, the technical detail only with --verbose;
// files written whole on a full disk.
#include "database/NewDatabase.h"
#include "platform/report/TemplateFile.h"
#include "rules/DefaultTemplates.h"
#include "support/SmallDisk.h"
#include "support/TestDatabases.h"
#include "support/TestZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::readAll;
using test::writeAll;

// Holds what one run of the real binary produced, with both outputs decoded as UTF-8. The code
// field starts at -1.
struct ToolOutput {
    int code = -1;
    QString out;
    QString err;
};

class ToolMessages : public ::testing::Test {
protected:
    // Each test gets a fresh folder with an owner-only password file and an environment pointing
    // at that file. It also gets a new database created with the same password the file holds,
    // without its newline.
    void SetUp() override {
        const QString passwordFile = dir_.filePath(u"database-password"_s);
        writeAll(passwordFile, "tool-test-password\n");
        ASSERT_TRUE(QFile::setPermissions(passwordFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(u"MORVALIS_PASSWORD_FILE"_s, passwordFile);
        createNewDatabase(database(), u"tool-test-password"_s);
    }
    QString database() const { return dir_.filePath(u"Morvalis.mde"_s); }
    QString path(const QString &name) const { return dir_.filePath(name); }

    // Starts the binary named by MORVALIS_TOOL_BINARY with the prepared environment and waits up
    // to 120 s. Both outputs are read only after that wait.
    ToolOutput tool(const QStringList &args) const {
        QProcess process;
        process.setProcessEnvironment(environment_);
        process.start(QStringLiteral(MORVALIS_TOOL_BINARY), args);
        process.waitForFinished(120000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir dir_;
    QProcessEnvironment environment_;
};

// Words of English prose (the engine's, a library's or the system's own)
// outside the names the message quotes «like this».
QStringList englishWords(QString text) {
    static const QRegularExpression quoted(u"«[^»]*»"_s);
    // Quoted names are removed first, so a table name such as «NoSuchTable» is not counted. After
    // that, any run of three or more Latin letters between word boundaries counts as an English
    // word.
    text.remove(quoted);
    static const QRegularExpression word(uR"(\b[A-Za-z]{3,}\b)"_s);
    QStringList words;
    for (const QRegularExpressionMatch &m : word.globalMatch(text))
        words << m.captured();
    return words;
}

TEST_F(ToolMessages, FailuresAreOneRussianLineAndTheDetailComesWithVerbose) {
    // This writes a one-page template whole, then a copy with its last 20 bytes cut off. It also
    // makes a folder named folder.pdf, so that rendering to that name hits a directory.
    report::ReportTemplate layout;
    layout.pages.resize(1);
    report::writeTemplateFile(layout, path(u"Good.rkt"_s));
    writeAll(path(u"Cut.rkt"_s), readAll(path(u"Good.rkt"_s)).chopped(20));
    QDir(dir_.path()).mkdir(u"folder.pdf"_s);

    // Each case pairs its arguments with a phrase the error must contain. The cases are: a missing
    // table, a misspelt keyword, an expression nested 300 parentheses deep, a cut template, an
    // output that is a folder, and a folder under a path that is the database file.
    const struct {
        QStringList args;
        QString says;
    } cases[] = {
        {{u"sql"_s, database(), u"SELECT * FROM NoSuchTable"_s}, u"Таблица «NoSuchTable» не найдена"_s},
        {{u"sql"_s, database(), u"SELEC Name FROM SprText"_s}, u"Ошибка в тексте запроса рядом с «SELEC»"_s},
        {{u"sql"_s, database(), u"SELECT "_s + QString(300, u'(') + u'1' + QString(300, u')')},
         u"слишком сложен"_s},
        {{u"render"_s, path(u"Cut.rkt"_s), u"--out"_s, path(u"cut.pdf"_s)}, u"обрывается раньше конца"_s},
        {{u"render"_s, path(u"Good.rkt"_s), u"--out"_s, path(u"folder.pdf"_s)}, u"под этим именем папка"_s},
        {{u"install-templates"_s, path(u"Morvalis.mde/sub"_s)}, u"Не удалось создать папку"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').left(80).toStdString());
        const ToolOutput run = tool(c.args);
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        // Exactly one newline on the error output means the plain run gives a single line.
        EXPECT_EQ(run.err.count(u'\n'), 1) << "one line: " << run.err.toStdString();
        EXPECT_EQ(englishWords(run.err), QStringList()) << run.err.toStdString();

        // With --verbose the same phrase must still appear. The detail is added to it, not put in
        // its place.
        const ToolOutput verbose = tool(QStringList{u"--verbose"_s} + c.args);
        EXPECT_EQ(verbose.code, 1);
        EXPECT_TRUE(verbose.err.contains(c.says)) << verbose.err.toStdString();
    }
    const ToolOutput verbose = tool({u"--verbose"_s, u"sql"_s, database(), u"SELECT * FROM NoSuchTable"_s});
    // The verbose detail carries the engine's own English text. The plain runs above must keep
    // that text out.
    EXPECT_TRUE(verbose.err.contains(u"Подробности: no such table: NoSuchTable"_s))
        << verbose.err.toStdString();
}

// The reporting file for a period that ends before it begins is refused as
// in the window; nothing is written.
TEST_F(ToolMessages, ReportingFileForAReversedPeriodIsRefused) {
    const QString out = path(u"out"_s);
    QDir().mkpath(out);
    ASSERT_EQ(tool({u"sql"_s, database(), u"UPDATE Firm SET KodShop = '25'"_s}).code, 0);
    // The period from 31.03.2026 to 01.03.2026 ends before it begins. The error names the «ПО»
    // date, and the output folder must stay empty.
    const ToolOutput run = tool({u"reporting-file"_s, database(), u"--from"_s, u"31.03.2026"_s, u"--to"_s,
                                 u"01.03.2026"_s, u"--number"_s, u"7"_s, u"--out"_s, out});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(u"позже даты «ПО»"_s)) << run.err.toStdString();
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
}

// Written on a full disk, the templates and the reporting file are refused
// whole: no empty file is left to be kept as "installed" later, and a good
// file stays. With room again, install-templates also rewrites a template
// that such a fault left empty.
TEST_F(ToolMessages, AFullDiskLeavesNoEmptyTemplateNorReportingFile) {
    // The disk is 1 << 20 = 1048576 bytes. If mounting fails, why() explains the assertion
    // failure.
    test::SmallDisk disk(1 << 20);
    ASSERT_TRUE(disk.mounted()) << disk.why().toStdString();
    ASSERT_EQ(tool({u"sql"_s, database(), u"UPDATE Firm SET KodShop = '25'"_s}).code, 0);
    const ToolOutput added = tool(
        {u"sql"_s, database(),
         u"INSERT INTO Baza (DateDoc, SerSprav, NoSprav, FIOPokup) VALUES (:D, 'АА', '000123', 'Иванов')"_s,
         u"D=15.03.2026"_s});
    ASSERT_EQ(added.code, 0) << added.err.toStdString();
    // An earlier reporting file is put on the disk before it is filled, so the test can see it
    // survive byte for byte.
    writeAll(disk.filePath(u"S0250007.OOO"_s), "/01=25/02=112\r\n");
    // fill() uses up the rest of the space with a file named filler.
    disk.fill();

    ToolOutput run = tool({u"install-templates"_s, disk.path()});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(u"не осталось места"_s)) << run.err.toStdString();
    run = tool({u"reporting-file"_s, database(), u"--from"_s, u"01.03.2026"_s, u"--to"_s, u"31.03.2026"_s,
                u"--number"_s, u"7"_s, u"--out"_s, disk.path()});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(u"Прежний файл не изменён"_s)) << run.err.toStdString();
    EXPECT_EQ(readAll(disk.filePath(u"S0250007.OOO"_s)), "/01=25/02=112\r\n");
    // Only filler and the old reporting file remain. Neither a template nor a new reporting file
    // was left behind, not even an empty one.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase),
              (QStringList{u"filler"_s, u"S0250007.OOO"_s}));

    // With space freed, an empty Schet.rkt is the state a full-disk fault leaves, and
    // install-templates must rewrite it rather than keep it.
    disk.release();
    writeAll(disk.filePath(u"Schet.rkt"_s), {});
    run = tool({u"install-templates"_s, disk.path()});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // Every default template must now be non-empty, which covers any file that already existed
    // empty.
    for (const DefaultTemplateFile &file : defaultTemplateFiles())
        EXPECT_GT(QFileInfo(disk.filePath(file.fileName)).size(), 0) << file.fileName.toStdString();
}

} // namespace
} // namespace mv
