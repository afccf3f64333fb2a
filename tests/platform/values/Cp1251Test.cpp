// The Cyrillic single-byte code page: every byte reads back as itself, the
// known letters and signs land on their bytes, and a character the code page
// lacks is reported with its position instead of becoming "?".

#include "platform/values/Cp1251.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

TEST(Cp1251, EveryDefinedByteReadsBackAsItself) {
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98)
            continue;
        const QByteArray byte(1, static_cast<char>(b));
        const QString text = cp1251::decode(byte);
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(cp1251::encode(text), std::optional<QByteArray>(byte)) << b;
    }
    EXPECT_EQ(cp1251::decode("\x98"), QString(QChar(0xFFFD)));
    EXPECT_EQ(cp1251::encode(QString(QChar(0xFFFD))), std::nullopt);
}

TEST(Cp1251, PutsLettersAndSignsOnTheirBytes) {
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {u"АЯаяЁё"_s, "\xC0\xDF\xE0\xFF\xA8\xB8"},
        {u"№«»—–…€"_s, "\xB9\xAB\xBB\x97\x96\x85\x88"},
        {u"ЎўІіЇїЄєҐґ"_s, "\xA1\xA2\xB2\xB3\xAF\xBF\xAA\xBA\xA5\xB4"},
        {u"A-z 0/9=\r\n"_s, "A-z 0/9=\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cp1251::encode(c.text), std::optional<QByteArray>(c.bytes)) << c.text.toStdString();
}

TEST(Cp1251, ReportsTheFirstCharacterItCannotHold) {
    const struct {
        QString text;
        qsizetype position;
    } cases[] = {
        {u"Иванов"_s, -1}, {u"Renée"_s, 3}, {u"Zoë"_s, 2},
        {u"ok 😀"_s, 3},    {u"日本"_s, 0},  {u"a"_s + QChar(0x0098), 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(cp1251::firstUnencodable(c.text), c.position) << c.text.toStdString();
        EXPECT_EQ(cp1251::encode(c.text).has_value(), c.position < 0) << c.text.toStdString();
    }
}

} // namespace
} // namespace mv
