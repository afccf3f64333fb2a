/*
 * Opens encrypted SQLite files through SQLCipher and runs Jet SQL on them, translated to SQLite,
 * along with row reads and row edits. openSqlCipherDatabase checks the path, opens and keys the
 * connection, and proves that both the key and the encrypting library work. It then hands the
 * connection to SqlCipherDatabase, whose constructor registers the collation and the round and
 * mv_row_digest functions that stored SQL relies on. Statements on the open connection run through
 * Statement, and its failures go to fail(), which turns result codes and CHECK messages into
 * DatabaseError with Russian text. Values are bound by bindValue and read back by per-column
 * readers, and table reads attach a "rowid@digest" locator that updateRow and deleteRow check
 * again in SQL.
 */
#include "platform/storage/SqlCipherDatabase.h"

#include "platform/storage/DatabaseFaults.h"
#include "platform/storage/SqlCipherMessages.h"
#include "platform/storage/SqlCipherStatement.h"

#include "platform/storage/JetSql.h"
#include "platform/values/Rounding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cstring>
#include <string>

using namespace Qt::StringLiterals;

namespace mv {

using namespace sqlcipher;

namespace sqlcipher {

// Wraps an identifier in double quotes and doubles any quote inside it, so a name such as a"b
// becomes "a""b" and cannot end the identifier early; the generated SQL below quotes every table
// and column name this way.
QString quoteId(const QString &name) {
    QString q = name;
    q.replace(u'"', u"\"\""_s);
    return u'"' + q + u'"';
}

// Binds one Value to a 1-based parameter, choosing the storage class that the readers below expect
// back: bool as 0 or 1, Money as an integer or a double, DateTime as ISO text, and the remaining
// alternative as UTF-16 text.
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
                // A whole amount is stored as an integer, so reading it back through
                // Money::fromRaw(units * Scale) is exact; for example, an amount of 12 whole units
                // is stored as 12. A fractional amount goes through double.
                if (v.raw() % Money::Scale == 0)
                    sqlite3_bind_int64(st, index, v.wholeUnits());
                else
                    sqlite3_bind_double(st, index, v.toDouble());
            } else if constexpr (std::is_same_v<T, DateTime>) {
                const QByteArray iso = v.toIso().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because iso is
                // destroyed when this branch ends.
                sqlite3_bind_text(st, index, iso.constData(), static_cast<int>(iso.size()), SQLITE_TRANSIENT);
            } else {
                // The length is given in bytes, so a QString of 5 UTF-16 code units binds as 10
                // bytes, in the machine's byte order.
                sqlite3_bind_text16(st, index, v.utf16(), static_cast<int>(v.size() * 2), SQLITE_TRANSIENT);
            }
        },
        value.storage());
}

} // namespace sqlcipher

namespace {

// NOTADB and CORRUPT both get this one text, which names a wrong password as one possible cause,
// because the open path and engineError use it alike.
QString notADatabaseMessage(const QString &path) {
    return u"Файл «%1» не является базой данных или пароль неверен"_s.arg(QDir::toNativeSeparators(path));
}

// What the engine's result code means for the user, naming the file and
// what to do; the engine's own words go into the detail. `General` with an
// empty message for codes that have no text of their own here.
DatabaseError engineError(int rc, const QString &path, const QString &engineText) {
    using Kind = DatabaseError::Kind;
    const QString shown = QDir::toNativeSeparators(path);
    auto error = [&](Kind kind, const QString &message) {
        return DatabaseError(kind, message.arg(shown), engineText);
    };
    // Busy, read-only, an object already there: the texts the server engine
    // gives for the same faults.
    if (const CommonFault fault = engineFault(rc, engineText); fault != CommonFault::None)
        return faultError(fault, shown, engineText);
    // Masking to the low byte reduces an extended code to its primary code, for example
    // SQLITE_IOERR_READ to SQLITE_IOERR, so each case covers a whole family of codes.
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return DatabaseError(Kind::NotADatabase, notADatabaseMessage(path), engineText);
    case SQLITE_FULL:
        return error(Kind::DiskFull,
                     u"Не хватает места на диске для базы данных «%1»: освободите место и повторите"_s);
    case SQLITE_CANTOPEN:
        return error(Kind::Unavailable, u"Не удалось открыть файл базы данных «%1»: проверьте, что файл и "
                                        u"его папка существуют и доступны"_s);
    case SQLITE_IOERR:
        return error(Kind::Unavailable, u"Ошибка чтения или записи файла базы данных «%1»: проверьте диск "
                                        u"и доступ к файлу"_s);
    case SQLITE_NOMEM:
        return error(Kind::General, u"Не хватает памяти для работы с базой данных «%1»"_s);
    default:
        // Callers test message().isEmpty() and then build their own text around
        // engineMessageInRussian.
        return DatabaseError(Kind::General, {}, engineText);
    }
}

