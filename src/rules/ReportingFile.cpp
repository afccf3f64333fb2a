/*
 * Builds the reporting file of certificate-invoices from table Baza. A layout of code and field
 * rows is resolved against Baza's columns, and each row dated in the chosen period becomes one
 * line of "code=value" items. The lines are then encoded in Windows-1251 with CR LF endings.
 * formReportingLines resolves the layout twice: first against the table definition, to check every
 * field and select only the columns needed, then against the query result, so that each item's
 * column index matches its position in a result row. reportingLine refuses values that would break
 * the file, and findUnencodable and reportingFileBytes check the finished lines again before they
 * are written.
 */
#include "rules/ReportingFile.h"

#include "platform/values/Cp1251.h"
#include "platform/values/Error.h"
#include "rules/OutputDocuments.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Appends `text` with every line break (CR LF, CR or LF) as one blank.
void appendOnOneLine(QString &out, QStringView text) {
    // Fast path: a text without any break is appended whole, with no per-character loop.
    if (!text.contains(u'\n') && !text.contains(u'\r')) {
        out.append(text);
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // CR LF counts as one break because the LF after a CR is skipped, so "a\r\nb" gives "a b",
        // not "a  b".
        if (c == u'\r') {
            out.append(u' ');
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out.append(u' ');
        } else {
            out.append(c);
        }
    }
}

void appendMoney(QString &out, Money money) {
    QString text = money.toString(4, u',');
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u','))
        text.chop(1);
    out.append(text);
}

// Appends the text of `value` to `out`.
void appendFieldText(QString &out, const Value &value) {
    std::visit(
        [&out](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            // A null value appends nothing, so a null field reads as the empty text.
            if constexpr (std::is_same_v<T, std::monostate>) {
            } else if constexpr (std::is_same_v<T, bool>) {
                out.append(v ? u"True"_s : u"False"_s);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out.append(QString::number(v));
            } else if constexpr (std::is_same_v<T, double>) {
                // Doubles keep up to 15 significant digits, with the point turned into a decimal
                // comma.
                out.append(QString::number(v, 'g', 15).replace(u'.', u','));
            } else if constexpr (std::is_same_v<T, Money>) {
                appendMoney(out, v);
            } else if constexpr (std::is_same_v<T, DateTime>) {
                out.append(v.toRussian());
            } else {
                // The remaining alternative is text, which goes through appendOnOneLine so that a
                // document never spans two file lines.
                appendOnOneLine(out, v);
            }
        },
        value.storage());
}

// A column of -1 or beyond the row yields a static null Value. The optional SerSprav and NoSprav
// columns are -1 when absent, so they simply read as null.
const Value &cell(const std::vector<Value> &row, int column) {
    static const Value null;
    return column >= 0 && static_cast<std::size_t>(column) < row.size()
               ? row[static_cast<std::size_t>(column)]
               : null;
}

// The wanted name is trimmed and compared case-insensitively; the first matching column wins, and
// -1 means none.
int findColumn(const std::vector<ColumnDef> &columns, const QString &name) {
    const QString wanted = name.trimmed();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

QString rowText(const ExportLayoutRow &row) {
    return row.code + u'=' + row.value;
}

} // namespace

QString reportingFieldText(const Value &value) {
    QString out;
    appendFieldText(out, value);
    return out;
}

