/*
 * Entry point and smaller commands of morvalis-tool. runToolCommand strips a leading --verbose,
 * dispatches on the first argument to a command function with the rest, and turns any
 * std::exception into a message and exit code 1. Commands return 0 on success, 2 for usage errors
 * and 1 for failures. The file also holds words, date-words, sql, compact and render, and the
 * parameter parsers that sql uses to turn command-line text into Values.
 */
#include "tool/ToolCommands.h"

#include "tool/BackupCommands.h"
#include "tool/DatabaseCommands.h"
#include "tool/OutputCommands.h"
#include "tool/ReportingFileCommand.h"
#include "tool/TemplateCommands.h"
#include "tool/ToolDataFolder.h"

#include "compactor/Compactor.h"
#include "database/NewDatabase.h"
#include "password/DatabasePassword.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/TemplateFile.h"
#include "platform/storage/CareLock.h"
#include "platform/storage/Database.h"
#include "platform/storage/DatabaseLock.h"
#include "platform/storage/PostgresDatabase.h"
#include "platform/values/Error.h"
#include "platform/values/Value.h"
#include "rules/DateWords.h"
#include "rules/SumPropis.h"
#include "schema/Schema.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <exception>
#include <optional>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString Usage =
    uR"(Использование (--verbose перед командой добавляет к сообщению об ошибке подробности):
  morvalis-tool words СУММА
  morvalis-tool date-words ДД.ММ.ГГГГ
  morvalis-tool create-db ФАЙЛ|postgresql://... [--schema 2.5|3.1|3.2|current]
  morvalis-tool upgrade ФАЙЛ|postgresql://...
  morvalis-tool copy ИСТОЧНИК НАЗНАЧЕНИЕ
  morvalis-tool sql ФАЙЛ|postgresql://... "ОПЕРАТОР" [ИМЯ=ЗНАЧЕНИЕ | ИМЯ:text|int|money|date=ЗНАЧЕНИЕ ...]
  morvalis-tool compact ФАЙЛ
  morvalis-tool install-templates ПАПКА [ПАПКА_ШАБЛОНОВ_ПРОГРАММЫ]
  morvalis-tool data-folder
  morvalis-tool backup ФАЙЛ АРХИВ.zip
  morvalis-tool restore АРХИВ.zip ФАЙЛ
  morvalis-tool render ШАБЛОН.rkt --out ФАЙЛ.pdf [--var ИМЯ=ТЕКСТ ...] [--date ИМЯ=ДД.ММ.ГГГГ ...] [--int ИМЯ=ЧИСЛО ...]
  morvalis-tool report spisok|usage|act|journal|accounting ФАЙЛ|postgresql://... --from ДД.ММ.ГГГГ --to ДД.ММ.ГГГГ [--act НОМЕР] [--data ПАПКА] --out ФАЙЛ.pdf|.html|.xlsx
  morvalis-tool reporting-file ФАЙЛ|postgresql://... --from ДД.ММ.ГГГГ --to ДД.ММ.ГГГГ --number НОМЕР [--data ПАПКА] --out ПАПКА
)"_s;

// Every usage-error path here returns this value, 2.
int usage(QTextStream &err) {
    err << Usage;
    return 2;
}

// Keeps one row on one line: tabs, line breaks and backslashes are escaped.
QString escapeCell(QString text) {
    // Backslashes are doubled first; if they were doubled later, the backslashes added for tabs
    // and breaks would be doubled too. Example: the cell a, TAB, b prints as a\tb, while the
    // literal text a\tb prints as a\\tb, so the two stay distinct.
    text.replace(u'\\', u"\\\\"_s);
    text.replace(u'\t', u"\\t"_s);
    text.replace(u'\n', u"\\n"_s);
    text.replace(u'\r', u"\\r"_s);
    return text;
}

int wordsCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    if (args.size() != 1)
        return usage(err);
    // Text that Money::parse rejects ends with code 1, not the usage code 2.
    const std::optional<Money> amount = Money::parse(args.front());
    if (!amount) {
        err << u"Не число: %1\n"_s.arg(args.front());
        return 1;
    }
    out << SumToWords(*amount) << u'\n';
    return 0;
}

int dateWordsCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    if (args.size() != 1)
        return usage(err);
    // The format is strict dd.MM.yyyy. An impossible date such as 31.02.2024 is invalid and gives
    // code 1.
    const QDate date = QDate::fromString(args.front(), u"dd.MM.yyyy"_s);
    if (!date.isValid()) {
        err << u"Не дата в виде ДД.ММ.ГГГГ: %1\n"_s.arg(args.front());
        return 1;
    }
    out << DateInWords(date) << u'\n';
    return 0;
}

// args[0] is the target, args[1] the statement, and the rest are parameters. All parameters are
// parsed before the database is opened, so a bad parameter never opens a connection.
int sqlCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    if (args.size() < 2)
        return usage(err);
    Params params;
    for (qsizetype i = 2; i < args.size(); ++i) {
        // eq <= 0 rejects both a missing '=' and an empty name such as "=5".
        const qsizetype eq = args[i].indexOf(u'=');
        if (eq <= 0) {
            err << u"Параметр не в виде ИМЯ=ЗНАЧЕНИЕ или ИМЯ:ТИП=ЗНАЧЕНИЕ: %1\n"_s.arg(args[i]);
            return 2;
        }
        QString name = args[i].left(eq);
        const QString text = args[i].mid(eq + 1);
        // Without a colon, toolParameterValue guesses the type. With one, as in n:int=7, the text
        // after the colon names the type.
        const qsizetype colon = name.indexOf(u':');
        if (colon < 0) {
            params.emplace_back(name, toolParameterValue(text));
            continue;
        }
        const QString type = name.mid(colon + 1);
        name.truncate(colon);
        const std::optional<Value> value = typedToolParameterValue(type, text);
        // n:int=abc, :int=7 and n:float=1 all end here with code 2.
        if (name.isEmpty() || !value) {
            err << u"Параметр %1: тип «%2» не известен или значение ему не соответствует (типы: text, int, "
                   u"money, date ДД.ММ.ГГГГ)\n"_s.arg(args[i], type);
            return 2;
        }
        params.emplace_back(name, *value);
    }
    const QString &statement = args[1];
    const std::unique_ptr<Database> db = openDatabase(args[0], databasePassword(), OpenMode::OpenExisting);
    db->setNames(schemaNames());
    // What the statement does decides, as the engine prepares it, not its
    // first word ("WITH ... DELETE" writes). A statement that writes takes
    // the program's own lock on a database file, so it never changes a
    // database under a running Morvalis or a compaction; a query reads
    // alongside.
    const StatementNature nature = db->describe(statement, params);
    // The optional keeps the file lock until the function returns, covering execute or query.
    std::optional<DatabaseLock> lock;
    if (nature.writes)
        lockForChange(args[0], lock);
    // Statements that return no rows run through execute and report the affected count. Others
    // print a header of column names, then one tab-separated line per row.
    if (!nature.returnsRows) {
        const std::int64_t affected = db->execute(statement, params);
        out << u"Изменено строк: %1\n"_s.arg(affected);
        return 0;
    }
    const ResultSet result = db->query(statement, params);
    QStringList cells;
    for (const ColumnDef &column : result.columns)
        cells << column.name;
    out << cells.join(u'\t') << u'\n';
    for (const std::vector<Value> &row : result.rows) {
        cells.clear();
        for (const Value &value : row)
            cells << escapeCell(value.toString());
        out << cells.join(u'\t') << u'\n';
    }
    return 0;
}

