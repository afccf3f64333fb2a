// The periodic documents: which rows each selects for a period, how the
// lines print (series and number forms, line numbers, sums) and where the
// layout comes from.

#include "support/OpenDataModule.h"

#include "platform/report/ReportEngine.h"
#include "platform/report/TemplateFile.h"
#include "platform/values/Error.h"
#include "rules/DefaultTemplates.h"
#include "rules/OutputDocuments.h"

#include <gtest/gtest.h>

#include <set>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::Engine;

// Shorthand for a day of 2026, March unless another month is given: d(31) is 31 March and d(28, 2)
// is 28 February.
QDate d(int day, int month = 3) {
    return QDate(2026, month, day);
}

// The texts printed by one band of the first template page, one entry per
// printing of the band, the band's texts joined by " | ".
QStringList bandLines(const report::Report &report, const report::PreparedReport &prepared,
                      const QString &band) {
    // Item band indexes refer to the first template page's bands. Items with a negative band are
    // skipped before any indexing.
    const auto &bands = report.layout().pages.front().bands;
    QStringList lines;
    // Items are grouped by (band, bandRun), one group per printing of the band. order records
    // first appearance, because iterating the map alone would sort by band and run instead of by
    // print order.
    std::map<std::pair<int, int>, QStringList> runs;
    std::vector<std::pair<int, int>> order;
    for (const report::PreparedPage &page : prepared.pages) {
        for (const report::PreparedItem &item : page.items) {
            if (item.band < 0 || bands[static_cast<std::size_t>(item.band)].name != band)
                continue;
            const std::pair<int, int> key{item.band, item.bandRun};
            if (!runs.count(key))
                order.push_back(key);
            // Texts within a run keep their item order, so a list row reads like '1 | 01.03.2026 |
            // АБ100 | ...'.
            runs[key] << item.text;
        }
    }
    for (const auto &key : order)
        lines << runs[key].join(u" | "_s);
    return lines;
}

// Every item text of every page, joined by newlines, for checks that only ask whether a phrase was
// printed anywhere.
QString allText(const report::PreparedReport &prepared) {
    QStringList texts;
    for (const report::PreparedPage &page : prepared.pages)
        for (const report::PreparedItem &item : page.items)
            texts << item.text;
    return texts.join(u'\n');
}