ReportingLayout::ReportingLayout(const ExportLayout &layout, const std::vector<ColumnDef> &columns)
    : columns_(columns) {
    const std::vector<ExportLayoutRow> &rows = layout.rows();
    // An empty layout is refused before any column is looked up.
    if (rows.empty())
        throw Error(
            u"Раскладка файла отчетности пуста: в ней нет ни одной строки. Заполните её в настройках."_s);
    // DateDoc, PrAnulir and DateAnulir must exist because every line needs them. SerSprav and
    // NoSprav are optional: they only name a document in error messages.
    const auto required = [&columns](const char16_t *name) {
        const int i = findColumn(columns, QString::fromUtf16(name));
        if (i < 0)
            throw Error(u"В таблице Baza нет поля «%1»."_s.arg(QString::fromUtf16(name)));
        return i;
    };
    dateDoc_ = required(u"DateDoc");
    prAnulir_ = required(u"PrAnulir");
    dateAnulir_ = required(u"DateAnulir");
    serSprav_ = findColumn(columns, u"SerSprav"_s);
    noSprav_ = findColumn(columns, u"NoSprav"_s);

    const QString status = QString::fromUtf16(ExportLayout::StatusCode);
    const QString date = QString::fromUtf16(ExportLayout::DateCode);
    const QString append = QString::fromUtf16(ExportLayout::AppendCode);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const QString &code = rows[r].code;
        Item item;
        // For a status item, the prefix is the bare code; reportingLine appends "=112" or "=113"
        // after it.
        if (code == status) {
            item.kind = Kind::Status;
            item.prefix = code;
        } else if (code == date) {
            item.kind = Kind::Date;
            item.prefix = code + u'=';
        } else {
            // The first row carrying the code names the field.
            const auto first = std::find_if(rows.begin(), rows.end(),
                                            [&code](const ExportLayoutRow &row) { return row.code == code; });
            // An append item continues the previous item's text after a blank instead of starting
            // a new "code=".
            item.kind = code == append ? Kind::Append : Kind::Field;
            item.prefix = code == append ? u" "_s : code + u'=';
            item.field = first->value;
            item.column = findColumn(columns, first->value);
            // The error numbers layout rows from 1 and points at the first row carrying the code,
            // since that row names the field.
            if (item.column < 0) {
                const auto number = static_cast<int>(first - rows.begin()) + 1;
                throw Error(u"Строка %1 раскладки файла отчетности «%2»: в таблице Baza нет поля «%3». "
                            u"Исправьте раскладку в настройках."_s.arg(number)
                                .arg(rowText(*first), first->value));
            }
        }
        // codes_ gets each distinct "code=" once, in layout order; append items are left out
        // because they write no code.
        if (item.kind != Kind::Append && !codes_.contains(code + u'='))
            codes_ << code + u'=';
        items_.push_back(std::move(item));
    }
}

QString ReportingLayout::codeInside(QStringView text) const {
    // Text without '=' cannot hold any "code=", so the code list is not scanned.
    if (!text.contains(u'='))
        return {};
    // Returns the first code, in layout order, found anywhere in the text, not only at its start.
    for (const QString &code : codes_)
        if (text.contains(code))
            return code;
    return {};
}

QStringList ReportingLayout::columnNames() const {
    // Status and date items carry column -1, which is dropped below along with the absent optional
    // columns. Sorting by index makes the names follow the column order of `columns_`.
    std::vector<int> used = {dateDoc_, prAnulir_, dateAnulir_, serSprav_, noSprav_};
    for (const Item &item : items_)
        used.push_back(item.column);
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    QStringList names;
    for (int i : used) {
        if (i >= 0)
            names << columns_[static_cast<std::size_t>(i)].name;
    }
    return names;
}

