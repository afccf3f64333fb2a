// The reporting file: the layout and its file, the text of each kind of
// field, the line rules, whole files byte for byte against files written by
// hand, the file-name rule and `morvalis-tool reporting-file`.

#include "ReportingFileFixture.h"
#include "support/OpenDataModule.h"
#include "support/ToolRun.h"

#include "password/DatabasePassword.h"
#include "rules/ExportLayout.h"
#include "rules/ReportingFile.h"
#include "schema/Schema.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::fileBytes;

using test::Engine;

// Each case pairs a Value with the text reportingFieldText must give. Money is traced by raw
// units: 12'345'000 gives "1234,5" and -1 gives "-0,0001", so four decimal places with trailing
// zeros dropped and a comma separator. fromUnits(90000) gives "90000" with no fraction. Each CRLF,
// LF or CR becomes one space, so "\r\n\r\n" gives two spaces.
TEST(ReportingFieldText, WritesEachKindInItsTextForm) {
    const struct {
        Value value;
        QString text;
    } cases[] = {
        {Value(), u""_s},
        {Value(true), u"True"_s},
        {Value(false), u"False"_s},
        {Value(std::int64_t{-42}), u"-42"_s},
        {Value(Money::fromUnits(90000)), u"90000"_s},
        {Value(Money::fromRaw(12'345'000)), u"1234,5"_s},
        {Value(Money::fromRaw(-1)), u"-0,0001"_s},
        {Value(Money()), u"0"_s},
        {Value(QDate(2007, 12, 25)), u"25.12.2007"_s},
        {Value(DateTime(QDate(2007, 12, 31), QTime(14, 30, 5))), u"31.12.2007 14:30:05"_s},
        {Value(u"25 РЕ"_s), u"25 РЕ"_s},
        {Value(u"a\r\nb\nc\rd\r\n\r\ne"_s), u"a b c d  e"_s},
    };
    // Streaming the expected text names the case that failed.
    for (const auto &c : cases)
        EXPECT_EQ(reportingFieldText(c.value), c.text) << c.text.toStdString();
}

// Spot checks: index 1 is the "*Не изменять*" row under /02, and the 51st row uses the code "-".
TEST(ExportLayout, DefaultLayoutHas51RowsEachNamingAFieldOfBaza) {
    const ExportLayout layout;
    ASSERT_EQ(layout.rows().size(), 51u);
    EXPECT_EQ(layout.rows().front(), (ExportLayoutRow{u"/01"_s, u"KodShop"_s}));
    EXPECT_EQ(layout.rows()[1], (ExportLayoutRow{u"/02"_s, u"*Не изменять*"_s}));
    EXPECT_EQ(layout.rows()[20], (ExportLayoutRow{u"/21"_s, u"KvPokup"_s}));
    EXPECT_EQ(layout.rows()[49], (ExportLayoutRow{u"/50"_s, u"TranzitSer"_s}));
    EXPECT_EQ(layout.rows().back(), (ExportLayoutRow{u"-"_s, u"TranzitNo"_s}));
    // KodREGPokup and KvPokup are found whatever their case.
    EXPECT_NO_THROW(ReportingLayout(layout, schemaTable(u"Baza"_s)->columns));
}

