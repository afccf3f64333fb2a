/*
 * Holds a data set's rows packed in memory, each with every field's value in field order and then
 * the locator in one extra slot. Rows are read from a table or query through the Loader sink, from
 * the set's own declared fields when it lives in memory, or re-read by key through ReadAnew.
 * Deleted rows stay in rows_ as empty tombstones so row indexes never shift. passes_ marks the
 * rows that pass the filter, order_ holds row indexes in sort order, and view_ maps each record
 * position, which cur_ indexes, to a row index. Each change bumps changeCount_, which lookup
 * fields of other sets compare against to rebuild their indexes. Attached data sources are told of
 * every change unless controls are disabled.
 */
#include "platform/data/DataSet.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Field names are matched case-insensitively through this folded form, the key of fieldByName_ and
// displayFormats_.
QString folded(const QString &name) {
    return name.toCaseFolded();
}

// Lookup keys: numbers by value, text without regard to case.
struct LookupKey {
    // Picks the map of a LookupIndex that holds the key: byNumber when numeric, byText otherwise.
    bool numeric = false;
    std::int64_t number = 0;
    QString text;
};

std::optional<LookupKey> lookupKey(const Value &v) {
    if (v.isNull())
        return std::nullopt;
    if (v.isInt() || v.isBool())
        return LookupKey{true, v.toInt(), {}};
    if (v.isMoney() && v.toMoney().raw() % Money::Scale == 0)
        return LookupKey{true, v.toMoney().wholeUnits(), {}};
    // The 9e18 bound keeps the cast inside the int64 range (about 9.22e18); integral doubles
    // beyond it become text keys.
    if (v.isDouble() && v.toDouble() == std::nearbyint(v.toDouble()) && std::fabs(v.toDouble()) < 9e18)
        return LookupKey{true, static_cast<std::int64_t>(v.toDouble()), {}};
    // Folding makes "ABC" and "abc" the same key.
    if (v.isText())
        return LookupKey{false, 0, v.toString().toCaseFolded()};
    // Any other value keys on its text with a marker prefixed, without folding.
    return LookupKey{false, 0, u"\x01"_s + v.toString()}; // dates, fractional amounts
}

} // namespace

// ---------------------------------------------------------------- records

Value RecordRef::value(int field) const {
    // Field numbers are checked here; names are checked by requireField, which throws for an
    // unknown name.
    if (field < 0 || field >= dataSet_->fieldCount())
        throw DataSetError(u"Поле с номером %1 не существует"_s.arg(field));
    return dataSet_->fieldValue(*this, field);
}

Value RecordRef::value(const QString &fieldName) const {
    return dataSet_->fieldValue(*this, dataSet_->requireField(fieldName));
}

// The calculation handler may write only Calculated fields. The value is coerced to the field's
// type and stored in the buffer the handler was given.
void CalcRecord::setValue(int field, const Value &value) {
    if (field < 0 || field >= dataSet_->fieldCount() || dataSet_->field(field).kind != FieldKind::Calculated)
        throw DataSetError(u"Поле с номером %1 не является вычисляемым"_s.arg(field));
    (*mutable_)[static_cast<std::size_t>(field)] = dataSet_->coerce(field, value);
}

void CalcRecord::setValue(const QString &fieldName, const Value &value) {
    setValue(dataSet_->requireField(fieldName), value);
}

// ---------------------------------------------------------------- set-up

DataSet::DataSet(const QString &objectName) : objectName_(objectName) {}

// Cuts each source's link back to this set so a source that outlives it no longer reaches it;
// notifySources skips sources whose link points elsewhere.
DataSet::~DataSet() {
    for (DataSource *s : sources_)
        s->dataSet_ = nullptr;
}

// A table name and SQL exclude each other; readRows reads the table whenever its name is set.
void DataSet::setTableName(const QString &table) {
    tableName_ = table;
    sql_.clear();
}

void DataSet::setSql(const QString &jetSql) {
    sql_ = jetSql;
    tableName_.clear();
}

// Names match without regard to case. Setting an existing name replaces its value in place,
// keeping the first spelling and its position.
void DataSet::setParam(const QString &name, const Value &value) {
    for (auto &p : params_) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    }
    params_.emplace_back(name, value);
}

Value DataSet::param(const QString &name) const {
    for (const auto &p : params_) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    }
    // An unknown parameter reads as a null value.
    return Value();
}

void DataSet::setFieldDefs(const std::vector<FieldDef> &defs) {
    // Declared fields take effect only when buildFields runs on the next open.
    if (isActive())
        throw DataSetError(u"Набор данных %1 открыт: поля меняются только у закрытого"_s.arg(objectName_));
    declared_ = defs;
}

