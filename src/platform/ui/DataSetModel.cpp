/*
 * Presents a data source's data set as a flat table model for the grid. Columns map to fields
 * either by given names or, with none given, to every field; rows are the data set's records plus
 * one extra row while a new record is being inserted, and dataSetRow translates between the two.
 * Reads come from the edit buffer for the current row while it is being edited and from stored
 * rows otherwise; writes go through setData, which moves to the row, then edits, sets and posts
 * inside guarded. rows_, lastCurrent_ and lastInserting_ are the model's own copy of the data
 * set's shape, reconciled in onDataChanged, which announces inserts, removals, repaints or a reset
 * and then emits currentRowChanged.
 */
#include "platform/ui/DataSetModel.h"

#include "platform/data/DataSet.h"
#include "platform/storage/Database.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Int, UInt and LongLong become 64-bit integers and an invalid date-time becomes null; every type
// not listed, other numeric types included, is passed on as text.
Value toValue(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return Value();
    case QMetaType::QDate:
        return Value(v.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? Value(DateTime(dt.date(), dt.time())) : Value();
    }
    case QMetaType::Bool:
        return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return Value(static_cast<std::int64_t>(v.toLongLong()));
    case QMetaType::Double:
        return Value(v.toDouble());
    default:
        return Value(v.toString());
    }
}

// What a cell shows for a value: a yes/no field reads "Да" or "Нет", every
// other kind as the field's display format writes it.
QString cellText(const Value &v, const FieldDef &def) {
    // A null yes/no value is not shown as "Нет" but goes to formatFieldValue like any other value.
    if (def.type == FieldType::Bool && !v.isNull())
        return v.toBool() ? u"Да"_s : u"Нет"_s;
    return formatFieldValue(v, def.type, def.displayFormat);
}

} // namespace

DataSetModel::DataSetModel(DataSource *source, DialogService &dialogs, QObject *parent)
    : QAbstractTableModel(parent), source_(source), dialogs_(dialogs) {
    if (source_) {
        connect(source_, &DataSource::dataChanged, this, &DataSetModel::onDataChanged);
        connect(source_, &DataSource::stateChanged, this, &DataSetModel::onStateChanged);
        // A reopened data set may bring other fields; the model resets only when that changes the
        // column count.
        connect(source_, &DataSource::opened, this, [this] {
            const int before = columnCount();
            resolveFields();
            if (columnCount() != before) {
                // Only a model showing "every field" can change its width.
                beginResetModel();
                rows_ = computeRowCount();
                endResetModel();
            }
        });
    }
    resolveFields();
    rows_ = computeRowCount();
    // lastCurrent_ starts at the data set's current row so the first removal announced by
    // syncRowCount finds the right row.
    lastCurrent_ = currentRow();
}

DataSetModel::~DataSetModel() = default;

DataSet *DataSetModel::dataSet() const {
    return source_ ? source_->dataSet() : nullptr;
}

void DataSetModel::setColumns(const QStringList &fieldNames) {
    beginResetModel();
    columnNames_ = fieldNames;
    // Setting names clears every read-only flag, one flag per name.
    readOnly_.assign(static_cast<std::size_t>(columnNames_.size()), 0);
    resolveFields();
    rows_ = computeRowCount();
    endResetModel();
}

void DataSetModel::resolveFields() {
    const DataSet *ds = dataSet();
    fields_.clear();
    // With no names, every field is shown in order and readOnly_ is grown to match; resize keeps
    // the flags already set.
    if (columnNames_.isEmpty()) {
        const int n = ds ? ds->fieldCount() : 0;
        for (int f = 0; f < n; ++f)
            fields_.push_back(f);
        readOnly_.resize(fields_.size(), 0);
        return;
    }
    for (const QString &name : std::as_const(columnNames_))
        fields_.push_back(ds ? ds->fieldIndex(name) : -1);
}

QString DataSetModel::columnField(int column) const {
    if (column < 0 || column >= columnCount())
        return QString();
    if (!columnNames_.isEmpty())
        return columnNames_.at(column);
    const DataSet *ds = dataSet();
    // Without names, fields_ holds 0, 1, 2… so the column number is the field number.
    return ds ? ds->field(fields_[static_cast<std::size_t>(column)]).name : QString();
}

int DataSetModel::fieldIndex(int column) const {
    if (column < 0 || column >= static_cast<int>(fields_.size()))
        return -1;
    const int f = fields_[static_cast<std::size_t>(column)];
    const DataSet *ds = dataSet();
    // A field number beyond the current field count, left from before the data set's fields
    // changed, counts as unresolved.
    return ds && f < ds->fieldCount() ? f : -1;
}

void DataSetModel::setColumnReadOnly(int column, bool readOnly) {
    if (column < 0 || column >= static_cast<int>(readOnly_.size()))
        return;
    readOnly_[static_cast<std::size_t>(column)] = readOnly ? 1 : 0;
}