// save writes expfile.cgf as code=value lines in Windows-1251 with CR LF; load must give back the
// same rows.
TEST(ExportLayout, FileIsCodeEqualsValueLinesInWindows1251WithCrLfAndReadsBack) {
    QTemporaryDir dir;
    ExportLayout layout({{u"/01"_s, u"KodShop"_s}, {u"/02"_s, u"*Не изменять*"_s}, {u"-"_s, u"TranzitNo"_s}});
    layout.save(dir.path());
    // "*Не изменять*" byte by byte.
    EXPECT_EQ(
        fileBytes(dir.filePath(u"expfile.cgf"_s)),
        QByteArray("/01=KodShop\r\n/02=*\xCD\xE5 \xE8\xE7\xEC\xE5\xED\xFF\xF2\xFC*\r\n-=TranzitNo\r\n"));
    // Starts empty so the rows compared can only have come from the file.
    ExportLayout read{std::vector<ExportLayoutRow>{}};
    ASSERT_TRUE(read.load(dir.path()));
    EXPECT_EQ(read.rows(), layout.rows());

    // The name without regard to case; LF line ends, empty lines, a line
    // without "=" and a value holding "=".
    QTemporaryDir other;
    QFile file(QDir(other.path()).filePath(u"EXPFILE.CGF"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Expected reading: the empty line is dropped, "/07" without "=" gets an empty value, and only
    // the first "=" splits, so "/08=a=b" keeps "a=b".
    file.write("/01=KodShop\n\n/07\r\n/08=a=b\n");
    file.close();
    ASSERT_TRUE(read.load(other.path()));
    EXPECT_EQ(read.rows(), (std::vector<ExportLayoutRow>{
                               {u"/01"_s, u"KodShop"_s}, {u"/07"_s, u""_s}, {u"/08"_s, u"a=b"_s}}));

    // No file: the rows stay as they were.
    QTemporaryDir empty;
    // load returns false and keeps the three rows from the previous load.
    EXPECT_FALSE(read.load(empty.path()));
    EXPECT_EQ(read.rows().size(), 3u);

    // A character the code page lacks is refused and nothing is written.
    ExportLayout bad({{u"/05"_s, u"Zoë"_s}});
    EXPECT_THROW(bad.save(empty.path()), Error);
    EXPECT_FALSE(QFile::exists(QDir(empty.path()).filePath(u"expfile.cgf"_s)));
}

// The appended row is the 52nd after the 51 defaults, so the message must say "Строка 52" and
// quote the row as code=value in guillemets.
TEST(ReportingLayout, RefusesARowNamingNoFieldAndAnEmptyLayoutWithTheRowNamed) {
    const std::vector<ColumnDef> &baza = schemaTable(u"Baza"_s)->columns;
    std::vector<ExportLayoutRow> rows = ExportLayout::defaultRows();
    rows.push_back({u"+"_s, u"+"_s});
    try {
        ReportingLayout layout(ExportLayout(rows), baza);
        FAIL() << "a row naming no field was taken";
    } catch (const Error &error) {
        EXPECT_TRUE(error.userMessage().contains(u"Строка 52"_s)) << error.what();
        EXPECT_TRUE(error.userMessage().contains(u"«+=+»"_s)) << error.what();
    }
    // The value of "/02" and "/03" is never read; a later row of a code
    // already given is not either.
    EXPECT_NO_THROW(ReportingLayout(
        ExportLayout(
            {{u"/02"_s, u"+"_s}, {u"/03"_s, u""_s}, {u"/05"_s, u"FIOPokup"_s}, {u"/05"_s, u"nonsense"_s}}),
        baza));
    try {
        // An explicit empty vector is passed because the default ExportLayout holds the 51 default
        // rows.
        ReportingLayout layout(ExportLayout(std::vector<ExportLayoutRow>{}), baza);
        FAIL() << "an empty layout was taken";
    } catch (const Error &error) {
        EXPECT_TRUE(error.userMessage().contains(u"пуста"_s)) << error.what();
    }
}

TEST(ReportingLine, StopsAtACharacterTheCodePageLacksNamingTheDocumentAndTheField) {
    // Row values line up with these columns by index, so row[5] is FIOPokup.
    const std::vector<ColumnDef> columns = {
        {u"DateDoc"_s, FieldType::DateTime, 0},    {u"PrAnulir"_s, FieldType::Bool, 0},
        {u"DateAnulir"_s, FieldType::DateTime, 0}, {u"SerSprav"_s, FieldType::Text, 10},
        {u"NoSprav"_s, FieldType::Text, 10},       {u"FIOPokup"_s, FieldType::Text, 150}};
    // The layout spells "fiopokup" in lower case; items are joined with no separator, giving
    // "/43=АА/05=Ёлкин".
    const ReportingLayout layout(ExportLayout({{u"/43"_s, u"SerSprav"_s}, {u"/05"_s, u"fiopokup"_s}}),
                                 columns);
    std::vector<Value> row = {Value(QDate(2007, 12, 25)), Value(false),     Value(), Value(u"АА"_s),
                              Value(u"000123"_s),         Value(u"Ёлкин"_s)};
    EXPECT_EQ(reportingLine(row, layout), u"/43=АА/05=Ёлкин"_s);
    // "é" and the emoji both lie outside Windows-1251; the error names the document by series and
    // number, "АА 000123".
    for (const QString &name : {u"Renée"_s, u"Иванов 😀"_s}) {
        row[5] = Value(name);
        try {
            reportingLine(row, layout);
            FAIL() << name.toStdString();
        } catch (const Error &error) {
            EXPECT_TRUE(error.userMessage().contains(u"АА 000123"_s)) << error.what();
            // The label a clerk knows, whatever case the layout spells the column in.
            EXPECT_TRUE(error.userMessage().contains(u"«Фамилия покупателя»"_s)) << error.what();
        }
    }
}

// Items begin with their code and "=": a "/" inside a value (a house "5/2",
// a customs declaration number) is written as it is, but a value holding a
// code with its "=" would start a false item and stops the forming.
TEST(ReportingLine, WritesASlashInAValueAndRefusesAFalseItemCode) {
    const std::vector<ColumnDef> columns = {
        {u"DateDoc"_s, FieldType::DateTime, 0},    {u"PrAnulir"_s, FieldType::Bool, 0},
        {u"DateAnulir"_s, FieldType::DateTime, 0}, {u"SerSprav"_s, FieldType::Text, 10},
        {u"NoSprav"_s, FieldType::Text, 10},       {u"HomePokup"_s, FieldType::Text, 50},
        {u"GTD"_s, FieldType::Text, 50},           {u"TranzitNo"_s, FieldType::Text, 50}};
    // TranzitNo is left empty in every row here, and the expected lines hold neither "/20" nor
    // "-", so empty values write no item.
    const ReportingLayout layout(ExportLayout({{u"/19"_s, u"HomePokup"_s},
                                               {u"/48"_s, u"GTD"_s},
                                               {u"/20"_s, u"TranzitNo"_s},
                                               {u"-"_s, u"TranzitNo"_s}}),
                                 columns);
    const auto line = [&](const QString &home, const QString &gtd) {
        return reportingLine({Value(QDate(2007, 12, 25)), Value(false), Value(), Value(u"АА"_s),
                              Value(u"000123"_s), Value(home), Value(gtd), Value()},
                             layout);
    };
    EXPECT_EQ(line(u"д. 5/2"_s, u"10130090/010807/0012345"_s), u"/19=д. 5/2/48=10130090/010807/0012345"_s);
    // "5/20" holds the code "/20" without "=", and "a=b" holds an "=" without a code, so neither
    // starts a false item.
    EXPECT_EQ(line(u"5/20"_s, u"a=b"_s), u"/19=5/20/48=a=b"_s);
    // "5/20=7" holds "/20=" and "кв/48=1" holds "/48=", both codes of this layout, so each is
    // refused.
    for (const QString &home : {u"5/20=7"_s, u"кв/48=1"_s}) {
        try {
            line(home, QString());
            FAIL() << home.toStdString();
        } catch (const Error &error) {
            EXPECT_TRUE(error.userMessage().contains(u"АА 000123"_s)) << error.what();
            EXPECT_TRUE(error.userMessage().contains(u"«HomePokup»"_s)) << error.what();
            EXPECT_TRUE(error.userMessage().contains(u"читается как начало другого поля"_s)) << error.what();
        }
    }
}

// Traced: shop "25" is padded to three digits, "025", and number 7 to four, "0007", giving
// "S0250007.OOO". Longer inputs are kept whole ("1234", 12345), and an empty shop gives "000".
TEST(ReportingFileName, IsSThenShopCodeOfThreeThenNumberOfFourThenOOO) {
    const struct {
        QString shop;
        qint64 number;
        QString name;
    } cases[] = {
        {u"25"_s, 7, u"S0250007.OOO"_s},     {u"1234"_s, 7, u"S12340007.OOO"_s},
        {u"5"_s, 12345, u"S00512345.OOO"_s}, {u"25"_s, 0, u"S0250000.OOO"_s},
        {u""_s, 3, u"S0000003.OOO"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reportingFileName(c.shop, c.number), c.name);
    // A leading zero is accepted; empty text, letters, path parts and spaces are refused.
    EXPECT_NO_THROW(checkShopCode(u"025"_s));
    for (const QString &bad : {u""_s, u"2A"_s, u"../1"_s, u"2 5"_s})
        EXPECT_THROW(checkShopCode(bad), Error) << bad.toStdString();
}

// linesOfText splits on LF; one trailing LF adds no empty last line, but an inner empty line is
// kept.
TEST(ReportingFile, LinesOfTheViewerTextAndFileBytes) {
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {u""_s, {}},
        {u"a"_s, {u"a"_s}},
        {u"a\nb"_s, {u"a"_s, u"b"_s}},
        {u"a\nb\n"_s, {u"a"_s, u"b"_s}},
        {u"a\n\nb"_s, {u"a"_s, u""_s, u"b"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(linesOfText(c.text), c.lines) << c.text.toStdString();
    EXPECT_EQ(reportingFileBytes({}), QByteArray());
    // Every line, the last included, ends in CR LF, and "Я" becomes one Windows-1251 byte; no
    // lines give no bytes.
    EXPECT_EQ(reportingFileBytes({u"/01=Я"_s, u""_s}), QByteArray("/01=\xDF\r\n\r\n"));
    // The error counts lines from 1 ("Строка 2") and quotes the character that cannot be written.
    try {
        reportingFileBytes({u"/01=ok"_s, u"/05=Zoë"_s});
        FAIL();
    } catch (const Error &error) {
        EXPECT_TRUE(error.userMessage().contains(u"Строка 2"_s)) << error.what();
        EXPECT_TRUE(error.userMessage().contains(u"«ë»"_s)) << error.what();
    }
}

// A missing parent folder makes writeFileWhole throw, and the folder is not created.
TEST(ReportingFile, WritesWholeOrNotAtAllAndMakesTheCopyFolder) {
    QTemporaryDir dir;
    const QString gone = dir.filePath(u"gone"_s);
    EXPECT_THROW(writeFileWhole(QDir(gone).filePath(u"S0250007.OOO"_s), "x"), Error);
    EXPECT_FALSE(QFile::exists(gone));

    // A target that cannot be replaced leaves what was there.
    const QString target = dir.filePath(u"S0250007.OOO"_s);
    // A folder under the target's name cannot be replaced by a file; after the throw no file of
    // any name is left in dir.
    ASSERT_TRUE(QDir().mkpath(target));
    EXPECT_THROW(writeFileWhole(target, "new"), Error);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());

    const QString file = dir.filePath(u"db/Morvalis.mde"_s);
    // The copy folder is "exp" beside a database file and is created; for a URL it goes under the
    // second argument instead.
    const QString copies = reportingCopyFolder(file, dir.path());
    EXPECT_EQ(copies, QDir(dir.filePath(u"db"_s)).filePath(u"exp"_s));
    EXPECT_TRUE(QFileInfo(copies).isDir());
    EXPECT_EQ(reportingCopyFolder(u"postgresql://h/db"_s, dir.path()), dir.filePath(u"exp"_s));
}

// Each test gets a freshly opened data module on one engine, with the fixture rows already
// inserted.
class ReportingFileForming : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        data_ = std::make_unique<test::OpenDataModule>(GetParam());
        test::insertReportingFixture(data_->db());
    }
    std::unique_ptr<test::OpenDataModule> data_;
};

TEST_P(ReportingFileForming, WritesTheFilesWrittenByHandByteForByte) {
    Database &db = data_->db();
    std::vector<std::pair<qsizetype, qsizetype>> progress;
    // Progress must start at (0,3) and end at (3,3): three documents fall in December, and the two
    // outside it are not counted.
    const QStringList lines =
        formReportingLines(db, ExportLayout(), QDate(2007, 12, 1), QDate(2007, 12, 31),
                           [&](qsizetype done, qsizetype total) { progress.emplace_back(done, total); });
    EXPECT_EQ(reportingFileBytes(lines), test::expectedFile(u"S0250007.OOO"_s));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), std::make_pair(qsizetype{0}, qsizetype{3}));
    EXPECT_EQ(progress.back(), std::make_pair(qsizetype{3}, qsizetype{3}));

    // A layout of its own: a duplicated code, "-" after a money field,
    // field names in any case.
    ExportLayout layout{std::vector<ExportLayoutRow>{}};
    // The layout comes from expfile.cgf in the expected folder, and its result is compared with
    // S0250003.OOO.
    ASSERT_TRUE(layout.load(test::expectedFolder()));
    EXPECT_EQ(reportingFileBytes(formReportingLines(db, layout, QDate(2007, 12, 1), QDate(2007, 12, 31))),
              test::expectedFile(u"S0250003.OOO"_s));
}