void DataSet::addField(const FieldDef &def) {
    if (isActive())
        throw DataSetError(u"Набор данных %1 открыт: поля меняются только у закрытого"_s.arg(objectName_));
    declared_.push_back(def);
}

void DataSet::setDisplayFormat(const QString &fieldName, const QString &format) {
    // Kept by folded name so buildFields applies the format again on every open. It also applies
    // at once when the field exists now.
    displayFormats_.insert(folded(fieldName), format);
    const int i = fieldIndex(fieldName);
    if (i >= 0)
        fields_[static_cast<std::size_t>(i)].displayFormat = format;
}

void DataSet::setCalcFieldsHandler(CalcFieldsHandler handler) {
    calcHandler_ = std::move(handler);
}

// Packs every live row anew through makeRow, so calculated fields are recomputed from the stored
// values and locator; tombstones stay empty.
void DataSet::recalculate() {
    if (!isActive())
        return;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (!rows_[r].deleted())
            rows_[r] = makeRow(rowValues(static_cast<int>(r)), rowLocator(static_cast<int>(r)));
    }
    // An open edit or insert buffer gets its calculated fields recomputed too.
    if (state_ != State::Browse)
        calculate(buffer_);
    // The bump makes lookup fields of other sets rebuild their index. Sort keys are rebuilt
    // because calculated fields may take part in the sort.
    ++changeCount_;
    // Remembers the row under the cursor, as a row index, so the cursor can follow it through the
    // reordering.
    const int current = cur_ >= 0 ? view_[static_cast<std::size_t>(cur_)] : -1;
    rebuildSortKeys();
    rebuildOrder();
    rebuildView();
    restoreCurrent(current, cur_);
    notify(DataChange::DataSetChanged);
}

// Lays out the fields, and with them the packed row layout. An in-memory set takes its declared
// fields as they stand. Otherwise there is one data field per engine column, taking the display
// format of a declared Data field of the same name, followed by the declared non-Data fields.
void DataSet::buildFields(const std::vector<ColumnDef> &columns) {
    fields_.clear();
    if (isInMemory()) {
        fields_ = declared_;
    } else {
        for (const ColumnDef &c : columns) {
            FieldDef f = FieldDef::data(c.name, c.type, c.size);
            for (const FieldDef &d : declared_) {
                if (d.kind == FieldKind::Data && d.name.compare(c.name, Qt::CaseInsensitive) == 0)
                    f.displayFormat = d.displayFormat;
            }
            fields_.push_back(f);
        }
        for (const FieldDef &d : declared_) {
            if (d.kind != FieldKind::Data)
                fields_.push_back(d);
        }
    }
    fieldByName_.clear();
    fieldByExactName_.clear();
    hasCalcFields_ = false;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        FieldDef &f = fields_[i];
        const auto fmt = displayFormats_.constFind(folded(f.name));
        if (fmt != displayFormats_.constEnd())
            f.displayFormat = *fmt;
        // Among duplicate names, after folding, the first field wins in both maps.
        // fieldByExactName_ therefore knows only that field's spelling.
        if (!fieldByName_.contains(folded(f.name))) {
            fieldByName_.insert(folded(f.name), static_cast<int>(i));
            fieldByExactName_.insert(f.name, static_cast<int>(i));
        }
        if (f.kind == FieldKind::Calculated)
            hasCalcFields_ = true;
    }
    // Every field's lookup index is reset. lookupValue rebuilds an index whenever its stamp
    // differs from the source set's change count.
    lookups_.assign(fields_.size(), LookupIndex{});
}

// ---------------------------------------------------------------- sources

void DataSet::attachSource(DataSource *source) {
    sources_.push_back(source);
}

void DataSet::detachSource(DataSource *source) {
    std::erase(sources_, source);
}

// Nothing is sent while controls are disabled; enableControls sends one DataSetChanged afterwards.
// The QPointer snapshot lets sources deleted mid-loop drop out as null. The dataSet_ check skips
// sources moved to another set meanwhile.
template <typename Notify> void DataSet::notifySources(Notify notifyOne) {
    if (disableCount_ > 0 || sources_.empty())
        return;
    // A listener may detach or delete sources (or cancel an edit) while we
    // are notifying.
    std::vector<QPointer<DataSource>> targets(sources_.begin(), sources_.end());
    for (const auto &s : targets) {
        if (s && s->dataSet_ == this)
            notifyOne(*s);
    }
}

void DataSet::notify(DataChange change, const QString &fieldName) {
    notifySources([&](DataSource &s) { s.notify(change, fieldName); });
}

void DataSet::setState(State state) {
    // Sources hear of a state change only when the state really differs.
    if (state_ == state)
        return;
    state_ = state;
    notifySources([](DataSource &s) { s.notifyState(); });
}

