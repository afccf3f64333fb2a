// The vehicle forms as the user's printer gets them: the shipped templates
// are installed into a folder, read back from the files, filled and written
// to PDF, and the PDF's text layer is compared with the places of the boxes
// on the pre-printed blanks.

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/TemplateFile.h"
#include "support/PdfText.h"
#include "tool/TemplateCommands.h"

#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

constexpr double Tolerance = 0.5; // mm

using test::PdfText;
using Word = test::PdfWord;

// One text object of a blank as the form's printed tables give it.
struct Place {
    const char16_t *text;
    double left, top;
    int leadingBlanks = 0;
};

QStringList variablesOf(const QString &text) {
    static const QRegularExpression bracket(uR"(\[(\w+)\])"_s);
    QStringList names;
    for (auto it = bracket.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// Date variables print as "dd mmmm yyyy"; every other value is text.
const QSet<QString> dateVariables = {
    u"DateDoc"_s,
    u"DateVidLicTorgAuto"_s,
    u"DateOverLicTorgAuto"_s,
    u"DateTranzit"_s,
    u"TranzitDo"_s,
    u"TranzitVidan"_s,
    u"DateProd"_s,
    u"DateReg"_s,
    u"DateSnatSUcheta"_s,
};

// Fills every variable of the places with a value of its own: texts get a
// one-word marker, dates a date whose day (the first printed word) is
// unique. Returns the first word each variable prints.
QMap<QString, QString> fillDistinct(report::Report &report, const std::vector<std::vector<Place>> &pages) {
    QMap<QString, QString> firstWord;
    int n = 0;
    for (const auto &places : pages) {
        for (const Place &place : places) {
            for (const QString &name : variablesOf(QString::fromUtf16(place.text))) {
                if (firstWord.contains(name))
                    continue;
                ++n;
                if (dateVariables.contains(name)) {
                    const QDate date(2000 + n, 1 + n % 12, 10 + n % 18);
                    report.setVariable(name, Value(date));
                    firstWord.insert(name, QString::number(date.day()));
                } else {
                    const QString marker = u"Q%1"_s.arg(n, 2, 10, QChar(u'0'));
                    report.setVariable(name, Value(marker));
                    firstWord.insert(name, marker);
                }
            }
        }
    }
    return firstWord;
}

class VehicleTemplates : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        installDefaultTemplates(dir_.path());
    }

    // The shipped template as the program reads it from the data folder.
    report::Report load(const QString &fileName) {
        report::Report report;
        EXPECT_TRUE(report.loadTemplate(report::resolveFileIgnoringCase(dir_.path(), fileName)))
            << fileName.toStdString();
        return report;
    }

    PdfText render(const report::Report &report, const QString &name) {
        const QString pdf = dir_.filePath(name + u".pdf"_s);
        report::exportPdf(report.prepare(), pdf);
        return test::pdfText(pdf);
    }

    // Every value of every place prints once, on its page, with its first
    // word at the box's top-left corner (or right of it, after the blanks).
    static void expectPlaces(const PdfText &pdf, const std::vector<std::vector<Place>> &pages,
                             const QMap<QString, QString> &firstWord, QPointF shift = {},
                             bool firstValueOnly = false) {
        for (int page = 0; page < int(pages.size()); ++page) {
            for (const Place &place : pages[page]) {
                const QString text = QString::fromUtf16(place.text);
                const QStringList names = variablesOf(text);
                ASSERT_FALSE(names.isEmpty()) << text.toStdString();
                for (int i = 0; i < (firstValueOnly ? 1 : names.size()); ++i) {
                    const auto found = pdf.occurrences(firstWord.value(names[i]));
                    ASSERT_EQ(found.size(), 1u) << text.toStdString() << ": " << names[i].toStdString();
                    const Word &w = *found.front();
                    EXPECT_EQ(w.page, page) << text.toStdString();
                    const double top = place.top + shift.y();
                    const double left = place.left + shift.x();
                    EXPECT_NEAR(w.box.top(), top, Tolerance) << text.toStdString();
                    if (i == 0 && place.leadingBlanks == 0) {
                        EXPECT_NEAR(w.box.left(), left, Tolerance) << text.toStdString();
                    } else {
                        // After the caption printed on the blank, or after
                        // the object's earlier values.
                        EXPECT_GT(w.box.left(), left + 2 * Tolerance) << text.toStdString();
                    }
                }
            }
        }
    }

    QTemporaryDir dir_;
};

