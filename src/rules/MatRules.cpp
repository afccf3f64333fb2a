/*
 * Implements the goods register's rules: the record filter, the currency-dependent price and sum
 * columns, what a column title sorts by, the text form of the grid layout entries kept in
 * matgr.ini, and the deletions from Mat. The format functions write layout entries as
 * comma-separated integers. The parse functions read them back and give nothing when the count or
 * a range is off, so the caller can keep its own values. The deletions run plain statements
 * through Database; the two that open a Transaction commit it only after their statements have
 * gone through.
 */
#include "rules/MatRules.h"

#include "platform/data/DataSet.h"
#include "rules/CurrencyRules.h"

#include <QTime>

using namespace Qt::StringLiterals;

namespace mv {

bool ADOTMatFilterRecord(const MatFilterRow &row, const MatFilterChoices &choices, std::int64_t department) {
    if (row.department != department)
        return false;
    const bool manufacturer = !choices.manufacturer.isEmpty();
    const bool make = !choices.make.isEmpty();
    const bool group = choices.group > 0;
    if (!manufacturer)
        // Without a manufacturer a chosen make is not applied, and neither
        // is the group then.
        return make || !group || row.group == choices.group;
    // With a manufacturer chosen, a chosen group must match first; a chosen make is then compared
    // in place of the manufacturer. For example, choices {"A", "B", 3} pass a row of group 3 and
    // make "B" whatever its manufacturer.
    if (group && row.group != choices.group)
        return false;
    if (make)
        return row.make == choices.make;
    return row.manufacturer == choices.manufacturer;
}

// Any code other than the three named currencies, negative ones included, falls to the rouble
// columns; sumColumnFor below follows the same choice.
CurrencyColumn priceColumnFor(int valuta) {
    switch (valuta) {
    case ValutaDollar:
        return {u"PriceDol"_s, u"Цена ( $ )"_s};
    case ValutaEuro:
        return {u"PriceEURO"_s, u"Цена (EUR.)"_s};
    case ValutaYen:
        return {u"PriceYena"_s, u"Цена ( Y )"_s};
    default:
        return {u"Price"_s, u"Цена (руб.)"_s};
    }
}

CurrencyColumn sumColumnFor(int valuta) {
    switch (valuta) {
    case ValutaDollar:
        return {u"SummaDol"_s, u"Сумма ( $ )"_s};
    case ValutaEuro:
        return {u"SummaEURO"_s, u"Сумма (EUR.)"_s};
    case ValutaYen:
        return {u"SummaYena"_s, u"Сумма ( Y )"_s};
    default:
        return {u"Summa"_s, u"Сумма (руб.)"_s};
    }
}

// The comparisons ignore case, but the field is returned as passed: "markaauto" gives "Proizved,
// markaauto", and "SUMMADOL" gives empty text like "SummaDol".
QString matSortFields(const QString &field) {
    if (field.startsWith(u"Summa"_s, Qt::CaseInsensitive))
        return {};
    if (field.compare(u"MarkaAuto"_s, Qt::CaseInsensitive) == 0)
        return u"Proizved, "_s + field;
    if (field.compare(u"YearCreate"_s, Qt::CaseInsensitive) == 0)
        return u"Proizved, MarkaAuto, "_s + field;
    return field;
}

// The key is the grid component's name and the field joined by a dot, e.g. "DBGridEh1.Price".
QString matColumnKey(const QString &field) {
    return QString::fromUtf16(MatGridComponent) + u'.' + field;
}

namespace {

// Needs exactly `count` comma-separated parts, each an integer once blanks are trimmed. For a
// count of 2, "1, 2" gives {1, 2}, while "1,2," has three parts and gives nothing.
std::optional<std::vector<int>> integers(const QString &text, int count) {
    const QStringList parts = text.split(u',');
    if (parts.size() != count)
        return std::nullopt;
    std::vector<int> values;
    for (const QString &part : parts) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        values.push_back(v);
    }
    return values;
}

} // namespace

// Writes the seven numbers in the order parseColumnLayout reads them back, with visibility as 1 or
// 0, e.g. "3,64,0,1,0,7,0".
QString formatColumnLayout(const MatColumnLayout &l) {
    return u"%1,%2,%3,%4,%5,%6,%7"_s.arg(l.position)
        .arg(l.width)
        .arg(l.marker)
        .arg(l.visible ? 1 : 0)
        .arg(l.sortIndex)
        .arg(l.dropDownRows)
        .arg(l.dropDownWidth);
}