void DataSet::notifyOpened() {
    notifySources([](DataSource &s) { s.notifyOpened(); });
}

void DataSet::notifyClosed() {
    notifySources([](DataSource &s) { s.notifyClosed(); });
}

void DataSet::disableControls() {
    // A nesting counter. The state is recorded at the first disable so that the last enable can
    // tell whether it changed.
    if (disableCount_++ == 0)
        stateWhenDisabled_ = state_;
}

void DataSet::enableControls() {
    // An enable without a matching disable is ignored. Only the enable that brings the count to
    // zero reports a changed state and, while active, a DataSetChanged.
    if (disableCount_ == 0 || --disableCount_ > 0)
        return;
    if (state_ != stateWhenDisabled_) {
        std::vector<QPointer<DataSource>> targets(sources_.begin(), sources_.end());
        for (const auto &s : targets) {
            if (s && s->dataSet_ == this)
                s->notifyState();
        }
    }
    if (isActive())
        notify(DataChange::DataSetChanged);
}

// ---------------------------------------------------------------- checks

void DataSet::requireActive() const {
    if (!isActive())
        throw DataSetError(u"Набор данных %1 закрыт"_s.arg(objectName_));
}

// `what` names the refused operation in the error text.
void DataSet::requireEditing(const char *what) const {
    if (state_ != State::Edit && state_ != State::Insert)
        throw DataSetError(u"Набор данных %1 не в режиме редактирования или вставки (%2)"_s.arg(
            objectName_, QLatin1StringView(what)));
}

// Returns -1 for an unknown name. The exact map holds only the first spelling of each field, so
// other spellings fall back to the folded lookup.
int DataSet::fieldIndex(const QString &name) const {
    // Code names fields in their canonical spelling: look that up first,
    // without folding (which allocates) on every call of a per-row handler.
    const auto exact = fieldByExactName_.constFind(name);
    if (exact != fieldByExactName_.constEnd())
        return *exact;
    return fieldByName_.value(folded(name), -1);
}

int DataSet::requireField(const QString &name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw DataSetError(u"Поле '%1' не найдено в наборе данных %2"_s.arg(name, objectName_));
    return i;
}

const FieldDef &DataSet::fieldByName(const QString &name) const {
    return field(requireField(name));
}

int DataSet::liveRows() const {
    // Deleted rows remain in rows_ as tombstones and are counted in deletedRows_.
    return static_cast<int>(rows_.size()) - deletedRows_;
}

// ---------------------------------------------------------------- values

Value DataSet::fieldValue(const RecordRef &record, int field) const {
    // Lookup fields are computed on every read. Otherwise the value comes from the packed row when
    // it is wide enough, then from the separate value vector, then null. In the Loader's
    // CalcRecord, for example, the packed row holds only the data columns, so calculated fields
    // come from its scratch vector.
    const auto f = static_cast<std::size_t>(field);
    if (fields_[f].kind == FieldKind::Lookup)
        return lookupValue(record, field);
    if (field < record.packed_.size())
        return record.packed_.value(field);
    if (record.values_ && f < record.values_->size())
        return (*record.values_)[f];
    return Value();
}

// The packed row's extra slot, the locator, is left out because the loop stops at the field count.
// A tombstone unpacks to all nulls.
std::vector<Value> DataSet::rowValues(int row) const {
    const ValueRowView packed = rows_[static_cast<std::size_t>(row)].packed.view();
    std::vector<Value> values(fields_.size());
    for (int f = 0; f < fieldCount() && f < packed.size(); ++f)
        values[static_cast<std::size_t>(f)] = packed.value(f);
    return values;
}

Value DataSet::rowLocator(int row) const {
    const ValueRowView packed = rows_[static_cast<std::size_t>(row)].packed.view();
    // The locator sits in the slot after the last field; a tombstone has no such slot and gives
    // null.
    return fieldCount() < packed.size() ? packed.value(fieldCount()) : Value();
}

