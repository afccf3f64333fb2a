#pragma once

#include "platform/values/Value.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

namespace mv {

// One column of a stored table or of a result: its name, type and, for
// text, its maximum length in characters (0 for other types).
struct ColumnDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;

    bool operator==(const ColumnDef &) const = default;
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;

    const ColumnDef *column(const QString &columnName) const; // case-insensitive

    bool operator==(const TableDef &) const = default;
};

// Maps names coming back from an engine (which may fold case) to the
// canonical spelling of the application's schema. Names it does not know
// are returned unchanged.
class NameRegistry {
public:
    NameRegistry() = default;
    explicit NameRegistry(const std::vector<TableDef> &tables);
    void add(const QString &canonicalName);
    QString canonical(const QString &name) const;

private:
    QHash<QString, QString> byFolded_;
    QSet<QString> spellings_; // further spellings of a folded name, kept as written
};

} // namespace mv