// Unicode case-insensitive comparison of two UTF-16 texts; Jet compared text
// this way, and SQLite's own NOCASE folds only ASCII.
int noCaseCompare(void *, int n1, const void *p1, int n2, const void *p2) {
    // SQLite passes lengths in bytes; halving them gives UTF-16 code units because the collation
    // is registered with SQLITE_UTF16_ALIGNED.
    const QStringView a(static_cast<const QChar *>(p1), n1 / 2);
    const QStringView b(static_cast<const QChar *>(p2), n2 / 2);
    const int c = a.compare(b, Qt::CaseInsensitive);
    // QStringView::compare may return any negative or positive number, so the result is folded to
    // -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// round(x) and round(x, n) on our connections: halves to even, the rule of
// the amounts in the program, where SQLite's own rounds them away from zero.
// The money triggers call round() by its built-in name, so other tools can
// still write the file; they round exact halves their own way.
void roundFunction(sqlite3_context *context, int argc, sqlite3_value **argv) {
    // A NULL argument, including a NULL count of digits, returns without setting a result, and
    // SQLite reports that as NULL.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return; // NULL in, NULL out
    // The count of digits is read as an integer, so round(x, 2.7) rounds to 2 places.
    const int decimals = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    sqlite3_result_double(context, roundHalfEven(sqlite3_value_double(argv[0]), decimals));
}

// The digest of a row's values as stored, 64-bit FNV-1a over each cell's
// storage class and bytes. mv_row_digest(state, cells...) continues a
// digest over further cells, so that tables wider than a function's
// argument limit are digested in a chain of calls.
constexpr std::uint64_t DigestSeed = 14695981039346656037ULL;
// Each mv_row_digest call carries the running state plus at most this many cells, which is at most
// 101 arguments per call.
constexpr int DigestCellsPerCall = 100;

// One FNV-1a step per byte: XOR the byte in, then multiply by the 64-bit FNV prime. Unsigned
// arithmetic wraps modulo 2^64, as the hash expects.
inline std::uint64_t mix(std::uint64_t h, const void *data, std::size_t n) {
    const auto *p = static_cast<const unsigned char *>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
    return h;
}

// A storage-class byte is hashed before the value, so integer 1, float 1.0 and text "1" give
// different digests, and NULL adds only its tag. Numbers are hashed as their in-memory bytes, so a
// digest is comparable only with one made on the same byte order.
std::uint64_t digestCell(std::uint64_t h, sqlite3_value *cell) {
    const int storage = sqlite3_value_type(cell);
    const auto tag = static_cast<unsigned char>(storage);
    h = mix(h, &tag, 1);
    switch (storage) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 i = sqlite3_value_int64(cell);
        return mix(h, &i, sizeof i);
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(cell);
        return mix(h, &d, sizeof d);
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void *bytes = storage == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(cell))
                                                   : sqlite3_value_blob(cell);
        const int n = sqlite3_value_bytes(cell);
        // The byte length goes in before the bytes, so the cells "ab","c" and the cells "a","bc"
        // do not hash alike.
        h = mix(h, &n, sizeof n);
        // A zero-length blob can give a null pointer; then only the tag and the length count.
        return bytes ? mix(h, bytes, static_cast<std::size_t>(n)) : h;
    }
    default:
        return h;
    }
}

// The same digestCell runs inside SQL here, so mv_row_digest over a row's stored columns equals
// the digest that the readers put into that row's locator.
void rowDigestFunction(sqlite3_context *context, int argc, sqlite3_value **argv) {
    // With no arguments no result is set, and the call yields NULL.
    if (argc < 1)
        return;
    // The state travels through SQL as a signed 64-bit integer and is reinterpreted as unsigned
    // here, so a chain of calls continues one hash.
    auto h = static_cast<std::uint64_t>(sqlite3_value_int64(argv[0]));
    for (int i = 1; i < argc; ++i)
        h = digestCell(h, argv[i]);
    sqlite3_result_int64(context, static_cast<sqlite3_int64>(h));
}

// A reader is picked once per column from its type, so each cell costs one switch rather than a
// lookup of the column definition.
enum class CellReader : std::uint8_t { Integer, Bool, Money, Date, Text, Double, Generic };

// Any field type not listed maps to Generic, which returns cells as they are stored.
CellReader readerFor(FieldType type) {
    switch (type) {
    case FieldType::AutoNumber:
    case FieldType::Long:
    case FieldType::Byte:
        return CellReader::Integer;
    case FieldType::Bool:
        return CellReader::Bool;
    case FieldType::Money:
        return CellReader::Money;
    case FieldType::DateTime:
        return CellReader::Date;
    case FieldType::Text:
        return CellReader::Text;
    case FieldType::Double:
        return CellReader::Double;
    }
    return CellReader::Generic;
}

