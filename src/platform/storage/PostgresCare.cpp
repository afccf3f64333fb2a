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

#include <QCoreApplication>
#include <QStringList>
#include <QSysInfo>

#include <algorithm>

#include <pwd.h>
#include <unistd.h>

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
    "SELECT a.client_hostname, host(a.client_addr), a.client_port, a.usename, a.application_name "           \
    "FROM pg_catalog.pg_locks l JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid "                        \
    "WHERE l.locktype = 'advisory' AND l.granted AND l.pid <> pg_backend_pid() "                             \
    "AND l.database = (SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = current_database()) "    \
    "AND l.classid = " first " AND l.objid = " CURRENT_SCHEMA " AND l.objsubid = 1 "                         \
    "ORDER BY a.backend_start, a.pid"

QString cell(pg_result *res, int row, int column) {
    return PQgetisnull(res, row, column) ? QString() : QString::fromUtf8(PQgetvalue(res, row, column));
}

// Session names: "mv:" then the program, process, user and computer, each
// after a colon (none of them holds one). The server keeps printable ASCII
// only, and at most 63 bytes: the computer's name comes last, to be cut.
const QString SessionMark = u"mv"_s;

QString asciiOnly(QString text) {
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e || c == u':')
            c = u'_';
    }
    return text;
}

QString osUser() {
    if (const passwd *pw = getpwuid(geteuid()); pw != nullptr && pw->pw_name != nullptr)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// The session as a user reads it: the program, computer, user and process
// where it names them, then how it reached the server and as which role.
QString sessionText(pg_result *res, int r) {
    QString where = cell(res, r, 0);
    if (where.isEmpty())
        where = cell(res, r, 1);
    where = !where.isEmpty()             ? u"адрес %1"_s.arg(where)
            : cell(res, r, 2) == u"-1"_s ? u"локальное подключение к серверу"_s
                                         : u"адрес неизвестен"_s;
    const QString role = cell(res, r, 3);
    const QString connection = u"%1, роль сервера %2"_s.arg(where, role.isEmpty() ? u"неизвестна"_s : role);
    const QString name = cell(res, r, 4);
    const QStringList parts = name.split(u':');
    if (parts.size() == 5 && parts[0] == SessionMark)
        return u"%1 на компьютере %2 (пользователь %3, процесс %4; %5)"_s.arg(
            parts[1], parts[4].isEmpty() ? u"?"_s : parts[4], parts[2], parts[3], connection);
    if (!name.isEmpty())
        return u"программа «%1» (%2)"_s.arg(name, connection);
    return u"неизвестная программа (%1)"_s.arg(connection);
}

// One text per workstation, in the order they connected, each once.
std::vector<QString> workstations(pg_result *res) {
    std::vector<QString> out;
    for (int r = 0; r < PQntuples(res); ++r) {
        const QString text = sessionText(res, r);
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

namespace pg {

QByteArray sessionName() {
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty())
        program = u"Morvalis"_s;
    const QString name = QStringList{SessionMark, asciiOnly(program), asciiOnly(osUser()),
                                     QString::number(QCoreApplication::applicationPid()),
                                     asciiOnly(QSysInfo::machineHostName())}
                             .join(u':');
    return name.toLatin1().left(63);
}

} // namespace pg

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
