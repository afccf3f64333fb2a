// How the PostgreSQL engine reports what the server refused: the kind of
// failure, and for a value a column cannot hold, which column it was.
#include "platform/storage/DatabaseFaults.h"
#include "platform/storage/PostgresValues.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace mv {

using namespace pg;

namespace {

// The first name the server quotes in its message ("column "x" does not
// exist"), or empty.
QString quoted(const QString &message) {
    // Captures the text between the first pair of double quotes, where a doubled quote stands for
    // one quote inside the name; for example, `column "a""b" does not exist` gives a"b.
    static const QRegularExpression name(uR"re("((?:[^"]|"")*)")re"_s);
    const QRegularExpressionMatch m = name.match(message);
    return m.hasMatch() ? m.captured(1).replace(u"\"\""_s, u"\""_s) : QString();
}

// A server type as the user knows it, as subject and after "с".
struct TypeWords {
    QString subject;
    QString withWord;
};

TypeWords typeWords(const QString &type) {
    // Checked by prefix so that "character varying(20)", "timestamp without time zone" and "double
    // precision" fall into their groups; any type not listed gets the neutral wording.
    const QString t = type.trimmed();
    if (t.startsWith(u"character"_s) || t == u"text"_s || t == u"unknown"_s)
        return {u"текст"_s, u"текстом"_s};
    if (t.startsWith(u"timestamp"_s) || t == u"date"_s || t.startsWith(u"time"_s))
        return {u"дата"_s, u"датой"_s};
    if (t == u"boolean"_s)
        return {u"значение Да/Нет"_s, u"значением Да/Нет"_s};
    if (t == u"bigint"_s || t == u"integer"_s || t == u"smallint"_s || t == u"numeric"_s ||
        t.startsWith(u"double"_s) || t == u"real"_s)
        return {u"число"_s, u"числом"_s};
    return {u"значение одного типа"_s, u"значением другого типа"_s};
}

// What the server refused, said in Russian by its SQLSTATE; the server's
// own words go into the error's detail only.
QString refusalText(const QByteArray &code, const QString &message) {
    // Taken once for every code; empty when the message quotes nothing, so a code that uses it
    // then shows empty guillemets.
    const QString name = quoted(message);
    if (code == "42883") {
        // "operator does not exist: character varying = bigint"
        static const QRegularExpression operands(
            uR"(operator does not exist: (.+) ([-=<>!~+*/%|&^#@]+) (.+)$)"_s);
        // For "operator does not exist: character varying = bigint", group 1 is "character
        // varying", group 2 is "=" and group 3 is "bigint", giving "В запросе текст сравнивается
        // или соединяется с числом («=»)…".
        const QRegularExpressionMatch m = operands.match(message);
        if (m.hasMatch())
            return u"В запросе %1 сравнивается или соединяется с %2 («%3»): так нельзя. Сравнивайте поле со "
                   u"значением его же типа: текст — в кавычках, число — без них"_s.arg(
                       typeWords(m.captured(1)).subject, typeWords(m.captured(3)).withWord, m.captured(2));
        return u"В запросе функция или действие применены к значениям, для которых их нет: проверьте типы "
               u"полей и значений"_s;
    }
    if (code == "42804" || code == "42846")
        return u"В запросе значение не того типа, что ожидается: проверьте типы полей и значений"_s;
    if (code == "42703")
        return u"Поле «%1» не найдено"_s.arg(name);
    if (code == "42P01")
        return u"Таблица «%1» не найдена"_s.arg(name);
    if (code == "42601") {
        // Captures from the first quote after "at or near" up to the last quote in the message.
        static const QRegularExpression near(uR"re(at or near "(.*)")re"_s);
        const QRegularExpressionMatch m = near.match(message);
        return m.hasMatch() ? u"Ошибка в тексте запроса рядом с «%1»"_s.arg(m.captured(1))
                            : u"Ошибка в тексте запроса"_s;
    }
    if (code == "42702")
        return u"Имя поля «%1» в запросе неоднозначно: укажите таблицу"_s.arg(name);
    if (code == "42803")
        return u"Поле в запросе должно входить в GROUP BY или стоять внутри итоговой функции"_s;
    if (code == "22012")
        return u"Деление на ноль"_s;
    if (code == "22P02" || code == "22007" || code == "22008") {
        // For "invalid input syntax for type integer: "abc"", group 1 is "integer" and group 2 is
        // abc, giving "Значение «abc» не подходит: ожидается число".
        static const QRegularExpression value(uR"re(for type ([\w ]+): "(.*)"$)re"_s);
        const QRegularExpressionMatch m = value.match(message);
        return m.hasMatch() ? u"Значение «%1» не подходит: ожидается %2"_s.arg(
                                  m.captured(2), typeWords(m.captured(1)).subject)
                            : u"Значение не подходит к типу поля"_s;
    }
    if (code == "22001")
        return u"Текст длиннее, чем вмещает поле"_s;
    if (code == "22003")
        return u"Число выходит за пределы, которые вмещает поле"_s;
    if (code == "23505")
        return u"Такая запись уже есть: значение должно быть единственным в таблице"_s;
    if (code == "23502")
        return u"Поле «%1» должно быть заполнено"_s.arg(name);
    if (code == "23503")
        return u"Запись связана с записями другой таблицы"_s;
    // The exact 23xxx codes are tested above this prefix test, and 53100 above the 53 prefix, so
    // the more precise text wins.
    if (code.startsWith("23"))
        return u"Значение нарушает ограничение таблицы"_s;
    if (code == "25P02")
        return u"Транзакция отменена из-за ошибки в одной из её команд"_s;
    if (code == "57014")
        return u"Запрос прерван сервером базы данных"_s;
    if (code == "53100")
        return u"На сервере базы данных нет места на диске"_s;
    if (code.startsWith("53"))
        return u"Серверу базы данных не хватает ресурсов (памяти, подключений): повторите позже"_s;
    if (code == "0A000")
        return u"Сервер базы данных не поддерживает это действие"_s;
    // An empty code arises when there was no result or the server sent no SQLSTATE.
    if (code.isEmpty())
        return u"Сервер базы данных не выполнил запрос"_s;
    return u"Сервер базы данных не выполнил запрос (код ошибки %1)"_s.arg(QString::fromLatin1(code));
}

} // namespace

PostgresDatabase::Result PostgresDatabase::check(Result res, const QByteArray &sql) {
    // A null result counts as a fatal error, so anything other than a command or row result leads
    // to a throw; the function only ever returns its input unchanged.
    const ExecStatusType status = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return res;

    const char *state = res ? PQresultErrorField(res.get(), PG_DIAG_SQLSTATE) : nullptr;
    const char *primary = res ? PQresultErrorField(res.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    // Without a primary message field, the connection's last error text stands in.
    QString message = QString::fromUtf8(primary ? primary : PQerrorMessage(conn_)).trimmed();
    const QByteArray code = state ? QByteArray(state) : QByteArray();
    // A statement that failed on a broken connection: the server went away.
    const CommonFault fault = serverFault(code, message);
    // Tested before any other mapping, so a dropped connection is never reported as an ordinary
    // refusal and marks the connection lost.
    if (PQstatus(conn_) == CONNECTION_BAD || fault == CommonFault::ConnectionLost)
        throw connectionLostError(message.isEmpty() ? QString::fromUtf8(PQerrorMessage(conn_)).trimmed()
                                                    : message);
    if (fault != CommonFault::None) {
        if (fault == CommonFault::ObjectExists)
            forgetSchema(); // another workstation may have changed the schema
        throw faultError(fault, target_, message);
    }
    // Value-too-long, out-of-range and unparsable-value codes are treated as constraint failures
    // alongside the 23xxx integrity codes.
    DatabaseError::Kind kind = DatabaseError::Kind::General;
    if (code.startsWith("23") || code == "22001" || code == "22003" || code == "22P02" || code == "22007" ||
        code == "22008")
        kind = DatabaseError::Kind::Constraint;
    else if (code == "42601")
        kind = DatabaseError::Kind::Syntax;
    if (code == "42703" || code == "42P01")
        forgetSchema(); // another workstation may have changed the schema
    // A CHECK violation carries the table and constraint names; when the constraint is one the
    // server named for a single column, the error names that column instead of the generic text.
    if (code == "23514") {
        // A range check of a column: say which column, as for any refused value.
        const char *table = PQresultErrorField(res.get(), PG_DIAG_TABLE_NAME);
        const char *constraint = PQresultErrorField(res.get(), PG_DIAG_CONSTRAINT_NAME);
        if (table != nullptr && constraint != nullptr) {
            if (const std::optional<ColumnDef> column =
                    checkedColumn(QString::fromUtf8(table), QString::fromUtf8(constraint)))
                throw DatabaseError(kind, columnValueError(*column));
        }
    }
    // Only the five 22xxx codes made Constraint above reach here; a division by zero (22012) stays
    // General and gets its own text.
    if (kind == DatabaseError::Kind::Constraint && code.startsWith("22")) {
        if (const std::optional<ColumnDef> column = refusedColumn(code, message, sql))
            throw DatabaseError(kind, columnValueError(*column));
    }
    // The Russian text is the message, and the server's own words go along as the detail.
    throw DatabaseError(kind, refusalText(code, message), message);
}

const TableDef *PostgresDatabase::knownTableDef(const QString &table) {
    // The cache is keyed by folded name, so any spelling of the table finds the same definition.
    auto cached = tableDefs_.constFind(foldName(table));
    if (cached != tableDefs_.constEnd())
        return &*cached;
    // Also skips loading while a healthy transaction is open, since only PQTRANS_IDLE gets past; a
    // definition not yet cached then gives no column name.
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) // an aborted transaction answers nothing
        return nullptr;
    // A failure to load the definition is swallowed: the caller falls back to the plain refusal
    // text rather than raising a second error.
    try {
        return &cachedTableDef(table);
    } catch (const DatabaseError &) {
        return nullptr;
    }
}

std::optional<ColumnDef> PostgresDatabase::refusedColumn(const QByteArray &code, const QString &message,
                                                         const QByteArray &sql) {
    // The server names the type but not the column of a value it cannot
    // convert. Take the table the statement writes to and, among the columns
    // the statement names, the one column of that type.
    static const QRegularExpression target(
        uR"re(^\s*(?:UPDATE|INSERT\s+INTO)\s+(?:"((?:[^"]|"")+)"|(\w+)))re"_s,
        QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(sql);
    // Only UPDATE and INSERT INTO statements are examined; group 1 holds a double-quoted table
    // name with doubled quotes undone, and group 2 holds a bare one, as in `INSERT INTO "Orders"`
    // giving Orders.
    const QRegularExpressionMatch m = target.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QString table = m.captured(1).replace(u"\"\""_s, u"\""_s);
    if (table.isEmpty())
        table = m.captured(2);
    const TableDef *def = knownTableDef(table);
    if (def == nullptr)
        return std::nullopt;

    // Names written in the statement, outside its literals.
    QSet<QString> named;
    // Characters from one single quote to the next are skipped; a doubled quote inside a literal
    // closes and reopens it, so its contents are still skipped. Words inside double quotes are
    // collected like bare ones.
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == u'\'') {
            for (++i; i < text.size() && text[i] != u'\''; ++i) {
            }
            ++i;
        } else if (c.isLetterOrNumber() || c == u'_') {
            const qsizetype start = i;
            while (i < text.size() && (text[i].isLetterOrNumber() || text[i] == u'_'))
                ++i;
            named.insert(foldName(text.mid(start, i - start)));
        } else {
            ++i;
        }
    }
    static const QRegularExpression varyingSize(uR"(varying\((\d+)\))"_s);
    // For "value too long for type character varying(20)", only Text columns of size 20 qualify;
    // without a size in the message, any Text column does.
    const QRegularExpressionMatch size = varyingSize.match(message);
    auto fits = [&](const ColumnDef &c) {
        if (code == "22001")
            return c.type == FieldType::Text && (!size.hasMatch() || size.captured(1).toInt() == c.size);
        if (code == "22007" || code == "22008")
            return c.type == FieldType::DateTime;
        if (code == "22003")
            return c.type == FieldType::Long || c.type == FieldType::AutoNumber ||
                   c.type == FieldType::Byte || c.type == FieldType::Money || c.type == FieldType::Double;
        // A value the server could not parse may belong to any non-text column.
        if (code == "22P02")
            return c.type != FieldType::Text;
        return false;
    };
    std::optional<ColumnDef> found;
    // Exactly one named column of the fitting type is required; for example, if a statement names
    // two DateTime columns and a date is refused, nothing is returned and the generic message is
    // used.
    for (const ColumnDef &c : def->columns) {
        if (!fits(c) || !named.contains(foldName(c.name)))
            continue;
        if (found)
            return std::nullopt; // more than one could be meant
        found = c;
    }
    return found;
}

std::optional<ColumnDef> PostgresDatabase::checkedColumn(const QString &table, const QString &constraint) {
    // `table` is the name the server reported, so it is looked up like any other spelling.
    const TableDef *def = knownTableDef(table);
    if (def == nullptr)
        return std::nullopt;
    // The names the server gives column checks of its own accord.
    for (const ColumnDef &c : def->columns) {
        // The server names a column's own CHECK constraint table_column_check; for table orders
        // and column Qty, the name matched is orders_qty_check.
        if (constraint == table + u'_' + foldName(c.name) + u"_check"_s)
            return c;
    }
    return std::nullopt;
}

} // namespace mv