// The text cells of one result column. A cell equal to the one just read
// in the same column shares that cell's string instead of decoding and
// storing another copy: table columns repeat values a lot (categories,
// units, towns, empty texts), and a shared string costs no memory per row.
class TextColumn {
public:
    // Only the previous cell of the same column is remembered: the sequence "a","a","b","a"
    // decodes three times and shares once.
    QString read(sqlite3_value *cell) {
        // Text before bytes: the length is that of the converted text.
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
        const int bytes = sqlite3_value_bytes(cell);
        const auto size = static_cast<std::size_t>(bytes);
        // The raw UTF-8 bytes are compared with the last cell before decoding, so a repeat costs a
        // memcmp instead of a UTF-8 to UTF-16 conversion and an allocation.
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
    // Tells "nothing read yet" apart from a last cell that was empty text, which also has size 0.
    bool hasLast_ = false;
};

// A cell as stored, whatever the column's declared type.
Value genericCell(sqlite3_value *cell, int storage, TextColumn &texts) {
    // Integers and floats keep their storage class. TEXT and BLOB both come back as text through
    // the column's TextColumn, so a blob's bytes are decoded as UTF-8.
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
inline Value readCell(sqlite3_stmt *st, int c, CellReader reader, TextColumn &texts) {
    sqlite3_value *cell = sqlite3_column_value(st, c);
    const int storage = sqlite3_value_type(cell);
    if (storage == SQLITE_NULL)
        return Value();
    // Each reader accepts only the storage classes it was written for. Any other class, such as
    // text in an Integer column, breaks out to genericCell and keeps its stored form instead of
    // being converted.
    switch (reader) {
    case CellReader::Integer:
        if (storage == SQLITE_INTEGER)
            return Value(static_cast<std::int64_t>(sqlite3_value_int64(cell)));
        break;
    case CellReader::Text:
        if (storage == SQLITE_TEXT)
            return Value(texts.read(cell));
        break;
    case CellReader::Money:
        // Reading never fails: a number no amount can hold (written by some
        // other tool) comes back as the number it is.
        if (storage == SQLITE_INTEGER) {
            // The bounds guarantee that units * Scale cannot overflow; a larger integer falls back
            // to a plain int64 Value.
            const std::int64_t units = sqlite3_value_int64(cell);
            if (units <= INT64_MAX / Money::Scale && units >= INT64_MIN / Money::Scale)
                return Value(Money::fromRaw(units * Money::Scale));
        } else if (storage == SQLITE_FLOAT) {
            try {
                // fromDouble may throw for a number no amount can hold. The exception is
                // swallowed, and the cell comes back as a double through genericCell.
                return Value(Money::fromDouble(sqlite3_value_double(cell)));
            } catch (const std::exception &) {
            }
        }
        break;
    case CellReader::Date:
        if (storage == SQLITE_TEXT) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
            // Text that fromIso cannot parse comes back as text through genericCell.
            if (auto d = DateTime::fromIso(text, sqlite3_value_bytes(cell)))
                return Value(*d);
        }
        break;
    case CellReader::Bool:
        if (storage == SQLITE_INTEGER)
            return Value(sqlite3_value_int64(cell) != 0);
        break;
    case CellReader::Double:
        if (storage == SQLITE_FLOAT)
            return Value(sqlite3_value_double(cell));
        // Integer cells in a Double column also become doubles, so the column yields one kind of
        // value.
        if (storage == SQLITE_INTEGER)
            return Value(static_cast<double>(sqlite3_value_int64(cell)));
        break;
    case CellReader::Generic:
        break;
    }
    return genericCell(cell, storage, texts);
}

// The cell written straight into a packed row, by the same rules as readCell.
void writeCell(sqlite3_stmt *st, int c, CellReader reader, ValueRowBuilder &out) {
    sqlite3_value *cell = sqlite3_column_value(st, c);
    const int storage = sqlite3_value_type(cell);
    if (storage == SQLITE_NULL) {
        out.addNull();
        return;
    }
    switch (reader) {
    case CellReader::Integer:
        if (storage == SQLITE_INTEGER)
            return out.addInt(sqlite3_value_int64(cell));
        break;
    case CellReader::Text:
        // Text cells drop to the fallback below and are copied as UTF-8 bytes, with no QString and
        // no TextColumn.
        break; // as stored: text stays UTF-8
    case CellReader::Money:
        if (storage == SQLITE_INTEGER) {
            const std::int64_t units = sqlite3_value_int64(cell);
            if (units <= INT64_MAX / Money::Scale && units >= INT64_MIN / Money::Scale)
                return out.addMoney(Money::fromRaw(units * Money::Scale));
        } else if (storage == SQLITE_FLOAT) {
            try {
                const Money m = Money::fromDouble(sqlite3_value_double(cell));
                return out.addMoney(m);
            } catch (const std::exception &) {
            }
        }
        break;
    case CellReader::Date:
        if (storage == SQLITE_TEXT) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
            if (auto d = DateTime::fromIso(text, sqlite3_value_bytes(cell)))
                return out.addDateTime(*d);
        }
        break;
    case CellReader::Bool:
        if (storage == SQLITE_INTEGER)
            return out.addBool(sqlite3_value_int64(cell) != 0);
        break;
    case CellReader::Double:
        if (storage == SQLITE_FLOAT)
            return out.addDouble(sqlite3_value_double(cell));
        if (storage == SQLITE_INTEGER)
            return out.addDouble(static_cast<double>(sqlite3_value_int64(cell)));
        break;
    case CellReader::Generic:
        break;
    }
    // Generic columns, and cells that their reader refused, end here as an integer, a double, or
    // text or blob passed on as UTF-8 bytes.
    switch (storage) {
    case SQLITE_INTEGER:
        return out.addInt(sqlite3_value_int64(cell));
    case SQLITE_FLOAT:
        return out.addDouble(sqlite3_value_double(cell));
    default: {
        // Text before bytes: the length is that of the converted text.
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
        const int bytes = sqlite3_value_bytes(cell);
        // A null pointer, which zero-length data can give, is replaced by an empty string, so
        // addUtf8 always gets a valid pointer.
        return out.addUtf8(text ? text : "", static_cast<std::size_t>(bytes));
    }
    }
}

// readRows uses this to type a Generic column from its first non-NULL value; anything that is not
// int, double, bool, money or datetime counts as Text.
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

// The deleter lets std::unique_ptr close the connection on each early throw in
// openSqlCipherDatabase; sqlite3_close_v2 accepts a null handle.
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
        // Only the first row fills firstValue. After that it is non-null, even when set to
        // QByteArray(""), so later rows leave it alone, and a NULL cell gives an empty but
        // non-null array.
        if (firstValue && firstValue->isNull()) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            *firstValue = text ? QByteArray(text) : QByteArray("");
        }
    }
    // Once preparation has succeeded, the statement is finalized on every path, including a
    // failing step.
    sqlite3_finalize(st);
    // A statement that runs to completion reports SQLITE_OK so that callers test one code; an
    // error from a step comes back unchanged.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

} // namespace

// Prepares one statement from the UTF-8 text. The byte length is passed so the engine stops there,
// and tail is set just past the first statement.
SqlCipherDatabase::Statement::Statement(SqlCipherDatabase &owner, const QString &sql, const TableDef *context)
    : owner_(owner), sql_(sql), context_(context) {
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(owner.db_, utf8.constData(), static_cast<int>(utf8.size()), &st_, &tail);
    // fail() maps the code together with the connection's message and the SQL text.
    if (rc != SQLITE_OK)
        owner.fail(rc, sql_);
    // Preparation succeeds without a statement when the text holds only whitespace or comments.
    if (!st_)
        throw DatabaseError(DatabaseError::Kind::Syntax, u"Пустой запрос"_s);
    // Anything other than whitespace or semicolons after the first statement rejects the text:
    // "SELECT 1; " passes, while "SELECT 1; DELETE FROM t" is refused after the prepared statement
    // has been finalized.
    for (; tail && *tail; ++tail) {
        if (!std::strchr(" \t\r\n;", *tail)) {
            sqlite3_finalize(st_);
            throw DatabaseError(DatabaseError::Kind::Syntax, u"В запросе может быть только один оператор"_s);
        }
    }
}

