/*
 * Parses report expressions into trees of read-only nodes and evaluates them against an
 * EvalContext. It also splits text templates into literal text and bracketed expressions.
 * Expression::parse runs a Parser that reads one token ahead and descends through the precedence
 * levels: or, and, not, comparison, sum, product, unary minus, primary. Each SUM or COUNT appends
 * an Aggregate to the expression's list, and its node keeps only the index. Evaluator walks the
 * tree, taking names and aggregate values from the context, while arithmetic and compare settle
 * mixed int, money, double, text, date and null operands. Depth is bounded twice: a nesting
 * counter while parsing and node height for long operator chains, so evaluation cannot recurse
 * without limit.
 */
#include "platform/report/Expression.h"

#include "platform/report/ReportError.h"
#include "platform/report/ValueFormatting.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace mv::report {

// Literal and Name are leaves, Negate and Not take one argument, and the binary kinds take two.
// Aggregate has no arguments and refers to the expression's aggregate list by index instead.
enum class NodeKind { Literal, Name, Aggregate, Negate, Not, And, Or, Add, Sub, Mul, Div, Compare };
enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge };

// Built only by Parser and handed out as shared_ptr to const, so a tree cannot change once parsing
// returns.
class ExprNode {
public:
    NodeKind kind = NodeKind::Literal;
    Value literal;
    // Empty for a bare name; "Orders.Total" gives qualifier "orders" and name "total", so lookups
    // ignore case.
    QString qualifier; // folded
    QString name;      // folded
    CompareOp op = CompareOp::Eq;
    int aggregateIndex = -1; // into the owning expression's aggregates
    // A leaf keeps 1; above() sets a parent to one more than its tallest argument.
    int height = 1;          // levels of nodes from here down
    std::vector<std::shared_ptr<const ExprNode>> args;
};

