#pragma once

#include "platform/report/ReportModel.h"
#include "platform/values/Value.h"

#include <QDate>
#include <QString>

// How report values are written. Null prints as empty text in every format.
namespace mv::report {

// `value` written in `format`. A value that does not suit the format (a
// text that reads as no date under a date format) is written as General.
QString formatValue(const Value &value, const ValueFormat &format);

// A date and time in the report notation: d, dd (day), ddd, dddd (weekday),
// m, mm (month number), mmm (short month name), mmmm (month name in the
// genitive: "25 декабря 2007"), yy, yyyy, h, hh, n, nn (minutes), s, ss;
// text in apostrophes or quotes is copied, any other character too.
QString formatDate(const DateTime &value, const QString &pattern);

// An amount with `decimals` decimals (0..4), a decimal comma and, when asked,
// blanks between groups of three digits: "1 234 567,50".
QString formatMoney(Money value, int decimals, bool thousandsSeparator);

} // namespace mv::report
