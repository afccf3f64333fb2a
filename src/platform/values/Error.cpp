/*
 * Builds the user-facing exceptions and turns any exception into the text a user is shown, logging
 * technical text where there is some.
 */
#include "platform/values/Error.h"

#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Message alone, or message then detail in parentheses: message M with detail D gives "M (D)".
std::string logText(const QString &userMessage, const QString &detail) {
    if (detail.isEmpty())
        return userMessage.toStdString();
    return (userMessage + u" ("_s + detail + u')').toStdString();
}

} // namespace

Error::Error(const QString &userMessage, const QString &detail)
    : std::runtime_error(logText(userMessage, detail)), userMessage_(userMessage), detail_(detail) {}

QString userMessageOf(const std::exception &error) {
    if (const auto *ours = dynamic_cast<const Error *>(&error)) {
        // An Error without detail is not logged, since what() would only repeat its message.
        if (!ours->detail().isEmpty())
            qWarning("%s", error.what());
        return ours->userMessage();
    }
    qWarning("%s", error.what());
    return u"Внутренняя ошибка программы: действие не выполнено."_s;
}

MoneyError::MoneyError(Kind kind)
    : Error(kind == Kind::OutOfRange ? u"Сумма выходит за пределы допустимого диапазона"_s
                                     : u"Деление суммы на ноль"_s,
            kind == Kind::OutOfRange ? u"amount out of range"_s : u"division by zero"_s),
      kind_(kind) {}

} // namespace mv
