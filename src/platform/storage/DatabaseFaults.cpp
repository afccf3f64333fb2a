// The faults both engines name alike, found by the engine's code and, where
// the code alone does not tell, by words of its message.
#include "platform/storage/DatabaseFaults.h"

#include <sqlite3.h>

#include <array>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// A rule matches when its code equals the answer's SQLSTATE, or it has no code, and its words
// appear in the message.
struct ServerRule {
    const char *sqlState; // nullptr: any code, the words decide
    const char *words;    // nullptr: the code alone decides; parts split by '*' appear in order
    CommonFault fault;
};

// First match wins. The client library reports a failed connection without
// a code, so its messages are matched by their words.
constexpr std::array serverRules{
    ServerRule{"28P01", nullptr, CommonFault::LoginRefused},      // password authentication failed
    ServerRule{"28000", nullptr, CommonFault::LoginRefused},      // no pg_hba entry, role may not log in
    ServerRule{"57P01", nullptr, CommonFault::ConnectionLost},    // terminated by administrator command
    ServerRule{"57P02", nullptr, CommonFault::ConnectionLost},    // crash of another backend
    ServerRule{"57P03", nullptr, CommonFault::ServerUnreachable}, // starting up or shutting down
    ServerRule{"08001", nullptr, CommonFault::ServerUnreachable},
    ServerRule{"08004", nullptr, CommonFault::ServerUnreachable},
    ServerRule{"08000", nullptr, CommonFault::ConnectionLost},
    ServerRule{"08003", nullptr, CommonFault::ConnectionLost},
    ServerRule{"08006", nullptr, CommonFault::ConnectionLost},
    ServerRule{"42501", nullptr, CommonFault::PermissionDenied},
    ServerRule{"42P07", nullptr, CommonFault::ObjectExists}, // table or index
    ServerRule{"42701", nullptr, CommonFault::ObjectExists}, // column
    ServerRule{"42710", nullptr, CommonFault::ObjectExists}, // constraint, collation...
    ServerRule{"42P06", nullptr, CommonFault::ObjectExists}, // schema
    ServerRule{"42723", nullptr, CommonFault::ObjectExists}, // function
    ServerRule{"55P03", nullptr, CommonFault::LockTimeout},
    ServerRule{"40P01", nullptr, CommonFault::LockTimeout}, // deadlock: one writer gave way
    ServerRule{nullptr, "no password supplied", CommonFault::LoginRefused},
    ServerRule{nullptr, "authentication failed", CommonFault::LoginRefused},
    ServerRule{nullptr, "no pg_hba.conf entry", CommonFault::LoginRefused},
    ServerRule{nullptr, "role \"*does not exist", CommonFault::LoginRefused}, // a user it does not know
    ServerRule{nullptr, "terminating connection", CommonFault::ConnectionLost},
    ServerRule{nullptr, "server closed the connection unexpectedly", CommonFault::ConnectionLost},
    ServerRule{nullptr, "no connection to the server", CommonFault::ConnectionLost},
    ServerRule{nullptr, "connection to server was lost", CommonFault::ConnectionLost},
    ServerRule{nullptr, "could not receive data from server", CommonFault::ConnectionLost},
    ServerRule{nullptr, "could not send data to server", CommonFault::ConnectionLost},
    ServerRule{nullptr, "SSL SYSCALL error", CommonFault::ConnectionLost},
    ServerRule{nullptr, "Connection refused", CommonFault::ServerUnreachable},
    ServerRule{nullptr, "could not translate host name", CommonFault::ServerUnreachable},
    ServerRule{nullptr, "timeout expired", CommonFault::ServerUnreachable},
    ServerRule{nullptr, "timed out", CommonFault::ServerUnreachable},
    ServerRule{nullptr, "No route to host", CommonFault::ServerUnreachable},
    ServerRule{nullptr, "Network is unreachable", CommonFault::ServerUnreachable},
    ServerRule{nullptr, "No such file or directory", CommonFault::ServerUnreachable}, // no socket file
    ServerRule{nullptr, "the database system is starting up", CommonFault::ServerUnreachable},
    ServerRule{nullptr, "the database system is shutting down", CommonFault::ServerUnreachable},
};

struct EngineRule {
    int resultCode;
    const char *words; // nullptr: the code alone decides
    CommonFault fault;
};

// For SQLITE_ERROR the code alone covers far too much, so the words decide; the first matching
// rule wins.
constexpr std::array engineRules{
    EngineRule{SQLITE_BUSY, nullptr, CommonFault::LockTimeout},
    EngineRule{SQLITE_LOCKED, nullptr, CommonFault::LockTimeout},
    EngineRule{SQLITE_READONLY, nullptr, CommonFault::PermissionDenied},
    EngineRule{SQLITE_PERM, nullptr, CommonFault::PermissionDenied},
    EngineRule{SQLITE_ERROR, "already exists", CommonFault::ObjectExists}, // table, index
    EngineRule{SQLITE_ERROR, "duplicate column name", CommonFault::ObjectExists},
};

