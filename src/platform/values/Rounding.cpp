#include "platform/values/Rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace mv {

double roundHalfEven(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    decimals = std::clamp(decimals, 0, 30);
    // The shortest decimal that reads back as `value`, in fixed notation:
    // at most 309 integer digits, or 324 decimals for the smallest values.
    char text[400];
    const auto written = std::to_chars(text + 1, text + sizeof text, value, std::chars_format::fixed);
    if (written.ec != std::errc())
        return value;
    char *const begin = text + 1;
    char *const end = written.ptr;
    char *const point = std::find(begin, end, '.');
    if (end - point - 1 <= decimals)
        return value;                       // nothing to drop
    char *const cut = point + 1 + decimals; // first dropped digit
    const bool tail = std::any_of(cut + 1, end, [](char c) { return c != '0'; });
    char *const last = decimals > 0 ? cut - 1 : point - 1; // last kept digit
    const bool up = *cut > '5' || (*cut == '5' && (tail || (*last - '0') % 2 != 0));
    char *digitsBegin = begin + (*begin == '-' ? 1 : 0);
    char *keptEnd = decimals > 0 ? cut : point;
    if (up) {
        char *d = last;
        for (;; --d) {
            if (*d == '.')
                continue;
            if (d < digitsBegin || *d != '9')
                break;
            *d = '0';
        }
        if (d >= digitsBegin) {
            ++*d;
        } else { // carried out of the first digit: one more digit in front
            std::copy_backward(digitsBegin, keptEnd, keptEnd + 1);
            *digitsBegin = '1';
            ++keptEnd;
        }
    }
    double result = 0;
    std::from_chars(begin, keptEnd, result);
    return result;
}

} // namespace mv
