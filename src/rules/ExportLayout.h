#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace mv {

// One row of the export layout: the receiving side's code of a field and
// the `Baza` field it is taken from.
struct ExportLayoutRow {
    QString code;
    QString value;
    bool operator==(const ExportLayoutRow &) const = default;
};

// The layout of the reporting file: which field of a certificate-invoice
// goes under which code, in order. It is kept in "expfile.cgf" in the data
// folder, one "code=value" line per row, CR LF, Windows-1251. Until a file
// is loaded the default layout of 51 rows is in force.
class ExportLayout {
public:
    static constexpr const char16_t *FileName = u"expfile.cgf";
    // The codes with a fixed meaning; the value of the first two is ignored.
    static constexpr const char16_t *StatusCode = u"/02"; // 112 valid, 113 annulled
    static constexpr const char16_t *DateCode = u"/03";   // document or annulment date
    static constexpr const char16_t *AppendCode = u"-";   // appended after one blank

    ExportLayout(); // the default layout
    explicit ExportLayout(std::vector<ExportLayoutRow> rows) : rows_(std::move(rows)) {}

    static std::vector<ExportLayoutRow> defaultRows();

    const std::vector<ExportLayoutRow> &rows() const { return rows_; }
    void setRows(std::vector<ExportLayoutRow> rows) { rows_ = std::move(rows); }

    // The file in `dataDir`, its name matched without regard to case; the
    // path it would be written to when there is none.
    static QString filePath(const QString &dataDir);
    // Replaces the rows by the file's when the file exists; false when it
    // does not (the rows stay). A file that cannot be read is an Error.
    bool load(const QString &dataDir);
    // Writes every row to the file, all or nothing.
    void save(const QString &dataDir) const;

    // The file's bytes and back. A line without "=" is a code with an empty
    // value; empty lines are skipped; CR LF and LF both end a line. A file
    // in UTF-8 is recognised and read as such; writing is Windows-1251.
    static std::vector<ExportLayoutRow> parse(const QByteArray &bytes);
    // Throws an Error naming the row when a character does not fit the
    // code page or a code holds "=" or a line break.
    QByteArray serialize() const;

private:
    std::vector<ExportLayoutRow> rows_;
};

} // namespace mv