// Each '*'-separated part is searched for without regard to case, starting where the previous part
// ended. For example, the pattern role "*does not exist matches role "bob" does not exist: role "
// is found at 0, then "does not exist" is searched for from 6 on. Null words match every text.
bool mentions(const QString &text, const char *words) {
    if (words == nullptr)
        return true;
    qsizetype from = 0;
    for (const QString &part : QString::fromLatin1(words).split(u'*')) {
        from = text.indexOf(part, from, Qt::CaseInsensitive);
        if (from < 0)
            return false;
        // Moving past the found part keeps the parts in order and stops them from overlapping.
        from += part.size();
    }
    return true;
}

} // namespace

CommonFault serverFault(const QByteArray &sqlState, const QString &text) {
    for (const ServerRule &rule : serverRules) {
        // A coded rule matches only that exact SQLSTATE, so an empty SQLSTATE (a failure of the
        // client library) never matches one and falls through to the word rules.
        if (rule.sqlState != nullptr && sqlState != rule.sqlState)
            continue;
        // With a code present, only the ConnectionLost word rules still apply. For example, code
        // XX000 with "terminating connection" gives ConnectionLost, while code 42P01 with "timed
        // out" skips every word rule and gives None.
        if (rule.sqlState == nullptr && !sqlState.isEmpty() && rule.fault != CommonFault::ConnectionLost)
            continue; // a server's own code says more than its words
        if (mentions(text, rule.words))
            return rule.fault;
    }
    // None tells the caller to keep the engine's own message.
    return CommonFault::None;
}

CommonFault engineFault(int resultCode, const QString &text) {
    for (const EngineRule &rule : engineRules) {
        // Masking with 0xff reduces an extended result code to its primary code, so
        // SQLITE_BUSY_SNAPSHOT (517) counts as SQLITE_BUSY (5) and matches the first rule.
        if ((resultCode & 0xff) == rule.resultCode && mentions(text, rule.words))
            return rule.fault;
    }
    return CommonFault::None;
}

DatabaseError::Kind faultKind(CommonFault fault) {
    using Kind = DatabaseError::Kind;
    switch (fault) {
    case CommonFault::LoginRefused:
        return Kind::AccessDenied;
    case CommonFault::ServerUnreachable:
        return Kind::NotFound; // nothing answers at the target
    case CommonFault::ConnectionLost:
        return Kind::ConnectionLost;
    case CommonFault::PermissionDenied:
        // A server refusing rights and a file or folder that cannot be written both come out as
        // ReadOnly.
        return Kind::ReadOnly;
    case CommonFault::ObjectExists:
        return Kind::ObjectExists;
    case CommonFault::LockTimeout:
        return Kind::Locked;
    case CommonFault::None:
        break;
    }
    // CommonFault::None, and any value outside the enumerators, maps to General.
    return Kind::General;
}

// Each text holds one %1, which is filled with the target once the case is chosen.
QString faultMessage(CommonFault fault, const QString &target) {
    QString text;
    switch (fault) {
    case CommonFault::LoginRefused:
        text = u"Сервер базы данных «%1» не принял вход: неверное или не заданное имя пользователя или "
               u"пароль. Проверьте имя пользователя в пути к базе данных (Настройки программы, страница "
               u"«База данных») и пароль в файле ~/.pgpass"_s;
        break;
    case CommonFault::ServerUnreachable:
        text = u"Не удалось подключиться к серверу базы данных «%1»: сервер не отвечает. Проверьте, что "
               u"сервер запущен, адрес и порт в пути к базе данных и связь по сети, затем повторите"_s;
        break;
    case CommonFault::ConnectionLost:
        text = u"Потеряна связь с сервером базы данных «%1». Программа подключается снова; введённые "
               u"данные остаются в окнах — запишите их, когда связь восстановится"_s;
        break;
    case CommonFault::PermissionDenied:
        text = u"Недостаточно прав для работы с базой данных «%1»: попросите администратора дать права "
               u"пользователю сервера базы данных или права на запись файлу базы данных и его папке"_s;
        break;
    case CommonFault::ObjectExists:
        text = u"В базе данных «%1» уже есть таблица, поле или ограничение с таким именем: это изменение "
               u"структуры, вероятно, уже сделано. Задайте другое имя или пропустите этот шаг"_s;
        break;
    case CommonFault::LockTimeout:
        text = u"Данные базы данных «%1» заняты другим пользователем или процессом: повторите действие "
               u"через несколько секунд"_s;
        break;
    case CommonFault::None:
        // None returns at once with an empty text and no arg() call, because there is no
        // placeholder to fill.
        return {};
    }
    return text.arg(target);
}

// For CommonFault::None this gives a General error with an empty message; only the detail then
// carries the engine's words.
DatabaseError faultError(CommonFault fault, const QString &target, const QString &detail) {
    return DatabaseError(faultKind(fault), faultMessage(fault, target), detail);
}

} // namespace mv
