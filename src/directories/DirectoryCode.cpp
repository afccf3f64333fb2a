#include "directories/DirectoryCode.h"

#include "platform/data/DataSet.h"

using namespace Qt::StringLiterals;

namespace mv {

std::int64_t NextDirectoryCode(Database *db, const QString &maxQuery) {
    // A query object of its own, so the shared table objects keep their place.
    DataSet query(u"ADOQMaxKod"_s);
    query.setDatabase(db);
    query.setSql(maxQuery);
    query.open();
    const Value max = query.isEmpty() ? Value() : query.value(u"MaxKod"_s);
    query.close();
    return (max.isNull() ? 0 : max.toInt()) + 1;
}

} // namespace mv
