// Random expressions and texts, from a fixed seed: the parser and the
// evaluator give a value or a ReportError, never a crash or another kind
// of exception; what the grammar allows always parses.
#include "platform/report/Expression.h"
#include "platform/report/ReportError.h"
#include "platform/report/ValueFormatting.h"
#include "support/FuzzRandom.h"

#include <QDate>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

using namespace Qt::StringLiterals;

namespace mv::report {
namespace {

using Random = test::FuzzRandom;

// Values of every kind, edge values included.
Value randomValue(Random &r) {
    // Cases 10 and 11 both reach default, so integers 0 to 2 come up twice as often as any other
    // branch.
    switch (r.below(12)) {
    case 0:
        return Value();
    case 1:
        return Value(r.chance(50));
    case 2:
        return Value(std::int64_t{r.below(2001) - 1000});
    case 3:
        // The int64 extremes make arithmetic and negation run at the edges of the range.
        return Value(r.chance(50) ? std::numeric_limits<std::int64_t>::max()
                                  : std::numeric_limits<std::int64_t>::min());
    case 4:
        return Value(Money::fromRaw(std::int64_t{r.below(2000001) - 1000000}));
    case 5:
        return Value(Money::fromRaw(r.chance(50) ? std::numeric_limits<std::int64_t>::max()
                                                 : std::numeric_limits<std::int64_t>::min() + 1));
    case 6: {
        const double doubles[] = {0.0,
                                  -0.0,
                                  0.5,
                                  1e300,
                                  -1e300,
                                  std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
        return Value(r.pick(doubles));
    }
    case 7: {
        // Texts that look like numbers, or nearly do: padded with spaces, holding a quote,
        // Cyrillic, beyond the int64 range, or in exponent form.
        const QString texts[] = {u""_s,
                                 u"0"_s,
                                 u" 12 "_s,
                                 u"12.5"_s,
                                 u"O'Brien"_s,
                                 u"Иванов"_s,
                                 u"99999999999999999999"_s,
                                 u"-9223372036854775808"_s,
                                 u"1e308"_s};
        return Value(r.pick(texts));
    }
    case 8:
        return Value(QDate(1900 + r.below(200), 1 + r.below(12), 1 + r.below(28)));
    case 9:
        // Year 1, far outside the 1900 to 2099 range of case 8.
        return Value(QDate(1, 1, 1));
    default:
        return Value(std::int64_t{r.below(3)});
    }
}

// Answers every name and aggregate with a value fixed by the name.
class RandomContext : public EvalContext {
public:
    // The 16 values depend only on the seed, so the same seed always gives the same context.
    explicit RandomContext(unsigned seed) {
        Random r(seed);
        for (Value &v : values_)
            v = randomValue(r);
    }
    Value name(const QString &qualifier, const QString &foldedName) const override {
        // The qualifier and folded name are hashed to one of the 16 slots, so within a context one
        // name always answers one value.
        return values_[qHash(qualifier + u'.' + foldedName) % values_.size()];
    }
    // The absolute value keeps negative slot numbers inside the array.
    Value aggregate(int slot) const override { return values_[std::size_t(std::abs(slot)) % values_.size()]; }

private:
    std::array<Value, 16> values_;
};

// A well-formed expression of the grammar, at most `depth` levels deep.
QString wellFormed(Random &r, int depth) {
    // Numbers, quoted strings (including a doubled quote and an empty one), plain, qualified and
    // bracketed names, aggregates with and without parentheses, and a Cyrillic word.
    const QString atoms[] = {u"1"_s,     u"0"_s,          u"2.5"_s,   u"0.0001"_s,     u"123456789012"_s,
                             u"'a'"_s,   u"'O''Brien'"_s, u"''"_s,    u"Vis"_s,        u"Price"_s,
                             u"Line#"_s, u"Mat.Name"_s,   u"COUNT"_s, u"COUNT()"_s,    u"Date"_s,
                             u"Пусто"_s, u"x_1"_s,        u"[Vis]"_s, u"99999.99999"_s};
    // Depth 0, or a 25% chance at any level, ends the branch with an atom, so nesting is bounded
    // by the depth given.
    if (depth <= 0 || r.chance(25))
        return r.pick(atoms);
    const QString binary[] = {u" + "_s, u" - "_s,  u" * "_s, u" / "_s,  u" = "_s,   u" <> "_s,
                              u" < "_s, u" <= "_s, u" > "_s, u" >= "_s, u" and "_s, u" OR "_s};
    // Every part is an atom or in parentheses, so it can stand as an operand.
    switch (r.below(6)) {
    case 0:
        return u'(' + wellFormed(r, depth - 1) + u')';
    case 1:
        return u"(not "_s + wellFormed(r, depth - 1) + u')';
    case 2:
        return u"-("_s + wellFormed(r, depth - 1) + u')';
    case 3:
        return u"SUM("_s + wellFormed(r, depth - 1) + u')';
    default:
        // Draws 4 and 5 both land here, so one draw in three builds a binary operation.
        return u'(' + wellFormed(r, depth - 1) + r.pick(binary) + wellFormed(r, depth - 1) + u')';
    }
}

// Pieces of expressions and of what is not one.
QString expressionSoup(Random &r) {
    const QString pieces[] = {
        u"("_s,       u")"_s,   u"["_s,     u"]"_s,   u"+"_s,      u"-"_s,   u"*"_s,
        u"/"_s,       u"="_s,   u"<>"_s,    u"<"_s,   u">="_s,     u"not"_s, u"AND"_s,
        u"or"_s,      u"SUM"_s, u"COUNT"_s, u"'"_s,   u"'a''b'"_s, u"1"_s,   u"2.5"_s,
        u"."_s,       u"#"_s,   u"Line#"_s, u"Mat"_s, u"Name"_s,   u"ё"_s,   u"99999999999999999999"_s,
        u"0.00001"_s, u" "_s,   u"!"_s,     u"\""_s,  u"\n"_s,     u"FOO"_s, u"1e5"_s};
    QString out;
    // Between 1 and 16 pieces, each followed by a space 40% of the time.
    const int n = 1 + r.below(16);
    for (int i = 0; i < n; ++i) {
        out += r.pick(pieces);
        if (r.chance(40))
            out += u' ';
    }
    return out;
}

// Evaluates everything of a text; only ReportError may come out.
void exercise(const QString &text, const RandomContext &ctx) {
    // Parses as a template, evaluates it with the default format and then as a date, money and
    // number format with one pattern, then asks for a single value. Any exception other than
    // ReportError leaves the test body and fails it.
    try {
        const TextTemplate t = TextTemplate::parse(text);
        t.evaluate(ctx, ValueFormat{});
        for (const ValueFormat::Kind kind :
             {ValueFormat::Kind::Date, ValueFormat::Kind::Money, ValueFormat::Kind::Number})
            t.evaluate(ctx, ValueFormat{kind, u"dd mmmm yyyy"_s});
        t.singleValue(ctx);
    } catch (const ReportError &e) {
        // Every ReportError must carry a message.
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST(ExpressionFuzz, RandomTextsGiveAValueOrAReportError) {
    // A fixed seed makes each run draw the same texts, so a failure can be reproduced.
    Random r(20260115);
    for (int i = 0; i < 4000; ++i) {
        const RandomContext ctx(static_cast<unsigned>(i));
        const QString s = expressionSoup(r);
        SCOPED_TRACE(s.toStdString());
        // Tried in brackets, as an embedded expression, and bare as plain template text; below,
        // the bare text is also parsed as an expression and tested.
        exercise(u'[' + s + u']', ctx);
        exercise(s, ctx);
        try {
            Expression::parse(s).test(ctx);
        } catch (const ReportError &) {
        }
        // Stops at the first failure, so the scoped trace shows the text that caused it.
        if (HasFailure())
            return;
    }
}

TEST(ExpressionFuzz, WellFormedExpressionsParseAndEvaluate) {
    Random r(19991231);
    for (int i = 0; i < 3000; ++i) {
        // Multiplying by 7919 spreads the context seeds apart.
        const RandomContext ctx(static_cast<unsigned>(i) * 7919u);
        const QString e = wellFormed(r, 1 + r.below(7));
        SCOPED_TRACE(e.toStdString());
        // Parsing and evaluation are not wrapped in try, so any exception here, ReportError
        // included, fails the test.
        const Expression parsed = Expression::parse(e);
        parsed.evaluate(ctx);
        // Each aggregate that has an argument is evaluated on its own as well.
        for (const Aggregate &a : parsed.aggregates())
            if (a.argument)
                Expression::evaluate(*a.argument, ctx);
        exercise(u"Итого: ["_s + e + u"] руб."_s, ctx);
        if (HasFailure())
            return;
    }
}

} // namespace
} // namespace mv::report
