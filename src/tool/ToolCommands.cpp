#include "tool/ToolCommands.h"

#include "database/DatabasePassword.h"
#include "database/NewDatabase.h"
#include "database/Schema.h"
#include "platform/data/Value.h"
#include "platform/storage/Database.h"
#include "printing/DateWords.h"
#include "printing/SumPropis.h"

#include <QRegularExpression>

#include <exception>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString Usage = uR"(Использование:
  morvalis-tool words СУММА
  morvalis-tool date-words ДД.ММ.ГГГГ
  morvalis-tool create-db ФАЙЛ|postgresql://...
  morvalis-tool sql ФАЙЛ|postgresql://... "ОПЕРАТОР" [ИМЯ=ЗНАЧЕНИЕ ...]
)"_s;

int usage(QTextStream &err) {
    err << Usage;
    return 2;
}

// Keeps one row on one line: tabs, line breaks and backslashes are escaped.
QString escapeCell(QString text) {
    text.replace(u'\\', u"\\\\"_s);
    text.replace(u'\t', u"\\t"_s);
    text.replace(u'\n', u"\\n"_s);
    text.replace(u'\r', u"\\r"_s);
    return text;
}

bool returnsRows(const QString &statement) {
    static const QRegularExpression select(uR"(^\s*\(*\s*(select|with)\b)"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    return select.match(statement).hasMatch();
}

int wordsCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    if (args.size() != 1)
        return usage(err);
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
    const QDate date = QDate::fromString(args.front(), u"dd.MM.yyyy"_s);
    if (!date.isValid()) {
        err << u"Не дата в виде ДД.ММ.ГГГГ: %1\n"_s.arg(args.front());
        return 1;
    }
    out << DateInWords(date) << u'\n';
    return 0;
}

int createDbCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    if (args.size() != 1)
        return usage(err);
    const std::unique_ptr<Database> db = createNewDatabase(args.front(), databasePassword());
    out << u"Создана база данных: %1\n"_s.arg(db->target());
    return 0;
}

int sqlCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    if (args.size() < 2)
        return usage(err);
    Params params;
    for (qsizetype i = 2; i < args.size(); ++i) {
        const qsizetype eq = args[i].indexOf(u'=');
        if (eq <= 0) {
            err << u"Параметр не в виде ИМЯ=ЗНАЧЕНИЕ: %1\n"_s.arg(args[i]);
            return 2;
        }
        params.emplace_back(args[i].left(eq), toolParameterValue(args[i].mid(eq + 1)));
    }
    const std::unique_ptr<Database> db = openDatabase(args[0], databasePassword(), OpenMode::OpenExisting);
    db->setNames(schemaNames());
    const QString &statement = args[1];
    if (!returnsRows(statement)) {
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

} // namespace

Value toolParameterValue(const QString &text) {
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

int runToolCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    if (args.isEmpty())
        return usage(err);
    const QString command = args.front();
    const QStringList rest = args.mid(1);
    try {
        if (command == u"words")
            return wordsCommand(rest, out, err);
        if (command == u"date-words")
            return dateWordsCommand(rest, out, err);
        if (command == u"create-db")
            return createDbCommand(rest, out, err);
        if (command == u"sql")
            return sqlCommand(rest, out, err);
    } catch (const DatabaseError &e) {
        err << e.message() << u'\n';
        return 1;
    } catch (const std::exception &e) {
        err << QString::fromUtf8(e.what()) << u'\n';
        return 1;
    }
    return usage(err);
}

} // namespace mv
