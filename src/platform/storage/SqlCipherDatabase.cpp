#include "platform/storage/SqlCipherDatabase.h"

#include "platform/storage/JetSql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

#include <cstring>
#include <string>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

QString quoteId(const QString &name) {
    QString q = name;
    q.replace(u'"', u"\"\""_s);
    return u'"' + q + u'"';
}

QString notADatabaseMessage(const QString &path) {
    return u"Файл «%1» не является базой данных или пароль неверен"_s.arg(QDir::toNativeSeparators(path));
}

// Unicode case-insensitive comparison of two UTF-16 texts; Jet compared text
// this way, and SQLite's own NOCASE folds only ASCII.
int noCaseCompare(void *, int n1, const void *p1, int n2, const void *p2) {
    const QStringView a(static_cast<const QChar *>(p1), n1 / 2);
    const QStringView b(static_cast<const QChar *>(p2), n2 / 2);
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

struct DeclType {
    FieldType type = FieldType::Text;
    int size = 0;
    bool known = false;
};

// The column type behind a declared SQLite type. "INTEGER" is only ever
// declared for the AutoNumber key (plain Long columns are "INT").
DeclType parseDeclType(const char *decl) {
    DeclType d;
    if (!decl)
        return d;
    const QByteArray upper = QByteArray(decl).trimmed().toUpper();
    const qsizetype paren = upper.indexOf('(');
    const QByteArray base = (paren < 0 ? upper : upper.left(paren)).trimmed();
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
        d.type = FieldType::Text;
        if (paren >= 0)
            d.size = upper.mid(paren + 1, upper.indexOf(')') - paren - 1).trimmed().toInt();
    } else
        d.known = false;
    return d;
}

// The condition the column's CHECK constraint states. SQLite evaluates it
// before the column's affinity converts the value, so numbers of either
// storage class are accepted where they convert without loss.
QString checkCondition(const ColumnDef &c, const QString &q) {
    switch (c.type) {
    case FieldType::Text:
        return u"length(%1) <= %2"_s.arg(q).arg(c.size);
    case FieldType::Long:
        return u"typeof(%1) IN ('integer','real') AND %1 = CAST(%1 AS INTEGER) AND %1 BETWEEN -2147483648 "
               u"AND "
               u"2147483647"_s.arg(q);
    case FieldType::Byte:
        return u"typeof(%1) IN ('integer','real') AND %1 = CAST(%1 AS INTEGER) AND %1 BETWEEN 0 AND 255"_s
            .arg(q);
    case FieldType::Bool:
        return u"%1 IN (0, 1)"_s.arg(q);
    case FieldType::Money:
        return u"typeof(%1) IN ('integer','real') AND abs(%1) <= 922337203685477"_s.arg(q);
    case FieldType::DateTime:
        return u"typeof(%1) = 'text' AND datetime(%1) IS %1"_s.arg(q); // datetime() of a non-date is NULL
    case FieldType::Double:
        return u"typeof(%1) IN ('integer','real')"_s.arg(q);
    case FieldType::AutoNumber:
        break;
    }
    return {};
}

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
    return u"%1 %2 CONSTRAINT %1 CHECK (%1 IS NULL OR (%3))"_s.arg(q, type, checkCondition(c, q));
}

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
        for (size_t j = 0; j < i; ++j)
            if (def.columns[j].name.compare(c.name, Qt::CaseInsensitive) == 0)
                throw DatabaseError(DatabaseError::Kind::Syntax,
                                    u"Поле «%1» повторяется в таблице «%2»"_s.arg(c.name, def.name));
    }
}

QString createTableSql(const QString &name, const TableDef &def) {
    QStringList parts;
    for (const ColumnDef &c : def.columns)
        parts << columnSql(c);
    return u"CREATE TABLE %1 (%2)"_s.arg(quoteId(name), parts.join(u", "_s));
}