Value DataSet::lookupValue(const RecordRef &record, int field) const {
    const FieldDef &def = fields_[static_cast<std::size_t>(field)];
    const DataSet *src = def.lookup.dataSet;
    if (!src || !src->isActive())
        return Value();
    // lookups_ is changed from a const method: the index is built lazily and rebuilt only when the
    // source set's change count has moved.
    LookupIndex &ix = lookups_[static_cast<std::size_t>(field)];
    if (ix.stamp != src->changeCount_) {
        ix.keyField = fieldIndex(def.lookup.keyField);
        ix.lookupKeyField = src->fieldIndex(def.lookup.lookupKeyField);
        ix.resultField = src->fieldIndex(def.lookup.resultField);
        ix.byNumber.clear();
        ix.byText.clear();
        if (ix.lookupKeyField >= 0) {
            for (std::size_t r = 0; r < src->rows_.size(); ++r) {
                if (src->rows_[r].deleted())
                    continue;
                const auto key =
                    lookupKey(src->fieldValue(src->rowRef(static_cast<int>(r)), ix.lookupKeyField));
                if (!key)
                    continue;
                // Among source rows sharing a key, the first live one is used. With a source key
                // field of type Long holding 3, a record whose key is Money 3.00 finds that row.
                if (key->numeric)
                    ix.byNumber.emplace(key->number, static_cast<int>(r)); // the first row wins
                else if (!ix.byText.contains(key->text))
                    ix.byText.insert(key->text, static_cast<int>(r));
            }
        }
        ix.stamp = src->changeCount_;
    }
    // A lookup field keyed on itself yields null, since reading its key would call lookupValue
    // again for the same field.
    if (ix.keyField < 0 || ix.resultField < 0 || ix.keyField == field)
        return Value();
    const auto key = lookupKey(fieldValue(record, ix.keyField));
    if (!key)
        return Value();
    int r = -1;
    if (key->numeric) {
        const auto it = ix.byNumber.find(key->number);
        if (it != ix.byNumber.end())
            r = it->second;
    } else {
        r = ix.byText.value(key->text, -1);
    }
    if (r < 0)
        return Value();
    return src->fieldValue(src->rowRef(r), ix.resultField);
}

void DataSet::calculate(std::vector<Value> &values) const {
    // Calculated fields are cleared first so that the handler starts from nulls rather than stale
    // results. Without calculated fields or a handler, nothing changes.
    if (!hasCalcFields_ || !calcHandler_)
        return;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].kind == FieldKind::Calculated)
            values[i] = Value();
    }
    CalcRecord rec(*this, values);
    calcHandler_(rec);
}

DataSet::Row DataSet::makeRow(std::vector<Value> values, const Value &locator) const {
    // Shorter input is padded with nulls, so the packed row always holds every field and then the
    // locator.
    values.resize(fields_.size());
    calculate(values);
    ValueRowBuilder b;
    for (const Value &v : values)
        b.add(v);
    b.add(locator);
    return Row{b.take()};
}

Value DataSet::value(int field) const {
    requireActive();
    if (field < 0 || field >= fieldCount())
        throw DataSetError(u"Поле с номером %1 не существует"_s.arg(field));
    // While editing, values come from the edit buffer rather than the stored row. With no current
    // record, they read as null.
    if (isEditing())
        return fieldValue(RecordRef(*this, buffer_), field);
    if (cur_ < 0)
        return Value();
    return fieldValue(rowRef(view_[static_cast<std::size_t>(cur_)]), field);
}

Value DataSet::value(const QString &fieldName) const {
    return value(requireField(fieldName));
}

QString DataSet::displayText(int field) const {
    const Value v = value(field);
    const FieldDef &f = fields_[static_cast<std::size_t>(field)];
    return formatFieldValue(v, f.type, f.displayFormat);
}

QString DataSet::displayText(const QString &fieldName) const {
    return displayText(requireField(fieldName));
}