// The compactor's work on a database file; a failure is an error code.
int compactCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    if (args.size() != 1)
        return usage(err);
    // A server target is compacted by the server itself. A file goes to compactDatabaseFile.
    if (isServerTarget(args.front())) {
        // A server database: the server reclaims the space itself.
        const std::unique_ptr<Database> db = openDatabase(args.front(), QString(), OpenMode::OpenExisting);
        db->setNames(schemaNames());
        auto *server = dynamic_cast<PostgresDatabase *>(db.get());
        // The CareLock is taken before vacuumAnalyze and held until return.
        const CareLock care(*db, CareOperation::Compaction);
        // If the opened database is not a PostgresDatabase, no vacuum runs and zero tables are
        // reported.
        const std::vector<QString> tables =
            server != nullptr ? server->vacuumAnalyze() : std::vector<QString>{};
        out << u"Сжатие данных выполнено на сервере базы данных, таблиц: %1\n"_s.arg(tables.size());
        return 0;
    }
    const CompactResult result = compactDatabaseFile(args.front(), databasePassword());
    out << u"База данных сжата: %1 (было %2 байт, стало %3 байт)\n"_s.arg(result.path)
               .arg(result.sizeBefore)
               .arg(result.sizeAfter);
    return 0;
}

// Prepares a template with the variables given on the command line and
// writes it as PDF, the way the preview exports it.
int renderCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    // Options may surround one positional template path. --out, --var, --date and --int each take
    // the next argument. A second positional or an unknown option prints usage.
    QString templatePath;
    QString outPath;
    report::Report report;
    std::vector<std::pair<QString, Value>> variables;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == u"--out" || arg == u"--var" || arg == u"--date" || arg == u"--int") {
            if (i + 1 >= args.size())
                return usage(err);
            const QString &param = args[++i];
            if (arg == u"--out") {
                outPath = param;
                continue;
            }
            // eq <= 0 rejects a missing '=' and an empty name alike.
            const qsizetype eq = param.indexOf(u'=');
            if (eq <= 0) {
                err << u"Переменная не в виде ИМЯ=ЗНАЧЕНИЕ: %1\n"_s.arg(param);
                return 2;
            }
            const QString name = param.left(eq);
            const QString text = param.mid(eq + 1);
            if (arg == u"--var") {
                variables.emplace_back(name, Value(text));
            } else if (arg == u"--date") {
                const QDate date = QDate::fromString(text, u"dd.MM.yyyy"_s);
                if (!date.isValid()) {
                    err << u"Не дата в виде ДД.ММ.ГГГГ: %1\n"_s.arg(param);
                    return 2;
                }
                variables.emplace_back(name, Value(date));
            } else {
                bool ok = false;
                // toLongLong accepts "+5" or "-5" but refuses "1.5" or a value beyond qlonglong.
                const qlonglong n = text.toLongLong(&ok);
                if (!ok) {
                    err << u"Не целое число: %1\n"_s.arg(param);
                    return 2;
                }
                variables.emplace_back(name, Value(std::int64_t{n}));
            }
        } else if (templatePath.isEmpty() && !arg.startsWith(u"--")) {
            templatePath = arg;
        } else {
            return usage(err);
        }
    }
    if (templatePath.isEmpty() || outPath.isEmpty())
        return usage(err);
    // A missing template file is a failure with code 1, not a usage error.
    if (!QFileInfo(templatePath).isFile()) {
        err << u"Нет файла шаблона: %1\n"_s.arg(templatePath);
        return 1;
    }
    report.loadTemplate(templatePath);
    // Variables are collected during parsing and set only after the template is loaded, in
    // command-line order.
    for (const auto &[name, value] : variables)
        report.setVariable(name, value);
    const report::PreparedReport prepared = report.prepare();
    report::exportPdf(prepared, outPath);
    out << u"Записан файл: %1 (страниц: %2)\n"_s.arg(outPath).arg(prepared.pages.size());
    return 0;
}

} // namespace