void bindValue(sqlite3_stmt *st, int index, const Value &value) {
    std::visit(
        [&](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                sqlite3_bind_null(st, index);
            } else if constexpr (std::is_same_v<T, bool>) {
                sqlite3_bind_int(st, index, v ? 1 : 0);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                sqlite3_bind_int64(st, index, v);
            } else if constexpr (std::is_same_v<T, double>) {
                sqlite3_bind_double(st, index, v);
            } else if constexpr (std::is_same_v<T, Money>) {
                if (v.raw() % Money::Scale == 0)
                    sqlite3_bind_int64(st, index, v.wholeUnits());
                else
                    sqlite3_bind_double(st, index, v.toDouble());
            } else if constexpr (std::is_same_v<T, DateTime>) {
                const QByteArray iso = v.toIso().toUtf8();
                sqlite3_bind_text(st, index, iso.constData(), static_cast<int>(iso.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_text16(st, index, v.utf16(), static_cast<int>(v.size() * 2), SQLITE_TRANSIENT);
            }
        },
        value.storage());
}

enum class Reader : std::uint8_t { Integer, Bool, Money, Date, Text, Double, Generic };

Reader readerFor(FieldType type) {
    switch (type) {
    case FieldType::AutoNumber:
    case FieldType::Long:
    case FieldType::Byte:
        return Reader::Integer;
    case FieldType::Bool:
        return Reader::Bool;
    case FieldType::Money:
        return Reader::Money;
    case FieldType::DateTime:
        return Reader::Date;
    case FieldType::Text:
        return Reader::Text;
    case FieldType::Double:
        return Reader::Double;
    }
    return Reader::Generic;
}

// The text cells of one result column. A cell equal to the one just read
// in the same column shares that cell's string instead of decoding and
// storing another copy: table columns repeat values a lot (categories,
// units, towns, empty texts), and a shared string costs no memory per row.
class TextColumn {
public:
    QString read(sqlite3_value *cell) {
        // Text before bytes: the length is that of the converted text.
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
        const int bytes = sqlite3_value_bytes(cell);
        const auto size = static_cast<std::size_t>(bytes);
        if (!hasLast_ || size != last_.size() || std::memcmp(text, last_.data(), size) != 0) {
            last_.assign(text, size);
            text_ = QString::fromUtf8(text, bytes);
            hasLast_ = true;
        }
        return text_;
    }

private:
    std::string last_; // the UTF-8 bytes behind text_
    QString text_;
    bool hasLast_ = false;
};

// A cell as stored, whatever the column's declared type.
Value genericCell(sqlite3_value *cell, int storage, TextColumn &texts) {
    switch (storage) {
    case SQLITE_INTEGER:
        return Value(static_cast<std::int64_t>(sqlite3_value_int64(cell)));
    case SQLITE_FLOAT:
        return Value(sqlite3_value_double(cell));
    case SQLITE_NULL:
        return Value();
    default:
        return Value(texts.read(cell));
    }
}

// The statement's connection is used by one thread at a time, which is what
// sqlite3_value_* on a column's value requires; one column call per cell
// instead of one per accessor.
inline Value readCell(sqlite3_stmt *st, int c, Reader reader, TextColumn &texts) {
    sqlite3_value *cell = sqlite3_column_value(st, c);
    const int storage = sqlite3_value_type(cell);
    if (storage == SQLITE_NULL)
        return Value();
    switch (reader) {
    case Reader::Integer:
        if (storage == SQLITE_INTEGER)
            return Value(static_cast<std::int64_t>(sqlite3_value_int64(cell)));
        break;
    case Reader::Text:
        if (storage == SQLITE_TEXT)
            return Value(texts.read(cell));
        break;
    case Reader::Money:
        if (storage == SQLITE_INTEGER)
            return Value(Money::fromRaw(static_cast<std::int64_t>(sqlite3_value_int64(cell)) * Money::Scale));
        if (storage == SQLITE_FLOAT)
            return Value(Money::fromDouble(sqlite3_value_double(cell)));
        break;
    case Reader::Date:
        if (storage == SQLITE_TEXT) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
            if (auto d = DateTime::fromIso(text, sqlite3_value_bytes(cell)))
                return Value(*d);
        }
        break;
    case Reader::Bool:
        if (storage == SQLITE_INTEGER)
            return Value(sqlite3_value_int64(cell) != 0);
        break;
    case Reader::Double:
        if (storage == SQLITE_FLOAT)
            return Value(sqlite3_value_double(cell));
        if (storage == SQLITE_INTEGER)
            return Value(static_cast<double>(sqlite3_value_int64(cell)));
        break;
    case Reader::Generic:
        break;
    }
    return genericCell(cell, storage, texts);
}

