/*
 * Checks guarded, which runs a handler under a dialog service. On success it returns true and
 * shows nothing. On a thrown error, whether from the database, a dataset, a settings file, a
 * report, money arithmetic or a foreign standard exception, it returns false after exactly one
 * error box with the error's user message. Also checks how the error types keep the user message
 * apart from the technical detail.
 */
#include "platform/ui/Guarded.h"

#include "platform/data/FieldDef.h"
#include "platform/report/ReportError.h"
#include "platform/storage/Database.h"
#include "platform/system/IniFile.h"
#include "platform/values/Money.h"
#include "support/ScriptedDialogService.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// Every kind of error reaches the user as one error box with its Russian
// message; the handler's caller learns that it failed.
TEST(Guarded, ShowsTheUserMessageOfEveryKindOnce) {
    // Each case fails in its own way, and "shown" is the text expected in the single error box.
    // The report case's technical detail and the foreign exception's text never reach the box.
    const struct {
        const char *label;
        std::function<void()> fail;
        QString shown;
    } cases[] = {
        {"database", [] { throw DatabaseError(DatabaseError::Kind::Locked, u"База данных занята"_s); },
         u"База данных занята"_s},
        {"data set", [] { throw DataSetError(u"Нет текущей записи"_s); }, u"Нет текущей записи"_s},
        {"settings file", [] { throw IniFileError(u"Файл недоступен"_s); }, u"Файл недоступен"_s},
        {"report", [] { throw report::ReportError(u"Шаблон поврежден"_s, u"line 3: unexpected tag"_s); },
         u"Шаблон поврежден"_s},
        {"amount", [] { (void)(Money::fromRaw(INT64_MAX) + Money::fromRaw(1)); },
         u"Сумма выходит за пределы допустимого диапазона"_s},
        {"amount division", [] { (void)(Money::fromUnits(1) / Money()); }, u"Деление суммы на ноль"_s},
        // A fault of the program: its English text stays in the log.
        {"foreign", [] { throw std::logic_error("vector index out of range"); },
         u"Внутренняя ошибка программы: действие не выполнено."_s},
    };
    // A fresh dialog service for each case makes every count of calls start from zero.
    for (const auto &c : cases) {
        ScriptedDialogService dialogs;
        dialogs.setAcknowledgeSingleButtonBoxes(true);
        EXPECT_FALSE(guarded(dialogs, nullptr, c.fail)) << c.label;
        ASSERT_EQ(dialogs.calls().size(), 1u) << c.label;
        EXPECT_EQ(dialogs.calls()[0].kind, DialogService::Kind::Error) << c.label;
        EXPECT_EQ(dialogs.calls()[0].text, c.shown) << c.label;
    }
}

TEST(Guarded, AHandlerThatSucceedsShowsNothing) {
    ScriptedDialogService dialogs;
    int runs = 0;
    EXPECT_TRUE(guarded(dialogs, nullptr, [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(dialogs.calls().empty());
}

// The user message and the technical detail are kept apart; the log text
// carries both.
TEST(Guarded, ErrorKeepsTheDetailApartFromTheUserMessage) {
    const MoneyError range(MoneyError::Kind::OutOfRange);
    EXPECT_EQ(range.userMessage(), u"Сумма выходит за пределы допустимого диапазона"_s);
    EXPECT_EQ(range.detail(), u"amount out of range"_s);
    // what() joins the user message and the detail, with the detail in parentheses, when a detail
    // exists.
    EXPECT_EQ(QString::fromUtf8(range.what()),
              u"Сумма выходит за пределы допустимого диапазона (amount out of range)"_s);

    const DatabaseError plain(DatabaseError::Kind::General, u"Нет соединения с базой данных"_s);
    // With no detail, what() and message() are just the user message.
    EXPECT_TRUE(plain.detail().isEmpty());
    EXPECT_EQ(QString::fromUtf8(plain.what()), plain.userMessage());
    EXPECT_EQ(plain.message(), plain.userMessage());
}

} // namespace
} // namespace mv
