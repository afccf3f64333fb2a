#pragma once

#include "platform/storage/Database.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace mv::bench {

constexpr int Rows = 100000;
inline constexpr auto Password = u"bench-password";

// A current-version encrypted database with `Rows` generated documents and
// `Rows` generated goods rows, made once per run in a temporary folder.
const QString &generatedDatabase();

// Opens the generated database through our storage layer.
std::unique_ptr<Database> openGenerated();

// Reads every row of `table` through the engine's raw C API (keying, one
// prepared statement, one accessor call per cell) and returns a checksum.
std::int64_t rawRead(const QString &path, const char *table);

// Resident memory of this process right now, in bytes.
std::int64_t residentBytes();

} // namespace mv::bench
