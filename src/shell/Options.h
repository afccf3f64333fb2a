#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace mv {

class DialogService;
class TFContructDB;

// The settings dialog "Настройки программы". Its page "База данных" holds
// the group "Путь к базе данных": the path of the database file, a browse
// button, "Запомнить путь" (stores the path in Data.ini for the next start)
// and the creation of a new, empty database at a chosen place; and the list
// of schema upgrade items, each run by a double click.
class TFOptions : public QDialog {
    Q_OBJECT
public:
    struct Context {
        std::function<QString()> dbPath;      // the database path the data module used
        std::function<QString()> dataIniPath; // Data.ini in the "Data" folder beside the program
        std::function<QString()> password;    // for creating a new database
        // The upgrade statements' runners (may be null: every statement then
        // fails with its warning) and the end of the program after an upgrade.
        TFContructDB *contructDB = nullptr;
        std::function<void()> endProgram;
    };
    TFOptions(DialogService &dialogs, Context context, QWidget *parent = nullptr);

    QTabWidget *PageControl1() const { return pages_; }
    QLineEdit *FilenameEdit1() const { return path_; }
    QTreeWidget *ListView1() const { return upgrades_; }

    // Shows only the database page, modal, as the start-up does when the
    // database is missing; the other pages are usable again afterwards.
    void showDatabasePageOnly();

    // "Запомнить путь": the box's text, unchanged, into Data.ini [path] baza.
    void rememberPath();
    // Asks where, creates a new current-version database there and puts its
    // path into the box.
    void createDatabase();
    void browse();
    // Double click on the upgrade list: asks, runs the selected item (none
    // without a selection), asks for a restart and ends the program.
    void ListView1DblClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildDatabasePage();

    DialogService &dialogs_;
    Context context_;
    QTabWidget *pages_ = nullptr;
    QWidget *databasePage_ = nullptr;
    QLineEdit *path_ = nullptr;
    QTreeWidget *upgrades_ = nullptr;
};

} // namespace mv