// Returns true while a row is ready and false once the statement is done. Any other code goes to
// fail with the table context, so a CHECK failure can name its column.
bool SqlCipherDatabase::Statement::step() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    owner_.fail(rc, sql_, context_);
}

// Validates the password and the path, opens and keys the file, proves the key and the encryption
// with real reads, and then wraps the connection. In CreateNew mode, a failure at any of these
// steps after opening removes the file it created.
std::unique_ptr<Database> openSqlCipherDatabase(const QString &path, const QString &password, OpenMode mode) {
    using Kind = DatabaseError::Kind;
    const QString shown = QDir::toNativeSeparators(path);
    if (password.isEmpty()) // an empty key would mean an unencrypted file
        throw DatabaseError(Kind::General, u"Не задан пароль базы данных"_s);
    const QFileInfo info(path);
    // For an existing file, a missing path gives NotFound, and a directory or zero-byte file gives
    // NotADatabase before SQLite is involved.
    if (mode == OpenMode::OpenExisting) {
        if (!info.exists())
            throw DatabaseError(Kind::NotFound, u"Файл базы данных «%1» не найден"_s.arg(shown));
        // SQLite would happily turn an empty file into a new database.
        if (!info.isFile() || info.size() == 0)
            throw DatabaseError(Kind::NotADatabase, notADatabaseMessage(path));
    } else if (info.exists() || info.isSymLink()) {
        // In create mode any existing path is refused, including a dangling symlink that exists()
        // reports as missing, so no file is ever overwritten.
        throw DatabaseError(Kind::AlreadyExists, u"Файл «%1» уже существует"_s.arg(shown));
    }

    const bool create = mode == OpenMode::CreateNew;
    // Deletes only in create mode, so a failed open of an existing file never removes it.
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
        // raw can be non-null even when opening failed; its message is read before the handle is
        // closed.
        const QString message = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString();
        // The connection is closed before removeCreated runs, so the file is no longer held open
        // when it is deleted.
        db.reset();
        removeCreated();
        // A known code gets its specific text; otherwise a general message carries the engine's
        // text rendered by engineMessageInRussian.
        DatabaseError mapped = engineError(rc, path, message);
        if (mapped.message().isEmpty())
            throw DatabaseError(
                Kind::General,
                u"Не удалось открыть файл «%1»: %2"_s.arg(shown, engineMessageInRussian(message)), message);
        throw mapped;
    }
    // Extended codes are what let fail() tell CHECK failures apart from other constraint failures.
    sqlite3_extended_result_codes(db.get(), 1);
    // A new file is its owner's alone before the first byte is written; the
    // engine's journals take its access rights.
    if (create)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Before anything reads: another process writing at this moment makes
    // us wait for it rather than fail at once.
    sqlite3_busy_timeout(db.get(), SqlCipherDatabase::BusyTimeoutMs);

    const QByteArray key = password.toUtf8();
    // The key is the password's UTF-8 bytes and has to be set before anything reads the file.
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
    if (rc == SQLITE_OK && create) // writes the encrypted first page
        rc = runSimple(db.get(), QByteArray("PRAGMA user_version = " +
                                            QByteArray::number(SqlCipherDatabase::ColumnChecksVersion))
                                     .constData());
    // A known code throws its mapped error. Otherwise a new file reports a failed creation, and an
    // existing file is taken to have a wrong password or not to be a database.
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db.get()));
        db.reset();
        removeCreated();
        DatabaseError mapped = engineError(rc, path, message);
        if (!mapped.message().isEmpty())
            throw mapped;
        if (create)
            throw DatabaseError(
                Kind::General,
                u"Не удалось создать базу данных «%1»: %2"_s.arg(shown, engineMessageInRussian(message)),
                message);
        throw DatabaseError(Kind::NotADatabase, notADatabaseMessage(path), message);
    }
    // Ownership of the connection passes to SqlCipherDatabase, whose destructor closes it.
    auto opened = std::make_unique<SqlCipherDatabase>(db.release(), path);
    if (!create) {
        try {
            // The connection that rewrote the checks keeps the old ones in
            // memory: a fresh connection reads the new.
            if (opened->upgradeColumnChecks()) {
                opened.reset();
                // Reopens by calling itself with the same arguments; the recursion goes on as long
                // as upgradeColumnChecks reports a rewrite.
                return openSqlCipherDatabase(path, password, mode);
            }
        } catch (const DatabaseError &) {
            // A file that cannot be written now (read-only, busy) opens with
            // its old checks; the next opening tries again.
        }
    }
    return opened;
}

// Registers per-connection functions: the MV_NOCASE collation, round with one and two arguments,
// which replaces SQLite's built-in round on this connection only, and the variadic mv_row_digest.
// Both functions are registered as deterministic, so SQLite accepts them where only deterministic
// functions are allowed.
SqlCipherDatabase::SqlCipherDatabase(sqlite3 *db, QString path) : db_(db), path_(std::move(path)) {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, BusyTimeoutMs);
    sqlite3_create_collation_v2(db_, "MV_NOCASE", SQLITE_UTF16_ALIGNED, nullptr, &noCaseCompare, nullptr);
    for (int argc : {1, 2})
        sqlite3_create_function_v2(db_, "round", argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   &roundFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db_, "mv_row_digest", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               &rowDigestFunction, nullptr, nullptr, nullptr);
}

