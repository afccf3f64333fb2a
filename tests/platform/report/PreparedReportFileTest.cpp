/*
 * Tests the binary prepared-report file. writePreparedReport and readPreparedReport turn a
 * PreparedReport into bytes and back, and savePreparedReport and loadPreparedReport do the same
 * through a path. A rich sample is round-tripped and compared field by field. Foreign, newer,
 * damaged and truncated input must each raise ReportError, with a message opening with the file
 * name. Failed file access must name the native path.
 */
#include "platform/report/PreparedReportFile.h"
#include "platform/report/PreparedReportSamples.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace mv::report {
namespace {

// Fields are compared one by one so that a failure names the field that differs. Pictures are
// converted to ARGB32 first, so only their pixels matter, not the stored image format.
void expectSameItem(const PreparedItem &a, const PreparedItem &b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.rect, b.rect);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.font, b.font);
    EXPECT_EQ(a.hAlign, b.hAlign);
    EXPECT_EQ(a.vAlign, b.vAlign);
    EXPECT_EQ(a.frame, b.frame);
    EXPECT_EQ(a.lineWidth, b.lineWidth);
    ASSERT_EQ(a.lines.size(), b.lines.size());
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        EXPECT_EQ(a.lines[i].text, b.lines[i].text);
        EXPECT_EQ(a.lines[i].baseline, b.lines[i].baseline);
        EXPECT_EQ(a.lines[i].width, b.lines[i].width);
    }
    EXPECT_EQ(a.picture.isNull(), b.picture.isNull());
    if (!a.picture.isNull()) {
        EXPECT_EQ(a.picture.convertToFormat(QImage::Format_ARGB32),
                  b.picture.convertToFormat(QImage::Format_ARGB32));
    }
    EXPECT_TRUE(a.value == b.value) << a.value.toString().toStdString() << " / "
                                    << b.value.toString().toStdString();
    EXPECT_EQ(a.band, b.band);
    EXPECT_EQ(a.bandRun, b.bandRun);
}

void expectSameReport(const PreparedReport &a, const PreparedReport &b) {
    EXPECT_EQ(a.title, b.title);
    ASSERT_EQ(a.pages.size(), b.pages.size());
    for (std::size_t p = 0; p < a.pages.size(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(a.pages[p].size, b.pages[p].size);
        EXPECT_EQ(a.pages[p].orientation, b.pages[p].orientation);
        ASSERT_EQ(a.pages[p].items.size(), b.pages[p].items.size());
        for (std::size_t i = 0; i < a.pages[p].items.size(); ++i) {
            SCOPED_TRACE(i);
            expectSameItem(a.pages[p].items[i], b.pages[p].items[i]);
        }
    }
}

// Every value kind, both orientations, all alignments and an empty page.
PreparedReport everything(int goodsPages = 2) {
    // Adds to the goods sample a landscape page with one item per Value kind, from null to quoted
    // text, followed by a page with no items.
    PreparedReport report = samples::goodsList(goodsPages);
    PreparedPage landscape;
    landscape.size = QSizeF(297, 210);
    landscape.orientation = Orientation::Landscape;
    const Value values[] = {Value(),
                            Value(false),
                            Value(std::int64_t{-9'000'000'000'000}),
                            Value(-0.125),
                            Value(Money::fromRaw(-1)),
                            Value(DateTime(QDate(1850, 1, 2), QTime(3, 4, 5))),
                            Value(u"строка \"с\" кавычками"_s)};
    int i = 0;
    for (const Value &v : values) {
        // Each item's text is its value's toString, so loading must restore both the text and the
        // typed value. Each item sits 7 mm below the one before.
        PreparedItem item = samples::text(QRectF(10, 10 + i * 7, 80, 6), v.toString(), v, 2, i);
        // Over seven items, i cycles through all four horizontal and three vertical alignments and
        // varies the three font flags.
        item.hAlign = HAlign(i % 4);
        item.vAlign = VAlign(i % 3);
        item.font = FontSpec{u"DejaVu Serif"_s, 8.25, i % 2 == 0, i % 3 == 0, i % 4 == 0};
        landscape.items.push_back(item);
        ++i;
    }
    report.pages.push_back(landscape);
    report.pages.push_back(PreparedPage{});
    return report;
}

// Re-serialising the loaded report must give byte-identical output, on top of the field
// comparison, for a file with a non-ASCII name.
TEST(PreparedReportFile, SavesAndLoadsEveryDetail) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"отчёт.mvr"_s);
    const PreparedReport report = everything();
    savePreparedReport(report, path);
    expectSameReport(loadPreparedReport(path), report);
    EXPECT_EQ(writePreparedReport(loadPreparedReport(path)), writePreparedReport(report));
}