bool DataSetModel::isColumnReadOnly(int column) const {
    // Read-only when unresolved, flagged by setColumnReadOnly, of any field kind other than Data,
    // or an auto-number field.
    const int f = fieldIndex(column);
    if (f < 0)
        return true;
    if (readOnly_[static_cast<std::size_t>(column)])
        return true;
    const FieldDef &def = dataSet()->field(f);
    return def.kind != FieldKind::Data || def.type == FieldType::AutoNumber;
}

int DataSetModel::computeRowCount() const {
    const DataSet *ds = dataSet();
    if (!ds || !ds->isActive())
        return 0;
    // Ten stored records in Insert state give eleven rows; an inactive or missing data set gives
    // none.
    return ds->recordCount() + (ds->state() == DataSetState::Insert ? 1 : 0);
}

int DataSetModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : rows_;
}

int DataSetModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

// Precondition: a data set exists, as it is used unchecked. While inserting at position 3, row 3
// is the new record (−1), row 5 maps to stored row 4 and row 2 stays 2.
int DataSetModel::dataSetRow(int row) const {
    const DataSet *ds = dataSet();
    if (ds->state() != DataSetState::Insert)
        return row;
    const int pos = ds->currentRow();
    if (row == pos)
        return -1;
    return row > pos ? row - 1 : row;
}

int DataSetModel::currentRow() const {
    const DataSet *ds = dataSet();
    return ds && ds->isActive() ? ds->currentRow() : -1;
}

QString DataSetModel::displayText(int row, int column) const {
    const int field = fieldIndex(column);
    if (field < 0 || row < 0 || row >= rows_)
        return QString();
    const DataSet *ds = dataSet();
    if (!ds->isActive())
        return QString();
    const FieldDef &def = ds->field(field);
    // The current row being edited shows its buffered values, so typed but unposted text stays
    // visible.
    if (ds->isEditing() && row == ds->currentRow())
        return cellText(ds->value(field), def);
    const int r = dataSetRow(row);
    return r < 0 ? QString() : cellText(ds->valueAt(r, field), def);
}

QVariant DataSetModel::editValue(int row, int field) const {
    const DataSet *ds = dataSet();
    const FieldDef &def = ds->field(field);
    Value v;
    if (ds->isEditing() && row == ds->currentRow()) {
        v = ds->value(field);
    } else {
        const int r = dataSetRow(row);
        if (r >= 0)
            v = ds->valueAt(r, field);
    }
    // A date-time field gives a QDate, an invalid one for null, which drops any time part; every
    // other field gives the shown cell text, so the editor opens on the displayed format.
    if (def.type == FieldType::DateTime)
        return v.isNull() ? QDate() : v.toDate();
    return cellText(v, def);
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::EditRole: {
        const int field = fieldIndex(index.column());
        if (field < 0 || !dataSet()->isActive() || index.row() >= rows_)
            return QVariant();
        return editValue(index.row(), field);
    }
    default:
        return QVariant();
    }
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || role != Qt::EditRole || isColumnReadOnly(index.column()))
        return false;
    DataSet *ds = dataSet();
    if (!ds->isActive())
        return false;
    const int field = fieldIndex(index.column());
    // Moving first makes the edited row current; if the move fails, nothing is written and setData
    // reports false.
    if (!setCurrentRow(index.row()))
        return false;
    // guarded's result becomes setData's result.
    return guarded(dialogs_, nullptr, [&] {
        const Value v = toValue(value);
        // A row only held for its cell editor has nothing typed yet.
        const bool typed = ds->isEditing() && (ds->isModified() || ds->state() == DataSetState::Insert);
        // An editor closed without a change must not post anything.
        if (!typed && ds->value(field) == v)
            return;
        if (!typed && v.isText() && cellText(ds->value(field), ds->field(field)) == v.toString())
            return;
        // Each accepted cell edit is posted at once, so the record is written per cell.
        ds->edit();
        ds->setValue(field, v);
        ds->post();
    });
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!isColumnReadOnly(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    // Horizontal sections give the field name of the column.
    if (orientation == Qt::Horizontal)
        return columnField(section);
    // The row indicator: the current row, and what is happening to it.
    const DataSet *ds = dataSet();
    // Only the current row carries an indicator; every other row's header is empty.
    if (!ds || !ds->isActive() || section != ds->currentRow())
        return QString();
    switch (ds->state()) {
    case DataSetState::Edit:
        return u"I"_s;
    case DataSetState::Insert:
        return u"*"_s;
    default:
        // A browsed current row shows a right-pointing triangle, an edited one "I" and a new one
        // "*".
        return u"\u25B6"_s;
    }
}

