/*
 * Cancels a pending insert or edit only at end of data, past a non-empty set's last record, and
 * reports whether it did.
 */
#include "platform/data/DataChangeGuard.h"

#include "platform/data/DataSet.h"

namespace mv {

bool cancelBlankRowAtEnd(DataSet &dataSet) {
    if (dataSet.state() != DataSetState::Edit && dataSet.state() != DataSetState::Insert)
        return false;
    if (!dataSet.eof() || dataSet.recordCount() == 0 || dataSet.recNo() == dataSet.recordCount())
        return false;
    dataSet.cancel();
    return true;
}

} // namespace mv
