/*
 * Works out the database password: databasePasswordFile picks the setting file, and
 * databasePassword reads that file's first line. When the file does not exist, the built-in
 * default is used instead.
 */
#include "database/DatabasePassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/values/Error.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The password every installation starts with; a site changes it by writing
// the setting file (and re-keying its database).
constexpr auto DefaultPassword = u"zebrakvadratlonfuse";

} // namespace

QString databasePasswordFile() {
    // A non-empty variable wins. An empty variable counts as unset, so the per-user config
    // location is used.
    const QString fromEnvironment = qEnvironmentVariable("MORVALIS_PASSWORD_FILE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/morvalis/database-password"_s;
}

QString databasePassword() {
    const QString path = databasePasswordFile();
    const QFileInfo info(path);
    if (!info.exists())
        return QString::fromUtf16(DefaultPassword);

    // Any read or write bit for group or others makes the file refused before it is opened.
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    if (info.permissions() & others)
        throw Error(QStringLiteral("Файл пароля базы данных %1 доступен другим пользователям; "
                                   "разрешите доступ только владельцу (chmod 600).")
                        .arg(QDir::toNativeSeparators(path)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удалось прочитать файл пароля базы данных %1").arg(path),
                    file.errorString());
    // Only the first line is read, and the loop strips a trailing LF, CR or CRLF. An empty file or
    // an empty first line gives an empty password, not the default.
    QString password = QString::fromUtf8(file.readLine());
    while (password.endsWith(u'\n') || password.endsWith(u'\r'))
        password.chop(1);
    return password;
}

} // namespace mv
