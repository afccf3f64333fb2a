// Care of a database shared on a PostgreSQL server. Two session-level
// advisory locks of the server, both under the program's own first key:
//  - the care lock (the key pair CareKey, CareLockKey), held exclusively
//    by the one workstation running a backup, restore, upgrade or
//    compaction;
//  - the presence lock (the 64-bit key CareKey:schema oid), held shared by
//    every session that has the database open, and exclusively by a
//    restore or an upgrade. A database is the schema the tables live in:
//    workstations on other schemas of the same server database are no
//    concern of it.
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

// The program's first key ("MV") and the second key of the care lock.
#define CARE_KEY "19798"
#define CARE_LOCK_KEY "1"

// The presence lock's key for the current schema; the server shows it in
// pg_locks as classid CareKey, objid the schema's oid, objsubid 1.
#define PRESENCE_KEY                                                                                         \
    "((" CARE_KEY "::bigint << 32) | (SELECT n.oid::bigint FROM pg_catalog.pg_namespace n "                  \
    "WHERE n.nspname = current_schema()))"

// Sessions of this server database whose advisory lock matches `lockCondition`
// (on pg_locks l), this session left out: where from and as which user.
#define SESSIONS_HOLDING(lockCondition)                                                                      \
    "SELECT a.client_hostname, host(a.client_addr), a.client_port, a.usename "                               \
    "FROM pg_catalog.pg_locks l JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid "                        \
    "WHERE l.locktype = 'advisory' AND l.granted AND l.pid <> pg_backend_pid() "                             \
    "AND l.database = (SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = current_database()) "    \
    "AND l.classid = " CARE_KEY " AND " lockCondition " ORDER BY a.backend_start, a.pid"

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
    Result res = run("SELECT pg_try_advisory_lock_shared(" PRESENCE_KEY ")");
    if (!yes(res.get()))
        throw DatabaseError(DatabaseError::Kind::Locked,
                            u"База данных сейчас недоступна: на другом рабочем месте идет ее восстановление "
                            u"или обновление. Повторите, когда оно закончится."_s);
}

void PostgresDatabase::takeCareLock(const QString &operation, bool alone) {
    Result care = run("SELECT pg_try_advisory_lock(" CARE_KEY ", " CARE_LOCK_KEY ")");
    if (!yes(care.get())) {
        Result holder = run(SESSIONS_HOLDING("l.objid = " CARE_LOCK_KEY " AND l.objsubid = 2"));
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
            Result presence = run("SELECT pg_try_advisory_lock(" PRESENCE_KEY ")");
            isAlone = yes(presence.get());
            if (!isAlone)
                others = otherWorkstations();
        } catch (...) {
            run("SELECT pg_advisory_unlock(" CARE_KEY ", " CARE_LOCK_KEY ")");
            throw;
        }
        if (!isAlone) {
            run("SELECT pg_advisory_unlock(" CARE_KEY ", " CARE_LOCK_KEY ")");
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
            run("SELECT pg_advisory_unlock(" PRESENCE_KEY ")");
        run("SELECT pg_advisory_unlock(" CARE_KEY ", " CARE_LOCK_KEY ")");
    } catch (const DatabaseError &) { // a lost connection has let the locks go with it
    }
}

std::vector<QString> PostgresDatabase::otherWorkstations() {
    Result res = run(SESSIONS_HOLDING("l.objid = (SELECT n.oid FROM pg_catalog.pg_namespace n "
                                      "WHERE n.nspname = current_schema()) AND l.objsubid = 1"));
    return workstations(res.get());
}

} // namespace mv
