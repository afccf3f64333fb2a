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

    // "Добавить": shows the next code (KodCreator, the code documents refer
    // to; read-only) and asks the name. The new row gets that code and the
    // name; its identity is the database's to give.
    void AddClick() override;

private:
    // A row started in the grid gets the next code with its first change.
    void numberNewRow(const QString &changedField);

    TDMA &dm_;
    TFInsertSpravWithKod &entry_;
};

} // namespace mv
