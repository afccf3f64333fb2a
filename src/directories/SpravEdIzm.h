#pragma once

#include "directories/DirectoryWindow.h"

namespace mv {

class TDMA;

// The units of measure "Единицы измерения" over SprEdIzm, added and edited in the grid.
class TFSpravEdIzm : public DirectoryWindow {
    Q_OBJECT
public:
    TFSpravEdIzm(DialogService &dialogs, TDMA &dm, QWidget *parent = nullptr);
};

} // namespace mv