// Real values as long as the blanks get them: a full company name, a
// regional address, a customs declaration number with the passport.
QString longValue(const QString &name, int n) {
    static const QMap<QString, QString> tails = {
        {u"firmname"_s, u"Общество с ограниченной ответственностью «Автоцентр Северо-Запад»"_s},
        {u"firmadress"_s, u"188300, Ленинградская обл., г. Гатчина, ул. Железнодорожная, д. 45, корп. 2"_s},
        {u"pokup"_s, u"Константинопольский-Преображенский Александр Вячеславович ЧЕРЕЗ Шереметьева-Ланская "
                     u"Екатерина Владимировна"_s},
        {u"adress"_s,
         u"Московская обл., Красногорский р-н, пос. Нахабино, ул. Володарского, д. 117, кв. 218"_s},
        {u"passportvid"_s, u"Отделом УФМС России по Московской обл. в Красногорском р-не, код 500-058"_s},
        {u"model"_s, u"MERCEDES-BENZ GLE 350 D 4MATIC COUPE (C167) ЛЕГКОВОЙ УНИВЕРСАЛ"_s},
        {u"gtd"_s, u"10702070/150626/0012345"_s},
        {u"ptsno"_s, u"123456"_s},
        {u"ptsvidan"_s, u"Центральная акцизная таможня Федеральной таможенной службы России"_s},
        {u"kemlictorgauto"_s,
         u"Комитет по развитию предпринимательства и потребительского рынка Санкт-Петербурга"_s},
        {u"pts"_s, u"77 УТ 123456 15.06.2026"_s},
        {u"firmcreate"_s, u"Daimler AG, Mercedesstrasse 120, 70372 Stuttgart, Germany"_s},
        {u"tsgoto"_s, u"г. Санкт-Петербург, Выборгский р-н, пр. Энгельса, д. 154, лит. А"_s},
        {u"vidangbdd"_s, u"МРЭО ГИБДД ГУ МВД России по г. Санкт-Петербургу и Ленинградской обл. № 3"_s},
        {u"docpravsobstven"_s, u"Договор купли-продажи транспортного средства № 1234/26 от 15.06.2026"_s},
        {u"pokupadress"_s,
         u"Ленинградская обл., Всеволожский р-н, г. Мурино, бульвар Менделеева, д. 9, кв. 311"_s},
    };
    const QString tail = tails.value(name.toLower(), u"Санкт-Петербург, Приморский р-н"_s);
    return u"Q%1 "_s.arg(n, 2, 10, QChar(u'0')) + tail;
}

// Fills every variable of the places with a long value whose first word is
// a marker of its own; returns the markers, and in `words` every word the
// values print.
QMap<QString, QString> fillLong(report::Report &report, const std::vector<std::vector<Place>> &pages,
                                QStringList &words) {
    QMap<QString, QString> firstWord;
    int n = 0;
    for (const auto &places : pages) {
        for (const Place &place : places) {
            for (const QString &name : variablesOf(QString::fromUtf16(place.text))) {
                if (firstWord.contains(name))
                    continue;
                ++n;
                if (dateVariables.contains(name)) {
                    const QDate date(2000 + n, 1 + n % 12, 10 + n % 18);
                    report.setVariable(name, Value(date));
                    firstWord.insert(name, QString::number(date.day()));
                    continue;
                }
                const QString value = longValue(name, n);
                report.setVariable(name, Value(value));
                firstWord.insert(name, value.section(u' ', 0, 0));
                words << value.split(u' ', Qt::SkipEmptyParts);
            }
        }
    }
    return firstWord;
}

// Every word once for each time a value prints it, and none past the sheet.
void expectWholeOnTheSheet(const PdfText &pdf, const QStringList &words) {
    // Words as the lines hold them: a line may break after a hyphen.
    static const QRegularExpression breaks(u"[\\s\\-/]+"_s);
    QMap<QString, int> printed;
    for (const Word &w : pdf.words) {
        for (const QString &piece : w.text.split(breaks, Qt::SkipEmptyParts))
            ++printed[piece];
        const QSizeF sheet = pdf.pageSizes.at(w.page);
        EXPECT_GE(w.box.left(), -0.01) << w.text.toStdString();
        EXPECT_LE(w.box.right(), sheet.width() + 0.01) << w.text.toStdString();
        EXPECT_LE(w.box.bottom(), sheet.height() + 0.01) << w.text.toStdString();
    }
    QMap<QString, int> needed;
    for (const QString &word : words)
        for (const QString &piece : word.split(breaks, Qt::SkipEmptyParts))
            ++needed[piece];
    for (auto it = needed.cbegin(); it != needed.cend(); ++it)
        EXPECT_GE(printed.value(it.key()), it.value()) << "missing: " << it.key().toStdString();
}

