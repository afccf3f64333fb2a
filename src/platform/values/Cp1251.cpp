/*
 * Converts between text and Windows-1251 bytes by its own table: ASCII passes through, bytes
 * 0xC0..0xFF map in order to U+0410..U+044F, and 0x80..0xBF go through High. byteOf gives the byte
 * of one non-ASCII character, with 0 meaning none; appendEncoded stops at the first such
 * character, encode wraps it, and firstUnencodable only finds where it is.
 */
#include "platform/values/Cp1251.h"

#include <array>
#include <cstdint>

namespace mv::cp1251 {

namespace {

// The characters of the bytes 0x80..0xBF; 0xC0..0xFF are А..я in order.
constexpr std::array<char16_t, 64> High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

// The byte of `c`, or 0 when the code page has none (NUL itself is ASCII
// and handled before).
std::uint8_t byteOf(char16_t c) {
    // Arithmetic for the contiguous block, e.g. U+0411 gives 0xC0 + 1 = 0xC1.
    if (c >= 0x0410 && c <= 0x044F)
        return static_cast<std::uint8_t>(0xC0 + (c - 0x0410));
    // U+FFFD is in High for one byte, but it must report as unencodable, so it is refused before
    // the search.
    if (c == 0xFFFD)
        return 0;
    for (std::size_t i = 0; i < High.size(); ++i) {
        if (High[i] == c)
            return static_cast<std::uint8_t>(0x80 + i);
    }
    return 0;
}

} // namespace

qsizetype firstUnencodable(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Characters below 0x80 always fit; a surrogate half is in neither range nor High, so a
        // pair reports at its first half.
        if (c >= 0x80 && byteOf(c) == 0)
            return i;
    }
    return -1;
}

bool appendEncoded(QStringView text, QByteArray &out) {
    out.reserve(out.size() + text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80) {
            out.append(static_cast<char>(c));
            continue;
        }
        const std::uint8_t b = byteOf(c);
        if (b == 0)
            return false;
        out.append(static_cast<char>(b));
    }
    return true;
}

std::optional<QByteArray> encode(QStringView text) {
    QByteArray out;
    if (!appendEncoded(text, out))
        return std::nullopt;
    return out;
}

QString decode(QByteArrayView bytes) {
    QString out;
    out.resize(bytes.size());
    QChar *data = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (b < 0x80)
            data[i] = QChar(static_cast<char16_t>(b));
        else if (b >= 0xC0)
            data[i] = QChar(static_cast<char16_t>(0x0410 + (b - 0xC0)));
        else
            data[i] = QChar(High[b - 0x80]);
    }
    return out;
}

} // namespace mv::cp1251
