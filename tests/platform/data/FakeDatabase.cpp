/*
 * Stands in for a real database engine with in-memory tables, for tests that check data handling.
 * Tables are keyed by case-folded name and store rows in a map from locator to values, so reads
 * return rows in locator order. `insertRow` and `updateRow` go through `apply`, which checks
 * column names, AutoNumber columns and text lengths before anything is stored. `insertRow`,
 * `updateRow` and `deleteRow` first check the one-shot `failNextWrite` switch. `query` only
 * records its SQL and parameters and returns the canned `nextQueryResult`.
 */
#include "FakeDatabase.h"

using namespace Qt::StringLiterals;

namespace mv::test {

// Looks the table up by its case-folded name, matching how `addTable` stores it, so "Goods" and
// "goods" reach the same table.
FakeDatabase::Table &FakeDatabase::tableRef(const QString &name) {
    const auto it = tables_.find(name.toCaseFolded());
    if (it == tables_.end())
        throw DatabaseError(DatabaseError::Kind::NotFound, u"Нет таблицы %1"_s.arg(name));
    return it->second;
}

std::int64_t FakeDatabase::seed(const QString &table, std::vector<Value> values) {
    Table &t = tableRef(table);
    // The locator is taken before the row is stored: with `nextId` at 1, this call returns 1 and
    // leaves `nextId` at 2.
    const std::int64_t id = t.nextId++;
    // Pads short rows with default values and cuts long ones, so every stored row has exactly one
    // value per column.
    values.resize(t.def.columns.size());
    for (std::size_t i = 0; i < t.def.columns.size(); ++i) {
        // Any value given for an AutoNumber column is replaced by the new locator.
        if (t.def.columns[i].type == FieldType::AutoNumber)
            values[i] = Value(id);
    }
    t.rows[id] = std::move(values);
    return id;
}

// Ignores the SQL: each call returns the same preset `nextQueryResult` until the test changes it.
ResultSet FakeDatabase::query(const QString &jetSql, const Params &params) {
    lastSql = jetSql;
    lastParams = params;
    ++reads;
    return nextQueryResult;
}

std::vector<QString> FakeDatabase::userTables() {
    std::vector<QString> out;
    for (const auto &[key, t] : tables_)
        out.push_back(t.def.name);
    return out;
}

ResultSet FakeDatabase::readTable(const QString &table) {
    ++reads;
    const Table &t = tableRef(table);
    ResultSet rs;
    rs.columns = t.def.columns;
    // `rows` is a map, so rows come out in ascending locator order, with `locators` kept parallel
    // to `rows`.
    for (const auto &[id, row] : t.rows) {
        rs.rows.push_back(row);
        rs.locators.emplace_back(id);
    }
    return rs;
}

// Checks each value in turn and throws at the first bad one, possibly after earlier values were
// already written into `row`. Callers pass a local or copied row, so a failed write leaves the
// stored table untouched.
void FakeDatabase::apply(Table &t, std::vector<Value> &row, const RowValues &values) {
    for (const auto &[name, value] : values) {
        std::size_t i = 0;
        while (i < t.def.columns.size() && t.def.columns[i].name.compare(name, Qt::CaseInsensitive) != 0)
            ++i;
        if (i == t.def.columns.size())
            throw DatabaseError(DatabaseError::Kind::General, u"Нет поля %1"_s.arg(name));
        const ColumnDef &c = t.def.columns[i];
        if (c.type == FieldType::AutoNumber)
            throw DatabaseError(DatabaseError::Kind::Constraint, u"Поле %1 не изменяется"_s.arg(name));
        // Length is counted in `QChar` units against the column's `size`.
        if (c.type == FieldType::Text && value.toString().size() > c.size)
            throw DatabaseError(DatabaseError::Kind::Constraint,
                                u"Слишком длинное значение поля %1"_s.arg(name));
        row[i] = value;
    }
}

ResultSet FakeDatabase::one(const Table &t, std::int64_t locator) const {
    ResultSet rs;
    rs.columns = t.def.columns;
    rs.rows.push_back(t.rows.at(locator));
    rs.locators.emplace_back(locator);
    return rs;
}

ResultSet FakeDatabase::insertRow(const QString &table, const RowValues &values) {
    // Recorded before the failure check, so a test can see what a rejected write carried.
    lastWrite = values;
    if (failNextWrite) {
        failNextWrite = false;
        throw DatabaseError(DatabaseError::Kind::General, u"Запись отклонена"_s);
    }
    Table &t = tableRef(table);
    std::vector<Value> row(t.def.columns.size());
    // `apply` runs before `seed`, so a rejected insert uses up no locator.
    apply(t, row, values);
    const std::int64_t id = seed(table, row);
    return one(t, id);
}

ResultSet FakeDatabase::updateRow(const QString &table, const Value &locator, const RowValues &values) {
    lastWrite = values;
    if (failNextWrite) {
        failNextWrite = false;
        throw DatabaseError(DatabaseError::Kind::General, u"Запись отклонена"_s);
    }
    Table &t = tableRef(table);
    auto it = t.rows.find(locator.toInt());
    if (it == t.rows.end())
        throw DatabaseError(DatabaseError::Kind::NotFound, u"Строка удалена"_s);
    // Works on a copy so that a constraint error from `apply` leaves the stored row as it was.
    std::vector<Value> row = it->second;
    apply(t, row, values);
    it->second = row;
    return one(t, locator.toInt());
}

void FakeDatabase::deleteRow(const QString &table, const Value &locator) {
    if (failNextWrite) {
        failNextWrite = false;
        throw DatabaseError(DatabaseError::Kind::General, u"Удаление отклонено"_s);
    }
    // Erasing a locator that is not there does nothing. Unlike inserts and updates, a delete
    // leaves `lastWrite` untouched.
    tableRef(table).rows.erase(locator.toInt());
}

} // namespace mv::test
