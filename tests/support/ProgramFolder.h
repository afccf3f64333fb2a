#pragma once

#include <QString>
#include <QTemporaryDir>

namespace mv::test {

// A temporary program folder with its "Data" subfolder, as the program finds
// it beside itself; optionally with a fresh current-version database in it.
class ProgramFolder {
public:
    enum class Content { Empty, NoDataFolder, FreshDatabase };
    explicit ProgramFolder(Content content = Content::FreshDatabase);

    QString path() const { return dir_.path(); }
    QString dataDir() const;
    QString databasePath() const; // Data/Morvalis.mde
    QString dataIni() const;      // Data/Data.ini
    // Writes `bytes` into a file of the program folder (path relative to it).
    void writeFile(const QString &relativePath, const QByteArray &bytes) const;

private:
    QTemporaryDir dir_;
};

// SHA-256 of a file's bytes, for "left untouched" checks.
QByteArray fileChecksum(const QString &path);

} // namespace mv::test