FieldType typeOfValue(const Value &v) {
    if (v.isInt())
        return FieldType::Long;
    if (v.isDouble())
        return FieldType::Double;
    if (v.isBool())
        return FieldType::Bool;
    if (v.isMoney())
        return FieldType::Money;
    if (v.isDateTime())
        return FieldType::DateTime;
    return FieldType::Text;
}

struct DbCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};

// A one-shot statement on a connection being opened, before the engine
// object exists. Returns the result code and the first column of the first row.
int runSimple(sqlite3 *db, const char *sql, QByteArray *firstValue = nullptr) {
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (firstValue && firstValue->isNull()) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            *firstValue = text ? QByteArray(text) : QByteArray("");
        }
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

} // namespace

// A prepared statement that reports failures through the owning engine.
class SqlCipherDatabase::Statement {
public:
    Statement(SqlCipherDatabase &owner, const QString &sql, const TableDef *context = nullptr)
        : owner_(owner), sql_(sql), context_(context) {
        const QByteArray utf8 = sql.toUtf8();
        const char *tail = nullptr;
        const int rc =
            sqlite3_prepare_v2(owner.db_, utf8.constData(), static_cast<int>(utf8.size()), &st_, &tail);
        if (rc != SQLITE_OK)
            owner.fail(rc, sql_);
        if (!st_)
            throw DatabaseError(DatabaseError::Kind::Syntax, u"Пустой запрос"_s);
        for (; tail && *tail; ++tail) {
            if (!std::strchr(" \t\r\n;", *tail)) {
                sqlite3_finalize(st_);
                throw DatabaseError(DatabaseError::Kind::Syntax,
                                    u"В запросе может быть только один оператор"_s);
            }
        }
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(int index, const Value &value) { bindValue(st_, index, value); }
    // True while there is a row to read.
    bool step() {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        owner_.fail(rc, sql_, context_);
    }
    sqlite3_stmt *get() const { return st_; }

private:
    SqlCipherDatabase &owner_;
    QString sql_;
    const TableDef *context_;
    sqlite3_stmt *st_ = nullptr;
};

std::unique_ptr<Database> openSqlCipherDatabase(const QString &path, const QString &password, OpenMode mode) {
    using Kind = DatabaseError::Kind;
    const QString shown = QDir::toNativeSeparators(path);
    if (password.isEmpty()) // an empty key would mean an unencrypted file
        throw DatabaseError(Kind::General, u"Не задан пароль базы данных"_s);
    const QFileInfo info(path);
    if (mode == OpenMode::OpenExisting) {
        if (!info.exists())
            throw DatabaseError(Kind::NotFound, u"Файл базы данных «%1» не найден"_s.arg(shown));
        // SQLite would happily turn an empty file into a new database.
        if (!info.isFile() || info.size() == 0)
            throw DatabaseError(Kind::NotADatabase, notADatabaseMessage(path));
    } else if (info.exists() || info.isSymLink()) {
        throw DatabaseError(Kind::AlreadyExists, u"Файл «%1» уже существует"_s.arg(shown));
    }

    const bool create = mode == OpenMode::CreateNew;
    auto removeCreated = [&] {
        if (create)
            QFile::remove(path);
    };
    sqlite3 *raw = nullptr;
    // A connection belongs to one engine object, which is used by one thread
    // at a time; without the connection's own lock every cell read is cheaper.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    if (rc != SQLITE_OK) {
        const QString message = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString();
        db.reset();
        removeCreated();
        throw DatabaseError(Kind::General, u"Не удалось открыть файл «%1»: %2"_s.arg(shown, message));
    }
    sqlite3_extended_result_codes(db.get(), 1);

