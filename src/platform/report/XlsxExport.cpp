#include "platform/report/XlsxExport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace mv::report {
namespace {

// Items whose tops differ by less than this are on one printed line.
constexpr double kSameLineMm = 1.0;
// Left edges closer than this share a column.
constexpr double kSameColumnMm = 1.5;
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr int kMaxCellText = 32767;

struct Row {
    int page = 0;
    double top = 0;
    std::vector<const PreparedItem *> items;
};

bool exported(const PreparedItem &item) {
    return item.kind == ObjectKind::Text && (!item.text.trimmed().isEmpty() || !item.value.isNull());
}

// Splits the items of one page into printed lines: first by band printing
// (page objects form their own group), then by height inside each group.
std::vector<Row> pageRows(const PreparedPage &page, int pageIndex) {
    std::map<std::pair<int, int>, std::vector<const PreparedItem *>> groups;
    for (const PreparedItem &item : page.items)
        if (exported(item))
            groups[{item.band, item.bandRun}].push_back(&item);

    std::vector<Row> rows;
    for (auto &[key, items] : groups) {
        std::stable_sort(items.begin(), items.end(), [](const PreparedItem *a, const PreparedItem *b) {
            return a->rect.top() < b->rect.top();
        });
        const std::size_t first = rows.size();
        for (const PreparedItem *item : items) {
            // Compared with the line's first item, so that a slope of small
            // steps does not chain into one line.
            if (rows.size() == first || std::abs(item->rect.top() - rows.back().top) >= kSameLineMm)
                rows.push_back(Row{pageIndex, item->rect.top(), {}});
            rows.back().items.push_back(item);
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.top < b.top; });
    for (Row &row : rows)
        std::stable_sort(
            row.items.begin(), row.items.end(),
            [](const PreparedItem *a, const PreparedItem *b) { return a->rect.left() < b->rect.left(); });
    return rows;
}

// Column starts: the distinct left edges of all items, close ones merged.
std::vector<double> columnEdges(const std::vector<Row> &rows) {
    std::vector<double> lefts;
    for (const Row &row : rows)
        for (const PreparedItem *item : row.items)
            lefts.push_back(item->rect.left());
    std::sort(lefts.begin(), lefts.end());
    std::vector<double> edges;
    for (double left : lefts)
        if (edges.empty() || left - edges.back() >= kSameColumnMm)
            edges.push_back(left);
    return edges;
}

int columnOf(const std::vector<double> &edges, double left) {
    const auto it = std::upper_bound(edges.begin(), edges.end(), left + kSameColumnMm / 2);
    return std::max(0, static_cast<int>(it - edges.begin()) - 1);
}

// The workbook is written beside the target under a temporary name and
// renamed over it only when complete, so a failure leaves an existing file
// as it was.
class Workbook {
public:
    explicit Workbook(const QString &path) : path_(path) {
        QTemporaryFile reserve(path + u".XXXXXX"_s);
        if (!reserve.open())
            fail(reserve.errorString());
        reserve.setAutoRemove(false);
        temp_ = reserve.fileName();
        reserve.close();
        const QByteArray name = QFile::encodeName(temp_);
        book_ = workbook_new(name.constData());
        if (!book_)
            fail(u"недостаточно памяти"_s);
    }
    ~Workbook() {
        // A workbook must be closed to be freed; on an error path that
        // writes a partial file, which goes at once.
        if (book_)
            workbook_close(book_);
        if (!temp_.isEmpty())
            QFile::remove(temp_);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    lxw_workbook *get() const { return book_; }

    void close() {
        lxw_workbook *book = std::exchange(book_, nullptr);
        const lxw_error error = workbook_close(book);
        if (error != LXW_NO_ERROR)
            fail(QString::fromUtf8(lxw_strerror(error)));
        // The reserved temporary file is private to its owner; an exported
        // workbook is an ordinary document.
        QFile::setPermissions(temp_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ReadOther);
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(temp_).toStdString(),
                                QFile::encodeName(path_).toStdString(), ec);
        if (ec)
            fail(QString::fromLocal8Bit(ec.message()));
        temp_.clear();
    }

    [[noreturn]] void fail(const QString &why) const {
        throw ReportError(u"Не удалось записать файл «%1»: %2"_s.arg(QDir::toNativeSeparators(path_), why));
    }

private:
    QString path_;
    QString temp_;
    lxw_workbook *book_ = nullptr;
};

QString sheetName(const QString &title) {
    QString name;
    for (QChar c : title)
        if (!QStringView(u"[]:*?/\\'").contains(c) && !c.isNull() && c.unicode() >= 0x20)
            name += c;
    name = name.trimmed().left(31).trimmed();
    return name.isEmpty() ? u"Лист1"_s : name;
}

class CellWriter {
public:
    CellWriter(Workbook &book, lxw_worksheet *sheet) : book_(book), sheet_(sheet) {}

