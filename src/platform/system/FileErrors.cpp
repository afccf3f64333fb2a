/*
 * Turns operating-system error numbers and file states into short Russian reasons for messages
 * shown to users, and builds FileError around them. fileErrorText maps codes from file operations,
 * with several codes sharing one phrase, while fileReadProblem inspects the path itself after a
 * read has failed.
 */
#include "platform/system/FileErrors.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace mv {

QString fileErrorText(int error) {
    switch (error) {
    case ENOSPC:
        return u"на диске не осталось места"_s;
    case EDQUOT:
        return u"исчерпана дисковая квота пользователя"_s;
    case EFBIG:
        return u"файл превысил допустимый размер"_s;
    case EROFS:
        return u"диск доступен только для чтения"_s;
    case EACCES:
    case EPERM:
        return u"нет прав на запись"_s;
    case ENOENT:
        return u"папки нет"_s;
    case ENOTDIR:
        return u"в пути вместо папки файл"_s;
    case EISDIR:
        return u"под этим именем папка"_s;
    case ENAMETOOLONG:
        return u"слишком длинное имя файла"_s;
    case EIO:
        return u"ошибка ввода-вывода: диск неисправен или извлечён"_s;
    case EMFILE:
    case ENFILE:
        return u"открыто слишком много файлов"_s;
    case ENOMEM:
        return u"не хватает памяти"_s;
    case EBUSY:
    case ETXTBSY:
        return u"файл занят другой программой"_s;
    case EXDEV:
        return u"файл на другом диске"_s;
    default:
        // Codes not listed above still get a message, a generic phrase carrying the number itself.
        return u"системная ошибка %1"_s.arg(error);
    }
}

QString fileReadProblem(const QString &path) {
    const QFileInfo info(path);
    // A missing file is told apart from a missing folder; an existing, readable file that still
    // failed falls through to a general read error.
    if (!info.exists())
        return info.absoluteDir().exists() ? u"файла нет"_s : u"папки нет"_s;
    if (info.isDir())
        return fileErrorText(EISDIR);
    if (!info.isReadable())
        return u"нет прав на чтение"_s;
    return u"ошибка чтения: диск неисправен или извлечён"_s;
}

bool isNoSpaceError(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

FileError::FileError(const QString &userMessage, int systemError, const QString &detail)
    : Error(userMessage, detail), systemError_(systemError) {}

} // namespace mv