// `row` is a record position in view_. Any position or field out of range reads as null instead of
// throwing.
Value DataSet::valueAt(int row, int field) const {
    requireActive();
    if (row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        return Value();
    return fieldValue(rowRef(view_[static_cast<std::size_t>(row)]), field);
}

QString DataSet::displayTextAt(int row, int field) const {
    if (field < 0 || field >= fieldCount())
        return QString();
    const FieldDef &f = fields_[static_cast<std::size_t>(field)];
    return formatFieldValue(valueAt(row, field), f.type, f.displayFormat);
}

Value DataSet::locator() const {
    // An insert has no locator yet, so it reads as null.
    if (!isActive() || cur_ < 0 || state_ == State::Insert)
        return Value();
    return rowLocator(view_[static_cast<std::size_t>(cur_)]);
}

// Null passes into any field. Text given to a non-text field is parsed by parseFieldText and
// refused when parsing fails. Dates are never turned into numbers, and a DateTime field accepts
// only dates or text that parses to one.
Value DataSet::coerce(int field, const Value &value) const {
    if (value.isNull())
        return value;
    const FieldDef &f = fields_[static_cast<std::size_t>(field)];
    auto refuse = [&]() {
        return DataSetError(u"'%1' не является допустимым значением поля %2"_s.arg(value.toString(), f.name));
    };
    if (value.isText() && f.type != FieldType::Text) {
        const auto parsed = parseFieldText(value.toString(), f.type);
        if (!parsed)
            throw refuse();
        return *parsed;
    }
    try {
        switch (f.type) {
        case FieldType::Text:
            return value.isText() ? value : Value(value.toString());
        case FieldType::Money:
            return value.isMoney() ? value : Value(value.toMoney());
        case FieldType::AutoNumber:
        case FieldType::Long:
        case FieldType::Byte:
            if (value.isDateTime())
                throw refuse();
            return value.isInt() ? value : Value(value.toInt());
        case FieldType::Bool:
            return value.isBool() ? value : Value(value.toBool());
        case FieldType::DateTime:
            if (!value.isDateTime())
                throw refuse();
            return value;
        case FieldType::Double:
            return value.isDouble() ? value : Value(value.toDouble());
        }
    } catch (const MoneyError &) {
        throw refuse();
    }
    // Reached only for a field type outside the switch.
    return value;
}

void DataSet::setValue(int field, const Value &value) {
    requireActive();
    if (field < 0 || field >= fieldCount())
        throw DataSetError(u"Поле с номером %1 не существует"_s.arg(field));
    requireEditing("setValue");
    const FieldDef &f = fields_[static_cast<std::size_t>(field)];
    // Only stored data fields may be set, and never AutoNumber fields.
    if (f.kind != FieldKind::Data || f.type == FieldType::AutoNumber)
        throw DataSetError(u"Поле %1 нельзя изменить"_s.arg(f.name));
    buffer_[static_cast<std::size_t>(field)] = coerce(field, value);
    // Marks the field as modified, and the record with it. Calculated fields are then recomputed
    // so that they reflect the edit before FieldChanged is sent.
    modifiedFields_[static_cast<std::size_t>(field)] = 1;
    modified_ = true;
    calculate(buffer_);
    notify(DataChange::FieldChanged, f.name);
}

void DataSet::setValue(const QString &fieldName, const Value &value) {
    setValue(requireField(fieldName), value);
}

// ---------------------------------------------------------------- open/close

// Packs the rows the engine reads, one at a time, with their calculated
// fields.
class DataSet::Loader final : public RowSink {
public:
    explicit Loader(DataSet &dataSet) : ds_(dataSet) {}

    // The engine reports its columns first. They fill the first dataFields_ slots of every packed
    // row, and the remaining fields follow.
    void columns(const std::vector<ColumnDef> &columns) override {
        ds_.buildFields(columns);
        dataFields_ = static_cast<int>(columns.size());
        calculated_ = ds_.hasCalcFields_ && ds_.calcHandler_;
        scratch_.assign(ds_.fields_.size(), Value());
    }
    ValueRowBuilder &startRow() override {
        builder_.clear();
        return builder_;
    }
    void endRow(const Value &locator) override {
        const auto count = ds_.fields_.size();
        if (calculated_) {
            // Scratch is cleared for every row so that one row's calculated values never carry
            // into the next.
            for (auto f = static_cast<std::size_t>(dataFields_); f < count; ++f)
                scratch_[f] = Value();
            // The handler sees the data columns through the builder's view and writes calculated
            // fields into scratch.
            CalcRecord record(ds_, builder_.view(), scratch_);
            ds_.calcHandler_(record);
        }
        for (auto f = static_cast<std::size_t>(dataFields_); f < count; ++f) {
            // Calculated fields are stored as the handler left them. Other extra fields, such as
            // lookups, are stored as null because they are computed on every read.
            if (calculated_ && ds_.fields_[f].kind == FieldKind::Calculated)
                builder_.add(scratch_[f]);
            else
                builder_.addNull();
        }
        builder_.add(locator);
        ds_.rows_.push_back(Row{builder_.take()});
    }
    void finish(const std::vector<ColumnDef> &columns) override {
        // Column types reported when reading ends are copied onto the data fields, which replaces
        // the types given at the start.
        for (std::size_t c = 0; c < columns.size() && c < ds_.fields_.size(); ++c)
            ds_.fields_[c].type = columns[c].type;
    }

private:
    DataSet &ds_;
    ValueRowBuilder builder_;
    std::vector<Value> scratch_;
    int dataFields_ = 0;
    bool calculated_ = false;
};

void DataSet::readRows() {
    Loader loader(*this);
    if (!tableName_.isEmpty())
        db_->readTableInto(tableName_, loader);
    else
        db_->queryInto(sql_, params_, loader);
}

// Opening an open set does nothing. An in-memory set needs no database.
void DataSet::open() {
    if (isActive())
        return;
    if (!isInMemory() && !db_)
        throw DataSetError(u"Набор данных %1 не связан с базой данных"_s.arg(objectName_));
    rows_.clear();
    deletedRows_ = 0;
    try {
        if (isInMemory()) {
            buildFields({});
        } else {
            readRows();
        }
        passes_.assign(rows_.size(), 1);
        // Browse is set briefly so that filter and sort handlers can read fields, then reset to
        // Inactive before setState. This is so setState sees a real change and notifies the
        // sources.
        state_ = State::Browse; // for the filter and sort handlers, which read fields
        if (filtered_ && filterHandler_) {
            for (std::size_t i = 0; i < rows_.size(); ++i)
                passes_[i] = filterHandler_(rowRef(static_cast<int>(i))) ? 1 : 0;
        }
        applySort(sortText_);
    } catch (...) {
        // On any failure the set is left closed and empty, and the exception goes on to the
        // caller.
        state_ = State::Inactive;
        rows_.clear();
        passes_.clear();
        order_.clear();
        view_.clear();
        throw;
    }
    state_ = State::Inactive;
    rebuildView();
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    ++changeCount_;
    setState(State::Browse);
    notifyOpened();
    notify(DataChange::DataSetChanged);
}

// Drops the rows, the edit buffer and any pending position. Sort columns stay declared with their
// keys cleared, ready for the next open. Sources hear of the state change, then of the close, then
// of DataSetChanged.
void DataSet::close() {
    if (!isActive())
        return;
    pendingPosition_.reset();
    buffer_.clear();
    modified_ = false;
    loadedVersion_ = Value();
    rows_.clear();
    rows_.shrink_to_fit();
    deletedRows_ = 0;
    order_.clear();
    view_.clear();
    passes_.clear();
    for (SortColumn &c : sortColumns_)
        c.keys.clear();
    cur_ = -1;
    eof_ = bof_ = true;
    ++changeCount_;
    setState(State::Inactive);
    notifyClosed();
    notify(DataChange::DataSetChanged);
}

void DataSet::refresh() {
    reread(true);
}

void DataSet::requery() {
    reread(false);
}

// refresh keeps the cursor on the same row, found by its locator; requery goes to the first
// record. When an earlier re-read failed, the position saved then is the one kept.
void DataSet::reread(bool keepPosition) {
    requireActive();
    checkBrowseMode();
    int oldPos = cur_;
    Value oldLocator = locator();
    if (cur_ < 0 && pendingPosition_) {
        oldPos = pendingPosition_->first;
        oldLocator = pendingPosition_->second;
    }
    pendingPosition_.reset();
    if (!isInMemory()) {
        // The rows read replace the ones held: let those go first, so that
        // the table is never in memory twice.
        rows_.clear();
        rows_.shrink_to_fit();
        deletedRows_ = 0;
        order_.clear();
        view_.clear();
        passes_.clear();
        cur_ = -1;
        for (SortColumn &c : sortColumns_)
            std::vector<std::optional<QCollatorSortKey>>().swap(c.keys);
        try {
            readRows();
        } catch (...) {
            // Nothing is left to show: the set stays open and empty, and the
            // next re-read returns to the place it had.
            pendingPosition_.emplace(oldPos, oldLocator);
            rows_.clear();
            eof_ = bof_ = true;
            ++changeCount_;
            notify(DataChange::DataSetChanged);
            throw;
        }
    }
    // An in-memory set keeps its rows and only has its filter, order and view rebuilt. Its
    // tombstones never pass the filter.
    passes_.assign(rows_.size(), 1);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].deleted())
            passes_[i] = 0;
        else if (filtered_ && filterHandler_)
            passes_[i] = filterHandler_(rowRef(static_cast<int>(i))) ? 1 : 0;
    }
    ++changeCount_;
    rebuildSortKeys();
    rebuildOrder();
    rebuildView();
    // Finds the live row with the old locator. The row is -1 when that row is gone or there was no
    // locator, and restoreCurrent is given the old position as well.
    if (keepPosition) {
        int row = -1;
        if (!oldLocator.isNull()) {
            for (std::size_t i = 0; i < rows_.size() && row < 0; ++i) {
                if (!rows_[i].deleted() && rowLocator(static_cast<int>(i)) == oldLocator)
                    row = static_cast<int>(i);
            }
        }
        restoreCurrent(row, oldPos);
    } else {
        cur_ = view_.empty() ? -1 : 0;
        bof_ = true;
        eof_ = view_.empty();
    }
    notify(DataChange::DataSetChanged);
}