// Guesses the type from the text's shape, in the order date, integer, decimal, else text. Example:
// 05.03.2024 becomes a date, -12 an integer and 12.50 Money. 31.02.2024, or an integer too long
// for qlonglong, matches no later pattern and stays text.
Value toolParameterValue(const QString &text) {
    // The static patterns are built once and reused on every call.
    static const QRegularExpression date(uR"(^\d{2}\.\d{2}\.\d{4}$)"_s);
    static const QRegularExpression integer(uR"(^[+-]?\d+$)"_s);
    static const QRegularExpression decimal(uR"(^[+-]?\d+\.\d+$)"_s);
    if (date.match(text).hasMatch()) {
        const QDate d = QDate::fromString(text, u"dd.MM.yyyy"_s);
        if (d.isValid())
            return Value(d);
    }
    if (integer.match(text).hasMatch()) {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (ok)
            return Value(std::int64_t{n});
    }
    if (decimal.match(text).hasMatch()) {
        if (const std::optional<Money> m = Money::parse(text))
            return Value(*m);
    }
    return Value(text);
}

// True only for render and report, the two commands here that prepare and export reports.
bool toolCommandPaints(const QString &command) {
    return command == u"render" || command == u"report";
}

// Type names compare case-insensitively, so INT matches int. An unknown type, or text that does
// not fit the type, gives nullopt.
std::optional<Value> typedToolParameterValue(const QString &type, const QString &text) {
    if (type.compare(u"text"_s, Qt::CaseInsensitive) == 0)
        return Value(text);
    if (type.compare(u"int"_s, Qt::CaseInsensitive) == 0) {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        return ok ? std::optional<Value>(Value(std::int64_t{n})) : std::nullopt;
    }
    if (type.compare(u"money"_s, Qt::CaseInsensitive) == 0) {
        const std::optional<Money> m = Money::parse(text);
        return m ? std::optional<Value>(Value(*m)) : std::nullopt;
    }
    if (type.compare(u"date"_s, Qt::CaseInsensitive) == 0) {
        const QDate d = QDate::fromString(text, u"dd.MM.yyyy"_s);
        return d.isValid() ? std::optional<Value>(Value(d)) : std::nullopt;
    }
    return std::nullopt;
}

int runToolCommand(const QStringList &arguments, QTextStream &out, QTextStream &err) {
    QStringList args = arguments;
    // Only the very first argument counts as --verbose. Anywhere else it reaches the command as an
    // ordinary argument.
    const bool verbose = !args.isEmpty() && args.front() == u"--verbose";
    if (verbose)
        args.removeFirst();
    if (args.isEmpty())
        return usage(err);
    const QString &command = args.front();
    const QStringList rest = args.mid(1);
    try {
        if (command == u"words")
            return wordsCommand(rest, out, err);
        if (command == u"date-words")
            return dateWordsCommand(rest, out, err);
        if (command == u"create-db")
            return createDbCommand(rest, out, err);
        if (command == u"upgrade")
            return upgradeCommand(rest, out, err);
        if (command == u"copy")
            return copyCommand(rest, out, err);
        if (command == u"sql")
            return sqlCommand(rest, out, err);
        if (command == u"compact")
            return compactCommand(rest, out, err);
        if (command == u"render")
            return renderCommand(rest, out, err);
        if (command == u"report")
            return reportCommand(rest, out, err);
        if (command == u"reporting-file")
            return reportingFileCommand(rest, out, err);
        if (command == u"install-templates")
            return installTemplatesCommand(rest, out, err);
        if (command == u"data-folder")
            return dataFolderCommand(rest, out, err);
        if (command == u"backup")
            return backupCommand(rest, out, err);
        if (command == u"restore")
            return restoreCommand(rest, out, err);
    } catch (const std::exception &e) {
        // The message is for the administrator, in Russian; the technical
        // detail (an engine's or a library's own words) only on request.
        const auto *ours = dynamic_cast<const Error *>(&e);
        // An Error shows its userMessage; any other exception shows only a generic message, with
        // e.what() as the detail under --verbose.
        err << (ours ? ours->userMessage() : u"Внутренняя ошибка программы: действие не выполнено."_s)
            << u'\n';
        if (verbose) {
            const QString detail = ours ? ours->detail() : QString::fromLocal8Bit(e.what());
            if (!detail.isEmpty())
                err << u"Подробности: "_s << detail << u'\n';
        }
        return 1;
    }
    // An unknown command name falls through to usage with code 2.
    return usage(err);
}

} // namespace mv
