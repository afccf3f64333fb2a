/*
 * Turns Jet-style SQL text into SQL for SQLite or PostgreSQL. tokenize() splits the text into
 * tokens. translateJetSql() then looks at the first two significant tokens. CREATE, DROP or ALTER
 * followed by TABLE sends the statement to parseDdl(), which reads a structured DdlStatement
 * through DdlReader and gets column types from parseJetColumnDef(). Every other statement goes
 * through a single pass of DmlTranslator, which rewrites literals, parameters, identifiers and the
 * catalogue name, and collects numbered placeholders. Each stage reports a failure by throwing a
 * DatabaseError of kind Syntax with a Russian message.
 */
#include "platform/storage/JetSql.h"

#include <QDate>
#include <QTime>

#include <optional>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The pieces of a Jet SQL statement. The translation only rewrites single
// tokens (literals, parameters, identifiers, the catalogue name) and inserts
// collations; everything else passes through as written.
enum class Tok { Space, Word, QuotedIdent, String, Number, Param, Date, Punct };

// A Space token holds the whitespace exactly as written, or a single blank for a stripped comment,
// so DML output keeps the statement's layout. A Date token already holds the timestamp normalized
// by jetDateLiteral().
struct Token {
    Tok kind;
    QString text; // as written; for QuotedIdent and Param the bare name
};

// Every tokenizer, DDL and DML failure goes through here, so callers catch a single exception
// type.
[[noreturn]] void syntaxError(const QString &message) {
    throw DatabaseError(DatabaseError::Kind::Syntax, message);
}

// QChar::isLetter is Unicode-aware, so Cyrillic names tokenize as words just as Latin ones do.
bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_';
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Jet date literal body ("2024-01-31", "01/31/2024", either with an optional
// time) in the storage form "yyyy-MM-dd hh:mm:ss".
QString jetDateLiteral(const QString &body) {
    // The body is split at its first blank. Example: "01/31/2024 13:05" gives date part
    // "01/31/2024", which fails yyyy-M-d and parses as M/d/yyyy. The time part "13:05" fails H:m:s
    // and parses as H:m. The result is "2024-01-31 13:05:00".
    const QString text = body.trimmed();
    const qsizetype blank = text.indexOf(u' ');
    const QString datePart = blank < 0 ? text : text.left(blank);
    const QString timePart = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
    QDate date = QDate::fromString(datePart, u"yyyy-M-d"_s);
    if (!date.isValid())
        date = QDate::fromString(datePart, u"M/d/yyyy"_s);
    // With no time part the value is midnight, so "#2024-01-31#" becomes "2024-01-31 00:00:00".
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        time = QTime::fromString(timePart, u"H:m:s"_s);
        if (!time.isValid())
            time = QTime::fromString(timePart, u"H:m"_s);
    }
    if (!date.isValid() || !time.isValid())
        syntaxError(u"Неверная дата в запросе: #%1#"_s.arg(body));
    return date.toString(u"yyyy-MM-dd"_s) + u' ' + time.toString(u"hh:mm:ss"_s);
}

