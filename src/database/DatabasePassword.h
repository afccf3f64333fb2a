#pragma once

#include <QString>

namespace mv {

// The database password shared by Morvalis, zimbrel and morvalis-tool.
//
// It is a setting, read from a file that only its owner may read:
// the file named by the environment variable MORVALIS_PASSWORD_FILE, or else
// $XDG_CONFIG_HOME/morvalis/database-password (~/.config/... by default).
// The first line of the file is the password. Without such a file the
// program uses the default password every installation starts with.
// The password is never printed, logged or passed on a command line.
// Throws mv::Error when the file exists but cannot be read or is
// readable by other users.
QString databasePassword();

// Where databasePassword() looks for the setting.
QString databasePasswordFile();

} // namespace mv
