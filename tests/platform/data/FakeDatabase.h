#pragma once

#include "platform/storage/Database.h"

#include <map>

namespace mv::test {

// A Database kept in memory for data-set tests that must not depend on a
// real engine: tables with an AutoNumber first column, text length checks,
// a log of the values each write received, and a switch that makes the
// next write fail.
class FakeDatabase : public Database {
public:
    struct Table {
        TableDef def;
        std::map<std::int64_t, std::vector<Value>> rows; // by locator
        std::int64_t nextId = 1;
    };

    QString engineName() const override { return QStringLiteral("fake"); }
    QString target() const override { return QStringLiteral("memory"); }

    void addTable(const TableDef &def) { tables_[def.name.toCaseFolded()].def = def; }
    // Stores a row directly (as another program would); returns its locator.
    std::int64_t seed(const QString &table, std::vector<Value> values);

    ResultSet query(const QString &jetSql, const Params &params = {}) override;
    std::int64_t execute(const QString &, const Params & = {}) override { return 0; }
    std::vector<QString> userTables() override;
    TableDef tableDef(const QString &table) override { return tableRef(table).def; }
    void createTable(const TableDef &def) override { addTable(def); }
    ResultSet readTable(const QString &table) override;
    ResultSet insertRow(const QString &table, const RowValues &values) override;
    ResultSet updateRow(const QString &table, const Value &locator, const RowValues &values) override;
    void deleteRow(const QString &table, const Value &locator) override;
    void begin() override {}
    void commit() override {}
    void rollback() override {}
    bool inTransaction() const override { return false; }

    // What the last write received, and the statement and parameters of
    // the last query.
    RowValues lastWrite;
    QString lastSql;
    Params lastParams;
    ResultSet nextQueryResult;
    bool failNextWrite = false;
    int reads = 0;

private:
    Table &tableRef(const QString &name);
    void apply(Table &t, std::vector<Value> &row, const RowValues &values);
    ResultSet one(const Table &t, std::int64_t locator) const;

    std::map<QString, Table> tables_;
};

} // namespace mv::test