namespace {

// Op covers + - * / = < > and the two-character forms <=, >= and <>.
enum class Tok { End, Number, Text, Name, Op, LParen, RParen, LBracket, RBracket, Dot };

struct Token {
    Tok kind = Tok::End;
    QString text;
    Value value;
};

// A long expression is shown by its start; the message must stay readable.
QString shownSource(const QString &source) {
    // A 250-character source is shown as its first 200 characters followed by an ellipsis.
    constexpr qsizetype Shown = 200;
    return source.size() <= Shown ? source : source.left(Shown) + u'…';
}

// Every parse error passes through here and ends parsing with a ReportError that carries the shown
// source.
[[noreturn]] void fail(const QString &source, const QString &why) {
    throw ReportError(u"Ошибка в выражении «%1»: %2"_s.arg(shownSource(source), why));
}

bool isNameStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isNamePart(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Recursive descent with one method per precedence level, lowest first; tok_ always holds the next
// unread token.
class Parser {
public:
    Parser(const QString &source, const QString &shownAs, std::vector<Aggregate> &aggregates)
        : src_(source), shown_(shownAs.isEmpty() ? source : shownAs), aggregates_(aggregates) {
        // Reads the first token at once, so parseAll can report empty input before it parses
        // anything.
        advance();
    }

    std::shared_ptr<const ExprNode> parseAll() {
        if (tok_.kind == Tok::End)
            fail(shown_, u"пустое выражение"_s);
        auto node = parseOr();
        if (tok_.kind != Tok::End)
            fail(shown_, u"лишний текст «%1»"_s.arg(tok_.text));
        return node;
    }

private:
    // A reference: the string must outlive the parser, which is why Expression::parse passes its
    // own source_.
    const QString &src_;
    // The text errors quote; for a template's bracket it is the whole template rather than the
    // bracket's contents.
    QString shown_;
    // The owning expression's list; parseFunction appends to it, and node indexes point into it.
    std::vector<Aggregate> &aggregates_;
    qsizetype pos_ = 0;
    Token tok_;
    int nesting_ = 0;

    // Parentheses, brackets, "not", "-" and SUM each go one level deeper
    // into the parser; a template must not run it out of stack.
    class Nested {
    public:
        explicit Nested(Parser &p) : p_(p) {
            // The counter rises before the check, so the limit is reached at kMaxExpressionDepth
            // open levels and the next one fails.
            if (++p_.nesting_ > kMaxExpressionDepth)
                p_.tooDeep();
        }
        ~Nested() { --p_.nesting_; }
        Nested(const Nested &) = delete;
        Nested &operator=(const Nested &) = delete;

    private:
        Parser &p_;
    };

    [[noreturn]] void tooDeep() const {
        fail(shown_, u"вложенность глубже %1 уровней"_s.arg(kMaxExpressionDepth));
    }
    // A node above `args`: its height bounds the evaluation's recursion
    // (a long chain "1+1+...+1" is as deep as it is long).
    std::shared_ptr<ExprNode> above(NodeKind kind, std::vector<std::shared_ptr<const ExprNode>> args) const {
        auto n = std::make_shared<ExprNode>();
        n->kind = kind;
        for (const auto &a : args)
            n->height = std::max(n->height, a->height + 1);
        if (n->height > kMaxExpressionDepth)
            tooDeep();
        n->args = std::move(args);
        return n;
    }

    void advance() {
        // Whitespace between tokens is skipped; at the end of the source tok_ is left as Tok::End.
        while (pos_ < src_.size() && src_[pos_].isSpace())
            ++pos_;
        tok_ = Token{};
        if (pos_ >= src_.size())
            return;
        const QChar c = src_[pos_];
        const qsizetype start = pos_;
        if (c.isDigit()) {
            while (pos_ < src_.size() && src_[pos_].isDigit())
                ++pos_;
            bool decimal = false;
            // A dot is a decimal point only when a digit follows it, so "1." reads as the number 1
            // followed by a Dot token.
            if (pos_ + 1 < src_.size() && src_[pos_] == u'.' && src_[pos_ + 1].isDigit()) {
                decimal = true;
                ++pos_;
                while (pos_ < src_.size() && src_[pos_].isDigit())
                    ++pos_;
            }
            tok_.kind = Tok::Number;
            tok_.text = src_.mid(start, pos_ - start);
            // Whole numbers beyond qlonglong fail. A decimal becomes Money when it has at most 18
            // characters, Money::parse accepts it and at most four digits follow the point,
            // otherwise double: "12.3456" has 7 − 2 − 1 = 4 digits and may be money, while
            // "1.23456" has 5 and becomes a double.
            if (!decimal) {
                bool ok = false;
                const qlonglong n = tok_.text.toLongLong(&ok);
                if (!ok)
                    fail(shown_, u"слишком большое число %1"_s.arg(tok_.text));
                tok_.value = Value(std::int64_t{n});
            } else if (const std::optional<Money> m =
                           tok_.text.size() <= 18 ? Money::parse(tok_.text) : std::nullopt;
                       m && tok_.text.size() - tok_.text.indexOf(u'.') - 1 <= 4) {
                tok_.value = Value(*m);
            } else {
                tok_.value = Value(tok_.text.toDouble());
            }
            return;
        }
        if (isNameStart(c)) {
            while (pos_ < src_.size() && isNamePart(src_[pos_]))
                ++pos_;
            // A single trailing '#' belongs to the name, so "No#" reads as one name.
            if (pos_ < src_.size() && src_[pos_] == u'#')
                ++pos_;
            tok_.kind = Tok::Name;
            tok_.text = src_.mid(start, pos_ - start);
            return;
        }
        // Inside quotes two quote marks stand for one, so 'it''s' gives it's. tok_.text keeps the
        // raw quoted source for error messages.
        if (c == u'\'') {
            QString text;
            ++pos_;
            for (;;) {
                if (pos_ >= src_.size())
                    fail(shown_, u"не закрыта кавычка"_s);
                if (src_[pos_] == u'\'') {
                    if (pos_ + 1 < src_.size() && src_[pos_ + 1] == u'\'') {
                        text += u'\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                text += src_[pos_++];
            }
            tok_.kind = Tok::Text;
            tok_.text = src_.mid(start, pos_ - start);
            tok_.value = Value(text);
            return;
        }
        // Every other character is a one-character token; anything outside the switch is an error.
        ++pos_;
        tok_.text = QString(c);
        switch (c.unicode()) {
        case u'(':
            tok_.kind = Tok::LParen;
            return;
        case u')':
            tok_.kind = Tok::RParen;
            return;
        case u'[':
            tok_.kind = Tok::LBracket;
            return;
        case u']':
            tok_.kind = Tok::RBracket;
            return;
        case u'.':
            tok_.kind = Tok::Dot;
            return;
        case u'+':
        case u'-':
        case u'*':
        case u'/':
        case u'=':
            tok_.kind = Tok::Op;
            return;
        case u'<':
        case u'>':
            tok_.kind = Tok::Op;
            // Only "<=", ">=" and "<>" join into one token; "=<" stays two tokens and then fails
            // as unexpected.
            if (pos_ < src_.size() && (src_[pos_] == u'=' || (c == u'<' && src_[pos_] == u'>')))
                tok_.text += src_[pos_++];
            return;
        default:
            fail(shown_, u"непонятный знак «%1»"_s.arg(c));
        }
    }

    bool isKeyword(const char16_t *word) const {
        // Keywords are ordinary Name tokens compared without case, so "AND" and "and" both work.
        return tok_.kind == Tok::Name && tok_.text.compare(QStringView(word), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char16_t *op) const { return tok_.kind == Tok::Op && tok_.text == QStringView(op); }

    // Consumes the token only if it has the expected kind; the message differs when the source has
    // already ended.
    void expect(Tok kind, const char16_t *what) {
        if (tok_.kind != kind)
            fail(shown_, tok_.kind == Tok::End
                             ? u"ожидалось «%1», а выражение кончилось"_s.arg(QStringView(what))
                             : u"ожидалось «%1» вместо «%2»"_s.arg(QStringView(what), tok_.text));
        advance();
    }

    std::shared_ptr<ExprNode> binary(NodeKind kind, std::shared_ptr<const ExprNode> a,
                                     std::shared_ptr<const ExprNode> b) const {
        return above(kind, {std::move(a), std::move(b)});
    }

    // The loop makes "or" left-associative: "a or b or c" is (a or b) or c.
    std::shared_ptr<const ExprNode> parseOr() {
        auto left = parseAnd();
        while (isKeyword(u"or")) {
            advance();
            left = binary(NodeKind::Or, left, parseAnd());
        }
        return left;
    }
    std::shared_ptr<const ExprNode> parseAnd() {
        auto left = parseNot();
        while (isKeyword(u"and")) {
            advance();
            left = binary(NodeKind::And, left, parseNot());
        }
        return left;
    }
    // "not" binds looser than comparison, so "not a = b" means not (a = b); "not not x" recurses,
    // and each level counts toward nesting.
    std::shared_ptr<const ExprNode> parseNot() {
        if (isKeyword(u"not")) {
            const Nested level(*this);
            advance();
            return above(NodeKind::Not, {parseNot()});
        }
        return parseCompare();
    }
    // At most one comparison per level: in "a < b < c" the second "<" is left over, and parseAll
    // fails with extra text.
    std::shared_ptr<const ExprNode> parseCompare() {
        auto left = parseSum();
        static const struct {
            const char16_t *text;
            CompareOp op;
        } ops[] = {{u"=", CompareOp::Eq},  {u"<>", CompareOp::Ne}, {u"<", CompareOp::Lt},
                   {u"<=", CompareOp::Le}, {u">", CompareOp::Gt},  {u">=", CompareOp::Ge}};
        for (const auto &o : ops) {
            if (isOp(o.text)) {
                advance();
                auto n = binary(NodeKind::Compare, left, parseSum());
                n->op = o.op;
                return n;
            }
        }
        return left;
    }
    // "10 - 3 - 2" groups as (10 - 3) - 2 = 5.
    std::shared_ptr<const ExprNode> parseSum() {
        auto left = parseProduct();
        while (isOp(u"+") || isOp(u"-")) {
            const NodeKind kind = isOp(u"+") ? NodeKind::Add : NodeKind::Sub;
            advance();
            left = binary(kind, left, parseProduct());
        }
        return left;
    }
    std::shared_ptr<const ExprNode> parseProduct() {
        auto left = parseUnary();
        while (isOp(u"*") || isOp(u"/")) {
            const NodeKind kind = isOp(u"*") ? NodeKind::Mul : NodeKind::Div;
            advance();
            left = binary(kind, left, parseUnary());
        }
        return left;
    }
    // Unary minus binds tighter than * and /, so "-2*3" is (-2)*3.
    std::shared_ptr<const ExprNode> parseUnary() {
        if (isOp(u"-")) {
            const Nested level(*this);
            advance();
            return above(NodeKind::Negate, {parseUnary()});
        }
        return parsePrimary();
    }
    std::shared_ptr<const ExprNode> parsePrimary() {
        auto n = std::make_shared<ExprNode>();
        switch (tok_.kind) {
        case Tok::Number:
        case Tok::Text:
            n->kind = NodeKind::Literal;
            n->literal = tok_.value;
            advance();
            return n;
        case Tok::LParen: {
            const Nested level(*this);
            advance();
            auto inner = parseOr();
            expect(Tok::RParen, u")");
            return inner;
        }
        // Square brackets group exactly like parentheses and add no node of their own.
        case Tok::LBracket: {
            const Nested level(*this);
            advance();
            auto inner = parseOr();
            expect(Tok::RBracket, u"]");
            return inner;
        }
        case Tok::Name:
            break;
        case Tok::End:
            fail(shown_, u"выражение оборвано"_s);
        default:
            fail(shown_, u"неожиданное «%1»"_s.arg(tok_.text));
        }
        const QString first = tok_.text;
        advance();
        // A name followed by "(" is a function call, and unknown names fail in parseFunction.
        // COUNT is a call even without parentheses.
        if (tok_.kind == Tok::LParen || first.compare(u"COUNT"_s, Qt::CaseInsensitive) == 0)
            return parseFunction(first);
        // "first.second" is a qualified field; the part after the dot must be a name.
        if (tok_.kind == Tok::Dot) {
            advance();
            if (tok_.kind != Tok::Name)
                fail(shown_, u"после «%1.» ожидалось имя поля"_s.arg(first));
            n->qualifier = first.toCaseFolded();
            n->name = tok_.text.toCaseFolded();
            advance();
        } else {
            n->name = first.toCaseFolded();
        }
        n->kind = NodeKind::Name;
        return n;
    }
    // SUM's argument goes into the Aggregate, not the tree, and the node keeps only its index, so
    // "SUM(a) + COUNT" yields aggregates 0 and 1.
    std::shared_ptr<const ExprNode> parseFunction(const QString &name) {
        auto n = std::make_shared<ExprNode>();
        n->kind = NodeKind::Aggregate;
        Aggregate aggregate;
        if (name.compare(u"SUM"_s, Qt::CaseInsensitive) == 0) {
            const Nested level(*this);
            expect(Tok::LParen, u"(");
            aggregate.kind = AggregateKind::Sum;
            aggregate.argument = parseOr();
            expect(Tok::RParen, u")");
        } else if (name.compare(u"COUNT"_s, Qt::CaseInsensitive) == 0) {
            aggregate.kind = AggregateKind::Count;
            // COUNT accepts only empty parentheses; an argument fails in expect.
            if (tok_.kind == Tok::LParen) {
                advance();
                expect(Tok::RParen, u")");
            }
        } else {
            fail(shown_, u"неизвестная функция «%1»"_s.arg(name));
        }
        n->aggregateIndex = static_cast<int>(aggregates_.size());
        aggregates_.push_back(std::move(aggregate));
        return n;
    }
};

// A number (int, double or money) for arithmetic and comparison; text that
// reads as a number counts as one.
std::optional<Value> asNumber(const Value &v) {
    if (v.isInt() || v.isDouble() || v.isMoney())
        return v;
    if (v.isBool())
        return Value(std::int64_t{v.toBool() ? 1 : 0});
    if (v.isText()) {
        const QString t = v.toString().trimmed();
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (ok)
            return Value(std::int64_t{n});
        if (const std::optional<Money> m = Money::parse(t))
            return Value(*m);
    }
    return std::nullopt;
}

Value doubleArithmetic(NodeKind kind, double p, double q) {
    switch (kind) {
    case NodeKind::Add:
        return Value(p + q);
    case NodeKind::Sub:
        return Value(p - q);
    case NodeKind::Mul:
        return Value(p * q);
    default:
        // Division by zero yields null rather than infinity.
        return q == 0 ? Value() : Value(p / q);
    }
}

Value arithmetic(NodeKind kind, const Value &a, const Value &b) {
    // "+" with text joins the two toString results unless both sides read as numbers, so '2' + 3
    // is 5, while 'a' + 1 joins.
    if (kind == NodeKind::Add && (a.isText() || b.isText()) && !(asNumber(a) && asNumber(b)))
        return Value(a.toString() + b.toString());
    if (a.isNull() || b.isNull()) {
        // A missing value counts as nothing added; products of nothing are nothing.
        if (kind == NodeKind::Add)
            return a.isNull() ? b : a;
        // 5 - null is 5, but null - 5 and any product or quotient with null are null.
        if (kind == NodeKind::Sub && b.isNull())
            return a;
        return Value();
    }
    const std::optional<Value> x = asNumber(a);
    const std::optional<Value> y = asNumber(b);
    // Non-numeric text under - * / gives null.
    if (!x || !y)
        return Value();
    // A double on either side makes the whole result a double.
    if (x->isDouble() || y->isDouble())
        return doubleArithmetic(kind, x->toDouble(), y->toDouble());
    try {
        // Division, even of two ints, goes through Money, so 7 / 2 is a money result, not integer
        // division; a zero divisor gives null.
        if (kind == NodeKind::Div) {
            if (y->toMoney().raw() == 0)
                return Value();
            return Value(x->toMoney() / y->toMoney());
        }
        // An int combined with money is converted to money first.
        if (x->isMoney() || y->isMoney()) {
            const Money p = x->toMoney(), q = y->toMoney();
            switch (kind) {
            case NodeKind::Add:
                return Value(p + q);
            case NodeKind::Sub:
                return Value(p - q);
            default:
                return Value(p * q);
            }
        }
        // Two ints use checked arithmetic; on overflow, such as the largest int64 plus 1, the
        // result falls through to double.
        const std::int64_t p = x->toInt(), q = y->toInt();
        std::int64_t r = 0;
        bool overflow = false;
        switch (kind) {
        case NodeKind::Add:
            overflow = __builtin_add_overflow(p, q, &r);
            break;
        case NodeKind::Sub:
            overflow = __builtin_sub_overflow(p, q, &r);
            break;
        default:
            overflow = __builtin_mul_overflow(p, q, &r);
            break;
        }
        if (!overflow)
            return Value(r);
    } catch (const MoneyError &) {
        // Beyond the range of exact amounts: floating point below.
    }
    return doubleArithmetic(kind, x->toDouble(), y->toDouble());
}

// The rules are tried in order: null against text or null, null against anything else, numbers,
// dates, then text. '10' against 9 compares as numbers and finds 10 > 9, but '10' against '9'
// compares as text.
bool compare(CompareOp op, const Value &a, const Value &b) {
    int c = 0;
    const std::optional<Value> x = asNumber(a);
    const std::optional<Value> y = asNumber(b);
    // Null against text compares as text before any other rule applies, and
    // text is also what is left when no other rule does.
    // NOLINTNEXTLINE(bugprone-branch-clone)
    if ((a.isNull() && (b.isText() || b.isNull())) || (b.isNull() && a.isText())) {
        c = compareValues(Value(a.toString()), Value(b.toString()));
    } else if (a.isNull() != b.isNull()) {
        // Null against a number or a date: only "<>" holds.
        return op == CompareOp::Ne;
    } else if (x && y && !(a.isText() && b.isText())) {
        // Ints compare directly, any double makes both doubles, and money falls back to double
        // when toMoney throws.
        if (x->isInt() && y->isInt()) {
            c = compareValues(*x, *y);
        } else if (x->isDouble() || y->isDouble()) {
            c = compareValues(Value(x->toDouble()), Value(y->toDouble()));
        } else {
            try {
                c = compareValues(Value(x->toMoney()), Value(y->toMoney()));
            } catch (const std::exception &) {
                // A whole number beyond the range of exact amounts.
                c = compareValues(Value(x->toDouble()), Value(y->toDouble()));
            }
        }
    } else if (a.isDateTime() || b.isDateTime()) {
        // If only one side is a date, the other is converted with toDateTime.
        const DateTime p = a.toDateTime(), q = b.toDateTime();
        c = p < q ? -1 : (q < p ? 1 : 0);
    } else {
        c = compareValues(Value(a.toString()), Value(b.toString()));
    }
    switch (op) {
    case CompareOp::Eq:
        return c == 0;
    case CompareOp::Ne:
        return c != 0;
    case CompareOp::Lt:
        return c < 0;
    case CompareOp::Le:
        return c <= 0;
    case CompareOp::Gt:
        return c > 0;
    case CompareOp::Ge:
        return c >= 0;
    }
    return false;
}

} // namespace

// The source is stored before the Parser is built, so the parser's reference points at the
// expression's own string.
Expression Expression::parse(const QString &text, const QString &shownAs) {
    Expression e;
    e.source_ = text;
    Parser parser(e.source_, shownAs, e.aggregates_);
    e.root_ = parser.parseAll();
    return e;
}

// Null and unrecognised kinds are false and any date is true; money 0.00 and "" are false, while
// the text "0" is true.
bool Expression::isTrue(const Value &v) {
    if (v.isBool())
        return v.toBool();
    if (v.isInt())
        return v.toInt() != 0;
    if (v.isMoney())
        return v.toMoney().raw() != 0;
    if (v.isDouble())
        return v.toDouble() != 0;
    if (v.isText())
        return !v.toString().isEmpty();
    return v.isDateTime();
}

namespace {

// Evaluates with the aggregates of the expression that owns `node`.
class Evaluator {
public:
    Evaluator(const std::vector<Aggregate> *aggregates, const EvalContext &ctx)
        : aggregates_(aggregates), ctx_(ctx) {}

    Value eval(const ExprNode &n) const {
        switch (n.kind) {
        case NodeKind::Literal:
            return n.literal;
        case NodeKind::Name:
            return ctx_.name(n.qualifier, n.name);
        case NodeKind::Aggregate:
            if (!aggregates_ || n.aggregateIndex < 0 ||
                static_cast<std::size_t>(n.aggregateIndex) >= aggregates_->size())
                return Value();
            // The value comes from the context's slot; the evaluator never evaluates an
            // aggregate's argument itself.
            return ctx_.aggregate((*aggregates_)[static_cast<std::size_t>(n.aggregateIndex)].slot);
        case NodeKind::Negate: {
            // Negation is 0 − v, so it follows arithmetic's rules: -'5' gives -5, and non-numeric
            // text gives null.
            Value v = eval(*n.args[0]);
            if (v.isNull())
                return v;
            return arithmetic(NodeKind::Sub, Value(std::int64_t{0}), v);
        }
        case NodeKind::Not:
            return Value(!Expression::isTrue(eval(*n.args[0])));
        case NodeKind::And:
            // With && and ||, the right side is evaluated only when the left does not already
            // decide the result.
            return Value(Expression::isTrue(eval(*n.args[0])) && Expression::isTrue(eval(*n.args[1])));
        case NodeKind::Or:
            return Value(Expression::isTrue(eval(*n.args[0])) || Expression::isTrue(eval(*n.args[1])));
        case NodeKind::Compare:
            return Value(compare(n.op, eval(*n.args[0]), eval(*n.args[1])));
        case NodeKind::Add:
        case NodeKind::Sub:
        case NodeKind::Mul:
        case NodeKind::Div:
            return arithmetic(n.kind, eval(*n.args[0]), eval(*n.args[1]));
        }
        return Value();
    }

private:
    const std::vector<Aggregate> *aggregates_;
    const EvalContext &ctx_;
};

} // namespace

// Evaluates with this expression's own aggregate list.
Value Expression::evaluate(const EvalContext &context) const {
    return Evaluator(&aggregates_, context).eval(*root_);
}

Value Expression::evaluate(const ExprNode &node, const EvalContext &context) {
    // An aggregate's argument holds no aggregate of its own that the engine
    // would count; nested ones read as null.
    return Evaluator(nullptr, context).eval(node);
}

// True or false by the rules of isTrue.
bool Expression::test(const EvalContext &context) const {
    return isTrue(evaluate(context));
}

// Characters outside brackets gather into literal segments, and each [...] becomes one expression
// segment: "Total [a] pcs" gives "Total ", a and " pcs". A "]" outside any bracket throws.
TextTemplate TextTemplate::parse(const QString &text) {
    TextTemplate t;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u']')
            throw ReportError(u"Ошибка в выражении «%1»: лишняя закрывающая скобка"_s.arg(text));
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        // Find the matching bracket; brackets inside text literals and
        // nested brackets belong to the expression.
        qsizetype j = i + 1;
        int depth = 1;
        bool quoted = false;
        for (; j < text.size(); ++j) {
            const QChar d = text[j];
            // A doubled quote toggles twice, so 'it''s' stays quoted and its brackets stay text.
            if (d == u'\'')
                quoted = !quoted;
            else if (!quoted && d == u'[')
                ++depth;
            else if (!quoted && d == u']' && --depth == 0)
                break;
        }
        if (j >= text.size())
            throw ReportError(u"Ошибка в выражении «%1»: не закрыта квадратная скобка"_s.arg(text));
        if (!literal.isEmpty())
            t.segments_.push_back(Segment{std::exchange(literal, {}), std::nullopt});
        // The whole template is passed as shownAs, so errors quote the template; inner brackets
        // reach the Parser as grouping.
        t.segments_.push_back(Segment{{}, Expression::parse(text.mid(i + 1, j - i - 1), text)});
        i = j + 1;
    }
    if (!literal.isEmpty())
        t.segments_.push_back(Segment{literal, std::nullopt});
    return t;
}

QString TextTemplate::evaluate(const EvalContext &context, const ValueFormat &format) const {
    QString out;
    bool afterValue = false;
    for (const Segment &s : segments_) {
        if (s.expression) {
            // Every expression is formatted with the same format.
            out += formatValue(s.expression->evaluate(context), format);
            afterValue = true;
            continue;
        }
        // A sentence's full stop right after a value that already ends in
        // one ("Иванов И. И." + ".") is not printed twice; an ellipsis is
        // left alone.
        const bool doubledStop =
            afterValue && out.endsWith(u'.') && s.literal.startsWith(u'.') && !s.literal.startsWith(u".."_s);
        out += doubledStop ? QStringView(s.literal).mid(1) : QStringView(s.literal);
        afterValue = false;
    }
    return out;
}

// Gives the raw value only when the template is exactly one bracketed expression with no text
// around it: "[a]" qualifies, but "[a] " does not.
std::optional<Value> TextTemplate::singleValue(const EvalContext &context) const {
    if (segments_.size() != 1 || !segments_.front().expression)
        return std::nullopt;
    return segments_.front().expression->evaluate(context);
}

// An empty template also counts as literal.
bool TextTemplate::isLiteral() const {
    for (const Segment &s : segments_)
        if (s.expression)
            return false;
    return true;
}

// b is converted to a number first, and non-numeric b counts as null: adding "abc" returns a, and
// with a null a the result is null.
Value addValues(const Value &a, const Value &b) {
    if (b.isNull())
        return a;
    if (a.isNull())
        return asNumber(b).value_or(Value());
    return arithmetic(NodeKind::Add, a, asNumber(b).value_or(Value()));
}

} // namespace mv::report
