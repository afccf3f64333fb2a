#pragma once

#include "documents/VehicleDetails.h"
#include "goods/MatRules.h"
#include "goods/RealDoc.h"
#include "platform/ui/DataGridColumn.h"

#include <QComboBox>
#include <QDialog>

#include <functional>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QToolButton;

namespace mv {

class DataGrid;
class DateBox;
class DialogService;
class TDMA;
class TFClearBaza;

// A drop-down list that reports the closing of its list.
class CloseUpComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    void hidePopup() override;
Q_SIGNALS:
    void aboutToDropDown();
    void closedUp();
};

// The goods grid's designed columns, in their order, with the price and sum
// columns bound to the rouble.
std::vector<DataGridColumn> matGridColumns();

// The goods register "База учета товаров (...)" of the department current
// in the data module's department table: the filter bar, the current
// rates, the goods grid over the filtered `Mat` table object, the panel of
// the current row and the deletions. Shown modal and maximised; created
// once, it keeps its filter choices between openings.
class TFBazaMat : public QDialog {
    Q_OBJECT
public:
    TFBazaMat(TDMA &dm, DialogService &dialogs, QWidget *parent = nullptr);
    ~TFBazaMat() override;

    // Directories and dialogs opened from here (set at start-up).
    struct Windows {
        std::function<void(QWidget *)> manufacturers;
        std::function<void(QWidget *)> groups;
        std::function<void(QWidget *)> currencyRates;
        std::function<void(QWidget *)> receipt; // "Добавить"
        std::function<void(QWidget *)> card;    // "Карточка"
        // A new certificate-invoice in the document editor, not waited for.
        std::function<void(const VehicleDetails &)> certificate;
    };
    void setWindows(Windows windows) { windows_ = std::move(windows); }

    // Shows the register modal and maximised above `opener`.
    void openAbove(QWidget *opener);

    // The department the register lists: the current row of the shared
    // department table. Throws mv::Error when there is none.
    std::int64_t currentDepartment() const;
    const MatFilterChoices &choices() const { return choices_; }
    // The data folder's layout file.
    QString layoutPath() const;

    // --- Routines and handlers ---
    void FormShow();  // the opening routine
    void FormClose(); // the closing routine
    void refilter();  // tests every goods row anew under the current choices
    // A filter box's list closed: its choice applies.
    void onManufacturerChosen();
    void onMakeChosen();
    void onGroupChosen();
    // The "X" beside a filter box.
    void clearManufacturer();
    void clearMake();
    void clearGroup();
    void addGoods();               // "Добавить"
    void openCard();               // "Карточка"
    void deleteCurrentRow();       // "Текущую запись"
    void deleteAllShown();         // "Все выбранное"
    void deleteForPeriod();        // "Удаление за период"
    void deleteZeroQuantityRows(); // "Удалить с кол.=0 (ноль)"
    void openCurrencyRates();      // "Валюты"
    void toggleRowPanel();         // a click on the panel's strip
    // Sets the filter choices as the boxes would (for the boxes and tests).
    void setChoices(const MatFilterChoices &choices);
    // Re-reads the current rates block.
    void showRates();

    // --- The document panel ---
    RealDocMode mode() const { return mode_; }
    bool documentShown() const;
    void startSale();                 // "Реализация"
    void startTransfer();             // "Передача"
    void startPriceList();            // "Прайс лист"
    void openDocuments();             // "Документы"
    void putCurrentRow();             // one goods row into the document (also a double-click)
    void putAllRows();                // every filtered goods row
    void deleteLine();                // "Удалить" the current line
    void postDocument();              // "Провести"
    void closeDocument();             // "Закрыть": the document is discarded
    void onDocumentMenuAboutToShow(); // before the document menu opens
    void NSchetClick();               // the certificate-invoice for the current line
    void NNakladClick();              // "Накладная"
    void NCheckClick();               // "Копия чека"
    void NPriceClick();               // "Прайс лист (Просмотр и печать)"
    // The receiving department of a transfer: 0 when none is chosen.
    std::int64_t targetDepartment() const;
    void setTargetDepartment(std::int64_t department);

