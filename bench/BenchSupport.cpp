/*
 * Builds one shared test database and measures against it. generatedDatabase fills a temporary
 * encrypted file once per process with Rows documents and Rows goods rows inside a single
 * transaction. Other code either reopens that file through the storage layer (openGenerated) or
 * reads it straight through the engine's C API (rawRead, storedRowBytes) as a baseline. The memory
 * probes read the process's own /proc entries and the glibc allocator counters. resetPeakResident
 * must run before the measured work so that peakResidentBytes reports only that work's high-water
 * mark.
 */
#include "BenchSupport.h"

#include "database/NewDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <malloc.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace mv::bench {

namespace {

// Inserts Rows documents with one execute call each, all inside the caller's transaction. Series
// and numbers vary per row so that sorting by date, series and number has real work to do.
void fillDocuments(Database &db) {
    const QString insert =
        u"INSERT INTO Baza (DateDoc, SerSprav, NoSprav, FIOProd, NameProd, OProd, PassportSerProd, "
        "PassportNomProd, PassportVidanProd, FIOPokup, NamePokup, OPokup, MarkaAuto, NoDvig, NoKuzov, Color, "
        "YearCreate, VIN, SumKassa, Price, PrAnulir, TranzitSer, TranzitNo, TranzitVidDate, PTSSer, PTSNo, "
        "AdressProd, AdressPokup, KodModel, KodColor, KodKateg, Kateg, KodShop, FaceType) VALUES (:DateDoc, "
        ":Ser, :No, :FIOProd, :NameProd, :OProd, :PSer, :PNom, :PVidan, :FIOPokup, :NamePokup, :OPokup, "
        ":Marka, "
        ":NoDvig, :NoKuzov, :Color, :Year, :VIN, :Sum, :Price, False, :TSer, :TNo, :TDate, :PTSSer, :PTSNo, "
        ":AdrProd, :AdrPokup, :KodModel, :KodColor, :KodKateg, :Kateg, :Shop, 1)"_s;
    // Ten names reused by index, so seller and buyer texts repeat across the table.
    static const char16_t *const surnames[] = {u"Иванов", u"Петров",   u"Сидоров", u"Кузнецов", u"Смирнов",
                                               u"Попов",  u"Васильев", u"Соколов", u"Михайлов", u"Новиков"};
    for (int i = 0; i < Rows; ++i) {
        // Dates cycle over 2000 days from the first of January 2020, so about fifty documents
        // share each date. For example, i = 2001 gets the same date as i = 1.
        const QDate date = QDate(2020, 1, 1).addDays(i % 2000);
        const QString seller = QString::fromUtf16(surnames[i % 10]);
        // Because 7 and 10 share no factor, the buyer also runs through all ten names, in another
        // order. For example, i = 1 gives seller index 1 and buyer index 7.
        const QString buyer = QString::fromUtf16(surnames[(i * 7) % 10]);
        // The named parameters match the placeholders in `insert`. PrAnulir and FaceType are fixed
        // in the statement text and get no parameter.
        db.execute(insert, {{u"DateDoc"_s, Value(date)},
                            {u"Ser"_s, Value(u"АА"_s + QString::number(i % 50))},
                            {u"No"_s, Value(QString::number(100000 + i))},
                            {u"FIOProd"_s, Value(seller)},
                            {u"NameProd"_s, Value(u"Иван"_s)},
                            {u"OProd"_s, Value(u"Петрович"_s)},
                            {u"PSer"_s, Value(u"4501"_s)},
                            {u"PNom"_s, Value(QString::number(200000 + i))},
                            {u"PVidan"_s, Value(u"ОВД района Хамовники г. Москвы"_s)},
                            {u"FIOPokup"_s, Value(buyer)},
                            {u"NamePokup"_s, Value(u"Анна"_s)},
                            {u"OPokup"_s, Value(u"Сергеевна"_s)},
                            {u"Marka"_s, Value(u"ВАЗ 21099"_s)},
                            {u"NoDvig"_s, Value(QString::number(7000000 + i))},
                            {u"NoKuzov"_s, Value(QString::number(9000000 + i))},
                            {u"Color"_s, Value(u"Белый"_s)},
                            {u"Year"_s, Value(u"2004"_s)},
                            {u"VIN"_s, Value(u"XTA21099%1"_s.arg(i, 9, 10, QLatin1Char('0')))},
                            {u"Sum"_s, Value(Money::fromUnits(1500))},
                            {u"Price"_s, Value(Money::fromRaw(1500000000 + i))},
                            {u"TSer"_s, Value(u"АВ"_s)},
                            {u"TNo"_s, Value(QString::number(i % 1000))},
                            {u"TDate"_s, Value(date)},
                            {u"PTSSer"_s, Value(u"63КА"_s)},
                            {u"PTSNo"_s, Value(QString::number(500000 + i))},
                            {u"AdrProd"_s, Value(u"г. Москва, ул. Тверская, д. 7, кв. 12"_s)},
                            {u"AdrPokup"_s, Value(u"Московская обл., г. Химки, ул. Ленина, д. 3"_s)},
                            {u"KodModel"_s, Value(i % 300)},
                            {u"KodColor"_s, Value(1 + i % 18)},
                            {u"KodKateg"_s, Value(2)},
                            {u"Kateg"_s, Value(u"B"_s)},
                            {u"Shop"_s, Value(u"77001"_s)}});
    }
}

// Fills Mat with Rows goods rows in the caller's transaction. Prices, departments, groups, dates
// and quantities repeat on different cycles.
void fillGoods(Database &db) {
    const QString insert =
        u"INSERT INTO Mat (IDPodrazd, IDGroup, Name, EdIzm, NoDoc, DateDoc, Proizved, Price, KolVo, "
        u"MarkaAuto, "
        "Position, PriceDol, PriceEURO, PriceYena) VALUES (:P, :G, :Name, :Ed, :NoDoc, :D, :Pr, :Price, :K, "
        ":Marka, :Pos, :Dol, :Eur, :Yen)"_s;
    for (int i = 0; i < Rows; ++i) {
        // 9973 is prime and prices repeat every 9973 rows. For example, i = 1 gives raw 100137,
        // and i = 9974 gives the same value.
        const Money price = Money::fromRaw(100000 + (i % 9973) * 137);
        // Department 1 to 4 and group 1 to 20 cycle with i. Each document number covers ten rows
        // (i / 10). The quantity i % 17 is zero on every seventeenth row. The three currency
        // columns are derived from the same price.
        db.execute(insert, {{u"P"_s, Value(1 + i % 4)},
                            {u"G"_s, Value(1 + i % 20)},
                            {u"Name"_s, Value(u"Фильтр масляный %1"_s.arg(i % 5000))},
                            {u"Ed"_s, Value(u"шт"_s)},
                            {u"NoDoc"_s, Value(QString::number(i / 10))},
                            {u"D"_s, Value(QDate(2024, 1, 1).addDays(i % 700))},
                            {u"Pr"_s, Value(u"АвтоВАЗ"_s)},
                            {u"Price"_s, Value(price)},
                            {u"K"_s, Value(Money::fromUnits(i % 17))},
                            {u"Marka"_s, Value(u"ВАЗ 2110"_s)},
                            {u"Pos"_s, Value(u"A-%1"_s.arg(i % 40))},
                            {u"Dol"_s, Value(price / 90)},
                            {u"Eur"_s, Value(price / 100)},
                            {u"Yen"_s, Value(price / 60)}});
    }
}

} // namespace

