#pragma once

#include "platform/storage/Database.h"
#include "platform/system/WholeFile.h"
#include "platform/values/Value.h"
#include "rules/ExportLayout.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace mv {

// The text of a field in a reporting line: dates as dd.MM.yyyy (with the
// time when it is not midnight), Yes/No as "True"/"False", integers in
// decimal, money in its shortest form with a decimal comma and no grouping
// (90000, 1234,5), null as the empty text. A line break inside a text
// becomes one blank, so that a document always stays on one line.
QString reportingFieldText(const Value &value);

// The layout resolved against the columns of a selection of `Baza`: every
// item knows its column. Field names are matched without regard to case;
// of rows with the same code the first one names the field for all.
class ReportingLayout {
public:
    // Throws an Error naming the row when a row names no column of
    // `columns`, or when the layout is empty.
    ReportingLayout(const ExportLayout &layout, const std::vector<ColumnDef> &columns);

    // The columns the lines read, for a selection that reads no others.
    QStringList columnNames() const;

    enum class Kind { Status, Date, Field, Append };
    struct Item {
        Kind kind;
        QString prefix; // "/05=" or " "
        int column = -1;
        QString field; // the field's name as the layout gives it
    };
    const std::vector<Item> &items() const { return items_; }
    int prAnulir() const { return prAnulir_; }
    int dateAnulir() const { return dateAnulir_; }
    int dateDoc() const { return dateDoc_; }
    int serSprav() const { return serSprav_; }
    int noSprav() const { return noSprav_; }
    // The code of an item ("/05=") that `text` holds, where a reader of the
    // file would take a new item to begin; empty when it holds none.
    QString codeInside(QStringView text) const;

private:
    std::vector<Item> items_;
    QStringList codes_; // every item's code with its "=", as a reader finds them
    std::vector<ColumnDef> columns_;
    int prAnulir_ = -1, dateAnulir_ = -1, dateDoc_ = -1, serSprav_ = -1, noSprav_ = -1;
};

// The reporting line of one certificate-invoice (`row` holds the values of
// the columns the layout was resolved against). Throws an Error naming the
// document (series and number) and the field when a character does not fit
// the code page of the file, or when a value holds an item's code with its
// "=" ("/20="), which the reader would take for the next item. A value
// with a plain "/" ("д. 5/2", a customs declaration "10130090/010807/0012345")
// is written as it is: items begin with their code and "=".
QString reportingLine(const std::vector<Value> &row, const ReportingLayout &layout);

// Called while the lines are formed: rows done so far and their number.
using FormingProgress = std::function<void(qsizetype done, qsizetype total)>;

// The lines of every certificate-invoice dated in [from, to], both whole
// days inclusive, in date order. `progress` is called a few hundred times at
// most, not once per row. Nothing is written anywhere. A period missing a
// date or starting after its end is refused (Error).
QStringList formReportingLines(Database &db, const ExportLayout &layout, const QDate &from, const QDate &to,
                               const FormingProgress &progress = {});

// The lines of the text shown in the viewer: one per line of text; an
// empty text has none, a final line break adds none.
QStringList linesOfText(const QString &text);

// The name a clerk knows a reporting field by ("Имя покупателя" for
// `NamePokup`); a column without one is named as it stands.
QString reportingFieldLabel(const QString &column);

// The first character of `lines` that Windows-1251 cannot hold: its line
// and position (from 0), the character, and the label of the field it is in
// by the layout's codes (empty when it precedes every code).
struct UnencodableCharacter {
    qsizetype line = -1;
    qsizetype position = -1;
    QString character;
    QString field;
};
std::optional<UnencodableCharacter> findUnencodable(const QStringList &lines, const ExportLayout &layout);

// The reporting file's bytes: every line in Windows-1251 followed by CR LF.
// Throws an Error naming the line when a character does not fit.
QByteArray reportingFileBytes(const QStringList &lines);

// "S" + shop code padded with "0" to 3 + number padded to 4 + ".OOO"; a
// longer code or number stays whole.
QString reportingFileName(const QString &shopCode, qint64 number);
// Refuses a shop code the receiving side could not read from the name:
// empty, or anything but digits.
void checkShopCode(const QString &shopCode);

// The folder "exp" beside the database file (in the data folder for a
// server database), made when it is missing.
QString reportingCopyFolder(const QString &databaseTarget, const QString &dataDir);

// Writes the reporting file `fileName` into `folder`; returns its path.
QString writeReportingFile(const QString &folder, const QString &fileName, const QByteArray &bytes);

// The shop code of the organisation (`Firm`.`KodShop` of its first row).
QString shopCodeFromDatabase(Database &db);

} // namespace mv