const std::vector<std::vector<Place>> schetPlaces = {
    {
        {u"[FirmName]", 78.4, 40.2},
        {u"[FirmAdress]", 78.4, 45.2},
        {u"[FirmTel]", 78.4, 49.2},
        {u"[DateDoc]", 80.4, 57.2},
        {u"[Pokup]", 21.4, 65.2, 20},
        {u"[Adress]", 43.4, 82.5},
        {u"[PassportSer]", 55.4, 90.5},
        {u"[PassportNo]", 81.4, 90.5},
        {u"[PassportVid]", 51.4, 99.3},
        {u"[Model]", 41.4, 112.0},
        {u"[ModelDvig] [DvigNo]", 39.4, 116.5},
        {u"[ShaccyNo]", 90.1, 116.5},
        {u"[ModelKuzov] [KuzovNo]", 33.4, 120.5},
        {u"[RamaNo]", 89.1, 120.5},
        {u"[ColorA]", 30.4, 124.3},
        {u"[YearCreate]", 93.4, 124.3},
        {u"[Vin]", 65.4, 128.8},
        {u"[Price]", 22.4, 132.3, 49},
        {u"[PTSSer] [PTSNo] [GTD] [PTSDate]", 90.5, 141.5},
        {u"[PTSVidan]", 21.8, 146.5},
    },
    {
        {u"[SumKass]", 14.1, 49.7, 43},
        {u"[NoLic]", 78.4, 87.0},
        {u"[KemLicTorgAuto]", 21.9, 95.6, 21},
        {u"[DateVidLicTorgAuto]", 91.9, 112.2},
        {u"[DateOverLicTorgAuto]", 92.0, 120.6},
        {u"[Tranzit]", 71.0, 136.6},
        {u"[DateTranzit]", 57.6, 144.8},
    },
};

TEST_F(VehicleTemplates, CertificateInvoiceFillsBothSidesOfTheBlank) {
    const std::vector<std::vector<Place>> &pages = schetPlaces;
    report::Report report = load(u"Schet.rkt"_s);
    const QMap<QString, QString> firstWord = fillDistinct(report, pages);
    const PdfText pdf = render(report, u"schet"_s);

    ASSERT_EQ(pdf.pageSizes.size(), 2u);
    for (const QSizeF &size : pdf.pageSizes) { // A5 portrait, front and back
        EXPECT_NEAR(size.width(), 148, Tolerance);
        EXPECT_NEAR(size.height(), 210, Tolerance);
    }
    expectPlaces(pdf, pages, firstWord);
    // Dates print in full: day, month in words, four-digit year on one line.
    const QDate dateDoc = report.variable(u"DateDoc"_s).toDate();
    const auto day = pdf.occurrences(firstWord.value(u"DateDoc"_s));
    const auto year = pdf.occurrences(QString::number(dateDoc.year()));
    ASSERT_EQ(day.size(), 1u);
    ASSERT_EQ(year.size(), 1u);
    EXPECT_NEAR(year.front()->box.top(), day.front()->box.top(), Tolerance);
    const QString month = QLocale(QLocale::Russian).monthName(dateDoc.month(), QLocale::LongFormat);
    bool monthBetween = false;
    for (const Word &w : pdf.words)
        monthBetween |= w.text.front().isLetter() && w.box.left() > day.front()->box.right() &&
                        w.box.right() < year.front()->box.left() &&
                        qAbs(w.box.top() - day.front()->box.top()) < Tolerance &&
                        w.text.left(3).compare(month.left(3), Qt::CaseInsensitive) == 0;
    EXPECT_TRUE(monthBetween) << month.toStdString();
}

const std::vector<std::vector<Place>> tranzitPlaces = {{
    {u"[Model]", 150.6, 28.5},
    {u"[Vin]", 80.6, 37.5},
    {u"[ShaccyNo] [RamaNo]", 156.7, 37.5},
    {u"[ModelDvig] [DvigNo]", 221.0, 37.5},
    {u"[ModelKuzov] [KuzovNo]", 73.8, 47.5},
    {u"[YearCreate]", 162.1, 47.5},
    {u"[ColorA]", 215.9, 47.5},
    {u"[Kategor]", 68.6, 56.5},
    {u"[Sila]", 137.4, 56.5},
    {u"[Massa]", 226.7, 56.5},
    {u"[MaxMassa]", 99.9, 65.5},
    {u"[Otmetki]", 172.4, 65.5},
    {u"[FirmCreate]", 100.6, 74.8},
    {u"[PTS]", 60.2, 83.5},
    {u"[Pokup]", 42.1, 92.5},
    {u"[Adress]", 157.7, 92.5},
    {u"[NameDocVladel]", 158.9, 102.5},
    {u"[SerDocVladel]", 33.1, 111.5},
    {u"[NoDocVladel]", 59.8, 111.5},
    {u"[DateDocVladel]", 114.5, 111.5},
    {u"[VidanDocVladel]", 204.9, 111.5},
    {u"[TSGoTo]", 72.8, 120.5},
    {u"[FirmName]", 79.8, 129.5},
    {u"[TranzitDo]", 54.9, 138.5},
    {u"[TranzitVidan]", 150.6, 138.5},
    {u"[Otv]", 91.0, 147.5},
}};

