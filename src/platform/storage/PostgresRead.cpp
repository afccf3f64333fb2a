// Reading whole tables and query results from the server a batch at a time:
// a cursor hands out a few hundred rows per round trip, and each row is
// packed by the reader before the next batch arrives, so that a table is
// never held twice (once as the server's answer, once packed).
#include "platform/storage/PostgresValues.h"

#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace mv {

using namespace pg;

namespace {

// Rows per round trip: large enough that the trips cost nothing beside the
// rows, small enough that a batch of the widest table stays a few MB.
constexpr int BatchRows = 1000;

} // namespace

void PostgresDatabase::streamRows(const QByteArray &sql, const Bindings &bindings, int leadingLocatorColumns,
                                  const std::vector<QString> &aliases, RowSink &sink) {
    refuseWhileLost();
    // A cursor lives in a transaction: the read has one of its own unless
    // the caller's is open (a snapshot read, a write in progress).
    const bool ownTransaction = !inTransaction();
    const QByteArray cursor = "mv_read_" + QByteArray::number(++cursors_);
    if (ownTransaction)
        run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    try {
        run("DECLARE " + cursor + " NO SCROLL CURSOR FOR " + sql, bindings);
        const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(BatchRows) + " FROM " + cursor;
        std::optional<ResultLayout> described;
        for (;;) {
            Result batch = run(fetch);
            if (!described) {
                described = layout(batch.get(), leadingLocatorColumns, aliases);
                sink.columns(described->columns);
            }
            feedRows(batch.get(), *described, sink);
            if (PQntuples(batch.get()) < BatchRows)
                break;
        }
        run("CLOSE " + cursor);
        if (ownTransaction)
            run("COMMIT");
        sink.finish(described->columns);
    } catch (...) {
        // A reader that gave up, or a failed statement: the cursor goes with
        // the transaction, or is closed where the caller's goes on.
        try {
            if (ownTransaction)
                rollback();
            else if (!lost_ && PQtransactionStatus(conn_) == PQTRANS_INTRANS)
                run("CLOSE " + cursor);
        } catch (const DatabaseError &) { // the first failure is the one to report
        }
        throw;
    }
}

void PostgresDatabase::readTableInto(const QString &table, RowSink &sink) {
    streamRows(tableSelect(table), Bindings(), 2, {}, sink);
}

} // namespace mv