    const QByteArray key = password.toUtf8();
    sqlite3_key(db.get(), key.constData(), static_cast<int>(key.size()));

    // A plain SQLite library loaded before ours would ignore the key and
    // write the file in the clear; only the encrypting one knows this pragma.
    QByteArray cipherVersion;
    if (runSimple(db.get(), "PRAGMA cipher_version", &cipherVersion) != SQLITE_OK ||
        cipherVersion.isEmpty()) {
        db.reset();
        removeCreated();
        throw DatabaseError(Kind::EngineMissing,
                            u"Библиотека базы данных в программе не поддерживает шифрование"_s);
    }

    // Keying always succeeds; a wrong key shows on the first read.
    rc = runSimple(db.get(), "SELECT count(*) FROM sqlite_master");
    if (rc == SQLITE_OK && create)
        rc = runSimple(db.get(), "PRAGMA user_version = 0"); // writes the encrypted first page
    if (rc != SQLITE_OK) {
        const int primary = rc & 0xff;
        const QString message = QString::fromUtf8(sqlite3_errmsg(db.get()));
        db.reset();
        removeCreated();
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            throw DatabaseError(Kind::Locked, u"База данных «%1» занята другим процессом"_s.arg(shown));
        if (create)
            throw DatabaseError(Kind::General,
                                u"Не удалось создать базу данных «%1»: %2"_s.arg(shown, message));
        throw DatabaseError(Kind::NotADatabase, notADatabaseMessage(path));
    }

    sqlite3_busy_timeout(db.get(), 5000);
    sqlite3_create_collation_v2(db.get(), "MV_NOCASE", SQLITE_UTF16_ALIGNED, nullptr, &noCaseCompare,
                                nullptr);
    return std::make_unique<SqlCipherDatabase>(db.release(), path);
}

SqlCipherDatabase::SqlCipherDatabase(sqlite3 *db, QString path) : db_(db), path_(std::move(path)) {}

SqlCipherDatabase::~SqlCipherDatabase() {
    sqlite3_close_v2(db_);
}

QString SqlCipherDatabase::engineName() const {
    return u"SQLCipher"_s;
}

void SqlCipherDatabase::fail(int rc, const QString &sql, const TableDef *context) {
    using Kind = DatabaseError::Kind;
    const int extended = sqlite3_extended_errcode(db_);
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT: {
        static const QString checkPrefix = u"CHECK constraint failed: "_s;
        if (extended == SQLITE_CONSTRAINT_CHECK && message.startsWith(checkPrefix)) {
            const QString columnName = message.mid(checkPrefix.size());
            std::optional<TableDef> found;
            if (!context) {
                // The table a failing INSERT or UPDATE writes to.
                static const QRegularExpression target(
                    uR"RX(^\s*(?:UPDATE|INSERT\s+(?:OR\s+\w+\s+)?INTO)\s+(?:"((?:[^"]|"")+)"|\[([^\]]+)\]|(\w+)))RX"_s,
                    QRegularExpression::CaseInsensitiveOption |
                        QRegularExpression::UseUnicodePropertiesOption);
                const QRegularExpressionMatch m = target.match(sql);
                if (m.hasMatch()) {
                    QString table = m.captured(1).replace(u"\"\""_s, u"\""_s);
                    if (table.isEmpty())
                        table = m.captured(2);
                    if (table.isEmpty())
                        table = m.captured(3);
                    found = findTable(table);
                    context = found ? &*found : nullptr;
                }
            }
            if (const ColumnDef *column = context ? context->column(columnName) : nullptr) {
                ColumnDef named = *column;
                named.name = names_.canonical(column->name);
                throw DatabaseError(Kind::Constraint, columnValueError(named));
            }
            throw DatabaseError(Kind::Constraint, u"Поле «%1»: недопустимое значение"_s.arg(columnName));
        }
        throw DatabaseError(Kind::Constraint, u"Нарушено ограничение базы данных: %1"_s.arg(message));
    }
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw DatabaseError(
            Kind::Locked, u"База данных «%1» занята другим процессом"_s.arg(QDir::toNativeSeparators(path_)));
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        throw DatabaseError(Kind::NotADatabase, notADatabaseMessage(path_));
    default:
        throw DatabaseError(Kind::General, u"Ошибка базы данных: %1"_s.arg(message));
    }
}

