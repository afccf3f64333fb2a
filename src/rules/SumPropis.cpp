#include "rules/SumPropis.h"

#include <QStringList>

#include <array>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Index 0 is unused in every table so that a digit indexes its own word.
const std::array<QString, 20> &units() {
    static const std::array<QString, 20> words = {
        QString(),       u"один"_s,        u"два"_s,        u"три"_s,          u"четыре"_s,
        u"пять"_s,       u"шесть"_s,       u"семь"_s,       u"восемь"_s,       u"девять"_s,
        u"десять"_s,     u"одиннадцать"_s, u"двенадцать"_s, u"тринадцать"_s,   u"четырнадцать"_s,
        u"пятнадцать"_s, u"шестнадцать"_s, u"семнадцать"_s, u"восемнадцать"_s, u"девятнадцать"_s,
    };
    return words;
}

const std::array<QString, 10> &tens() {
    static const std::array<QString, 10> words = {
        QString(),      QString(),       u"двадцать"_s,  u"тридцать"_s,    u"сорок"_s,
        u"пятьдесят"_s, u"шестьдесят"_s, u"семьдесят"_s, u"восемьдесят"_s, u"девяносто"_s,
    };
    return words;
}

const std::array<QString, 10> &hundreds() {
    static const std::array<QString, 10> words = {
        QString(),    u"сто"_s,      u"двести"_s,  u"триста"_s,    u"четыреста"_s,
        u"пятьсот"_s, u"шестьсот"_s, u"семьсот"_s, u"восемьсот"_s, u"девятьсот"_s,
    };
    return words;
}

struct NounForms {
    QString one;  // 1, 21, 31, ...
    QString few;  // 2-4, 22-24, ...
    QString many; // 0, 5-20, ...
};

// One group of three digits with its noun (milliards, millions or
// thousands). A group of 000 writes nothing; teens take the many-form.
void appendGroup(QStringList &words, int group, const NounForms &noun, bool feminine) {
    const int h = group / 100;
    const int d = group / 10 % 10;
    const int u = group % 10;
    if (h > 0)
        words << hundreds()[h];
    if (d > 1)
        words << tens()[d];
    const int last = d == 1 ? 10 + u : u;
    if (last == 0) {
        if (h > 0 || d > 0)
            words << noun.many;
    } else if (last == 1) {
        words << (feminine ? u"одна"_s : units()[1]) << noun.one;
    } else if (last <= 4) {
        words << (feminine && last == 2 ? u"две"_s : units()[last]) << noun.few;
    } else {
        words << units()[last] << noun.many;
    }
}

QString kopeckNoun(int k) {
    const int last = k % 10;
    const bool teen = k % 100 >= 11 && k % 100 <= 14;
    if (last == 1 && !teen)
        return u"копейка"_s;
    if (last >= 2 && last <= 4 && !teen)
        return u"копейки"_s;
    return u"копеек"_s;
}

// Words of a non-negative amount below a trillion, first letter not yet
// adjusted (it is upper case only for "Ноль").
QString wordsOf(std::int64_t roubles, int kopecks) {
    QStringList words;
    if (roubles == 0) {
        words << u"Ноль"_s;
    } else {
        appendGroup(words, static_cast<int>(roubles / 1'000'000'000 % 1000),
                    {u"миллиард"_s, u"миллиарда"_s, u"миллиардов"_s}, false);
        appendGroup(words, static_cast<int>(roubles / 1'000'000 % 1000),
                    {u"миллион"_s, u"миллиона"_s, u"миллионов"_s}, false);
        appendGroup(words, static_cast<int>(roubles / 1000 % 1000), {u"тысяча"_s, u"тысячи"_s, u"тысяч"_s},
                    true);
        const int group = static_cast<int>(roubles % 1000);
        const int h = group / 100;
        const int d = group / 10 % 10;
        if (h > 0)
            words << hundreds()[h];
        if (d > 1)
            words << tens()[d];
    }
    // The rouble noun agrees with the last one or two digits; the units
    // word goes with it.
    const int group = static_cast<int>(roubles % 1000);
    const int d = group / 10 % 10;
    const int u = d == 1 ? 10 + group % 10 : group % 10;
    if (u == 0)
        words << u"рублей"_s;
    else if (u == 1)
        words << units()[1] << u"рубль"_s;
    else if (u <= 4)
        words << units()[u] << u"рубля"_s;
    else
        words << units()[u] << u"рублей"_s;

    words << u"%1 %2"_s.arg(kopecks, 2, 10, QLatin1Char('0')).arg(kopeckNoun(kopecks));
    return words.join(QLatin1Char(' '));
}

} // namespace

QString SumToWords(Money amount) {
    constexpr std::int64_t Limit = 1'000'000'000'000 * Money::Scale; // one trillion, exclusive
    const std::int64_t raw = amount.raw();
    if (raw >= Limit || raw <= -Limit)
        throw Error(
            u"Сумма %1 слишком велика для записи прописью: наибольшая сумма 999 999 999 999,9999."_s.arg(
                amount.toString(4, QLatin1Char(','))));

    const std::int64_t magnitude = raw < 0 ? -raw : raw;
    const std::int64_t roubles = magnitude / Money::Scale;
    // Kopecks are cut, not rounded: 10.999 is written with 99 kopecks.
    const int kopecks = static_cast<int>(magnitude % Money::Scale / 100);
    QString text = wordsOf(roubles, kopecks);

    // A negative amount that shows as zero after the cut is written as zero.
    if (raw < 0 && (roubles > 0 || kopecks > 0)) {
        text[0] = text[0].toLower();
        return u"Минус "_s + text;
    }
    text[0] = text[0].toUpper();
    return text;
}

} // namespace mv
