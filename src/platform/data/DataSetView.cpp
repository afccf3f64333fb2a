// The data set's view of its rows: their order, the filter, the current
// row and moving it, and searching; DataSet.cpp holds the values and
// opening, DataSetEditing.cpp the editing.
#include "platform/data/DataSet.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// "Name; Date DESC,,Id" gives "Name", "Date DESC" and "Id". Empty parts and surrounding spaces are
// dropped.
QStringList splitFieldList(const QString &list) {
    QStringList out;
    for (const QString &part : list.split(QRegularExpression(u"[;,]"_s), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- order

void DataSet::setSort(const QString &fieldList) {
    if (!isActive()) {
        sortText_ = fieldList;
        sortColumns_.clear(); // resolved when the data set opens
        return;
    }
    // The current record is remembered by its row index, so after reordering the cursor follows
    // that row to its new position.
    checkBrowseMode();
    const int current = cur_ >= 0 ? view_[static_cast<std::size_t>(cur_)] : -1;
    applySort(fieldList);
    rebuildView();
    restoreCurrent(current, cur_);
    notify(DataChange::DataSetChanged);
}

// A trailing DESC or ASC is removed only when more words precede it. The remaining words are
// rejoined with single spaces, so "Issue date DESC" names the field "Issue date". requireField()
// throws before sortText_ or sortColumns_ change, so an unknown name leaves the previous sort in
// place.
void DataSet::applySort(const QString &fieldList) {
    std::vector<SortColumn> columns;
    for (const QString &part : splitFieldList(fieldList)) {
        QStringList words = part.split(u' ', Qt::SkipEmptyParts);
        SortColumn c;
        if (words.size() > 1 && words.last().compare(u"DESC"_s, Qt::CaseInsensitive) == 0) {
            c.descending = true;
            words.removeLast();
        } else if (words.size() > 1 && words.last().compare(u"ASC"_s, Qt::CaseInsensitive) == 0) {
            words.removeLast();
        }
        c.field = requireField(words.join(u' '));
        c.text = fields_[static_cast<std::size_t>(c.field)].type == FieldType::Text;
        columns.push_back(std::move(c));
    }
    sortText_ = fieldList;
    sortColumns_ = std::move(columns);
    // The keys are rebuilt before the order because rowLess() compares text through them.
    rebuildSortKeys();
    rebuildOrder();
}

// Text columns keep one optional key per index of rows_, deleted slots included. Deleted rows and
// null values keep no key. Values go through fieldValue(), so lookup fields of text type get keys
// too.
void DataSet::rebuildSortKeys() {
    const QCollator &collator = russianCollator(true);
    for (SortColumn &c : sortColumns_) {
        c.keys.clear();
        if (!c.text)
            continue;
        c.keys.resize(rows_.size());
        // Columns repeat their texts (series, names, groups): one collation
        // key per distinct text.
        QHash<QString, QCollatorSortKey> known;
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            if (rows_[r].deleted())
                continue;
            const Value v = fieldValue(rowRef(static_cast<int>(r)), c.field);
            if (v.isNull())
                continue;
            const QString text = v.toString();
            auto it = known.find(text);
            if (it == known.end())
                it = known.insert(text, collator.sortKey(text));
            c.keys[r].emplace(*it);
        }
    }
}

// Refreshes the keys of one row after a post. The resize covers a row just appended to rows_.
void DataSet::updateSortKeys(int row) {
    const QCollator &collator = russianCollator(true);
    for (SortColumn &c : sortColumns_) {
        if (!c.text)
            continue;
        c.keys.resize(rows_.size());
        auto &key = c.keys[static_cast<std::size_t>(row)];
        key.reset();
        const Value v = fieldValue(rowRef(row), c.field);
        if (!v.isNull())
            key.emplace(collator.sortKey(v.toString()));
    }
}

// Columns are compared in sort order, and the first difference decides. Text columns use the
// stored keys. Lookup fields resolve their values on each comparison. Other fields compare the
// packed values. A row whose every column is equal is not less, so stable_sort and upper_bound
// keep equal rows in reading order.
bool DataSet::rowLess(int a, int b) const {
    const ValueRowView ra = rows_[static_cast<std::size_t>(a)].packed.view();
    const ValueRowView rb = rows_[static_cast<std::size_t>(b)].packed.view();
    for (const SortColumn &c : sortColumns_) {
        int cmp = 0;
        if (c.text) {
            const auto &ka = c.keys[static_cast<std::size_t>(a)];
            const auto &kb = c.keys[static_cast<std::size_t>(b)];
            if (!ka || !kb)
                cmp = (ka ? 1 : 0) - (kb ? 1 : 0); // null first
            else
                cmp = ka->compare(*kb);
        } else if (fields_[static_cast<std::size_t>(c.field)].kind == FieldKind::Lookup) {
            cmp = compareValues(fieldValue(RecordRef(*this, ra), c.field),
                                fieldValue(RecordRef(*this, rb), c.field));
        } else {
            cmp = compareValues(ra.value(c.field), rb.value(c.field));
        }
        if (cmp != 0)
            return c.descending ? cmp > 0 : cmp < 0;
    }
    return false;
}

// order_ takes every live row in reading order, and only then is it sorted.
void DataSet::rebuildOrder() {
    order_.clear();
    order_.reserve(rows_.size() - static_cast<std::size_t>(deletedRows_));
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (!rows_[r].deleted())
            order_.push_back(static_cast<int>(r));
    }
    if (!sortColumns_.empty())
        std::stable_sort(order_.begin(), order_.end(), [this](int a, int b) { return rowLess(a, b); });
}

// view_ is order_ with rows failing the filter left out. Their relative order is kept.
void DataSet::rebuildView() {
    view_.clear();
    view_.reserve(order_.size());
    for (int r : order_) {
        if (!filtered_ || passes_[static_cast<std::size_t>(r)])
            view_.push_back(r);
    }
}

// An edited row already in order_ stays put when unsorted. When sorted, it is taken out and put
// back at the upper bound, after any rows with equal keys. upper_bound needs the rest of order_ to
// be sorted, which holds because every change goes through this method or rebuildOrder().
void DataSet::placeRow(int row, int orderHint) {
    const auto it = std::find(order_.begin(), order_.end(), row);
    if (it != order_.end()) {
        if (sortColumns_.empty())
            return; // unsorted rows keep their place
        order_.erase(it);
    }
    if (!sortColumns_.empty()) {
        const auto pos = std::upper_bound(order_.begin(), order_.end(), row,
                                          [this](int a, int b) { return rowLess(a, b); });
        order_.insert(pos, row);
    } else if (orderHint >= 0 && orderHint < static_cast<int>(order_.size())) {
        order_.insert(order_.begin() + orderHint, row);
    } else {
        order_.push_back(row);
    }
}

// When the row is no longer shown, the fallback position is clamped into range: 9 with 4 rows
// shown gives position 3.
void DataSet::restoreCurrent(int row, int fallbackPosition) {
    if (view_.empty()) {
        cur_ = -1;
        eof_ = bof_ = true;
        return;
    }
    const auto it = row >= 0 ? std::find(view_.begin(), view_.end(), row) : view_.end();
    if (it != view_.end()) {
        cur_ = static_cast<int>(it - view_.begin());
    } else {
        cur_ = std::clamp(fallbackPosition, 0, recordCount() - 1);
    }
    normalizeFlags();
}

void DataSet::normalizeFlags() {
    if (view_.empty()) {
        cur_ = -1;
        eof_ = bof_ = true;
        return;
    }
    // The flags only ever describe the ends: a row that moved away from the
    // last place is no longer "past the end".
    eof_ = eof_ && cur_ == recordCount() - 1;
    bof_ = bof_ && cur_ == 0;
}

// ---------------------------------------------------------------- filter

void DataSet::setFilterHandler(FilterHandler handler) {
    // Replacing the handler while filtering retests every row at once.
    filterHandler_ = std::move(handler);
    if (filtered_ && isActive())
        refilter();
}

void DataSet::setFiltered(bool filtered) {
    if (filtered_ == filtered)
        return;
    filtered_ = filtered;
    if (isActive()) {
        if (filtered_) {
            refilter();
        } else {
            // Switching off leaves passes_ untouched and simply shows every row in order_. The
            // current row is kept where it still exists, otherwise the cursor goes to the first
            // row.
            checkBrowseMode();
            const int current = cur_ >= 0 ? view_[static_cast<std::size_t>(cur_)] : -1;
            rebuildView();
            restoreCurrent(current, 0);
            notify(DataChange::DataSetChanged);
        }
    }
}

void DataSet::refilter() {
    requireActive();
    checkBrowseMode();
    const int current = cur_ >= 0 ? view_[static_cast<std::size_t>(cur_)] : -1;
    // passes_ is resized to cover rows appended since the last test. Deleted rows never pass, and
    // with filtering off or no handler every live row passes.
    passes_.resize(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        passes_[i] = !rows_[i].deleted() &&
                             (!filtered_ || !filterHandler_ || filterHandler_(rowRef(static_cast<int>(i))))
                         ? 1
                         : 0;
    }
    rebuildView();
    const auto it = current >= 0 ? std::find(view_.begin(), view_.end(), current) : view_.end();
    if (it != view_.end()) {
        cur_ = static_cast<int>(it - view_.begin());
        normalizeFlags();
    } else {
        // When the current row is filtered out, the cursor goes to the first row shown. The start
        // flag is set, and the end-of-data flag only when nothing is shown.
        cur_ = view_.empty() ? -1 : 0;
        bof_ = true;
        eof_ = view_.empty();
    }
    notify(DataChange::DataSetChanged);
}

// ---------------------------------------------------------------- moves

int DataSet::currentRow() const {
    if (!isActive())
        return -1;
    // While inserting, grids ask for the row where the new record is drawn, not the row the cursor
    // still holds.
    return state_ == State::Insert ? insertPosition_ : cur_;
}

int DataSet::recNo() const {
    if (!isActive() || state_ == State::Insert || cur_ < 0)
        return -1;
    return cur_ + 1;
}

void DataSet::first() {
    requireActive();
    checkBrowseMode();
    const int old = cur_;
    // The flags are set even when the cursor does not move. Scrolled is sent only on a real change
    // of position.
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    if (cur_ != old)
        notify(DataChange::Scrolled);
}

void DataSet::last() {
    requireActive();
    checkBrowseMode();
    const int old = cur_;
    // On an empty set this gives −1, with both flags set.
    cur_ = recordCount() - 1;
    eof_ = true;
    bof_ = view_.empty();
    if (cur_ != old)
        notify(DataChange::Scrolled);
}

void DataSet::next() {
    moveBy(1);
}

void DataSet::prior() {
    moveBy(-1);
}

int DataSet::moveBy(int distance) {
    requireActive();
    checkBrowseMode();
    if (view_.empty()) {
        eof_ = bof_ = true;
        return 0;
    }
    // A zero distance leaves the flags as they were.
    if (distance == 0)
        return 0;
    const int old = cur_;
    const int target = cur_ + distance;
    // Both flags are cleared, then only the end actually reached is flagged. With 5 rows and the
    // cursor at 3, moveBy(4) targets 7, stops at 4, sets end-of-data and returns 1. next() on the
    // last row returns 0 and sets end-of-data without moving.
    eof_ = bof_ = false;
    if (target > recordCount() - 1) {
        cur_ = recordCount() - 1;
        eof_ = true;
    } else if (target < 0) {
        cur_ = 0;
        bof_ = true;
    } else {
        cur_ = target;
    }
    if (cur_ != old)
        notify(DataChange::Scrolled);
    return cur_ - old;
}

void DataSet::setRecNo(int recNo) {
    requireActive();
    checkBrowseMode();
    if (view_.empty())
        return;
    const int old = cur_;
    // Out-of-range numbers clamp: 0 goes to the first record, and 100 of 5 goes to the fifth. Both
    // flags are cleared even at an end.
    cur_ = std::clamp(recNo, 1, recordCount()) - 1;
    eof_ = bof_ = false;
    if (cur_ != old)
        notify(DataChange::Scrolled);
}

// ---------------------------------------------------------------- search

std::vector<int> DataSet::resolveFields(const QString &fieldNames) const {
    std::vector<int> out;
    for (const QString &name : splitFieldList(fieldNames))
        out.push_back(requireField(name));
    return out;
}

// Every listed field must match. A null wanted value matches only a null. A partial key with empty
// text matches anything, null included. Text against text compares either the prefix or the whole
// string, with case as the options say.
bool DataSet::rowMatches(const RecordRef &record, const std::vector<int> &fields,
                         const std::vector<Value> &wanted, LocateOptions options) const {
    const Qt::CaseSensitivity cs =
        options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options.testFlag(LocateOption::PartialKey);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields_[static_cast<std::size_t>(fields[i])];
        const Value have = fieldValue(record, fields[i]);
        const Value &want = wanted[i];
        if (want.isNull()) {
            if (!have.isNull())
                return false;
            continue;
        }
        // Checking have.isText() also lets lookup fields that yield text compare as text.
        if (want.isText() && (f.type == FieldType::Text || have.isText())) {
            const QString w = want.toString();
            if (partial && w.isEmpty())
                continue;
            const QString h = have.toString();
            if (partial ? !h.startsWith(w, cs) : h.compare(w, cs) != 0)
                return false;
            continue;
        }
        // From here on a non-null wanted value never matches a null field.
        if (have.isNull())
            return false;
        if (want.isText()) {
            // Text searched in a number or date column: partial keys match
            // the text as shown, whole keys the value the text stands for.
            if (partial) {
                // Example: "12" partially matches 123.45 either through the formatted text or
                // through the raw text of the value.
                if (!formatFieldValue(have, f.type, f.displayFormat).startsWith(want.toString(), cs) &&
                    !have.toString().startsWith(want.toString(), cs))
                    return false;
                continue;
            }
            const auto parsed = parseFieldText(want.toString(), f.type);
            // Text that does not parse as the field's type matches no row.
            if (!parsed || compareValues(have, *parsed) != 0)
                return false;
            continue;
        }
        if (compareValues(have, want, cs == Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

bool DataSet::locate(const QString &fieldNames, const std::vector<Value> &values, LocateOptions options) {
    requireActive();
    const std::vector<int> fields = resolveFields(fieldNames);
    // The count check comes before checkBrowseMode(), so a malformed call leaves a pending edit
    // untouched.
    if (fields.size() != values.size())
        throw DataSetError(u"Число значений не совпадает с числом полей поиска"_s);
    checkBrowseMode();
    for (std::size_t pos = 0; pos < view_.size(); ++pos) {
        if (rowMatches(rowRef(view_[pos]), fields, values, options)) {
            const int old = cur_;
            cur_ = static_cast<int>(pos);
            // A found row clears both flags, even when it is the first or last row.
            eof_ = bof_ = false;
            if (cur_ != old)
                notify(DataChange::Scrolled);
            return true;
        }
    }
    return false;
}

bool DataSet::locateOnward(const QString &fieldNames, const std::vector<Value> &values, LocateOptions options,
                           bool fromNext) {
    requireActive();
    const std::vector<int> fields = resolveFields(fieldNames);
    if (fields.size() != values.size())
        throw DataSetError(u"Число значений не совпадает с числом полей поиска"_s);
    checkBrowseMode();
    const std::size_t count = view_.size();
    if (count == 0)
        return false;
    // With 5 rows, the cursor at 4 and fromNext, start is 5. The loop's modulo then visits
    // positions 0 to 4, testing the current row last. Without fromNext the current row is tested
    // first, so repeating the call stays on a matching row.
    const std::size_t start =
        (cur_ < 0 ? 0 : static_cast<std::size_t>(cur_) % count) + (fromNext && cur_ >= 0 ? 1 : 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t pos = (start + i) % count;
        if (rowMatches(rowRef(view_[pos]), fields, values, options)) {
            const int old = cur_;
            cur_ = static_cast<int>(pos);
            eof_ = bof_ = false;
            if (cur_ != old)
                notify(DataChange::Scrolled);
            return true;
        }
    }
    return false;
}

Value DataSet::lookup(const QString &fieldNames, const std::vector<Value> &values,
                      const QString &resultField) const {
    // Nothing moves and no pending edit is posted. Only rows shown through the filter are
    // searched, and the options are fixed: whole keys, case-sensitive.
    requireActive();
    const std::vector<int> fields = resolveFields(fieldNames);
    const int result = requireField(resultField);
    if (fields.size() != values.size())
        throw DataSetError(u"Число значений не совпадает с числом полей поиска"_s);
    for (int r : view_) {
        const RecordRef record = rowRef(r);
        if (rowMatches(record, fields, values, {}))
            return fieldValue(record, result);
    }
    return Value();
}

} // namespace mv
