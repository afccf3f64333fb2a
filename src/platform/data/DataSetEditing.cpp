// The data set's editing: edit, insert and append, posting and cancelling,
// deleting; DataSet.cpp holds the values and opening, DataSetView.cpp the
// order, the filter and the current row.
#include "platform/data/DataSet.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mv {

// Called before every move, sort and filter change. If post() throws, the exception passes out of
// the caller too, so the move is abandoned and the typed values stay in the buffer.
void DataSet::checkBrowseMode() {
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    if (modified_)
        post();
    else
        cancel();
}

// Calling this while already editing or inserting does nothing, so the values typed so far stay in
// the buffer.
void DataSet::edit() {
    requireActive();
    if (isEditing())
        return;
    if (view_.empty()) {
        append();
        return;
    }
    // The buffer takes a copy of every field of the current row. All modified flags start clear,
    // so post() sends only the fields set after this point.
    buffer_ = rowValues(view_[static_cast<std::size_t>(cur_)]);
    modifiedFields_.assign(fields_.size(), 0);
    modified_ = false;
    setState(State::Edit);
}

// The version is stored only when edit() actually reached Edit state. On an empty set edit()
// appends instead, and an insert is never saved against a version.
void DataSet::editLoaded(const Value &loaded) {
    edit();
    if (state_ == State::Edit)
        loadedVersion_ = loaded;
}

void DataSet::insert() {
    startInsert(false);
}

void DataSet::append() {
    startInsert(true);
}

// Any pending edit is posted or dropped first, because the buffer is about to be reused. The
// all-null buffer goes through the calculation handler so that calculated fields show at once.
void DataSet::startInsert(bool atEnd) {
    requireActive();
    checkBrowseMode();
    buffer_.assign(fields_.size(), Value());
    calculate(buffer_);
    modifiedFields_.assign(fields_.size(), 0);
    modified_ = false;
    // Inserting into an empty set counts as appending. An append is shown one past the last row
    // (with 5 rows, position 5). An insert takes the current position, so the new row shows before
    // the current one.
    appending_ = atEnd || view_.empty();
    insertPosition_ = appending_ ? recordCount() : cur_;
    setState(State::Insert);
    notify(DataChange::DataSetChanged);
}

// Builds the list of values the database write receives. Each entry pairs a field name with its
// value and covers only data fields that were set and are not AutoNumber. Example: an edit that
// set only Name gives one pair, and an insert that set nothing gives an empty list.
RowValues DataSet::changedDataValues(bool inserting) const {
    RowValues out;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const FieldDef &f = fields_[i];
        if (f.kind != FieldKind::Data || f.type == FieldType::AutoNumber || !modifiedFields_[i])
            continue;
        if (inserting && buffer_[i].isNull())
            continue; // let the column's default apply
        out.emplace_back(f.name, buffer_[i]);
    }
    return out;
}

// Copies the first row the database returns into the data fields of the same name, so defaults and
// identities it assigned show up. Calculated fields keep their values. An empty result leaves both
// the values and the locator as they were.
void DataSet::takeStoredRow(std::vector<Value> &values, Value &locator, const ResultSet &stored) {
    if (stored.rows.empty())
        return;
    const auto &read = stored.rows.front();
    for (std::size_t c = 0; c < stored.columns.size() && c < read.size(); ++c) {
        const int f = fieldIndex(stored.columns[c].name);
        if (f >= 0 && fields_[static_cast<std::size_t>(f)].kind == FieldKind::Data)
            values[static_cast<std::size_t>(f)] = read[c];
    }
    if (!stored.locators.empty())
        locator = stored.locators.front();
}

