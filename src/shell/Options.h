#pragma once

#include "printing/PrintOffsets.h"
#include "reporting_file/ExportLayout.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <vector>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace mv {

class DbLookupCombo;
class DialogService;
class TDMA;
class TFContructDB;
class TFReports;

// The settings dialog "Настройки программы", pages in order:
// "Общие" (department for sales, base currency, grid layout resets, main
// window colour), "База данных" (the database path and the schema upgrade
// list), "Настройка отчетов" (every template the program prints, opened in
// the designer), "Отчетный файл" (the layout of the reporting file and
// where it goes) and "Печать" (the printer calibration offsets).
//
// Showing resets the "Изменять" tick, brings "Общие" to the front and reads
// the settings; closing, by any way, writes the currency, the destinations,
// the department and the offsets into the `Config` row in one post. Without
// a database nothing is read or written; a write the database refuses is
// shown and the dialog stays open.
class TFOptions : public QDialog {
    Q_OBJECT
public:
    struct Context {
        std::function<QString()> dbPath;      // the database path the data module used
        std::function<QString()> dataIniPath; // Data.ini in the "Data" folder beside the program
        std::function<QString()> password;    // for creating a new database
        // The upgrade statements' runners (may be null: every statement then
        // fails with its warning) and the end of the program after an upgrade
        // or a grid layout reset: at once, nothing saved on the way.
        TFContructDB *contructDB = nullptr;
        std::function<void()> endProgram;
        // The settings row, the departments and the data folder; may be null.
        TDMA *dataModule = nullptr;
        // The print-outs with the designer (null until they exist).
        std::function<TFReports *()> reports;
        // The reporting-file layout in force, renewed when "Сохранить" writes it.
        std::function<ExportLayout *()> exportLayout;
        std::function<void(const QColor &)> setMainColour;
    };
    TFOptions(DialogService &dialogs, Context context, QWidget *parent = nullptr);

    // Base currency choices, as `Config`.`Valuta` holds them.
    enum Valuta { Rouble = 0, Dollar = 1, Euro = 2, Yen = 3 };

    QTabWidget *pages() const { return pages_; }
    QWidget *generalPage() const { return generalPage_; }
    QWidget *databasePage() const { return databasePage_; }
    QWidget *reportsPage() const { return reportsPage_; }
    QWidget *reportingFilePage() const { return reportingFilePage_; }
    QWidget *printingPage() const { return printingPage_; }

    QLineEdit *databasePathEdit() const { return path_; }
    QTreeWidget *upgradeList() const { return upgrades_; }
    QCheckBox *changeDepartmentBox() const { return change_; }
    DbLookupCombo *salesDepartmentBox() const { return department_; }
    QTreeWidget *fieldList() const { return fields_; }
    QLabel *fieldListNote() const { return fieldNote_; }
    QLineEdit *EditLocalPath() const { return localPath_; }
    QLineEdit *EditEmail() const { return email_; }
    QLineEdit *EditSMTP() const { return smtp_; }

    int currency() const;
    void setCurrency(int valuta);
    // The reporting-file layout as the list shows it.
    std::vector<ExportLayoutRow> fieldRows() const;
    void setFieldRows(const std::vector<ExportLayoutRow> &rows);
    // Rows the list marks: their value names no column of `Baza`.
    const std::vector<int> &markedRows() const { return marked_; }
    PrintOffsets shownOffsets() const;
    void setShownOffsets(const PrintOffsets &offsets);

    // Shows only the database page, modal, as the start-up does when the
    // database is missing; the other pages are usable again afterwards.
    void showDatabasePageOnly();

    // "Запомнить путь": the box's text into Data.ini [path] baza; a stored
    // server password the box does not show stays (pathToRemember).
    void rememberPath();
    // Asks where, creates a new current-version database there and puts its
    // path into the box.
    void createDatabase();
    void browse();
    // Double click on the upgrade list: asks, runs the selected item (none
    // without a selection), asks for a restart and ends the program.
    void runSelectedUpgrade();

    void FormShow();
    // The close step; false (the message shown) when the database refused
    // the write.
    bool FormClose();
    void onChangeDepartmentClicked();
    // The grid layout resets of the document register and of the goods
    // register: delete the file, ask for a restart, end the program.
    void resetRegisterLayout();
    void resetGoodsRegisterLayout();
    void BitBtnSelColorZastavClick();
    // The designer on a template file of the data folder.
    void editTemplate(const QString &fileName);
    void saveFieldList();  // "Сохранить"
    void addFieldRow();    // "Добавить"
    void deleteFieldRow(); // "Удалить"
    // Moves the current row of the field list one place up (-1) or down (+1).
    void moveFieldRow(int step);
    // The calibration sheet with the offsets as the page shows them.
    void printCalibration();

    // The template buttons and menu items of the reports page by handler
    // name ("LMDButton5", "MenuItem5", ...) and, for the other print-outs,
    // by file name.
    QAction *templateAction(const QString &name) const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildGeneralPage();
    QWidget *buildDatabasePage();
    QWidget *buildReportsPage();
    QWidget *buildReportingFilePage();
    QWidget *buildPrintingPage();
    QString dataDir() const;
    bool connected() const;
    QStringList bazaColumns() const;
    void remark();
    void resetGridLayout(const QString &fileName);
    void endAtOnce();
    void writeSettings();

    DialogService &dialogs_;
    Context context_;
    QTabWidget *pages_ = nullptr;
    QWidget *generalPage_ = nullptr;
    QWidget *databasePage_ = nullptr;
    QWidget *reportsPage_ = nullptr;
    QWidget *reportingFilePage_ = nullptr;
    QWidget *printingPage_ = nullptr;
    QLineEdit *path_ = nullptr;
    QTreeWidget *upgrades_ = nullptr;
    QCheckBox *change_ = nullptr;
    DbLookupCombo *department_ = nullptr;
    QButtonGroup *currency_ = nullptr;
    QTreeWidget *fields_ = nullptr;
    QLabel *fieldNote_ = nullptr;
    QLineEdit *localPath_ = nullptr;
    QLineEdit *email_ = nullptr;
    QLineEdit *smtp_ = nullptr;
    QDoubleSpinBox *offsets_[5] = {};
    std::vector<QAction *> templateActions_;
    std::vector<int> marked_;
    QColor lastColour_ = Qt::black;
    bool databaseOnly_ = false;
    bool ending_ = false;
    bool marking_ = false;
};

} // namespace mv