std::optional<MatColumnLayout> parseColumnLayout(const QString &text) {
    const auto v = integers(text, 7);
    if (!v)
        return std::nullopt;
    const std::vector<int> &n = *v;
    // The ranges are: position 0..1000, width 1..10000, marker 0..2, visibility 0 or 1, sort index
    // and drop-down rows 0..1000, drop-down width 0..10000. One value out of range rejects the
    // whole entry.
    if (n[0] < 0 || n[0] > 1000 || n[1] <= 0 || n[1] > 10000 || n[2] < 0 || n[2] > 2 || n[3] < 0 ||
        n[3] > 1 || n[4] < 0 || n[4] > 1000 || n[5] < 0 || n[5] > 1000 || n[6] < 0 || n[6] > 10000)
        return std::nullopt;
    return MatColumnLayout{n[0], n[1], n[2], n[3] == 1, n[4], n[5], n[6]};
}

QString formatGridDefaults(const MatGridDefaults &d) {
    return u"%1,%2"_s.arg(d.rowHeight).arg(d.rowLines);
}

std::optional<MatGridDefaults> parseGridDefaults(const QString &text) {
    const auto v = integers(text, 2);
    // The row height must lie in 1..1000 and the row-lines count in 0..100; a row height of 0
    // fails.
    if (!v || (*v)[0] < 1 || (*v)[0] > 1000 || (*v)[1] < 0 || (*v)[1] > 100)
        return std::nullopt;
    return MatGridDefaults{(*v)[0], (*v)[1]};
}

QString usableSortOrder(const QString &stored, const DataSet &goods) {
    static const QString fallback = QString::fromUtf16(MatDefaultSort);
    // Empty names from doubled commas are dropped. A single unknown name gives the default for the
    // whole list, not just the other names. A usable list is rejoined with a comma and a blank: "
    // DateDoc,,Price" gives "DateDoc, Price".
    const QStringList names = stored.split(u',', Qt::SkipEmptyParts);
    if (names.isEmpty())
        return fallback;
    QStringList kept;
    for (const QString &raw : names) {
        const QString name = raw.trimmed();
        if (goods.fieldIndex(name) < 0)
            return fallback;
        kept << name;
    }
    return kept.join(u", "_s);
}

// Runs one statement per ID. The throw leaves before commit, so this call commits none of its
// deletions; an empty list commits an empty transaction.
void deleteGoodsRows(Database &db, const std::vector<std::int64_t> &ids) {
    Transaction transaction(db);
    for (const std::int64_t id : ids) {
        // A row another user took away in the meantime stops the whole
        // deletion: what the user saw is not what would go.
        if (db.execute(u"DELETE FROM Mat WHERE ID=:ID"_s, {{u"ID"_s, Value(id)}}) != 1)
            throw DatabaseError(DatabaseError::Kind::General, rowChangedMessage());
    }
    transaction.commit();
}

// A single statement with no transaction; its affected-row count is returned as is, 0 when nothing
// matched.
std::int64_t deleteZeroQuantity(Database &db, std::int64_t department) {
    return db.execute(u"DELETE FROM Mat WHERE KolVo=0 and IDPodrazd=:P"_s, {{u"P"_s, Value(department)}});
}

std::int64_t deleteGoodsOfPeriod(Database &db, std::int64_t department, QDate start, QDate end) {
    Transaction transaction(db);
    // The end day is taken whole, whatever time of day a row was stored with.
    const std::int64_t n =
        db.execute(u"DELETE FROM Mat WHERE DateDoc>=:S and DateDoc<=:Po and IDPodrazd=:P"_s,
                   {{u"S"_s, Value(DateTime(start))},
                    {u"Po"_s, Value(DateTime(end, QTime(23, 59, 59)))},
                    {u"P"_s, Value(department)}});
    // Committed only after the one statement returned, so the count returned is the number of rows
    // that were committed.
    transaction.commit();
    return n;
}

// The dates are inserted as the texts passed, without any reformatting.
QString periodDeletionQuestion(const QString &start, const QString &end) {
    return u"Удалить товары поступившие с "_s + start + u" по "_s + end + u" ?"_s;
}

} // namespace mv
