#pragma once

#include "platform/values/Error.h"

#include <QString>

#include <functional>

namespace mv {

// A compaction that did not happen; the database file is as it was.
class CompactError : public Error {
public:
    enum class Kind {
        NotFound,    // no such database file
        InUse,       // another program holds the database
        NotWritable, // the folder does not take new files
        Damaged,     // not a database, wrong password or a failed integrity check
        NoSpace,     // the disk (or the file-size limit) is full
        Failed,      // anything else: a failed write, sync, check or rename
    };
    CompactError(Kind kind, const QString &userMessage, const QString &detail = {});
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// The points a compaction passes, in order; an observer may stop it at any of
// them by throwing.
enum class CompactStep {
    Locked,    // the database lock is ours
    Exported,  // the compacted copy is written and synced
    Checked,   // the copy passed its checks
    Replacing, // right before the copy takes the database's name
};

struct CompactResult {
    QString path;          // the database file, under the name it had
    qint64 sizeBefore = 0; // bytes
    qint64 sizeAfter = 0;
};

struct CompactOptions {
    // How long to wait for a program that is still ending to let go of the
    // database lock.
    int lockTimeoutMs = 10000;
    std::function<void(CompactStep)> onStep;
};

// Finds `name` in `folder` without regard to letter case and ignoring
// trailing blanks ("morvalis.mde " finds "Morvalis.mde"); a name with a
// folder part is looked up in that folder, a relative one in `folder`.
// Returns the path of the file found, or the path as given when none is.
QString resolveDatabaseName(const QString &folder, const QString &name);

// Compacts the encrypted database file at `path` in place: writes a
// compacted copy keyed with the same password into "mdbXXXX.tmp" beside it
// (user_version included), syncs it, checks it (integrity, the same tables
// with the same row counts) and only then puts it in place of the source by
// an atomic rename. The database lock is held throughout, so a running
// program keeps its database. Temporary files that a compactor killed
// half-way left in the folder are removed first. Throws CompactError; after a failure the
// source file is untouched and the temporary file is removed.
CompactResult compactDatabaseFile(const QString &path, const QString &password,
                                  const CompactOptions &options = {});

} // namespace mv
