#pragma once

#include "platform/values/Error.h"

#include <QString>

namespace mv {

// What an operating-system error number means for a user reading, writing or
// creating a file, in Russian and without the system's own (English) words:
// "на диске не осталось места", "диск доступен только для чтения"...
QString fileErrorText(int error);

// Why the file at `path` cannot be read, in Russian, found by looking at it:
// "файла нет", "под этим именем папка", "нет прав на чтение"...
QString fileReadProblem(const QString &path);

// True for the errors that say the medium has no room left (a full disk, a
// used-up quota, a file-size limit).
bool isNoSpaceError(int error);

// A file that could not be created, written or put in place. The message
// names the file and the reason in Russian; systemError() is the error
// number (0 when the fault was found otherwise, such as a short file).
class FileError : public Error {
public:
    FileError(const QString &userMessage, int systemError, const QString &detail = {});
    int systemError() const { return systemError_; }
    bool noSpace() const { return isNoSpaceError(systemError_); }

private:
    int systemError_;
};

} // namespace mv