QString reportingLine(const std::vector<Value> &row, const ReportingLayout &layout) {
    QString line;
    // The annulment flag chooses both the status value (113 rather than 112) and which date column
    // the date item reads.
    const bool annulled = cell(row, layout.prAnulir()).toBool();
    for (const ReportingLayout::Item &item : layout.items()) {
        switch (item.kind) {
        case ReportingLayout::Kind::Status:
            line.append(item.prefix);
            line.append(annulled ? u"=113"_s : u"=112"_s);
            // This continue skips the value checks below, which apply only to field and append
            // items.
            continue;
        case ReportingLayout::Kind::Date:
            line.append(item.prefix);
            appendFieldText(line, cell(row, annulled ? layout.dateAnulir() : layout.dateDoc()));
            continue;
        case ReportingLayout::Kind::Field:
        case ReportingLayout::Kind::Append:
            break;
        }
        const Value &value = cell(row, item.column);
        // A null or empty text writes nothing, not even the prefix, so an absent field leaves no
        // "code=" in the line.
        if (value.isNull() || (value.isText() && std::get<QString>(value.storage()).isEmpty()))
            continue;
        // `start` marks where the value's text begins, after its prefix. The checks below look
        // only at the value, so the prefix's own "code=" is not mistaken for an embedded one.
        const qsizetype start = line.size() + item.prefix.size();
        line.append(item.prefix);
        appendFieldText(line, value);
        // The document's name is built only when an error is thrown. It is series and number
        // joined by a blank and trimmed; when both are empty, a fixed wording is used.
        const auto document = [&] {
            const QString named =
                (cell(row, layout.serSprav()).toString() + u' ' + cell(row, layout.noSprav()).toString())
                    .trimmed();
            return named.isEmpty() ? u"без серии и номера"_s : named;
        };
        if (const QString code = layout.codeInside(QStringView(line).mid(start)); !code.isEmpty())
            throw Error(
                u"Справка-счет %1: поле «%2» содержит «%3», что в файле отчетности читается как начало "
                u"другого поля. Исправьте документ; файл отчетности не сформирован."_s.arg(document(),
                                                                                           item.field, code));
        // The character is reported whole even when it is a surrogate pair. Its code is shown in
        // upper-case hex padded to four digits, as in U+00A0.
        const qsizetype bad = cp1251::firstUnencodable(QStringView(line).mid(start));
        if (bad >= 0) {
            const QChar c = line[start + bad];
            const QString character = c.isHighSurrogate() && start + bad + 1 < line.size()
                                          ? QString(line.mid(start + bad, 2))
                                          : QString(c);
            throw Error(
                u"Справка-счет %1: поле «%2» содержит символ «%3» (U+%4), которого нет в кодировке "
                u"Windows-1251. Исправьте документ; файл отчетности не сформирован."_s.arg(
                    document(), reportingFieldLabel(item.field), character,
                    QString::number(character.toUcs4().value(0), 16).toUpper().rightJustified(4, u'0')));
        }
    }
    return line;
}

QStringList formReportingLines(Database &db, const ExportLayout &layout, const QDate &from, const QDate &to,
                               const FormingProgress &progress) {
    checkOutputPeriod(from, to);
    // An empty file for a mistyped period would be reported as sent.
    if (from > to)
        throw Error(u"Дата «C» (%1) позже даты «ПО» (%2): укажите период, который начинается не позже, чем "
                    u"кончается. Файл отчетности не сформирован."_s.arg(from.toString(u"dd.MM.yyyy"_s),
                                                                        to.toString(u"dd.MM.yyyy"_s)),
                    u"reversed period"_s);
    // Every field is checked against the table before anything is read.
    const ReportingLayout check(layout, db.tableDef(u"Baza"_s).columns);
    // Names are bracketed in the SELECT list.
    QStringList select;
    for (const QString &name : check.columnNames())
        select << u"[%1]"_s.arg(name);
    // The upper bound is the day after `to`, exclusive, so rows of the last day with any time of
    // day are included. Ordering by IDBaza after DateDoc keeps documents of the same date in a
    // stable order.
    const ResultSet rows = db.query(u"SELECT %1 FROM Baza WHERE DateDoc >= :LS AND DateDoc < :LPO "
                                    u"ORDER BY DateDoc, IDBaza"_s.arg(select.join(u", "_s)),
                                    {{u"LS"_s, Value(from)}, {u"LPO"_s, Value(to.addDays(1))}});
    // Resolving again against the result's columns makes item.column index the selected columns,
    // not the table's.
    const ReportingLayout resolved(layout, rows.columns);
    const auto total = static_cast<qsizetype>(rows.rows.size());
    // Progress is reported every `step` rows: for 1000 rows, step is 5, giving about 200 calls
    // after the initial (0, total). The last row is always reported, even when total is not a
    // multiple of step.
    const qsizetype step = std::max<qsizetype>(1, total / 200);
    if (progress)
        progress(0, total);
    QStringList lines;
    lines.reserve(total);
    for (qsizetype i = 0; i < total; ++i) {
        lines.append(reportingLine(rows.rows[static_cast<std::size_t>(i)], resolved));
        if (progress && ((i + 1) % step == 0 || i + 1 == total))
            progress(i + 1, total);
    }
    return lines;
}