// Both statics start on the first call only, and a function-local static starts at most once even
// with several threads. `dir` is constructed first, so the folder outlives `path`. The folder and
// the file are removed when the process exits.
const QString &generatedDatabase() {
    static QTemporaryDir dir;
    static const QString path = [] {
        QString file = dir.filePath(u"Morvalis.mde"_s);
        std::unique_ptr<Database> db = createNewDatabase(file, QString::fromUtf16(Password));
        // Both fills go into one transaction and are committed together after all 2 × Rows
        // inserts.
        Transaction transaction(*db);
        fillDocuments(*db);
        fillGoods(*db);
        transaction.commit();
        return file;
    }();
    return path;
}

std::unique_ptr<Database> openGenerated() {
    // Opens the existing file and never creates it. The first call also pays for generating the
    // database.
    return openDatabase(generatedDatabase(), QString::fromUtf16(Password), OpenMode::OpenExisting);
}

// Folds every cell into a checksum so the benchmark's DoNotOptimize keeps the whole read. Integers
// add their value and floats add their value truncated. Text adds its byte length plus its first
// byte. NULLs and blobs add nothing.
std::int64_t rawRead(const QString &path, const char *table) {
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("raw open failed");
    const QByteArray key = QString::fromUtf16(Password).toUtf8();
    // The key is set before the first statement is prepared, because preparing already reads the
    // encrypted schema.
    sqlite3_key(db, key.constData(), static_cast<int>(key.size()));
    // The table name is spliced in unchecked, so callers pass only fixed, known table names.
    const QByteArray sql = QByteArray("SELECT rowid, * FROM ") + table;
    sqlite3_stmt *stmt = nullptr;
    // If prepare fails, the handle is closed before throwing.
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("raw prepare failed");
    }
    std::int64_t checksum = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                checksum += sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                checksum += static_cast<std::int64_t>(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT:
                checksum += sqlite3_column_bytes(stmt, c);
                checksum += reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))[0];
                break;
            default:
                break;
            }
        }
    }
    // The statement is finalized before the connection is closed.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return checksum;
}

