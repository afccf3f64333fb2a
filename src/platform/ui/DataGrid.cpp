/*
 * A table view over a DataSetModel that keeps the view's current row and the data set's cursor in
 * step, mirrors the leftmost columns in an overlaid frozen view, and drives editing, incremental
 * search, sorting, deletion and saved layouts through the data set. The grid owns the main header,
 * the column list and widths_; syncFrozen copies column order, widths, visibility and the sort
 * marker from the main header to the frozen view, which shares the model and the selection model.
 * syncing_ is raised around changes the grid makes itself, so the signals they cause don't echo
 * back. Data-set calls go through runGuarded, which hands them to guarded with the dialog service.
 */
#include "platform/ui/DataGrid.h"

#include "platform/data/DataSet.h"
#include "platform/ui/DataGridDelegate.h"
#include "platform/ui/DataGridFrozenView.h"
#include "platform/ui/DataGridHeader.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DesignWidth.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Width a column has before the layout sets it, and the fallback for a column index outside the
// column list.
constexpr int DefaultColumnWidth = 64;
// Fixed width of the vertical header; placeFrozen also uses it as the left edge of the frozen
// overlay.
constexpr int IndicatorWidth = 18;
// setRowHeight clamps every row height into this range.
constexpr int MinRowHeight = 6;
constexpr int MaxRowHeight = 400;

} // namespace

// The main and the frozen view each get a header and a delegate of their own; both delegates
// report closed editors to cellEditorClosed, and the vertical scrollbars are cross-connected so
// both views scroll up and down together.
DataGrid::DataGrid(DialogService &dialogs, QWidget *parent) : QTableView(parent), dialogs_(dialogs) {
    header_ = new DataGridHeader(this);
    header_->setSectionsMovable(true);
    header_->setDefaultSectionSize(DefaultColumnWidth);
    setHorizontalHeader(header_);
    delegate_ = new DataGridDelegate(this);
    connect(delegate_, &QAbstractItemDelegate::closeEditor, this, &DataGrid::cellEditorClosed);
    setItemDelegate(delegate_);

    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    // Single-shot: after searchPause() passes without a search key, resetSearch ends the running
    // search.
    searchPauseTimer_ = new QTimer(this);
    searchPauseTimer_->setSingleShot(true);
    searchPauseTimer_->setInterval(searchPause());
    connect(searchPauseTimer_, &QTimer::timeout, this, &DataGrid::resetSearch);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollMode(ScrollPerPixel);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setSortingEnabled(false);

    QHeaderView *rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Interactive);
    rows->setMinimumSectionSize(MinRowHeight);
    // designRowHeight_ is also the height resetLayout goes back to.
    rows->setDefaultSectionSize(designRowHeight_);
    rows->setDefaultAlignment(Qt::AlignCenter);
    rows->setFixedWidth(IndicatorWidth);
    rows->setHighlightSections(false);
    connect(rows, &QHeaderView::sectionResized, this, &DataGrid::onRowResized);

    frozen_ = new DataGridFrozenView(this);
    auto *frozenHeader = new DataGridHeader(frozen_);
    frozenHeader->setDefaultSectionSize(DefaultColumnWidth);
    frozen_->setHorizontalHeader(frozenHeader);
    auto *frozenDelegate = new DataGridDelegate(this); // a view wants a delegate of its own
    frozen_->setItemDelegate(frozenDelegate);
    connect(frozenDelegate, &QAbstractItemDelegate::closeEditor, this, &DataGrid::cellEditorClosed);
    frozen_->verticalHeader()->setMinimumSectionSize(MinRowHeight);
    frozen_->verticalHeader()->setDefaultSectionSize(designRowHeight_);
    frozen_->hide();
    // The viewport goes beneath the frozen view so the overlay covers the scrolled cells at the
    // left.
    viewport()->stackUnder(frozen_);

    // Each scrollbar sets the other; setValue with an unchanged value emits nothing, so the pair
    // settles after one round.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    connect(header_, &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
    connect(frozenHeader, &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
    // Keeps widths_ current so a column shown again gets its width back; a size of 0, as a hidden
    // section reports, is not stored.
    connect(header_, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical >= 0 && logical < static_cast<int>(widths_.size()) && size > 0)
            widths_[static_cast<std::size_t>(logical)] = size;
        if (!syncing_)
            syncFrozen();
    });
    // A border dragged on the frozen header resizes the main header, whose handler then syncs the
    // frozen view; syncing_ keeps that sync from bouncing back here.
    connect(frozenHeader, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!syncing_ && size > 0)
            header_->resizeSection(logical, size);
    });
    connect(header_, &QHeaderView::sectionMoved, this, [this] {
        if (!syncing_)
            syncFrozen();
    });
    // Runs only after frozen_ exists, since updateEditTriggers sets the frozen view's triggers
    // too.
    updateEditTriggers();
}