QStringList linesOfText(const QString &text) {
    if (text.isEmpty())
        return {};
    // Splitting on LF and then cutting a trailing CR from each piece makes LF and CR LF texts give
    // the same lines. The empty piece after a final break is dropped.
    QStringList lines = text.split(u'\n');
    if (lines.back().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

QString reportingFieldLabel(const QString &column) {
    // The table is built once, on the first call. Keys are lowercased, so lookup ignores case; an
    // unknown column comes back trimmed but otherwise as given.
    static const QHash<QString, QString> labels = [] {
        const std::pair<const char16_t *, const char16_t *> table[] = {
            {u"KodShop", u"Код магазина"},
            {u"FaceType", u"Тип лица"},
            {u"FIOPokup", u"Фамилия покупателя"},
            {u"NamePokup", u"Имя покупателя"},
            {u"OPokup", u"Отчество покупателя"},
            {u"DateRPokup", u"Дата рождения покупателя"},
            {u"AdressPokup", u"Адрес покупателя"},
            {u"KodDocULPokup", u"Документ покупателя"},
            {u"PassportSerPokup", u"Серия паспорта покупателя"},
            {u"PassportNomPokup", u"Номер паспорта покупателя"},
            {u"PassportVidanPokup", u"Паспорт покупателя выдан"},
            {u"KodREGPokup", u"Код региона покупателя"},
            {u"KodRaionPokup", u"Код района покупателя"},
            {u"NameRaionPokup", u"Район покупателя"},
            {u"KodNaselPokup", u"Код населённого пункта покупателя"},
            {u"NameNaselPokup", u"Населённый пункт покупателя"},
            {u"KodStreetPokup", u"Код улицы покупателя"},
            {u"NameStreetPokup", u"Улица покупателя"},
            {u"HomePokup", u"Дом покупателя"},
            {u"KorpusPokup", u"Корпус покупателя"},
            {u"KvPokup", u"Квартира покупателя"},
            {u"FIOProd", u"Фамилия продавца"},
            {u"NameProd", u"Имя продавца"},
            {u"OProd", u"Отчество продавца"},
            {u"DateRProd", u"Дата рождения продавца"},
            {u"AdressProd", u"Адрес продавца"},
            {u"FIODover", u"Фамилия представителя"},
            {u"NameDover", u"Имя представителя"},
            {u"ODover", u"Отчество представителя"},
            {u"DateRDover", u"Дата рождения представителя"},
            {u"KodModel", u"Код модели"},
            {u"NameModelDop", u"Марка, модель"},
            {u"MarkaAuto", u"Марка, модель"},
            {u"VIN", u"VIN"},
            {u"KodCreator", u"Код изготовителя"},
            {u"KodKateg", u"Код категории"},
            {u"YearCreate", u"Год выпуска"},
            {u"ModelDvig", u"Модель двигателя"},
            {u"NoDvig", u"Номер двигателя"},
            {u"ModelKuzov", u"Модель кузова"},
            {u"NoKuzov", u"Номер кузова"},
            {u"NoShaccy", u"Номер шасси"},
            {u"Rama", u"Номер рамы"},
            {u"Color", u"Цвет"},
            {u"KodColor", u"Код цвета"},
            {u"Price", u"Цена"},
            {u"SerSprav", u"Серия справки-счета"},
            {u"NoSprav", u"Номер справки-счета"},
            {u"DateDoc", u"Дата справки-счета"},
            {u"PTSSer", u"Серия ПТС"},
            {u"PTSNo", u"Номер ПТС"},
            {u"PTSDate", u"Дата ПТС"},
            {u"GTD", u"ГТД"},
            {u"TranzitSer", u"Серия транзитного номера"},
            {u"TranzitNo", u"Транзитный номер"},
        };
        QHash<QString, QString> out;
        for (const auto &[name, label] : table)
            out.insert(QString::fromUtf16(name).toLower(), QString::fromUtf16(label));
        return out;
    }();
    return labels.value(column.trimmed().toLower(), column.trimmed());
}

std::optional<UnencodableCharacter> findUnencodable(const QStringList &lines, const ExportLayout &layout) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const qsizetype bad = cp1251::firstUnencodable(line);
        if (bad < 0)
            continue;
        UnencodableCharacter found;
        found.line = i;
        found.position = bad;
        found.character = line.mid(bad, line[bad].isHighSurrogate() ? 2 : 1);
        // The field is the one whose "code=" stands last before the character.
        qsizetype nearest = -1;
        for (const ExportLayoutRow &row : layout.rows()) {
            // Append rows are skipped: their text has no code of its own and belongs to the
            // preceding field.
            if (row.code == QStringView(ExportLayout::AppendCode))
                continue;
            // The search runs backwards from the bad character. Requiring the '=' (at +
            // code.size()) to lie before it puts the character in the value, not inside the code
            // itself.
            const qsizetype at = line.lastIndexOf(row.code + u'=', bad);
            if (at >= 0 && at + row.code.size() < bad && at > nearest) {
                nearest = at;
                // With the strict comparison, a later row with the same code at the same position
                // does not replace the field name. So, as in ReportingLayout, the first row of a
                // code names the field. Status and date items are named by their code, other
                // fields by the label of their field.
                found.field = row.code == QStringView(ExportLayout::StatusCode) ||
                                      row.code == QStringView(ExportLayout::DateCode)
                                  ? row.code
                                  : reportingFieldLabel(row.value);
            }
        }
        return found;
    }
    return std::nullopt;
}

