/*
 * Tests the report expression language and value formatting against a table-backed EvalContext.
 * TextTemplate::parse splits text into literal segments and bracketed expressions. evaluate
 * substitutes each expression's formatted value, and singleValue returns the typed value of a lone
 * bracket. Expression::parse followed by test turns a condition into a boolean. Aggregates must be
 * given slot numbers before evaluation, because the context answers them by slot. Malformed or
 * over-deep input is expected to throw ReportError, with a message quoting the input.
 */
#include "platform/report/Expression.h"
#include "platform/report/ReportError.h"
#include "platform/report/ValueFormatting.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv::report {
namespace {

// Names from a table; "Mat.Price" style names under "mat.price".
class TableContext : public EvalContext {
public:
    // Keys are lower case, optionally prefixed by a lower-case qualifier and a dot. name() does no
    // case folding of its own, so "[NAME]" resolving to "name" relies on the evaluator folding
    // names before it calls name().
    QHash<QString, Value> names;
    // A missing key yields a default-constructed Value. The tests expect it to act as empty text:
    // "[Undefined]" prints nothing and "Undefined = ''" holds.
    Value name(const QString &qualifier, const QString &foldedName) const override {
        return names.value(qualifier.isEmpty() ? foldedName : qualifier + u'.' + foldedName);
    }
    // Every aggregate answers its slot times 100, whatever it sums, so slots 0, 1 and 2 print as
    // "0 100 200" in the COUNT case.
    Value aggregate(int slot) const override { return Value(slot * 100); }
};

// Money::fromRaw takes four implied decimals, so 1234500 is 123.45. KolVo is 3 whole units, which
// makes "[Price * KolVo]" come to 370.35.
TableContext sampleContext() {
    TableContext ctx;
    ctx.names = {
        {u"vis"_s, Value(2)},
        {u"name"_s, Value(u"Иванов"_s)},
        {u"empty"_s, Value(u""_s)},
        {u"obrien"_s, Value(u"O'Brien [младший]"_s)},
        {u"price"_s, Value(Money::fromRaw(1234500))}, // 123.45
        {u"kolvo"_s, Value(Money::fromUnits(3))},
        {u"datedoc"_s, Value(QDate(2007, 12, 25))},
        {u"mat.name"_s, Value(u"Фильтр"_s)},
        {u"line#"_s, Value(7)},
        {u"half"_s, Value(0.5)},
        {u"initials"_s, Value(u"Петров П. П."_s)},
    };
    return ctx;
}

// Each case is parsed and evaluated with the default ValueFormat. For example, "[7 / 2]" must
// print "3,50" with two decimals, while the double in "[Half * 3]" prints "1,5".
TEST(Expression, TextsSubstituteTypedValues) {
    struct Case {
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {u"[Name]"_s, u"Иванов"_s},
        {u"[NAME] и [name]"_s, u"Иванов и Иванов"_s}, // names ignore case
        {u"Покупатель: [Name]."_s, u"Покупатель: Иванов."_s},
        {u"[ObRien]"_s, u"O'Brien [младший]"_s},     // a value is never parsed again
        {u"[Undefined]|[Nobody.Field]|"_s, u"||"_s}, // defined nowhere: empty
        {u"[Mat.Name]"_s, u"Фильтр"_s},
        {u"[Line#]"_s, u"7"_s},
        {u"[Price]"_s, u"123,45"_s},
        {u"[Price * KolVo]"_s, u"370,35"_s},
        {u"[Price + 1]"_s, u"124,45"_s},
        {u"[-Price]"_s, u"-123,45"_s},
        {u"[7 / 2]"_s, u"3,50"_s},
        {u"[(1 + 2) * 3 - 4]"_s, u"5"_s},
        {u"[Half * 3]"_s, u"1,5"_s},
        {u"[1 / 0]"_s, u""_s},
        {u"[Name + ' ' + 'Иван']"_s, u"Иванов Иван"_s},
        {u"['it''s']"_s, u"it's"_s},
        {u"[DateDoc]"_s, u"25.12.2007"_s},
        {u"[COUNT] [SUM(Price)] [count()]"_s, u"0 100 200"_s},
        {u"[[Vis]]"_s, u"2"_s},
        {u"no brackets at all"_s, u"no brackets at all"_s},
        {u"[' ]x[ ']"_s, u" ]x[ "_s},
        // A value ending in a full stop takes the sentence's one.
        {u"в лице [Initials]."_s, u"в лице Петров П. П."_s},
        {u"[Initials], [Name]."_s, u"Петров П. П., Иванов."_s},
        {u"[Initials]..."_s, u"Петров П. П...."_s}, // an ellipsis stays
        {u"[Initials] ."_s, u"Петров П. П. ."_s},
    };
    const TableContext ctx = sampleContext();
    for (const Case &c : cases) {
        TextTemplate t = TextTemplate::parse(c.text);
        // Aggregates get their slots from the engine; number them here.
        int slot = 0;
        // The counter runs across all segments of the template, so three aggregates in separate
        // brackets receive 0, 1 and 2 rather than each starting again at 0.
        for (TextTemplate::Segment &s : t.segments())
            if (s.expression)
                for (Aggregate &a : s.expression->aggregates())
                    a.slot = slot++;
        // The case text goes into the failure message so that a failing row can be told apart
        // inside the loop.
        EXPECT_EQ(t.evaluate(ctx, ValueFormat{}), c.expected) << c.text.toStdString();
    }
}

// singleValue hands back the unformatted typed value only when the template is exactly one
// bracket. Any literal text around it, as in "№ [Vis]", leaves the result empty.
TEST(Expression, SingleBracketKeepsTheTypedValue) {
    const TableContext ctx = sampleContext();
    EXPECT_EQ(TextTemplate::parse(u"[Price]"_s).singleValue(ctx), Value(Money::fromRaw(1234500)));
    EXPECT_EQ(TextTemplate::parse(u"[DateDoc]"_s).singleValue(ctx), Value(QDate(2007, 12, 25)));
    EXPECT_FALSE(TextTemplate::parse(u"№ [Vis]"_s).singleValue(ctx).has_value());
}

// A number equals text that reads as that number, and text compares without regard to case. A bare
// name counts as true for the value 2 and false for empty text.
TEST(Expression, Conditions) {
    struct Case {
        QString condition;
        bool expected;
    };
    const Case cases[] = {
        {u"Vis = 2"_s, true},
        {u"vis = 3"_s, false},
        {u"VIS <> 2"_s, false},
        {u"Vis = '2'"_s, true}, // a text that reads as the number
        {u"Vis > 1 and Vis < 3"_s, true},
        {u"Vis >= 3 or Vis <= 1"_s, false},
        {u"not Vis = 2"_s, false},
        {u"Name <> ''"_s, true},
        {u"Empty <> ''"_s, false},
        {u"Undefined <> ''"_s, false}, // a name defined nowhere is empty
        {u"Undefined = ''"_s, true},
        {u"Undefined = 2"_s, false},
        {u"Name = 'ИВАНОВ'"_s, true}, // text compares without regard to case
        {u"Name > 'А'"_s, true},
        {u"Price > 100"_s, true},
        {u"Price = 123.45"_s, true},
        {u"Half < 1"_s, true},
        {u"DateDoc > Undefined"_s, false},
        {u"Vis = 1 or Vis = 2 and Name = 'x'"_s, false}, // and binds tighter than or
        {u"(Vis = 1 or Vis = 2) and Name <> 'x'"_s, true},
        {u"Vis"_s, true},
        {u"Empty"_s, false},
    };
    const TableContext ctx = sampleContext();
    // "Vis = 1 or Vis = 2 and Name = 'x'" is false only if "and" is applied first. Vis = 1 is
    // false, and Vis = 2 and Name = 'x' is false; applying "or" first would give true.
    for (const Case &c : cases)
        EXPECT_EQ(Expression::parse(c.condition).test(ctx), c.expected) << c.condition.toStdString();
}

// Each malformed template must throw ReportError whose message contains the complete input text.
// The cases cover unbalanced brackets, empty brackets, unknown functions, an unclosed quote, a
// 20-digit integer past the 64-bit range and an aggregate with no argument.
TEST(Expression, MalformedExpressionsNameThemselves) {
    const QString cases[] = {
        u"[Name"_s,     u"Name]"_s,
        u"[]"_s,        u"[Name +]"_s,
        u"[FOO(1)]"_s,  u"[SUM Price]"_s,
        u"['open]"_s,   u"[(1 + 2]"_s,
        u"[a.]"_s,      u"[1 2]"_s,
        u"[Vis ! 2]"_s, u"[a [b] c]"_s,
        u"[SUM()]"_s,   u"[99999999999999999999]"_s,
    };
    for (const QString &text : cases) {
        try {
            TextTemplate::parse(text);
            ADD_FAILURE() << text.toStdString() << ": no error";
        } catch (const ReportError &e) {
            EXPECT_TRUE(e.message().contains(text)) << e.what();
        }
    }
    // Expression::parse is checked directly as well: a dangling operator and an empty condition
    // must both throw.
    EXPECT_THROW(Expression::parse(u"Vis = "_s), ReportError);
    EXPECT_THROW(Expression::parse(u""_s), ReportError);
}

// Concatenates times copies of piece; zero or a negative count returns an empty string.
QString repeated(const QString &piece, int times) {
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Nesting is bounded so that a template cannot run the parser or the
// evaluator out of stack; just inside the bound everything still works.
TEST(Expression, NestingDeeperThanTheBoundIsRefusedWithAClearError) {
    // 50000 levels is far past the bound, so each text must be refused with the depth error rather
    // than parsed.
    const int deep = 50000;
    // Ten levels below kMaxExpressionDepth, deep enough to exercise long recursion yet still
    // inside the limit.
    const int inside = kMaxExpressionDepth - 10;
    const struct {
        const char *what;
        QString text;
    } tooDeep[] = {
        {"parentheses", u'[' + repeated(u"("_s, deep) + u'1' + repeated(u")"_s, deep) + u']'},
        {"brackets", repeated(u"["_s, deep) + u'1' + repeated(u"]"_s, deep)},
        {"long sum", u"[1"_s + repeated(u"+1"_s, deep) + u']'},
        {"long condition", u"[Vis = 2"_s + repeated(u" and Vis = 2"_s, deep) + u']'},
        {"not not", u'[' + repeated(u"NOT "_s, deep) + u"1]"_s},
        {"minus minus", u'[' + repeated(u"- "_s, deep) + u"1]"_s},
        {"sums of sums", u'[' + repeated(u"SUM("_s, deep) + u'1' + repeated(u")"_s, deep) + u']'},
    };
    for (const auto &c : tooDeep) {
        SCOPED_TRACE(c.what);
        try {
            TextTemplate::parse(c.text);
            ADD_FAILURE() << "no error";
        } catch (const ReportError &e) {
            // Every shape of nesting must report the same depth message naming
            // kMaxExpressionDepth: parentheses, brackets, chained binary operators, unary prefixes
            // and nested aggregates.
            EXPECT_TRUE(e.message().contains(u"вложенность глубже %1"_s.arg(kMaxExpressionDepth)))
                << e.what();
            // Each input here is over 100000 characters, so the 400-character cap proves the
            // message quotes only the beginning. The short malformed cases above, by contrast, are
            // quoted whole.
            EXPECT_LT(e.message().size(), 400) << "the expression is shown by its start";
        }
    }

    const TableContext ctx = sampleContext();
    const struct {
        QString text;
        Value expected;
    } deepButFine[] = {
        {u'[' + repeated(u"("_s, inside) + u'1' + repeated(u")"_s, inside) + u']', Value(1)},
        {u"[0"_s + repeated(u"+1"_s, inside) + u']', Value(inside)},
        {u'[' + repeated(u"NOT "_s, inside) + u"0]"_s, Value(inside % 2 == 1)},
        {u'[' + repeated(u"- "_s, inside) + u"1]"_s, Value(inside % 2 ? -1 : 1)},
    };
    // The expected values follow from parity: inside NOTs applied to 0 give true when inside is
    // odd, inside minus signs give -1 when it is odd, and 0 plus inside ones gives inside. Only
    // the first 20 characters of the text go into the failure message.
    for (const auto &c : deepButFine)
        EXPECT_EQ(TextTemplate::parse(c.text).singleValue(ctx), c.expected) << c.text.left(20).toStdString();
}

// ValueFormat is initialised as kind, pattern, decimals and a thousands-grouping flag. An empty {}
// is the general format, which chooses the layout from the value's own kind.
TEST(ValueFormatting, FormatsByKind) {
    using K = ValueFormat::Kind;
    struct Case {
        Value value;
        ValueFormat format;
        QString expected;
    };
    // In date patterns, mmmm is the declined month name, mmm its abbreviation, dddd the weekday
    // and nn the minutes. For example, "hh:nn:ss" on 9:05:07 gives "09:05:07", and text reading as
    // dd.mm.yyyy is reformatted as a date.
    const Value date(QDate(2007, 12, 25));
    // Money uses four raw decimals, so 12345678900 is 1234567.89, grouped with blanks and printed
    // with a decimal comma. 2500 is 0.25, which at one decimal rounds half to even to "0,2". Text
    // that is not a date or number passes through unchanged, and the int64 extremes must print
    // every digit.
    const Case cases[] = {
        {date, {K::Date, u"dd mmmm yyyy"_s}, u"25 декабря 2007"_s},
        {Value(QDate(2008, 1, 1)), {K::Date, u"dd mmmm yyyy"_s}, u"01 января 2008"_s},
        {Value(QDate(2008, 3, 8)), {K::Date, u"d mmmm yyyy 'г.'"_s}, u"8 марта 2008 г."_s},
        {Value(QDate(2008, 5, 9)), {K::Date, u"d mmmm"_s}, u"9 мая"_s},
        {date, {K::Date, u"dd.mm.yyyy"_s}, u"25.12.2007"_s},
        {date, {K::Date, u"dd.mm.yy"_s}, u"25.12.07"_s},
        {date, {K::Date, u"dddd, d mmm"_s}, u"вторник, 25 дек"_s},
        {Value(DateTime(QDate(2007, 12, 25), QTime(9, 5, 7))), {K::Date, u"hh:nn:ss"_s}, u"09:05:07"_s},
        {Value(u"25.12.2007"_s), {K::Date, u"dd mmmm yyyy"_s}, u"25 декабря 2007"_s}, // a date passed as text
        {Value(u"не дата"_s), {K::Date, u"dd mmmm yyyy"_s}, u"не дата"_s},
        {Value(), {K::Date, u"dd mmmm yyyy"_s}, u""_s},
        {Value(Money::fromRaw(12345678900)), {K::Money, {}, 2, true}, u"1 234 567,89"_s},
        {Value(Money::fromRaw(12345678900)), {K::Money, {}, 2, false}, u"1234567,89"_s},
        {Value(Money::fromRaw(-10000000)), {K::Money, {}, 2, true}, u"-1 000,00"_s},
        {Value(Money::fromRaw(9990000)), {K::Money, {}, 2, true}, u"999,00"_s},
        {Value(Money::fromRaw(2500)), {K::Money, {}, 1, false}, u"0,2"_s}, // halves to even
        {Value(42), {K::Money, {}, 2, false}, u"42,00"_s},
        // Whole numbers beyond the range of exact amounts.
        {Value(std::int64_t{INT64_MAX}), {K::Money, {}, 2, true}, u"9 223 372 036 854 775 807,00"_s},
        {Value(std::int64_t{INT64_MIN}), {K::Number, {}, 0, false}, u"-9223372036854775808"_s},
        {Value(2.5), {K::Money, {}, 2, false}, u"2,50"_s},
        {Value(u"1234.5"_s), {K::Money, {}, 2, true}, u"1 234,50"_s},
        {Value(u"нет"_s), {K::Money, {}, 2, true}, u"нет"_s},
        {Value(3), {K::Number, {}, 0, false}, u"3"_s},
        {Value(1e20), {K::Number, {}, 1, false}, u"100000000000000000000,0"_s},
        {Value(Money::fromRaw(15000)), {K::Number, {}, 3, false}, u"1,500"_s},
        {Value(Money::fromRaw(1234500)), {}, u"123,45"_s}, // general: money with two decimals
        {date, {}, u"25.12.2007"_s},
        {Value(7), {}, u"7"_s},
        {Value(u"текст"_s), {}, u"текст"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatValue(c.value, c.format), c.expected) << c.expected.toStdString();
}

} // namespace
} // namespace mv::report
