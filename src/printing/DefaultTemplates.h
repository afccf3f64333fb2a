#pragma once

#include "platform/report/ReportModel.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace mv {

// The layouts the program ships. The vehicle forms and the accompanying
// papers are written into the data folder as template files the user may
// edit (the periodic documents of OutputDocuments.h among them); the
// receipt's layout lives only in the program.
report::ReportTemplate schetTemplate();   // "Schet.rkt": two A5 sheets of the certificate-invoice blank
report::ReportTemplate tranzitTemplate(); // "Tranzit.rkt": the transit certificate
report::ReportTemplate ptsTemplate(); // "PTS.rkt": four owner sections of a passport spread, one shown by Vis
report::ReportTemplate kvitTemplate(); // the receipt to the journal of certificate-invoices

// The accompanying papers; `legalPerson` picks the variant for a company.
report::ReportTemplate powerOfAttorneyTemplate(bool legalPerson); // "doverUL.rkt", "doverFL.rkt"
report::ReportTemplate saleContractTemplate(bool legalPerson);    // "dogovProdUL.rkt", "dogovProdFL.rkt"
report::ReportTemplate
commissionContractTemplate(bool legalPerson);                 // "dogovPoruchUL.rkt", "dogovPoruchFL.rkt"
report::ReportTemplate applicationTemplate(bool legalPerson); // "ZayavUL.rkt", "ZayavFL.rkt"

struct DefaultTemplateFile {
    QString fileName;
    report::ReportTemplate layout;
};
// Every template file the data folder starts with.
std::vector<DefaultTemplateFile> defaultTemplateFiles();

// Writes into `folder` (made when missing) each template file of
// defaultTemplateFiles() that it lacks under any letter case, so a user's
// edited templates are never replaced: a copy of the file of that name in
// `shippedFolder` (the read-only templates an installed program ships) where
// there is one, else the built-in layout. Each file is written whole or not
// at all. Returns the names written; throws report::ReportError.
QStringList installDefaultTemplates(const QString &folder, const QString &shippedFolder = {});

} // namespace mv
