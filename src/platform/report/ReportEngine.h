#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportModel.h"
#include "platform/values/Value.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace mv {
class DataSet;
}

namespace mv::report {

// Rows the engine reads for a data band. Field names are matched without
// regard to case.
class ReportData {
public:
    virtual ~ReportData() = default;
    virtual int rowCount() const = 0;
    virtual bool hasField(const QString &name) const = 0;
    virtual Value value(int row, const QString &field) const = 0;
};

// A table object, query or in-memory table as report data (rows in the
// data set's current order, filter applied).
std::unique_ptr<ReportData> dataSetReportData(const DataSet &dataSet);

// Rows held in memory: `fields` name the columns of every row of `rows`
// (tests, tools and reports built in code).
std::unique_ptr<ReportData> tableReportData(QStringList fields, std::vector<std::vector<Value>> rows);

// One report: a template plus the values handed to it. Variables are typed
// values, never text spliced into an expression, so an apostrophe in a
// surname prints as it is. Names are matched without regard to case; a
// variable that is not set keeps the template's value.
class Report {
public:
    Report();
    ~Report();
    Report(Report &&) noexcept;
    Report &operator=(Report &&) noexcept;

    // Clears layout, variables, data and the remembered file name.
    void clear();
    // Loads the layout from `path` when the file exists (its name matched
    // without regard to case) and remembers the name; returns whether it
    // existed. A file that exists but cannot be read throws ReportError
    // naming the file.
    bool loadTemplate(const QString &path);
    void setTemplate(ReportTemplate layout, QString fileName = {});
    const ReportTemplate &layout() const;
    ReportTemplate &layout();
    const QString &fileName() const;

    void setVariable(const QString &name, const Value &value);
    Value variable(const QString &name) const; // the template's value when not set
    // Data for the data bands whose `dataSet` is `name`; the report does not
    // own the rows' source, only the adapter.
    void setData(const QString &name, std::unique_ptr<ReportData> data);
    // The date printed by [Date] and used as "today"; the current date by default.
    void setPrintDate(const QDate &date);
    // Shifts every item of template page `pageIndex` by `offset` mm (printer
    // calibration). Not part of the layout.
    void setPageOffset(int pageIndex, QPointF offsetMm);

    // Prepares all pages at once.
    PreparedReport prepare() const;

    // Prepares step by step, for a preview that shows the first pages while
    // the rest are made.
    class Run {
    public:
        virtual ~Run() = default;
        virtual bool atEnd() const = 0;
        // Prepares at least one more page (unless at the end) and returns the
        // pages made so far.
        virtual void step() = 0;
        virtual const PreparedReport &prepared() const = 0;
    };
    std::unique_ptr<Run> start() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace mv::report
