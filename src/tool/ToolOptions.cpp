/*
 * Splits a command's arguments into positional ones and the values of listed options, and reads an
 * option as a DD.MM.YYYY date.
 */
#include "tool/ToolOptions.h"

using namespace Qt::StringLiterals;

namespace mv {

QDate ToolArguments::dateOption(const QString &name) const {
    return QDate::fromString(options.value(name), u"dd.MM.yyyy"_s);
}

std::optional<ToolArguments> parseToolArguments(const QStringList &args, const QStringList &valueOptions) {
    ToolArguments parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // A listed option takes the next argument as its value, whatever that argument looks like.
        // A repeated option keeps its last value, because QHash::insert replaces.
        if (valueOptions.contains(arg)) {
            if (i + 1 >= args.size())
                return std::nullopt;
            parsed.options.insert(arg, args[++i]);
        } else if (arg.startsWith(u"--")) {
            return std::nullopt;
        } else {
            parsed.positional << arg;
        }
    }
    return parsed;
}

} // namespace mv
