#pragma once

#include "directories/DirectoryWindow.h"

namespace mv {

class TDMA;
class TFInsertSprav;

// The directory of goods groups "Справочник ГРУПП товаров" over SprGroup.
class TFSprGrMat : public DirectoryWindow {
    Q_OBJECT
public:
    TFSprGrMat(DialogService &dialogs, TDMA &dm, TFInsertSprav &entry, QWidget *parent = nullptr);

    // "Добавить": asks the name; the group gets the next code.
    void AddClick() override;

private:
    TDMA &dm_;
    TFInsertSprav &entry_;
};

} // namespace mv