TEST_F(VehicleTemplates, TransitCertificateFillsTheLandscapeBlank) {
    const std::vector<std::vector<Place>> &pages = tranzitPlaces;
    report::Report report = load(u"Tranzit.rkt"_s);
    const QMap<QString, QString> firstWord = fillDistinct(report, pages);
    const PdfText pdf = render(report, u"tranzit"_s);

    ASSERT_EQ(pdf.pageSizes.size(), 1u);
    EXPECT_NEAR(pdf.pageSizes[0].width(), 297, Tolerance); // A4 landscape
    EXPECT_NEAR(pdf.pageSizes[0].height(), 210, Tolerance);
    expectPlaces(pdf, pages, firstWord);
}

// Section 1 of the passport, top left; the others repeat it shifted.
const std::vector<Place> ptsSection = {
    {u"[Pokup]", 50.0, 9.3},        {u"[PokupAdress]", 50.0, 14.1, 9},
    {u"[DateProd]", 84.9, 22.5},    {u"[DocPravSobstven]", 50.0, 26.0, 49},
    {u"[SvidReg]", 45.0, 55.7},     {u"[SvidRegSer]", 85.0, 55.7},
    {u"[SvidRegNo]", 117.0, 55.7},  {u"[RegZnak]", 80.0, 60.7},
    {u"[DateReg]", 75.0, 64.7},     {u"[VidanGBDD]", 45.0, 68.7, 25},
    {u"[SnatSUcheta]", 90.0, 85.7}, {u"[DateSnatSUcheta]", 80.0, 89.7},
};

TEST_F(VehicleTemplates, PassportEntryPrintsOnlyTheChosenSection) {
    const std::vector<Place> &section = ptsSection;
    struct Area {
        int vis;
        QPointF shift;
        QPointF specialMarks; // the special-marks column does not follow the shift
    };
    const Area areas[] = {
        {1, {0.0, 0.0}, {15.3, 48.7}},
        {2, {0.0, 104.0}, {15.3, 127.3}},
        {3, {146.8, 0.0}, {161.4, 48.7}},
        {4, {146.8, 104.0}, {161.4, 127.3}},
    };
    for (const Area &area : areas) {
        SCOPED_TRACE(area.vis);
        report::Report report = load(u"PTS.rkt"_s);
        const QMap<QString, QString> firstWord = fillDistinct(report, {section, {{u"[OsobOtmet]", 0, 0}}});
        report.setVariable(u"Vis"_s, Value(area.vis));
        const PdfText pdf = render(report, u"pts%1"_s.arg(area.vis));

        ASSERT_EQ(pdf.pageSizes.size(), 1u);
        EXPECT_NEAR(pdf.pageSizes[0].width(), 297, Tolerance); // A4 landscape
        EXPECT_NEAR(pdf.pageSizes[0].height(), 210, Tolerance);
        // Each value found exactly once: the other three sections stay blank.
        expectPlaces(pdf, {section}, firstWord, area.shift);
        const std::vector<Place> marks = {{u"[OsobOtmet]", area.specialMarks.x(), area.specialMarks.y()}};
        expectPlaces(pdf, {marks}, firstWord);
    }
}

// Values longer than their boxes on the blanks: the box keeps its place,
// the font gets smaller until the whole value fits, and nothing runs past
// the sheet (the transit's model box reaches beyond the landscape sheet).
TEST_F(VehicleTemplates, LongValuesKeepTheirPlacesAndEveryWord) {
    const struct {
        const char *label;
        QString file;
        std::vector<std::vector<Place>> pages;
    } forms[] = {
        {"certificate", u"Schet.rkt"_s, schetPlaces},
        {"transit", u"Tranzit.rkt"_s, tranzitPlaces},
        {"passport", u"PTS.rkt"_s, {ptsSection}},
    };
    for (const auto &form : forms) {
        SCOPED_TRACE(form.label);
        report::Report report = load(form.file);
        QStringList words;
        const QMap<QString, QString> firstWord = fillLong(report, form.pages, words);
        report.setVariable(u"Vis"_s, Value(1));
        const PdfText pdf = render(report, QString::fromLatin1(form.label));
        // The box's first value at its place; the values after it may go
        // on to a second line of the box.
        expectPlaces(pdf, form.pages, firstWord, {}, true);
        expectWholeOnTheSheet(pdf, words);
    }
}

} // namespace
} // namespace mv
