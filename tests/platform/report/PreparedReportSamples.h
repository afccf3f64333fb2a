/*
 * Builds prepared report pages by hand, so the export, file and preview tests need not run the
 * report engine. text() turns a rectangle and a string into a PreparedItem with a rough
 * fixed-pitch line layout. goodsName, goodsDate and goodsPrice give each row its cells.
 * goodsList() stacks these into pages, numbering rows across the pages, and adds a title, per-page
 * headings, a rule and a page number; the last page also gets a note, a box and a picture.
 */
#pragma once

#include "platform/report/PreparedReport.h"

#include <QDate>
#include <QImage>
#include <QString>

#include <vector>

// Hand-made prepared pages for the export, file and preview tests: a list of
// goods over three A4 pages with a title, column headings, typed values, a
// multi-line item, shapes and a picture.
namespace mv::report::samples {

inline PreparedItem text(QRectF rect, const QString &text, Value value = {}, int band = -1, int run = -1) {
    PreparedItem item;
    item.rect = rect;
    item.text = text;
    item.value = std::move(value);
    item.band = band;
    item.bandRun = run;
    item.font.pointSize = 10;
    double baseline = rect.top() + 3.5;
    for (const QString &line : text.split(u'\n')) {
        item.lines.push_back(PreparedLine{line, QPointF(rect.left() + 0.5, baseline), 4.0 * line.size()});
        baseline += 4.2;
    }
    return item;
}

// Cycles through four names and appends the 1-based row number, so row 5 gives names[1] + " 6".
// row must not be negative, or the modulo gives a negative index.
inline QString goodsName(int row) {
    static const char16_t *const names[] = {u"Кирпич", u"Цемент", u"Песок", u"Доска"};
    return QString::fromUtf16(names[row % 4]) + u' ' + QString::number(row + 1);
}

// One day later for each row, counted from a fixed start date.
inline QDate goodsDate(int row) {
    return QDate(2024, 3, 5).addDays(row);
}

// Money of row `row`: 100.25 + row.
inline Money goodsPrice(int row) {
    // Each row adds 10000 raw units, which is one whole unit by the comment above, so row 2 is raw
    // 1022500. The LL suffix keeps the product in 64 bits.
    return Money::fromRaw(1002500 + row * 10000LL);
}

// With the default 3 pages, rows 0..29 are made, and page p holds rows 10p..10p+9; the preview
// find test relies on this split.
constexpr int kRowsPerPage = 10;

// row runs on across pages, so the second page starts at "11". With pages == 0 the report has no
// pages, and the note, box and picture are skipped.
inline PreparedReport goodsList(int pages = 3) {
    PreparedReport report;
    report.title = QStringLiteral("Остатки товаров");
    int row = 0;
    for (int p = 0; p < pages; ++p) {
        PreparedPage page;
        // Only the first page has a title, which is why its headings start at 22 mm instead of 10
        // mm.
        if (p == 0) {
            PreparedItem title = text(QRectF(10, 10, 190, 8), QStringLiteral("Остатки товаров на складе"));
            title.font.bold = true;
            title.font.pointSize = 14;
            title.hAlign = HAlign::Center;
            page.items.push_back(title);
        }
        // Column headings: a page header band, printed once per page.
        const double headTop = p == 0 ? 22 : 10;
        // The headings carry band 0 with the page index as their run, while the data cells below
        // carry band 1 with the row index as their run.
        const char16_t *const heads[] = {u"№", u"Наименование", u"Цена", u"Дата"};
        const double lefts[] = {10, 20, 100, 140};
        const double widths[] = {10, 80, 40, 40};
        for (int c = 0; c < 4; ++c) {
            PreparedItem head =
                text(QRectF(lefts[c], headTop, widths[c], 6), QString::fromUtf16(heads[c]), {}, 0, p);
            head.font.bold = true;
            head.frame = FrameSpec{true, true, true, true, 0.3};
            page.items.push_back(head);
        }
        for (int r = 0; r < kRowsPerPage; ++r, ++row) {
            // Rows sit 6 mm apart under the 6 mm heading row: row 9 of page 0 starts at 22 + 6 +
            // 54 = 82 mm.
            const double top = headTop + 6 + r * 6;
            // Each cell keeps a typed Value (an int, a string, Money or a QDate) next to its
            // formatted text.
            page.items.push_back(text(QRectF(10, top, 10, 6), QString::number(row + 1), row + 1, 1, row));
            page.items.push_back(text(QRectF(20, top, 80, 6), goodsName(row), goodsName(row), 1, row));
            PreparedItem price =
                text(QRectF(100, top, 40, 6), goodsPrice(row).toString(2, u','), goodsPrice(row), 1, row);
            price.hAlign = HAlign::Right;
            page.items.push_back(price);
            page.items.push_back(text(QRectF(140, top, 40, 6), goodsDate(row).toString(u"dd.MM.yyyy"),
                                      goodsDate(row), 1, row));
        }
        // A Line item with zero height: a horizontal rule 190 mm long at 280 mm down.
        PreparedItem rule;
        rule.kind = ObjectKind::Line;
        rule.rect = QRectF(10, 280, 190, 0);
        rule.lineWidth = 0.5;
        page.items.push_back(rule);
        page.items.push_back(text(QRectF(150, 283, 50, 5), QStringLiteral("Страница %1").arg(p + 1)));
        report.pages.push_back(std::move(page));
    }
    // The note has a line break, so text() gives it two PreparedLines. It also holds '<', '&' and
    // double quotes, which HTML output has to escape.
    if (!report.pages.empty()) {
        PreparedItem note =
            text(QRectF(20, 240, 120, 12), QStringLiteral("Итого по складу:\n<проверено> & \"подписано\""));
        note.frame.bottom = true;
        report.pages.back().items.push_back(note);
        PreparedItem box;
        box.kind = ObjectKind::Rect;
        box.rect = QRectF(150, 240, 40, 20);
        report.pages.back().items.push_back(box);
        PreparedItem picture;
        picture.kind = ObjectKind::Picture;
        picture.rect = QRectF(155, 242, 10, 10);
        // An 8×8 opaque red image with a single half-transparent blue pixel, so the picture has
        // both opaque and translucent pixels.
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(QColor(200, 30, 30));
        image.setPixelColor(1, 1, QColor(0, 0, 255, 128));
        picture.picture = image;
        report.pages.back().items.push_back(picture);
    }
    return report;
}

} // namespace mv::report::samples