DataGrid::~DataGrid() {
    // An editor still open lets its row go while the grid is whole; what
    // its parts signal while they are torn down reaches no half-destroyed
    // grid.
    if (cellEditor_)
        releaseHeldRow();
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}

// ---------------------------------------------------------------- binding

void DataGrid::setDataSource(DataSource *source) {
    // The new model is built and bound before the old one is deleted, so the view never points at
    // a freed model.
    DataSetModel *old = model_;
    model_ = new DataSetModel(source, dialogs_, this);
    bindModel(source);
    delete old;
}

// With an empty column list setColumns is skipped and the model keeps its own columns.
void DataGrid::bindModel(DataSource *) {
    QStringList fields;
    for (const DataGridColumn &c : columns_)
        fields << c.field;
    if (!columns_.empty())
        model_->setColumns(fields);
    setModel(model_);
    frozen_->setModel(model_);
    // Sharing the selection model makes a row selected in either view highlighted in both.
    frozen_->setSelectionModel(selectionModel());
    connect(model_, &DataSetModel::currentRowChanged, this, &DataGrid::onModelCurrentRow);
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &DataGrid::keepCellEditorThroughReset);
    connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::reopenCellEditorAfterReset);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &DataGrid::onViewCurrentChanged);
    applyTitles();
    resetLayout();
    // Puts the view's current cell on the data set's current row at once.
    onModelCurrentRow(model_->currentRow());
}

DataSource *DataGrid::dataSource() const {
    return model_ ? model_->dataSource() : nullptr;
}

DataSet *DataGrid::dataSet() const {
    return model_ ? model_->dataSet() : nullptr;
}

QTableView *DataGrid::frozenView() const {
    return frozen_;
}

// Every width starts at the default and the sort marker is dropped; the list is applied only when
// a model is bound.
void DataGrid::setColumns(const std::vector<DataGridColumn> &columns) {
    columns_ = columns;
    widths_.assign(columns_.size(), DefaultColumnWidth);
    sortColumn_ = -1;
    if (model_)
        bindModel(model_->dataSource());
}

void DataGrid::applyTitles() {
    QStringList titles;
    // Without a column list the titles are the model's field names.
    if (columns_.empty()) {
        for (int c = 0; model_ && c < model_->columnCount(); ++c)
            titles << model_->columnField(c);
    } else {
        for (const DataGridColumn &c : columns_)
            titles << c.title;
    }
    header_->setTitles(titles);
    static_cast<DataGridHeader *>(frozen_->horizontalHeader())->setTitles(titles);
    for (int c = 0; model_ && c < gridColumnCount(); ++c)
        model_->setColumnReadOnly(c, columns_[static_cast<std::size_t>(c)].readOnly);
}

