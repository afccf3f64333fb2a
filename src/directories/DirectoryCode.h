#pragma once

#include <QString>

#include <cstdint>

namespace mv {

class Database;

// The code of a new directory entry: the `MaxKod` column of `maxQuery`
// (a "SELECT Max(...) as MaxKod FROM ..." statement) plus one; 1 when the
// table is empty. Database errors, and a missing database (null), are
// raised to the caller.
std::int64_t NextDirectoryCode(Database *db, const QString &maxQuery);

// The maximum queries of the directories that number their entries.
namespace DirectoryMaxQuery {
inline const QString Model = QStringLiteral("SELECT Max(KodModel) as MaxKod FROM SprModel");
// The manufacturer's code, which its directory shows and documents refer
// to; its identity is given by the database and shown nowhere.
inline const QString CreatorKod = QStringLiteral("SELECT Max(KodCreator) as MaxKod FROM SprCreator");
inline const QString Group = QStringLiteral("SELECT Max(IDGroup) as MaxKod FROM SprGroup");
} // namespace DirectoryMaxQuery

} // namespace mv
