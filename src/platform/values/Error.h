#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace mv {

// The base of every error a user may be shown. It carries two texts: the
// message for the user, in Russian, and the technical detail (an engine's
// own text, an English message of a file format, a path), which is for logs
// and may be empty. `what()` is UTF-8 of both, for logs and test output.
//
// A window never catches the kinds one by one: it runs its handler through
// guarded() (platform/ui/Guarded.h), which shows userMessage().
class Error : public std::runtime_error {
public:
    explicit Error(const QString &userMessage, const QString &detail = {});

    const QString &userMessage() const { return userMessage_; }
    const QString &detail() const { return detail_; }
    // The message for the user; kept under this name for the callers that
    // pass the text on (error messages of the command-line tool, rewrapping).
    const QString &message() const { return userMessage_; }

private:
    QString userMessage_;
    QString detail_;
};

// An amount that does not fit the range of Money, or an amount divided by
// zero. The detail is the arithmetic's own text.
class MoneyError : public Error {
public:
    enum class Kind { OutOfRange, DivisionByZero };
    explicit MoneyError(Kind kind);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// The text a user is shown for `error`: the Russian message of an Error;
// for anything else (a fault of the program, not of the data) a general
// Russian message, and the exception's own text goes to the log.
QString userMessageOf(const std::exception &error);

} // namespace mv
