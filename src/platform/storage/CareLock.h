#pragma once

// Care operations on a database several workstations share: backup,
// restore, schema upgrade and compaction run one at a time, and restore and
// upgrade only while no other workstation has the database open.

#include <QString>

namespace mv {

class Database;

enum class CareOperation { Backup, Restore, Upgrade, Compaction };

// Holds the database's care lock for one operation, from construction to
// destruction. Construction throws DatabaseError(Locked) when another
// workstation runs a care operation, and for a restore or an upgrade also
// when other workstations have the database open (naming them); nothing
// stays locked then. On the file engine it does nothing: the file lock
// guards the file there.
class CareLock {
public:
    CareLock(Database &db, CareOperation operation);
    ~CareLock();
    CareLock(const CareLock &) = delete;
    CareLock &operator=(const CareLock &) = delete;

private:
    Database &db_;
};

// The operation as the start of a sentence ("Восстановление базы данных").
QString careOperationText(CareOperation operation);
// Whether the operation needs the database to itself.
bool careNeedsDatabaseAlone(CareOperation operation);

} // namespace mv
