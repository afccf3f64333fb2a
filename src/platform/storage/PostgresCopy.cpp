// Many rows into one table at once: COPY ... FROM STDIN in the server's text
// format, sent in blocks of about a megabyte. Values are checked as a row
// write checks them before they go out, so a value a column refuses is named
// as any refused value is.
#include "platform/storage/PostgresValues.h"

#include <QStringList>

#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace mv {

using namespace pg;

namespace {

constexpr qsizetype BlockBytes = 1 << 20;

// Text as a field of COPY's text format: backslash, tab and line ends escaped.
void appendCopyText(QByteArray &out, const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

void appendCopyValue(QByteArray &out, const Value &value) {
    std::visit(
        [&](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                out += "\\N";
            else if constexpr (std::is_same_v<T, bool>)
                out += v ? 't' : 'f';
            else if constexpr (std::is_same_v<T, std::int64_t>)
                out += int64Text(v);
            else if constexpr (std::is_same_v<T, double>)
                out += doubleText(v);
            else if constexpr (std::is_same_v<T, Money>)
                out += moneyText(v);
            else if constexpr (std::is_same_v<T, DateTime>)
                out += dateTimeText(v);
            else
                appendCopyText(out, v);
        },
        value.storage());
}

} // namespace

class PostgresDatabase::CopyWriter final : public BulkWriter {
public:
    CopyWriter(PostgresDatabase &db, const QString &table, const std::vector<QString> &columns)
        : db_(db), def_(db.cachedTableDef(table)), table_(table) {
        QStringList names;
        for (const QString &column : columns) {
            const ColumnDef *c = def_.column(column);
            if (c == nullptr)
                throw DatabaseError(DatabaseError::Kind::General,
                                    u"Поле «%1» не найдено в таблице «%2»"_s.arg(column, def_.name));
            names << quoteName(c->name);
            if (c->type == FieldType::AutoNumber)
                identities_ << c->name;
            columns_.push_back(*c);
        }
        db_.refuseWhileLost();
        const QByteArray sql =
            u"COPY %1 (%2) FROM STDIN"_s.arg(quoteName(def_.name), names.join(u", "_s)).toUtf8();
        Result res(PQexec(db_.conn_, sql.constData()));
        if (!res || PQresultStatus(res.get()) != PGRES_COPY_IN)
            db_.check(std::move(res), sql);
        copying_ = true;
    }
    ~CopyWriter() override {
        if (!copying_)
            return;
        // Given up half-way: the server drops what came, and the caller's
        // transaction is left to be rolled back.
        PQputCopyEnd(db_.conn_, "copy abandoned");
        while (PGresult *res = PQgetResult(db_.conn_))
            PQclear(res);
    }
    CopyWriter(const CopyWriter &) = delete;
    CopyWriter &operator=(const CopyWriter &) = delete;

    void write(const std::vector<Value> &row) override {
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            if (c > 0)
                block_ += '\t';
            appendCopyValue(block_, checkColumnValue(columns_[c], c < row.size() ? row[c] : Value()));
        }
        block_ += '\n';
        if (block_.size() >= BlockBytes)
            send();
    }

    void finish() override {
        send();
        copying_ = false;
        if (PQputCopyEnd(db_.conn_, nullptr) != 1)
            throw db_.connectionLostError(QString::fromUtf8(PQerrorMessage(db_.conn_)).trimmed());
        Result res(PQgetResult(db_.conn_));
        while (PGresult *more = PQgetResult(db_.conn_))
            PQclear(more);
        db_.check(std::move(res), "COPY");
        // Rows copied with their identities: later rows must not be given
        // them again.
        for (const QString &column : identities_) {
            Bindings names;
            names.addText(quoteName(def_.name).toUtf8(), TextOid);
            names.addText(foldName(column).toUtf8(), TextOid);
            db_.run(u"SELECT setval(pg_get_serial_sequence($1, $2), (SELECT max(%1) FROM %2))"_s
                        .arg(quoteName(column), quoteName(def_.name))
                        .toUtf8(),
                    names);
        }
        if (db_.untriggered(table_) != nullptr)
            db_.announceWrite(table_, QString()); // the whole table
    }

private:
    void send() {
        if (block_.isEmpty())
            return;
        if (PQputCopyData(db_.conn_, block_.constData(), static_cast<int>(block_.size())) != 1) {
            copying_ = false;
            throw db_.connectionLostError(QString::fromUtf8(PQerrorMessage(db_.conn_)).trimmed());
        }
        block_.resize(0); // the block's room is kept for the next one
    }

    PostgresDatabase &db_;
    TableDef def_;
    QString table_;
    std::vector<ColumnDef> columns_; // in the order of the rows' values
    QStringList identities_;
    QByteArray block_;
    bool copying_ = false;
};

std::unique_ptr<BulkWriter> PostgresDatabase::bulkWriter(const QString &table,
                                                         const std::vector<QString> &columns) {
    return std::make_unique<CopyWriter>(*this, table, columns);
}

} // namespace mv
