#pragma once

#include "directories/DirectoryWindow.h"

namespace mv {

class TDMA;

// The departments "Подразделения (отделы)" over SprPodrazd: no menu, rows added and edited in the grid.
class TFSprPodrazd : public DirectoryWindow {
    Q_OBJECT
public:
    TFSprPodrazd(DialogService &dialogs, TDMA &dm, QWidget *parent = nullptr);
};

} // namespace mv