bool DataSetModel::setCurrentRow(int row) {
    DataSet *ds = dataSet();
    if (!ds || !ds->isActive())
        return false;
    const int cur = currentRow();
    // Asking for the current row succeeds without touching the data set, so an edit in progress
    // stays open.
    if (row == cur)
        return true;
    const bool moved = guarded(dialogs_, nullptr, [&] {
        int target = row;
        if (ds->isEditing()) {
            const bool inserting = ds->state() == DataSetState::Insert;
            const int before = computeRowCount();
            // Inserting at row 3 and clicking row 7: when the new row is dropped, the rows below
            // move up and the target becomes 6.
            ds->checkBrowseMode();
            // A cancelled new row vanishes and the rows below it move up.
            if (inserting && computeRowCount() < before && row > cur)
                --target;
        }
        // An empty data set has nothing to move to; the call still ends without failure.
        if (ds->isEmpty())
            return;
        // The target is clamped to a stored record, so a row past the end lands on the last one.
        target = std::clamp(target, 0, ds->recordCount() - 1);
        ds->moveBy(target - ds->currentRow());
    });
    // After a failed move the unchanged current row is announced again, so a view that already
    // moved its cursor can go back.
    if (!moved)
        Q_EMIT currentRowChanged(currentRow());
    return moved;
}

void DataSetModel::repaintRow(int row) {
    if (row < 0 || row >= rows_ || fields_.empty())
        return;
    // Both roles are named so views refresh shown text and any open editor's source alike.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole, Qt::EditRole});
}

void DataSetModel::repaintAll() {
    if (rows_ == 0 || fields_.empty())
        return;
    // One signal for every cell: a view answers it with a single repaint.
    Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1), {Qt::DisplayRole, Qt::EditRole});
    // The vertical header is refreshed too, so the row indicator follows the current row.
    Q_EMIT headerDataChanged(Qt::Vertical, 0, rows_ - 1);
}

// Infers what happened from the change in row count: with rows_ 10 and a count of 11 as insertion
// starts at row 4, row 4 is inserted; a count of 9 removes the last current row; other differences
// add or drop rows at the end.
void DataSetModel::syncRowCount() {
    const DataSet *ds = dataSet();
    const int count = computeRowCount();
    const bool inserting = ds && ds->isActive() && ds->state() == DataSetState::Insert;
    if (count != rows_) {
        int first = 0;
        int last = 0;
        if (count == rows_ + 1 && inserting && !lastInserting_) {
            // Clamped to 0..rows_, so a new row may be inserted after the last one.
            first = last = std::clamp(ds->currentRow(), 0, rows_);
            beginInsertRows({}, first, last);
        } else if (count == rows_ - 1 && rows_ > 0) {
            // A deleted record or a dropped new row: it was the current one.
            first = last = std::clamp(lastCurrent_, 0, rows_ - 1);
            beginRemoveRows({}, first, last);
        } else if (count > rows_) {
            beginInsertRows({}, rows_, count - 1);
        } else {
            beginRemoveRows({}, count, rows_ - 1);
        }
        // The direction is taken before rows_ changes; rows_ is updated between begin and end, so
        // views reading the count afterwards see the new one.
        const bool grew = count > rows_;
        rows_ = count;
        if (grew)
            endInsertRows();
        else
            endRemoveRows();
    }
    // Remembered so that another one-row growth during the same insertion is treated as rows added
    // at the end.
    lastInserting_ = inserting;
}

void DataSetModel::onStateChanged() {
    const int cur = currentRow();
    // A state change only redraws the current row's indicator.
    if (cur >= 0 && cur < rows_)
        Q_EMIT headerDataChanged(Qt::Vertical, cur, cur);
}

void DataSetModel::onDataChanged(DataChange change, const QString &) {
    switch (change) {
    case DataChange::FieldChanged:
        // A field change touches only the current record, so only its row is repainted.
        repaintRow(currentRow());
        break;
    case DataChange::RecordChanged:
        // A posted, cancelled or deleted record may change the count; the current row is repainted
        // after it.
        syncRowCount();
        repaintRow(currentRow());
        break;
    case DataChange::DataSetChanged:
        // The view starts afresh when the fields changed, or when rows written
        // elsewhere appeared or left anywhere (it then takes the current
        // record from the data set).
        if ((columnNames_.isEmpty() && dataSet() && dataSet()->fieldCount() != columnCount()) ||
            (dataSet() && dataSet()->rowsRefreshCount() != lastRowsRefresh_ && computeRowCount() != rows_)) {
            // A reset lets the view take the current record from the data set afresh.
            beginResetModel();
            resolveFields();
            rows_ = computeRowCount();
            endResetModel();
        } else {
            resolveFields();
            syncRowCount();
            repaintAll();
        }
        if (dataSet())
            lastRowsRefresh_ = dataSet()->rowsRefreshCount();
        break;
    case DataChange::Scrolled:
        // A scroll moves the indicator: the old current row and the new one are both redrawn.
        if (lastCurrent_ >= 0 && lastCurrent_ < rows_)
            Q_EMIT headerDataChanged(Qt::Vertical, lastCurrent_, lastCurrent_);
        if (currentRow() >= 0)
            Q_EMIT headerDataChanged(Qt::Vertical, currentRow(), currentRow());
        break;
    }
    // lastCurrent_ is updated after every change and the current row is signalled even when it did
    // not move.
    lastCurrent_ = currentRow();
    Q_EMIT currentRowChanged(lastCurrent_);
}

} // namespace mv
