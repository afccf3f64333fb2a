#include "password/DatabasePassword.h"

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
    QString fromEnvironment = qEnvironmentVariable("MORVALIS_PASSWORD_FILE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/morvalis/database-password"_s;
}

QString databasePassword() {
    const QString path = databasePasswordFile();
    const QFileInfo info(path);
    // Only the usual place may be left without a file: a file named on
    // purpose that is missing is a mistake, and keying a database with the
    // default password instead would go unnoticed.
    const bool named = !qEnvironmentVariable("MORVALIS_PASSWORD_FILE").isEmpty();
    if (!info.exists() && !info.isSymLink()) {
        if (!named)
            return QString::fromUtf16(DefaultPassword);
        throw Error(QStringLiteral("Файл пароля базы данных %1 (MORVALIS_PASSWORD_FILE) не найден")
                        .arg(QDir::toNativeSeparators(path)));
    }
    if (!info.isFile())
        throw Error(QStringLiteral("Файл пароля базы данных %1 не является файлом")
                        .arg(QDir::toNativeSeparators(path)));

    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    if (info.permissions() & others)
        throw Error(QStringLiteral("Файл пароля базы данных %1 доступен другим пользователям; "
                                   "разрешите доступ только владельцу (chmod 600).")
                        .arg(QDir::toNativeSeparators(path)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удалось прочитать файл пароля базы данных %1")
                        .arg(QDir::toNativeSeparators(path)),
                    file.errorString());
    QString password = QString::fromUtf8(file.readLine());
    while (password.endsWith(u'\n') || password.endsWith(u'\r'))
        password.chop(1);
    if (password.isEmpty())
        throw Error(
            QStringLiteral("В файле пароля базы данных %1 нет пароля").arg(QDir::toNativeSeparators(path)));
    return password;
}

} // namespace mv