// Parameterised on the database engine, so each test runs once on SQLCipher and once on PostgreSQL
// through a fresh OpenDataModule.
class OutputDocuments : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // A fresh data module for each test. The firm details set here are the values the headers,
        // signatures and INN lines are checked against.
        data_ = std::make_unique<test::OpenDataModule>(GetParam());
        firm_.Name = u"ООО «Ромашка»"_s;
        firm_.INN = u"7701234567"_s;
        firm_.FIORuk = u"Петров П. П."_s;
        firm_.Adress = u"ул. Ленина, 1"_s;
        firm_.AdressUrid = u"ул. Мира, 2"_s;
        firm_.Tel = u"22-33-44"_s;
    }

    Database &db() { return data_->db(); }

    // Inserts one Baza row with fixed party, passport and transit fields. PrAnulir is true exactly
    // when an annulment date is given, and DateAnulir is added only then.
    void issue(const QString &ser, const QString &no, DateTime date, Money price = Money(),
               std::optional<QDate> annulled = std::nullopt) {
        RowValues row = {{u"SerSprav"_s, Value(ser)},
                         {u"NoSprav"_s, Value(no)},
                         {u"DateDoc"_s, Value(date)},
                         {u"FIOProd"_s, Value(u"Сидоров"_s)},
                         {u"FIOPokup"_s, Value(u"Иванов"_s)},
                         {u"NamePokup"_s, Value(u"Иван"_s)},
                         {u"PassportSerPokup"_s, Value(u"4501"_s)},
                         {u"PassportNomPokup"_s, Value(u"123456"_s)},
                         {u"TranzitSer"_s, Value(u"АА"_s)},
                         {u"TranzitNo"_s, Value(u"77"_s)},
                         {u"Price"_s, Value(price)},
                         {u"PrAnulir"_s, Value(annulled.has_value())}};
        if (annulled)
            row.emplace_back(u"DateAnulir"_s, Value(*annulled));
        db().insertRow(u"Baza"_s, row);
    }
    // Inserts one blank range (series, first number, last number, date) into the named table. The
    // tests use InputSchet for received blanks and Ost for remainders.
    void blanks(const QString &table, const QString &ser, const QString &from, const QString &to,
                QDate date) {
        db().insertRow(table, {{u"Ser"_s, Value(ser)},
                               {u"NoS"_s, Value(from)},
                               {u"NoPo"_s, Value(to)},
                               {u"Date"_s, Value(date)}});
    }

    // Defaults to the whole of March 2026. setUpOutputDocument fills report_ with the layout and
    // data, so report_.layout() can be inspected after this returns. The print date is fixed at 2
    // April 2026.
    report::PreparedReport prepare(OutputDocument document, QDate from = d(1), QDate to = d(31),
                                   const QString &act = {}) {
        OutputRequest request;
        request.document = document;
        request.from = from;
        request.to = to;
        request.actNumber = act;
        request.city = u"Тверь"_s;
        request.printDate = QDate(2026, 4, 2);
        setUpOutputDocument(report_, db(), firm_, data_->dm().DataDir(), request);
        return report_.prepare();
    }
    QStringList lines(const report::PreparedReport &prepared, const QString &band) const {
        return bandLines(report_, prepared, band);
    }

    std::unique_ptr<test::OpenDataModule> data_;
    FirmDetails firm_;
    report::Report report_;
};

TEST_P(OutputDocuments, ListTakesWholeDaysAtBothEndsInDateOrderWithSeriesAndNumberRunTogether) {
    // Two rows, 31 March at 18:30 and 1 March at midnight, fall in the period. The rows at 28
    // February 23:59 and at 1 April lie just outside it, so the end date must cover its whole day
    // and no more. Rows are inserted out of date order.
    issue(u"АБ"_s, u"300"_s, DateTime(d(31), QTime(18, 30)));
    issue(u"АБ"_s, u"100"_s, DateTime(d(1)));
    issue(u"АБ"_s, u"099"_s, DateTime(d(28, 2), QTime(23, 59)));
    issue(u"АБ"_s, u"400"_s, DateTime(d(1, 4)));
    const report::PreparedReport prepared = prepare(OutputDocument::Spisok);
    const QStringList rows = lines(prepared, u"Spisok"_s);
    ASSERT_EQ(rows.size(), 2) << rows.join(u'\n').toStdString();
    // Each row begins with its line number and the date, then series and number run together with
    // no space; 100 must come before 300.
    EXPECT_TRUE(rows[0].startsWith(u"1 | 01.03.2026 | АБ100 | "_s)) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith(u"2 | "_s)) << rows[1].toStdString();
    EXPECT_TRUE(rows[1].contains(u"АБ300"_s)) << rows[1].toStdString();
    const QString text = allText(prepared);
    EXPECT_TRUE(text.contains(u"выписаные тармелоном ООО «Ромашка»"_s));
    EXPECT_TRUE(text.contains(u"за период с 01.03.2026 по 31.03.2026"_s));
    EXPECT_TRUE(text.contains(u"Петров П. П."_s));
}

