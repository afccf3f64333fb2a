// `render`: a template filled from the command line and written to PDF.

#include "platform/report/TemplateFile.h"
#include "support/PdfText.h"
#include "support/ToolRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::runTool;
using test::ToolRun;

// A two-page certificate: a 148 by 210 portrait front, and an A4 back turned landscape. DateDoc is
// declared as a date variable and printed with the "dd mmmm yyyy" format. The other fields take
// whatever text the command line gives.
report::ReportTemplate certificate() {
    using namespace report;
    ReportTemplate t;
    t.variables = {{u"DateDoc"_s, VariableDecl::Kind::Date, {}}};
    ReportPage front;
    front.paperSize = QSizeF(148, 210);
    auto text = [](QRectF rect, const QString &content) {
        ReportObject o;
        o.rect = rect;
        o.text = content;
        o.font.pointSize = 8.25;
        o.font.bold = true;
        return o;
    };
    front.objects.push_back(text(QRectF(78.4, 40.2, 59.1, 4.8), u"[FirmName]"_s));
    ReportObject date = text(QRectF(80.4, 57.2, 50.0, 4.8), u"[DateDoc]"_s);
    date.format = ValueFormat{ValueFormat::Kind::Date, u"dd mmmm yyyy"_s};
    front.objects.push_back(date);
    // Twenty leading blanks sit before the field, so the buyer's name is pushed to the right
    // within its box.
    front.objects.push_back(text(QRectF(21.4, 65.2, 114.0, 10.9), u"                    [Pokup]"_s));
    ReportPage back;
    back.paperSize = QSizeF(210, 297);
    back.orientation = Orientation::Landscape;
    ReportObject vis = text(QRectF(150.6, 28.5, 160.9, 6.0), u"Область [Vis]"_s);
    vis.font.pointSize = 11.25;
    back.objects.push_back(vis);
    t.pages = {front, back};
    return t;
}

class RenderCommand : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const QString &name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(RenderCommand, TextLandsAtTheObjectsPlaceInThePdf) {
    report::writeTemplateFile(certificate(), path(u"Schet.rkt"_s));
    const ToolRun run = runTool({u"render"_s, path(u"Schet.rkt"_s), u"--out"_s, path(u"s.pdf"_s), u"--var"_s,
                                 u"FirmName=ООО Ромашка"_s, u"--date"_s, u"DateDoc=25.12.2007"_s, u"--var"_s,
                                 u"pokup=O'Brien Пётр"_s, u"--int"_s, u"Vis=2"_s});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();

    const test::PdfText pdf = test::pdfText(path(u"s.pdf"_s));
    const std::vector<QSizeF> &sizes = pdf.pageSizes;
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_NEAR(sizes[0].width(), 148, 0.5);
    EXPECT_NEAR(sizes[0].height(), 210, 0.5);
    // On the landscape page, width and height swap: 297 wide by 210 tall.
    EXPECT_NEAR(sizes[1].width(), 297, 0.5); // landscape sheet
    EXPECT_NEAR(sizes[1].height(), 210, 0.5);

    // Text hangs from the top of its box: the word's box (from the font's
    // ascent down) starts at the object's top-left corner.
    struct Case {
        QString word;
        double left, top;
        int page;
    };
    // A left of -1 marks a word that follows another in the same box, so only its top is checked.
    // With 25.12.2007, "25" starts the box and "декабря" follows on the same line.
    const Case cases[] = {
        {u"ООО"_s, 78.4, 40.2, 0},   {u"25"_s, 80.4, 57.2, 0},       {u"декабря"_s, -1, 57.2, 0},
        {u"O'Brien"_s, -1, 65.2, 0}, {u"Область"_s, 150.6, 28.5, 1}, {u"2"_s, -1, 28.5, 1},
    };
    for (const Case &c : cases) {
        const test::PdfWord *w = pdf.find(c.word);
        ASSERT_NE(w, nullptr) << c.word.toStdString();
        EXPECT_EQ(w->page, c.page) << c.word.toStdString();
        if (c.left >= 0) {
            EXPECT_NEAR(w->box.left(), c.left, 0.5) << c.word.toStdString();
        }
        EXPECT_NEAR(w->box.top(), c.top, 0.5) << c.word.toStdString();
    }
    // Twenty leading blanks push the surname right of the box's left edge.
    EXPECT_GT(pdf.find(u"O'Brien"_s)->box.left(), 21.4 + 15);
}

TEST_F(RenderCommand, RefusesBadTemplatesAndArguments) {
    QFile bad(path(u"Bad.rkt"_s));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The "x" given where a coordinate belongs makes the template unreadable.
    bad.write(R"(<report-template version="1"><page><object left="x"/></page></report-template>)");
    bad.close();
    const QString pdf = path(u"out.pdf"_s);

    ToolRun run = runTool({u"render"_s, path(u"Bad.rkt"_s), u"--out"_s, pdf});
    EXPECT_EQ(run.code, 1);
    // The error names the template file that failed, and no PDF is written.
    EXPECT_TRUE(run.err.contains(path(u"Bad.rkt"_s))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    run = runTool({u"render"_s, path(u"None.rkt"_s), u"--out"_s, pdf});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(path(u"None.rkt"_s))) << run.err.toStdString();

    report::writeTemplateFile(certificate(), path(u"Schet.rkt"_s));
    // The output folder does not exist, so writing fails with code 1 and the error names the file.
    run = runTool({u"render"_s, path(u"Schet.rkt"_s), u"--out"_s, path(u"no/such/folder/out.pdf"_s)});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(u"out.pdf"_s)) << run.err.toStdString();

    // Each of these is a usage error giving 2: a missing --out or --out value, an ISO date where
    // dd.MM.yyyy is expected, an integer that is not a number, a variable with an empty name, and
    // an unknown option.
    const QStringList usage[] = {
        {u"render"_s},
        {u"render"_s, path(u"Schet.rkt"_s)},
        {u"render"_s, path(u"Schet.rkt"_s), u"--out"_s},
        {u"render"_s, path(u"Schet.rkt"_s), u"--out"_s, pdf, u"--date"_s, u"DateDoc=2007-12-25"_s},
        {u"render"_s, path(u"Schet.rkt"_s), u"--out"_s, pdf, u"--int"_s, u"Vis=два"_s},
        {u"render"_s, path(u"Schet.rkt"_s), u"--out"_s, pdf, u"--var"_s, u"=x"_s},
        {u"render"_s, path(u"Schet.rkt"_s), u"--out"_s, pdf, u"--colour"_s, u"red"_s},
    };
    for (const QStringList &args : usage)
        EXPECT_EQ(runTool(args).code, 2) << args.join(u' ').toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
} // namespace mv