void SqlCipherDatabase::exec(const QString &sql) {
    Statement st(*this, sql);
    while (st.step()) {
    }
}

namespace {

// Runs `work` so that it stands or falls as a whole, inside or outside a
// transaction of the caller.
template <typename Work> void inSavepoint(sqlite3 *db, Work &&work) {
    auto run = [db](const char *sql) {
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    };
    if (sqlite3_exec(db, "SAVEPOINT mv_ddl", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DatabaseError(DatabaseError::Kind::General,
                            u"Ошибка базы данных: %1"_s.arg(QString::fromUtf8(sqlite3_errmsg(db))));
    try {
        work();
    } catch (...) {
        run("ROLLBACK TO mv_ddl");
        run("RELEASE mv_ddl");
        throw;
    }
    run("RELEASE mv_ddl");
}

} // namespace

std::optional<TableDef> SqlCipherDatabase::findTable(const QString &table) {
    QString stored;
    {
        Statement st(*this,
                     u"SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"_s);
        st.bind(1, Value(table));
        if (!st.step())
            return std::nullopt;
        stored = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)));
    }
    TableDef def;
    def.name = stored;
    Statement info(*this, u"PRAGMA table_info(%1)"_s.arg(quoteId(stored)));
    while (info.step()) {
        sqlite3_stmt *s = info.get();
        ColumnDef c;
        c.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)));
        const DeclType d = parseDeclType(reinterpret_cast<const char *>(sqlite3_column_text(s, 2)));
        c.type = d.known ? d.type : FieldType::Text;
        c.size = c.type == FieldType::Text ? d.size : 0;
        if (c.type == FieldType::AutoNumber && sqlite3_column_int(s, 5) == 0)
            c.type = FieldType::Long;
        def.columns.push_back(std::move(c));
    }
    return def;
}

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
    Statement st(*this, u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                        u"ESCAPE '\\' ORDER BY rowid"_s);
    while (st.step())
        out.push_back(names_.canonical(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)))));
    return out;
}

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
        sets << u"%1 = CASE WHEN typeof(%1) = 'real' THEN round(%1, 4) ELSE %1 END"_s.arg(q);
        when << u"typeof(NEW.%1) = 'real'"_s.arg(q);
    }
    if (columns.isEmpty())
        return;
    // Currency is exact to four decimals: whatever a statement computed is
    // rounded when it is stored. Built-in functions only, so that other
    // tools can still write the file.
    const QString body = u"WHEN %1 BEGIN UPDATE %2 SET %3 WHERE rowid = NEW.rowid; END"_s.arg(
        when.join(u" OR "_s), quoteId(def.name), sets.join(u", "_s));
    exec(u"CREATE TRIGGER %1 AFTER INSERT ON %2 %3"_s.arg(insertTrigger, quoteId(def.name), body));
    exec(u"CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 %4"_s.arg(updateTrigger, columns.join(u", "_s),
                                                                quoteId(def.name), body));
}

