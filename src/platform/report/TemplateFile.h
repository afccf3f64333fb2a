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

// Bounds of a template that is read: real ones are a few hundred objects
// and well under a megabyte even with pictures. Larger files are refused
// before they are read; the reader's memory grows with both.
inline constexpr qint64 kMaxTemplateFileSize = qint64{16} * 1024 * 1024;
inline constexpr int kMaxTemplateElements = 20000; // pages, bands, objects, groups, variables

// Reads a template. Damaged, truncated, foreign, newer or oversized files
// throw ReportError with a message naming `fileNameForMessages`.
ReportTemplate readTemplate(const QByteArray &bytes, const QString &fileNameForMessages);
ReportTemplate readTemplateFile(const QString &path);
QByteArray writeTemplate(const ReportTemplate &layout);
// Writes through a temporary file, so a failed save leaves the old file whole.
void writeTemplateFile(const ReportTemplate &layout, const QString &path);

// Finds `fileName` in `folder` without regard to case ("DoverUL.rkt" finds
// "doverUL.rkt"); the path as given when no such file exists.
QString resolveFileIgnoringCase(const QString &folder, const QString &fileName);

} // namespace mv::report
