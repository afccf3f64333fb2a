/*
 * Answers questions about certificate-invoice numbers already stored in Baza: which row holds a
 * series and number, the largest whole number of a series, and the texts the editor shows about
 * them. On a PostgreSQL server, saves of one series and number are serialised by a
 * transaction-scoped advisory lock keyed by a digest of the case-folded texts. On the file engine
 * the lock does nothing.
 */
#include "rules/DocumentNumbers.h"

#include "rules/DocumentValues.h"

#include <QCryptographicHash>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace mv {

std::optional<StoredDocumentNumber> FindStoredDocumentNumber(Database &db, const QString &series,
                                                             const QString &number,
                                                             std::optional<std::int64_t> except) {
    QString sql = u"SELECT IDBaza, DateDoc FROM Baza WHERE SerSprav = :Ser AND NoSprav = :No"_s;
    Params params{{u"Ser"_s, Value(series)}, {u"No"_s, Value(number)}};
    // The row being edited is left out, so saving a document again under its own number does not
    // find itself.
    if (except) {
        sql += u" AND IDBaza <> :Id"_s;
        params.emplace_back(u"Id"_s, Value(*except));
    }
    // Sorting by date and then by id makes the choice repeatable; among dated rows, the first one
    // reached is the earliest.
    sql += u" ORDER BY DateDoc, IDBaza"_s;
    const ResultSet found = db.query(sql, params);
    // Rows without a date sort first on one engine and last on the other:
    // prefer a dated one.
    std::optional<StoredDocumentNumber> best;
    for (const std::vector<Value> &row : found.rows) {
        StoredDocumentNumber candidate{row.at(0).toInt(), row.at(1).isNull() ? QDate() : row.at(1).toDate()};
        // Example: rows (id 7, no date) then (id 3, 01.03.2024). Id 7 is taken first, then
        // replaced by id 3, and the loop stops. When no row has a date, the first row stays.
        if (!best || (!best->date.isValid() && candidate.date.isValid()))
            best = candidate;
        if (best->date.isValid())
            break;
    }
    return best;
}

QString DuplicateNumberQuestion(const QString &series, const QString &number, const QDate &existingDate) {
    return u"Справка-счет серии %1 № %2 уже есть в журнале (от %3). Записать?"_s.arg(
        series, number, DocumentDateText(existingDate));
}

std::int64_t DocumentNumberLockKey(const QString &series, const QString &number) {
    // A separator that cannot be typed keeps "А"+"Б1" apart from "АБ"+"1".
    const QString text = series.toCaseFolded() + QChar(0x1F) + number.toCaseFolded();
    // The first eight bytes of the SHA-256 digest, read big-endian, become a signed 64-bit key. It
    // is a fixed function of the text, with no per-process seed.
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    return qFromBigEndian<qint64>(digest.constData());
}

bool NumbersFromServer(const Database &db) {
    return isServerTarget(db.target());
}

void LockDocumentNumber(Database &db, const QString &series, const QString &number) {
    if (!NumbersFromServer(db))
        return;
    // The lock function returns void, so it sits in a subquery and the outer select yields one
    // plain column. Nothing here releases the lock; the transaction's end does.
    db.query(u"SELECT 1 AS Locked FROM (SELECT pg_advisory_xact_lock(:Key)) AS Held"_s,
             {{u"Key"_s, Value(DocumentNumberLockKey(series, number))}});
}

std::optional<std::int64_t> LastStoredDocumentNumber(Database &db, const QString &series) {
    const ResultSet found =
        db.query(u"SELECT NoSprav FROM Baza WHERE SerSprav = :Ser"_s, {{u"Ser"_s, Value(series)}});
    std::optional<std::int64_t> last;
    for (const std::vector<Value> &row : found.rows) {
        bool ok = false;
        // Each stored number is parsed here, so texts that are not whole numbers are skipped and
        // nulls leave ok false. For "9", "10" and "А12" the result is 10.
        const int number = row.at(0).isNull() ? 0 : row.at(0).toString().toInt(&ok);
        if (ok && (!last || number > *last))
            last = number;
    }
    return last;
}

QString ServerNumberNote(const QString &series) {
    return u"Номер — наибольший записанный в базе данных номер серии «%1» + 1. Если другое рабочее место "
           u"запишет документ с этим номером раньше, при записи будет задан вопрос о повторе номера."_s.arg(
               series);
}

} // namespace mv