// Field names compare case-insensitively; when a field is listed twice the first column wins; -1
// when none matches.
int DataGrid::columnOf(const QString &field) const {
    for (int c = 0; c < gridColumnCount(); ++c) {
        if (columns_[static_cast<std::size_t>(c)].field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

QString DataGrid::columnTitle(int column) const {
    return header_->titles().value(column);
}

void DataGrid::setColumnVisible(int column, bool visible) {
    if (column < 0 || column >= header_->count())
        return;
    setColumnHidden(column, !visible);
    // A column shown again at width 0 gets its last remembered width from widths_.
    if (visible && column < static_cast<int>(widths_.size()) && columnWidth(column) == 0)
        setColumnWidth(column, widths_[static_cast<std::size_t>(column)]);
    syncFrozen();
}

bool DataGrid::isColumnVisible(int column) const {
    return column >= 0 && column < header_->count() && !isColumnHidden(column);
}

int DataGrid::currentColumn() const {
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void DataGrid::setCurrentColumn(int column) {
    if (!model_ || column < 0 || column >= model_->columnCount())
        return;
    // Falls back to the data set's row when the view has no current cell; with neither, nothing
    // changes.
    const int row = currentIndex().isValid() ? currentIndex().row() : model_->currentRow();
    if (row >= 0)
        setCurrentIndex(model_->index(row, column));
}

// ---------------------------------------------------------------- frozen columns

void DataGrid::setFrozenColumnCount(int count) {
    // Negative counts become 0, which hides the overlay in syncFrozen.
    frozenCount_ = std::max(0, count);
    syncFrozen();
}

// Frozen means among the first frozenCount_ visual positions and not hidden, so it follows the
// user's column order.
bool DataGrid::isFrozen(int column) const {
    return frozen_ && frozenCount_ > 0 && column >= 0 && column < header_->count() &&
           !header_->isSectionHidden(column) && header_->visualIndex(column) < frozenCount_;
}

// Sums the first frozenCount_ visual sections; hidden ones report size 0 and add nothing. E.g.
// count 2 over widths 60 and 80 gives 140.
int DataGrid::frozenWidth() const {
    int width = 0;
    for (int v = 0; v < std::min(frozenCount_, header_->count()); ++v)
        width += header_->sectionSize(header_->logicalIndex(v));
    return width;
}

void DataGrid::syncFrozen() {
    if (!model_)
        return;
    syncing_ = true;
    QHeaderView *fh = frozen_->horizontalHeader();
    // First pass gives the frozen header the main header's visual order; moving a section to
    // position v only shifts those at v and beyond, so earlier positions stay settled.
    for (int v = 0; v < header_->count(); ++v) {
        const int logical = header_->logicalIndex(v);
        const int at = fh->visualIndex(logical);
        if (at != v)
            fh->moveSection(at, v);
    }
    // Second pass shows in the frozen view only the columns in frozen positions, at the main
    // header's widths; every other column is hidden there.
    for (int l = 0; l < header_->count(); ++l) {
        const bool shown = !header_->isSectionHidden(l) && header_->visualIndex(l) < frozenCount_;
        frozen_->setColumnHidden(l, !shown);
        if (shown)
            frozen_->setColumnWidth(l, header_->sectionSize(l));
    }
    static_cast<DataGridHeader *>(fh)->setSortMarker(sortColumn_);
    syncing_ = false;
    // A frozen count that covers only hidden columns gives width 0 and hides the overlay.
    frozen_->setVisible(frozenCount_ > 0 && frozenWidth() > 0);
    placeFrozen();
}

// Lays the overlay just right of the row header, as wide as the frozen columns and tall enough to
// cover the column header and viewport.
void DataGrid::placeFrozen() {
    if (!frozen_ || !frozen_->isVisibleTo(this))
        return;
    frozen_->horizontalHeader()->setFixedHeight(header_->height());
    frozen_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), frozenWidth(),
                         viewport()->height() + header_->height());
}

void DataGrid::resizeEvent(QResizeEvent *event) {
    QTableView::resizeEvent(event);
    placeFrozen();
}

void DataGrid::updateGeometries() {
    QTableView::updateGeometries();
    placeFrozen();
}

void DataGrid::scrollTo(const QModelIndex &index, ScrollHint hint) {
    if (!index.isValid())
        return;
    if (isFrozen(index.column())) {
        // A frozen cell is always in view sideways: scroll only up or down.
        const int keep = horizontalScrollBar()->value();
        QTableView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(keep);
        return;
    }
    QTableView::scrollTo(index, hint);
    // A cell whose left edge lies under the overlay is pushed right by the overlap. E.g. frozen
    // width 140 and cell left at 100: the scrollbar value drops by 40, so the cell starts at 140.
    const int covered = frozenCount_ > 0 ? frozenWidth() : 0;
    const QRect r = visualRect(index);
    if (covered > 0 && r.left() < covered)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.left() - covered);
}

// ---------------------------------------------------------------- rows

void DataGrid::setRowHeight(int height) {
    // syncing_ keeps onRowResized from answering any resize signals the default-size change emits.
    height = std::clamp(height, MinRowHeight, MaxRowHeight);
    syncing_ = true;
    verticalHeader()->setDefaultSectionSize(height);
    frozen_->verticalHeader()->setDefaultSectionSize(height);
    syncing_ = false;
}

int DataGrid::rowHeight() const {
    return verticalHeader()->defaultSectionSize();
}

void DataGrid::onRowResized(int, int, int newSize) {
    // Dragging one row's border sets the height of all rows.
    if (!syncing_ && newSize > 0)
        setRowHeight(newSize);
}

// ---------------------------------------------------------------- current row

void DataGrid::onModelCurrentRow(int row) {
    // A row outside the model clears the selection; a missing or hidden current column is replaced
    // by the leftmost visible one in visual order.
    if (syncing_ || !model_)
        return;
    syncing_ = true;
    if (row >= 0 && row < model_->rowCount()) {
        int column = currentIndex().isValid() ? currentIndex().column() : -1;
        if (column < 0 || isColumnHidden(column)) {
            column = 0;
            for (int v = 0; v < header_->count(); ++v) {
                if (!header_->isSectionHidden(header_->logicalIndex(v))) {
                    column = header_->logicalIndex(v);
                    break;
                }
            }
        }
        const QModelIndex target = model_->index(row, column);
        // The index is set only when it would change something, so a repeated notification emits
        // no currentChanged.
        if (target != currentIndex() || !selectionModel()->isRowSelected(row, {}))
            selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    } else if (currentIndex().isValid()) {
        selectionModel()->clear();
    }
    syncing_ = false;
}

void DataGrid::onViewCurrentChanged(const QModelIndex &current, const QModelIndex &previous) {
    if (syncing_ || !model_)
        return;
    // Any move to another cell ends the running incremental search.
    if (current.column() != previous.column() || current.row() != previous.row())
        resetSearch();
    if (!current.isValid() || current.row() == model_->currentRow())
        return;
    syncing_ = true;
    // syncing_ keeps onModelCurrentRow from moving the view while the data set follows.
    model_->setCurrentRow(current.row());
    syncing_ = false;
    // A dropped new row or a refused post leaves the data set elsewhere.
    if (model_->currentRow() != current.row())
        onModelCurrentRow(model_->currentRow());
}

// ---------------------------------------------------------------- editing

void DataGrid::setEditingEnabled(bool enabled) {
    editing_ = enabled;
    updateEditTriggers();
}

void DataGrid::setMouseOpensEditor(bool opens) {
    mouseOpensEditor_ = opens;
    updateEditTriggers();
}

// Editing off means no trigger at all; with search preferred, plain typing goes to search, so
// AnyKeyPressed is left out.
void DataGrid::updateEditTriggers() {
    EditTriggers triggers = NoEditTriggers;
    if (editing_) {
        triggers = EditKeyPressed;
        if (searchMode_ != IncrementalSearch::Preferred)
            triggers |= AnyKeyPressed;
        if (mouseOpensEditor_)
            triggers |= DoubleClicked | SelectedClicked;
    }
    setEditTriggers(triggers);
    frozen_->setEditTriggers(triggers);
}

bool DataGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) {
    // A frozen column's cell sits under the overlay, so it is edited in the frozen view.
    if (isFrozen(index.column()) && frozen_->isVisible())
        return frozen_->openEditor(index, trigger, event);
    return QTableView::edit(index, trigger, event);
}