QByteArray reportingFileBytes(const QStringList &lines) {
    QByteArray out;
    // The reserve is exact when every character encodes, since Windows-1251 takes one byte per
    // character; the +2 counts CR LF.
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    out.reserve(size);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The line is numbered from 1 in the message. The partly filled byte array is dropped with
        // the exception.
        if (!cp1251::appendEncoded(lines[i], out)) {
            const qsizetype bad = cp1251::firstUnencodable(lines[i]);
            throw Error(
                u"Строка %1 файла отчетности содержит символ «%2», которого нет в кодировке Windows-1251. "
                u"Исправьте строку; файл не записан."_s.arg(i + 1)
                    .arg(lines[i].mid(bad, lines[i][bad].isHighSurrogate() ? 2 : 1)));
        }
        out.append("\r\n");
    }
    return out;
}

// For shop code "7" and number 12, this gives "S" + "007" + "0012" + ".OOO" = "S0070012.OOO".
// rightJustified does not truncate here, so longer values stay whole.
QString reportingFileName(const QString &shopCode, qint64 number) {
    return u"S"_s + shopCode.rightJustified(3, u'0') + QString::number(number).rightJustified(4, u'0') +
           u".OOO"_s;
}

void checkShopCode(const QString &shopCode) {
    if (shopCode.isEmpty())
        throw Error(
            u"Не указан код магазина (справочник «Организация», поле «Код магазина»): без него имя файла "
            u"отчетности не составить."_s);
    // Only the ASCII digits 0 to 9 are accepted; other Unicode digits are refused.
    const bool digits =
        std::all_of(shopCode.begin(), shopCode.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits)
        throw Error(
            u"Код магазина «%1» должен состоять только из цифр: он входит в имя файла отчетности."_s.arg(
                shopCode));
}

QString reportingCopyFolder(const QString &databaseTarget, const QString &dataDir) {
    // When the target is empty or isServerTarget holds, the copy goes under the data folder;
    // otherwise it goes beside the database file.
    const QString base = isServerTarget(databaseTarget) || databaseTarget.isEmpty()
                             ? dataDir
                             : QFileInfo(databaseTarget).absolutePath();
    QString folder = QDir(base).filePath(u"exp"_s);
    // mkpath also succeeds when the folder already exists, so only a real failure to create it
    // throws.
    if (!QDir().mkpath(folder))
        throw Error(u"Не удалось создать папку «%1» для копии файла отчетности."_s.arg(
            QDir::toNativeSeparators(folder)));
    return folder;
}

QString writeReportingFile(const QString &folder, const QString &fileName, const QByteArray &bytes) {
    QString path = QDir(folder).filePath(fileName);
    writeFileWhole(path, bytes);
    return path;
}

QString shopCodeFromDatabase(Database &db) {
    // The first Firm row by IDFirm is used. With no rows, the result is the empty text, which
    // checkShopCode refuses.
    const ResultSet firm = db.query(u"SELECT KodShop FROM Firm ORDER BY IDFirm"_s);
    if (firm.rows.empty() || firm.rows.front().empty())
        return {};
    return firm.rows.front().front().toString().trimmed();
}

} // namespace mv
