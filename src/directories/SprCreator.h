#pragma once

#include "directories/DirectoryWindow.h"

namespace mv {

class TDMA;
class TFInsertSpravWithKod;

// The directory of manufacturers "Справочник Производителей" over SprCreator.
class TFSprCreator : public DirectoryWindow {
    Q_OBJECT
public:
    TFSprCreator(DialogService &dialogs, TDMA &dm, TFInsertSpravWithKod &entry, QWidget *parent = nullptr);

    // "Добавить": shows the next identity (read-only: the database assigns
    // it) and asks the name. The new row gets the name and the next free
    // KodCreator, the code documents refer to.
    void AddClick() override;

private:
    TDMA &dm_;
    TFInsertSpravWithKod &entry_;
};

} // namespace mv