namespace {

// Reads the shown text from a combo box, line edit or spin box; any other editor gives an empty
// string.
QString cellEditorText(QWidget *editor) {
    if (auto *box = qobject_cast<QComboBox *>(editor))
        return box->currentText();
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        return line->text();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor))
        return spin->text();
    return {};
}

// Dates are parsed as dd.MM.yyyy; text that doesn't parse gives an invalid QDate.
void setCellEditorText(QWidget *editor, const QString &text) {
    if (auto *box = qobject_cast<QComboBox *>(editor))
        box->setEditText(text);
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(text);
    else if (auto *date = qobject_cast<QDateEdit *>(editor))
        date->setDate(QDate::fromString(text, u"dd.MM.yyyy"_s));
}

} // namespace

// A browsing, non-empty data set is put into Edit; the editor and its column are remembered only
// when the data set is then in Edit, so a refused edit holds no row.
void DataGrid::cellEditorOpened(QWidget *editor) {
    DataSet *ds = dataSet();
    if (ds == nullptr || !ds->isActive())
        return;
    if (ds->state() == DataSetState::Browse && !ds->isEmpty())
        runGuarded([ds] { ds->edit(); });
    if (ds->state() != DataSetState::Edit)
        return;
    cellEditor_ = editor;
    cellEditorColumn_ = currentIndex().column();
    // Closed by the view itself (not through its delegate): let go then.
    connect(editor, &QObject::destroyed, this, [this] { releaseHeldRow(); });
}

