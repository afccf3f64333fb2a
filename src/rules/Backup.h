#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace mv {

class Database;
class HeldFile;

// The name of the database file inside a backup archive, always without a
// folder.
QString backupMemberName();

// The archive name the save dialog suggests: "Auto" and today's date in the
// short date format without its dots and without the first two digits of
// the year (25.12.2007 gives Auto251207).
QString defaultArchiveName(const QDate &today, const QLocale &locale = QLocale());

// The archive file for a name chosen in the save dialog: ".zip" is always
// appended, whether or not the name already ends so.
QString archiveFileName(const QString &chosen);

// Packs the encrypted database file at `databasePath` into a new archive at
// `archivePath` as its one member (backupMemberName()). The file is copied
// as it is stored, so a backup never holds the data in the clear. The
// archive is written whole or not at all, readable by its owner only, and
// only over an archive: the database itself or any other file is refused
// (checkArchiveTarget). Archives that killed backups left in its folder are
// removed first.
//
// The copy is consistent: with `connection` (the open connection to that
// file) a read transaction is held for the whole copy, so no write of any
// process lands half-way; without one the database lock is taken for the
// copy and another program holding it refuses the backup.
//
// A database on a PostgreSQL server (`databasePath` a URI) is copied, table
// by table in one snapshot, into a new database file keyed with `password`,
// and that file becomes the member; `connection` is used when given, a
// connection of its own is opened otherwise. Errors are mv::Error with the
// reason in Russian.
void backUpDatabase(const QString &databasePath, const QString &archivePath, Database *connection,
                    const QString &password = {});

// An archive checked and unpacked beside the database it is to replace.
//
// The archive must hold exactly one member, a plain file named as
// backupMemberName() without any folder; links, folders, encrypted members,
// members whose checksum or size does not match, members larger than the
// free disk space or than any database this program writes (an archive
// bomb) are refused. The member is unpacked into a temporary file in the
// database's folder, readable by its owner only, opened with `password` and
// checked to be a database of this system (every table with its columns,
// every page intact). Any refusal throws mv::Error with the reason and leaves the
// database and its folder as they were. For a database on a server the
// member is unpacked into a temporary folder instead.
class RestoreCandidate {
public:
    RestoreCandidate(const QString &archivePath, const QString &databasePath, const QString &password);
    // Removes the unpacked file unless it was installed.
    ~RestoreCandidate();
    RestoreCandidate(const RestoreCandidate &) = delete;
    RestoreCandidate &operator=(const RestoreCandidate &) = delete;

    // Replaces the database by the unpacked file in one rename, keeping the
    // previous file as "<database>.bak" (its owner only may read either).
    // A write killed half-way is first rolled back into the previous file,
    // so that the ".bak" is whole and no journal of it meets the new file.
    // The caller has closed its own connection; the database lock is taken
    // for the replacement, and a database another program holds is refused
    // with nothing changed. Unpacked files of restores killed earlier are
    // removed.
    // On a server the tables of the schema are replaced by those of the
    // unpacked file in one transaction: all of them, or on any error none.
    void install();

    const QString &unpackedPath() const { return unpacked_; }

private:
    void installOnServer();

    QString databasePath_;
    QString password_;
    std::unique_ptr<QTemporaryDir> workFolder_; // a server database's unpacked file
    std::unique_ptr<HeldFile> file_;            // the unpacked file, held while it is ours
    QString unpacked_;
    bool installed_ = false;
};

} // namespace mv