TEST_P(OutputDocuments, UsageReportFiltersItsThreeSectionsEachByItsOwnDate) {
    // Received blanks are filtered by their own date, remainders by theirs and issued blanks by
    // DateDoc. The April receipt, the February remainder and the April issue must each be dropped.
    blanks(u"InputSchet"_s, u"АБ"_s, u"0001"_s, u"0100"_s, d(5));
    blanks(u"InputSchet"_s, u"АВ"_s, u"0101"_s, u"0200"_s, d(1, 4));
    blanks(u"Ost"_s, u"АБ"_s, u"0051"_s, u"0100"_s, d(31));
    blanks(u"Ost"_s, u"АГ"_s, u"0001"_s, u"0010"_s, d(27, 2));
    issue(u"АБ"_s, u"0001"_s, DateTime(d(10)));
    issue(u"АБ"_s, u"0002"_s, DateTime(d(10, 4)));
    const report::PreparedReport prepared = prepare(OutputDocument::Usage);
    // Each section yields exactly one band run, so each filter removed its out-of-period row.
    EXPECT_EQ(lines(prepared, u"Input"_s), QStringList{u"АБ | 0001 | 0100"_s});
    EXPECT_EQ(lines(prepared, u"Output"_s), QStringList{u"АБ | 0001"_s});
    EXPECT_EQ(lines(prepared, u"Ost"_s), QStringList{u"АБ | 0051 | 0100"_s});
    const QString text = allText(prepared);
    EXPECT_TRUE(text.contains(u"Начальнику РЭО ГИБДД г. Тверь"_s));
    EXPECT_TRUE(text.contains(u"Юридический адрес: ул. Мира, 2"_s));
    EXPECT_TRUE(text.contains(u"Телефон: 22-33-44"_s));
}