void SqlCipherDatabase::createTable(const TableDef &def) {
    validateColumns(def);
    if (findTable(def.name))
        throw DatabaseError(DatabaseError::Kind::AlreadyExists,
                            u"Таблица «%1» уже существует"_s.arg(def.name));
    inSavepoint(db_, [&] {
        exec(createTableSql(def.name, def));
        createMoneyTriggers(def);
    });
}

void SqlCipherDatabase::rebuildTable(const TableDef &oldDef, const TableDef &newDef,
                                     const std::vector<QString> &sources) {
    validateColumns(newDef);
    inSavepoint(db_, [&] {
        const QString table = oldDef.name; // as stored
        const bool hasSequence = [&] {
            Statement st(*this, u"SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'"_s);
            return st.step();
        }();
        std::int64_t sequence = 0;
        if (hasSequence) {
            Statement st(*this, u"SELECT seq FROM sqlite_sequence WHERE name = ?1"_s);
            st.bind(1, Value(table));
            if (st.step())
                sequence = sqlite3_column_int64(st.get(), 0);
        }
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
        for (size_t i = 0; i < newDef.columns.size(); ++i) {
            if (sources[i].isEmpty())
                continue;
            targets << quoteId(newDef.columns[i].name);
            selects << sources[i];
        }
        if (!targets.isEmpty()) {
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
        if (autoNumber) {
            // Keep the counter where it was: numbers of deleted rows are not
            // handed out again.
            std::int64_t maxRow = 0;
            {
                Statement st(*this, u"SELECT max(rowid) FROM %1"_s.arg(quoteId(table)));
                if (st.step())
                    maxRow = sqlite3_column_int64(st.get(), 0);
            }
            Statement del(*this, u"DELETE FROM sqlite_sequence WHERE name = ?1"_s);
            del.bind(1, Value(table));
            del.step();
            if (std::max(sequence, maxRow) > 0) {
                Statement ins(*this, u"INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)"_s);
                ins.bind(1, Value(table));
                ins.bind(2, Value(std::max(sequence, maxRow)));
                ins.step();
            }
        }
        QStringList rounding;
        for (const ColumnDef &c : newDef.columns)
            if (c.type == FieldType::Money)
                rounding << u"%1 = CASE WHEN typeof(%1) = 'real' THEN round(%1, 4) ELSE %1 END"_s.arg(
                    quoteId(c.name));
        if (!rounding.isEmpty())
            exec(u"UPDATE %1 SET %2"_s.arg(quoteId(table), rounding.join(u", "_s)));
        TableDef stored = newDef;
        stored.name = table;
        createMoneyTriggers(stored);
        for (const QString &index : indexes)
            exec(index);
    });
}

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
        exec(u"DROP TABLE "_s + quoteId(def.name));
        break;
    case DdlStatement::Kind::AddColumns:
        inSavepoint(db_, [&] {
            bool money = false;
            for (const ColumnDef &c : ddl.columns) {
                if (def.column(c.name))
                    throw DatabaseError(Kind::Syntax,
                                        u"Поле «%1» уже есть в таблице «%2»"_s.arg(c.name, ddl.table));
                TableDef next = def;
                next.columns.push_back(c);
                validateColumns(next);
                if (c.type == FieldType::AutoNumber) {
                    // SQLite adds no key column in place; the rows keep their
                    // numbers through the rebuild.
                    std::vector<QString> sources = sourcesOf(def);
                    sources.push_back(u"rowid"_s);
                    rebuildTable(def, next, sources);
                } else {
                    exec(u"ALTER TABLE %1 ADD COLUMN %2"_s.arg(quoteId(def.name), columnSql(c)));
                    money = money || c.type == FieldType::Money;
                }
                def = std::move(next);
            }
            if (money)
                createMoneyTriggers(def);
        });
        break;
    case DdlStatement::Kind::AlterColumn: {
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
        rebuildTable(def, next, sourcesOf(next));
        break;
    }
    }
}

