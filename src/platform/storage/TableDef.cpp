#include "platform/storage/TableDef.h"

namespace mv {

const ColumnDef *TableDef::column(const QString &columnName) const {
    for (const ColumnDef &c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

NameRegistry::NameRegistry(const std::vector<TableDef> &tables) {
    for (const TableDef &t : tables) {
        add(t.name);
        for (const ColumnDef &c : t.columns)
            add(c.name);
    }
}

void NameRegistry::add(const QString &canonicalName) {
    const QString folded = canonicalName.toCaseFolded();
    auto it = byFolded_.find(folded);
    if (it == byFolded_.end())
        byFolded_.insert(folded, canonicalName);
    else if (it->compare(canonicalName) != 0 && !spellings_.contains(canonicalName))
        spellings_.insert(canonicalName);
}

QString NameRegistry::canonical(const QString &name) const {
    // Names that differ only in case in different tables ("KodReg",
    // "KodREG") keep their own spelling when the engine hands it back as is.
    if (spellings_.contains(name))
        return name;
    return byFolded_.value(name.toCaseFolded(), name);
}

} // namespace mv
