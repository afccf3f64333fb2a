#include "directories/DirectoryWindow.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

DirectoryWindow::DirectoryWindow(DialogService &dialogs, DataSource &source, Design design, QWidget *parent)
    : QDialog(parent), dialogs_(dialogs), source_(source), design_(std::move(design)) {
    setObjectName(design_.objectName);
    setWindowTitle(design_.caption);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (design_.menu || design_.addItem) {
        menu_ = new QMenuBar(this);
        menu_->setObjectName(u"MainMenu1"_s);
        // Keep the menu in the window even where the desktop has a global bar.
        menu_->setNativeMenuBar(false);
        if (design_.addItem) {
            add_ = menu_->addAction(u"Добавить"_s);
            connect(add_, &QAction::triggered, this, [this] { AddClick(); });
        }
        if (design_.menu) {
            delete_ = menu_->addAction(u"Удалить"_s);
            connect(delete_, &QAction::triggered, this, [this] { DeleteClick(); });
            close_ = menu_->addAction(u"Закрыть"_s);
            connect(close_, &QAction::triggered, this, &QDialog::close);
        }
        layout->setMenuBar(menu_);
    }
    grid_ = new DataGrid(dialogs_, this);
    grid_->setObjectName(u"DBGrid1"_s);
    grid_->setDataSource(&source_);
    grid_->setColumns(design_.columns);
    grid_->setFrozenColumnCount(design_.frozenColumns);
    // Typing searches rather than renaming the current entry; Enter or F2 edits.
    grid_->setIncrementalSearch(design_.searchAsYouType ? DataGrid::IncrementalSearch::Preferred
                                                        : DataGrid::IncrementalSearch::Off);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The last column takes what the window leaves over.
    grid_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grid_);
    resize(480, 420);
}

DataSet &DirectoryWindow::table() const {
    return *source_.dataSet();
}

bool DirectoryWindow::DeleteClick() {
    return grid_->deleteCurrent(design_.deleteQuestion);
}

void DirectoryWindow::AddClick() {
    DataSet &ds = table();
    if (!guarded(dialogs_, this, [&ds] { ds.append(); }))
        return;
    grid_->setCurrentColumn(0);
    grid_->setFocus();
}

bool DirectoryWindow::appendEntry(const std::vector<std::pair<QString, Value>> &values) {
    DataSet &ds = table();
    const bool stored = guarded(dialogs_, this, [&] {
        ds.append();
        for (const auto &[field, value] : values)
            ds.setValue(field, value);
        ds.post();
    });
    if (!stored && ds.state() == DataSetState::Insert)
        ds.cancel();
    return stored;
}

void DirectoryWindow::keyPressEvent(QKeyEvent *event) {
    // Only some directories close with Escape; in the others it does nothing
    // once the grid has had its say (cancelling an edit, ending a search).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !design_.escapeCloses) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DirectoryWindow::done(int result) {
    DataSet &ds = table();
    if (ds.isActive() && ds.isEditing()) {
        // A row the database refuses is shown and the window stays open
        // with the row and its typing, for the user to mend it or drop it
        // (Escape in the grid).
        if (!guarded(dialogs_, this, [&ds] { ds.checkBrowseMode(); }))
            return;
    }
    QDialog::done(result);
}

QColor DirectoryWindow::codeColour() {
    return QColor(0xD8, 0xD8, 0xD8);
}

} // namespace mv
