/*
 * Cross-checks the built-in document layouts against the variables the print-out code hands them,
 * and against the report engine. referencedNames gathers every bracketed name used by a layout's
 * page objects and band objects. The tests require each passed variable to appear in its layout,
 * in both the company and the private-person variant. They render the power of attorney to see how
 * its licence clause shrinks when fields are empty. They also round-trip each shipped layout
 * through its file format.
 */
#include "platform/report/ReportEngine.h"
#include "platform/report/TemplateFile.h"
#include "rules/DefaultTemplates.h"
#include "rules/PrintOuts.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// Every name in square brackets anywhere in a layout, lower-cased.
QSet<QString> referencedNames(const report::ReportTemplate &layout) {
    // Matches names made only of Latin letters and '#', so '[Firm]' yields 'firm'. Brackets
    // holding digits, spaces or other characters are not collected. Being static, the pattern is
    // compiled once for all calls.
    static const QRegularExpression bracket(uR"(\[([A-Za-z#]+)\])"_s);
    QSet<QString> names;
    // The lambda captures names by reference, so page-level objects and every band's objects feed
    // one set, and repeated names merge.
    const auto scan = [&](const std::vector<report::ReportObject> &objects) {
        for (const report::ReportObject &object : objects) {
            for (auto it = bracket.globalMatch(object.text); it.hasNext();)
                names.insert(it.next().captured(1).toLower());
        }
    };
    for (const report::ReportPage &page : layout.pages) {
        scan(page.objects);
        for (const report::Band &band : page.bands)
            scan(band.objects);
    }
    return names;
}

// The shipped papers show every value their print-out hands over, in the
// company and in the private-person variant alike.
TEST(DocumentTemplatesTest, EachPaperShowsEveryValueItsPrintOutPasses) {
    EditorContent doc;
    doc.changeMode = true; // no directory check: the variables are all passed
    // Each paper is paired with the function that builds its layout. The bool argument picks the
    // company variant (true) or the private-person variant, as the legal loop below passes it.
    const struct {
        Paper paper;
        report::ReportTemplate (*layout)(bool);
    } papers[] = {
        {Paper::PowerOfAttorney, powerOfAttorneyTemplate},
        {Paper::SaleContract, saleContractTemplate},
        {Paper::CommissionContract, commissionContractTemplate},
        {Paper::Application, applicationTemplate},
    };
    for (const auto &p : papers) {
        // A fixed print date and default firm details, the empty braces, keep the variables
        // independent of today and of any stored firm.
        const ReportVariables passed = paperVariables(p.paper, doc, {}, QDate(2026, 12, 13)).variables;
        // Guards against a vacuous pass: with no variables the inner loop would check nothing.
        ASSERT_FALSE(passed.empty());
        for (const bool legal : {true, false}) {
            // Variable names are lower-cased before the lookup to match the lower-case set, so a
            // layout may use any case.
            const QSet<QString> shown = referencedNames(p.layout(legal));
            for (const auto &[name, value] : passed) {
                // A company's head writes his name by hand under its seal.
                if (legal && name.endsWith(u"ShortName"_s))
                    continue;
                EXPECT_TRUE(shown.contains(name.toLower())) << paperTemplateFile(p.paper, legal).toStdString()
                                                            << " does not show " << name.toStdString();
            }
        }
    }
}

// The dealer's licence is named only as far as the organisation's card
// holds it: no "№ " or "от )" left standing empty.
TEST(DocumentTemplatesTest, ThePowerOfAttorneyNamesTheLicenceOnlyAsFarAsItIsFilledIn) {
    // Each case gives a licence number, a licence date and the one run of text that must appear. A
    // missing number drops the whole licence clause even when a date is present. A missing date
    // drops only the date part.
    const struct {
        const char16_t *number, *date, *expected;
    } cases[] = {
        {u"78-АТ-000123", u"01.02.2026",
         u"(адрес: г. Гатчина; лицензия на торговлю автомототранспортными средствами № 78-АТ-000123 от "
         u"01.02.2026) в лице"},
        {u"78-АТ-000123", u"",
         u"(адрес: г. Гатчина; лицензия на торговлю автомототранспортными средствами № 78-АТ-000123) в лице"},
        {u"", u"01.02.2026", u"(адрес: г. Гатчина) в лице"},
        {u"", u"", u"(адрес: г. Гатчина) в лице"},
    };
    for (const bool legal : {true, false}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(QString(u"%1 «%2» «%3»"_s)
                             .arg(legal ? u"company"_s : u"person"_s, QString::fromUtf16(c.number),
                                  QString::fromUtf16(c.date))
                             .toStdString());
            // Only the address and the two licence variables are set, so the check concerns that
            // clause alone.
            report::Report r;
            r.setTemplate(powerOfAttorneyTemplate(legal));
            r.setVariable(u"Adress"_s, Value(u"г. Гатчина"_s));
            r.setVariable(u"NoLicTorgAuto"_s, Value(QString::fromUtf16(c.number)));
            r.setVariable(u"DateVidLicTorgAuto"_s, Value(QString::fromUtf16(c.date)));
            QString text;
            // simplified() collapses line breaks and runs of whitespace inside an item, so the
            // expected sentence matches however the engine wrapped it. Items are then joined by
            // newlines.
            for (const report::PreparedPage &page : r.prepare().pages)
                for (const report::PreparedItem &item : page.items)
                    text += item.text.simplified() + u'\n';
            // A count of exactly one demands the clause once, neither missing nor repeated across
            // items or pages.
            EXPECT_EQ(text.count(QString::fromUtf16(c.expected)), 1) << text.toStdString();
            EXPECT_FALSE(text.contains(u"от )"_s) || text.contains(u"№ )"_s)) << text.toStdString();
        }
    }
}

TEST(DocumentTemplatesTest, TheReceiptShowsEveryValueItsPrintOutPasses) {
    // The receipt has a single layout, so there is no company or private-person loop. Its
    // variables come from an empty document and empty firm details.
    const QSet<QString> shown = referencedNames(kvitTemplate());
    for (const auto &[name, value] : kvitVariables({}, {}))
        EXPECT_TRUE(shown.contains(name.toLower())) << name.toStdString();
}

// What the program ships reads back from its file exactly as it was made.
TEST(DocumentTemplatesTest, ShippedLayoutsSurviveTheirTemplateFile) {
    for (const DefaultTemplateFile &file : defaultTemplateFiles()) {
        // writeTemplate serialises the layout, and readTemplate parses it back under the shipped
        // file name. Equality of the whole ReportTemplate means no field was lost or altered on
        // the way.
        const report::ReportTemplate back =
            report::readTemplate(report::writeTemplate(file.layout), file.fileName);
        EXPECT_TRUE(back == file.layout) << file.fileName.toStdString();
    }
}

} // namespace
} // namespace mv
