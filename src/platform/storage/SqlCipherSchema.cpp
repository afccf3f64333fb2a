// The SQLCipher engine's tables: reading their definitions back, creating,
// changing (by rebuilding) and dropping them, and the triggers that keep
// currency columns exact to four decimals.
#include "platform/storage/DatabaseFaults.h"
#include "platform/storage/JetSql.h"
#include "platform/storage/SqlCipherMessages.h"
#include "platform/storage/SqlCipherStatement.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace mv {

using namespace sqlcipher;

namespace sqlcipher {

// The column type behind a declared SQLite type. "INTEGER" is only ever
// declared for the AutoNumber key (plain Long columns are "INT").
DeclType parseDeclType(const char *decl) {
    // A null declaration returns this default DeclType unchanged.
    DeclType d;
    if (!decl)
        return d;
    // Upper-cased and trimmed so "varchar(40)" and " VARCHAR(40) " read the same.
    const QByteArray upper = QByteArray(decl).trimmed().toUpper();
    const qsizetype paren = upper.indexOf('(');
    // Only the part before any parenthesis names the type: "VARCHAR(40)" gives base "VARCHAR",
    // "DECIMAL(10,2)" gives "DECIMAL".
    const QByteArray base = (paren < 0 ? upper : upper.left(paren)).trimmed();
    // Set here and taken back in the last branch, so only a base listed below is known.
    d.known = true;
    if (base == "INTEGER")
        d.type = FieldType::AutoNumber;
    else if (base == "INT" || base == "BIGINT" || base == "SMALLINT" || base == "MEDIUMINT" || base == "LONG")
        d.type = FieldType::Long;
    else if (base == "TINYINT" || base == "BYTE")
        d.type = FieldType::Byte;
    else if (base == "BIT" || base == "BOOLEAN" || base == "BOOL")
        d.type = FieldType::Bool;
    else if (base == "CURRENCY" || base == "MONEY")
        d.type = FieldType::Money;
    else if (base == "DATETIME" || base == "DATE" || base == "TIMESTAMP")
        d.type = FieldType::DateTime;
    else if (base == "DOUBLE" || base == "REAL" || base == "FLOAT" || base == "NUMERIC" || base == "DECIMAL")
        d.type = FieldType::Double;
    else if (base.contains("CHAR") || base.contains("TEXT") || base.contains("CLOB")) {
        // Any base containing CHAR, TEXT or CLOB is text; only a size in parentheses is taken, so
        // "VARCHAR(40)" gives 40 while "TEXT" leaves the default size.
        d.type = FieldType::Text;
        if (paren >= 0)
            d.size = upper.mid(paren + 1, upper.indexOf(')') - paren - 1).trimmed().toInt();
    } else
        d.known = false;
    return d;
}

} // namespace sqlcipher

namespace {

// The condition the column's CHECK constraint states. SQLite evaluates it
// before the column's affinity converts the value, so numbers of either
// storage class are accepted where they convert without loss. Only built-in
// functions, so that other tools can still write the file.
QString checkCondition(const ColumnDef &c, const QString &q) {
    // Every result is wrapped by columnSql in "IS NULL OR (…)", so these conditions only ever
    // judge non-NULL values.
    switch (c.type) {
    case FieldType::Text:
        return u"length(%1) <= %2"_s.arg(q).arg(c.size);
    case FieldType::Long:
        // The comparison with CAST refuses fractions: 3.0 passes and 3.5 does not; a text such as
        // '3' fails the typeof test.
        return u"typeof(%1) IN ('integer','real') AND %1 = CAST(%1 AS INTEGER) AND %1 BETWEEN -2147483648 "
               u"AND "
               u"2147483647"_s.arg(q);
    // The same whole-number test as Long, limited to the range of one unsigned byte.
    case FieldType::Byte:
        return u"typeof(%1) IN ('integer','real') AND %1 = CAST(%1 AS INTEGER) AND %1 BETWEEN 0 AND 255"_s
            .arg(q);
    case FieldType::Bool:
        return u"%1 IN (0, 1)"_s.arg(q);
    case FieldType::Money:
        // A REAL holds every amount of this range exactly to four decimals.
        return u"typeof(%1) IN ('integer','real') AND abs(%1) <= %2"_s.arg(
            q, Money::fromRaw(MaxStoredMoneyRaw).toString());
    case FieldType::DateTime:
        // datetime() of a non-date is NULL; a modifier makes it carry an
        // impossible day over ('2026-04-31' becomes '2026-05-01'), which
        // then differs from the text stored.
        return u"typeof(%1) = 'text' AND datetime(%1, '+0 seconds') IS %1"_s.arg(q);
    case FieldType::Double:
        return u"typeof(%1) IN ('integer','real')"_s.arg(q);
    case FieldType::AutoNumber:
        break;
    }
    // AutoNumber has no condition; columnSql returns before asking for one.
    return {};
}

} // namespace