// Keeps the placeholder names next to the prepared statement, because a cache hit skips
// translation and the names are still needed to bind by position.
struct SqlCipherDatabase::CachedStatement {
    std::vector<QString> placeholders;
    std::unique_ptr<Statement> statement;
};

SqlCipherDatabase::~SqlCipherDatabase() {
    statements_.clear(); // finalized before the connection closes
    sqlite3_close_v2(db_);
}

QString SqlCipherDatabase::engineName() const {
    return u"SQLCipher"_s;
}

// Throws on every path: it turns a failing result code into a DatabaseError. context, when given,
// is the table that the statement writes. Named CHECK failures become messages about a column;
// other constraints and other codes get general texts or the engineError texts.
void SqlCipherDatabase::fail(int rc, const QString &sql, const TableDef *context) {
    using Kind = DatabaseError::Kind;
    // Both values are read straight away, so they still describe the call that failed.
    const int extended = sqlite3_extended_errcode(db_);
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT: {
        static const QString checkPrefix = u"CHECK constraint failed: "_s;
        // Only CHECK failures that carry a constraint name are parsed, and the name is taken as a
        // column: "CHECK constraint failed: Цена" gives the column Цена.
        if (extended == SQLITE_CONSTRAINT_CHECK && message.startsWith(checkPrefix)) {
            QString columnName = message.mid(checkPrefix.size());
            // A name that ends with the suffix nulCheckName gives for an empty name marks the
            // check against NUL characters; the suffix is cut off to recover the column.
            const bool nul = columnName.endsWith(nulCheckName(QString()));
            if (nul)
                columnName.chop(nulCheckName(QString()).size());
            // found lives outside the inner branch, so context still points at live storage when
            // it is used below.
            std::optional<TableDef> found;
            if (!context) {
                // The table a failing INSERT or UPDATE writes to.
                static const QRegularExpression target(
                    uR"RX(^\s*(?:UPDATE|INSERT\s+(?:OR\s+\w+\s+)?INTO)\s+(?:"((?:[^"]|"")+)"|\[([^\]]+)\]|(\w+)))RX"_s,
                    QRegularExpression::CaseInsensitiveOption |
                        QRegularExpression::UseUnicodePropertiesOption);
                // Recognises UPDATE t, INSERT INTO t and INSERT OR <word> INTO t, with t in double
                // quotes, in brackets or bare. For example, INSERT OR REPLACE INTO "a""b" captures
                // a""b in group 1, which is unescaped to a"b.
                const QRegularExpressionMatch m = target.match(sql);
                if (m.hasMatch()) {
                    QString table = m.captured(1).replace(u"\"\""_s, u"\""_s);
                    // An empty group 1 means another form matched, so groups 2 and 3 are tried in
                    // turn.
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
                // The message shows the registry's canonical spelling of the column name rather
                // than the spelling in the table definition.
                named.name = names_.canonical(column->name);
                throw DatabaseError(Kind::Constraint,
                                    nul ? nulCharacterError(named.name) : columnValueError(named), message);
            }
            if (nul)
                throw DatabaseError(Kind::Constraint, nulCharacterError(columnName), message);
            throw DatabaseError(Kind::Constraint, u"Поле «%1»: недопустимое значение"_s.arg(columnName));
        }
        throw DatabaseError(Kind::Constraint,
                            u"Нарушено ограничение базы данных: %1"_s.arg(engineMessageInRussian(message)),
                            message);
    }
    default: {
        // Codes other than constraints go through the same mapping as opening, with path_ naming
        // the file.
        DatabaseError mapped = engineError(rc, path_, message);
        if (!mapped.message().isEmpty())
            throw mapped;
        throw DatabaseError(Kind::General, engineMessageInRussian(message), message);
    }
    }
}

// Runs a statement without parameters to completion and discards any rows; errors are thrown from
// Statement.
void SqlCipherDatabase::exec(const QString &sql) {
    Statement st(*this, sql);
    while (st.step()) {
    }
}

namespace {

// The result's columns, by the table's definition where there is one, and
// the reader of each.
void describeColumns(sqlite3_stmt *s, int first, const TableDef *table, const NameRegistry &names_,
                     std::vector<ColumnDef> &columns, std::vector<CellReader> &readers) {
    // first skips the rowid column that table reads put in front, so columns and readers line up
    // with the cells after it.
    const int total = sqlite3_column_count(s);
    columns.reserve(static_cast<std::size_t>(total - first));
    readers.reserve(static_cast<std::size_t>(total - first));
    for (int c = first; c < total; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(s, c));
        ColumnDef def;
        def.name = names_.canonical(name);
        // A column of the table definition, matched by name, supplies type and size. Otherwise the
        // declared type of the result column is parsed. Otherwise the column is Generic and keeps
        // ColumnDef's default type until a value decides it.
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
            readers.push_back(CellReader::Generic);
        }
        columns.push_back(std::move(def));
    }
}

} // namespace

