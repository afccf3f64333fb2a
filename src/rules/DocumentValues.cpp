/*
 * Converts document values between what the editor shows, what the printed documents say and what
 * the database stores: the next number, the dd.MM.yyyy date, the PTS special marks, the transit's
 * last day, and address and shop codes checked as whole numbers. A value that cannot be stored
 * throws DocumentValueError with a message for the user.
 */
#include "rules/DocumentValues.h"

using namespace Qt::StringLiterals;

namespace mv {

QString NextDocumentNumber(const QString &numberText) {
    bool ok = false;
    const int number = numberText.toInt(&ok);
    if (!ok)
        return {};
    // Widening to 64 bits before adding keeps the largest int from wrapping: "2147483647" gives
    // "2147483648".
    return QString::number(static_cast<qint64>(number) + 1);
}

QString ManufacturerLookupPart(const QString &modelText) {
    const qsizetype blank = modelText.indexOf(u' ');
    return blank < 0 ? QString() : modelText.left(blank);
}

QString DocumentDateText(const QDate &date) {
    return date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : QString();
}

QString PtsSpecialMarks(const QString &series, const QString &number, const QDate &date,
                        const QString &transitSeries, const QString &transitNumber) {
    QString marks =
        u"Т/С продано по справке-счет "_s + series + u" №"_s + number + u" от "_s + DocumentDateText(date);
    // Example: АБ, 700124, 01.03.2024 with transit ВМ 123 ends in "от 01.03.2024 выдан транзит ВМ
    // 123". If either transit part is empty, the transit clause is dropped.
    if (!transitSeries.isEmpty() && !transitNumber.isEmpty())
        marks += u" выдан транзит "_s + transitSeries + u" "_s + transitNumber;
    return marks;
}

QDate TransitExpiry(const QDate &issued) {
    // An invalid date stays invalid. A transit issued 01.03.2024 gives 20.03.2024.
    return issued.isValid() ? issued.addDays(19) : QDate();
}

Value CodeTextValue(const QString &text, const QString &field) {
    if (text.isEmpty())
        return {};
    bool ok = false;
    const int code = text.toInt(&ok);
    if (!ok)
        throw DocumentValueError(u"Поле «%1»: код адреса «%2» не является целым числом"_s.arg(field, text));
    return Value(code);
}

QString CodeText(const Value &stored) {
    return stored.isNull() ? QString() : stored.toString();
}

QString ShopCodeText(const Value &kodShop) {
    // A null code becomes empty text, which fails to parse, so a missing shop code throws just
    // like a non-numeric one.
    const QString text = kodShop.isNull() ? QString() : kodShop.toString();
    bool ok = false;
    const int code = text.toInt(&ok);
    if (!ok)
        throw DocumentValueError(
            u"Код магазина в реквизитах организации («%1») должен быть целым числом. "
            u"Укажите его в справочнике «Организация»; документ не записан."_s.arg(text));
    return QString::number(code);
}

} // namespace mv
