/*
 * Counts elapsed time and converts colours between QColor and the packed integer stored in
 * Data.ini.
 */
#include "shell/ZastavRules.h"

using namespace Qt::StringLiterals;

namespace mv {

// Seconds carry into minutes at 60 and minutes into hours at 60; hours are never reset.
void ElapsedCounter::tick() {
    ++seconds;
    if (seconds == 60) {
        ++minutes;
        seconds = 0;
        if (minutes == 60) {
            ++hours;
            minutes = 0;
        }
    }
}

QString ElapsedCounter::text() const {
    const auto part = [](int n) {
        return n <= 9 ? u"0"_s + QString::number(n) : QString::number(n);
    };
    return part(hours) + u':' + part(minutes) + u':' + part(seconds);
}

QColor colourFromReference(int reference) {
    // Read as unsigned so a negative value shifts without sign bits; red is the low byte.
    const auto bits = static_cast<unsigned int>(reference);
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

int colourReference(const QColor &colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

} // namespace mv
