#pragma once

#include "directories/DirectoryWindow.h"

namespace mv {

class TDMA;

// The kinds of identity documents over SprDocUL, by the codes documents and the
// reporting file use; codes are typed by the user.
class TFSprDocUL : public DirectoryWindow {
    Q_OBJECT
public:
    TFSprDocUL(DialogService &dialogs, TDMA &dm, QWidget *parent = nullptr);
};

} // namespace mv
