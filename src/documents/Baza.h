#pragma once

#include "platform/ui/DataGridColumn.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mv {

class DataGrid;
class DialogService;
class TDMA;
class TFSelectColShow;

// The designed columns of the document register, in their order: fields,
// two-level titles, widths, colours, sortable titles and editors.
std::vector<DataGridColumn> bazaGridColumns();
// The register's layout file: "BazaGrid.ini" in the data folder.
QString bazaGridIniPath(const QString &dataDir);

// The register of certificate-invoices ("Учёт справок-счетов") over the
// data module's `Baza` table object. Created once, only shown and hidden;
// it stays on top of other windows. The column layout and row height are
// restored from BazaGrid.ini when it is shown and saved there when it is
// closed.
class TFBaza : public QMainWindow {
    Q_OBJECT
public:
    TFBaza(TDMA &dma, DialogService &dialogs, TFSelectColShow &chooser, QString dataDir,
           QWidget *parent = nullptr);
    ~TFBaza() override;

    // The document editor window if it exists (nullptr otherwise); an open
    // editor is brought back to the front whenever the register is activated.
    void setEditorWindow(std::function<QWidget *()> editorWindow) { editorWindow_ = std::move(editorWindow); }
    // Opens the current document in the editor in change mode (double-click).
    void setOpenForChange(std::function<void()> openForChange) { openForChange_ = std::move(openForChange); }

    // The main window's command: re-reads `Baza` and shows the register
    // maximised, in front.
    void openFromMain();

    // Handlers.
    void searchInColumn(); // search in the selected column
    void chooseColumns();  // choose the columns shown
    void deleteDocument(); // delete the current document
    void closeWindow();    // close (hide)
    void openCurrentDocument();
    void onGridKeyDown(int key);
    void onGridKeyUp();
    void onGridMouseDown();
    void onGridMouseUp();
    void saveGridLayout();    // into BazaGrid.ini
    void restoreGridLayout(); // from BazaGrid.ini over the design

    DataGrid *grid = nullptr;
    QLineEdit *searchEdit = nullptr;
    QPushButton *searchButton = nullptr;
    QLabel *searchLabel = nullptr;
    QAction *chooseColumnsAction = nullptr;
    QAction *deleteDocumentAction = nullptr;
    QAction *closeAction = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWidgets();

    TDMA &dma_;
    DialogService &dialogs_;
    TFSelectColShow &chooser_;
    QString dataDir_;
    std::function<QWidget *()> editorWindow_;
    std::function<void()> openForChange_;
};

} // namespace mv
