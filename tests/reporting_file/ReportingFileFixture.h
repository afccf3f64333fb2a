#pragma once

#include "platform/storage/Database.h"

#include <QByteArray>
#include <QString>

namespace mv::test {

// Three certificate-invoices of December 2007 (an annulled one with its
// annulment date, a valid one, an annulled one without the date and with a
// time of day) and two just outside the month; the shop code 25.
void insertReportingFixture(Database &db);

// A file of the expected results, written by hand (Windows-1251, CR LF).
QByteArray expectedFile(const QString &name);
QString expectedFolder();
// A written file's bytes; "(unreadable)" when it cannot be read.
QByteArray fileBytes(const QString &path);

} // namespace mv::test
