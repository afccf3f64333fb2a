#pragma once

#include "platform/storage/Database.h"

#include <QString>

#include <functional>
#include <variant>
#include <vector>

namespace mv {

enum class Dialect { SQLite, PostgreSQL };

// A data-definition statement, parsed so that each engine can carry it out
// in its own way (several ADD COLUMNs, a table rebuild for ALTER COLUMN...).
struct DdlStatement {
    enum class Kind { CreateTable, DropTable, AddColumns, AlterColumn, DropColumns };
    Kind kind = Kind::CreateTable;
    QString table;
    std::vector<ColumnDef> columns;   // CreateTable, AddColumns, AlterColumn (one)
    std::vector<QString> columnNames; // DropColumns
};

// A query or data-manipulation statement in the engine's dialect.
struct EngineSql {
    QString sql;
    // The parameter bound to each placeholder, in placeholder order
    // (SQLite "?1".."?n", PostgreSQL "$1".."$n"); names as written, no colon.
    std::vector<QString> placeholders;
    // For each placeholder: it is compared with a column ("NoSprav = :N",
    // ":D <= DateDoc"), so an engine that types its parameters may leave it
    // to the column's type instead.
    std::vector<bool> besideColumn;
    bool returnsRows = false;
};

using TranslatedStatement = std::variant<EngineSql, DdlStatement>;

// Whether a column of a table holds money.
using MoneyColumnTest = std::function<bool(const QString &table, const QString &column)>;

// The value bound to the named parameter `name` (without its colon), matched
// without regard to case as the statements name them; null when unbound.
const Value *findParam(const Params &params, const QString &name);

// Translates one Jet SQL statement. `params` are the values that will be
// bound (their types decide where text comparison ignores case). For
// PostgreSQL, ROUND and what UPDATE ... SET assigns to a money column (as
// `isMoneyColumn` tells) round halves to even through the session's
// pg_temp.mv_round. Throws DatabaseError(Syntax) for a statement it cannot
// translate, and for a named parameter that has no value.
TranslatedStatement translateJetSql(const QString &jetSql, Dialect dialect, const Params &params,
                                    const MoneyColumnTest &isMoneyColumn = {});

// Jet DDL type names: "String(50)", "Text(50)", "Currency", "Date",
// "Long", "Byte", "YesNo"/"Bit", "Counter"/"AutoIncrement", "Double".
ColumnDef parseJetColumnDef(const QString &definition);

} // namespace mv
