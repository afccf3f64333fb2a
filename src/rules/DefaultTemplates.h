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

// Whether `sha256Hex` is the digest of the file `fileName` as some earlier
// version of the program wrote it.
bool isShippedTemplateDigest(const QString &fileName, const QByteArray &sha256Hex);

struct TemplateInstallation {
    QStringList added;   // the folder lacked them
    QStringList renewed; // a layout an earlier version shipped, replaced by this one's
};

// Writes into `folder` (made when missing) each template file of
// defaultTemplateFiles(): a copy of the file of that name in `shippedFolder`
// (the read-only templates an installed program ships) where there is one,
// else the built-in layout. A file the folder has under any letter case is
// renewed only when its digest is that of a layout a version of the program
// shipped, so a template the user has edited is never replaced. Each file
// is written whole or not at all. Throws report::ReportError.
TemplateInstallation installDefaultTemplates(const QString &folder, const QString &shippedFolder = {});

} // namespace mv
