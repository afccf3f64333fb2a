#pragma once

#include "platform/data/DataSource.h"
#include "platform/data/FieldDef.h"
#include "platform/storage/Database.h"
#include "platform/values/Value.h"
#include "platform/values/ValueRow.h"

#include <QCollatorSortKey>
#include <QFlags>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace mv {

class DataSet;

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class LocateOption {
    CaseInsensitive = 0x1, // text compared without regard to case
    PartialKey = 0x2,      // a text value matches every value it begins
};
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// Read access to one row for filter and calculation handlers. Lookup fields
// are resolved on access.
class RecordRef {
public:
    RecordRef(const DataSet &dataSet, const std::vector<Value> &values)
        : dataSet_(&dataSet), values_(&values) {}
    // A packed row: its first packed.size() fields come from `packed`, the
    // others from `values` (when given).
    RecordRef(const DataSet &dataSet, ValueRowView packed, const std::vector<Value> *values = nullptr)
        : dataSet_(&dataSet), packed_(packed), values_(values) {}
    const DataSet &dataSet() const { return *dataSet_; }
    Value value(int field) const;
    Value value(const QString &fieldName) const; // throws DataSetError for an unknown name

protected:
    friend class DataSet;
    const DataSet *dataSet_;
    ValueRowView packed_;
    const std::vector<Value> *values_ = nullptr;
};

// A row handed to the calculation handler: it may set calculated fields
// (only those).
class CalcRecord : public RecordRef {
public:
    CalcRecord(const DataSet &dataSet, std::vector<Value> &values)
        : RecordRef(dataSet, values), mutable_(&values) {}
    CalcRecord(const DataSet &dataSet, ValueRowView packed, std::vector<Value> &values)
        : RecordRef(dataSet, packed, &values), mutable_(&values) {}
    void setValue(int field, const Value &value);
    void setValue(const QString &fieldName, const Value &value);

private:
    std::vector<Value> *mutable_;
};

// The client-side cursor every window binds to: a table, a query or an
// in-memory table, read whole into memory, sorted and filtered there.
//
// Source: a table name or a Jet SQL query (with named parameters) on a
// Database the data set does not own; with neither, the data set is an
// in-memory table whose fields are all defined in code.
//
// Cursor rules: record numbers are 1-based, −1 while inserting. The
// end-of-data flag is set by last(), by next() on the last row (which does
// not move) and on an empty set; first(), prior() and every other move
// clear it; insert() and append() leave it alone. bof() mirrors it at the
// start. Moving, sorting, filtering or refreshing while a record is being
// edited first posts it when something was typed and cancels it otherwise.
//
// Writes: post() writes only the modified data fields through the
// Database (never calculated, lookup or AutoNumber fields) and then shows
// the row as the database stored it, identity included. A failing post
// leaves the record in edit or insert state with the typed values.
class DataSet {
public:
    using State = DataSetState;
    using CalcFieldsHandler = std::function<void(CalcRecord &)>;
    using FilterHandler = std::function<bool(const RecordRef &)>;

    explicit DataSet(const QString &objectName = {});
    ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    const QString &objectName() const { return objectName_; }

    // --- Source (set while closed) ---
    void setDatabase(Database *db) { db_ = db; }
    Database *database() const { return db_; }
    void setTableName(const QString &table);
    const QString &tableName() const { return tableName_; }
    // A query; its rows are read-only unless setUpdateTable() names the
    // table its rows come from.
    void setSql(const QString &jetSql);
    const QString &sql() const { return sql_; }
    void setUpdateTable(const QString &table) { updateTable_ = table; }
    // Named parameters of the query (":S" is set as setParam("S", ...)).
    void setParam(const QString &name, const Value &value);
    Value param(const QString &name) const;
    bool isInMemory() const { return tableName_.isEmpty() && sql_.isEmpty(); }

    // Field definitions. In memory these are all the fields. For a table or
    // a query the data fields come from the result; definitions given here
    // add calculated and lookup fields after them, and a data definition of
    // the same name lends its display format to the column.
    void setFieldDefs(const std::vector<FieldDef> &defs);
    void addField(const FieldDef &def);
    void setDisplayFormat(const QString &fieldName, const QString &format);
    // Fills the calculated fields of a row; run for each row when rows are
    // read, after a post, and on the edit buffer whenever a field is set.
    void setCalcFieldsHandler(CalcFieldsHandler handler);
    void recalculate(); // runs the handler over every row again

