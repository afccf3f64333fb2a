#pragma once

#include "platform/data/DataSource.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace mv {

class DataSet;
class DialogService;

// A table model over the data set a DataSource follows, for grids.
//
// Rows are the data set's rows in its current order; while a row is being
// inserted it shows as an extra row at the insert position, and the row in
// edit shows the edit buffer. Columns are the fields named by setColumns()
// (every field when none are named); a name the data set lacks gives an
// empty, read-only column.
//
// The model follows the data source's notifications without ever resetting
// itself: a field change repaints one row, other changes adjust the row
// count and repaint, so views keep their column layout and stay cheap over
// large tables.
//
// Current row: the data set's current record is the model's current row.
// currentRowChanged() tells views when the data set moved; setCurrentRow()
// moves the data set when a view moved.
//
// Editing: setData() puts the row into edit, sets the field and posts it.
// A refused value or a failing post is shown through the dialog service
// and the row stays in edit with what was typed.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DataSetModel(DataSource *source, DialogService &dialogs, QObject *parent = nullptr);
    ~DataSetModel() override;

    DataSource *dataSource() const { return source_; }
    DataSet *dataSet() const;
    DialogService &dialogService() const { return dialogs_; }

    // The fields shown, one column each, in this order; empty shows every
    // field of the data set.
    void setColumns(const QStringList &fieldNames);
    QString columnField(int column) const;
    // The data-set field index of a column, −1 when the data set lacks it.
    int fieldIndex(int column) const;
    // A read-only column refuses edits (calculated, lookup and AutoNumber
    // fields always do).
    void setColumnReadOnly(int column, bool readOnly);
    bool isColumnReadOnly(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The display text of a cell without going through QVariant.
    QString displayText(int row, int column) const;

    // The data set's current record as a model row (−1 when there is none).
    int currentRow() const;
    // Makes `row` the data set's current record (posting or cancelling a
    // record in edit first). Returns false, after showing the error, when
    // the pending record could not be posted; the data set then stays put.
    bool setCurrentRow(int row);

Q_SIGNALS:
    // The data set's current record moved (or the rows changed under it).
    void currentRowChanged(int row);

private:
    void resolveFields();
    void onDataChanged(mv::DataChange change, const QString &fieldName);
    void onStateChanged();
    void syncRowCount();
    void repaintRow(int row);
    void repaintAll();
    int computeRowCount() const;
    // Maps a model row to a data-set row; −1 for the row being inserted.
    int dataSetRow(int row) const;
    QVariant editValue(int row, int field) const;

    QPointer<DataSource> source_;
    DialogService &dialogs_;
    QStringList columnNames_;
    std::vector<int> fields_; // by column
    std::vector<char> readOnly_;
    int rows_ = 0;         // row count the views know
    int lastCurrent_ = -1; // current model row at the last notification
    bool lastInserting_ = false;
    std::uint64_t lastRowsRefresh_ = 0; // the data set's rowsRefreshCount() last seen
};

} // namespace mv
