#include "platform/ui/Guarded.h"

namespace mv {

void showErrorOf(DialogService &dialogs, QWidget *parent, const std::exception &error) {
    dialogs.showError(userMessageOf(error), parent);
}

} // namespace mv
