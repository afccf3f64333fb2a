#pragma once

#include <QString>

namespace mv {

// The database password shared by Morvalis, zimbrel and morvalis-tool.
//
// It is a setting, read from a file that only its owner may read:
// the file named by the environment variable MORVALIS_PASSWORD_FILE, or else
// $XDG_CONFIG_HOME/morvalis/database-password (~/.config/... by default).
// The first line of the file is the password. Without a file in the usual
// place the program uses the default password every installation starts
// with; a file named by MORVALIS_PASSWORD_FILE must exist.
// The password is never printed, logged or passed on a command line.
// Throws mv::Error when the named file is missing, when the file cannot be
// read, holds no password or is readable by other users.
QString databasePassword();

// Where databasePassword() looks for the setting.
QString databasePasswordFile();

} // namespace mv
