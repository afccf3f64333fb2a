#pragma once

#include "directories/DirectoryWindow.h"

class QAction;
class QLabel;
class QStatusBar;

namespace mv {

class TDMA;

// The currency rate directory "Справочник курсов валют" over SprUE: dated
// rates of the dollar, the euro and 100 yen, edited in place. From a rate
// row the prices of every goods row outside the sales department are
// recalculated from the base-currency price; that row then becomes the
// current one.
class TFSprUE : public DirectoryWindow {
    Q_OBJECT
public:
    TFSprUE(DialogService &dialogs, TDMA &dm, QWidget *parent = nullptr);

    QLabel *heading() const { return heading_; }
    QStatusBar *statusLine() const { return status_; }
    QAction *recalculateAction() const { return recalculate_; }

    // Sets the heading from the base currency; run each time the window opens.
    void FormShow();
    // "Добавить": a row dated today with the rates of the last row (1 where
    // a rate is not above zero, or without rows), stored at once; the
    // cursor goes to the last row.
    void AddClick() override;
    // "Пересчитать": stores the pending edit, checks the rates and the base
    // currency, asks, and on Yes recalculates the prices at the rates of
    // the current row and makes it the current rate row. True when done.
    bool RecalculateClick();

protected:
    void showEvent(QShowEvent *event) override;
    // Closing re-reads the current rate row for the goods screens.
    void done(int result) override;

private:
    int baseCurrency() const;

    TDMA &dm_;
    QLabel *heading_;
    QStatusBar *status_;
    QAction *recalculate_;
};

} // namespace mv
