#pragma once

#include "platform/ui/DataGridColumn.h"
#include "platform/values/Value.h"

#include <QDialog>

#include <exception>

#include <vector>

class QAction;
class QMenuBar;

namespace mv {

class DataGrid;
class DataSet;
class DataSource;
class DialogService;

// What every simple directory window shares: one grid over a table of the
// data module, edited in place, with an optional main menu of "Добавить",
// "Удалить" and "Закрыть". Each directory gives its caption, columns,
// menu and delete question.
class DirectoryWindow : public QDialog {
    Q_OBJECT
public:
    struct Design {
        QString objectName;
        QString caption;
        std::vector<DataGridColumn> columns;
        bool addItem = false; // "Добавить"
        bool menu = true;     // "Удалить" and "Закрыть"
        QString deleteQuestion = QStringLiteral("Удалить?");
        bool escapeCloses = false;
        int frozenColumns = 0;
        bool searchAsYouType = false;
    };

    DirectoryWindow(DialogService &dialogs, DataSource &source, Design design, QWidget *parent = nullptr);

    DataGrid *grid() const { return grid_; }
    QMenuBar *menuBar() const { return menu_; }
    QAction *addAction() const { return add_; }       // null without "Добавить"
    QAction *deleteAction() const { return delete_; } // null without a menu
    QAction *closeAction() const { return close_; }

    // The grey of the code column.
    static QColor codeColour();

    // "Удалить": asks the directory's question and deletes the current row
    // on Yes; an empty table shows the error and changes nothing.
    bool DeleteClick();
    // "Добавить". Here: a new row in the grid, with the cursor in its first
    // column, for the user to type the code and name; directories that
    // number their entries themselves replace it.
    virtual void AddClick();

protected:
    DialogService &dialogs() const { return dialogs_; }
    DataSet &table() const;
    // Appends a row with these field values and stores it at once. A row the
    // database refuses is shown and dropped. True when stored.
    bool appendEntry(const std::vector<std::pair<QString, Value>> &values);
    void keyPressEvent(QKeyEvent *event) override;
    // Posts what is typed in the grid before the window goes away. A row
    // the database refuses is shown and the window stays open with it.
    void done(int result) override;

private:
    DialogService &dialogs_;
    DataSource &source_;
    Design design_;
    DataGrid *grid_;
    QMenuBar *menu_ = nullptr;
    QAction *add_ = nullptr;
    QAction *delete_ = nullptr;
    QAction *close_ = nullptr;
};

} // namespace mv
