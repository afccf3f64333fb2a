/*
 * Turns the embedded engine's English error text into a Russian message for the user. The text is
 * trimmed and tried against each rule of a fixed table in order; the first pattern that matches
 * wins, and its capture groups are put in turn into the rule's %1, %2, … placeholders. Text that
 * no rule matches gets one general Russian message, so the function always returns something to
 * show.
 */
#include "platform/storage/SqlCipherMessages.h"

#include <QRegularExpression>

#include <array>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// One translation: an anchored regular expression over the engine's message and the Russian text
// it becomes; the number of groups must equal the number of placeholders.
struct MessageRule {
    const char16_t *pattern; // the engine's text; its groups fill %1, %2
    const char16_t *russian;
};

// The engine's texts as it writes them (one rule each; first match wins).
constexpr std::array messageRules{
    MessageRule{uR"re(^no such table: (.+)$)re", u"Таблица «%1» не найдена"},
    MessageRule{uR"re(^no such column: (.+)$)re", u"Поле «%1» не найдено"},
    MessageRule{uR"re(^ambiguous column name: (.+)$)re",
                u"Поле «%1» есть в нескольких таблицах запроса: укажите, из какой таблицы оно берётся"},
    MessageRule{uR"re(^no such function: (.+)$)re", u"В запросе неизвестная функция «%1»"},
    MessageRule{uR"re(^wrong number of arguments to function (.+)\(\)$)re",
                u"Функции «%1» в запросе передано неверное число аргументов"},
    MessageRule{uR"re(^misuse of aggregate(?: function)?:? (.+)\(\)$)re",
                u"Итоговая функция «%1» использована там, где она недопустима"},
    MessageRule{uR"re(^near "(.*)": syntax error$)re", u"Ошибка в тексте запроса рядом с «%1»"},
    MessageRule{uR"re(^unrecognized token: "(.*)"$)re", u"Ошибка в тексте запроса: непонятный знак «%1»"},
    MessageRule{uR"re(^(?:incomplete input|syntax error)$)re", u"Ошибка в тексте запроса: он не закончен"},
    MessageRule{uR"re(^parser stack overflow$)re",
                u"Запрос слишком сложен: в нём слишком много вложенных скобок или подзапросов"},
    MessageRule{uR"re(^Expression tree is too large)re",
                u"Запрос слишком сложен: выражение в нём вложено слишком глубоко"},
    MessageRule{uR"re(^too many terms in compound SELECT$)re",
                u"Запрос слишком сложен: в нём слишком много частей"},
    MessageRule{uR"re(^too many SQL variables$)re", u"В запросе слишком много параметров"},
    MessageRule{uR"re(^string or blob too big$)re", u"Значение слишком велико для базы данных"},
    MessageRule{uR"re(^table (\S+) has (\d+) columns but (\d+) values were supplied$)re",
                u"В таблице «%1» полей %2, а значений в запросе %3"},
    MessageRule{uR"re(^(\d+) values for (\d+) columns$)re", u"В запросе %1 значений на %2 полей"},
    MessageRule{
        uR"re(^SELECTs to the left and right of (\S+) do not have the same number of result columns$)re",
        u"Части запроса, соединённые «%1», дают разное число полей"},
    MessageRule{uR"re(^UNIQUE constraint failed: (.+)$)re",
                u"Такое значение поля «%1» уже есть в другой записи"},
    MessageRule{uR"re(^NOT NULL constraint failed: (.+)$)re", u"Поле «%1» должно быть заполнено"},
    MessageRule{uR"re(^FOREIGN KEY constraint failed$)re", u"Запись связана с записями другой таблицы"},
    MessageRule{uR"re(^cannot start a transaction within a transaction$)re", u"Транзакция уже начата"},
    MessageRule{uR"re(^cannot (?:commit|rollback) - no transaction is active$)re", u"Нет начатой транзакции"},
    MessageRule{uR"re(^(?:table|index|view|trigger) (\S+) may not be (?:dropped|altered|modified))re",
                u"Объект базы данных «%1» изменять нельзя"},
    MessageRule{uR"re(^attempt to write a readonly database$)re", u"База данных открыта только для чтения"},
    MessageRule{uR"re(^interrupted$)re", u"Выполнение запроса прервано"},
    MessageRule{uR"re(^out of memory$)re", u"Не хватает памяти для выполнения запроса"},
};

} // namespace

QString engineMessageInRussian(const QString &engineText) {
    // Trimmed first because most patterns are anchored at both ends with ^ and $, so stray spaces
    // or a trailing newline would otherwise make every rule miss.
    const QString text = engineText.trimmed();
    for (const MessageRule &rule : messageRules) {
        // Each pattern is compiled anew on every call, once for each rule tried before a match.
        const QRegularExpression pattern(QString::fromUtf16(rule.pattern));
        const QRegularExpressionMatch m = pattern.match(text);
        if (!m.hasMatch())
            continue;
        QString russian = QString::fromUtf16(rule.russian);
        // Each arg() fills the lowest placeholder still left, so groups go in order: "table Baza
        // has 3 columns but 2 values were supplied" gives Baza, 3 and 2 for %1, %2 and %3.
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            russian = russian.arg(m.captured(i));
        return russian;
    }
    // Reached when no rule matched; the caller keeps the engine's own words as the detail.
    return u"Ошибка базы данных при выполнении запроса"_s;
}

} // namespace mv
