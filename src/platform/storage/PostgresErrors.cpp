// How the PostgreSQL engine reports what the server refused: the kind of
// failure, and for a value a column cannot hold, which column it was.
#include "platform/storage/DatabaseFaults.h"
#include "platform/storage/PostgresValues.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace mv {

using namespace pg;

PostgresDatabase::Result PostgresDatabase::check(Result res, const QByteArray &sql) {
    const ExecStatusType status = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return res;

    const char *state = res ? PQresultErrorField(res.get(), PG_DIAG_SQLSTATE) : nullptr;
    const char *primary = res ? PQresultErrorField(res.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString message = QString::fromUtf8(primary ? primary : PQerrorMessage(conn_)).trimmed();
    const QByteArray code = state ? QByteArray(state) : QByteArray();
    // A statement that failed on a broken connection: the server went away.
    const CommonFault fault = serverFault(code, message);
    if (PQstatus(conn_) == CONNECTION_BAD || fault == CommonFault::ConnectionLost)
        throw connectionLostError(message.isEmpty() ? QString::fromUtf8(PQerrorMessage(conn_)).trimmed()
                                                    : message);
    if (fault != CommonFault::None) {
        if (fault == CommonFault::ObjectExists)
            forgetSchema(); // another workstation may have changed the schema
        throw faultError(fault, target_, message);
    }
    DatabaseError::Kind kind = DatabaseError::Kind::General;
    if (code.startsWith("23") || code == "22001" || code == "22003" || code == "22P02" || code == "22007" ||
        code == "22008")
        kind = DatabaseError::Kind::Constraint;
    else if (code == "42601")
        kind = DatabaseError::Kind::Syntax;
    if (code == "42703" || code == "42P01")
        forgetSchema(); // another workstation may have changed the schema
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
    if (kind == DatabaseError::Kind::Constraint && code.startsWith("22")) {
        if (const std::optional<ColumnDef> column = refusedColumn(code, message, sql))
            throw DatabaseError(kind, columnValueError(*column));
    }
    if (kind == DatabaseError::Kind::Constraint)
        throw DatabaseError(kind, u"Нарушено ограничение базы данных: %1"_s.arg(message));
    throw DatabaseError(kind, u"Ошибка базы данных: %1"_s.arg(message), message);
}

const TableDef *PostgresDatabase::knownTableDef(const QString &table) {
    auto cached = tableDefs_.constFind(foldName(table));
    if (cached != tableDefs_.constEnd())
        return &*cached;
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) // an aborted transaction answers nothing
        return nullptr;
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
    const QRegularExpressionMatch size = varyingSize.match(message);
    auto fits = [&](const ColumnDef &c) {
        if (code == "22001")
            return c.type == FieldType::Text && (!size.hasMatch() || size.captured(1).toInt() == c.size);
        if (code == "22007" || code == "22008")
            return c.type == FieldType::DateTime;
        if (code == "22003")
            return c.type == FieldType::Long || c.type == FieldType::AutoNumber ||
                   c.type == FieldType::Byte || c.type == FieldType::Money || c.type == FieldType::Double;
        if (code == "22P02")
            return c.type != FieldType::Text;
        return false;
    };
    std::optional<ColumnDef> found;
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
    const TableDef *def = knownTableDef(table);
    if (def == nullptr)
        return std::nullopt;
    // The names the server gives column checks of its own accord.
    for (const ColumnDef &c : def->columns) {
        if (constraint == table + u'_' + foldName(c.name) + u"_check"_s)
            return c;
    }
    return std::nullopt;
}

} // namespace mv
