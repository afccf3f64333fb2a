#pragma once

#include "platform/ui/DialogService.h"

#include <utility>

namespace mv {

// The dialog service of the running program: Qt's message boxes with
// Russian button texts, and Qt's own file and colour dialogs (in Russian
// once Qt's Russian translations are loaded, whatever the desktop's file
// dialog would be). Message boxes carry `title`, the application's title.
// Every box opens above the window it is asked for (see execAbove).
class QtDialogService : public DialogService {
public:
    explicit QtDialogService(QString title = {}) : title_(std::move(title)) {}

    Answer message(Kind kind, const QString &text, Buttons buttons, QWidget *parent = nullptr) override;
    QString openFileName(const QString &title, const QString &directory, const QString &filter,
                         QWidget *parent = nullptr) override;
    QString saveFileName(const QString &title, const QString &suggestedPath, const QString &filter,
                         QWidget *parent = nullptr) override;
    QColor chooseColour(const QColor &initial, QWidget *parent = nullptr) override;

    // "Files (mde)|*.mde;*.mdb|All|*" becomes "Files (mde) (*.mde *.mdb);;All (*)".
    static QString toQtFilter(const QString &filter);
    // The text as a box shows it: a line break written as a pair of
    // characters (LF CR or CR LF) or as a lone CR is one break, not two.
    static QString shownLines(const QString &text);

private:
    QString title_;
};

} // namespace mv
