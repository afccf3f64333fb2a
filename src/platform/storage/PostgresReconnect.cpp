// A connection the server dropped (a restart, a network break, a backend
// terminated): found by the statement that fails on it, refused quietly
// afterwards, and opened again by reconnect() with the session restored.
#include "platform/storage/DatabaseFaults.h"
#include "platform/storage/PostgresValues.h"

#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace mv {

void PostgresDatabase::refuseWhileLost() {
    if (!lost_)
        return;
    DatabaseError error = faultError(CommonFault::ConnectionLost, target_, u"no connection to the server"_s);
    if (lossTold_)
        error.markReported();
    lossTold_ = true;
    throw error;
}

DatabaseError PostgresDatabase::connectionLostError(const QString &engineText, bool toUser) {
    const bool first = !lost_;
    lost_ = true;
    // The table layouts are read again on the new connection: the schema
    // may have changed meanwhile.
    forgetSchema();
    DatabaseError error = faultError(CommonFault::ConnectionLost, target_, engineText);
    if (lossTold_)
        error.markReported();
    lossTold_ = lossTold_ || toUser;
    if (first && connectionLostHandler_)
        connectionLostHandler_();
    return error;
}

void PostgresDatabase::reconnect() {
    // The same parameters as the first connection, password included: libpq
    // keeps them in the connection object.
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) {
        lost_ = true;
        throw faultError(CommonFault::ConnectionLost, target_,
                         QString::fromUtf8(PQerrorMessage(conn_)).simplified())
            .markReported();
    }
    lost_ = false;
    lossTold_ = false;
    // Advisory locks belong to a session: the old one took its locks with it.
    careLocks_.clear();
    try {
        setUpSession();
        prepareSession();
    } catch (const DatabaseError &) {
        // Lost again at once, or a session the server refuses: not restored.
        lost_ = true;
        throw;
    }
    // The session is restored; the channels a change feed listens to are
    // listened to again before anything is re-read, so no write is missed.
    relisten();
}

} // namespace mv
