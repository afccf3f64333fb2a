#pragma once

#include "platform/report/ReportModel.h"
#include "platform/values/Value.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Expressions of report texts and conditions.
//
// A text object holds literal text with expressions in square brackets:
// "Всего [COUNT] строк на [SUM(Price)]". Text outside the brackets is printed
// as it stands. Conditions (an object's `visibleIf`, a group's condition) are
// one bare expression: "Vis = 2", "Name <> '' and Kind = 1".
//
// The grammar, all keywords and names without regard to case:
//
//   expr     := and ("or" and)*
//   and      := not ("and" not)*
//   not      := "not" not | compare
//   compare  := sum (("=" | "<>" | "<" | "<=" | ">" | ">=") sum)?
//   sum      := product (("+" | "-") product)*
//   product  := unary (("*" | "/") unary)*
//   unary    := "-" unary | primary
//   primary  := number | 'text' | name | name "." name | function
//             | "(" expr ")" | "[" expr "]"
//   function := ("SUM" "(" expr ")") | "COUNT" ["(" ")"]
//
// Numbers are integers or decimals with a point ("2", "0.5"); text literals
// use apostrophes, a doubled apostrophe standing for one ('O''Brien').
// Names are letters, digits and "_", optionally ending in "#" ("Line#").
// "+" joins texts. Values are typed (mv::Value) from start to end: a
// variable's value is never spliced into expression text, so an apostrophe
// in a surname prints as it is.
//
// What a name means is up to the EvalContext; the report engine reads the
// band's data row, then the variables, then the built-in values (Line,
// Line#, Date, Page, Page#), and a name defined nowhere is null and prints
// as empty text. SUM and COUNT are aggregates over the rows of a group
// (in a group footer) or of the whole report (in the summary).
namespace mv::report {

// The deepest an expression may nest: parentheses, brackets, "not", "-",
// SUM, and the terms of one chain of operators ("1+1+...+1"). Deeper ones
// are refused with ReportError rather than exhausting the stack.
inline constexpr int kMaxExpressionDepth = 200;

class ExprNode;

enum class AggregateKind { Sum, Count };

// One SUM(...) or COUNT inside an expression. The engine gives it a slot and
// answers its running value through EvalContext::aggregate.
struct Aggregate {
    AggregateKind kind = AggregateKind::Count;
    std::shared_ptr<const ExprNode> argument; // SUM only
    int slot = -1;
};

class EvalContext {
public:
    virtual ~EvalContext() = default;
    // `qualifier` is empty for a plain name, the data set for "Set.Field".
    // Both arrive case-folded. Null when the name means nothing here.
    virtual Value name(const QString &qualifier, const QString &foldedName) const = 0;
    virtual Value aggregate(int slot) const = 0;
};

class Expression {
public:
    // Throws ReportError naming `text` (or `shownAs`, the way the user wrote
    // it) when it is not a valid expression.
    static Expression parse(const QString &text, const QString &shownAs = {});

    Value evaluate(const EvalContext &context) const;
    // The value as a condition: true, a non-zero number or a non-empty text.
    bool test(const EvalContext &context) const;

    const QString &source() const { return source_; }
    std::vector<Aggregate> &aggregates() { return aggregates_; }
    const std::vector<Aggregate> &aggregates() const { return aggregates_; }

    static Value evaluate(const ExprNode &node, const EvalContext &context);
    static bool isTrue(const Value &value);

private:
    QString source_;
    std::shared_ptr<const ExprNode> root_;
    std::vector<Aggregate> aggregates_;
};

// The text of a text object, split into literal runs and bracket expressions.
class TextTemplate {
public:
    struct Segment {
        QString literal;
        std::optional<Expression> expression; // set for a bracket segment
    };

    // Throws ReportError naming `text` for an unbalanced bracket or a bad
    // expression inside one.
    static TextTemplate parse(const QString &text);

    // The text with every expression's value written in `format`.
    QString evaluate(const EvalContext &context, const ValueFormat &format) const;
    // When the whole text is one bracket expression, its typed value.
    std::optional<Value> singleValue(const EvalContext &context) const;
    bool isLiteral() const;

    std::vector<Segment> &segments() { return segments_; }
    const std::vector<Segment> &segments() const { return segments_; }

private:
    std::vector<Segment> segments_;
};

// Sum of two values as SUM adds them: integers stay integers, money stays
// exact, a double makes the sum a double; null adds nothing.
Value addValues(const Value &a, const Value &b);

} // namespace mv::report
