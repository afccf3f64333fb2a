#pragma once

#include "blank_forms/BlankList.h"

namespace mv {

class TDMA;

// "Остатки": the register of blank forms remaining on hand, over Ost.
// Opened as an ordinary (modeless) window from the main window.
class TFOst : public BlankList {
    Q_OBJECT
public:
    TFOst(DialogService &dialogs, TDMA &dm, TFInsInputOs &entry, QWidget *parent = nullptr);

    // Shows the window, or brings it forward when it is already open.
    void openFromMain();
};

} // namespace mv