namespace sqlcipher {

// Builds one column's declaration; every non-key column gets a CHECK constraint named after the
// column itself, which upgradeColumnChecks later looks for to tell tables made here from others.
QString columnSql(const ColumnDef &c) {
    const QString q = quoteId(c.name);
    QString type;
    switch (c.type) {
    case FieldType::AutoNumber:
        return q + u" INTEGER PRIMARY KEY AUTOINCREMENT"_s;
    case FieldType::Long:
        type = u"INT"_s;
        break;
    case FieldType::Byte:
        type = u"TINYINT"_s;
        break;
    case FieldType::Bool:
        type = u"BIT"_s;
        break;
    case FieldType::Money:
        type = u"CURRENCY"_s;
        break;
    case FieldType::DateTime:
        type = u"DATETIME"_s;
        break;
    case FieldType::Text:
        type = u"VARCHAR(%1)"_s.arg(c.size);
        break;
    case FieldType::Double:
        type = u"DOUBLE"_s;
        break;
    }
    // NULL always passes. A Text column of size 40 gives the type VARCHAR(40), a CONSTRAINT
    // carrying the quoted column name, and CHECK (name IS NULL OR (length(name) <= 40)).
    QString sql = u"%1 %2 CONSTRAINT %1 CHECK (%1 IS NULL OR (%3))"_s.arg(q, type, checkCondition(c, q));
    // length() counts up to a NUL only: a text holding one is refused apart,
    // under a name of its own, so that the message says what is wrong.
    if (c.type == FieldType::Text)
        sql += u" CONSTRAINT %1 CHECK (instr(%2, char(0)) = 0)"_s.arg(quoteId(nulCheckName(c.name)), q);
    return sql;
}

// The table name is passed apart from the definition so that rebuildTable can create a table under
// a temporary name with the new columns.
QString createTableSql(const QString &name, const TableDef &def) {
    QStringList parts;
    for (const ColumnDef &c : def.columns)
        parts << columnSql(c);
    return u"CREATE TABLE %1 (%2)"_s.arg(quoteId(name), parts.join(u", "_s));
}

} // namespace sqlcipher

