#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QWidget;

namespace mv {

// Every message box, file dialog and colour dialog of the program goes
// through this service, so that tests can script the answers and record
// every text shown, and no test ever blocks on a modal box.
class DialogService {
public:
    enum class Kind { Information, Confirmation, Warning, Error };
    enum class Buttons { Yes, YesNo, YesNoCancel, Ok, OkCancel };
    enum class Answer { Yes, No, Cancel, Ok, Closed }; // Closed: dismissed without a button

    virtual ~DialogService() = default;

    // Shows a message box; returns the button pressed.
    virtual Answer message(Kind kind, const QString &text, Buttons buttons, QWidget *parent = nullptr) = 0;

    // File dialogs. `filter` is written as "Description|*.ext;*.ext2|Other|*.x"
    // (pairs of description and masks). An empty result means cancelled.
    virtual QString openFileName(const QString &title, const QString &directory, const QString &filter,
                                 QWidget *parent = nullptr) = 0;
    virtual QString saveFileName(const QString &title, const QString &suggestedPath, const QString &filter,
                                 QWidget *parent = nullptr) = 0;
    // An invalid colour means cancelled.
    virtual QColor chooseColour(const QColor &initial, QWidget *parent = nullptr) = 0;

    // The application's standard error message: an error that reached the
    // event loop, shown and then the program goes on.
    void showError(const QString &text, QWidget *parent = nullptr) {
        message(Kind::Error, text, Buttons::Ok, parent);
    }
    bool confirm(const QString &text, QWidget *parent = nullptr) {
        return message(Kind::Confirmation, text, Buttons::YesNo, parent) == Answer::Yes;
    }
};

} // namespace mv