ResultSet SqlCipherDatabase::readRows(Statement &st, bool withLocator, const TableDef *table) {
    sqlite3_stmt *s = st.get();
    const int first = withLocator ? 1 : 0;
    const int total = sqlite3_column_count(s);
    const int width = total - first;
    ResultSet rs;
    std::vector<Reader> readers;
    rs.columns.reserve(width);
    readers.reserve(width);
    for (int c = first; c < total; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(s, c));
        ColumnDef def;
        def.name = names_.canonical(name);
        const ColumnDef *known = table ? table->column(name) : nullptr;
        const DeclType d = parseDeclType(sqlite3_column_decltype(s, c));
        if (known) {
            def.type = known->type;
            def.size = known->size;
            readers.push_back(readerFor(def.type));
        } else if (d.known) {
            def.type = d.type;
            def.size = d.size;
            readers.push_back(readerFor(def.type));
        } else {
            readers.push_back(Reader::Generic);
        }
        rs.columns.push_back(std::move(def));
    }
    std::vector<TextColumn> texts(width);
    while (st.step()) {
        if (withLocator)
            rs.locators.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(s, 0)));
        std::vector<Value> &row = rs.rows.emplace_back();
        row.reserve(width);
        for (int c = 0; c < width; ++c)
            row.push_back(readCell(s, c + first, readers[c], texts[c]));
    }
    // Expressions have no declared type: the first value tells.
    for (int c = 0; c < width; ++c) {
        if (readers[c] != Reader::Generic)
            continue;
        for (const auto &row : rs.rows) {
            if (!row[c].isNull()) {
                rs.columns[c].type = typeOfValue(row[c]);
                break;
            }
        }
    }
    return rs;
}

ResultSet SqlCipherDatabase::query(const QString &jetSql, const Params &params) {
    TranslatedStatement translated = translateJetSql(jetSql, Dialect::SQLite, params);
    if (const auto *ddl = std::get_if<DdlStatement>(&translated)) {
        runDdl(*ddl);
        return {};
    }
    const EngineSql &sql = std::get<EngineSql>(translated);
    Statement st(*this, sql.sql);
    for (size_t i = 0; i < sql.placeholders.size(); ++i)
        for (const auto &[name, value] : params)
            if (name.compare(sql.placeholders[i], Qt::CaseInsensitive) == 0) {
                st.bind(static_cast<int>(i) + 1, value);
                break;
            }
    return readRows(st, false, nullptr);
}

std::int64_t SqlCipherDatabase::execute(const QString &jetSql, const Params &params) {
    TranslatedStatement translated = translateJetSql(jetSql, Dialect::SQLite, params);
    if (const auto *ddl = std::get_if<DdlStatement>(&translated)) {
        runDdl(*ddl);
        return 0;
    }
    const EngineSql &sql = std::get<EngineSql>(translated);
    Statement st(*this, sql.sql);
    for (size_t i = 0; i < sql.placeholders.size(); ++i)
        for (const auto &[name, value] : params)
            if (name.compare(sql.placeholders[i], Qt::CaseInsensitive) == 0) {
                st.bind(static_cast<int>(i) + 1, value);
                break;
            }
    const bool readOnly = sqlite3_stmt_readonly(st.get()) != 0;
    while (st.step()) {
    }
    return readOnly ? 0 : sqlite3_changes(db_);
}

ResultSet SqlCipherDatabase::readTable(const QString &table) {
    const TableDef def = tableDef(table);
    Statement st(*this, u"SELECT rowid, * FROM %1"_s.arg(quoteId(def.name)));
    return readRows(st, true, &def);
}

