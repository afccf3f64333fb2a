/*
 * Keeps the layout of the reporting file as an ordered list of code=value rows. It starts from a
 * built-in default list, which load replaces with the rows of the layout file in the data folder
 * when one exists, and save writes back. Reading accepts Windows-1251 or UTF-8 with LF or CRLF and
 * skips blank lines. Writing produces Windows-1251 with CRLF and refuses any row that would not
 * read back as the same code and value. The file is found in the folder without regard to letter
 * case.
 */
#include "rules/ExportLayout.h"

#include "platform/report/TemplateFile.h"
#include "platform/system/FileErrors.h"
#include "platform/values/Cp1251.h"
#include "platform/values/Error.h"
#include "rules/ReportingFile.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Larger than any layout a person writes; a bigger file is not a layout.
constexpr qint64 MaxLayoutFileSize = 1 << 20;

// The file is Windows-1251; one saved by an editor in UTF-8 (with or
// without its byte-order mark) is read as such, since Cyrillic text in
// Windows-1251 is practically never valid UTF-8.
QString layoutText(const QByteArray &bytes) {
    // The byte-order mark settles the encoding and is dropped so it does not become the first
    // character.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
    // Pure ASCII reads the same either way and goes straight to Windows-1251. Otherwise a strict,
    // stateless UTF-8 decode is tried and kept only if it reports no error.
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
    }
    return cp1251::decode(bytes);
}

} // namespace

ExportLayout::ExportLayout() : rows_(defaultRows()) {}

std::vector<ExportLayoutRow> ExportLayout::defaultRows() {
    static const char16_t *const fields[] = {
        u"KodShop",
        u"*Не изменять*",
        u"*Не изменять*",
        u"FaceType",
        u"FIOPokup",
        u"NamePokup",
        u"OPokup",
        u"DateRPokup",
        u"KodDocULPokup",
        u"PassportSerPokup",
        u"PassportNomPokup",
        u"KodREGPokup",
        u"KodRaionPokup",
        u"NameRaionPokup",
        u"KodNaselPokup",
        u"NameNaselPokup",
        u"KodStreetPokup",
        u"NameStreetPokup",
        u"HomePokup",
        u"KorpusPokup",
        u"KvPokup",
        u"FIOProd",
        u"NameProd",
        u"OProd",
        u"DateRProd",
        u"FIODover",
        u"NameDover",
        u"ODover",
        u"DateRDover",
        u"KodModel",
        u"NameModelDop",
        u"VIN",
        u"KodCreator",
        u"KodKateg",
        u"YearCreate",
        u"ModelDvig",
        u"NoDvig",
        u"ModelKuzov",
        u"NoKuzov",
        u"NoShaccy",
        u"KodColor",
        u"Price",
        u"SerSprav",
        u"NoSprav",
        u"DateDoc",
        u"PTSSer",
        u"PTSNo",
        u"GTD",
        u"PTSDate",
        u"TranzitSer",
    };
    std::vector<ExportLayoutRow> rows;
    // Fifty numbered fields give codes /01 to /50, and the TranzitNo row under AppendCode makes
    // 51.
    rows.reserve(51);
    int code = 1;
    for (const char16_t *field : fields)
        rows.push_back({u"/%1"_s.arg(code++, 2, 10, QLatin1Char('0')), QString::fromUtf16(field)});
    rows.push_back({QString::fromUtf16(AppendCode), u"TranzitNo"_s});
    return rows;
}

QString ExportLayout::filePath(const QString &dataDir) {
    return report::resolveFileIgnoringCase(dataDir, QString::fromUtf16(FileName));
}

std::vector<ExportLayoutRow> ExportLayout::parse(const QByteArray &bytes) {
    std::vector<ExportLayoutRow> rows;
    const QString text = layoutText(bytes);
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Only the first "=" splits the line, so a value may itself contain "=". A line with none
        // becomes a code with an empty value.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            rows.push_back({line.toString(), QString()});
        else
            rows.push_back({line.left(eq).toString(), line.mid(eq + 1).toString()});
    }
    return rows;
}

QByteArray ExportLayout::serialize() const {
    QByteArray out;
    int number = 0;
    for (const ExportLayoutRow &row : rows_) {
        ++number;
        const QString line = row.code + u'=' + row.value;
        // These checks keep the output parseable back into the same rows: an "=" in the code would
        // move the split, and a line break would cut the row in two.
        const bool badCode = row.code.contains(u'=') || row.code.isEmpty();
        if (badCode || line.contains(u'\n') || line.contains(u'\r'))
            throw Error(u"Строка %1 раскладки файла отчетности «%2»: код поля должен быть непустым и не "
                        u"содержать знака «=» и переводов строки."_s.arg(number)
                            .arg(line.simplified()));
        // A false return is reported as a character with no Windows-1251 form. Rows are counted
        // from 1 in both messages.
        if (!cp1251::appendEncoded(line, out))
            throw Error(
                u"Строка %1 раскладки файла отчетности «%2» содержит символ, которого нет в кодировке "
                u"Windows-1251."_s.arg(number)
                    .arg(line));
        out.append("\r\n");
    }
    return out;
}

bool ExportLayout::load(const QString &dataDir) {
    const QString path = filePath(dataDir);
    QFile file(path);
    // A missing file is not an error: false is returned and the rows stay as they were, the
    // defaults for a new object.
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            u"Не удалось прочитать раскладку файла отчетности «%1»: %2"_s.arg(path, fileReadProblem(path)),
            file.errorString());
    // Reading one byte past the limit is what lets a file over 1 MiB be told apart from one
    // exactly at the limit.
    const QByteArray bytes = file.read(MaxLayoutFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw Error(
            u"Не удалось прочитать раскладку файла отчетности «%1»: %2"_s.arg(path, fileReadProblem(path)),
            file.errorString());
    if (bytes.size() > MaxLayoutFileSize)
        throw Error(u"Файл «%1» слишком велик для раскладки файла отчетности."_s.arg(path));
    rows_ = parse(bytes);
    return true;
}

void ExportLayout::save(const QString &dataDir) const {
    // Serialising first means a row that fails the checks throws before the file is written.
    writeFileWhole(filePath(dataDir), serialize());
}

} // namespace mv