    // --- Open and close ---
    void open();
    void close();
    bool isActive() const { return state_ != State::Inactive; }
    // Re-reads the rows keeping sort, filter and (where it still exists) the
    // current record.
    void refresh();
    // Re-reads the rows and goes to the first record.
    void requery();
    // Re-reads only the rows of a table object whose `keyField` holds one
    // of `keys` (rows another workstation wrote): a row read anew replaces
    // the one held, a new row takes its place in the sort order, a row no
    // longer stored leaves. Sort, filter and the current record stay, and
    // so do all other rows. The row being edited is left untouched (its
    // save then meets the usual check against changes by others); its key
    // is returned, to be read again once the edit is over. One notification
    // follows. Anything but a table object is refreshed whole.
    std::vector<Value> refreshRows(const QString &keyField, const std::vector<Value> &keys);
    // Grows with every refreshRows() that changed the rows: rows may then
    // have appeared or left anywhere, not only at the current record.
    std::uint64_t rowsRefreshCount() const { return rowsRefreshCount_; }
    // Drops every row of an in-memory table.
    void emptyTable();
    // Appends rows to an in-memory table at once: each row gives the values
    // of `fieldNames` in that order (converted as setValue() converts them;
    // the other fields stay null, AutoNumber fields number themselves). The
    // rows are placed in one pass and the
    // last of them becomes current; one notification follows. A value that
    // does not convert throws DataSetError and appends nothing.
    void appendRows(const QStringList &fieldNames, const std::vector<std::vector<Value>> &rows);
    // Grows on every change of the rows (open, close, refresh, post,
    // delete); lookups into this data set use it to know when to re-index.
    std::uint64_t changeCount() const { return changeCount_; }

    // --- Fields ---
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    const std::vector<FieldDef> &fields() const { return fields_; }
    const FieldDef &field(int index) const { return fields_.at(static_cast<std::size_t>(index)); }
    int fieldIndex(const QString &name) const;              // any case; −1 when absent
    const FieldDef &fieldByName(const QString &name) const; // throws DataSetError

    // --- The current record (the edit buffer while editing or inserting) ---
    Value value(int field) const;
    Value value(const QString &fieldName) const;
    QString displayText(int field) const;
    QString displayText(const QString &fieldName) const;
    // Needs edit or insert state. The value is converted to the field's
    // type (text is parsed as parseFieldText does); a value that does not
    // convert throws DataSetError. AutoNumber, calculated and lookup fields
    // cannot be set.
    void setValue(int field, const Value &value);
    void setValue(const QString &fieldName, const Value &value);
    bool isModified() const { return modified_; }
    // The engine's handle of the current stored row (null in memory).
    Value locator() const;

    // --- Rows by position, for grids; `row` is 0-based in the current
    // order among the rows that pass the filter ---
    int recordCount() const { return static_cast<int>(view_.size()); }
    bool isEmpty() const { return view_.empty(); }
    Value valueAt(int row, int field) const;
    QString displayTextAt(int row, int field) const;
    // 0-based position of the current record; while inserting, the position
    // where the new row is shown (−1 when closed or empty).
    int currentRow() const;

    // --- Navigation ---
    void first();
    void last();
    void next();
    void prior();
    // Moves by `distance` rows, stopping at either end (which then sets the
    // end-of-data or start flag); returns the distance actually moved.
    int moveBy(int distance);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    int recNo() const; // 1-based; −1 while inserting or when empty
    void setRecNo(int recNo);

    // --- Editing ---
    State state() const { return state_; }
    // In edit or insert state: the current row holds values not yet posted.
    bool isEditing() const { return state_ == State::Edit || state_ == State::Insert; }
    void edit(); // on an empty data set this appends, as a grid expects
    // Edits the current record as the version `loaded`: the locator() it had
    // when a window read it to edit it apart from the data set. The post is
    // saved against that version and refused ("Запись изменена или удалена
    // другим пользователем", the typed values kept) when the stored row is
    // no longer it, whatever a refresh did to the record meanwhile. A null
    // `loaded` (a row read before it had a locator) edits as edit() does.
    void editLoaded(const Value &loaded);
    void insert(); // a new row at the current position
    void append(); // a new row at the end
    void post();
    void cancel();
    void deleteRecord(); // throws DataSetError when there is no record
    // Posts a modified record, cancels an untouched one.
    void checkBrowseMode();

    // --- Sorting: field names separated by ";" or ",", each optionally
    // followed by DESC (ASC is accepted too); empty keeps reading order.
    // Text sorts as a Russian reader expects; equal keys keep their order.
    void setSort(const QString &fieldList);
    const QString &sort() const { return sortText_; }

    // --- Record filter ---
    void setFilterHandler(FilterHandler handler);
    void setFiltered(bool filtered);
    bool isFiltered() const { return filtered_; }
    // Tests every row anew (after the handler's inputs changed).
    void refilter();

    // --- Search ---
    // Makes the first row (in the current order, among the rows shown)
    // whose fields equal `values` current; fields separated by ";" or ",".
    // Returns false and stays put when no row matches.
    bool locate(const QString &fieldNames, const std::vector<Value> &values, LocateOptions options = {});
    // Like locate(), but the search starts at the current row (or the row
    // after it, when `fromNext`), goes to the last row and then on from the
    // first, so that repeating it visits every matching row in turn.
    bool locateOnward(const QString &fieldNames, const std::vector<Value> &values, LocateOptions options,
                      bool fromNext);
    // The value of `resultField` in the first such row, without moving;
    // null when none matches.
    Value lookup(const QString &fieldNames, const std::vector<Value> &values,
                 const QString &resultField) const;