TEST_P(OutputDocuments, ActListsAnnulledBlanksByAnnulmentDateWithTheActNumberAndPrintDate) {
    issue(u"АБ"_s, u"7"_s, DateTime(d(15, 1)), Money(), d(31)); // issued earlier, annulled in the period
    issue(u"АБ"_s, u"8"_s, DateTime(d(10)), Money(), d(2, 4));  // annulled after the period
    issue(u"АБ"_s, u"9"_s, DateTime(d(10)));                    // in the period, not annulled
    // '12' is the act number. The header must pair it with the fixed print date, 2 April.
    const report::PreparedReport prepared = prepare(OutputDocument::Act, d(1), d(31), u"12"_s);
    // Only blank 7 qualifies. Its row holds the line number, the issue date, series and number
    // separated by a space, and the annulment date.
    EXPECT_EQ(lines(prepared, u"Anulir"_s), QStringList{u"1 | 15.01.2026 | АБ 7 | 31.03.2026"_s});
    const QString text = allText(prepared);
    EXPECT_TRUE(text.contains(u"№ 12 от 02.04.2026"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Начальнику ГИБДД г. Тверь"_s));
    EXPECT_TRUE(text.contains(u"анулированные в период с 01.03.2026 по 31.03.2026"_s));
}

TEST_P(OutputDocuments, JournalAndAccountingReportJoinWithTheNumberSignAndCountTheirLines) {
    // Inserted in reverse number order, blank 2 on the 20th and blank 1 on the 3rd, so row 1 must
    // be blank 1. The two prices sum to 10500.75.
    issue(u"АБ"_s, u"2"_s, DateTime(d(20)), *Money::parse(u"10000.50"_s));
    issue(u"АБ"_s, u"1"_s, DateTime(d(3)), *Money::parse(u"500.25"_s));
    // Both documents share the List band and the same row contents. Only the accounting report
    // prints the total, written with a decimal comma.
    for (const OutputDocument document : {OutputDocument::Journal, OutputDocument::Accounting}) {
        const report::PreparedReport prepared = prepare(document);
        const QStringList rows = lines(prepared, u"List"_s);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_TRUE(rows[0].startsWith(u"1 | Сидоров"_s)) << rows[0].toStdString();
        EXPECT_TRUE(rows[0].contains(u"Иванов Иван"_s));
        EXPECT_TRUE(rows[0].contains(u"4501 № 123456"_s));
        EXPECT_TRUE(rows[0].contains(u"АБ № 1 | 500,25 | АА № 77"_s)) << rows[0].toStdString();
        EXPECT_TRUE(rows[1].contains(u"АБ № 2"_s));
        const QString text = allText(prepared);
        EXPECT_TRUE(text.contains(u"Всего 2 наименований "_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Руководитель __________________ Петров П. П."_s));
        EXPECT_TRUE(text.contains(u"ИНН: 7701234567"_s));
        EXPECT_EQ(text.contains(u"10500,75"_s), document == OutputDocument::Accounting) << text.toStdString();
    }
    // report_ still holds the last layout prepared, the accounting report's, and its first page
    // must be landscape.
    EXPECT_EQ(report_.layout().pages.front().orientation, report::Orientation::Landscape);
}

// The journal's and the accounting report's rows: as tall as their text,
// broken between words, clear of the frames, with no empty number marks.
TEST_P(OutputDocuments, JournalRowsFitTheirTextWholeWordsInsideThePaddingAndNoEmptyMarks) {
    // Sixty rows over days 1 to 28 of March, enough to spill past the first page. Odd-numbered
    // rows lack passport and transit fields, which is where an empty series-and-number mark could
    // appear.
    for (int i = 0; i < 60; ++i) {
        RowValues row = {{u"SerSprav"_s, Value(u"АБ"_s)},
                         {u"NoSprav"_s, Value(QString::number(1000 + i))},
                         {u"DateDoc"_s, Value(DateTime(d(1 + i % 28)))},
                         {u"FIOProd"_s, Value(u"Сидоров"_s)},
                         {u"NameProd"_s, Value(u"Пётр"_s)},
                         {u"AdressProd"_s, Value(u"г. Тверь, ул. Советская, д. 5"_s)},
                         {u"FIOPokup"_s, Value(u"Иванов"_s)},
                         {u"MarkaAuto"_s, Value(u"ВАЗ-21074 ЖИГУЛИ"_s)},
                         {u"NoDvig"_s, Value(u"ОТСУТСТВУЕТ"_s)},
                         {u"NoShaccy"_s, Value(u"ОТСУТСТВУЕТ"_s)},
                         {u"Price"_s, Value(*Money::parse(u"350000"_s))}};
        if (i % 2 == 0) { // every other one with a passport and a transit plate
            row.emplace_back(u"PassportSerPokup"_s, Value(u"4501"_s));
            row.emplace_back(u"PassportNomPokup"_s, Value(u"123456"_s));
            row.emplace_back(u"TranzitSer"_s, Value(u"АА"_s));
            row.emplace_back(u"TranzitNo"_s, Value(u"77"_s));
        }
        db().insertRow(u"Baza"_s, row);
    }
    static const QRegularExpression spaces(u"\\s+"_s);
    for (const OutputDocument document : {OutputDocument::Journal, OutputDocument::Accounting}) {
        SCOPED_TRACE(static_cast<int>(document));
        const report::PreparedReport prepared = prepare(document);
        const auto &bands = report_.layout().pages.front().bands;
        std::map<int, std::set<int>> rowsOnPage;
        for (std::size_t p = 0; p < prepared.pages.size(); ++p) {
            for (const report::PreparedItem &item : prepared.pages[p].items) {
                // Only non-empty text objects of the List band and its header are checked; other
                // kinds, other bands and empty texts are skipped.
                if (item.band < 0 || item.kind != report::ObjectKind::Text || item.text.isEmpty())
                    continue;
                const QString &band = bands[static_cast<std::size_t>(item.band)].name;
                if (band != u"List"_s && band != u"ListHead"_s)
                    continue;
                if (band == u"List"_s)
                    rowsOnPage[static_cast<int>(p)].insert(item.bandRun);
                QStringList shown;
                for (const report::PreparedLine &line : item.lines) {
                    const QString text = line.text.trimmed();
                    if (band == u"List"_s) {
                        // A line starting or ending with '№' would mean one side of a
                        // series-and-number pair was empty.
                        EXPECT_FALSE(text.startsWith(u"№"_s) || text.endsWith(u"№"_s))
                            << item.text.toStdString();
                    }
                    // Each laid-out line must lie at least half a unit inside the item's rectangle
                    // on both sides.
                    EXPECT_GE(line.baseline.x(), item.rect.left() + 0.5) << text.toStdString();
                    EXPECT_LE(line.baseline.x() + line.width, item.rect.right() - 0.5) << text.toStdString();
                    // The words of every shown line are gathered, to be compared with the words of
                    // the item's whole text.
                    shown << text.split(spaces, Qt::SkipEmptyParts);
                }
                EXPECT_FALSE(item.text.contains(u", № ,"_s)) << item.text.toStdString();
                const QStringList words = item.text.split(spaces, Qt::SkipEmptyParts);
                // A line may end after a hyphen ("тех-" / "паспорта"), never inside a word.
                EXPECT_EQ(shown.join(u' ').replace(u"- "_s, u"-"_s), words.join(u' '))
                    << "a word broken across lines in «" << item.text.toStdString() << "»";
            }
        }
        // At least two pages must carry list rows, and page index 1, the second page, must hold
        // twelve or more.
        ASSERT_GE(rowsOnPage.size(), 2u);
        // A full page after the first holds far more than the 7 or 8 rows
        // that fixed heights gave.
        EXPECT_GE(rowsOnPage[1].size(), 12u);
    }
}

TEST_P(OutputDocuments, RefusesAPeriodWithAMissingDateAndPrintsNothingForAReversedOne) {
    issue(u"АБ"_s, u"1"_s, DateTime(d(3)));
    // A null QDate at either end makes prepare throw Error. A reversed period (31 March to 1
    // March) is not an error; it simply selects no rows.
    EXPECT_THROW(prepare(OutputDocument::Spisok, QDate(), d(31)), Error);
    EXPECT_THROW(prepare(OutputDocument::Act, d(1), QDate()), Error);
    EXPECT_TRUE(lines(prepare(OutputDocument::Spisok, d(31), d(1)), u"Spisok"_s).isEmpty());
}

TEST_P(OutputDocuments, TakesTheLayoutFromTheDataFolderAndFallsBackToTheBuiltInOne) {
    const QString dir = data_->dm().DataDir();
    prepare(OutputDocument::Journal);
    // With no layout file in the data folder yet, the prepared layout equals the built-in one.
    EXPECT_EQ(report_.layout(), outputTemplate(OutputDocument::Journal));

    report::ReportTemplate edited = outputTemplate(OutputDocument::Journal);
    // Changes the text of the first object in the first band. Writing the result as GURNAL.RKT in
    // the data folder must make the next prepare use that file, filling [Firm] with the firm's
    // name.
    edited.pages.front().bands.front().objects.front().text = u"Фирма: [Firm]"_s;
    report::writeTemplateFile(edited, QDir(dir).filePath(u"GURNAL.RKT"_s));
    EXPECT_TRUE(allText(prepare(OutputDocument::Journal)).contains(u"Фирма: ООО «Ромашка»"_s));
}

INSTANTIATE_TEST_SUITE_P(Engines, OutputDocuments, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

TEST(OutputDocumentTemplates, AreShippedWithTheOtherTemplatesAndTheCityIsKeptInDataIni) {
    QStringList files;
    for (const DefaultTemplateFile &file : defaultTemplateFiles())
        files << file.fileName;
    // Each of the five periodic documents must have its template file among the shipped default
    // files.
    for (const OutputDocument document : {OutputDocument::Spisok, OutputDocument::Usage, OutputDocument::Act,
                                          OutputDocument::Journal, OutputDocument::Accounting})
        EXPECT_TRUE(files.contains(outputTemplateFile(document)))
            << outputTemplateFile(document).toStdString();

    QTemporaryDir dir;
    // With nothing stored, outputCity returns an empty string. setOutputCity trims the surrounding
    // blanks before storing the city.
    EXPECT_EQ(outputCity(dir.path()), QString());
    setOutputCity(dir.path(), u"  Великий Новгород "_s);
    EXPECT_EQ(outputCity(dir.path()), u"Великий Новгород"_s);
}

} // namespace
} // namespace mv
