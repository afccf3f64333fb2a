#pragma once

#include "blank_forms/BlankList.h"

namespace mv {

class TDMA;

// "Получено справок-счетов": the register of blank forms received, over
// InputSchet. Opened modal from the main window.
class TFInputSchet : public BlankList {
    Q_OBJECT
public:
    TFInputSchet(DialogService &dialogs, TDMA &dm, TFInsInputOs &entry, QWidget *parent = nullptr);
};

} // namespace mv
