// Care of a database shared on a PostgreSQL server, through two
// session-level advisory locks of the server, each keyed by one of the
// program's first keys and the oid of the schema the tables live in (the
// database: workstations on other schemas of the same server database work
// with other databases and are no concern of it):
//  - the care lock, held by the one workstation running a backup, restore,
//    upgrade or compaction;
//  - the presence lock, held shared by every session that has the database
//    open, and exclusively by a restore or an upgrade.
// The server lets both go when the session ends, so a workstation that
// breaks off leaves nothing locked.

#include "platform/storage/PostgresDatabase.h"
#include "platform/storage/PostgresValues.h"

#include <QStringList>

#include <algorithm>

#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The program's first keys ("MV" and the next).
#define PRESENCE_KEY "19798"
#define CARE_KEY "19799"

#define CURRENT_SCHEMA "(SELECT n.oid FROM pg_catalog.pg_namespace n WHERE n.nspname = current_schema())"

// The 64-bit key of a lock on the current schema; the server shows it in
// pg_locks as classid `first`, objid the schema's oid, objsubid 1.
#define SCHEMA_LOCK(first) "((" first "::bigint << 32) | " CURRENT_SCHEMA "::bigint)"

// The sessions of this server database holding the lock `first` on the
// current schema, this session left out: where from and as which user.
#define SESSIONS_HOLDING(first)                                                                              \
    "SELECT a.client_hostname, host(a.client_addr), a.client_port, a.usename "                               \
    "FROM pg_catalog.pg_locks l JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid "                        \
    "WHERE l.locktype = 'advisory' AND l.granted AND l.pid <> pg_backend_pid() "                             \
    "AND l.database = (SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = current_database()) "    \
    "AND l.classid = " first " AND l.objid = " CURRENT_SCHEMA " AND l.objsubid = 1 "                         \
    "ORDER BY a.backend_start, a.pid"

QString cell(pg_result *res, int row, int column) {
    return PQgetisnull(res, row, column) ? QString() : QString::fromUtf8(PQgetvalue(res, row, column));
}

// One text per workstation, in the order they connected, each once.
std::vector<QString> workstations(pg_result *res) {
    std::vector<QString> out;
    for (int r = 0; r < PQntuples(res); ++r) {
        QString where = cell(res, r, 0);
        if (where.isEmpty())
            where = cell(res, r, 1);
        if (where.isEmpty())
            where = cell(res, r, 2) == u"-1" ? u"сам сервер (локальное подключение)"_s
                                             : u"компьютер неизвестен"_s;
        QString user = cell(res, r, 3);
        const QString text = u"%1, пользователь %2"_s.arg(where, user.isEmpty() ? u"неизвестен"_s : user);
        if (std::find(out.begin(), out.end(), text) == out.end())
            out.push_back(text);
    }
    return out;
}

QString joined(const std::vector<QString> &texts) {
    QStringList list;
    for (const QString &text : texts)
        list << text;
    return list.join(u"; "_s);
}

bool yes(pg_result *res) {
    return PQntuples(res) > 0 && PQgetvalue(res, 0, 0)[0] == 't';
}

} // namespace

void PostgresDatabase::announcePresence() {
    Result res = run("SELECT pg_try_advisory_lock_shared(" SCHEMA_LOCK(PRESENCE_KEY) ")");
    if (!yes(res.get()))
        throw DatabaseError(DatabaseError::Kind::Locked,
                            u"База данных сейчас недоступна: на другом рабочем месте идет ее восстановление "
                            u"или обновление. Повторите, когда оно закончится."_s);
}

void PostgresDatabase::takeCareLock(const QString &operation, bool alone) {
    Result care = run("SELECT pg_try_advisory_lock(" SCHEMA_LOCK(CARE_KEY) ")");
    if (!yes(care.get())) {
        Result holder = run(SESSIONS_HOLDING(CARE_KEY));
        const std::vector<QString> holders = workstations(holder.get());
        throw DatabaseError(
            DatabaseError::Kind::Locked,
            u"%1 невозможно: на другом рабочем месте%2 сейчас идет обслуживание базы данных "
            u"(сохранение, восстановление, обновление или сжатие). Повторите, когда оно "
            u"закончится."_s.arg(operation, holders.empty() ? QString() : u" (%1)"_s.arg(joined(holders))));
    }
    if (alone) {
        bool isAlone = false;
        std::vector<QString> others;
        try {
            Result presence = run("SELECT pg_try_advisory_lock(" SCHEMA_LOCK(PRESENCE_KEY) ")");
            isAlone = yes(presence.get());
            if (!isAlone)
                others = otherWorkstations();
        } catch (...) {
            run("SELECT pg_advisory_unlock(" SCHEMA_LOCK(CARE_KEY) ")");
            throw;
        }
        if (!isAlone) {
            run("SELECT pg_advisory_unlock(" SCHEMA_LOCK(CARE_KEY) ")");
            throw DatabaseError(
                DatabaseError::Kind::Locked,
                u"%1 невозможно: с ней работают другие рабочие места%2. Закройте на них программу и "
                u"повторите."_s.arg(operation, others.empty() ? QString() : u": "_s + joined(others)));
        }
    }
    careLocks_.push_back(alone);
}

void PostgresDatabase::releaseCareLock() {
    if (careLocks_.empty())
        return;
    const bool alone = careLocks_.back();
    careLocks_.pop_back();
    try {
        // A transaction broken by an error runs no statement until it ends;
        // it could not be committed any more anyway.
        if (PQtransactionStatus(conn_) == PQTRANS_INERROR)
            run("ROLLBACK");
        if (alone)
            run("SELECT pg_advisory_unlock(" SCHEMA_LOCK(PRESENCE_KEY) ")");
        run("SELECT pg_advisory_unlock(" SCHEMA_LOCK(CARE_KEY) ")");
    } catch (const DatabaseError &) { // a lost connection has let the locks go with it
    }
}

std::vector<QString> PostgresDatabase::otherWorkstations() {
    Result res = run(SESSIONS_HOLDING(PRESENCE_KEY));
    return workstations(res.get());
}

} // namespace mv
