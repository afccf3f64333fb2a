#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mv::test {

// Leaves the encrypted database at `path` as a writer killed with SIGKILL in
// the middle of `sql` leaves it: the statement has run in an open transaction
// with a cache too small to hold its pages, so part of them are written into
// the file and their old images sit in a hot journal beside it.
void killWriteHalfWay(const QString &path, const QString &password, const QByteArray &sql);

// Starts `program` with `arguments` and kills it with SIGKILL as soon as a
// file whose name matches the wildcard `pattern` appears in `folder`. False
// when the program ended first or the file never came.
bool killWhenFileAppears(const QString &program, const QStringList &arguments, const QString &folder,
                         const QString &pattern);

} // namespace mv::test
