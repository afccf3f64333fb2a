/*
 * Turns field values into display text, turns text a user typed back into values, and builds field
 * definitions. formatFieldValue uses the given format or the type's default. It sends dates
 * through Qt's date formatting and number patterns through numberFormat and formatNumber, and
 * otherwise falls back to the value's own text. parseFieldText strips blanks and decodes by field
 * type, answering nullopt for text that is not a value of that type.
 */
#include "platform/data/FieldDef.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// "0.00" → 2 decimals; "#,##0.00" → 2 decimals with grouping.
struct NumberFormat {
    int decimals = 0;         // shown always ("0" after the point)
    int optionalDecimals = 0; // shown when not zero ("#" after the point)
    bool grouping = false;
};

// Digits after the point count as fixed (0) or optional (#) places, and a comma before the point
// turns on grouping; any other character means the format is not a number pattern. Example:
// "#,##0.0#" gives grouping, 1 fixed and 1 optional place; places are capped at 4 in all, fixed
// ones first.
std::optional<NumberFormat> numberFormat(const QString &format) {
    if (format.isEmpty())
        return std::nullopt;
    NumberFormat nf;
    bool afterPoint = false;
    for (const QChar c : format) {
        if (c == u'0' || c == u'#') {
            if (afterPoint)
                ++(c == u'#' ? nf.optionalDecimals : nf.decimals);
        } else if (c == u'.') {
            afterPoint = true;
        } else if (c == u',' && !afterPoint) {
            nf.grouping = true;
        } else {
            return std::nullopt;
        }
    }
    nf.decimals = std::min(nf.decimals, 4);
    nf.optionalDecimals = std::min(nf.optionalDecimals, 4 - nf.decimals);
    return nf;
}

QString group(const QString &number) {
    const qsizetype start = number.startsWith(u'-') ? 1 : 0;
    qsizetype end = number.indexOf(u',');
    if (end < 0)
        end = number.size();
    QString out = number;
    // Inserting from the right keeps earlier indices valid, and the loop stops before the sign.
    // Example: "-1234567,00" has start 1 and end 8, so spaces go in at 5 then at 2, giving "-1 234
    // 567,00".
    for (qsizetype i = end - 3; i > start; i -= 3)
        out.insert(i, QChar(0x00A0));
    return out;
}

QString formatNumber(const Value &value, FieldType type, const NumberFormat &nf) {
    // The number is formatted to all places and then trimmed: 1234.5 with "#,##0.0#" becomes
    // "1234,50", loses one zero to give "1234,5", then groups to "1 234,5".
    const int decimals = nf.decimals + nf.optionalDecimals;
    QString text;
    if (type == FieldType::Double || value.isDouble())
        text = QString::number(value.toDouble(), 'f', decimals).replace(u'.', u',');
    else
        text = value.toMoney().toString(decimals, u',');
    // Optional places drop their trailing zeros, and the comma with them.
    for (int i = 0; i < nf.optionalDecimals && text.endsWith(u'0'); ++i)
        text.chop(1);
    if (text.endsWith(u','))
        text.chop(1);
    return nf.grouping ? group(text) : text;
}

} // namespace

FieldDef FieldDef::data(const QString &name, FieldType type, int size, const QString &displayFormat) {
    return FieldDef{name, type, size, displayFormat, FieldKind::Data, {}};
}

FieldDef FieldDef::calculated(const QString &name, FieldType type, const QString &displayFormat) {
    return FieldDef{name, type, 0, displayFormat, FieldKind::Calculated, {}};
}

FieldDef FieldDef::lookupField(const QString &name, FieldType type, int size, const LookupSpec &lookup,
                               const QString &displayFormat) {
    return FieldDef{name, type, size, displayFormat, FieldKind::Lookup, lookup};
}

QString defaultDisplayFormat(FieldType type) {
    switch (type) {
    case FieldType::Money:
        return u"0.00"_s;
    case FieldType::DateTime:
        return u"dd.MM.yyyy"_s;
    default:
        return QString();
    }
}

QString formatFieldValue(const Value &value, FieldType type, const QString &displayFormat) {
    if (value.isNull())
        return QString();
    const QString format = displayFormat.isEmpty() ? defaultDisplayFormat(type) : displayFormat;
    if (format.isEmpty())
        return value.toString();
    if (type == FieldType::DateTime || value.isDateTime()) {
        const DateTime d = value.toDateTime();
        return QDateTime(d.date(), d.time()).toString(format);
    }
    // A text value in a text field is shown as it is, even when a format is set.
    if (value.isText() && type == FieldType::Text)
        return value.toString();
    if (const auto nf = numberFormat(format))
        return formatNumber(value, type, *nf);
    return value.toString();
}

std::optional<Value> parseFieldText(const QString &text, FieldType type) {
    const QString t = text.trimmed();
    // Text fields keep the untrimmed input, so leading and trailing blanks typed by the user are
    // stored.
    if (type == FieldType::Text)
        return Value(text);
    if (t.isEmpty())
        return Value();
    QString digits = t;
    // Group separators (non-breaking or plain spaces) are removed before numeric parsing; Bool and
    // DateTime use the trimmed text instead.
    digits.remove(QChar(0x00A0)).remove(u' ');
    switch (type) {
    case FieldType::Money:
        if (auto m = Money::parse(digits))
            return Value(*m);
        return std::nullopt;
    case FieldType::Double: {
        bool ok = false;
        const double d = QString(digits).replace(u',', u'.').toDouble(&ok);
        return ok ? std::optional<Value>(Value(d)) : std::nullopt;
    }
    case FieldType::AutoNumber:
    case FieldType::Long:
    case FieldType::Byte: {
        bool ok = false;
        const qlonglong i = digits.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        // Byte accepts 0..255 and the other integer types the signed 32-bit range; out-of-range
        // numbers count as unparsable rather than being clipped.
        if (type == FieldType::Byte ? (i < 0 || i > 255) : (i < INT32_MIN || i > INT32_MAX))
            return std::nullopt;
        return Value(std::int64_t{i});
    }
    case FieldType::Bool:
        if (t.compare(u"true"_s, Qt::CaseInsensitive) == 0 || t == u"1"_s || t == u"-1"_s ||
            t.compare(u"да"_s, Qt::CaseInsensitive) == 0)
            return Value(true);
        if (t.compare(u"false"_s, Qt::CaseInsensitive) == 0 || t == u"0"_s ||
            t.compare(u"нет"_s, Qt::CaseInsensitive) == 0)
            return Value(false);
        return std::nullopt;
    case FieldType::DateTime:
        if (auto d = DateTime::fromRussian(t))
            return Value(*d);
        if (auto d = DateTime::fromIso(t))
            return Value(*d);
        return std::nullopt;
    case FieldType::Text:
        break;
    }
    return std::nullopt;
}

DataSetError::DataSetError(const QString &message) : Error(message) {}

} // namespace mv