TEST(PreparedReportFile, EmptyReport) {
    const PreparedReport empty;
    const PreparedReport back = readPreparedReport(writePreparedReport(empty), u"x"_s);
    EXPECT_TRUE(back.title.isEmpty());
    EXPECT_TRUE(back.pages.empty());
}

// Error messages name the file as the user knows it.
void expectRejected(const QByteArray &bytes, const QString &expectedStart) {
    try {
        readPreparedReport(bytes, u"/tmp/Отчёт.mvr"_s);
        ADD_FAILURE() << "accepted";
    } catch (const ReportError &e) {
        EXPECT_TRUE(e.message().startsWith(expectedStart)) << e.what();
    }
}

TEST(PreparedReportFile, RejectsForeignNewerAndDamagedFiles) {
    const QByteArray good = writePreparedReport(everything());
    const QString foreign = u"Файл «/tmp/Отчёт.mvr» не является сохранённым отчётом"_s;
    const QString damaged = u"Файл «/tmp/Отчёт.mvr» повреждён и не может быть прочитан"_s;

    // Raising the version byte past the current format must be reported as a newer-version file,
    // with the version number in the message.
    QByteArray newer = good;
    newer[8] = char(kPreparedReportFormatVersion + 1); // the version follows the 8-byte signature
    // One extra byte after a complete report counts as damage.
    QByteArray trailing = good + QByteArray("\0", 1);
    // Keeps the first 12 bytes of a valid file, then writes an empty title and a huge page count
    // with no page data behind it. The reader must report this as damage.
    QByteArray hugeCount = good.left(12);
    hugeCount += QByteArray("\x00\x00\x00\x00", 4); // empty title
    hugeCount += QByteArray("\xff\xff\xff\x7f", 4); // pages
    // A report with one empty page ends in its orientation byte and a four-byte item count, so
    // size minus 5 is the orientation byte. The value 7 is expected to be rejected.
    QByteArray badOrientation = writePreparedReport(PreparedReport{u""_s, {PreparedPage{}}});
    badOrientation[badOrientation.size() - 5] = 7; // the orientation byte before the item count

    const struct {
        const char *name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"empty", QByteArray(), foreign},
        {"zip", QByteArray("PK\x03\x04 not a report at all"), foreign},
        {"template", QByteArray("<?xml version=\"1.0\"?><report/>"), foreign},
        {"newer", newer,
         u"Файл «/tmp/Отчёт.mvr» сохранён более новой версией программы (версия формата 2)"_s},
        {"trailing bytes", trailing, damaged},
        {"huge count", hugeCount, damaged},
        {"bad orientation", badOrientation, damaged},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectRejected(c.bytes, c.message);
    }
}

// Every proper prefix of a valid file, from zero bytes up, must throw ReportError naming the file.
// A single goods page keeps the file short while still covering each item kind.
TEST(PreparedReportFile, EveryTruncationIsAnErrorNeverACrash) {
    // One page of goods still holds every kind of item, picture included.
    const QByteArray good = writePreparedReport(everything(1));
    for (qsizetype length = 0; length < good.size(); ++length) {
        SCOPED_TRACE(length);
        expectRejected(good.left(length), u"Файл «/tmp/Отчёт.mvr»"_s);
    }
}

// The missing directory makes both loading and saving fail. Each message must contain the path
// written with the platform's native separators.
TEST(PreparedReportFile, FileErrorsNameThePath) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"нет/отчёт.mvr"_s);
    for (const auto &act : {std::function<void()>([&] { loadPreparedReport(missing); }),
                            std::function<void()>([&] { savePreparedReport(everything(), missing); })}) {
        try {
            act();
            ADD_FAILURE() << "no error";
        } catch (const ReportError &e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(missing))) << e.what();
        }
    }
}

} // namespace
} // namespace mv::report
