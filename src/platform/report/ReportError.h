#pragma once

#include "platform/values/Error.h"

#include <QString>

#include <stdexcept>

namespace mv::report {

// Raised for a template that cannot be read, an expression that cannot be
// evaluated or an output that cannot be written; message() is a text a
// user can read, naming the file or the expression.
class ReportError : public Error {
public:
    explicit ReportError(const QString &message, const QString &detail = {}) : Error(message, detail) {}
};

} // namespace mv::report
