#pragma once

#include <QDialog>

class QLabel;

namespace mv {

class DataGrid;
class DialogService;
class TDMA;
class TFBazaMat;

// The department selection "Реализация товаров, складской учет": a
// picture and the list of departments (places of storage). The first
// department is current on opening; releasing a mouse button over the list
// opens the goods register of the department then current.
class TFPodrazdSelect : public QDialog {
    Q_OBJECT
public:
    TFPodrazdSelect(TDMA &dm, DialogService &dialogs, TFBazaMat &goods, QWidget *parent = nullptr);

    void FormShow();
    void openChosenDepartment();

    QLabel *picture = nullptr;
    QLabel *heading = nullptr;
    DataGrid *departmentGrid = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDMA &dm_;
    DialogService &dialogs_;
    TFBazaMat &goods_;
};

} // namespace mv