// Packs the rows a re-read by key hands over, one at a time, each with the
// text of its key; the data fields are found by name.
class DataSet::ReadAnew final : public RowSink {
public:
    ReadAnew(const DataSet &dataSet, int keyField) : ds_(dataSet), keyField_(keyField) {}

    // Engine columns are matched to data fields by name. Columns that match no data field are
    // dropped.
    void columns(const std::vector<ColumnDef> &columns) override {
        storedField_.assign(columns.size(), -1);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const int f = ds_.fieldIndex(columns[c].name);
            if (f >= 0 && ds_.fields_[static_cast<std::size_t>(f)].kind == FieldKind::Data)
                storedField_[c] = f;
        }
    }
    ValueRowBuilder &startRow() override {
        builder_.clear();
        return builder_;
    }
    void endRow(const Value &locator) override {
        const ValueRowView stored = builder_.view();
        std::vector<Value> values(ds_.fields_.size());
        for (int c = 0; c < stored.size() && c < static_cast<int>(storedField_.size()); ++c) {
            if (storedField_[static_cast<std::size_t>(c)] >= 0)
                values[static_cast<std::size_t>(storedField_[static_cast<std::size_t>(c)])] = stored.value(c);
        }
        // The key's text is what the re-read rows are matched on against the rows held.
        QString key = values[static_cast<std::size_t>(keyField_)].toString();
        rows.emplace_back(ds_.makeRow(std::move(values), locator), std::move(key));
    }

    std::vector<std::pair<Row, QString>> rows;

