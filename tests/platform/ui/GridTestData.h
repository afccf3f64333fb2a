/*
 * Shared data for the grid tests: an open in-memory dataset of document records, the five design
 * columns that show it, a reader of one field's display text over all records, and a typist that
 * sends each key to whichever widget has focus.
 */
#pragma once

#include "platform/data/DataSet.h"
#include "platform/ui/DataGridColumn.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

namespace mv::test {

// A small register of documents in memory: series, number, date, surname,
// price and an identity, in reading order.
inline std::unique_ptr<DataSet> documents(int rows = 5) {
    using namespace Qt::StringLiterals;
    auto ds = std::make_unique<DataSet>(u"Docs"_s);
    // Field definitions are set before open(). Each row is then appended, filled and posted in
    // turn, with ID left unset.
    ds->setFieldDefs(
        {FieldDef::data(u"ID"_s, FieldType::AutoNumber), FieldDef::data(u"Ser"_s, FieldType::Text, 4),
         FieldDef::data(u"No"_s, FieldType::Long), FieldDef::data(u"DateDoc"_s, FieldType::DateTime),
         FieldDef::data(u"FIO"_s, FieldType::Text, 20), FieldDef::data(u"Price"_s, FieldType::Money)});
    ds->open();
    static const QStringList names = {u"Сидоров"_s,  u"Иванов"_s,   u"Петров"_s, u"Абрамов"_s,
                                      u"Игнатьев"_s, u"Кузнецов"_s, u"Орлов"_s};
    // Worked for i = 8: Ser АА (even i), No 92, day 1 + 24 % 5 = 5, name index 8 % 7 = 1 with
    // suffix "8" since 8 ≥ 7, giving Иванов8, and a price of 1008 units.
    for (int i = 0; i < rows; ++i) {
        ds->append();
        ds->setValue(u"Ser"_s, i % 2 ? u"АВ"_s : u"АА"_s);
        ds->setValue(u"No"_s, 100 - i);
        ds->setValue(u"DateDoc"_s, QDate(2024, 3, 1 + (i * 3) % 5));
        ds->setValue(u"FIO"_s,
                     names.at(i % names.size()) + (i >= names.size() ? QString::number(i) : QString()));
        ds->setValue(u"Price"_s, Money::fromUnits(1000 + i));
        ds->post();
    }
    // Returns with the cursor on the first record, not on the last one posted.
    ds->first();
    return ds;
}

inline std::vector<DataGridColumn> documentColumns() {
    using namespace Qt::StringLiterals;
    // The bar splits a title into a group and a column title. Ser, No and DateDoc share one group,
    // FIO has another and Price has none. DateDoc sorts by a list of fields, and Price cannot be
    // sorted.
    std::vector<DataGridColumn> cols(5);
    cols[0].field = u"Ser"_s;
    cols[0].title = u"Справка-счёт|Серия"_s;
    cols[0].width = 41;
    cols[1].field = u"No"_s;
    cols[1].title = u"Справка-счёт|№"_s;
    cols[1].width = 41;
    cols[2].field = u"DateDoc"_s;
    cols[2].title = u"Справка-счёт|Дата"_s;
    cols[2].width = 70;
    cols[2].sortFields = u"DateDoc, Ser, No"_s;
    cols[3].field = u"FIO"_s;
    cols[3].title = u"Продавец|Фамилия"_s;
    cols[3].width = 90;
    cols[4].field = u"Price"_s;
    cols[4].title = u"Цена"_s;
    cols[4].width = 60;
    cols[4].sortable = false;
    cols[4].alignment = Qt::AlignRight | Qt::AlignVCenter;
    return cols;
}

inline QStringList columnValues(const DataSet &ds, const QString &field) {
    QStringList out;
    // Reads every record by index in the dataset's current order, so sorted data comes back
    // sorted.
    const int f = ds.fieldIndex(field);
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.displayTextAt(r, f);
    return out;
}

// Types text as a user would, one key per character, each to whichever
// widget has the focus then (an editor opened by the first key gets the
// rest). QTest's own typing knows only Latin-1.
inline void typeText(QWidget *target, const QString &text) {
    for (const QChar ch : text) {
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : target;
        // The key code is the upper-case character's code, while the event text keeps the
        // character as typed, so lower-case letters still arrive lower-case.
        const int key = ch.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(to, &release);
    }
}

} // namespace mv::test
