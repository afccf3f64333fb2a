#include "database/DataFolder.h"

#include "database/DMAuto.h"
#include "database/NewDatabase.h"
#include "platform/report/TemplateFile.h"
#include "platform/system/FolderSync.h"
#include "platform/system/IniFile.h"
#include "printing/DefaultTemplates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>

// The installation's data directory relative to its program directory
// ("../share" for bin/ and share/ under one prefix); set by the build.
#ifndef MORVALIS_DATADIR_FROM_BINDIR
#define MORVALIS_DATADIR_FROM_BINDIR "../share"
#endif

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString PerUserDatabaseName = u"Morvalis.mde"_s;

InOutError notWritable(const QString &folder, const QString &reason) {
    return InOutError(
        u"Папка данных «%1» недоступна для записи: %2"_s.arg(QDir::toNativeSeparators(folder), reason));
}

// A new database is made under a name of its own and renamed into place only
// when it is whole, so a start killed half-way leaves no broken database
// behind, and of two starts at once the second takes the first one's file.
// The name carries the maker's process number, so that what a killed start
// left can be told from what a running one is making.
QString temporaryDatabaseName() {
    return u"%1.%2.%3.new"_s.arg(PerUserDatabaseName)
        .arg(QCoreApplication::applicationPid())
        .arg(qulonglong{QRandomGenerator::global()->generate()}, 8, 16, QLatin1Char('0'));
}

bool processIsGone(qint64 pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void removeWhatKilledStartsLeft(const QDir &folder) {
    static const QRegularExpression leftover(
        uR"(^%1\.(\d+)\.[0-9a-f]+\.new(-journal)?$)"_s.arg(QRegularExpression::escape(PerUserDatabaseName)));
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = leftover.match(name);
        if (match.hasMatch() && processIsGone(match.captured(1).toLongLong()))
            QFile::remove(folder.filePath(name));
    }
}

void createFirstDatabase(const QString &folder, const std::function<QString()> &password) {
    const QDir dir(folder);
    removeWhatKilledStartsLeft(dir);
    const QString target = dir.filePath(PerUserDatabaseName);
    const QString temporary = dir.filePath(temporaryDatabaseName());
    const QString key = password();
    try {
        createNewDatabase(temporary, key).reset();
    } catch (const Error &e) {
        QFile::remove(temporary);
        QFile::remove(temporary + u"-journal"_s);
        throw notWritable(folder, e.userMessage());
    }
    // Never over a database another start put there meanwhile. The rename
    // must reach the disk with the file, or a power cut could leave the
    // folder without the database it was promised.
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        if (!QFileInfo(target).isFile())
            throw notWritable(
                folder, u"не удалось переименовать новую базу данных в «%1»"_s.arg(PerUserDatabaseName));
        return;
    }
    syncFolder(folder);
}

void makePerUserFolder(const QString &folder) {
    if (QFileInfo(folder).isDir())
        return;
    const QFileInfo info(folder);
    const QString parent = info.absolutePath();
    // What the user's data is: for the user's eyes only.
    if (!QDir().mkpath(parent) ||
        (!QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
         !QFileInfo(folder).isDir()))
        throw InOutError(u"Не удалось создать папку данных «%1». Проверьте права на папку «%2» или укажите "
                         u"другое место в переменной окружения XDG_DATA_HOME."_s.arg(
                             QDir::toNativeSeparators(folder), QDir::toNativeSeparators(parent)));
}

} // namespace

DataFolderPlaces installedDataFolderPlaces(const QString &programDir) {
    DataFolderPlaces places;
    places.programDir = programDir;
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules ask.
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        dataHome = QDir(QDir::homePath()).filePath(u".local/share"_s);
    places.perUserDir = QDir(dataHome).filePath(u"morvalis"_s);
    places.templatesDir = QDir::cleanPath(
        QDir(programDir).filePath(QStringLiteral(MORVALIS_DATADIR_FROM_BINDIR) + u"/morvalis/templates"_s));
    return places;
}

QString portableDataFolder(const QString &programDir) {
    return QDir(programDir).filePath(u"Data"_s);
}

QString chosenDataFolder(const DataFolderPlaces &places) {
    QString portable = portableDataFolder(places.programDir);
    if (places.perUserDir.isEmpty() || QFileInfo(portable).isDir())
        return portable;
    return places.perUserDir;
}

QString prepareDataFolder(const DataFolderPlaces &places, const std::function<QString()> &password) {
    const QString folder = chosenDataFolder(places);
    if (folder != places.perUserDir) {
        if (!QFileInfo(places.programDir).isDir())
            throw InOutError(u"Ошибка ввода-вывода: нет папки программы «%1»"_s.arg(
                QDir::toNativeSeparators(places.programDir)));
        if (!QFileInfo(folder).isDir())
            throw InOutError(u"Ошибка ввода-вывода: нет папки данных «%1»"_s.arg(
                QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath())));
        return QFileInfo(folder).canonicalFilePath();
    }

    makePerUserFolder(folder);
    // A database named in Data.ini (a file elsewhere, a server) is the one
    // the user chose: a fresh file here would hide it.
    const QString named =
        IniFile(QDir(folder).filePath(u"Data.ini"_s)).readString(u"path"_s, u"baza"_s, QString());
    const bool hasDatabase = QFileInfo(report::resolveFileIgnoringCase(folder, PerUserDatabaseName)).isFile();
    if (!hasDatabase && named.trimmed().isEmpty())
        createFirstDatabase(folder, password);
    try {
        installDefaultTemplates(folder, places.templatesDir);
    } catch (const Error &e) {
        throw notWritable(folder, e.userMessage());
    }
    return QFileInfo(folder).canonicalFilePath();
}

} // namespace mv