void DataSet::post() {
    requireActive();
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    const bool inserting = state_ == State::Insert;
    std::vector<Value> values = buffer_;
    Value locator;
    if (!isInMemory()) {
        const RowValues changes = changedDataValues(inserting);
        // An edit that changed nothing skips the database and keeps the row's own locator.
        if (inserting || !changes.empty()) {
            const QString table = !tableName_.isEmpty() ? tableName_ : updateTable_;
            if (table.isEmpty())
                throw DataSetError(u"Набор данных %1 доступен только для чтения"_s.arg(objectName_));
            // Any DatabaseError leaves the record in edit or insert state with
            // the typed values.
            if (inserting) {
                takeStoredRow(values, locator, db_->insertRow(table, changes));
            } else {
                // The version read by editLoaded() wins over the current locator, so the update is
                // checked against what the window saw.
                locator = !loadedVersion_.isNull() ? loadedVersion_
                                                   : rowLocator(view_[static_cast<std::size_t>(cur_)]);
                takeStoredRow(values, locator, db_->updateRow(table, locator, changes));
            }
        } else {
            locator = rowLocator(view_[static_cast<std::size_t>(cur_)]);
        }
    } else if (inserting) {
        // In memory an AutoNumber field numbers itself.
        for (std::size_t f = 0; f < fields_.size(); ++f) {
            if (fields_[f].type != FieldType::AutoNumber || fields_[f].kind != FieldKind::Data)
                continue;
            // In memory, the next number is one above the largest among live rows (existing 3 and
            // 7 give 8, no rows give 1). Deleted rows are ignored, so deleting the highest number
            // lets it be issued again.
            std::int64_t max = 0;
            for (const Row &stored : rows_) {
                if (!stored.deleted())
                    max = std::max(max, stored.packed.value(static_cast<int>(f)).toInt());
            }
            values[f] = Value(max + 1);
        }
    }
    Row stored = makeRow(std::move(values), locator);

    int row = -1;
    int orderHint = -1;
    if (inserting) {
        // The hint is the position in order_ of the row the new one was inserted before. Only an
        // unsorted set uses it; a sorted set places the row by its keys.
        if (!appending_ && insertPosition_ >= 0 && insertPosition_ < recordCount()) {
            const int before = view_[static_cast<std::size_t>(insertPosition_)];
            orderHint = static_cast<int>(std::find(order_.begin(), order_.end(), before) - order_.begin());
        }
        rows_.push_back(std::move(stored));
        passes_.push_back(1);
        row = static_cast<int>(rows_.size()) - 1;
    } else {
        row = view_[static_cast<std::size_t>(cur_)];
        rows_[static_cast<std::size_t>(row)] = std::move(stored);
        passes_[static_cast<std::size_t>(row)] = 1; // a posted row stays in view until the next refilter
    }
    buffer_.clear();
    modified_ = false;
    loadedVersion_ = Value();
    ++changeCount_;
    // The sort keys must be current before placeRow(), because rowLess() reads them to find the
    // row's place.
    updateSortKeys(row);
    placeRow(row, orderHint);
    rebuildView();
    restoreCurrent(row, cur_);
    setState(State::Browse);
    notify(DataChange::DataSetChanged);
}

// Nothing in rows_ changes. A dropped insert removes a row from the grid, so the whole data set is
// announced. A cancelled edit only reverts the current record.
void DataSet::cancel() {
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    const bool inserting = state_ == State::Insert;
    buffer_.clear();
    modified_ = false;
    loadedVersion_ = Value();
    normalizeFlags();
    setState(State::Browse);
    notify(inserting ? DataChange::DataSetChanged : DataChange::RecordChanged);
}

void DataSet::deleteRecord() {
    requireActive();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    // Inserting is handled above, so an empty view is the only case where no record exists.
    if (view_.empty())
        throw DataSetError(u"Операция невозможна: набор данных %1 пуст"_s.arg(objectName_));
    const bool wasEditing = state_ == State::Edit;
    const int row = view_[static_cast<std::size_t>(cur_)];
    Row &r = rows_[static_cast<std::size_t>(row)];
    if (!isInMemory()) {
        const QString table = !tableName_.isEmpty() ? tableName_ : updateTable_;
        if (table.isEmpty())
            throw DataSetError(u"Набор данных %1 доступен только для чтения"_s.arg(objectName_));
        // The database delete runs before anything local changes. If it throws, the row and the
        // cursor stay as they were.
        db_->deleteRow(table, rowLocator(row));
    }
    if (wasEditing) {
        buffer_.clear();
        modified_ = false;
        loadedVersion_ = Value();
    }
    // The slot stays in rows_ as an empty block so that row indices held by order_, passes_ and
    // the sort keys remain valid. deletedRows_ counts these slots.
    r.packed = ValueRow();
    ++deletedRows_;
    passes_[static_cast<std::size_t>(row)] = 0;
    std::erase(order_, row);
    view_.erase(view_.begin() + cur_);
    // The cursor keeps its position, which now shows the next row. Deleting the last of 3 rows
    // moves it from position 2 to 1, and deleting the only row leaves −1.
    if (cur_ >= recordCount())
        cur_ = recordCount() - 1;
    normalizeFlags();
    ++changeCount_;
    setState(State::Browse);
    notify(DataChange::DataSetChanged);
}

} // namespace mv