namespace {

// Refuses a definition before any SQL runs: no name or no columns, an unnamed column, a text size
// outside 1–255, more than one AutoNumber, or a name repeated.
void validateColumns(const TableDef &def) {
    if (def.name.isEmpty() || def.columns.empty())
        throw DatabaseError(DatabaseError::Kind::Syntax, u"Таблица без имени или без полей"_s);
    int autoNumbers = 0;
    for (size_t i = 0; i < def.columns.size(); ++i) {
        const ColumnDef &c = def.columns[i];
        if (c.name.isEmpty())
            throw DatabaseError(DatabaseError::Kind::Syntax,
                                u"Поле без имени в таблице «%1»"_s.arg(def.name));
        if (c.type == FieldType::Text && (c.size < 1 || c.size > 255))
            throw DatabaseError(DatabaseError::Kind::Syntax,
                                u"Поле «%1»: недопустимая длина текста %2"_s.arg(c.name).arg(c.size));
        if (c.type == FieldType::AutoNumber && ++autoNumbers > 1)
            throw DatabaseError(DatabaseError::Kind::Syntax,
                                u"В таблице «%1» может быть только одно поле счётчика"_s.arg(def.name));
        // Each column is compared only with those before it, ignoring case as SQLite does for
        // identifiers, so "Summa" and "SUMMA" count as a repeat.
        for (size_t j = 0; j < i; ++j)
            if (def.columns[j].name.compare(c.name, Qt::CaseInsensitive) == 0)
                throw DatabaseError(DatabaseError::Kind::Syntax,
                                    u"Поле «%1» повторяется в таблице «%2»"_s.arg(c.name, def.name));
    }
}

// Runs `work` so that it stands or falls as a whole, inside or outside a
// transaction of the caller.
template <typename Work> void inSavepoint(sqlite3 *db, Work &&work) {
    // Results are ignored: these steps only run once the work has already failed or finished.
    auto run = [db](const char *sql) {
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    };
    // A savepoint works both ways: outside a transaction it starts one that RELEASE commits,
    // inside one it nests. A nested call (AddColumns calling rebuildTable) pushes a second mv_ddl,
    // and ROLLBACK TO and RELEASE act on the innermost one of that name.
    if (sqlite3_exec(db, "SAVEPOINT mv_ddl", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DatabaseError(DatabaseError::Kind::General,
                            engineMessageInRussian(QString::fromUtf8(sqlite3_errmsg(db))),
                            QString::fromUtf8(sqlite3_errmsg(db)));
    try {
        work();
    } catch (...) {
        // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE must follow to
        // remove it and, outside a caller's transaction, to end the one it began.
        run("ROLLBACK TO mv_ddl");
        run("RELEASE mv_ddl");
        throw;
    }
    run("RELEASE mv_ddl");
}

} // namespace

// Looks the table up ignoring case and returns its definition under the name as stored, which the
// rebuild and DDL code need for their SQL; nullopt when no such table exists.
std::optional<TableDef> SqlCipherDatabase::findTable(const QString &table) {
    QString stored;
    {
        // Held in its own block so this statement is gone before the column query is prepared.
        Statement st(*this,
                     u"SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"_s);
        st.bind(1, Value(table));
        if (!st.step())
            return std::nullopt;
        stored = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)));
    }
    TableDef def;
    def.name = stored;
    // In the rows of table_info, column 1 is the name, 2 the declared type and 5 the position in
    // the primary key (0 when not part of it).
    Statement info(*this, u"PRAGMA table_info(%1)"_s.arg(quoteId(stored)));
    while (info.step()) {
        sqlite3_stmt *s = info.get();
        ColumnDef c;
        c.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)));
        const DeclType d = parseDeclType(reinterpret_cast<const char *>(sqlite3_column_text(s, 2)));
        // A type not recognised is read back as Text, with the size parseDeclType gave it.
        c.type = d.known ? d.type : FieldType::Text;
        c.size = c.type == FieldType::Text ? d.size : 0;
        // "INTEGER" is AutoNumber only when it is the primary key; a plain INTEGER column made by
        // another tool reads as Long.
        if (c.type == FieldType::AutoNumber && sqlite3_column_int(s, 5) == 0)
            c.type = FieldType::Long;
        def.columns.push_back(std::move(c));
    }
    return def;
}

// As findTable, but a missing table is an error, and the table and column names are given back
// through names_.canonical.
TableDef SqlCipherDatabase::tableDef(const QString &table) {
    std::optional<TableDef> def = findTable(table);
    if (!def)
        throw DatabaseError(DatabaseError::Kind::General, u"Таблица «%1» не найдена"_s.arg(table));
    def->name = names_.canonical(def->name);
    for (ColumnDef &c : def->columns)
        c.name = names_.canonical(c.name);
    return *def;
}

std::vector<QString> SqlCipherDatabase::userTables() {
    std::vector<QString> out;
    // The underscore is escaped so LIKE takes it literally; this hides SQLite's own tables such as
    // sqlite_sequence, and rows come in their order in sqlite_master.
    Statement st(*this, u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                        u"ESCAPE '\\' ORDER BY rowid"_s);
    while (st.step())
        out.push_back(names_.canonical(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)))));
    return out;
}

// Both triggers are dropped first so this can run again after a table's columns change; a table
// left with no currency columns then ends with none.
void SqlCipherDatabase::createMoneyTriggers(const TableDef &def) {
    const QString insertTrigger = quoteId(u"mv_money_ins_"_s + def.name);
    const QString updateTrigger = quoteId(u"mv_money_upd_"_s + def.name);
    exec(u"DROP TRIGGER IF EXISTS "_s + insertTrigger);
    exec(u"DROP TRIGGER IF EXISTS "_s + updateTrigger);
    QStringList columns, sets, when;
    for (const ColumnDef &c : def.columns) {
        if (c.type != FieldType::Money)
            continue;
        const QString q = quoteId(c.name);
        columns << q;
        // Only REAL values are rounded, e.g. 1.23456 becomes 1.2346; integers and NULL are kept as
        // they are.
        sets << u"%1 = CASE WHEN typeof(%1) = 'real' THEN round(%1, 4) ELSE %1 END"_s.arg(q);
        when << u"typeof(NEW.%1) = 'real'"_s.arg(q);
    }
    if (columns.isEmpty())
        return;
    // Currency is exact to four decimals: whatever a statement computed is
    // rounded when it is stored, halves to even (round() of the connection).
    // Built-in names only, so that other tools can still write the file.
    const QString body = u"WHEN %1 BEGIN UPDATE %2 SET %3 WHERE rowid = NEW.rowid; END"_s.arg(
        when.join(u" OR "_s), quoteId(def.name), sets.join(u", "_s));
    exec(u"CREATE TRIGGER %1 AFTER INSERT ON %2 %3"_s.arg(insertTrigger, quoteId(def.name), body));
    // The update trigger fires only when a statement sets one of the currency columns.
    exec(u"CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 %4"_s.arg(updateTrigger, columns.join(u", "_s),
                                                                quoteId(def.name), body));
}