// Streams rows into sink: columns() comes first with provisional types, then startRow and endRow
// for each row, then finish() with the types settled by first values. With withLocator, column 0
// has to be the rowid; it is kept out of the cells, and each row ends with its "rowid@digest"
// locator.
void SqlCipherDatabase::readRowsInto(Statement &st, bool withLocator, const TableDef *table, RowSink &sink) {
    sqlite3_stmt *s = st.get();
    const int first = withLocator ? 1 : 0;
    const int total = sqlite3_column_count(s);
    const int width = total - first;
    std::vector<ColumnDef> columns;
    std::vector<CellReader> readers;
    describeColumns(s, first, table, names_, columns, readers);
    sink.columns(columns);
    // Marks the Generic columns still waiting for their first non-NULL value; each one is settled
    // once and not checked again.
    std::vector<char> untyped(static_cast<std::size_t>(width));
    for (int c = 0; c < width; ++c)
        untyped[static_cast<std::size_t>(c)] = readers[static_cast<std::size_t>(c)] == CellReader::Generic;
    while (st.step()) {
        ValueRowBuilder &row = sink.startRow();
        for (int c = 0; c < width; ++c) {
            const auto i = static_cast<std::size_t>(c);
            writeCell(s, c + first, readers[i], row);
            if (untyped[i] && !row.view().isNull(c)) {
                // Expressions have no declared type: the first value tells.
                const valuerow::Tag tag = row.view().tag(c);
                // A Generic cell comes from the fallback in writeCell, so it holds an integer, a
                // double or text, and anything but Int or Double is reported as Text.
                columns[i].type = tag == valuerow::Tag::Int      ? FieldType::Long
                                  : tag == valuerow::Tag::Double ? FieldType::Double
                                                                 : FieldType::Text;
                untyped[i] = 0;
            }
        }
        if (withLocator) {
            // The digest covers every stored cell after the rowid, in column order, with the same
            // hashing as mv_row_digest. For example, rowid 42 with digest -7 gives the locator
            // "42@-7".
            std::uint64_t digest = DigestSeed;
            for (int c = first; c < total; ++c)
                digest = digestCell(digest, sqlite3_column_value(s, c));
            sink.endRow(Value(QString::number(sqlite3_column_int64(s, 0)) + u'@' +
                              QString::number(static_cast<qint64>(digest))));
        } else {
            sink.endRow(Value());
        }
    }
    sink.finish(columns);
}

// Handles columns the same way as readRowsInto, but collects the rows as Values in a ResultSet and
// keeps one locator per row in rs.locators.
ResultSet SqlCipherDatabase::readRows(Statement &st, bool withLocator, const TableDef *table) {
    sqlite3_stmt *s = st.get();
    const int first = withLocator ? 1 : 0;
    const int total = sqlite3_column_count(s);
    const int width = total - first;
    ResultSet rs;
    std::vector<CellReader> readers;
    describeColumns(s, first, table, names_, rs.columns, readers);
    // There is one TextColumn per result column, so repeats are shared only within a column.
    std::vector<TextColumn> texts(width);
    while (st.step()) {
        std::vector<Value> &row = rs.rows.emplace_back();
        row.reserve(width);
        for (int c = 0; c < width; ++c)
            row.push_back(readCell(s, c + first, readers[c], texts[c]));
        if (withLocator) {
            std::uint64_t digest = DigestSeed;
            for (int c = first; c < total; ++c)
                digest = digestCell(digest, sqlite3_column_value(s, c));
            rs.locators.emplace_back(QString::number(sqlite3_column_int64(s, 0)) + u'@' +
                                     QString::number(static_cast<qint64>(digest)));
        }
    }
    // Expressions have no declared type: the first value tells.
    for (int c = 0; c < width; ++c) {
        if (readers[c] != CellReader::Generic)
            continue;
        // Scans down a Generic column to its first non-NULL value; a column that is all NULL, or
        // an empty result, keeps its default type.
        for (const auto &row : rs.rows) {
            if (!row[c].isNull()) {
                rs.columns[c].type = typeOfValue(row[c]);
                break;
            }
        }
    }
    return rs;
}

