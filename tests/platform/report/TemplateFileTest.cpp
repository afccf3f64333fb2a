/*
 * Checks that report templates survive being written to XML and read back, and that the reader
 * refuses bad input with a ReportError naming the file. everyFeature builds one model that moves
 * every field away from its default, and smallPng supplies real image bytes for it; most tests
 * write that model with writeTemplate or writeTemplateFile and compare what comes back. File tests
 * work in a QTemporaryDir so nothing outlives the test. Report::loadTemplate and prepare are also
 * driven end to end, including oversized, deeply nested and randomly damaged inputs.
 */
#include "platform/report/TemplateFile.h"
#include "platform/report/ReportEngine.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;

namespace mv::report {
namespace {

// Encodes a 4×3 solid red image as PNG in memory through a QBuffer, so picture objects carry bytes
// the reader's PNG check accepts and round-trip equality compares real image data.
QByteArray smallPng() {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A template that sets every field of the model away from its default.
ReportTemplate everyFeature() {
    ReportTemplate t;
    // Mixes Cyrillic, guillemets, an ampersand and angle brackets so the writer must escape
    // XML-special characters and keep non-ASCII text intact.
    t.title = u"Справка-счёт «тест» & <проба>"_s;
    t.variables = {{u"DateDoc"_s, VariableDecl::Kind::Date, u"25.12.2007"_s},
                   {u"Vis"_s, VariableDecl::Kind::Integer, u"2"_s},
                   {u"Pokup"_s, VariableDecl::Kind::Text, u"O'Brien \"Jr\""_s}};

    ReportPage front;
    front.name = u"Лицевая"_s;
    front.paperSize = QSizeF(148, 210);
    front.marginLeft = 10;
    front.marginTop = 5.5;
    front.marginRight = 8.5;
    front.marginBottom = 12.25;
    // One group has a condition and one has an empty one, so an empty condition must read back as
    // empty, not as missing or invalid.
    front.groups = {{u"Block1"_s, u"Vis = 1"_s}, {u"Block2"_s, {}}};

    ReportObject text;
    text.name = u"FirmName"_s;
    text.rect = QRectF(78.4, 40.2, 59.1, 4.8);
    // Leading spaces, an inner newline and trailing spaces must all be kept, so the writer cannot
    // trim or normalise element text.
    text.text = u"                    [Pokup]\nвторая строка  "_s;
    // All three flags are set and the point size is fractional.
    text.font = FontSpec{u"Times New Roman"_s, 8.25, true, true, true};
    text.hAlign = HAlign::Right;
    text.vAlign = VAlign::Bottom;
    text.wordWrap = false;
    // Mixes set and unset frame edges with a fractional width, so each edge is stored separately.
    text.frame = FrameSpec{true, false, true, true, 0.35};
    text.format = ValueFormat{ValueFormat::Kind::Date, u"dd mmmm yyyy"_s, 3, true};
    text.visibleIf = u"Pokup <> '' and Vis >= 1"_s;
    text.group = u"Block1"_s;
    front.objects.push_back(text);

    ReportObject line;
    line.kind = ObjectKind::Line;
    // A zero-height rectangle: a horizontal line must keep its zero size rather than be refused
    // like a negative one.
    line.rect = QRectF(10, 160, 128, 0);
    line.lineWidth = 0.5;
    front.objects.push_back(line);

    ReportObject picture;
    picture.kind = ObjectKind::Picture;
    picture.name = u"Logo"_s;
    // Small fractional coordinates test that numbers are written without losing precision.
    picture.rect = QRectF(0.1, 0.2, 30, 20);
    picture.picture = smallPng();
    front.objects.push_back(picture);

    Band data;
    data.kind = BandKind::Data;
    data.name = u"Rows"_s;
    data.height = 6.3;
    data.dataSet = u"Mat"_s;
    data.startNewPage = true;
    ReportObject cell;
    cell.rect = QRectF(0, 0, 20, 6.3);
    cell.text = u"[Line]"_s;
    cell.format = ValueFormat{ValueFormat::Kind::Money, {}, 2, true};
    data.objects.push_back(cell);
    Band header;
    header.kind = BandKind::GroupHeader;
    header.height = 8;
    header.condition = u"IDGroup"_s;
    // The group header is placed before the data band, so band order must be kept; the loop
    // appends default bands of five more kinds after them.
    front.bands = {header, data};
    for (BandKind k : {BandKind::ReportTitle, BandKind::PageHeader, BandKind::GroupFooter, BandKind::Summary,
                       BandKind::PageFooter}) {
        Band b;
        b.kind = k;
        front.bands.push_back(b);
    }

    ReportPage back;
    // The second page differs from defaults only in orientation and one rectangle, covering a page
    // whose other fields are all default.
    back.orientation = Orientation::Landscape;
    ReportObject rect;
    rect.kind = ObjectKind::Rect;
    rect.rect = QRectF(1, 2, 3, 4);
    back.objects.push_back(rect);

    t.pages = {front, back};
    return t;
}

// Checks both that reading restores an equal model and that a second write gives identical bytes.
TEST(TemplateFile, RoundTripKeepsEveryField) {
    const ReportTemplate original = everyFeature();
    const QByteArray bytes = writeTemplate(original);
    const ReportTemplate read = readTemplate(bytes, u"t.rkt"_s);
    EXPECT_EQ(read, original);
    // Writing again gives the same bytes: the file is stable in a diff.
    EXPECT_EQ(writeTemplate(read), bytes);
}

// Pins the exact XML: the root carries version 1, numbers are plain decimals such as 78.4, and an
// object lists only the attributes it sets, so the default family, italics and alignment are
// absent from the expected element.
TEST(TemplateFile, WritesOneElementPerObjectWithPlainNumbers) {
    ReportTemplate t;
    ReportPage page;
    ReportObject o;
    o.name = u"FirmName"_s;
    o.rect = QRectF(78.4, 40.2, 59.1, 4.8);
    o.text = u"[FirmName]"_s;
    o.font.pointSize = 8.25;
    o.font.bold = true;
    page.objects.push_back(o);
    t.pages.push_back(page);
    const QString xml = QString::fromUtf8(writeTemplate(t));
    EXPECT_TRUE(xml.contains(uR"(<report-template version="1">)"_s)) << xml.toStdString();
    EXPECT_TRUE(xml.contains(
        uR"(<object kind="text" name="FirmName" left="78.4" top="40.2" width="59.1" height="4.8" size="8.25" bold="1">[FirmName]</object>)"_s))
        << xml.toStdString();
    // A page left at its defaults is written as A4 in millimetres, portrait, with 10 mm on each
    // side.
    EXPECT_TRUE(xml.contains(uR"(<page paper="210x297" orientation="portrait" margins="10 10 10 10">)"_s))
        << xml.toStdString();
}

// A write into a folder that does not exist must throw and leave no file at the target path.
TEST(TemplateFile, FileRoundTripAndSaveThroughTemporaryFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"Schet.rkt"_s);
    writeTemplateFile(everyFeature(), path);
    EXPECT_EQ(readTemplateFile(path), everyFeature());
    // A folder that does not exist: an error, nothing written.
    const QString bad = dir.filePath(u"missing/Schet.rkt"_s);
    EXPECT_THROW(writeTemplateFile(everyFeature(), bad), ReportError);
    EXPECT_FALSE(QFile::exists(bad));
}

// A differently cased request returns the name as spelled on disk; an exact request returns
// itself; a name with no match comes back joined to the folder unchanged.
TEST(TemplateFile, ResolvesFileNamesWithoutRegardToCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath(u"doverUL.rkt"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(resolveFileIgnoringCase(dir.path(), u"DoverUL.rkt"_s), dir.filePath(u"doverUL.rkt"_s));
    EXPECT_EQ(resolveFileIgnoringCase(dir.path(), u"doverUL.rkt"_s), dir.filePath(u"doverUL.rkt"_s));
    EXPECT_EQ(resolveFileIgnoringCase(dir.path(), u"Schet.rkt"_s), dir.filePath(u"Schet.rkt"_s));
}

// Every malformed input must throw ReportError whose message includes the path passed in; input
// that reads without error is counted as a failure. head and tail wrap a fragment in a valid root
// and page, so only the fragment is at fault.
TEST(TemplateFile, StrictReaderNamesTheFile) {
    const QString head = u"<report-template version=\"1\"><page>"_s;
    const QString tail = u"</page></report-template>"_s;
    struct Case {
        const char *what;
        QString xml;
    };
    // The size case adds head and tail to kMaxTemplateFileSize spaces, so the input is longer than
    // the limit.
    const Case cases[] = {
        {"empty file", {}},
        {"not XML", u"hello"_s},
        {"truncated", u"<report-template version=\"1\"><page><object kind=\"text\" left=\"1"_s},
        {"unclosed root", u"<report-template version=\"1\"><page/>"_s},
        {"another root element", u"<html version=\"1\"/>"_s},
        {"no version", u"<report-template/>"_s},
        {"newer version", u"<report-template version=\"%1\"/>"_s.arg(kTemplateFormatVersion + 1)},
        {"bad number", head + u"<object left=\"7,5\"/>"_s + tail},
        {"negative width", head + u"<object width=\"-3\"/>"_s + tail},
        {"not finite", head + u"<object top=\"nan\"/>"_s + tail},
        {"bad font size", head + u"<object size=\"0\"/>"_s + tail},
        {"bad kind", head + u"<object kind=\"circle\"/>"_s + tail},
        {"bad flag", head + u"<object bold=\"yes\"/>"_s + tail},
        {"bad frame edge", head + u"<object frame=\"left middle\"/>"_s + tail},
        {"bad decimals", head + u"<object decimals=\"9\"/>"_s + tail},
        {"bad paper", u"<report-template version=\"1\"><page paper=\"A4\"/></report-template>"_s},
        {"bad margins", u"<report-template version=\"1\"><page margins=\"1 2 3\"/></report-template>"_s},
        {"bad band kind", head + u"<band kind=\"footer\"/>"_s + tail},
        {"unknown element", head + u"<circle/>"_s + tail},
        {"element inside text", head + u"<object>a<b/>c</object>"_s + tail},
        {"broken picture", head + u"<object kind=\"picture\">**not base64**</object>"_s + tail},
        {"not a PNG", head + u"<object kind=\"picture\">aGVsbG8=</object>"_s + tail},
        {"group without name", head + u"<group/>"_s + tail},
        {"second root", u"<report-template version=\"1\"/><report-template version=\"1\"/>"_s},
        {"too many objects", head + u"<object/>"_s.repeated(kMaxTemplateElements) + tail},
        {"too large", head + QString(kMaxTemplateFileSize, u' ') + tail},
    };
    for (const Case &c : cases) {
        try {
            readTemplate(c.xml.toUtf8(), u"/data/Schet.rkt"_s);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ReportError &e) {
            EXPECT_TRUE(e.message().contains(u"/data/Schet.rkt"_s)) << c.what << ": " << e.what();
        }
    }
}

// A missing file returns false rather than throwing, and still resets the report: layout,
// variables and prepared pages are empty afterwards.
TEST(TemplateFile, LoadTemplateReportsAMissingFileOnlyByItsResult) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Report report;
    report.setVariable(u"X"_s, Value(1));
    EXPECT_FALSE(report.loadTemplate(dir.filePath(u"none.rkt"_s)));
    EXPECT_TRUE(report.layout().pages.empty());
    EXPECT_TRUE(report.variable(u"X"_s).isNull()); // cleared
    EXPECT_TRUE(report.prepare().pages.empty());

    writeTemplateFile(everyFeature(), dir.filePath(u"doverUL.rkt"_s));
    // The request is spelled with a capital D but the file on disk is lowercase; fileName records
    // the on-disk spelling.
    EXPECT_TRUE(report.loadTemplate(dir.filePath(u"DoverUL.rkt"_s)));
    EXPECT_EQ(report.fileName(), dir.filePath(u"doverUL.rkt"_s));
    EXPECT_EQ(report.layout(), everyFeature());

    const QString damaged = dir.filePath(u"Damaged.rkt"_s);
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<report-template version=\"1\"><pa");
    f.close();
    // A file that exists but is cut off is an error, not false, unlike a missing one.
    try {
        report.loadTemplate(damaged);
        ADD_FAILURE() << "damaged file loaded";
    } catch (const ReportError &e) {
        EXPECT_TRUE(e.message().contains(damaged)) << e.what();
    }
}

// A huge file is refused before it is read; a template whose expressions
// nest too deeply is refused when it is run, naming the file.
TEST(TemplateFile, OversizedFilesAndTooDeepExpressionsAreRefusedByFileName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString huge = dir.filePath(u"Huge.rkt"_s);
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // resize makes a sparse file one byte over the limit, so the size check must come from the
    // file's length rather than its content.
    ASSERT_TRUE(f.resize(kMaxTemplateFileSize + 1)); // a hole: nothing is written
    f.close();
    Report report;
    try {
        report.loadTemplate(huge);
        ADD_FAILURE() << "huge file loaded";
    } catch (const ReportError &e) {
        EXPECT_TRUE(e.message().contains(huge)) << e.what();
        EXPECT_TRUE(e.message().contains(u"слишком велик"_s)) << e.what();
    }

    ReportTemplate deep;
    deep.pages.resize(1);
    ReportObject o;
    // Wraps 1 in 5000 nested parentheses inside one bracketed expression: writing and loading
    // accept it, and only prepare must refuse the depth.
    o.text = u"["_s + u"("_s.repeated(5000) + u"1"_s + u")"_s.repeated(5000) + u"]"_s;
    deep.pages[0].objects.push_back(o);
    const QString file = dir.filePath(u"Deep.rkt"_s);
    writeTemplateFile(deep, file);
    ASSERT_TRUE(report.loadTemplate(file));
    try {
        report.prepare();
        ADD_FAILURE() << "too deep an expression prepared";
    } catch (const ReportError &e) {
        // The prepare error shows the path with native separators, unlike the load error above,
        // which contains the path as given.
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(file))) << e.what();
        EXPECT_TRUE(e.message().contains(u"вложенность"_s)) << e.what();
    }
}

