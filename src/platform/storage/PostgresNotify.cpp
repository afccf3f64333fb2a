// How workstations sharing a PostgreSQL database learn of each other's
// writes. A trigger on each followed table announces every committed row
// write on one channel as "table:key" (whichever program or statement made
// it); a TRUNCATE is announced as "table:". The trigger is made when the
// first workstation follows the table; a user without the right to make it
// still follows the table, and each such workstation then announces its own
// writes from here.
#include "platform/storage/PostgresValues.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mv {

using namespace pg;

namespace {

constexpr const char *Channel = "mv_changes";

// The trigger function: the key column comes as the trigger's argument.
constexpr const char *TriggerFunctionSql =
    "CREATE OR REPLACE FUNCTION mv_notify_change() RETURNS trigger LANGUAGE plpgsql AS $$ "
    "DECLARE old_key text; new_key text; "
    "BEGIN "
    "IF TG_LEVEL = 'STATEMENT' THEN "
    "PERFORM pg_notify('mv_changes', TG_TABLE_NAME || ':'); RETURN NULL; "
    "END IF; "
    "IF TG_OP <> 'INSERT' THEN old_key := to_jsonb(OLD) ->> TG_ARGV[0]; END IF; "
    "IF TG_OP <> 'DELETE' THEN new_key := to_jsonb(NEW) ->> TG_ARGV[0]; END IF; "
    "IF new_key IS NOT NULL THEN PERFORM pg_notify('mv_changes', TG_TABLE_NAME || ':' || new_key); END IF; "
    "IF old_key IS NOT NULL AND old_key IS DISTINCT FROM new_key THEN "
    "PERFORM pg_notify('mv_changes', TG_TABLE_NAME || ':' || old_key); END IF; "
    "RETURN NULL; "
    "END $$";

QString literal(QString text) {
    return u'\'' + text.replace(u'\'', u"''"_s) + u'\'';
}

} // namespace

bool PostgresDatabase::ensureChangeTrigger(const Followed &followed) {
    const QString table = quoteName(followed.folded);
    auto exists = [&] {
        Bindings b;
        b.addText(table.toUtf8(), TextOid);
        Result res = run("SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_trigger "
                         "WHERE tgrelid = to_regclass($1) AND tgname = 'mv_notify_change')",
                         b);
        return PQgetvalue(res.get(), 0, 0)[0] == 't';
    };
    if (exists())
        return true;
    if (inTransaction())
        return false; // a failed DDL would spoil the caller's transaction
    // Made in one transaction, waiting only briefly for a workstation that
    // holds the table in a transaction of its own.
    const QString key = literal(foldName(followed.key));
    try {
        run("BEGIN");
        run("SET LOCAL lock_timeout = '3s'");
        Result fn = run("SELECT to_regproc('mv_notify_change') IS NOT NULL");
        if (PQgetvalue(fn.get(), 0, 0)[0] != 't')
            run(TriggerFunctionSql);
        run(u"CREATE TRIGGER mv_notify_change AFTER INSERT OR UPDATE OR DELETE ON %1 "
            u"FOR EACH ROW EXECUTE FUNCTION mv_notify_change(%2)"_s.arg(table, key)
                .toUtf8());
        run(u"CREATE TRIGGER mv_notify_truncate AFTER TRUNCATE ON %1 "
            u"FOR EACH STATEMENT EXECUTE FUNCTION mv_notify_change(%2)"_s.arg(table, key)
                .toUtf8());
        run("COMMIT");
        return true;
    } catch (const DatabaseError &) {
        // No right to make it, or another workstation made it meanwhile.
        try {
            run("ROLLBACK");
            return exists();
        } catch (const DatabaseError &) {
            return false;
        }
    }
}

bool PostgresDatabase::followChanges(const std::vector<FollowedTable> &tables) {
    for (const FollowedTable &t : tables) {
        Followed f{t.table, foldName(t.table), t.keyColumn, false};
        f.triggered = ensureChangeTrigger(f);
        const auto same = std::find_if(followed_.begin(), followed_.end(),
                                       [&](const Followed &known) { return known.folded == f.folded; });
        if (same != followed_.end())
            *same = f;
        else
            followed_.push_back(f);
    }
    if (std::find(listened_.begin(), listened_.end(), QByteArray(Channel)) == listened_.end())
        listened_.emplace_back(Channel);
    relisten();
    return true;
}

void PostgresDatabase::relisten() {
    for (const QByteArray &channel : listened_)
        run("LISTEN " + channel);
}

qintptr PostgresDatabase::changeSocket() const {
    return listened_.empty() ? -1 : PQsocket(conn_);
}

void PostgresDatabase::setChangesWaitingHandler(std::function<void()> handler) {
    changesWaiting_ = std::move(handler);
}