// Translates the Jet SQL; DDL runs directly and returns an empty result. Placeholder i becomes
// SQLite parameter i+1 and takes the first param whose name matches without regard to case. A
// placeholder with no matching param stays unbound, which SQLite reads as NULL.
ResultSet SqlCipherDatabase::query(const QString &jetSql, const Params &params) {
    refuseNulCharacters(jetSql, params);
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

// For DDL, columns({}) and finish({}) are still called, so the sink always sees a complete, empty
// result.
void SqlCipherDatabase::queryInto(const QString &jetSql, const Params &params, RowSink &sink) {
    refuseNulCharacters(jetSql, params);
    TranslatedStatement translated = translateJetSql(jetSql, Dialect::SQLite, params);
    if (const auto *ddl = std::get_if<DdlStatement>(&translated)) {
        runDdl(*ddl);
        sink.columns({});
        sink.finish({});
        return;
    }
    const EngineSql &sql = std::get<EngineSql>(translated);
    Statement st(*this, sql.sql);
    for (size_t i = 0; i < sql.placeholders.size(); ++i)
        for (const auto &[name, value] : params)
            if (name.compare(sql.placeholders[i], Qt::CaseInsensitive) == 0) {
                st.bind(static_cast<int>(i) + 1, value);
                break;
            }
    readRowsInto(st, false, nullptr, sink);
}

namespace {

// The translation of a statement depends on its text and on which
// parameters hold text (those compare with the Russian collation).
QString statementKey(const QString &jetSql, const Params &params) {
    // Two calls share a key only when the text, the case-folded parameter names and which of them
    // hold text all agree, in order. For example, the parameter n holding text appends U+001F, "n"
    // and 't' to the SQL text.
    QString key = jetSql;
    for (const auto &[name, value] : params) {
        key += QChar(0x1F) + name.toCaseFolded();
        key += value.isText() ? u't' : u'v';
    }
    return key;
}

} // namespace

// Runs a write from a cache of prepared statements keyed by statementKey, so a repeated statement
// skips translation and preparation. Returns the number of rows changed, or 0 for read-only
// statements and DDL.
std::int64_t SqlCipherDatabase::execute(const QString &jetSql, const Params &params) {
    refuseNulCharacters(jetSql, params);
    const QString key = statementKey(jetSql, params);
    std::vector<QString> placeholders;
    Statement *st = nullptr;
    // On a hit, the stored placeholders are reused and translateJetSql is not called.
    if (auto found = statements_.find(key); found != statements_.end()) {
        placeholders = found->second->placeholders;
        st = found->second->statement.get();
    } else {
        TranslatedStatement translated = translateJetSql(jetSql, Dialect::SQLite, params);
        if (const auto *ddl = std::get_if<DdlStatement>(&translated)) {
            statements_.clear(); // a changed table is prepared afresh
            runDdl(*ddl);
            return 0;
        }
        const EngineSql &sql = std::get<EngineSql>(translated);
        // A bounded cache: a program runs a few dozen distinct statements.
        constexpr std::size_t MaxStatements = 64;
        // When the cache is full the whole cache is dropped; no cached statement is running at
        // this point.
        if (statements_.size() >= MaxStatements)
            statements_.clear();
        auto entry = std::make_unique<CachedStatement>();
        entry->placeholders = sql.placeholders;
        entry->statement = std::make_unique<Statement>(*this, sql.sql);
        placeholders = sql.placeholders;
        st = entry->statement.get();
        statements_.emplace(key, std::move(entry));
    }
    // Whatever happens, the statement is left reset, holding no lock and
    // no values, for its next run.
    struct Reset {
        sqlite3_stmt *st;
        // The reset runs both on return and on a throw, so a failed bind or step still leaves the
        // cached statement ready for its next run.
        ~Reset() {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    } reset{st->get()};
    for (size_t i = 0; i < placeholders.size(); ++i)
        for (const auto &[name, value] : params)
            if (name.compare(placeholders[i], Qt::CaseInsensitive) == 0) {
                st->bind(static_cast<int>(i) + 1, value);
                break;
            }
    // Checked before stepping: sqlite3_changes keeps the count of the last INSERT, UPDATE or
    // DELETE, so a SELECT would otherwise report an earlier write's count.
    const bool readOnly = sqlite3_stmt_readonly(st->get()) != 0;
    while (st->step()) {
    }
    return readOnly ? 0 : sqlite3_changes(db_);
}

// Prepares the translated statement without running it, to learn whether it writes and whether it
// returns rows; a statement that fails to prepare throws here through fail.
StatementNature SqlCipherDatabase::describe(const QString &jetSql, const Params &params) {
    refuseNulCharacters(jetSql, params);
    TranslatedStatement translated = translateJetSql(jetSql, Dialect::SQLite, params);
    if (std::holds_alternative<DdlStatement>(translated))
        return {.writes = true, .returnsRows = false};
    const Statement st(*this, std::get<EngineSql>(translated).sql);
    // A transaction's BEGIN or COMMIT counts as read-only to the engine, yet
    // it decides about writes; VACUUM rewrites the whole file.
    static const QRegularExpression control(
        uR"(^\s*(begin|commit|end|rollback|savepoint|release|vacuum)\b)"_s,
        QRegularExpression::CaseInsensitiveOption);
    // The control pattern is tested on the Jet text, not on the translation, so "BEGIN
    // TRANSACTION" counts as a write.
    const bool writes = sqlite3_stmt_readonly(st.get()) == 0 || control.match(jetSql).hasMatch();
    return {.writes = writes, .returnsRows = sqlite3_column_count(st.get()) > 0};
}

// SELECT rowid, * puts the rowid in column 0, as readRows expects with withLocator. The locators
// match unchangedCondition only while * lists the cells in the order of def.columns.
ResultSet SqlCipherDatabase::readTable(const QString &table) {
    const TableDef def = tableDef(table);
    Statement st(*this, u"SELECT rowid, * FROM %1"_s.arg(quoteId(def.name)));
    return readRows(st, true, &def);
}

void SqlCipherDatabase::readTableInto(const QString &table, RowSink &sink) {
    const TableDef def = tableDef(table);
    Statement st(*this, u"SELECT rowid, * FROM %1"_s.arg(quoteId(def.name)));
    readRowsInto(st, true, &def, sink);
}

// The same read as readTable, narrowed to one rowid; an absent row gives an empty ResultSet.
ResultSet SqlCipherDatabase::readRow(const QString &table, std::int64_t rowid) {
    const TableDef def = tableDef(table);
    Statement st(*this, u"SELECT rowid, * FROM %1 WHERE rowid = ?1"_s.arg(quoteId(def.name)));
    st.bind(1, Value(rowid));
    return readRows(st, true, &def);
}

// Inserts the checked values and returns the new row as read back, locator included.
ResultSet SqlCipherDatabase::insertRow(const QString &table, const RowValues &values) {
    const TableDef def = tableDef(table);
    const RowValues checked = checkRowValues(def, values);
    QStringList columns, placeholders;
    std::vector<const Value *> bound;
    for (const auto &[name, value] : checked) {
        // A null AutoNumber is left out of the column list, so the database assigns it.
        if (value.isNull() && def.column(name)->type == FieldType::AutoNumber)
            continue; // the database assigns it
        columns << quoteId(name);
        bound.push_back(&value);
        // The number is taken after the push, so the parameters run ?1, ?2 and so on, in the order
        // of bound.
        placeholders << u"?%1"_s.arg(bound.size());
    }
    // With nothing to write, for example only a null AutoNumber, DEFAULT VALUES gives every column
    // its default.
    const QString sql =
        columns.isEmpty() ? u"INSERT INTO %1 DEFAULT VALUES"_s.arg(quoteId(def.name))
                          : u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(quoteId(def.name), columns.join(u", "_s),
                                                                     placeholders.join(u", "_s));
    {
        // The block ends the statement before the row is read back, and &def lets a CHECK failure
        // name its column.
        Statement st(*this, sql, &def);
        for (size_t i = 0; i < bound.size(); ++i)
            st.bind(static_cast<int>(i) + 1, *bound[i]);
        st.step();
    }
    // last_insert_rowid is read from the connection straight after the step, before any other
    // insert can run.
    return readRow(def.name, sqlite3_last_insert_rowid(db_));
}

// A bare integer addresses a row without a check. A text locator must read "rowid@digest" with
// both parts numeric, such as "42@-7"; "@5", "42@", "abc" and any other kind of Value throw.
SqlCipherDatabase::RowRef SqlCipherDatabase::rowRef(const Value &locator) {
    RowRef ref;
    if (locator.isInt()) { // a bare rowid: no check of the values
        ref.rowid = std::get<std::int64_t>(locator.storage());
        return ref;
    }
    const QString text = locator.isText() ? std::get<QString>(locator.storage()) : QString();
    const qsizetype at = text.indexOf(u'@');
    bool rowOk = false;
    bool digestOk = false;
    if (at > 0) {
        ref.rowid = QStringView(text).left(at).toLongLong(&rowOk);
        ref.digest = QStringView(text).mid(at + 1).toLongLong(&digestOk);
    }
    if (!rowOk || !digestOk)
        throw DatabaseError(DatabaseError::Kind::General, u"Неверный указатель строки"_s);
    ref.checked = true;
    return ref;
}

// Builds SQL that recomputes the row's digest from its stored cells, one call per
// DigestCellsPerCall columns. With 150 columns this gives mv_row_digest(mv_row_digest(seed,
// c0…c99), c100…c149) = ?parameter. An unchecked ref adds no condition.
QString SqlCipherDatabase::unchangedCondition(const TableDef &def, const RowRef &ref, int parameter) {
    if (!ref.checked)
        return {};
    // The seed is written as the signed reading of its bits, matching how rowDigestFunction reads
    // argument 0.
    QString digest = u"%1"_s.arg(static_cast<qint64>(DigestSeed));
    for (std::size_t i = 0; i < def.columns.size(); i += DigestCellsPerCall) {
        QStringList cells;
        for (std::size_t c = i; c < std::min(def.columns.size(), i + DigestCellsPerCall); ++c)
            cells << quoteId(def.columns[c].name);
        digest = u"mv_row_digest(%1, %2)"_s.arg(digest, cells.join(u", "_s));
    }
    return u" AND %1 = ?%2"_s.arg(digest).arg(parameter);
}

namespace {

DatabaseError rowChanged() {
    return DatabaseError(DatabaseError::Kind::RowChanged, rowChangedMessage());
}

} // namespace

// Writes only when values remain after checking. The parameters are ?1..?n for the values, ?n+1
// for the rowid and ?n+2 for the digest; for example, two values give SET "a" = ?1, "b" = ?2 WHERE
// rowid = ?3 AND … = ?4.
ResultSet SqlCipherDatabase::updateRow(const QString &table, const Value &locator, const RowValues &values) {
    const RowRef ref = rowRef(locator);
    const TableDef def = tableDef(table);
    const RowValues checked = checkRowValues(def, values);
    if (!checked.empty()) {
        QStringList sets;
        for (size_t i = 0; i < checked.size(); ++i)
            sets << u"%1 = ?%2"_s.arg(quoteId(checked[i].first)).arg(i + 1);
        const int rowParameter = static_cast<int>(checked.size()) + 1;
        Statement st(*this,
                     u"UPDATE %1 SET %2 WHERE rowid = ?%3%4"_s.arg(
                         quoteId(def.name), sets.join(u", "_s), QString::number(rowParameter),
                         unchangedCondition(def, ref, rowParameter + 1)),
                     &def);
        for (size_t i = 0; i < checked.size(); ++i)
            st.bind(static_cast<int>(i) + 1, checked[i].second);
        st.bind(rowParameter, Value(ref.rowid));
        if (ref.checked)
            st.bind(rowParameter + 1, Value(ref.digest));
        st.step();
        // Zero changes means the rowid is gone or its digest no longer matches, so the row changed
        // after it was read.
        if (sqlite3_changes(db_) == 0)
            throw rowChanged();
    }
    ResultSet rs = readRow(def.name, ref.rowid);
    // With nothing to write, the row is still checked: its fresh locator must equal the caller's.
    // A missing row counts as changed in both cases.
    if (rs.rows.empty() || (checked.empty() && ref.checked && rs.locators.front() != locator))
        throw rowChanged();
    return rs;
}

// Deletes with the rowid in ?1 and, for a checked locator, the digest in ?2; no row deleted means
// the row changed or is gone.
void SqlCipherDatabase::deleteRow(const QString &table, const Value &locator) {
    const RowRef ref = rowRef(locator);
    const TableDef def = tableDef(table);
    Statement st(*this, u"DELETE FROM %1 WHERE rowid = ?1%2"_s.arg(quoteId(def.name),
                                                                   unchangedCondition(def, ref, 2)));
    st.bind(1, Value(ref.rowid));
    if (ref.checked)
        st.bind(2, Value(ref.digest));
    st.step();
    if (sqlite3_changes(db_) == 0)
        throw rowChanged();
}

// SQLite refuses a nested BEGIN on its own; checking autocommit first gives the program's own
// message instead.
void SqlCipherDatabase::begin() {
    if (inTransaction())
        throw DatabaseError(DatabaseError::Kind::General, u"Транзакция уже начата"_s);
    exec(u"BEGIN"_s);
}

// No check before COMMIT: with no open transaction, the engine's error reaches the caller through
// exec and fail.
void SqlCipherDatabase::commit() {
    exec(u"COMMIT"_s);
}

void SqlCipherDatabase::rollback() {
    if (inTransaction()) // SQLite may already have rolled back after an error
        exec(u"ROLLBACK"_s);
}

// SQLite leaves autocommit mode while a transaction is open, so 0 means a transaction is active.
bool SqlCipherDatabase::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

} // namespace mv
