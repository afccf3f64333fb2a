#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace mv::test {

// A version block: the magic line, the entries, the empty entry at the end.
QByteArray versionBlock(const QList<QByteArray> &entries,
                        const QByteArray &magic = QByteArrayLiteral("MORVALIS-VERSION-INFO 1"));

// A minimal 64-bit ELF file of this machine's byte order holding the given
// sections (name, content) and the section name table.
QByteArray elfFile(const QList<QPair<QByteArray, QByteArray>> &sections);

} // namespace mv::test