void DataGrid::cellEditorClosed(QWidget *editor) {
    // The commit (and its post) came before.
    if (editor == cellEditor_) {
        disconnect(editor, &QObject::destroyed, this, nullptr);
        releaseHeldRow();
    }
}

// An Edit with nothing changed yet is cancelled, so opening and closing an editor without typing
// leaves the record as it was; a modified record is left to its commit.
void DataGrid::releaseHeldRow() {
    cellEditor_ = nullptr;
    DataSet *ds = dataSet();
    if (ds != nullptr && ds->isActive() && ds->state() == DataSetState::Edit && !ds->isModified())
        runGuarded([ds] { ds->cancel(); });
}

// syncing_ stays raised until reopenCellEditorAfterReset, so the reset's row moves don't move the
// data set; the typed text is kept because the editor does not outlive the reset.
void DataGrid::keepCellEditorThroughReset() {
    if (!cellEditor_)
        return;
    // The view goes to another row while it starts afresh: the record
    // being typed into stays where it is.
    syncing_ = true;
    disconnect(cellEditor_, &QObject::destroyed, this, nullptr);
    keptText_ = cellEditorText(cellEditor_);
    cellEditor_ = nullptr;
}

// Reopens an editor on the saved column of the data set's current row and puts the kept text back;
// if the data set left Edit, nothing reopens, and if no editor gets recorded, the held row is let
// go.
void DataGrid::reopenCellEditorAfterReset() {
    if (!keptText_)
        return;
    const QString text = *keptText_;
    keptText_.reset();
    // Lowered before setCurrentIndex so the grid's own handlers act on it again.
    syncing_ = false;
    DataSet *ds = dataSet();
    if (ds == nullptr || ds->state() != DataSetState::Edit)
        return;
    const QModelIndex index = model_->index(model_->currentRow(), cellEditorColumn_);
    if (index.isValid()) {
        setCurrentIndex(index);
        edit(index, AllEditTriggers, nullptr);
    }
    if (cellEditor_) {
        setCellEditorText(cellEditor_, text);
        cellEditor_->setFocus();
    } else {
        releaseHeldRow();
    }
}

bool DataGrid::isEditing() const {
    return state() == EditingState || frozen_->isEditing();
}

void DataGrid::runGuarded(const std::function<void()> &action) {
    guarded(dialogs_, this, action);
}

void DataGrid::insertRow() {
    DataSet *ds = dataSet();
    runGuarded([ds] { ds->insert(); });
}

// A pop-up taking the focus, or the focus moving into one of the grid's children such as its
// editor, keeps the new row.
void DataGrid::focusOutEvent(QFocusEvent *event) {
    QTableView::focusOutEvent(event);
    // A new row nobody typed into is dropped when the grid loses the focus
    // to another control (not to its own editor or pop-up).
    DataSet *ds = dataSet();
    QWidget *next = QApplication::focusWidget();
    if (!ds || !ds->isActive() || event->reason() == Qt::PopupFocusReason)
        return;
    if (next && (next == this || isAncestorOf(next)))
        return;
    if (ds->state() == DataSetState::Insert && !ds->isModified())
        runGuarded([ds] { ds->cancel(); });
}

