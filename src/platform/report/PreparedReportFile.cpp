/*
 * Saves and loads prepared reports in a binary form: an eight-byte signature, a format version and
 * the title, then each page's size, orientation and items. Everything goes through a QDataStream
 * with a fixed stream version and little-endian order. writePreparedReport and writeItem write the
 * fields in one order, and PreparedPagesReader reads them back in exactly that order, so a field
 * added on one side must be added at the same place on the other. The reader throws ReportError
 * naming the file for any of these: a stream error, an out-of-range enum byte, an implausible
 * length or count, a picture that does not decode, or bytes left over at the end.
 */
#include "platform/report/PreparedReportFile.h"

#include "platform/system/FileErrors.h"
#include "platform/system/WholeFile.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace mv::report {
namespace {

// The first bytes of every file; read compares them raw before reading the version.
constexpr char kMagic[8] = {'M', 'V', 'P', 'R', 'E', 'P', 0x1a, 0x0a};
// Both sides set this version and little-endian order, so the byte layout does not follow the
// defaults of whatever Qt runs the code.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;
// Sheets larger than this (in mm) are not paper; they only come from damage.
constexpr double kMaxSheetMm = 10000.0;

// These numeric values are stored in files, so their order must stay; the reader accepts tags up
// to Text.
enum class ValueTag : quint8 { Null, Bool, Int, Double, Money, DateTime, Text };

// ---- writing --------------------------------------------------------------

void writeValue(QDataStream &out, const Value &v) {
    // Each value is a tag byte followed by its payload. Integers, money (its raw form) and
    // date-times (seconds since the epoch) all go as 64-bit integers. Any other kind is written as
    // a bare Null tag.
    if (v.isBool())
        out << quint8(ValueTag::Bool) << v.toBool();
    else if (v.isInt())
        out << quint8(ValueTag::Int) << qint64(v.toInt());
    else if (v.isDouble())
        out << quint8(ValueTag::Double) << v.toDouble();
    else if (v.isMoney())
        out << quint8(ValueTag::Money) << qint64(v.toMoney().raw());
    else if (v.isDateTime())
        out << quint8(ValueTag::DateTime) << qint64(v.toDateTime().secondsSinceEpoch());
    else if (v.isText())
        out << quint8(ValueTag::Text) << v.toString();
    else
        out << quint8(ValueTag::Null);
}

void writeItem(QDataStream &out, const PreparedItem &item) {
    // This field order is the file format; readItem must follow it step for step.
    out << quint8(item.kind) << item.rect << item.text;
    out << item.font.family << item.font.pointSize << item.font.bold << item.font.italic
        << item.font.underline;
    out << quint8(item.hAlign) << quint8(item.vAlign);
    out << item.frame.left << item.frame.top << item.frame.right << item.frame.bottom << item.frame.lineWidth;
    out << item.lineWidth;
    // The line count comes first so the reader can check it with count() before reading the lines.
    out << quint32(item.lines.size());
    for (const PreparedLine &line : item.lines)
        out << line.text << line.baseline << line.width;
    // A null picture is written as an empty byte array, which readItem reads back as no picture.
    QByteArray png;
    if (!item.picture.isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        item.picture.save(&buffer, "PNG");
    }
    out << png;
    writeValue(out, item.value);
    // Written as signed 32-bit, so -1 for page objects survives the round trip.
    out << qint32(item.band) << qint32(item.bandRun);
}

// ---- reading --------------------------------------------------------------

class PreparedPagesReader {
public:
    PreparedPagesReader(const QByteArray &bytes, const QString &fileName)
        : bytes_(bytes), fileName_(fileName) {
        // The stream reads the member bytes_ through an in-memory buffer, with the same version
        // and byte order the writer uses.
        buffer_.setBuffer(&bytes_);
        buffer_.open(QIODevice::ReadOnly);
        in_.setDevice(&buffer_);
        in_.setVersion(kStreamVersion);
        in_.setByteOrder(QDataStream::LittleEndian);
    }

    PreparedReport read() {
        char magic[sizeof kMagic] = {};
        if (in_.readRawData(magic, sizeof magic) != int(sizeof magic) ||
            std::memcmp(magic, kMagic, sizeof magic) != 0)
            throw ReportError(u"Файл «%1» не является сохранённым отчётом"_s.arg(shown()));
        // Version 0 and any version above kPreparedReportFormatVersion are refused.
        const auto version = get<quint32>();
        if (version == 0 || version > quint32(kPreparedReportFormatVersion))
            throw ReportError(u"Файл «%1» сохранён более новой версией программы (версия формата %2)"_s.arg(
                shown(), QString::number(version)));

        PreparedReport report;
        report.title = get<QString>();
        const quint32 pages = count();
        // count() has already checked the page count against the bytes remaining, so this reserve
        // is bounded by the file's size.
        report.pages.reserve(pages);
        for (quint32 p = 0; p < pages; ++p)
            report.pages.push_back(readPage());
        // Bytes left after the last page are also treated as damage.
        if (!buffer_.atEnd())
            damaged();
        return report;
    }

private:
    // Being noreturn lets value() end after calling it without returning a value.
    [[noreturn]] void damaged() const {
        throw ReportError(u"Файл «%1» повреждён и не может быть прочитан"_s.arg(shown()));
    }
    QString shown() const { return QDir::toNativeSeparators(fileName_); }