TEST_P(ReportingFileForming, EmptyPeriodGivesNoLinesAndBadInputIsRefused) {
    Database &db = data_->db();
    // No fixture document is dated 27 to 30 December, so the result is empty rather than an error.
    EXPECT_TRUE(formReportingLines(db, ExportLayout(), QDate(2007, 12, 27), QDate(2007, 12, 30)).isEmpty());
    // A reversed period, a null start date and a layout row naming no field are each refused.
    EXPECT_THROW(formReportingLines(db, ExportLayout(), QDate(2007, 12, 31), QDate(2007, 12, 1)), Error);
    EXPECT_THROW(formReportingLines(db, ExportLayout(), QDate(), QDate(2007, 12, 1)), Error);
    EXPECT_THROW(
        formReportingLines(db, ExportLayout({{u"/01"_s, u"+"_s}}), QDate(2007, 12, 1), QDate(2007, 12, 31)),
        Error);
    EXPECT_EQ(shopCodeFromDatabase(db), u"25"_s);

    // A December document whose surname holds "ü", a character outside Windows-1251, must stop the
    // whole forming and be named as "ГГ 77".
    db.insertRow(u"Baza"_s, {{u"SerSprav"_s, Value(u"ГГ"_s)},
                             {u"NoSprav"_s, Value(u"77"_s)},
                             {u"DateDoc"_s, Value(QDate(2007, 12, 28))},
                             {u"FIOPokup"_s, Value(u"Müller"_s)}});
    try {
        formReportingLines(db, ExportLayout(), QDate(2007, 12, 1), QDate(2007, 12, 31));
        FAIL() << "a character outside the code page went through";
    } catch (const Error &error) {
        EXPECT_TRUE(error.userMessage().contains(u"ГГ 77"_s)) << error.what();
        // Named as a clerk knows the field, not by its column.
        EXPECT_TRUE(error.userMessage().contains(u"поле «Фамилия покупателя»"_s)) << error.what();
    }
}

