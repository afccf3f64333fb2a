#pragma once

#include <QDate>
#include <QString>

namespace mv {

// The parts of a calendar date in Russian words, as the print-outs and the
// main window's date line use them.
struct DateWords {
    int Day = 0;          // 1-31
    int Month = 0;        // 1-12
    int Year = 0;         // four digits
    QString DayName;      // weekday, capitalised: "Воскресенье"
    QString MonthName;    // nominative, capitalised: "Январь"
    QString MonthNameGen; // genitive, lower case: "января"
    QString DayText;      // neuter ordinal, capitalised: "Двадцать пятое"
    QString YearText;     // genitive ordinal, lower case: "две тысячи седьмого";
                          // the year in digits outside 1900-2099
};

// Decodes `date` into its words. An invalid date throws mv::Error.
DateWords DateToWords(QDate date);

// "Двадцать пятое декабря две тысячи седьмого года": the date phrase of
// contracts, powers of attorney and applications.
QString DateInWords(QDate date);

// The main window's date line: "Сегодня Вторник, месяц Январь, число 1".
QString MainDateLine(QDate date);

} // namespace mv
