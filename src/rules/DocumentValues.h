#pragma once

#include "platform/values/Value.h"

#include <QDate>
#include <QString>

#include <stdexcept>

namespace mv {

// A value of the document that cannot be stored as it stands (a code that
// is not a whole number, a missing shop code...), with a message the user
// can read.
class DocumentValueError : public Error {
public:
    explicit DocumentValueError(const QString &message) : Error(message) {}
};

// The number of the next document: the number box read as a whole number
// plus one, as decimal text ("007" gives "8"); a text that is not a whole
// number (an empty box among them) gives an empty number.
QString NextDocumentNumber(const QString &numberText);

// What the manufacturer lookup looks for: the model text before its first
// blank (the make of "ВАЗ 2107"); empty when the text has no blank.
QString ManufacturerLookupPart(const QString &modelText);

// The date as the documents write it: dd.MM.yyyy, empty for no date.
QString DocumentDateText(const QDate &date);

// The special marks of the PTS entry: the document that sold the vehicle,
// and the transit plates when both their series and number are given.
QString PtsSpecialMarks(const QString &series, const QString &number, const QDate &date,
                        const QString &transitSeries, const QString &transitNumber);

// The last day of a transit issued on `issued` (19 days later).
QDate TransitExpiry(const QDate &issued);

// An address code held as text, as the integer column stores it: an empty
// text is no value, a whole number is that number. Anything else throws
// DocumentValueError naming `field`.
Value CodeTextValue(const QString &text, const QString &field);
// The reverse: a stored code as text, empty for no value.
QString CodeText(const Value &stored);

// The organisation's shop code as a document stores it: read as a whole
// number and written back as decimal text ("007" gives "7"). An empty or
// non-numeric code throws DocumentValueError.
QString ShopCodeText(const Value &kodShop);

} // namespace mv
