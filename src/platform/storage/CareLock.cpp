/*
 * Construction asks the database for its care lock, with the operation's name and whether the
 * operation needs the database to itself; destruction releases the lock.
 */
#include "platform/storage/CareLock.h"

#include "platform/storage/Database.h"

using namespace Qt::StringLiterals;

namespace mv {

QString careOperationText(CareOperation operation) {
    switch (operation) {
    case CareOperation::Backup:
        return u"Сохранение базы данных"_s;
    case CareOperation::Restore:
        return u"Восстановление базы данных"_s;
    case CareOperation::Upgrade:
        return u"Обновление базы данных"_s;
    case CareOperation::Compaction:
        // Compaction leaves the switch and takes the final return, as would an out-of-range enum
        // value.
        break;
    }
    return u"Сжатие базы данных"_s;
}

bool careNeedsDatabaseAlone(CareOperation operation) {
    return operation == CareOperation::Restore || operation == CareOperation::Upgrade;
}

CareLock::CareLock(Database &db, CareOperation operation) : db_(db) {
    db_.takeCareLock(careOperationText(operation), careNeedsDatabaseAlone(operation));
}

CareLock::~CareLock() {
    db_.releaseCareLock();
}

} // namespace mv
