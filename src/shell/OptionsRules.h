#pragma once

#include "platform/report/ReportModel.h"
#include "printing/PrintOffsets.h"
#include "rules/DefaultTemplates.h"
#include "rules/ExportLayout.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace mv {

// The rules of the settings dialog that need no widget.

// The template files edited from the reports page by their own buttons:
// the three regulated reports, then the accompanying papers, each for a
// company and for a private person.
struct TemplateCommand {
    QString handler;  // the button or menu item that opens it
    QString button;   // the button's caption
    QString item;     // the menu item's caption; empty for a plain button
    QString fileName; // the template file in the data folder
};
const std::vector<TemplateCommand> &templateCommands();

// Every other template the program prints, in the order of `templates`,
// titled by its layout (the file name when it has no title); files matched
// without regard to case.
struct OtherTemplate {
    QString fileName;
    QString title;
};
std::vector<OtherTemplate> otherTemplates(const std::vector<DefaultTemplateFile> &templates);

// The rows of the reporting-file layout whose value names no column of
// `columns` (matched without regard to case), by position; the status and
// date rows take no column and are never listed.
std::vector<int> rowsNamingNoColumn(const std::vector<ExportLayoutRow> &rows, const QStringList &columns);

// The database path to store when the user remembers the path box: the box
// shows a server URI without its password, so the stored URI, password
// and all, is kept while the box still shows it unchanged.
QString pathToRemember(const QString &shown, const QString &stored);

// Deletes the saved grid layout `fileName` from the data folder (the name
// matched without regard to case). Nothing to delete is fine; a file that
// stays is an Error naming it.
void removeGridLayout(const QString &dataDir, const QString &fileName);

// The calibration sheet for `offsets`: at the origin of each offset a cross
// with a millimetre ruler through it, both moved as the form would be.
report::ReportTemplate calibrationTemplate(const PrintOffsets &offsets);

} // namespace mv