bool PostgresDatabase::collectNotices() {
    bool others = false;
    const int self = PQbackendPID(conn_);
    while (PGnotify *n = PQnotifies(conn_)) {
        // This connection's own writes are already in its table objects.
        if (n->be_pid != self) {
            const QString payload = QString::fromUtf8(n->extra);
            const qsizetype colon = payload.indexOf(u':');
            const QString folded = payload.left(colon);
            const auto f = std::find_if(followed_.begin(), followed_.end(),
                                        [&](const Followed &known) { return known.folded == folded; });
            if (colon > 0 && f != followed_.end()) {
                notices_.push_back({f->table, payload.mid(colon + 1)});
                others = true;
            }
        }
        PQfreemem(n);
    }
    return others;
}

void PostgresDatabase::noticesAfterStatement() {
    if (!listened_.empty() && collectNotices() && changesWaiting_)
        changesWaiting_();
}

std::vector<ChangeNotice> PostgresDatabase::takeChanges() {
    if (lost_)
        throw connectionLostError(u"no connection to the server"_s, false);
    if (PQconsumeInput(conn_) == 0 || PQstatus(conn_) != CONNECTION_OK)
        throw connectionLostError(QString::fromUtf8(PQerrorMessage(conn_)).trimmed(), false);
    collectNotices();
    return std::exchange(notices_, {});
}

ResultSet PostgresDatabase::readRowsByKey(const QString &table, const QString &keyColumn,
                                          const std::vector<Value> &keys) {
    Result res = runRowsByKey(table, keyColumn, keys);
    return convert(res.get(), 2, {});
}

// Packed as they are read: no second copy of the rows beside the answer.
void PostgresDatabase::readRowsByKeyInto(const QString &table, const QString &keyColumn,
                                         const std::vector<Value> &keys, RowSink &sink) {
    Result res = runRowsByKey(table, keyColumn, keys);
    const ResultLayout described = layout(res.get(), 2, {});
    sink.columns(described.columns);
    feedRows(res.get(), described, sink);
    sink.finish(described.columns);
}

PostgresDatabase::Result PostgresDatabase::runRowsByKey(const QString &table, const QString &keyColumn,
                                                        const std::vector<Value> &keys) {
    // Numbers go as one bigint array (the key's index serves it), anything
    // else compared as text.
    const bool numeric = std::all_of(keys.begin(), keys.end(), [](const Value &k) {
        bool ok = false;
        k.toString().toLongLong(&ok);
        return ok;
    });
    QByteArray array = "{";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0)
            array += ',';
        QString text = keys[i].toString();
        array += numeric ? text.toUtf8()
                         : '"' + text.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s).toUtf8() + '"';
    }
    array += '}';
    Bindings b;
    b.addText(array, numeric ? 1016 /* int8[] */ : 1009 /* text[] */);
    const QString key = quoteName(keyColumn);
    const QString sql = numeric ? u"SELECT ctid, xmin, * FROM %1 WHERE %2 = ANY($1) ORDER BY %2"_s
                                : u"SELECT ctid, xmin, * FROM %1 WHERE %2::text = ANY($1) ORDER BY %2"_s;
    return run(sql.arg(quoteName(table), key).toUtf8(), b);
}

const PostgresDatabase::Followed *PostgresDatabase::untriggered(const QString &table) const {
    const QString folded = foldName(table);
    for (const Followed &f : followed_) {
        if (f.folded == folded)
            return f.triggered ? nullptr : &f;
    }
    return nullptr;
}

void PostgresDatabase::announceWrite(const QString &table, const QString &key) {
    Bindings b;
    b.addText(Channel, TextOid);
    b.addText((foldName(table) + u':' + key).toUtf8(), TextOid);
    // Inside a transaction the server sends it on commit, and drops it on
    // rollback with the write.
    run("SELECT pg_notify($1, $2)", b);
}

void PostgresDatabase::announceRowWrite(const QString &table, const ResultSet &stored) {
    const Followed *f = untriggered(table);
    if (f == nullptr || stored.rows.empty())
        return;
    const int key = stored.columnIndex(f->key);
    announceWrite(table, key < 0 ? QString() : stored.rows.front()[static_cast<std::size_t>(key)].toString());
}

void PostgresDatabase::announceStatement(const QString &jetSql) {
    if (followed_.empty())
        return;
    static const QRegularExpression target(uR"re(^\s*(?:UPDATE|INSERT\s+INTO|DELETE\s+FROM)\s+\[?(\w+))re"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = target.match(jetSql);
    if (m.hasMatch() && untriggered(m.captured(1)) != nullptr)
        announceWrite(m.captured(1), QString()); // the rows are not known: the whole table
}

} // namespace mv
