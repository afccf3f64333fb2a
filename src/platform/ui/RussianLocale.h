#pragma once

class QCoreApplication;

namespace mv {

// Makes the program Russian whatever the system's locale is: QLocale's
// default becomes Russian (Russia), so calendars, month and day names and
// numbers are Russian, and Qt's own Russian translations (qtbase_ru.qm from
// Qt's translations folder) are installed, so Qt's dialogs and standard
// texts are Russian. False when the translation file could not be loaded;
// the locale is set all the same.
bool installRussian(QCoreApplication &app);

} // namespace mv