// Each branch consumes the longest piece that starts at i, so every character ends up in exactly
// one token. An unclosed comment, string, bracketed name or date literal throws.
std::vector<Token> tokenize(const QString &sql) {
    std::vector<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto push = [&](Tok kind, qsizetype from, qsizetype to) {
        out.push_back({kind, sql.mid(from, to - from)});
    };
    while (i < n) {
        const QChar c = sql[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            push(Tok::Space, start, i);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') { // line comment
            while (i < n && sql[i] != u'\n')
                ++i;
            // The comment is replaced by a blank rather than dropped, so the tokens on either side
            // cannot fuse in the output.
            out.push_back({Tok::Space, u" "_s});
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') { // block comment
            const qsizetype end = sql.indexOf(u"*/"_s, i + 2);
            if (end < 0)
                syntaxError(u"Незакрытый комментарий в запросе"_s);
            i = end + 2;
            out.push_back({Tok::Space, u" "_s});
        } else if (c == u'\'') {
            ++i;
            for (;;) {
                if (i >= n)
                    syntaxError(u"Незакрытая строка в запросе"_s);
                if (sql[i] == u'\'') {
                    if (i + 1 < n && sql[i + 1] == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(Tok::String, start, i);
        } else if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? u']' : u'"';
            QString name;
            ++i;
            for (;;) {
                if (i >= n)
                    syntaxError(u"Незакрытое имя в запросе"_s);
                if (sql[i] == close) {
                    if (close == u'"' && i + 1 < n && sql[i + 1] == u'"') {
                        name += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += sql[i++];
            }
            out.push_back({Tok::QuotedIdent, name});
        } else if (c == u'#') {
            const qsizetype end = sql.indexOf(u'#', i + 1);
            if (end < 0)
                syntaxError(u"Незакрытая дата в запросе"_s);
            out.push_back({Tok::Date, jetDateLiteral(sql.mid(i + 1, end - i - 1))});
            i = end + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            while (i < n && sql[i].isDigit())
                ++i;
            if (i < n && sql[i] == u'.') {
                ++i;
                while (i < n && sql[i].isDigit())
                    ++i;
            }
            if (i < n && (sql[i] == u'e' || sql[i] == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (sql[j] == u'+' || sql[j] == u'-'))
                    ++j;
                if (j < n && sql[j].isDigit()) {
                    i = j;
                    while (i < n && sql[i].isDigit())
                        ++i;
                }
            }
            push(Tok::Number, start, i);
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(sql[i]))
                ++i;
            push(Tok::Word, start, i);
        } else if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            i += 2;
            push(Tok::Punct, start, i);
        } else if (c == u':' && i + 1 < n && isWordStart(sql[i + 1])) {
            ++i;
            while (i < n && isWordChar(sql[i]))
                ++i;
            out.push_back({Tok::Param, sql.mid(start + 1, i - start - 1)});
        } else {
            // Only these pairs form two-character operators; any other character, "?" included,
            // becomes a one-character Punct.
            static const QString twoChar[] = {u"<>"_s, u"<="_s, u">="_s, u"!="_s, u"||"_s};
            // At the last character, mid(i, 2) yields a single character, which matches none of
            // the pairs.
            const QStringView two = QStringView(sql).mid(i, 2);
            bool matched = false;
            for (const QString &op : twoChar) {
                if (two == op) {
                    i += 2;
                    matched = true;
                    break;
                }
            }
            if (!matched)
                ++i;
            push(Tok::Punct, start, i);
        }
    }
    return out;
}

// Only Word tokens match, so a bracketed [Select] is never taken for the keyword.
bool isWord(const Token &t, QStringView upper) {
    return t.kind == Tok::Word && t.text.compare(upper, Qt::CaseInsensitive) == 0;
}

// Identifiers written in brackets or quotes. PostgreSQL keeps our tables
// under folded (lower-case) names, so a quoted name must be folded too to
// find the same object an unquoted one finds.
QString quoteIdentifier(const QString &name, Dialect dialect) {
    // Inner quotes are doubled: a"b becomes "a""b". On PostgreSQL, [Sum] becomes "sum".
    QString bare = dialect == Dialect::PostgreSQL ? name.toLower() : name;
    bare.replace(u'"', u"\"\""_s);
    return u'"' + bare + u'"';
}

// Stands in for Jet's MSysObjects with the columns Id, Name, Type and Flags. Type is 1 and Flags
// is 0 on every row. On SQLite the escaped "_" is needed because "_" is a LIKE wildcard; without
// the escape, "sqlite_%" would also hide tables such as "sqliteX".
QString catalogueSubquery(Dialect dialect) {
    if (dialect == Dialect::SQLite)
        return u"(SELECT rowid AS Id, name AS Name, 1 AS Type, 0 AS Flags FROM sqlite_master "
               u"WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\')"_s;
    // The catalogue keeps names folded; a table's comment holds the spelling
    // it was created with when it is the same name in another case.
    return u"(SELECT c.oid::bigint AS Id, COALESCE((SELECT d.description FROM pg_catalog.pg_description d "
           u"WHERE d.objoid = c.oid AND d.classoid = 'pg_catalog.pg_class'::regclass AND d.objsubid = 0 "
           u"AND lower(d.description) = c.relname::text), c.relname::text) AS Name, 1 AS Type, 0 AS Flags "
           u"FROM pg_catalog.pg_class c WHERE c.relkind IN ('r','p') AND c.relnamespace = "
           u"(SELECT n.oid FROM pg_catalog.pg_namespace n WHERE n.nspname = current_schema()))"_s;
}

// Words after a table name that start the next clause, so they are no alias.
bool isClauseWord(const Token &t) {
    // Used to tell an alias after MSysObjects from the next clause, and to keep these keywords
    // from counting as column names in comparisons.
    static const QStringList words = {u"WHERE"_s,     u"ORDER"_s, u"GROUP"_s, u"HAVING"_s, u"UNION"_s,
                                      u"INNER"_s,     u"LEFT"_s,  u"RIGHT"_s, u"JOIN"_s,   u"ON"_s,
                                      u"LIMIT"_s,     u"FULL"_s,  u"CROSS"_s, u"OUTER"_s,  u"EXCEPT"_s,
                                      u"INTERSECT"_s, u"SET"_s};
    return t.kind == Tok::Word && words.contains(t.text, Qt::CaseInsensitive);
}

// Drops whitespace and comments. Used for the DDL reader and for the check that tells DDL from
// DML.
std::vector<Token> significant(const std::vector<Token> &tokens) {
    std::vector<Token> out;
    for (const Token &t : tokens)
        if (t.kind != Tok::Space)
            out.push_back(t);
    return out;
}

// Translates a query or data-manipulation statement token by token: each
// kind of token has its step, and the statement's structure is followed only
// as far as those steps need it (SET assignments, comparisons).
class DmlTranslator {
public:
    // The tokens, parameters and money-column test are held by reference, so they must outlive
    // run(). translateJetSql calls run() within the same expression. collate_ is appended after
    // text compared by = or <>.
    DmlTranslator(const std::vector<Token> &tokens, Dialect dialect, const Params &params,
                  const MoneyColumnTest &isMoneyColumn)
        : tokens_(tokens), dialect_(dialect), params_(params), isMoneyColumn_(isMoneyColumn),
          collate_(dialect == Dialect::SQLite ? u" COLLATE MV_NOCASE"_s : u" COLLATE mv_nocase"_s) {}

    // run() copies blanks unchanged and sends every other token to the step for its kind. The
    // first significant token decides returnsRows: SELECT, WITH or "(". It also records the table
    // of an UPDATE.
    EngineSql run() {
        for (i_ = 0; i_ < tokens_.size(); ++i_) {
            const Token &t = tokens_[i_];
            if (t.kind == Tok::Space) {
                out() += t.text;
                continue;
            }
            if (first_) {
                // A statement that opens with a parenthesis, such as "(SELECT ...) UNION ...",
                // counts as returning rows.
                result_.returnsRows = isWord(t, u"SELECT") || isWord(t, u"WITH") || t.text == u"(";
                noteUpdateTarget();
                first_ = false;
            }
            // collateNext_ is read and then cleared, so only the single token right after a
            // comparison operator can get the collation.
            const bool wantsCollate = collateNext_;
            collateNext_ = false;
            switch (t.kind) {
            case Tok::Space:
                break;
            case Tok::Word:
                word(t);
                break;
            case Tok::QuotedIdent:
                noteAssignmentTarget(t);
                out() += quoteIdentifier(t.text, dialect_);
                break;
            case Tok::String:
                out() += t.text;
                if (wantsCollate)
                    out() += collate_;
                break;
            case Tok::Date:
                out() += u'\'' + t.text + u'\'';
                break;
            case Tok::Number:
                out() += t.text;
                break;
            case Tok::Param:
                parameter(t, wantsCollate);
                break;
            case Tok::Punct:
                // A dropped token leaves significantEnd_ and previous_ untouched.
                if (!punctuation(t))
                    continue; // dropped
                break;
            }
            // significantEnd_ marks the output end after the last significant token.
            // closeRoundedValue() inserts there, so whitespace written after the value stays after
            // the closing parenthesis.
            significantEnd_ = out().size();
            previous_ = &t;
        }
        // A statement made only of blanks and comments is rejected.
        if (first_)
            syntaxError(u"Пустой запрос"_s);
        // Closes a rounded value that runs to the end of the statement, as in "UPDATE t SET Sum =
        // Sum * 2" with no WHERE clause.
        closeRoundedValue();
        return std::move(result_);
    }

private:
    QString &out() { return result_.sql; }

    // Index of the next token that is not blank, or -1.
    qsizetype nextSignificant(size_t from) const {
        for (size_t j = from; j < tokens_.size(); ++j)
            if (tokens_[j].kind != Tok::Space)
                return static_cast<qsizetype>(j);
        return -1;
    }

    // A word after "." is a qualified column, as in t.True, so it is not treated as a keyword.
    bool afterDot() const { return previous_ && previous_->kind == Tok::Punct && previous_->text == u"."; }

    // "UPDATE table": the table whose columns the assignments name.
    void noteUpdateTarget() {
        // Called only for the first significant token, so only a statement that starts with UPDATE
        // sets the target table.
        if (!isWord(tokens_[i_], u"UPDATE"))
            return;
        const qsizetype next = nextSignificant(i_ + 1);
        if (next >= 0 && (tokens_[next].kind == Tok::Word || tokens_[next].kind == Tok::QuotedIdent))
            updateTable_ = tokens_[next].text;
    }

    // The last name before "=" of an assignment is the column assigned.
    void noteAssignmentTarget(const Token &t) {
        // Only names at the SET's own depth count. A later name in a value overwrites the target,
        // but the comma ending each assignment clears it, so the name before the next "=" is the
        // one recorded.
        if (inSet_ && depth_ == setDepth_)
            assignmentTarget_ = t.text;
    }

    void word(const Token &t) {
        // On SQLite, TRUE and FALSE become 1 and 0; on PostgreSQL they stay as written.
        if (!afterDot() && (isWord(t, u"TRUE") || isWord(t, u"FALSE"))) {
            const bool value = isWord(t, u"TRUE");
            out() +=
                dialect_ == Dialect::SQLite ? (value ? u"1"_s : u"0"_s) : (value ? u"TRUE"_s : u"FALSE"_s);
        } else if (!afterDot() && isWord(t, u"MSYSOBJECTS")) {
            catalogue();
        } else if (!afterDot() && isWord(t, u"ROUND") && dialect_ == Dialect::PostgreSQL) {
            // The server's round() takes halves away from zero; ours, made
            // for the session, takes them to even as SQLite's round() does.
            out() += u"pg_temp.mv_round"_s;
        } else {
            // SET opens the assignment list at the current depth. WHERE or FROM at the depth of an
            // open rounded value ends that value first, then ends the assignments.
            if (isWord(t, u"SET")) {
                inSet_ = true;
                setDepth_ = depth_;
                assignmentTarget_.clear();
            } else if (isWord(t, u"WHERE") || isWord(t, u"FROM")) {
                if (depth_ == roundDepth_)
                    closeRoundedValue();
                inSet_ = false;
            } else {
                noteAssignmentTarget(t);
            }
            out() += t.text;
        }
    }

    void catalogue() {
        // A subquery in FROM is given an alias unless one follows it. "FROM MSysObjects WHERE ..."
        // becomes "FROM (...) AS MSysObjects WHERE ...", so MSysObjects.Name still resolves. "FROM
        // MSysObjects o" keeps the alias o.
        out() += catalogueSubquery(dialect_);
        const qsizetype next = nextSignificant(i_ + 1);
        const bool hasAlias =
            next >= 0 && (tokens_[next].kind == Tok::QuotedIdent ||
                          (tokens_[next].kind == Tok::Word && !isClauseWord(tokens_[next])));
        if (!hasAlias)
            out() += u" AS MSYSObjects"_s;
    }

    void parameter(const Token &t, bool wantsCollate) {
        // A repeated name reuses its number, compared case-insensitively: ":a ... :A" becomes ?1
        // twice on SQLite or $1 twice on PostgreSQL. Numbers follow the order in which names first
        // appear.
        qsizetype index = -1;
        for (size_t p = 0; p < result_.placeholders.size(); ++p)
            if (result_.placeholders[p].compare(t.text, Qt::CaseInsensitive) == 0)
                index = static_cast<qsizetype>(p);
        const Value *value = findParam(params_, t.text);
        // Every parameter must have a value in params, even one used only once.
        if (!value)
            syntaxError(u"Не задано значение параметра «%1»"_s.arg(t.text));
        if (index < 0) {
            result_.placeholders.push_back(t.text);
            result_.besideColumn.push_back(false);
            index = static_cast<qsizetype>(result_.placeholders.size()) - 1;
        }
        // besideColumn is set if any occurrence of the name is compared with a column, and is
        // never cleared by a later occurrence.
        if (comparedWithColumn())
            result_.besideColumn[static_cast<std::size_t>(index)] = true;
        out() += (dialect_ == Dialect::SQLite ? u'?' : u'$') + QString::number(index + 1);
        // The collation is added only when the bound value is text; a numeric parameter compared
        // with "=" gets none.
        if (wantsCollate && value->isText())
            out() += collate_;
    }

    // Index of the previous token that is not blank, or -1.
    qsizetype previousSignificant(qsizetype from) const {
        for (qsizetype j = from; j >= 0; --j)
            if (tokens_[static_cast<size_t>(j)].kind != Tok::Space)
                return j;
        return -1;
    }

    static bool isComparison(const Token &t) {
        static const QStringList operators = {u"="_s, u"<>"_s, u"!="_s, u"<"_s, u">"_s, u"<="_s, u">="_s};
        return (t.kind == Tok::Punct && operators.contains(t.text)) || isWord(t, u"LIKE");
    }

    static bool isColumnName(const Token &t) {
        return t.kind == Tok::QuotedIdent ||
               (t.kind == Tok::Word && !isWord(t, u"NULL") && !isWord(t, u"TRUE") && !isWord(t, u"FALSE") &&
                !isWord(t, u"NOT") && !isClauseWord(t));
    }

    // The parameter at i_ stands on one side of a comparison whose other
    // side is a bare column name.
    bool comparedWithColumn() const {
        // Checks both "column op :p" and ":p op column". "WHERE Name = :n" gives true; "WHERE :n =
        // 'x'" gives false because a String token is not a column name.
        const qsizetype before = previousSignificant(static_cast<qsizetype>(i_) - 1);
        if (before >= 0 && isComparison(tokens_[static_cast<size_t>(before)])) {
            const qsizetype column = previousSignificant(before - 1);
            if (column >= 0 && isColumnName(tokens_[static_cast<size_t>(column)]))
                return true;
        }
        const qsizetype after = nextSignificant(i_ + 1);
        if (after >= 0 && isComparison(tokens_[static_cast<size_t>(after)])) {
            const qsizetype column = nextSignificant(static_cast<size_t>(after) + 1);
            if (column >= 0 && isColumnName(tokens_[static_cast<size_t>(column)]))
                return true;
        }
        return false;
    }

    // False when the token is dropped from the statement.
    bool punctuation(const Token &t) {
        // depth_ counts open parentheses among the tokens seen so far.
        if (t.text == u"(") {
            ++depth_;
        } else if (t.text == u")") {
            // A closing parenthesis at the depth where rounding began ends the rounded value
            // before the ")" is written.
            if (depth_ == roundDepth_)
                closeRoundedValue();
            --depth_;
            // Leaving the parenthesis level where SET appeared ends its assignment list.
            if (inSet_ && depth_ < setDepth_)
                inSet_ = false;
        } else if (t.text == u",") {
            if (depth_ == roundDepth_)
                closeRoundedValue();
            // A comma at the SET's depth ends one assignment, so the next target is read afresh.
            if (inSet_ && depth_ == setDepth_)
                assignmentTarget_.clear();
        } else if (t.text == u"=" || t.text == u"<>" || t.text == u"!=") {
            // An assignment of UPDATE ... SET is no comparison.
            const bool assignment = inSet_ && depth_ == setDepth_ && t.text == u"=";
            // Only = and <> (or !=) of a comparison request the collation: "WHERE Name = 'abc'"
            // becomes "Name = 'abc' COLLATE MV_NOCASE" on SQLite. "<" and LIKE get none.
            collateNext_ = !assignment;
            if (assignment) {
                out() += t.text;
                openRoundedValue();
                return true;
            }
        } else if (t.text == u";") {
            // Comments became blanks, so "SELECT 1; -- done" passes. Any real token after the ";"
            // throws.
            if (nextSignificant(i_ + 1) >= 0)
                syntaxError(u"В запросе может быть только один оператор"_s);
            return false; // a trailing semicolon is dropped
        } else if (t.text == u"/") {
            // Jet's "/" always divides as real numbers; the engines divide
            // integers as integers. "*" and "/" bind equally and to the
            // left, so the factor applies to exactly the left operand.
            out() += u"*1.0"_s;
        } else if (t.text == u"?") {
            syntaxError(u"Параметры без имени не поддерживаются"_s);
        }
        out() += t.text;
        return true;
    }

    // PostgreSQL stores a value into a money column by rounding it halves
    // away from zero; the value assigned is rounded halves to even first, so
    // both engines store what the program's amounts would hold. (SQLite's
    // store rounds through round(), which the connection makes halves to even.)
    void openRoundedValue() {
        // Rounding applies only on PostgreSQL, inside an UPDATE whose table and column are known
        // and pass the money test, and only to a computed value. Example with Sum as a money
        // column: "UPDATE Acc SET Sum = Sum * 1.1 WHERE Id = :id" becomes "Sum =
        // pg_temp.mv_round(Sum * 1.1, 4) WHERE ...".
        if (dialect_ != Dialect::PostgreSQL || !isMoneyColumn_ || updateTable_.isEmpty() ||
            assignmentTarget_.isEmpty() || assignsLoneValue() ||
            !isMoneyColumn_(updateTable_, assignmentTarget_))
            return;
        out() += u"pg_temp.mv_round("_s;
        roundDepth_ = depth_;
        significantEnd_ = out().size();
    }

    // A lone parameter, text or NULL after "=" goes in as it is: the column
    // itself reads it, and nothing was computed.
    bool assignsLoneValue() const {
        // i_ is at the "=" token, so the value starts at the next significant token. An "=" with
        // nothing after it counts as lone.
        const qsizetype value = nextSignificant(i_ + 1);
        if (value < 0)
            return true;
        const Token &v = tokens_[value];
        // Numbers and expressions are not lone. "SET Sum = 1.23456" is still rounded, while "SET
        // Sum = :s WHERE ..." is not.
        if (v.kind != Tok::Param && v.kind != Tok::String && !isWord(v, u"NULL"))
            return false;
        const qsizetype after = nextSignificant(value + 1);
        if (after < 0)
            return true;
        const Token &a = tokens_[after];
        return (a.kind == Tok::Punct && (a.text == u"," || a.text == u")" || a.text == u";")) ||
               isWord(a, u"WHERE") || isWord(a, u"FROM");
    }

    void closeRoundedValue() {
        if (roundDepth_ < 0)
            return;
        // Inserting at significantEnd_ instead of appending keeps the text order "Sum * 1.1, 4)
        // WHERE". The ", 4" rounds to four decimal places.
        out().insert(significantEnd_, u", 4)"_s);
        roundDepth_ = -1;
    }

    const std::vector<Token> &tokens_;
    const Dialect dialect_;
    const Params &params_;
    const MoneyColumnTest &isMoneyColumn_;
    const QString collate_;
    EngineSql result_;
    size_t i_ = 0;
    // Can go negative on unbalanced closing parentheses; no check stops that.
    int depth_ = 0;
    bool inSet_ = false; // between SET and the end of its assignments
    int setDepth_ = 0;
    bool collateNext_ = false; // the previous operator was = or <> of a comparison
    // Points into tokens_, which stays alive and unchanged for the whole run.
    const Token *previous_ = nullptr;
    bool first_ = true;
    QString updateTable_;
    QString assignmentTarget_;
    // Only one rounded value can be open at a time; each assignment closes its own before the next
    // one opens.
    int roundDepth_ = -1;          // depth of the value being rounded, -1 for none
    qsizetype significantEnd_ = 0; // end of the last token that is not blank
};

// Cursor over the significant tokens of a DDL statement.
class DdlReader {
public:
    // Holds only significant tokens. One trailing ";" is removed, so "DROP TABLE t;" still
    // satisfies expectEnd().
    DdlReader(std::vector<Token> tokens, const QString &sql) : t_(std::move(tokens)), sql_(sql) {
        if (!t_.empty() && t_.back().kind == Tok::Punct && t_.back().text == u";")
            t_.pop_back();
    }
    bool atEnd() const { return pos_ >= t_.size(); }
    bool acceptWord(QStringView upper) {
        if (!atEnd() && isWord(t_[pos_], upper)) {
            ++pos_;
            return true;
        }
        return false;
    }
    void expectWord(QStringView upper) {
        if (!acceptWord(upper))
            fail();
    }
    bool acceptPunct(QStringView p) {
        if (!atEnd() && t_[pos_].kind == Tok::Punct && t_[pos_].text == p) {
            ++pos_;
            return true;
        }
        return false;
    }
    void expectPunct(QStringView p) {
        if (!acceptPunct(p))
            fail();
    }
    // A bracketed name comes back bare and unfolded, unlike in DML translation.
    QString name() {
        if (atEnd() || (t_[pos_].kind != Tok::Word && t_[pos_].kind != Tok::QuotedIdent))
            fail();
        return t_[pos_++].text;
    }
    // A column definition "name type[(n)]" up to the next comma or closing
    // parenthesis of the list.
    ColumnDef columnDef() {
        // The type is the token texts joined without blanks, up to a comma or ")" at depth zero.
        // "Id COUNTER(1, 1)" yields "COUNTER(1,1)"; the inner comma stays in the type because
        // depth is 1 there.
        const QString columnName = name();
        QString type;
        int depth = 0;
        while (!atEnd()) {
            const Token &t = t_[pos_];
            if (t.kind == Tok::Punct && depth == 0 && (t.text == u"," || t.text == u")"))
                break;
            if (t.kind == Tok::Punct && t.text == u"(")
                ++depth;
            if (t.kind == Tok::Punct && t.text == u")")
                --depth;
            type += t.text;
            ++pos_;
        }
        ColumnDef def = parseJetColumnDef(type);
        // The column's name is taken from the statement, so the name field filled in by
        // parseJetColumnDef is overwritten.
        def.name = columnName;
        return def;
    }
    void expectEnd() {
        if (!atEnd())
            fail();
    }
    [[noreturn]] void fail() const {
        syntaxError(u"Не удалось разобрать оператор: %1"_s.arg(sql_.simplified()));
    }

private:
    std::vector<Token> t_;
    QString sql_;
    size_t pos_ = 0;
};

DdlStatement parseDdl(const std::vector<Token> &tokens, const QString &sql) {
    // Accepts CREATE TABLE t (col, ...), DROP TABLE t, and ALTER TABLE t followed by ADD [COLUMN]
    // col, ..., ALTER [COLUMN] col, or DROP [COLUMN] name, .... Any other form, or tokens left
    // over, fails and echoes the statement.
    DdlReader r(significant(tokens), sql);
    DdlStatement ddl;
    if (r.acceptWord(u"CREATE")) {
        r.expectWord(u"TABLE");
        ddl.kind = DdlStatement::Kind::CreateTable;
        ddl.table = r.name();
        r.expectPunct(u"(");
        do {
            ddl.columns.push_back(r.columnDef());
        } while (r.acceptPunct(u","));
        r.expectPunct(u")");
    } else if (r.acceptWord(u"DROP")) {
        r.expectWord(u"TABLE");
        ddl.kind = DdlStatement::Kind::DropTable;
        ddl.table = r.name();
    } else {
        // translateJetSql sends only statements that start with CREATE, DROP or ALTER, so this
        // branch means ALTER.
        r.expectWord(u"ALTER");
        r.expectWord(u"TABLE");
        ddl.table = r.name();
        if (r.acceptWord(u"ADD")) {
            ddl.kind = DdlStatement::Kind::AddColumns;
            do {
                r.acceptWord(u"COLUMN");
                ddl.columns.push_back(r.columnDef());
            } while (r.acceptPunct(u","));
        } else if (r.acceptWord(u"ALTER")) {
            ddl.kind = DdlStatement::Kind::AlterColumn;
            r.acceptWord(u"COLUMN");
            ddl.columns.push_back(r.columnDef());
        } else if (r.acceptWord(u"DROP")) {
            ddl.kind = DdlStatement::Kind::DropColumns;
            do {
                r.acceptWord(u"COLUMN");
                ddl.columnNames.push_back(r.name());
            } while (r.acceptPunct(u","));
        } else {
            r.fail();
        }
    }
    r.expectEnd();
    return ddl;
}

} // namespace

TranslatedStatement translateJetSql(const QString &jetSql, Dialect dialect, const Params &params,
                                    const MoneyColumnTest &isMoneyColumn) {
    const std::vector<Token> tokens = tokenize(jetSql);
    const std::vector<Token> sig = significant(tokens);
    // "CREATE INDEX" and other non-TABLE statements fall through to the DML translator and pass
    // through largely as written. Dialect, parameters and the money test are used only on the DML
    // path.
    if (sig.size() >= 2 && isWord(sig[1], u"TABLE") &&
        (isWord(sig[0], u"CREATE") || isWord(sig[0], u"DROP") || isWord(sig[0], u"ALTER")))
        return parseDdl(tokens, jetSql);
    return DmlTranslator(tokens, dialect, params, isMoneyColumn).run();
}

// Accepts "Type", "Type(n)" and "Name Type(n)". A name is assumed only when the second token is a
// word, so "TEXT(50)" has no name while "Title TEXT" does.
ColumnDef parseJetColumnDef(const QString &definition) {
    const std::vector<Token> sig = significant(tokenize(definition));
    auto fail = [&]() -> void {
        syntaxError(u"Неизвестный тип поля: «%1»"_s.arg(definition.simplified()));
    };
    size_t pos = 0;
    ColumnDef def;
    // "Name Type(n)" as well as just "Type(n)".
    if (sig.size() >= 2 && (sig[0].kind == Tok::Word || sig[0].kind == Tok::QuotedIdent) &&
        sig[1].kind == Tok::Word) {
        def.name = sig[0].text;
        pos = 1;
    }
    if (pos >= sig.size() || sig[pos].kind != Tok::Word)
        fail();
    const QString type = sig[pos].text.toUpper();
    ++pos;
    std::optional<int> size;
    if (pos < sig.size() && sig[pos].text == u"(") {
        ++pos;
        if (pos >= sig.size() || sig[pos].kind != Tok::Number)
            fail();
        bool ok = false;
        // The first argument must be an integer: "TEXT(1.5)" fails because toInt rejects "1.5".
        // Any further arguments up to ")" are skipped.
        size = sig[pos].text.toInt(&ok);
        if (!ok)
            fail();
        ++pos;
        while (pos < sig.size() && sig[pos].text != u")") // Counter(1, 1): seed and step are ignored
            ++pos;
        if (pos >= sig.size())
            fail();
        ++pos;
    }
    if (pos != sig.size())
        fail();

    static const QStringList text = {u"STRING"_s, u"TEXT"_s, u"VARCHAR"_s, u"CHAR"_s, u"NVARCHAR"_s};
    static const QStringList money = {u"CURRENCY"_s, u"MONEY"_s};
    static const QStringList date = {u"DATE"_s, u"DATETIME"_s, u"TIME"_s, u"TIMESTAMP"_s};
    static const QStringList lng = {u"LONG"_s, u"INTEGER"_s, u"INT"_s};
    static const QStringList byte = {u"BYTE"_s, u"TINYINT"_s};
    static const QStringList yesNo = {u"YESNO"_s, u"BIT"_s, u"LOGICAL"_s, u"BOOLEAN"_s};
    static const QStringList counter = {u"COUNTER"_s, u"AUTOINCREMENT"_s, u"AUTONUMBER"_s};
    static const QStringList dbl = {u"DOUBLE"_s, u"FLOAT"_s};

    if (text.contains(type)) {
        def.type = FieldType::Text;
        // A text field without a size gets 255, and sizes outside 1 to 255 are rejected, so
        // "TEXT(300)" throws.
        def.size = size.value_or(255);
        if (def.size < 1 || def.size > 255)
            syntaxError(u"Недопустимая длина текстового поля: %1"_s.arg(def.size));
        return def;
    }
    // A size is accepted only for counter and double types, and is discarded there. "FLOAT(53)"
    // passes, while "LONG(4)" fails.
    if (size && !counter.contains(type) && !dbl.contains(type))
        fail();
    if (money.contains(type))
        def.type = FieldType::Money;
    else if (date.contains(type))
        def.type = FieldType::DateTime;
    else if (lng.contains(type))
        def.type = FieldType::Long;
    else if (byte.contains(type))
        def.type = FieldType::Byte;
    else if (yesNo.contains(type))
        def.type = FieldType::Bool;
    else if (counter.contains(type))
        def.type = FieldType::AutoNumber;
    else if (dbl.contains(type))
        def.type = FieldType::Double;
    else
        fail();
    // Every type other than text reports size 0.
    def.size = 0;
    return def;
}

const Value *findParam(const Params &params, const QString &name) {
    // Parameter names are matched case-insensitively, and the first match in the container's order
    // wins. The returned pointer refers into params and is valid only while params lives.
    for (const auto &[key, value] : params)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    return nullptr;
}

} // namespace mv
