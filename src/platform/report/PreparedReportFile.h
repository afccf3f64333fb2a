#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportError.h"

#include <QByteArray>
#include <QString>

// The prepared-report file: finished pages saved from the preview and opened
// again later without the data they came from. A binary, versioned format;
// pictures travel inside it as PNG.
namespace mv::report {

// The newest format version this program reads and writes.
inline constexpr int kPreparedReportFormatVersion = 1;

QByteArray writePreparedReport(const PreparedReport &report);
// Reads strictly: a foreign, damaged, truncated or newer file throws
// ReportError with a message naming `fileNameForMessages`.
PreparedReport readPreparedReport(const QByteArray &bytes, const QString &fileNameForMessages);

// Writes through a temporary file, so a failed save leaves the old file whole.
void savePreparedReport(const PreparedReport &report, const QString &path);
PreparedReport loadPreparedReport(const QString &path);

} // namespace mv::report