private:
    const DataSet &ds_;
    int keyField_;
    std::vector<int> storedField_;
    ValueRowBuilder builder_;
};

// Re-reads only the rows under `keys`, and only for table sets; a query set is refreshed in full
// and nothing is reported as skipped. Keys are coerced to the key field's type and compared as
// text, so 5 and "5" are one key. Null and repeated keys are dropped.
std::vector<Value> DataSet::refreshRows(const QString &keyField, const std::vector<Value> &keys) {
    requireActive();
    if (tableName_.isEmpty()) {
        refresh();
        return {};
    }
    const int keyIndex = requireField(keyField);
    // Only in Edit is the current row the one being edited; an inserted row is not in rows_ yet.
    const int editing = state_ == State::Edit ? view_[static_cast<std::size_t>(cur_)] : -1;
    std::vector<Value> skipped;
    QSet<QString> wanted;
    std::vector<Value> toRead;
    for (const Value &k : keys) {
        if (k.isNull())
            continue;
        const QString text = coerce(keyIndex, k).toString();
        if (wanted.contains(text))
            continue;
        if (editing >= 0 &&
            rows_[static_cast<std::size_t>(editing)].packed.value(keyIndex).toString() == text) {
            // The row being edited is not re-read. Its keys are returned so that the caller can
            // re-read it once the edit ends.
            skipped.push_back(k);
            continue;
        }
        wanted.insert(text);
        toRead.push_back(k);
    }
    if (toRead.empty())
        return skipped;

    // Each row read is packed at once, with its calculated fields.
    ReadAnew read(*this, keyIndex);
    db_->readRowsByKeyInto(tableName_, fields_[static_cast<std::size_t>(keyIndex)].name, toRead, read);

    // The rows held under the keys read.
    QHash<QString, int> held;
    // Maps each wanted key to the live row holding it, leaving out the row under edit. When
    // several rows hold one key, the last one is kept.
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (rows_[r].deleted() || static_cast<int>(r) == editing)
            continue;
        const QString text = rows_[r].packed.value(keyIndex).toString();
        if (wanted.contains(text))
            held.insert(text, static_cast<int>(r));
    }

    const int current = cur_ >= 0 ? view_[static_cast<std::size_t>(cur_)] : -1;
    // Remembers which row the insert sits before, so the insert position can be found again after
    // the view is rebuilt.
    const int insertRow = state_ == State::Insert && insertPosition_ >= 0 && insertPosition_ < recordCount()
                              ? view_[static_cast<std::size_t>(insertPosition_)]
                              : -1;
    std::vector<int> placed;
    for (auto &[packed, text] : read.rows) {
        int row = held.value(text, -1);
        // A row that is held is replaced in place and keeps its index. A new key gets a row
        // appended, with its own filter flag. Either way the filter is applied anew.
        if (row >= 0) {
            held.remove(text);
            rows_[static_cast<std::size_t>(row)] = std::move(packed);
        } else {
            rows_.push_back(std::move(packed));
            passes_.push_back(1);
            row = static_cast<int>(rows_.size()) - 1;
        }
        passes_[static_cast<std::size_t>(row)] =
            !filtered_ || !filterHandler_ || filterHandler_(rowRef(row)) ? 1 : 0;
        updateSortKeys(row);
        placed.push_back(row);
    }
    // Keys read but no longer stored: those rows were deleted.
    QSet<int> gone;
    // Keys asked for but not returned have been deleted: their rows become tombstones, counted and
    // never passing the filter.
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        const int row = it.value();
        rows_[static_cast<std::size_t>(row)].packed = ValueRow();
        ++deletedRows_;
        passes_[static_cast<std::size_t>(row)] = 0;
        gone.insert(row);
    }
    // Rows read anew leave the order first (when sorted), so that each one
    // is placed among rows that are in order.
    if (!sortColumns_.empty()) {
        for (int row : placed)
            gone.insert(row);
    }
    if (!gone.isEmpty())
        std::erase_if(order_, [&](int row) { return gone.contains(row); });
    for (int row : placed)
        placeRow(row, -1);
    ++changeCount_;
    ++rowsRefreshCount_;
    rebuildView();
    // The insert position follows its remembered row. When that row is no longer shown, the insert
    // goes to the end.
    if (state_ == State::Insert) {
        const auto it = insertRow >= 0 ? std::find(view_.begin(), view_.end(), insertRow) : view_.end();
        insertPosition_ = it != view_.end() ? static_cast<int>(it - view_.begin()) : recordCount();
    }
    restoreCurrent(current, cur_);
    notify(DataChange::DataSetChanged);
    return skipped;
}

