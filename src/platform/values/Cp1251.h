#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The single-byte Cyrillic code page of files exchanged with other
// programs (Windows-1251), by a table of its own: the result does not depend
// on which converters the Qt build carries, and a character the code page
// cannot hold is reported, never replaced by "?".
namespace mv::cp1251 {

// The position in `text` of the first character the code page cannot hold
// (a surrogate pair counts at its first half); -1 when every one fits.
qsizetype firstUnencodable(QStringView text);

// The bytes of `text`; nullopt when a character does not fit.
std::optional<QByteArray> encode(QStringView text);

// Appends the bytes of `text` to `out`; false (and `out` left with a part
// of them) when a character does not fit.
bool appendEncoded(QStringView text, QByteArray &out);

// The text of `bytes`; the one byte the code page leaves undefined (0x98)
// reads as U+FFFD.
QString decode(QByteArrayView bytes);

} // namespace mv::cp1251
