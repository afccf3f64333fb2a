#pragma once

// What a Report holds, shared by the files that make up the report engine:
// Report.cpp sets it up, ReportEngine.cpp runs it.
#include "platform/report/ReportEngine.h"
#include "platform/values/Value.h"

#include <QDate>
#include <QHash>
#include <QPointF>
#include <QString>

#include <map>
#include <memory>

namespace mv::report {

struct Report::Impl {
    ReportTemplate layout;
    QString fileName;
    QHash<QString, Value> variables; // case-folded name → value
    QHash<QString, std::shared_ptr<ReportData>> data;
    QDate printDate;
    std::map<int, QPointF> offsets;
};

// The value a template's declared variable has before the caller sets it:
// its default read as the declared kind, none when it does not read so.
Value declaredValue(const VariableDecl &decl);

} // namespace mv::report