// True when the key was consumed; false lets QTableView handle it. Nothing is handled while the
// data set is inactive or an editor is open.
bool DataGrid::handleKey(QKeyEvent *event) {
    DataSet *ds = dataSet();
    if (!ds || !ds->isActive() || isEditing())
        return false;
    // The keypad flag is dropped so keypad Enter and arrows match the plain keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    // Insert and Ctrl+Delete are swallowed even with editing off, so the view never acts on them.
    if (key == Qt::Key_Insert && mods == Qt::NoModifier) {
        if (editing_ && insertKeyInserts_)
            insertRow();
        event->accept();
        return true;
    }
    if (key == Qt::Key_Delete && mods == Qt::ControlModifier) {
        if (editing_)
            deleteCurrent();
        event->accept();
        return true;
    }
    // Escape cancels only an edit or insert in progress; otherwise the view gets the key.
    if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
        resetSearch();
        if (ds->isEditing()) {
            runGuarded([ds] { ds->cancel(); });
            event->accept();
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Down && mods == Qt::NoModifier && model_->rowCount() > 0 &&
        model_->currentRow() == model_->rowCount() - 1) {
        // Past the last row: the data set marks its end, and an editable
        // grid starts a new row there.
        if (ds->state() != DataSetState::Insert) {
            const bool append = editing_ && appendAtEnd_;
            runGuarded([ds, append] {
                ds->next();
                if (append)
                    ds->append();
            });
        }
        event->accept();
        return true;
    }
    // Enter opens the editor on the current cell instead of moving on.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier && editing_) {
        if (currentIndex().isValid())
            edit(currentIndex(), EditKeyPressed, event);
        event->accept();
        return true;
    }
    // Backspace shortens the search and locates again; removing the last character only leaves the
    // search empty.
    if (key == Qt::Key_Backspace && !searchText_.isEmpty() && searchMode_ != IncrementalSearch::Off) {
        searchText_.chop(1);
        if (!searchText_.isEmpty())
            locateInColumn(currentColumn(), searchText_);
        event->accept();
        return true;
    }
    const QString text = event->text();
    // In Preferred mode a printable key without Ctrl or Alt is a search key, except on an insert
    // row, where it opens the editor with that key; the triggers are widened only around that one
    // call.
    if (searchMode_ == IncrementalSearch::Preferred && !text.isEmpty() && text.at(0).isPrint() &&
        !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        if (editing_ && ds->state() == DataSetState::Insert && currentIndex().isValid()) {
            // A new row has nothing to lose: typing fills it in.
            const EditTriggers triggers = editTriggers();
            setEditTriggers(triggers | AnyKeyPressed);
            frozen_->setEditTriggers(triggers | AnyKeyPressed);
            edit(currentIndex(), AnyKeyPressed, event);
            setEditTriggers(triggers);
            frozen_->setEditTriggers(triggers);
        } else {
            keyboardSearch(text);
        }
        event->accept();
        return true;
    }
    return false;
}

void DataGrid::keyPressEvent(QKeyEvent *event) {
    if (!handleKey(event))
        QTableView::keyPressEvent(event);
}

// ---------------------------------------------------------------- search

void DataGrid::keyboardSearch(const QString &search) {
    // Reached when typing did not open an editor (or always, when search is
    // preferred): the typed text extends the running search in the column.
    if (searchMode_ == IncrementalSearch::Off || search.isEmpty() || !search.at(0).isPrint())
        return;
    const int column = currentColumn();
    if (column < 0)
        return;
    // Moving to another column restarts the search text.
    if (column != searchColumn_)
        searchText_.clear();
    searchColumn_ = column;
    DataSet *ds = dataSet();
    if (!ds || !ds->isActive() || !model_ || model_->fieldIndex(column) < 0)
        return;
    // A new search looks below the current row first, so that the same text
    // typed again after a pause goes on to the next row; a longer text keeps
    // the current row while it still matches.
    const bool fresh = searchText_.isEmpty();
    // E.g. search text "ab" and a typed "c" looks for "abc"; only a hit makes it the new search
    // text, so a miss keeps "ab" for the next key.
    const QString candidate = searchText_ + search;
    bool found = false;
    const QString field = model_->columnField(column);
    runGuarded([&] {
        found = ds->locateOnward(field, {Value(candidate)},
                                 LocateOption::PartialKey | LocateOption::CaseInsensitive, fresh);
    });
    if (found)
        searchText_ = candidate;
    // Each key restarts the pause timer; the tip shows the candidate even when it was not found.
    searchPauseTimer_->start();
    showSearch(candidate, found);
}

void DataGrid::resetSearch() {
    searchPauseTimer_->stop();
    const bool running = !searchText_.isEmpty();
    searchText_.clear();
    if (running)
        showSearch({}, false);
}

void DataGrid::showSearch(const QString &text, bool found) {
    Q_EMIT searchTextChanged(text, found);
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    const QString tip = found ? u"Поиск: %1"_s.arg(text) : u"Поиск: %1 — не найдено"_s.arg(text);
    // The tip sits at the bottom-left corner of the current cell, or of the viewport when there is
    // no current cell.
    QRect cell = visualRect(currentIndex());
    if (!cell.isValid())
        cell = viewport()->rect();
    QToolTip::showText(viewport()->mapToGlobal(cell.bottomLeft()), tip, viewport());
}

// Uses locate rather than the onward search, and returns false when the column has no field.
bool DataGrid::locateInColumn(int column, const QString &text) {
    DataSet *ds = dataSet();
    if (!ds || !ds->isActive() || !model_ || model_->fieldIndex(column) < 0)
        return false;
    bool found = false;
    const QString field = model_->columnField(column);
    runGuarded([&] {
        found = ds->locate(field, {Value(text)}, LocateOption::PartialKey | LocateOption::CaseInsensitive);
    });
    return found;
}

