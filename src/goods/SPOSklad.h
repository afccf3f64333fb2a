#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace mv {

class DateBox;
class DialogService;
class TDMA;
class TFReports;

// "Выходные документы" of the warehouse: the sales over a period or the
// stock list of the goods register's department (the current row of the
// data module's department table). Nothing is chosen at first; the period
// is open only for the sales. Created once; the choice and the dates stay
// between openings.
class TFSPOSklad : public QDialog {
    Q_OBJECT
public:
    TFSPOSklad(DialogService &dialogs, TDMA &dma, TFReports &reports, QWidget *parent = nullptr);

    enum Item { Real = 0, VedMat = 1 };
    // The chosen item, −1 when none.
    int itemIndex() const;
    void setItemIndex(int index);

    // Shows the dialog modal above the active window (the goods register).
    void open() override;

    void onItemChosen(); // enables the dates for the sales only
    void showDocument(); // "Документ"

    QGroupBox *itemGroup = nullptr;
    QRadioButton *RadioReal = nullptr;   // "Реализация"
    QRadioButton *RadioVedMat = nullptr; // "Ведомость наличия товаров на складе"
    DateBox *periodStart = nullptr;      // from
    DateBox *periodEnd = nullptr;        // to
    QPushButton *documentButton = nullptr; // "Документ"

private:
    DialogService &dialogs_;
    TDMA &dma_;
    TFReports &reports_;
    QButtonGroup *items_ = nullptr;
};

} // namespace mv
