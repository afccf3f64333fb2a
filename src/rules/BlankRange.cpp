#include "rules/BlankRange.h"

using namespace Qt::StringLiterals;

namespace mv {

std::optional<int> blankNumberValue(const QString &text) {
    if (text.isEmpty() || text.size() > BlankNumberLength)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        // Only the ASCII digits: other scripts' digits are not blank numbers.
        if (c < u'0' || c > u'9')
            return std::nullopt;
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
QString numberFault(const QString &text, const QString &name) {
    if (text.isEmpty())
        return u"Укажите номер «%1»"_s.arg(name);
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return u"Номер «%1» должен состоять только из цифр"_s.arg(name);
    }
    if (text.size() > BlankNumberLength)
        return u"Номер «%1» длиннее %2 цифр"_s.arg(name).arg(BlankNumberLength);
    return {};
}

} // namespace

BlankEntryCheck checkBlankEntry(const BlankEntry &entry) {
    using Field = BlankEntryCheck::Field;
    if (!entry.date.isValid())
        return refusedEntry(Field::Date, u"Укажите дату"_s);
    if (entry.series.size() > BlankSeriesLength)
        return refusedEntry(Field::Series, u"Серия длиннее %1 символов"_s.arg(BlankSeriesLength));
    if (const QString fault = numberFault(entry.from, u"№ с"_s); !fault.isEmpty())
        return refusedEntry(Field::From, fault);
    if (const QString fault = numberFault(entry.to, u"№ по"_s); !fault.isEmpty())
        return refusedEntry(Field::To, fault);
    const int from = *blankNumberValue(entry.from);
    const int to = *blankNumberValue(entry.to);
    if (to < from)
        return refusedEntry(Field::To, u"Номер «№ по» меньше номера «№ с»"_s);
    BlankEntryCheck check;
    check.count = to - from + 1;
    return check;
}

} // namespace mv
