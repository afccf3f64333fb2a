#pragma once

#include "platform/ui/DialogService.h"

namespace mv {

// The dialog service of the running program: Qt's message boxes with
// Russian button texts, and Qt's file and colour dialogs. Message boxes
// carry the application's display name as their title.
class QtDialogService : public DialogService {
public:
    Answer message(Kind kind, const QString &text, Buttons buttons, QWidget *parent = nullptr) override;
    QString openFileName(const QString &title, const QString &directory, const QString &filter,
                         QWidget *parent = nullptr) override;
    QString saveFileName(const QString &title, const QString &suggestedPath, const QString &filter,
                         QWidget *parent = nullptr) override;
    QColor chooseColour(const QColor &initial, QWidget *parent = nullptr) override;

    // "Files (mde)|*.mde;*.mdb|All|*" becomes "Files (mde) (*.mde *.mdb);;All (*)".
    static QString toQtFilter(const QString &filter);
};

} // namespace mv
