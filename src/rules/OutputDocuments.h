#pragma once

#include "platform/report/ReportModel.h"
#include "platform/storage/Database.h"
#include "rules/PrintOuts.h"

#include <QDate>
#include <QString>

namespace mv {

namespace report {
class Report;
}

// The periodic documents about certificate-invoices and blank forms.
enum class OutputDocument {
    Spisok,     // the list of issued certificate-invoices
    Usage,      // the report on blank usage for the traffic police
    Act,        // the act handing over annulled blanks
    Journal,    // the journal of certificate-invoices
    Accounting, // the report for the accounting department
};

// The template file of a document in the data folder ("Spisok.rkt" ...).
QString outputTemplateFile(OutputDocument document);
// The layout the program falls back to when the file is missing.
report::ReportTemplate outputTemplate(OutputDocument document);

// Refuses a period with a missing date: a document for the zero date is
// never printed. A start after the end is allowed and gives empty documents.
void checkOutputPeriod(const QDate &from, const QDate &to);

// The selections, bounds inclusive by whole days (a time of day on the
// last day still counts).
ResultSet selectIssued(Database &db, const QDate &from, const QDate &to);    // Baza by DateDoc
ResultSet selectReceived(Database &db, const QDate &from, const QDate &to);  // InputSchet by Date
ResultSet selectRemainder(Database &db, const QDate &from, const QDate &to); // Ost by Date
// Annulled certificate-invoices whose annulment date lies in the period,
// whatever their issue date.
ResultSet selectAnnulled(Database &db, const QDate &from, const QDate &to);

struct OutputRequest {
    OutputDocument document = OutputDocument::Spisok;
    QDate from, to;
    QString actNumber; // the act's number as typed
    QString city;      // the town in the addressee lines
    QDate printDate;   // today when invalid
};

// Loads the document's layout from `dataDir` (the built-in one when the
// file is missing), runs its queries and sets its variables; the report is
// then ready for the preview or an export.
void setUpOutputDocument(report::Report &report, Database &db, const FirmDetails &firm,
                         const QString &dataDir, const OutputRequest &request);

// The organisation's details from the first row of `Firm`, for scripts that
// have no data module.
FirmDetails firmDetailsFromDatabase(Database &db);

// The town printed in the addressee lines of the usage report and of the
// act: Data.ini in the data folder, section "Reports", key "City".
QString outputCity(const QString &dataDir);
void setOutputCity(const QString &dataDir, const QString &city);

} // namespace mv
