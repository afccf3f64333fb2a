#pragma once

#include "platform/storage/Database.h"

#include <QByteArray>
#include <QString>

namespace mv {

// Faults that both engines report with one Russian text saying what to do;
// the engine's own words go into the error's detail.
enum class CommonFault {
    None,              // not one of these: the engine's own message applies
    LoginRefused,      // wrong or missing password, a user the server does not admit
    ServerUnreachable, // refused, unknown host, timed out
    ConnectionLost,    // the server went away while the program was connected
    PermissionDenied,  // no rights on the object, or a read-only file or folder
    ObjectExists,      // a table, column or constraint of that name is there already
    LockTimeout,       // rows or the file held by another writer for too long
};

// The fault behind a server's answer: its SQLSTATE (empty for a failure of
// the client library itself, such as a refused connection) and its text.
CommonFault serverFault(const QByteArray &sqlState, const QString &text);
// The fault behind an embedded engine's primary result code and its text.
CommonFault engineFault(int resultCode, const QString &text);

// The kind a caller tells the fault by.
DatabaseError::Kind faultKind(CommonFault fault);
// The Russian text for the fault on the database named `target` (a file
// path or a server URI without its password). Empty for CommonFault::None.
QString faultMessage(CommonFault fault, const QString &target);
// The error to raise: kind, Russian text, the engine's words as detail.
DatabaseError faultError(CommonFault fault, const QString &target, const QString &detail);

} // namespace mv
