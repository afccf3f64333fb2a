/*
 * Seeds a Database with the single Firm row and five Baza rows that the reporting tests form files
 * from, and reads files back for comparison. expectedFile loads a hand-written result from the
 * folder fixed at build time by REPORTING_FILE_EXPECTED; fileBytes reads a file a test wrote. Both
 * readers return a marker text instead of failing, so a missing or unreadable file shows up as a
 * byte mismatch in the caller's EXPECT_EQ.
 */
#include "ReportingFileFixture.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace mv::test {

void insertReportingFixture(Database &db) {
    // Firm is emptied first so the row inserted next is its only one; the shop code 25 is read
    // from it.
    db.execute(u"DELETE FROM Firm"_s);
    db.insertRow(u"Firm"_s, {{u"Name"_s, Value(u"ООО «Ромашка»"_s)}, {u"KodShop"_s, Value(u"25"_s)}});
    // Inserted out of date order: the file goes by date.
    db.insertRow(u"Baza"_s, {{u"SerSprav"_s, Value(u"АА"_s)},
                             {u"NoSprav"_s, Value(u"000123"_s)},
                             {u"DateDoc"_s, Value(QDate(2007, 12, 25))},
                             {u"KodShop"_s, Value(u"25"_s)},
                             {u"FaceType"_s, Value(1)},
                             {u"FIOPokup"_s, Value(u"Иванов"_s)},
                             {u"NamePokup"_s, Value(u"Пётр"_s)},
                             {u"OPokup"_s, Value(u"Ильич"_s)},
                             {u"DateRPokup"_s, Value(QDate(1970, 3, 2))},
                             {u"KodRegPokup"_s, Value(69)},
                             {u"KVPokup"_s, Value(u"12"_s)},
                             {u"VIN"_s, Value(u"XTA21043070123456"_s)},
                             {u"YearCreate"_s, Value(u"2007"_s)},
                             {u"Price"_s, Value(Money::fromUnits(90000))},
                             {u"TranzitSer"_s, Value(u"25 РЕ"_s)},
                             {u"TranzitNo"_s, Value(u"4512"_s)},
                             {u"PrAnulir"_s, Value(false)}});
    // Second row: annulled with an annulment date, a surname holding CR LF that the field text
    // turns into a space, an empty patronymic, and raw money 12'345'000, which reportingFieldText
    // writes as "1234,5".
    db.insertRow(u"Baza"_s, {{u"SerSprav"_s, Value(u"АА"_s)},
                             {u"NoSprav"_s, Value(u"000124"_s)},
                             {u"DateDoc"_s, Value(QDate(2007, 12, 20))},
                             {u"KodShop"_s, Value(u"25"_s)},
                             {u"FIOPokup"_s, Value(u"Петров\r\nСидоров"_s)},
                             {u"OPokup"_s, Value(u""_s)},
                             {u"Price"_s, Value(Money::fromRaw(12'345'000))},
                             {u"TranzitNo"_s, Value(u"7"_s)},
                             {u"PrAnulir"_s, Value(true)},
                             {u"DateAnulir"_s, Value(QDate(2007, 12, 26))}});
    // Third row: a time of day on its date, annulled without DateAnulir, and a model name holding
    // « », » and №.
    db.insertRow(u"Baza"_s, {{u"SerSprav"_s, Value(u"ББ"_s)},
                             {u"NoSprav"_s, Value(u"5"_s)},
                             {u"DateDoc"_s, Value(DateTime(QDate(2007, 12, 31), QTime(14, 30)))},
                             {u"KodShop"_s, Value(u"25"_s)},
                             {u"NameModelDop"_s, Value(u"Лада «Нива» №1"_s)},
                             {u"PrAnulir"_s, Value(true)}});
    // Same series and number on 1 Jan 2008 and 30 Nov 2007, each one day outside December 2007, so
    // a December period must leave both out; the forming tests expect three documents.
    for (const QDate date : {QDate(2008, 1, 1), QDate(2007, 11, 30)})
        db.insertRow(u"Baza"_s, {{u"SerSprav"_s, Value(u"ВВ"_s)},
                                 {u"NoSprav"_s, Value(u"9"_s)},
                                 {u"DateDoc"_s, Value(date)},
                                 {u"KodShop"_s, Value(u"25"_s)}});
}

QString expectedFolder() {
    return QStringLiteral(REPORTING_FILE_EXPECTED);
}

// A missing file yields a message naming it rather than empty bytes, so a comparison cannot pass
// by accident against an empty result.
QByteArray expectedFile(const QString &name) {
    QFile file(QDir(expectedFolder()).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return "missing expected file " + name.toUtf8();
    return file.readAll();
}

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    // "(unreadable)" can never equal an expected file, so a file that was not written fails the
    // comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace mv::test
