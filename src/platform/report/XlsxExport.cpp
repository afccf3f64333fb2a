#include "platform/report/XlsxExport.h"

#include "platform/system/FileErrors.h"
#include "platform/system/WholeFile.h"
#include "platform/system/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>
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

// What the library's error means for the user, in Russian.
QString xlsxErrorText(lxw_error error, const QString &folder) {
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return u"недостаточно памяти"_s;
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
    case LXW_ERROR_SHEETNAME_ALREADY_USED:
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
    case LXW_ERROR_128_STRING_LENGTH_EXCEEDED:
    case LXW_ERROR_255_STRING_LENGTH_EXCEEDED:
        return u"слишком длинный текст для ячейки или листа"_s;
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
    case LXW_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED:
        return u"отчёт не помещается на лист"_s;
    default:
        break;
    }
    // The rest are failures to write the book or its temporary parts.
    const QStorageInfo target(folder);
    const QStorageInfo temporary(QDir::tempPath());
    if ((target.isValid() && target.bytesAvailable() < qint64{64} * 1024) ||
        (temporary.isValid() && temporary.bytesAvailable() < qint64{64} * 1024))
        return u"на диске не осталось места"_s;
    return u"ошибка записи книги (код %1)"_s.arg(static_cast<int>(error));
}

// The library prints its own (English) error lines on the error output; while
// it writes they are taken into the log instead, where the technical detail
// belongs. Writes to a full pipe fail rather than block.
class LibraryOutputToLog {
public:
    LibraryOutputToLog() {
        if (::pipe2(pipe_, O_CLOEXEC) != 0)
            return;
        ::fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
        ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        if (saved_ < 0 || ::dup2(pipe_[1], STDERR_FILENO) < 0) {
            close();
            return;
        }
    }
    ~LibraryOutputToLog() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            char buffer[4096];
            QByteArray text;
            for (ssize_t n; (n = ::read(pipe_[0], buffer, sizeof buffer)) > 0;)
                text.append(buffer, n);
            if (!text.trimmed().isEmpty())
                qWarning("%s", text.trimmed().constData());
        }
        close();
    }
    LibraryOutputToLog(const LibraryOutputToLog &) = delete;
    LibraryOutputToLog &operator=(const LibraryOutputToLog &) = delete;

private:
    void close() {
        for (int *fd : {&pipe_[0], &pipe_[1], &saved_})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }
    int pipe_[2] = {-1, -1};
    int saved_ = -1;
};

// The workbook is written beside the target under a temporary name and put
// in its place only when complete and read back whole, so a failure leaves
// an existing file as it was.
class Workbook {
public:
    // The temporary file that cannot be made (no folder, no room) is
    // reported as the book's failure.
    explicit Workbook(const QString &path) try : file_(path) {
        const QByteArray name = QFile::encodeName(file_.temporaryPath());
        book_ = workbook_new(name.constData());
        if (!book_)
            fail(u"недостаточно памяти"_s);
    } catch (const FileError &e) {
        throw ReportError(e.userMessage(), e.detail());
    }
    ~Workbook() {
        // A workbook must be closed to be freed; on an error path that
        // writes a partial file, which the replacement removes.
        if (book_) {
            const LibraryOutputToLog quiet;
            workbook_close(book_);
        }
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    lxw_workbook *get() const { return book_; }

    void close() {
        lxw_workbook *book = std::exchange(book_, nullptr);
        lxw_error error = LXW_NO_ERROR;
        {
            const LibraryOutputToLog quiet;
            error = workbook_close(book);
        }
        if (error != LXW_NO_ERROR)
            fail(xlsxErrorText(error, QFileInfo(file_.targetPath()).absolutePath()),
                 QString::fromUtf8(lxw_strerror(error)));
        try {
            // The book is a ZIP archive: read back, its directory must agree
            // with every part written.
            file_.commit([this](const QString &written) {
                try {
                    const ZipReader check(written);
                } catch (const ArchiveError &e) {
                    file_.fail(u"книга при проверке оказалась неполной"_s, 0, e.detail());
                }
            });
        } catch (const FileError &e) {
            throw ReportError(e.userMessage(), e.detail());
        }
    }

    [[noreturn]] void fail(const QString &why, const QString &detail = {}) {
        try {
            file_.fail(why, 0, detail);
        } catch (const FileError &e) {
            throw ReportError(e.userMessage(), e.detail());
        }
    }

private:
    FileReplacement file_;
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
            book_.fail(xlsxErrorText(error, QString()), QString::fromUtf8(lxw_strerror(error)));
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
