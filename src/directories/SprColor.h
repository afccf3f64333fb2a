#pragma once

#include "directories/DirectoryWindow.h"

namespace mv {

class TDMA;

// The colours over SprColor, by the codes documents and the reporting file
// use; codes are typed by the user.
class TFSprColor : public DirectoryWindow {
    Q_OBJECT
public:
    TFSprColor(DialogService &dialogs, TDMA &dm, QWidget *parent = nullptr);
};

} // namespace mv
