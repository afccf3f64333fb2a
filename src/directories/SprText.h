#pragma once

#include "directories/DirectoryWindow.h"

namespace mv {

class TDMA;

// The substitution texts over SprText (a window without a caption), added and edited in the grid.
class TFSprText : public DirectoryWindow {
    Q_OBJECT
public:
    TFSprText(DialogService &dialogs, TDMA &dm, QWidget *parent = nullptr);
};

} // namespace mv
