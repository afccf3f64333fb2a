#include "support/ModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

#include <deque>

namespace mv::test {

namespace {

// Watches every widget's Show event for modal dialogs while actions wait.
class ModalWatcher : public QObject {
public:
    std::deque<std::function<void(QDialog &)>> actions;

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show && !actions.empty()) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isModal()) {
                auto action = std::move(actions.front());
                actions.pop_front();
                if (actions.empty())
                    qApp->removeEventFilter(this);
                // Queued: the show ends first and the dialog's event loop
                // runs the action (never once the dialog is gone).
                QTimer::singleShot(0, dialog, [dialog, action = std::move(action)] { action(*dialog); });
            }
        }
        return false;
    }
};

ModalWatcher &watcher() {
    static auto *instance = new ModalWatcher; // lives as long as the program
    return *instance;
}

} // namespace

void onNextModal(std::function<void(QDialog &)> action) {
    ModalWatcher &w = watcher();
    if (w.actions.empty())
        qApp->installEventFilter(&w);
    w.actions.push_back(std::move(action));
}

int dropPendingModalActions() {
    ModalWatcher &w = watcher();
    const int pending = int(w.actions.size());
    w.actions.clear();
    qApp->removeEventFilter(&w);
    return pending;
}

} // namespace mv::test