ResultSet SqlCipherDatabase::readRow(const QString &table, std::int64_t rowid) {
    const TableDef def = tableDef(table);
    Statement st(*this, u"SELECT rowid, * FROM %1 WHERE rowid = ?1"_s.arg(quoteId(def.name)));
    st.bind(1, Value(rowid));
    return readRows(st, true, &def);
}

ResultSet SqlCipherDatabase::insertRow(const QString &table, const RowValues &values) {
    const TableDef def = tableDef(table);
    const RowValues checked = checkRowValues(def, values);
    QStringList columns, placeholders;
    std::vector<const Value *> bound;
    for (const auto &[name, value] : checked) {
        if (value.isNull() && def.column(name)->type == FieldType::AutoNumber)
            continue; // the database assigns it
        columns << quoteId(name);
        bound.push_back(&value);
        placeholders << u"?%1"_s.arg(bound.size());
    }
    const QString sql =
        columns.isEmpty() ? u"INSERT INTO %1 DEFAULT VALUES"_s.arg(quoteId(def.name))
                          : u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(quoteId(def.name), columns.join(u", "_s),
                                                                     placeholders.join(u", "_s));
    {
        Statement st(*this, sql, &def);
        for (size_t i = 0; i < bound.size(); ++i)
            st.bind(static_cast<int>(i) + 1, *bound[i]);
        st.step();
    }
    return readRow(def.name, sqlite3_last_insert_rowid(db_));
}

namespace {

std::int64_t rowidOf(const Value &locator) {
    if (!locator.isInt())
        throw DatabaseError(DatabaseError::Kind::General, u"Неверный указатель строки"_s);
    return std::get<std::int64_t>(locator.storage());
}

DatabaseError rowGone(const QString &table) {
    return DatabaseError(DatabaseError::Kind::General,
                         u"Строка таблицы «%1» не найдена: возможно, она удалена"_s.arg(table));
}

} // namespace

ResultSet SqlCipherDatabase::updateRow(const QString &table, const Value &locator, const RowValues &values) {
    const std::int64_t rowid = rowidOf(locator);
    const TableDef def = tableDef(table);
    const RowValues checked = checkRowValues(def, values);
    if (!checked.empty()) {
        QStringList sets;
        for (size_t i = 0; i < checked.size(); ++i)
            sets << u"%1 = ?%2"_s.arg(quoteId(checked[i].first)).arg(i + 1);
        Statement st(*this,
                     u"UPDATE %1 SET %2 WHERE rowid = ?%3"_s.arg(quoteId(def.name), sets.join(u", "_s))
                         .arg(checked.size() + 1),
                     &def);
        for (size_t i = 0; i < checked.size(); ++i)
            st.bind(static_cast<int>(i) + 1, checked[i].second);
        st.bind(static_cast<int>(checked.size()) + 1, Value(rowid));
        st.step();
        if (sqlite3_changes(db_) == 0)
            throw rowGone(def.name);
    }
    ResultSet rs = readRow(def.name, rowid);
    if (rs.rows.empty())
        throw rowGone(def.name);
    return rs;
}

void SqlCipherDatabase::deleteRow(const QString &table, const Value &locator) {
    const std::int64_t rowid = rowidOf(locator);
    const TableDef def = tableDef(table);
    Statement st(*this, u"DELETE FROM %1 WHERE rowid = ?1"_s.arg(quoteId(def.name)));
    st.bind(1, Value(rowid));
    st.step();
    if (sqlite3_changes(db_) == 0)
        throw rowGone(def.name);
}

void SqlCipherDatabase::begin() {
    if (inTransaction())
        throw DatabaseError(DatabaseError::Kind::General, u"Транзакция уже начата"_s);
    exec(u"BEGIN"_s);
}

void SqlCipherDatabase::commit() {
    exec(u"COMMIT"_s);
}

void SqlCipherDatabase::rollback() {
    if (inTransaction()) // SQLite may already have rolled back after an error
        exec(u"ROLLBACK"_s);
}

bool SqlCipherDatabase::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

} // namespace mv
