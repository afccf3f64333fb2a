#pragma once

#include "directories/DirectoryWindow.h"

namespace mv {

class TDMA;
class TFInsertSpravWithKod;

// The directory of vehicle makes "Справочник МАРОК" over SprModel. It doubles
// as a picker: a double-click on a row closes it accepted, with that row
// current, which the caller takes as the chosen make.
class TFSprMat : public DirectoryWindow {
    Q_OBJECT
public:
    TFSprMat(DialogService &dialogs, TDMA &dm, TFInsertSpravWithKod &entry, QWidget *parent = nullptr);

    // "Добавить": proposes the next code, which the user may type over, and
    // stores the code and name accepted.
    void AddClick() override;

private:
    TDMA &dm_;
    TFInsertSpravWithKod &entry_;
};

} // namespace mv