// Every test of the suite runs once on SQLCipher and once on PostgreSQL, labelled by engineLabel.
INSTANTIATE_TEST_SUITE_P(Engines, ReportingFileForming,
                         ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

TEST(ReportingFileCommand, WritesTheSameFileUnderItsNameWithTheLayoutOfTheDataFolder) {
    QTemporaryDir dir;
    const QString db = dir.filePath(u"Morvalis.mde"_s);
    // runTool runs the command-line tool; create-db makes the database the fixture is then written
    // into.
    ASSERT_EQ(test::runTool({u"create-db"_s, db}).code, 0);
    {
        // The inner block ends this connection before the tool opens the same file.
        const std::unique_ptr<Database> conn = openDatabase(db, databasePassword(), OpenMode::OpenExisting);
        conn->setNames(schemaNames());
        test::insertReportingFixture(*conn);
    }
    const QString out = dir.filePath(u"out"_s);
    ASSERT_TRUE(QDir().mkpath(out));
    const QStringList period = {u"--from"_s, u"01.12.2007"_s, u"--to"_s, u"31.12.2007"_s};
    test::ToolRun run = test::runTool(QStringList{u"reporting-file"_s, db} + period +
                                      QStringList{u"--number"_s, u"7"_s, u"--out"_s, out});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // Number 7 and shop code 25 from Firm give S0250007.OOO, with the same bytes as
    // formReportingLines produces.
    EXPECT_EQ(fileBytes(QDir(out).filePath(u"S0250007.OOO"_s)), test::expectedFile(u"S0250007.OOO"_s));

    // The layout saved beside the database applies.
    ASSERT_TRUE(
        QFile::copy(QDir(test::expectedFolder()).filePath(u"expfile.cgf"_s), dir.filePath(u"expfile.cgf"_s)));
    // With expfile.cgf copied beside Morvalis.mde, the tool uses that layout and its file must
    // match S0250003.OOO.
    run = test::runTool(QStringList{u"reporting-file"_s, db} + period +
                        QStringList{u"--number"_s, u"3"_s, u"--out"_s, out});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(fileBytes(QDir(out).filePath(u"S0250003.OOO"_s)), test::expectedFile(u"S0250003.OOO"_s));

    // Leaving out --number makes the tool exit with code 2.
    EXPECT_EQ(
        test::runTool(QStringList{u"reporting-file"_s, db} + period + QStringList{u"--out"_s, out}).code, 2);
    // An output folder that does not exist makes the tool fail, and its error text names the
    // folder.
    run = test::runTool(QStringList{u"reporting-file"_s, db} + period +
                        QStringList{u"--number"_s, u"1"_s, u"--out"_s, dir.filePath(u"nowhere"_s)});
    EXPECT_NE(run.code, 0);
    EXPECT_TRUE(run.err.contains(u"nowhere"_s)) << run.err.toStdString();
}

} // namespace
} // namespace mv