// Only for in-memory sets. It discards an open edit or insert buffer and returns to Browse.
void DataSet::emptyTable() {
    requireActive();
    if (!isInMemory())
        throw DataSetError(u"Набор данных %1 не является таблицей в памяти"_s.arg(objectName_));
    buffer_.clear();
    modified_ = false;
    rows_.clear();
    deletedRows_ = 0;
    order_.clear();
    view_.clear();
    passes_.clear();
    for (SortColumn &c : sortColumns_)
        c.keys.clear();
    cur_ = -1;
    eof_ = bof_ = true;
    ++changeCount_;
    setState(State::Browse);
    notify(DataChange::DataSetChanged);
}

// Every field name is checked before anything changes. Values are matched to names by position:
// extra values are ignored and missing ones stay null.
void DataSet::appendRows(const QStringList &fieldNames, const std::vector<std::vector<Value>> &rows) {
    requireActive();
    if (!isInMemory())
        throw DataSetError(u"Набор данных %1 не является таблицей в памяти"_s.arg(objectName_));
    std::vector<int> targets;
    targets.reserve(static_cast<std::size_t>(fieldNames.size()));
    for (const QString &name : fieldNames) {
        const int f = requireField(name);
        if (fields_[static_cast<std::size_t>(f)].kind != FieldKind::Data)
            throw DataSetError(u"Поле %1 нельзя изменить"_s.arg(name));
        targets.push_back(f);
    }
    checkBrowseMode();
    // AutoNumber fields number on from the largest, as post() numbers them.
    std::vector<std::pair<std::size_t, std::int64_t>> numbered;
    for (std::size_t f = 0; f < fields_.size(); ++f) {
        if (fields_[f].type != FieldType::AutoNumber || fields_[f].kind != FieldKind::Data)
            continue;
        std::int64_t max = 0;
        for (const Row &r : rows_) {
            if (!r.deleted())
                max = std::max(max, r.packed.value(static_cast<int>(f)).toInt());
        }
        numbered.emplace_back(f, max);
    }
    std::vector<Row> prepared;
    prepared.reserve(rows.size());
    // All rows are coerced and packed before any is added, so a refused value leaves the set
    // untouched.
    for (const std::vector<Value> &source : rows) {
        std::vector<Value> values(fields_.size());
        for (std::size_t i = 0; i < targets.size() && i < source.size(); ++i)
            values[static_cast<std::size_t>(targets[i])] = coerce(targets[i], source[i]);
        for (auto &[f, last] : numbered)
            values[f] = Value(++last);
        prepared.push_back(makeRow(std::move(values), Value()));
    }
    // With no rows given, nothing changes and nothing is sent.
    if (prepared.empty())
        return;
    const std::size_t first = rows_.size();
    rows_.reserve(first + prepared.size());
    for (Row &row : prepared)
        rows_.push_back(std::move(row));
    passes_.resize(rows_.size(), 1);
    ++changeCount_;
    // Unsorted, the new rows go to the end of the order. Sorted, the keys and order are rebuilt.
    if (sortColumns_.empty()) {
        for (std::size_t r = first; r < rows_.size(); ++r)
            order_.push_back(static_cast<int>(r));
    } else {
        rebuildSortKeys();
        rebuildOrder();
    }
    rebuildView();
    // The cursor moves to the last row appended, passing both its row index and the last record
    // position.
    restoreCurrent(static_cast<int>(rows_.size()) - 1, recordCount() - 1);
    notify(DataChange::DataSetChanged);
}

} // namespace mv
