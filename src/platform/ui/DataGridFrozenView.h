#pragma once

#include <QTableView>

namespace mv {

class DataGrid;

// The view laid over the left edge of a data grid that shows its frozen
// columns. It shares the grid's model, selection and delegate, never takes
// the keyboard focus for itself (the grid handles keys), and opens editors
// for the frozen columns so that they appear where the user sees the cell.
class DataGridFrozenView : public QTableView {
    Q_OBJECT
public:
    explicit DataGridFrozenView(DataGrid *grid);

    bool isEditing() const { return state() == EditingState; }
    bool openEditor(const QModelIndex &index, EditTrigger trigger, QEvent *event) {
        return QTableView::edit(index, trigger, event);
    }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    DataGrid *grid_;
};

} // namespace mv
