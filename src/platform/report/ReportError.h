#pragma once

#include <QString>

#include <stdexcept>

namespace mv::report {

// Raised for a template that cannot be read, an expression that cannot be
// evaluated or an output that cannot be written; what() is UTF-8 of a
// message a user can read, naming the file or the expression.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace mv::report
