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
// Heap bytes this process has allocated and not freed.
std::int64_t heapBytes();
// The most this process has held resident since the last reset, in bytes.
std::int64_t peakResidentBytes();
void resetPeakResident();

// The average size of one row of `table` as the file stores it: the record
// header (one byte per column and its length) and the values in the
// engine's own encoding (variable-length integers, 8-byte floats, UTF-8).
double storedRowBytes(const QString &path, const char *table);

// A program folder at `folder` whose data folder holds the generated database.
void makeProgramFolder(const QString &folder);
// Opens the data module and the document register over the generated
// database the way start-up and the main window's command do, printing the
// process's peak resident memory after each.
void printRegisterPeak();

} // namespace mv::bench