// The existence check ignores case, as findTable does; table and triggers are created in one
// savepoint so a failure leaves neither behind.
void SqlCipherDatabase::createTable(const TableDef &def) {
    validateColumns(def);
    if (findTable(def.name))
        throw faultError(CommonFault::ObjectExists, QDir::toNativeSeparators(path_),
                         u"table %1 already exists"_s.arg(def.name));
    inSavepoint(db_, [&] {
        exec(createTableSql(def.name, def));
        createMoneyTriggers(def);
    });
}

// Creates the new table under a temporary name, copies the rows across, drops the old table and
// renames the new one, restoring its counter, rounding, triggers and indexes, all within one
// savepoint. `sources` must have an entry for each new column.
void SqlCipherDatabase::rebuildTable(const TableDef &oldDef, const TableDef &newDef,
                                     const std::vector<QString> &sources) {
    validateColumns(newDef);
    inSavepoint(db_, [&] {
        const QString table = oldDef.name; // as stored
        // sqlite_sequence exists only once some AUTOINCREMENT table has been made in the file.
        const bool hasSequence = [&] {
            Statement st(*this, u"SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'"_s);
            return st.step();
        }();
        // Read before DROP TABLE, which takes the table's counter row with it.
        std::int64_t sequence = 0;
        if (hasSequence) {
            Statement st(*this, u"SELECT seq FROM sqlite_sequence WHERE name = ?1"_s);
            st.bind(1, Value(table));
            if (st.step())
                sequence = sqlite3_column_int64(st.get(), 0);
        }
        // Index statements are saved because dropping the table drops its indexes; those with NULL
        // sql are SQLite's own for keys and come back with the new table.
        QStringList indexes;
        {
            Statement st(*this, u"SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 "
                                u"AND sql IS NOT NULL"_s);
            st.bind(1, Value(table));
            while (st.step())
                indexes << QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)));
        }

        const QString temp = table + u"__mv_rebuild"_s;
        TableDef tempDef = newDef;
        tempDef.name = temp;
        exec(createTableSql(temp, newDef));
        QStringList targets, selects;
        // An empty source skips the column, so it starts as NULL in every row.
        for (size_t i = 0; i < newDef.columns.size(); ++i) {
            if (sources[i].isEmpty())
                continue;
            targets << quoteId(newDef.columns[i].name);
            selects << sources[i];
        }
        if (!targets.isEmpty()) {
            // Copied in rowid order so the rows keep their order. The new table's CHECK
            // constraints apply here: a value that does not fit the new type makes the step fail,
            // and the savepoint puts everything back.
            Statement copy(*this,
                           u"INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY rowid"_s.arg(
                               quoteId(temp), targets.join(u", "_s), selects.join(u", "_s), quoteId(table)),
                           &tempDef);
            while (copy.step()) {
            }
        }
        exec(u"DROP TABLE "_s + quoteId(table));
        exec(u"ALTER TABLE %1 RENAME TO %2"_s.arg(quoteId(temp), quoteId(table)));

        const bool autoNumber =
            std::any_of(newDef.columns.begin(), newDef.columns.end(),
                        [](const ColumnDef &c) { return c.type == FieldType::AutoNumber; });
        // The counter is set to the larger of the saved counter and the highest rowid: saved 10
        // with rows up to 7 gives 10, so the next number is 11.
        if (autoNumber) {
            // Keep the counter where it was: numbers of deleted rows are not
            // handed out again.
            std::int64_t maxRow = 0;
            {
                Statement st(*this, u"SELECT max(rowid) FROM %1"_s.arg(quoteId(table)));
                if (st.step())
                    maxRow = sqlite3_column_int64(st.get(), 0);
            }
            // Whatever row this name has after the copy and rename is removed, so that exactly one
            // is left.
            Statement del(*this, u"DELETE FROM sqlite_sequence WHERE name = ?1"_s);
            del.bind(1, Value(table));
            del.step();
            // Both at zero, as for a table that never had rows, leaves no counter row.
            if (std::max(sequence, maxRow) > 0) {
                Statement ins(*this, u"INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)"_s);
                ins.bind(1, Value(table));
                ins.bind(2, Value(std::max(sequence, maxRow)));
                ins.step();
            }
        }
        // The copy ran with no rounding triggers in place, so values are rounded once here: a
        // Double column changed to Money holding 2.71828 is stored as 2.7183.
        QStringList rounding;
        for (const ColumnDef &c : newDef.columns)
            if (c.type == FieldType::Money)
                rounding << u"%1 = CASE WHEN typeof(%1) = 'real' THEN round(%1, 4) ELSE %1 END"_s.arg(
                    quoteId(c.name));
        if (!rounding.isEmpty())
            exec(u"UPDATE %1 SET %2"_s.arg(quoteId(table), rounding.join(u", "_s)));
        // The triggers take the name as stored, not the temporary one.
        TableDef stored = newDef;
        stored.name = table;
        createMoneyTriggers(stored);
        // Indexes come back last; one naming a dropped column fails here and undoes the whole
        // rebuild.
        for (const QString &index : indexes)
            exec(index);
    });
}

