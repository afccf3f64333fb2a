#pragma once

#include "platform/system/IniFile.h"
#include "platform/ui/DataGridColumn.h"

#include <QPointer>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace mv {

class DataSet;
class DataSource;
class DataSetModel;
class DataGridHeader;
class DataGridDelegate;
class DataGridFrozenView;
class DialogService;

// The data grid every register and directory uses: a table view over a
// data source with designed columns, two-level titles, frozen leading
// columns, title-click sorting with a marker, incremental search, one row
// height for all rows, in-place editing with switchable guards, confirmed
// deletion and a column layout kept in an INI section.
//
// Columns are addressed by their design index (their place in the list
// given to setColumns()); the user may move them, which changes only the
// order on screen.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    // What typing does in a cell.
    enum class IncrementalSearch {
        Off,        // typing edits where the column is editable, nothing else
        NotEditing, // typing edits where it can and searches where it cannot
        Preferred,  // typing searches (and fills in a new row); F2 or Enter opens the editor
    };

    explicit DataGrid(DialogService &dialogs, QWidget *parent = nullptr);
    ~DataGrid() override;

    // --- Binding and design ---
    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    DataSet *dataSet() const;
    DataSetModel *dataModel() const { return model_; }
    // The design layout; applies it at once (as resetLayout() does).
    void setColumns(const std::vector<DataGridColumn> &columns);
    const std::vector<DataGridColumn> &columns() const { return columns_; }
    int gridColumnCount() const { return static_cast<int>(columns_.size()); }
    // Design index of the first column showing `field` (any case), −1 if none.
    int columnOf(const QString &field) const;
    // The full title text ("Group|Heading").
    QString columnTitle(int column) const;
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    // The column of the current cell (design index), −1 when none.
    int currentColumn() const;
    void setCurrentColumn(int column);

    // Leading columns (in screen order) that stay when the grid scrolls sideways.
    void setFrozenColumnCount(int count);
    int frozenColumnCount() const { return frozenCount_; }
    QTableView *frozenView() const;

    // One height for every row; the user may drag it on the row indicator.
    void setRowHeight(int height);
    int rowHeight() const;
    void setDesignRowHeight(int height) { designRowHeight_ = height; }

    // --- Editing options ---
    // In-place editing as a whole; off makes the grid read-only.
    void setEditingEnabled(bool enabled);
    bool editingEnabled() const { return editing_; }
    // Whether the Insert key starts a new row.
    void setInsertKeyInserts(bool inserts) { insertKeyInserts_ = inserts; }
    bool insertKeyInserts() const { return insertKeyInserts_; }
    // Whether a click on the current cell or a double-click opens the cell's editor.
    void setMouseOpensEditor(bool opens);
    bool mouseOpensEditor() const { return mouseOpensEditor_; }
    // Whether moving down past the last row starts a new row.
    void setAppendAtEnd(bool append) { appendAtEnd_ = append; }
    bool appendAtEnd() const { return appendAtEnd_; }
    void setIncrementalSearch(IncrementalSearch mode) {
        searchMode_ = mode;
        updateEditTriggers();
    }
    IncrementalSearch incrementalSearch() const { return searchMode_; }

    // Whether a cell editor is open (in this grid or over its frozen columns).
    bool isEditing() const;
    // A cell editor opened on the current row: the row is held in edit state
    // until the editor closes, so that a re-read of rows other workstations
    // wrote passes it over; what is typed is then posted against the row as
    // it was when the editor opened (and refused when it changed meanwhile).
    // An editor closed without a change lets the row go again.
    void cellEditorOpened(QWidget *editor);

    // --- Sorting ---
    // Sorts by a sortable column (its sort field list, ascending) and puts
    // the marker on it; false for an unsortable column.
    bool sortOnColumn(int column);
    // The column carrying the sort marker, −1 for none.
    int sortColumn() const { return sortColumn_; }
    // Moves the marker without sorting (for windows that keep the sort themselves).
    void setSortMarker(int column);

    // --- Search ---
    // The text typed so far in the running incremental search. A pause in
    // typing (searchPause()) ends the search, and so does moving the cursor;
    // a new search starts below the current row and goes on from the top,
    // so that typing the same text again finds the next row. The text
    // searched for is shown in a tip at the current row while it runs.
    const QString &searchText() const { return searchText_; }
    void resetSearch();
    static constexpr int searchPause() { return 1000; } // ms
    // Locates the first row whose value in `column` begins with `text`
    // (case-insensitive). False, with the current row unchanged, if none.
    bool locateInColumn(int column, const QString &text);

