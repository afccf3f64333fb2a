/*
 * Creates a temporary program folder and, according to the requested content, a Data subfolder and
 * a fresh encrypted database inside it. The path helpers all derive from the temporary folder,
 * which QTemporaryDir deletes together with the object. fileChecksum hashes a whole file with
 * SHA-256.
 */
#include "support/ProgramFolder.h"

#include "database/NewDatabase.h"
#include "support/TestDatabases.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace mv::test {

ProgramFolder::ProgramFolder(Content content) {
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    // NoDataFolder leaves the folder bare, and Empty gets only the Data folder.
    if (content == Content::NoDataFolder)
        return;
    QDir(dir_.path()).mkdir(u"Data"_s);
    if (content == Content::FreshDatabase)
        createNewDatabase(databasePath(), QString::fromUtf16(TestPassword));
}

QString ProgramFolder::dataDir() const {
    return dir_.filePath(u"Data"_s);
}
QString ProgramFolder::databasePath() const {
    return dir_.filePath(u"Data/Morvalis.mde"_s);
}
QString ProgramFolder::dataIni() const {
    return dir_.filePath(u"Data/Data.ini"_s);
}

void ProgramFolder::writeFile(const QString &relativePath, const QByteArray &bytes) const {
    const QString path = dir_.filePath(relativePath);
    // Missing parent folders are created first, so a relative path such as "a/b/c.txt" works.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write counts as a failure, just as a failed open does.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a test file");
}

QByteArray fileChecksum(const QString &path) {
    QFile file(path);
    // A missing or unreadable file gives an empty result, which never equals a 32-byte SHA-256
    // digest.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

} // namespace mv::test
