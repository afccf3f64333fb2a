// A report's set-up: its template, variables, data and page offsets, and the
// data sources a report reads; ReportEngine.cpp runs it.
#include "platform/report/ReportEngine.h"

#include "platform/data/DataSet.h"
#include "platform/report/ReportImpl.h"
#include "platform/report/TemplateFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mv::report {

// ------------------------------------------------------------ report data

namespace {

// Adapts a DataSet to ReportData by reference, so the DataSet must outlive this object; a row
// outside the record range or an unknown field reads as a null Value.
class DataSetData : public ReportData {
public:
    explicit DataSetData(const DataSet &ds) : ds_(ds) {}
    int rowCount() const override { return ds_.recordCount(); }
    bool hasField(const QString &name) const override { return index(name) >= 0; }
    Value value(int row, const QString &field) const override {
        const int f = index(field);
        if (f < 0 || row < 0 || row >= ds_.recordCount())
            return Value();
        return ds_.valueAt(row, f);
    }

private:
    const DataSet &ds_;
    // Mutable so the const index() can fill it; a name the DataSet does not know is stored as -1
    // too, so repeated misses skip fieldIndex.
    mutable QHash<QString, int> fields_;

    int index(const QString &name) const {
        const auto it = fields_.constFind(name);
        if (it != fields_.cend())
            return *it;
        const int f = ds_.fieldIndex(name);
        fields_.insert(name, f);
        return f;
    }
};

// Owns its rows and stores the field names case-folded; a row shorter than the field list reads as
// null in its missing cells. When two names fold alike, the later column replaces the earlier in
// the hash.
class TableData : public ReportData {
public:
    TableData(QStringList fields, std::vector<std::vector<Value>> rows) : rows_(std::move(rows)) {
        for (qsizetype i = 0; i < fields.size(); ++i)
            fields_.insert(fields[i].toCaseFolded(), static_cast<int>(i));
    }
    int rowCount() const override { return static_cast<int>(rows_.size()); }
    bool hasField(const QString &name) const override { return index(name) >= 0; }
    Value value(int row, const QString &field) const override {
        const int f = index(field);
        if (f < 0 || row < 0 || static_cast<std::size_t>(row) >= rows_.size())
            return Value();
        const std::vector<Value> &r = rows_[static_cast<std::size_t>(row)];
        return static_cast<std::size_t>(f) < r.size() ? r[static_cast<std::size_t>(f)] : Value();
    }

private:
    QHash<QString, int> fields_;
    std::vector<std::vector<Value>> rows_;

    // The exact spelling is tried first, which hits only when the caller already passes the folded
    // form; otherwise the name is folded and looked up again.
    int index(const QString &name) const {
        auto it = fields_.constFind(name);
        if (it == fields_.cend())
            it = fields_.constFind(name.toCaseFolded());
        return it == fields_.cend() ? -1 : *it;
    }
};

} // namespace

// The result keeps a reference to dataSet, not a copy of its records.
std::unique_ptr<ReportData> dataSetReportData(const DataSet &dataSet) {
    return std::make_unique<DataSetData>(dataSet);
}

std::unique_ptr<ReportData> tableReportData(QStringList fields, std::vector<std::vector<Value>> rows) {
    return std::make_unique<TableData>(std::move(fields), std::move(rows));
}

// ------------------------------------------------------------------ report

Report::Report() : d_(std::make_unique<Impl>()) {}
Report::~Report() = default;
Report::Report(Report &&) noexcept = default;
Report &Report::operator=(Report &&) noexcept = default;

// Every field of Impl goes back to its default in one assignment, so nothing from an earlier
// template or print-out survives.
void Report::clear() {
    *d_ = Impl{};
}

bool Report::loadTemplate(const QString &path) {
    // Cleared before the lookup, so a path that finds no file leaves an empty report and returns
    // false.
    clear();
    // "DoverUL.rkt" finds "doverUL.rkt": template names are written in
    // more than one spelling.
    const QFileInfo info(path);
    const QString found = info.isFile() ? path : resolveFileIgnoringCase(info.path(), info.fileName());
    if (!QFileInfo(found).isFile())
        return false;
    d_->layout = readTemplateFile(found);
    d_->fileName = found;
    return true;
}

void Report::setTemplate(ReportTemplate layout, QString fileName) {
    d_->layout = std::move(layout);
    d_->fileName = std::move(fileName);
}

const ReportTemplate &Report::layout() const {
    return d_->layout;
}
ReportTemplate &Report::layout() {
    return d_->layout;
}
const QString &Report::fileName() const {
    return d_->fileName;
}

void Report::setVariable(const QString &name, const Value &value) {
    // Folded so "Сумма" and "сумма" name one variable; setting it again overwrites the value.
    d_->variables.insert(name.toCaseFolded(), value);
}

// A declared default as a typed value: text as written, a date through DateTime::fromRussian, an
// integer through toLongLong, both after trimming; " 42 " gives 42, "4x2" gives a null Value.
Value declaredValue(const VariableDecl &decl) {
    switch (decl.kind) {
    case VariableDecl::Kind::Text:
        return Value(decl.defaultValue);
    case VariableDecl::Kind::Date:
        if (const std::optional<DateTime> d = DateTime::fromRussian(decl.defaultValue.trimmed()))
            return Value(*d);
        return Value();
    case VariableDecl::Kind::Integer: {
        bool ok = false;
        const qlonglong n = decl.defaultValue.trimmed().toLongLong(&ok);
        return ok ? Value(std::int64_t{n}) : Value();
    }
    }
    return Value();
}

// A value set by the print-out wins over the template's declaration; among declarations the first
// whose folded name matches is used.
Value Report::variable(const QString &name) const {
    const QString folded = name.toCaseFolded();
    if (const auto it = d_->variables.constFind(folded); it != d_->variables.cend())
        return *it;
    for (const VariableDecl &decl : d_->layout.variables)
        if (decl.name.toCaseFolded() == folded)
            return declaredValue(decl);
    return Value();
}

void Report::setData(const QString &name, std::unique_ptr<ReportData> data) {
    // Kept as a shared_ptr so copies of the hash share one data object; a later call with the same
    // folded name replaces the earlier data.
    d_->data.insert(name.toCaseFolded(), std::shared_ptr<ReportData>(std::move(data)));
}

void Report::setPrintDate(const QDate &date) {
    d_->printDate = date;
}

void Report::setPageOffset(int pageIndex, QPointF offsetMm) {
    // Keyed by template page index; calling again for the same page replaces its offset.
    d_->offsets[pageIndex] = offsetMm;
}

} // namespace mv::report
