#pragma once

#include "platform/values/Money.h"

#include <QString>

namespace mv {

// A money amount in Russian words for the print-outs: the roubles in words,
// then the kopecks as two digits and the kopeck noun, e.g.
// "Одна тысяча двести тридцать четыре рубля 56 копеек". Digits beyond the
// kopecks are dropped, not rounded. Amounts up to 999 999 999 999.9999 in
// either sign are written (a negative one as "Минус ..." unless it shows as
// zero); anything larger throws mv::Error.
QString SumToWords(Money amount);

} // namespace mv
