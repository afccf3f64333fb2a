/*
 * Blank numbers are read as plain ASCII decimals, and a typed entry is checked field by field. The
 * first fault found is returned with the field to correct; otherwise the range count is returned.
 * numberFault applies the same rules as blankNumberValue (non-empty, digits only, at most
 * min(width, 18) characters).
 */
#include "rules/BlankRange.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace mv {

// A width above 18 is capped at 18; with width 8, "00000001" gives 1 but nine digits give nothing.
std::optional<qint64> blankNumberValue(const QString &text, int width) {
    // 18 digits always fit a 64-bit value.
    if (text.isEmpty() || text.size() > std::min(width, 18))
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        // Only the ASCII digits: other scripts' digits are not blank numbers.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // At most 18 digits means at most 999999999999999999, below the 64-bit limit, so this
        // never overflows.
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

namespace {

BlankEntryCheck refusedEntry(BlankEntryCheck::Field field, const QString &message) {
    BlankEntryCheck check;
    check.field = field;
    check.message = message;
    return check;
}

// Why a number field cannot be read, or an empty string when it can.
QString numberFault(const QString &text, const QString &name, int width) {
    if (text.isEmpty())
        return u"Укажите номер «%1»"_s.arg(name);
    // Digits are checked before length, so a long text with a letter reports the digits message.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return u"Номер «%1» должен состоять только из цифр"_s.arg(name);
    }
    if (text.size() > std::min(width, 18))
        return u"Номер «%1» длиннее %2 цифр"_s.arg(name).arg(std::min(width, 18));
    return {};
}

} // namespace

BlankEntryCheck checkBlankEntry(const BlankEntry &entry, const BlankWidths &widths) {
    using Field = BlankEntryCheck::Field;
    if (!entry.date.isValid())
        return refusedEntry(Field::Date, u"Укажите дату"_s);
    // The length is in UTF-16 code units, as QString::size counts them.
    if (entry.series.size() > widths.series)
        return refusedEntry(Field::Series, u"Серия длиннее %1 символов"_s.arg(widths.series));
    if (const QString fault = numberFault(entry.from, u"№ с"_s, widths.number); !fault.isEmpty())
        return refusedEntry(Field::From, fault);
    if (const QString fault = numberFault(entry.to, u"№ по"_s, widths.number); !fault.isEmpty())
        return refusedEntry(Field::To, fault);
    // numberFault has passed for both numbers with the same rules, so both optionals hold values
    // here.
    const qint64 from = *blankNumberValue(entry.from, widths.number);
    const qint64 to = *blankNumberValue(entry.to, widths.number);
    // Equal numbers pass: from 5 to 5 gives a count of 1.
    if (to < from)
        return refusedEntry(Field::To, u"Номер «№ по» меньше номера «№ с»"_s);
    // The count column is a 32-bit integer.
    if (to - from + 1 > std::numeric_limits<int>::max())
        return refusedEntry(Field::To,
                            u"В диапазоне больше %1 справок"_s.arg(std::numeric_limits<int>::max()));
    BlankEntryCheck check;
    check.count = static_cast<int>(to - from + 1);
    return check;
}

} // namespace mv
