#include "platform/ui/Guarded.h"

#include "platform/storage/Database.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace mv {

void showErrorOf(DialogService &dialogs, QWidget *parent, const std::exception &error) {
    // A lost connection is told once per outage: the later refusals of the
    // same outage show nothing more.
    if (const auto *database = dynamic_cast<const DatabaseError *>(&error);
        database != nullptr && database->alreadyReported())
        return;
    dialogs.showError(userMessageOf(error), parent);
}

void showErrorLater(DialogService &dialogs, QWidget *parent, std::exception_ptr error) {
    QObject *context = parent != nullptr ? static_cast<QObject *>(parent) : QCoreApplication::instance();
    QTimer::singleShot(0, context,
                       [&dialogs, window = QPointer<QWidget>(parent), error, hadParent = parent != nullptr] {
                           if (hadParent && window.isNull())
                               return;
                           try {
                               std::rethrow_exception(error);
                           } catch (const std::exception &e) {
                               showErrorOf(dialogs, window.data(), e);
                           }
                       });
}

} // namespace mv
