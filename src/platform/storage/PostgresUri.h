#pragma once

// Passwords in PostgreSQL connection URIs, kept out of what is shown.

#include <QString>
#include <QStringList>

namespace mv::pg {

struct UriParts {
    QString redacted;
    QStringList secrets; // password texts as written and decoded, to scrub from messages
};

// The URI without its password (user information or "password" query
// item), and the password texts found.
UriParts splitPassword(const QString &uri);
// The message with every secret replaced by "***".
QString scrub(QString message, const QStringList &secrets);

} // namespace mv::pg

namespace mv {

// A database target as it may be shown or logged: a server URI without its
// password, a file path as it is.
QString shownTarget(const QString &target);

} // namespace mv