// Runs at most once per file: user_version is raised even when no table needed new checks, so
// later opens return false at once.
bool SqlCipherDatabase::upgradeColumnChecks() {
    std::int64_t version = 0;
    {
        Statement st(*this, u"PRAGMA user_version"_s);
        if (st.step())
            version = sqlite3_column_int64(st.get(), 0);
    }
    if (version >= ColumnChecksVersion)
        return false;
    // Files written before the present checks keep their rows as they are;
    // only the statements of their tables' checks are replaced, the way
    // SQLite documents for changing a CHECK constraint in place. Tables
    // some other tool made (a column without our check) are left alone.
    exec(u"BEGIN IMMEDIATE"_s);
    try {
        // Kept so it can be raised after sqlite_master is edited, telling every connection its
        // cached schema is stale.
        std::int64_t schemaVersion = 0;
        {
            Statement st(*this, u"PRAGMA schema_version"_s);
            if (st.step())
                schemaVersion = sqlite3_column_int64(st.get(), 0);
        }
        std::vector<std::pair<QString, QString>> rewritten;
        std::vector<QString> tables;
        {
            Statement st(*this, u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                u"LIKE 'sqlite\\_%' ESCAPE '\\'"_s);
            while (st.step())
                tables.push_back(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0))));
        }
        for (const QString &table : tables) {
            const std::optional<TableDef> def = findTable(table);
            if (!def)
                continue;
            QString stored;
            {
                Statement st(*this, u"SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1"_s);
                st.bind(1, Value(table));
                if (st.step())
                    stored =
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)));
            }
            // A table counts as one made here only when each non-key column has a check under its
            // own name in the stored SQL.
            const bool ours = std::all_of(def->columns.begin(), def->columns.end(), [&](const ColumnDef &c) {
                return c.type == FieldType::AutoNumber ||
                       stored.contains(u"CONSTRAINT %1 CHECK"_s.arg(quoteId(c.name)));
            });
            // The statement this code would write now; stored text that already equals it needs no
            // rewrite.
            const QString current = createTableSql(table, *def);
            if (ours && stored != current)
                rewritten.emplace_back(table, current);
        }
        if (!rewritten.empty()) {
            // Only with writable_schema on may sqlite_master be updated; just the sql text
            // changes, and rows are not rechecked.
            exec(u"PRAGMA writable_schema = ON"_s);
            for (const auto &[table, sql] : rewritten) {
                Statement st(*this,
                             u"UPDATE sqlite_master SET sql = ?1 WHERE type = 'table' AND name = ?2"_s);
                st.bind(1, Value(sql));
                st.bind(2, Value(table));
                st.step();
            }
            exec(u"PRAGMA schema_version = %1"_s.arg(schemaVersion + 1));
            exec(u"PRAGMA writable_schema = OFF"_s);
        }
        exec(u"PRAGMA user_version = %1"_s.arg(ColumnChecksVersion));
        exec(u"COMMIT"_s);
        return !rewritten.empty();
    } catch (...) {
        sqlite3_exec(db_, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr);
        rollback();
        throw;
    }
}

