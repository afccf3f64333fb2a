#pragma once

#include "platform/values/Money.h"

#include <QString>

namespace mv::test {

// An amount written as in the tests' tables ("1234.5", "-0.0001"); the text
// must be a valid amount.
inline Money money(const char *text) {
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace mv::test