// Returns 0 when /proc is unreadable or the line has fewer than two fields. The second field
// counts resident pages, converted at 4096 bytes each.
std::int64_t residentBytes() {
    QFile status(u"/proc/self/statm"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

// Counts bytes in use in ordinary heap chunks plus bytes in separately mapped large blocks. Freed
// memory the allocator still keeps is not counted.
std::int64_t heapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

// Reads the VmHWM line, given in kB, and converts it to bytes. For example, "VmHWM:   51200 kB"
// gives 52428800. Returns 0 if the file or the line is missing.
std::int64_t peakResidentBytes() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Writing "5" to clear_refs resets the kernel's peak-resident mark that peakResidentBytes reads.
// If the file cannot be opened, the old peak stays.
void resetPeakResident() {
    QFile refs(u"/proc/self/clear_refs"_s);
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Estimates each value with the engine's record sizes rather than reading pages, then averages
// over the rows. An empty table returns 0, not a division by zero.
double storedRowBytes(const QString &path, const char *table) {
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("raw open failed");
    const QByteArray key = QString::fromUtf16(Password).toUtf8();
    sqlite3_key(db, key.constData(), static_cast<int>(key.size()));
    const QByteArray sql = QByteArray("SELECT * FROM ") + table;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("raw prepare failed");
    }
    std::int64_t bytes = 0, rows = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        bytes += 1 + columns; // header length and one type byte per column
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: {
                const std::int64_t v = sqlite3_column_int64(stmt, c);
                // Negative values are sized by their complement, so v = -200 becomes m = 199.
                const auto m = static_cast<std::uint64_t>(v < 0 ? ~v : v);
                // The values 0 and 1 need no payload bytes. Other values take the smallest size
                // that holds them. For example, 127 takes 1 byte, 128 takes 2 and 200000 takes 3.
                bytes += (v == 0 || v == 1)   ? 0
                         : m < 0x80           ? 1
                         : m < 0x8000         ? 2
                         : m < 0x800000       ? 3
                         : m < 0x80000000     ? 4
                         : m < 0x800000000000 ? 6
                                              : 8;
                break;
            }
            case SQLITE_FLOAT:
                bytes += 8;
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                bytes += sqlite3_column_bytes(stmt, c);
                break;
            // NULL cells add only their type byte, which is already counted with the header.
            default:
                break;
            }
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows ? static_cast<double>(bytes) / static_cast<double>(rows) : 0;
}

} // namespace mv::bench
