#include "platform/ui/Guarded.h"

#include "platform/storage/Database.h"

namespace mv {

void showErrorOf(DialogService &dialogs, QWidget *parent, const std::exception &error) {
    // A lost connection is told once per outage: the later refusals of the
    // same outage show nothing more.
    if (const auto *database = dynamic_cast<const DatabaseError *>(&error);
        database != nullptr && database->alreadyReported())
        return;
    dialogs.showError(userMessageOf(error), parent);
}

void showSaveErrorOf(DialogService &dialogs, QWidget *parent, const std::exception &error) {
    const auto *database = dynamic_cast<const DatabaseError *>(&error);
    if (database != nullptr && database->kind() == DatabaseError::Kind::ConnectionLost) {
        dialogs.showError(QStringLiteral("Данные не записаны. ") + database->userMessage(), parent);
        return;
    }
    dialogs.showError(userMessageOf(error), parent);
}

} // namespace mv
