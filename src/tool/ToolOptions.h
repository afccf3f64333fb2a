#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace mv {

// A command's arguments: the positional ones in order and the value of each
// option given ("--from 01.03.2026").
struct ToolArguments {
    QStringList positional;
    QHash<QString, QString> options;

    QString option(const QString &name) const { return options.value(name); }
    // The option's value read as DD.MM.YYYY; invalid when missing or malformed.
    QDate dateOption(const QString &name) const;
};

// Splits `args` by the options that take a value (`valueOptions`, such as
// "--from"). Nothing for an option not listed or one without its value.
std::optional<ToolArguments> parseToolArguments(const QStringList &args, const QStringList &valueOptions);

} // namespace mv
