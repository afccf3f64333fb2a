#pragma once

#include "platform/report/ReportError.h"
#include "platform/report/ReportModel.h"

#include <QByteArray>
#include <QString>

// The template file: the layout as versioned XML, one element per page,
// band and object, lengths in millimetres, readable in a diff.
namespace mv::report {

// The newest format version this program reads and writes.
inline constexpr int kTemplateFormatVersion = 1;

// Reads a template. Damaged, truncated, foreign or newer files throw
// ReportError with a message naming `fileNameForMessages`.
ReportTemplate readTemplate(const QByteArray &bytes, const QString &fileNameForMessages);
ReportTemplate readTemplateFile(const QString &path);
QByteArray writeTemplate(const ReportTemplate &layout);
// Writes through a temporary file, so a failed save leaves the old file whole.
void writeTemplateFile(const ReportTemplate &layout, const QString &path);

// Finds `fileName` in `folder` without regard to case ("DoverUL.rkt" finds
// "doverUL.rkt"); the path as given when no such file exists.
QString resolveFileIgnoringCase(const QString &folder, const QString &fileName);

} // namespace mv::report