// Damaged files of every shape must give an error or a template, never a
// crash; a template that reads must also prepare or fail with ReportError.
TEST(TemplateFile, FuzzedFilesFailCleanly) {
    // Data bands print once per row unless they have no data set; bands[1] is the data band
    // because the header was placed first.
    ReportTemplate base = everyFeature();
    base.pages[0].bands[1].dataSet.clear(); // data bands print once
    // The picture is the last of the front page's three objects.
    base.pages[0].objects.pop_back();       // the picture: the image library would report every broken one
    const QByteArray valid = writeTemplate(base);
    // A fixed seed makes every run apply the same mutations, so a failure can be reproduced.
    std::mt19937 random(20071225);
    // Returns an index in [0, n); n below 1 is treated as 1, so an empty array gives 0 instead of
    // dividing by zero.
    auto pick = [&](qsizetype n) {
        return static_cast<qsizetype>(random() % static_cast<unsigned>(std::max<qsizetype>(n, 1)));
    };
    // Characters that matter to XML, numbers and expressions; sizeof minus one leaves out the
    // terminating NUL.
    const char alphabet[] = "<>/=\"' &;x0.-9eE\n#[]()";

    int read = 0;
    // Only ReportError is caught, so any other exception escapes and fails the test; counting
    // successful reads proves the mutations do not all make the file unreadable.
    auto attempt = [&](const QByteArray &bytes) {
        try {
            const ReportTemplate t = readTemplate(bytes, u"fuzz.rkt"_s);
            ++read;
            Report report;
            report.setTemplate(t);
            report.prepare();
        } catch (const ReportError &) {
        }
    };
    // Every third prefix of the valid file, from empty upward, imitates a truncated save.
    for (qsizetype cut = 0; cut < valid.size(); cut += 3)
        attempt(valid.left(cut));
    for (int i = 0; i < 1500; ++i) {
        QByteArray bytes = valid;
        // Each copy gets one to four edits: a character from the alphabet, a deletion of 1 to 20
        // bytes, a copy of 1 to 40 bytes from elsewhere in the file, or an arbitrary byte.
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const qsizetype at = pick(bytes.size());
            switch (random() % 4) {
            case 0:
                bytes[at] = alphabet[random() % (sizeof alphabet - 1)];
                break;
            case 1:
                bytes.remove(at, 1 + pick(20));
                break;
            case 2:
                bytes.insert(at, bytes.mid(pick(bytes.size()), 1 + pick(40)));
                break;
            default:
                bytes[at] = static_cast<char>(random() & 0xff);
                break;
            }
        }
        attempt(bytes);
    }
    EXPECT_GT(read, 0); // some mutations keep the file readable and get prepared
}

} // namespace
} // namespace mv::report
