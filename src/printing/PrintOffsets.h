#pragma once

#include <QDialog>

class QDoubleSpinBox;

namespace mv {

class DataSet;
class DialogService;

// Printer calibration for the pre-printed blanks, in millimetres: how far
// each form is moved on the sheet so that the values land in the blank's
// boxes on this printer. Kept in the shared settings row (`Config`).
struct PrintOffsets {
    double topSchetPage1 = 0; // certificate-invoice, front: down
    double topSchetPage2 = 0; // certificate-invoice, back: down
    double leftTranzit = 0;   // transit certificate: right
    double topPTSPage1 = 0;   // passport entry: down
    double leftPTSPage1 = 0;  // passport entry: right
    bool operator==(const PrintOffsets &) const = default;
};

// The offsets of the current `Config` row; zeros for empty fields or no row.
PrintOffsets readPrintOffsets(const DataSet &config);
// Stores the offsets into the current `Config` row and posts it.
void writePrintOffsets(DataSet &config, const PrintOffsets &offsets);

// "Смещение печати": the five offsets, stored on "ОК".
class TFPrintOffsets : public QDialog {
    Q_OBJECT
public:
    TFPrintOffsets(DialogService &dialogs, DataSet &config, QWidget *parent = nullptr);

    // Loads the stored offsets into the boxes.
    void load();
    // Stores the boxes; a refused post is shown and the dialog stays open.
    bool store();
    PrintOffsets shown() const;

    QDoubleSpinBox *TopSchetPage1;
    QDoubleSpinBox *TopSchetPage2;
    QDoubleSpinBox *LeftTranzit;
    QDoubleSpinBox *TopPTSPage1;
    QDoubleSpinBox *LeftPTSPage1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    DialogService &dialogs_;
    DataSet &config_;
};

} // namespace mv