    template <typename T> T get() {
        T value{};
        // The status is checked after every read, so a short file stops at the first field that
        // runs out instead of yielding zero-filled defaults.
        in_ >> value;
        if (in_.status() != QDataStream::Ok)
            damaged();
        return value;
    }
    double number() {
        const auto v = get<double>();
        // Every geometric double in the file goes through here, including font size and line
        // widths. NaN, infinities and magnitudes above 100000 are damage, so the layout and
        // painting code never sees them.
        if (!std::isfinite(v) || std::abs(v) > kMaxSheetMm * 10)
            damaged();
        return v;
    }
    QRectF rect() {
        const double x = number(), y = number(), w = number(), h = number();
        return QRectF(x, y, w, h);
    }
    QPointF point() {
        const double x = number(), y = number();
        return QPointF(x, y);
    }
    // Every element takes at least one byte, so a count beyond the bytes
    // left is damage, not a reason to reserve gigabytes.
    quint32 count() {
        const auto n = get<quint32>();
        if (n > buffer_.bytesAvailable())
            damaged();
        return n;
    }
    template <typename E> E enumeration(E last) {
        const auto v = get<quint8>();
        // Accepts 0 through last, so each enum read this way must run contiguously from zero with
        // last as its highest value; enumeration(HAlign::Justify) refuses any byte above Justify's
        // value.
        if (v > quint8(last))
            damaged();
        return E(v);
    }

    Value value() {
        switch (enumeration(ValueTag::Text)) {
        case ValueTag::Null:
            return {};
        case ValueTag::Bool:
            return Value(get<bool>());
        case ValueTag::Int:
            return Value(std::int64_t(get<qint64>()));
        case ValueTag::Double:
            // Value doubles are read with get rather than number(), so they carry no range check.
            return Value(get<double>());
        case ValueTag::Money:
            return Value(Money::fromRaw(get<qint64>()));
        case ValueTag::DateTime:
            return Value(DateTime::fromSecondsSinceEpoch(get<qint64>()));
        case ValueTag::Text:
            return Value(get<QString>());
        }
        // Reached only if the tag matched no case; damaged() throws, so no value is returned.
        damaged();
    }

    PreparedItem readItem() {
        PreparedItem item;
        // Any kind byte above Picture's value is damage.
        item.kind = enumeration(ObjectKind::Picture);
        item.rect = rect();
        item.text = get<QString>();
        item.font.family = get<QString>();
        item.font.pointSize = number();
        item.font.bold = get<bool>();
        item.font.italic = get<bool>();
        item.font.underline = get<bool>();
        item.hAlign = enumeration(HAlign::Justify);
        item.vAlign = enumeration(VAlign::Bottom);
        item.frame.left = get<bool>();
        item.frame.top = get<bool>();
        item.frame.right = get<bool>();
        item.frame.bottom = get<bool>();
        item.frame.lineWidth = number();
        item.lineWidth = number();
        const quint32 lines = count();
        item.lines.reserve(lines);
        for (quint32 i = 0; i < lines; ++i) {
            PreparedLine line;
            line.text = get<QString>();
            line.baseline = point();
            line.width = number();
            item.lines.push_back(std::move(line));
        }
        const auto png = get<QByteArray>();
        // An empty array means no picture; a non-empty one that does not load as PNG is damage.
        if (!png.isEmpty() && !item.picture.loadFromData(png, "PNG"))
            damaged();
        item.value = value();
        item.band = get<qint32>();
        item.bandRun = get<qint32>();
        return item;
    }

    PreparedPage readPage() {
        PreparedPage page;
        const double w = number(), h = number();
        // Each side must be above 0 and at most kMaxSheetMm, tighter than number()'s general
        // bound: 210 x 297 passes, 0 x 297 is damage.
        if (!(w > 0 && h > 0 && w <= kMaxSheetMm && h <= kMaxSheetMm))
            damaged();
        page.size = QSizeF(w, h);
        page.orientation = enumeration(Orientation::Landscape);
        const quint32 items = count();
        page.items.reserve(items);
        for (quint32 i = 0; i < items; ++i)
            page.items.push_back(readItem());
        return page;
    }

    QByteArray bytes_;
    QBuffer buffer_;
    QDataStream in_;
    QString fileName_;
};

} // namespace

QByteArray writePreparedReport(const PreparedReport &report) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out.setVersion(kStreamVersion);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData(kMagic, sizeof kMagic);
    out << quint32(kPreparedReportFormatVersion) << report.title << quint32(report.pages.size());
    for (const PreparedPage &page : report.pages) {
        // Per page: width, height, orientation byte and item count, in the order readPage expects.
        out << page.size.width() << page.size.height() << quint8(page.orientation);
        out << quint32(page.items.size());
        for (const PreparedItem &item : page.items)
            writeItem(out, item);
    }
    return bytes;
}

PreparedReport readPreparedReport(const QByteArray &bytes, const QString &fileNameForMessages) {
    // fileNameForMessages is only used in error texts; nothing is read from that path.
    return PreparedPagesReader(bytes, fileNameForMessages).read();
}

void savePreparedReport(const PreparedReport &report, const QString &path) {
    // The bytes are built completely before writing, and file errors become ReportError with the
    // same message and detail.
    const QByteArray bytes = writePreparedReport(report);
    try {
        writeFileWhole(path, bytes);
    } catch (const FileError &e) {
        throw ReportError(e.userMessage(), e.detail());
    }
}

PreparedReport loadPreparedReport(const QString &path) {
    QFile file(path);
    // An open failure reports the path with native separators and fileReadProblem's text, with
    // Qt's error string as the detail.
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(
            u"Не удалось открыть файл «%1»: %2"_s.arg(QDir::toNativeSeparators(path), fileReadProblem(path)),
            file.errorString());
    // The whole file is read into memory and parsed from there.
    return readPreparedReport(file.readAll(), path);
}

} // namespace mv::report