Q_SIGNALS:
    // The incremental search's text changed: what is searched, and whether
    // a row was found; an empty text when the search ended.
    void searchTextChanged(const QString &text, bool found);

public:
    // --- Deletion ---
    // Asks `question` (Yes/No) and on Yes deletes the current record. An
    // error (an empty data set, a refused delete) is shown and changes
    // nothing. True when a record was deleted.
    bool deleteCurrent(const QString &question = QStringLiteral("Удалить?"));

    // --- Layout ---
    // Writes order, widths, visibility and the sort marker into `section`
    // (the old section is erased first), one key per column field.
    void saveLayout(IniFile &ini, const QString &section) const;
    // Reads what saveLayout() wrote. A missing section leaves the layout as
    // it is; an entry that is damaged or names no column is skipped, and
    // that column keeps its design settings. A restored marker re-sorts.
    void restoreLayout(const IniFile &ini, const QString &section);
    void saveRowHeight(IniFile &ini, const QString &section, const QString &key) const;
    // Sets the row height from the key (or `defaultHeight` when missing); a
    // value that is not a whole number leaves the height unchanged and
    // reports NotAnInteger for the caller to show.
    IniFile::IntStatus restoreRowHeight(const IniFile &ini, const QString &section, const QString &key,
                                        int defaultHeight);
    // Back to the design: order, widths, visibility, no marker, design row height.
    void resetLayout();
    // The width the design gives a column, fitted to the grid's fonts: the
    // design width scaled to the font, wide enough for the column's sample
    // text in a cell and for its heading on at most two lines.
    int designColumnWidth(int column) const;

Q_SIGNALS:
    // A title was clicked (sortable or not).
    void titleClicked(int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    using QTableView::edit;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void updateGeometries() override;

private:
    friend class DataGridFrozenView;
    friend class DataGridDelegate;

    void bindModel(DataSource *source);
    void applyTitles();
    void updateEditTriggers();
    void onTitleClicked(int logicalIndex);
    void onModelCurrentRow(int row);
    void onViewCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void onRowResized(int logicalIndex, int oldSize, int newSize);
    void syncFrozen();
    void placeFrozen();
    int frozenWidth() const;
    bool isFrozen(int column) const;
    bool handleKey(QKeyEvent *event); // shared by both views; true when consumed
    void insertRow();
    void runGuarded(const std::function<void()> &action);
    // A reset of the view (rows another workstation added or removed)
    // closes the open cell editor: what was typed is kept and the editor
    // opens again on the same record and column.
    void cellEditorClosed(QWidget *editor);
    // The row held for a cell editor that closed untouched goes back to browsing.
    void releaseHeldRow();
    void keepCellEditorThroughReset();
    void reopenCellEditorAfterReset();
    void showSearch(const QString &text, bool found);

    DialogService &dialogs_;
    DataSetModel *model_ = nullptr;
    DataGridHeader *header_ = nullptr;
    DataGridDelegate *delegate_ = nullptr;
    DataGridFrozenView *frozen_ = nullptr; // null until the constructor makes it
    std::vector<DataGridColumn> columns_;
    int frozenCount_ = 0;
    int designRowHeight_ = 20;
    int sortColumn_ = -1;
    bool editing_ = true;
    bool insertKeyInserts_ = true;
    bool mouseOpensEditor_ = true;
    bool appendAtEnd_ = true;
    IncrementalSearch searchMode_ = IncrementalSearch::NotEditing;
    QString searchText_;
    int searchColumn_ = -1;
    QTimer *searchPauseTimer_ = nullptr;
    std::vector<int> widths_; // last shown width by column, kept while hidden
    bool syncing_ = false;
    QPointer<QWidget> cellEditor_; // the open cell editor holding its row
    int cellEditorColumn_ = -1;
    std::optional<QString> keptText_; // typed into an editor a reset closed
};

} // namespace mv
