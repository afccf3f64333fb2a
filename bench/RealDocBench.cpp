/*
 * Compares placing goods rows into a document's lines table, and posting a document, against
 * hand-written equivalents. A generated goods table is opened once and shared through a static,
 * and every benchmark reads from it. Appending copies every goods row into a fresh in-memory lines
 * table through appendRealDocLines, with a plain value copy as its baseline. Posting takes the
 * first goods rows as a fixed document and runs postRealDoc, with prepared SQLite statements as
 * its baseline.
 */
#include "BenchSupport.h"

#include "goods/RealDoc.h"
#include "platform/data/DataSet.h"

#include <sqlite3.h>

#include <QFile>

#include <benchmark/benchmark.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace mv::bench {
namespace {

constexpr int DocumentLines = 1000;

// The goods table object, read whole, unfiltered.
DataSet &goods() {
    // Both statics live for the whole run, so the database and table object are shared by every
    // benchmark in this file; the table is reopened only if it is no longer active.
    static std::unique_ptr<Database> db = openGenerated();
    static DataSet table(u"ADOTMat"_s);
    if (!table.isActive()) {
        table.setDatabase(db.get());
        table.setTableName(u"Mat"_s);
        table.setSort(u"DateDoc"_s);
        table.open();
    }
    return table;
}

// An in-memory lines table with the data fields and the sum of the
// document lines.
std::unique_ptr<DataSet> linesTable() {
    auto lines = std::make_unique<DataSet>(u"MemRealDoc"_s);
    lines->setFieldDefs({
        FieldDef::data(u"Name"_s, FieldType::Text, 150),
        FieldDef::data(u"EdIzm"_s, FieldType::Text, 10),
        FieldDef::data(u"KolVo"_s, FieldType::Money),
        FieldDef::data(u"Price"_s, FieldType::Money),
        FieldDef::data(u"ID"_s, FieldType::Long),
        FieldDef::data(u"IDGroup"_s, FieldType::Long),
        FieldDef::data(u"Proizved"_s, FieldType::Text, 50),
        FieldDef::calculated(u"Summa"_s, FieldType::Money),
    });
    // The handler fills the calculated Summa from the KolVo and Price of the same record.
    lines->setCalcFieldsHandler([](CalcRecord &r) {
        r.setValue(u"Summa"_s, Value(r.value(u"KolVo"_s).toMoney() * r.value(u"Price"_s).toMoney()));
    });
    lines->open();
    return lines;
}

// The plain copy: the seven values of every goods row into a vector.
void BM_PlainLoop_CopyGoodsValues(benchmark::State &state) {
    DataSet &table = goods();
    const QStringList names{u"IDGroup"_s, u"ID"_s, u"Name"_s, u"EdIzm"_s, u"Price"_s, u"Proizved"_s};
    std::vector<int> fields;
    for (const QString &n : names)
        fields.push_back(table.fieldIndex(n));
    // The field indexes are looked up once outside the timed loop, so each iteration measures only
    // the reads and copies.
    for (auto _ : state) {
        std::vector<std::vector<Value>> rows;
        rows.reserve(static_cast<std::size_t>(table.recordCount()));
        for (int row = 0; row < table.recordCount(); ++row) {
            std::vector<Value> values;
            // One slot more than the field count leaves room for the empty Money value appended
            // after the six copied fields, giving seven values per row.
            values.reserve(fields.size() + 1);
            for (const int f : fields)
                values.push_back(table.valueAt(row, f));
            values.emplace_back(Money());
            rows.push_back(std::move(values));
        }
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_PlainLoop_CopyGoodsValues)->Unit(benchmark::kMillisecond);

// "Поместить ВСЕ выбранные позиции ->" over 100 000 goods rows.
void BM_AppendAll_DocumentLines(benchmark::State &state) {
    DataSet &table = goods();
    // Holds every row number from 0 to recordCount() - 1, so every goods row counts as selected.
    std::vector<int> rows(static_cast<std::size_t>(table.recordCount()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int>(i);
    for (auto _ : state) {
        // Building the lines table and destroying it are paused, so only appendRealDocLines is
        // timed.
        state.PauseTiming();
        auto lines = linesTable();
        state.ResumeTiming();
        appendRealDocLines(*lines, table, rows);
        benchmark::DoNotOptimize(lines->recordCount());
        state.PauseTiming();
        lines.reset();
        state.ResumeTiming();
    }
    state.SetLabel("vs:BM_PlainLoop_CopyGoodsValues");
}
BENCHMARK(BM_AppendAll_DocumentLines)->Unit(benchmark::kMillisecond);

// The first 1 000 goods rows as lines of quantity 1.
std::vector<RealDocLine> document() {
    DataSet &table = goods();
    std::vector<RealDocLine> lines;
    const int id = table.fieldIndex(u"ID"_s), name = table.fieldIndex(u"Name"_s);
    // Stops at whichever comes first, DocumentLines or the table's end: a table of 10 rows gives
    // 10 lines.
    for (int row = 0; row < DocumentLines && row < table.recordCount(); ++row) {
        RealDocLine l;
        l.id = table.valueAt(row, id).toInt();
        l.name = table.valueAt(row, name).toString();
        l.unit = u"шт"_s;
        l.quantity = Money::fromUnits(1);
        l.price = Money::fromUnits(100);
        l.vin = u"XTA21099012345678"_s;
        lines.push_back(l);
    }
    return lines;
}

// The same number of bare statements on the engine's raw C API: one UPDATE
// and one INSERT per line, prepared once, in one transaction.
void BM_Raw_PostStatements(benchmark::State &state) {
    const std::vector<RealDocLine> lines = document();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(generatedDatabase()).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK)
        throw std::runtime_error("raw open failed");
    // The database is keyed before any statement is prepared, because the prepare calls that
    // follow read the schema.
    const QByteArray key = QString::fromUtf16(Password).toUtf8();
    sqlite3_key(db, key.constData(), static_cast<int>(key.size()));
    sqlite3_stmt *update = nullptr;
    sqlite3_stmt *insert = nullptr;
    // Both statements are prepared once, outside the loop; each iteration only binds, steps and
    // resets them.
    sqlite3_prepare_v2(db, "UPDATE Mat SET KolVo=round(KolVo)-? WHERE ID=?", -1, &update, nullptr);
    sqlite3_prepare_v2(
        db,
        "INSERT INTO Mat (IDPodrazdOutput, IDPodrazd, DateDoc, IDGroup, Name, EdIzm, Proizved, "
        "KolVo, Price, PriceDol, PriceEURO, PriceYena, Position, MarkaAuto, NoDvig, NoShaccy, "
        "NoKuzov, Rama, Color, YearCreate, VIN) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        -1, &insert, nullptr);
    if (!update || !insert)
        throw std::runtime_error("raw prepare failed");
    for (auto _ : state) {
        // One explicit transaction per iteration makes the 2 000 statements commit together rather
        // than one at a time. Each committed iteration adds 1 000 rows to Mat and lowers KolVo by
        // 1 for the same 1 000 IDs.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const RealDocLine &l : lines) {
            sqlite3_bind_int64(update, 1, 1);
            sqlite3_bind_int64(update, 2, l.id);
            sqlite3_step(update);
            // Reset lets the same statement run again, and its bindings are kept until they are
            // bound anew.
            sqlite3_reset(update);
            const QByteArray name = l.name.toUtf8(), unit = l.unit.toUtf8(), vin = l.vin.toUtf8();
            sqlite3_bind_int64(insert, 1, 1);
            sqlite3_bind_int64(insert, 2, 2);
            sqlite3_bind_text(insert, 3, "2025-03-01 00:00:00", -1, SQLITE_STATIC);
            sqlite3_bind_int64(insert, 4, l.group);
            // SQLITE_TRANSIENT makes SQLite copy the text, because these byte arrays are destroyed
            // at the end of the loop body. The literal strings elsewhere last for the whole
            // program, so SQLITE_STATIC suffices for them.
            sqlite3_bind_text(insert, 5, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 6, unit.constData(), static_cast<int>(unit.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 7, "", 0, SQLITE_STATIC);
            sqlite3_bind_double(insert, 8, 1);
            sqlite3_bind_double(insert, 9, 100);
            // Parameters 10 to 12 are PriceDol, PriceEURO and PriceYena.
            for (int p = 10; p <= 12; ++p)
                sqlite3_bind_double(insert, p, 0);
            // Parameters 13 to 20 are Position to YearCreate.
            for (int p = 13; p <= 20; ++p)
                sqlite3_bind_text(insert, p, "", 0, SQLITE_STATIC);
            sqlite3_bind_text(insert, 21, vin.constData(), static_cast<int>(vin.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(update);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}
BENCHMARK(BM_Raw_PostStatements)->Unit(benchmark::kMillisecond);

// Posting a document of 1 000 lines through the storage layer.
void BM_Post_Document(benchmark::State &state) {
    const std::vector<RealDocLine> lines = document();
    std::unique_ptr<Database> db = openGenerated();
    // A receiving department that exists.
    const ResultSet department = db->insertRow(u"SprPodrazd"_s, {{u"NamePodrazd"_s, Value(u"Продажи"_s)}});
    // The new department's ID is read from the IDPodrazd column of the first row that insertRow
    // returns. The row is inserted once, before the loop, so every iteration posts to the same
    // department.
    const std::int64_t to =
        department.rows.at(0).at(static_cast<std::size_t>(department.columnIndex(u"IDPodrazd"_s))).toInt();
    for (auto _ : state)
        postRealDoc(*db, lines, {1, to, QDate(2025, 3, 1)});
    state.SetLabel("vs:BM_Raw_PostStatements");
}
BENCHMARK(BM_Post_Document)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mv::bench