// ---------------------------------------------------------------- sorting

void DataGrid::onTitleClicked(int logicalIndex) {
    Q_EMIT titleClicked(logicalIndex);
    sortOnColumn(logicalIndex);
}

// A column already marked does nothing and reports success; ok is set only after setSort returns
// normally, so a failure leaves the marker as it was.
bool DataGrid::sortOnColumn(int column) {
    DataSet *ds = dataSet();
    if (column < 0 || column >= gridColumnCount() || !columns_[static_cast<std::size_t>(column)].sortable ||
        !ds || !ds->isActive())
        return false;
    if (sortColumn_ == column)
        return true;
    bool ok = false;
    const QString fields = columns_[static_cast<std::size_t>(column)].sortFieldList();
    runGuarded([&] {
        ds->setSort(fields);
        ok = true;
    });
    if (ok)
        setSortMarker(column);
    return ok;
}

void DataGrid::setSortMarker(int column) {
    // Out-of-range columns become -1, no marker, on both headers.
    sortColumn_ = column >= 0 && column < gridColumnCount() ? column : -1;
    header_->setSortMarker(sortColumn_);
    static_cast<DataGridHeader *>(frozen_->horizontalHeader())->setSortMarker(sortColumn_);
}

// ---------------------------------------------------------------- deletion

bool DataGrid::deleteCurrent(const QString &question) {
    // False when there is no data set, the user declines, or the delete does not complete.
    DataSet *ds = dataSet();
    if (!ds)
        return false;
    if (!dialogs_.confirm(question, this))
        return false;
    bool deleted = false;
    runGuarded([&] {
        ds->deleteRecord();
        deleted = true;
    });
    return deleted;
}

// ---------------------------------------------------------------- layout

void DataGrid::saveLayout(IniFile &ini, const QString &section) const {
    // Each column is written as "visual position,width,visible,marker". E.g. a hidden column at
    // position 3 with remembered width 90 and no marker gives "3,90,0,0".
    QList<QPair<QString, QString>> values;
    QStringList used;
    for (int c = 0; c < gridColumnCount(); ++c) {
        QString key = columns_[static_cast<std::size_t>(c)].field;
        // A field shown twice gets a numbered key for its second column.
        for (int n = 2; used.contains(key, Qt::CaseInsensitive); ++n)
            key = columns_[static_cast<std::size_t>(c)].field + u'#' + QString::number(n);
        used << key;
        // A hidden column reports width 0, so its remembered width is saved instead.
        const int width = isColumnHidden(c) ? widths_[static_cast<std::size_t>(c)] : columnWidth(c);
        values.append({key, u"%1,%2,%3,%4"_s.arg(header_->visualIndex(c))
                                .arg(width)
                                .arg(isColumnHidden(c) ? 0 : 1)
                                .arg(c == sortColumn_ ? 1 : 0)});
    }
    // Erasing first keeps no key of a column that is no longer listed.
    ini.eraseSection(section);
    if (!values.isEmpty())
        ini.writeStrings(section, values);
}