    // --- Notifications ---
    // Nesting; while disabled no data source is notified. Re-enabling the
    // outermost level sends one state notification (when the state changed)
    // and one data-set notification.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }

private:
    friend class DataSource;
    friend class RecordRef;
    friend class CalcRecord;

    // One stored row: every field (lookup fields as nulls), then the
    // locator, packed in one block; no block once the row is deleted.
    struct Row {
        ValueRow packed;
        bool deleted() const { return packed.isEmpty(); }
    };
    class Loader;
    class ReadAnew;
    struct SortColumn {
        int field = -1;
        bool descending = false;
        bool text = false;
        std::vector<std::optional<QCollatorSortKey>> keys; // by row index, text fields only
    };
    struct LookupIndex {
        std::uint64_t stamp = ~std::uint64_t{0};
        int keyField = -1;       // in this data set
        int lookupKeyField = -1; // in the looked-up data set
        int resultField = -1;    // in the looked-up data set
        std::unordered_map<std::int64_t, int> byNumber;
        QHash<QString, int> byText;
    };

    void attachSource(DataSource *source);
    void detachSource(DataSource *source);
    // Calls `notifyOne` for every source that still follows this data set,
    // unless controls are disabled.
    template <typename Notify> void notifySources(Notify notifyOne);
    void notify(DataChange change, const QString &fieldName = {});
    void setState(State state);
    void notifyOpened();
    void notifyClosed();

    void requireActive() const;
    void requireEditing(const char *what) const;
    int requireField(const QString &name) const;
    void buildFields(const std::vector<ColumnDef> &columns);
    void readRows(); // from the database into rows_
    Row makeRow(std::vector<Value> values, const Value &locator) const;
    RecordRef rowRef(int row) const {
        return RecordRef(*this, rows_[static_cast<std::size_t>(row)].packed.view());
    }
    std::vector<Value> rowValues(int row) const;
    Value rowLocator(int row) const;
    void calculate(std::vector<Value> &values) const;
    Value fieldValue(const RecordRef &record, int field) const;
    Value lookupValue(const RecordRef &record, int field) const;
    void applySort(const QString &fieldList); // resolves, keys and orders; no notification
    void rebuildOrder();
    void rebuildSortKeys();
    void updateSortKeys(int row);
    bool rowLess(int a, int b) const;
    void rebuildView();
    void placeRow(int row, int orderHint);
    void restoreCurrent(int row, int fallbackPosition);
    void normalizeFlags();
    void startInsert(bool atEnd);
    RowValues changedDataValues(bool inserting) const;
    void takeStoredRow(std::vector<Value> &values, Value &locator, const ResultSet &stored);
    void reread(bool keepPosition);
    std::vector<int> resolveFields(const QString &fieldNames) const;
    bool rowMatches(const RecordRef &record, const std::vector<int> &fields, const std::vector<Value> &wanted,
                    LocateOptions options) const;
    Value coerce(int field, const Value &value) const;
    int liveRows() const;

    QString objectName_;
    Database *db_ = nullptr;
    // The place (position, locator) of a re-read that failed, such as one cut
    // off by a lost connection: the next re-read returns to it.
    std::optional<std::pair<int, Value>> pendingPosition_;
    QString tableName_;
    QString sql_;
    QString updateTable_;
    Params params_;

    std::vector<FieldDef> declared_;
    QHash<QString, QString> displayFormats_; // folded field name → format
    std::vector<FieldDef> fields_;
    QHash<QString, int> fieldByName_;      // folded name → index
    QHash<QString, int> fieldByExactName_; // name as defined → index
    CalcFieldsHandler calcHandler_;
    bool hasCalcFields_ = false;
    mutable std::vector<LookupIndex> lookups_; // by field index (empty entries for other fields)

    std::vector<Row> rows_;
    int deletedRows_ = 0;
    std::vector<int> order_;   // live rows in sort order
    std::vector<char> passes_; // by row index: passes the filter
    std::vector<int> view_;    // rows shown, in order
    int cur_ = -1;             // position in view_
    bool eof_ = true;
    bool bof_ = true;

    State state_ = State::Inactive;
    std::vector<Value> buffer_;
    std::vector<char> modifiedFields_;
    bool modified_ = false;
    bool appending_ = false;
    Value loadedVersion_;     // the version an edit is saved against (null: the row's own)
    int insertPosition_ = -1; // position in view_ where the new row shows

    QString sortText_;
    std::vector<SortColumn> sortColumns_;

    FilterHandler filterHandler_;
    bool filtered_ = false;

    std::vector<DataSource *> sources_;
    int disableCount_ = 0;
    State stateWhenDisabled_ = State::Inactive;
    std::uint64_t changeCount_ = 0;
    std::uint64_t rowsRefreshCount_ = 0;
};

} // namespace mv