    // The filter bar.
    CloseUpComboBox *manufacturerBox = nullptr;
    CloseUpComboBox *makeBox = nullptr;
    CloseUpComboBox *groupBox = nullptr;
    QPushButton *manufacturersButton = nullptr; // "..." manufacturers
    QPushButton *clearManufacturerButton = nullptr;
    QPushButton *clearMakeButton = nullptr;
    QPushButton *groupsButton = nullptr; // "..." groups
    QPushButton *clearGroupButton = nullptr;
    QToolButton *putOneButton = nullptr;
    QToolButton *putAllButton = nullptr;
    QLabel *LabelUEDate = nullptr;
    QLabel *LabelDollar = nullptr;
    QLabel *LabelEuro = nullptr;
    QLabel *LabelYena = nullptr;
    // The grid and the panel of the current row.
    DataGrid *goodsGrid = nullptr;
    QWidget *rowPanel = nullptr;     // the current-row panel
    QLabel *rowPanelStrip = nullptr; // its strip
    QLabel *LabelName = nullptr;
    QLabel *LabelKolVo = nullptr;
    QLabel *LabelEdIzm = nullptr;
    std::vector<QLabel *> priceLabels; // rouble, dollar, euro, yen
    std::vector<QLabel *> sumLabels;
    QWidget *DocPanel = nullptr; // the document panel, hidden
    QLabel *LabelDocTitle = nullptr;
    QToolButton *deleteLineButton = nullptr;    // "Удалить"
    QToolButton *documentsButton = nullptr;     // "Документы"
    QToolButton *postButton = nullptr;          // "Провести"
    QToolButton *closeDocumentButton = nullptr; // "Закрыть"
    QComboBox *targetDepartmentBox = nullptr;   // of a transfer
    QLineEdit *EditNoDoc = nullptr;             // "№ документа"
    DateBox *DateDoc = nullptr;                 // "дата"
    DataGrid *linesGrid = nullptr;              // the document's lines
    QMenu *documentMenu = nullptr;              // of "Документы" for a sale or transfer
    QMenu *priceListMenu = nullptr;             // of "Документы" for a price list
    QAction *NSchet = nullptr, *NNaklad = nullptr, *NCheck = nullptr, *NPrice = nullptr;
    QStatusBar *statusLine = nullptr;
    QLabel *StatusHint = nullptr;
    // The menu.
    QMenuBar *mainMenu = nullptr;
    QAction *addGoodsAction = nullptr;           // "Добавить"
    QAction *cardAction = nullptr;               // "Карточка"
    QMenu *deleteMenu = nullptr;                 // "Удалить"
    QAction *deleteCurrentAction = nullptr;      // "Текущую запись"
    QAction *deleteAllShownAction = nullptr;     // "Все выбранное"
    QMenu *cleanMenu = nullptr;                  // "Чистить"
    QAction *deleteForPeriodAction = nullptr;    // "Удаление за период"
    QAction *deleteZeroQuantityAction = nullptr; // "Удалить с кол.=0 (ноль)"
    QAction *saleAction = nullptr;               // "Реализация"
    QAction *transferAction = nullptr;           // "Передача"
    QAction *priceListAction = nullptr;          // "Прайс лист"
    QAction *documentsAction = nullptr;          // "Документы"
    QAction *currenciesAction = nullptr;         // "Валюты"
    QAction *closeAction = nullptr;              // "Закрыть"

Q_SIGNALS:
    // The register's "Документы": the warehouse output documents.
    void documentsRequested();
    // The panel's print-outs, with the texts of its number and date boxes.
    void nakladRequested(const QString &noDoc, const QString &dateDoc);
    void copyCheckRequested(const QString &noDoc, const QString &dateDoc);
    void priceListRequested(const QString &dateDoc);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWidgets();
    QWidget *buildFilterBar();
    QWidget *buildRowPanel();
    QWidget *buildDocPanel();
    void enterMode(RealDocMode mode);
    void fitDocPanel();
    void fillTargetList();
    std::optional<std::int64_t> salesDepartment() const;
    void fillChoiceLists();
    void resolveFilterFields();
    void bindCurrencyColumns();
    void restoreLayout();
    void saveLayout();
    void updateRowPanel();
    void updateStrip();
    void updateCardAction();
    QString departmentName() const;

    TDMA &dm_;
    DialogService &dialogs_;
    Windows windows_;
    TFClearBaza *clearBaza_ = nullptr;
    MatFilterChoices choices_;
    std::int64_t department_ = -1;
    // Field indices of the goods table object the filter reads.
    int fDepartment_ = -1, fGroup_ = -1, fMaker_ = -1, fMake_ = -1;
    // Drop-down rows and widths by design column (kept in the layout file).
    std::vector<int> dropDownRows_;
    std::vector<int> dropDownWidths_;
    int valuta_ = -1;
    RealDocMode mode_ = RealDocMode::None;
    bool closing_ = false;
};

} // namespace mv