void DataGrid::restoreLayout(const IniFile &ini, const QString &section) {
    if (!model_ || !ini.sectionExists(section))
        return;
    struct Entry {
        int position = 0;
        int width = 0;
        bool visible = true;
        bool marker = false;
        bool valid = false;
    };
    std::vector<Entry> entries(columns_.size());
    QStringList used;
    for (int c = 0; c < gridColumnCount(); ++c) {
        // Keys are built exactly as in saveLayout, so a repeated field finds its numbered entry.
        QString key = columns_[static_cast<std::size_t>(c)].field;
        for (int n = 2; used.contains(key, Qt::CaseInsensitive); ++n)
            key = columns_[static_cast<std::size_t>(c)].field + u'#' + QString::number(n);
        used << key;
        const std::optional<QString> text = ini.value(section, key);
        if (!text)
            continue;
        const QStringList parts = text->split(u',');
        if (parts.size() < 4)
            continue;
        bool ok[4] = {};
        int n[4] = {};
        for (int i = 0; i < 4; ++i)
            n[i] = parts.at(i).trimmed().toInt(&ok[i]);
        // Non-numbers, a width outside 1–10000 or flags other than 0 or 1 make the entry void, and
        // that column keeps its design layout.
        if (!(ok[0] && ok[1] && ok[2] && ok[3]) || n[0] < 0 || n[1] <= 0 || n[1] > 10000 || n[2] < 0 ||
            n[2] > 1 || n[3] < 0 || n[3] > 1)
            continue;
        entries[static_cast<std::size_t>(c)] = {n[0], n[1], n[2] == 1, n[3] == 1, true};
    }
    // Columns with an entry go to their stored place; the others keep their
    // design place among them.
    std::vector<int> order(columns_.size());
    for (std::size_t c = 0; c < order.size(); ++c)
        order[c] = static_cast<int>(c);
    // The sort key is the stored position for an entry and the column index otherwise; a tie puts
    // the stored column first. E.g. three columns where only column 2 stores position 0: keys 0,
    // 1, 0 give the order 2, 0, 1.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Entry &ea = entries[static_cast<std::size_t>(a)];
        const Entry &eb = entries[static_cast<std::size_t>(b)];
        const int pa = ea.valid ? ea.position : a;
        const int pb = eb.valid ? eb.position : b;
        if (pa != pb)
            return pa < pb;
        return ea.valid && !eb.valid;
    });
    syncing_ = true;
    // Fills visual places from the left one at a time; each move leaves the places already filled
    // untouched.
    for (int v = 0; v < static_cast<int>(order.size()); ++v)
        header_->moveSection(header_->visualIndex(order[static_cast<std::size_t>(v)]), v);
    int marker = -1;
    for (int c = 0; c < gridColumnCount(); ++c) {
        const Entry &e = entries[static_cast<std::size_t>(c)];
        if (!e.valid)
            continue;
        widths_[static_cast<std::size_t>(c)] = e.width;
        setColumnWidth(c, e.width);
        setColumnHidden(c, !e.visible);
        if (e.marker)
            marker = c;
    }
    syncing_ = false;
    // sortColumn_ is cleared so sortOnColumn doesn't return early and the data set is sorted again
    // on the stored column.
    if (marker >= 0 && marker != sortColumn_) {
        sortColumn_ = -1;
        sortOnColumn(marker);
    }
    syncFrozen();
}

void DataGrid::saveRowHeight(IniFile &ini, const QString &section, const QString &key) const {
    ini.writeInt(section, key, rowHeight());
}

IniFile::IntStatus DataGrid::restoreRowHeight(const IniFile &ini, const QString &section, const QString &key,
                                              int defaultHeight) {
    // A value that is not an integer leaves the height as it is; any other status applies r.value,
    // which may be the default.
    const IniFile::IntReading r = ini.readIntChecked(section, key, defaultHeight);
    if (r.status != IniFile::IntStatus::NotAnInteger)
        setRowHeight(r.value);
    return r.status;
}

// The larger of the design width fitted to the sample text with cell padding and the width the
// heading needs over two lines with its padding.
int DataGrid::designColumnWidth(int column) const {
    if (column < 0 || column >= static_cast<int>(columns_.size()))
        return DefaultColumnWidth;
    const DataGridColumn &col = columns_[static_cast<std::size_t>(column)];
    // A cell keeps the focus frame's margin and a pixel on each side of its text.
    const int cellPadding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 2);
    QStringList samples;
    if (!col.sample.isEmpty())
        samples << col.sample;
    const int cell =
        fittedWidth(col.width > 0 ? col.width : DefaultColumnWidth, fontMetrics(), samples, cellPadding);
    // A heading keeps two pixels on each side, and a sortable one room for the marker.
    const int headingPadding = 2 * 2 + 2 + (col.sortable ? DataGridHeader::SortMarkerRoom : 0);
    return std::max(cell, twoLineWidth(header_->fontMetrics(), col.heading()) + headingPadding);
}

// Puts every listed column back to its design place, width and visibility, drops the marker
// without sorting the data set again, and restores the design row height.
void DataGrid::resetLayout() {
    if (!model_)
        return;
    syncing_ = true;
    for (int c = 0; c < std::min(gridColumnCount(), header_->count()); ++c) {
        const DataGridColumn &col = columns_[static_cast<std::size_t>(c)];
        header_->moveSection(header_->visualIndex(c), c);
        const int width = designColumnWidth(c);
        widths_[static_cast<std::size_t>(c)] = width;
        setColumnWidth(c, width);
        setColumnHidden(c, !col.visible);
    }
    syncing_ = false;
    setSortMarker(-1);
    setRowHeight(designRowHeight_);
    syncFrozen();
}

} // namespace mv
