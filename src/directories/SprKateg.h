#pragma once

#include "directories/DirectoryWindow.h"

namespace mv {

class TDMA;

// The vehicle categories over SprKateg, by the codes documents and the
// reporting file use; codes are typed by the user.
class TFSprKateg : public DirectoryWindow {
    Q_OBJECT
public:
    TFSprKateg(DialogService &dialogs, TDMA &dm, QWidget *parent = nullptr);
};

} // namespace mv