// Runs a parsed table statement: CreateTable goes to createTable, while every other kind first
// needs the table to exist and works on its definition as stored.
void SqlCipherDatabase::runDdl(const DdlStatement &ddl) {
    using Kind = DatabaseError::Kind;
    if (ddl.kind == DdlStatement::Kind::CreateTable) {
        createTable(TableDef{ddl.table, ddl.columns});
        return;
    }
    std::optional<TableDef> found = findTable(ddl.table);
    if (!found)
        throw DatabaseError(Kind::General, u"Таблица «%1» не найдена"_s.arg(ddl.table));
    TableDef def = std::move(*found);
    auto missing = [&](const QString &column) {
        return DatabaseError(Kind::General, u"Поле «%1» не найдено в таблице «%2»"_s.arg(column, ddl.table));
    };
    // Each column copied from the column of the same name, for rebuilds that keep the rows'
    // values.
    auto sourcesOf = [](const TableDef &d) {
        std::vector<QString> s;
        for (const ColumnDef &c : d.columns)
            s.push_back(quoteId(c.name));
        return s;
    };

    switch (ddl.kind) {
    case DdlStatement::Kind::CreateTable:
        break;
    case DdlStatement::Kind::DropTable:
        // Dropping the table also drops its triggers.
        exec(u"DROP TABLE "_s + quoteId(def.name));
        break;
    case DdlStatement::Kind::AddColumns:
        inSavepoint(db_, [&] {
            bool money = false;
            // Columns are added one at a time and `def` grows with each, so a name repeated within
            // the list is refused as well as one already in the table.
            for (const ColumnDef &c : ddl.columns) {
                if (def.column(c.name))
                    throw faultError(CommonFault::ObjectExists, QDir::toNativeSeparators(path_),
                                     u"duplicate column name: %1"_s.arg(c.name));
                TableDef next = def;
                next.columns.push_back(c);
                validateColumns(next);
                if (c.type == FieldType::AutoNumber) {
                    // SQLite adds no key column in place; the rows keep their
                    // numbers through the rebuild.
                    std::vector<QString> sources = sourcesOf(def);
                    sources.push_back(u"rowid"_s);
                    // Existing rows take their rowids as their numbers.
                    rebuildTable(def, next, sources);
                } else {
                    // Existing rows get NULL in the new column, which every column check lets
                    // through.
                    exec(u"ALTER TABLE %1 ADD COLUMN %2"_s.arg(quoteId(def.name), columnSql(c)));
                    money = money || c.type == FieldType::Money;
                }
                def = std::move(next);
            }
            // Remade once at the end so the triggers cover the new currency columns.
            if (money)
                createMoneyTriggers(def);
        });
        break;
    case DdlStatement::Kind::AlterColumn: {
        // Uses only the first column given; a rebuild copies every column onto itself under the
        // new type: shortening Text(50) to Text(10) with a 20-character value fails the copy and
        // leaves the table as it was.
        const ColumnDef &changed = ddl.columns.front();
        TableDef next = def;
        ColumnDef *target = nullptr;
        for (ColumnDef &c : next.columns)
            if (c.name.compare(changed.name, Qt::CaseInsensitive) == 0)
                target = &c;
        if (!target)
            throw missing(changed.name);
        target->type = changed.type;
        target->size = changed.type == FieldType::Text ? changed.size : 0;
        rebuildTable(def, next, sourcesOf(def));
        break;
    }
    case DdlStatement::Kind::DropColumns: {
        TableDef next = def;
        // A name given twice is missing the second time and is refused.
        for (const QString &name : ddl.columnNames) {
            auto it = std::find_if(next.columns.begin(), next.columns.end(), [&](const ColumnDef &c) {
                return c.name.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (it == next.columns.end())
                throw missing(name);
            next.columns.erase(it);
        }
        if (next.columns.empty())
            throw DatabaseError(Kind::Syntax, u"Нельзя удалить все поля таблицы «%1»"_s.arg(ddl.table));
        // Sources come from the remaining columns, so each keeps its own values.
        rebuildTable(def, next, sourcesOf(next));
        break;
    }
    }
}

} // namespace mv
