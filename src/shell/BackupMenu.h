#pragma once

#include <QDate>
#include <QString>

class QWidget;

namespace mv {

class DialogService;
class TDMA;

// The "Сохранить" command of the main window on the data module's database.
void backUpFromMenu(DialogService &dialogs, QWidget *parent, TDMA &dm, const QDate &today);

// The "Восстановить" command. True when the database was replaced and the
// program must end at once; false when the user cancelled. A refusal throws
// mv::Error and leaves the data module with its connection.
bool restoreFromMenu(DialogService &dialogs, QWidget *parent, TDMA &dm, const QString &password);

} // namespace mv
