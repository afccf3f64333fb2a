#pragma once

#include <cstdint>

namespace mv {

class Database;

struct CopyResult {
    int tables = 0;
    std::int64_t rows = 0;
};

enum class CopyTarget {
    Empty,           // the target must hold none of the source's tables
    ReplaceSameNames // a target table named like a source table is dropped first
};

// Copies every table of `source` (definition and rows, counters included)
// into `target`, between any two engines. The source is read in one
// consistent snapshot; the target is written in one transaction, so it
// receives all of the copy or, on any error, nothing. Names come out as
// `source` spells them: give it the names registry first. Throws
// DatabaseError (AlreadyExists when the target holds a table of the source
// and `mode` is Empty).
CopyResult copyDatabase(Database &source, Database &target, CopyTarget mode = CopyTarget::Empty);

} // namespace mv