    void write(int row, int column, const PreparedItem &item) {
        const Value &v = item.value;
        lxw_format *format = nullptr;
        lxw_error error = LXW_NO_ERROR;
        if (v.isInt() || v.isDouble()) {
            format = this->format(Num::General, item.font.bold);
            error = worksheet_write_number(sheet_, row, column, v.toDouble(), format);
        } else if (v.isMoney()) {
            format = this->format(Num::Money, item.font.bold);
            error = worksheet_write_number(sheet_, row, column, v.toMoney().toDouble(), format);
        } else if (v.isDateTime() && v.toDate().year() >= 1900 && v.toDate().year() <= 9999) {
            const DateTime dt = v.toDateTime();
            const QDate d = dt.date();
            const QTime t = dt.time();
            lxw_datetime when{d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())};
            format = this->format(Num::Date, item.font.bold);
            error = worksheet_write_datetime(sheet_, row, column, &when, format);
        } else {
            // Leading blanks only place a first line after a caption printed
            // on a blank form; in a cell they are noise.
            const QString text = item.text.trimmed().left(kMaxCellText);
            const QByteArray utf8 = text.toUtf8();
            format = this->format(Num::Text, item.font.bold);
            error = worksheet_write_string(sheet_, row, column, utf8.constData(), format);
        }
        if (error != LXW_NO_ERROR)
            book_.fail(QString::fromUtf8(lxw_strerror(error)));
    }

private:
    enum class Num { General, Money, Date, Text };

    lxw_format *format(Num num, bool bold) {
        const int key = static_cast<int>(num) * 2 + (bold ? 1 : 0);
        auto it = formats_.find(key);
        if (it != formats_.end())
            return it->second;
        lxw_format *f = nullptr;
        if (num != Num::General || bold) {
            f = workbook_add_format(book_.get());
            if (!f)
                book_.fail(u"недостаточно памяти"_s);
            if (num == Num::Money)
                format_set_num_format(f, "0.00");
            else if (num == Num::Date)
                format_set_num_format(f, "dd.mm.yyyy");
            if (num == Num::Text)
                format_set_text_wrap(f);
            if (bold)
                format_set_bold(f);
        }
        formats_[key] = f;
        return f;
    }

    Workbook &book_;
    lxw_worksheet *sheet_;
    std::map<int, lxw_format *> formats_;
};

} // namespace

void exportXlsx(const PreparedReport &report, const QString &path) {
    std::vector<Row> rows;
    for (int p = 0; p < static_cast<int>(report.pages.size()); ++p) {
        std::vector<Row> page = pageRows(report.pages[static_cast<std::size_t>(p)], p);
        rows.insert(rows.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    }
    const std::vector<double> edges = columnEdges(rows);

    Workbook book(path);
    if (static_cast<long long>(rows.size()) > kMaxRows)
        book.fail(u"в отчёте больше строк, чем помещается на лист (%1)"_s.arg(kMaxRows));
    const QByteArray name = sheetName(report.title).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), name.constData());
    if (!sheet)
        book.fail(u"не удалось создать лист"_s);

    CellWriter cells(book, sheet);
    std::vector<double> widthMm;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        int lastColumn = -1;
        for (const PreparedItem *item : rows[static_cast<std::size_t>(r)].items) {
            // Two items starting in one column of the same line keep their
            // order: the later one moves to the next free column.
            const int column = std::max(columnOf(edges, item->rect.left()), lastColumn + 1);
            if (column >= kMaxColumns)
                book.fail(u"в строке отчёта больше столбцов, чем помещается на лист"_s);
            cells.write(r, column, *item);
            if (static_cast<int>(widthMm.size()) <= column)
                widthMm.resize(static_cast<std::size_t>(column) + 1, 0.0);
            widthMm[static_cast<std::size_t>(column)] =
                std::max(widthMm[static_cast<std::size_t>(column)], item->rect.width());
            lastColumn = column;
        }
    }
    // Column widths follow the printed widths: one character of the default
    // font is about 2 mm wide.
    for (int c = 0; c < static_cast<int>(widthMm.size()); ++c) {
        const double chars = std::clamp(widthMm[static_cast<std::size_t>(c)] / 2.0, 4.0, 80.0);
        worksheet_set_column(sheet, c, c, chars, nullptr);
    }
    book.close();
}

} // namespace mv::report
