/*
 * Reads and edits INI settings files by loading the whole file into a list of parsed lines,
 * changing that list and writing all of it back. Each reading or writing call loads the file
 * afresh, so nothing is cached and a missing file reads as empty. Lookups use findSection for the
 * header-to-next-header range and findKey inside it, matching case-insensitively, with the first
 * match winning. Writes check names and values first, edit the lines, then save.
 */
#include "platform/system/IniFile.h"

#include "platform/system/FileErrors.h"
#include "platform/system/WholeFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

using namespace Qt::StringLiterals;

namespace mv {

IniFileError::IniFileError(const QString &message, const QString &detail) : Error(message, detail) {}

namespace {

enum class Kind { Blank, Comment, Section, Key, Other };

// One line of the file as read. Lines nobody changes are written back from
// `body` and `eol` byte for byte, so text we do not understand (or bytes
// that are not UTF-8) survives a write elsewhere in the file.
struct Line {
    QByteArray body; // without the line end
    QByteArray eol;  // "\r\n", "\n", or empty on a last line without one
    Kind kind = Kind::Other;
    QString name;  // section or key name, trimmed
    QString value; // key value, trimmed and unquoted
};

struct Document {
    QByteArray bom;
    QList<Line> lines;
    QByteArray eolStyle = "\n"; // for lines we add
};

// Lines [header, end): the section's header line and everything up to the
// next header.
struct SectionRange {
    qsizetype header = -1;
    qsizetype end = -1;
};

bool sameName(const QString &a, const QString &b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Strips one pair of quotes only when the value starts and ends with the same quote character:
// "\"a\"" gives a, while "\"a'" and a lone quote stay as they are.
QString unquote(const QString &value) {
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
        return value.mid(1, value.size() - 2);
    return value;
}

// Classifies by the first character of the trimmed UTF-8 text, and a key needs '=' after at least
// one character. A section header without ']' takes the rest of the line as its name, so "[Main"
// names Main.
Line parseLine(QByteArray body, QByteArray eol) {
    Line line;
    line.body = std::move(body);
    line.eol = std::move(eol);
    const QString text = QString::fromUtf8(line.body).trimmed();
    if (text.isEmpty()) {
        line.kind = Kind::Blank;
    } else if (text.front() == QLatin1Char(';') || text.front() == QLatin1Char('#')) {
        line.kind = Kind::Comment;
    } else if (text.front() == QLatin1Char('[')) {
        line.kind = Kind::Section;
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        line.name = (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed();
    } else if (const qsizetype eq = text.indexOf(QLatin1Char('=')); eq > 0) {
        line.name = text.left(eq).trimmed();
        line.value = unquote(text.mid(eq + 1).trimmed());
        line.kind = line.name.isEmpty() ? Kind::Other : Kind::Key;
    }
    return line;
}

// A missing file gives an empty document, not an error; one that exists but cannot be opened or
// read throws IniFileError with Qt's error text.
Document load(const QString &path) {
    Document doc;
    QFile file(path);
    if (!file.exists())
        return doc;
    if (!file.open(QIODevice::ReadOnly))
        throw IniFileError(u"Не удалось прочитать файл настроек «%1»."_s.arg(QDir::toNativeSeparators(path)),
                           file.errorString());
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw IniFileError(u"Не удалось прочитать файл настроек «%1»."_s.arg(QDir::toNativeSeparators(path)),
                           file.errorString());

    // The mark is taken off before splitting so the first line parses, and kept so that save
    // writes it back.
    static const QByteArray Bom("\xEF\xBB\xBF");
    if (data.startsWith(Bom)) {
        doc.bom = Bom;
        data.remove(0, Bom.size());
    }
    bool styleKnown = false;
    qsizetype pos = 0;
    // Splits on '\n' only; a '\r' just before it joins the line end, so "a=1\r\n" gives body "a=1"
    // and eol "\r\n". A lone '\r' stays in the body.
    while (pos < data.size()) {
        qsizetype nl = data.indexOf('\n', pos);
        QByteArray body;
        QByteArray eol;
        if (nl < 0) {
            body = data.mid(pos);
            pos = data.size();
        } else {
            body = data.mid(pos, nl - pos);
            pos = nl + 1;
            eol = "\n";
            if (body.endsWith('\r')) {
                body.chop(1);
                eol = "\r\n";
            }
            // The first line end seen sets the style of added lines; a file with none keeps "\n".
            if (!styleKnown) {
                doc.eolStyle = eol;
                styleKnown = true;
            }
        }
        doc.lines.append(parseLine(std::move(body), std::move(eol)));
    }
    return doc;
}

// Untouched lines come back byte for byte; a FileError from the write is rethrown as IniFileError
// with the same message and detail.
void save(const QString &path, const Document &doc) {
    QByteArray data = doc.bom;
    for (const Line &line : doc.lines)
        data += line.body + line.eol;
    try {
        writeFileWhole(path, data);
    } catch (const FileError &e) {
        throw IniFileError(e.userMessage(), e.detail());
    }
}

// Inserts a new line before index `at` (at == size appends). A last line
// without a line end gets one first, so the new line starts a line.
void insertLine(Document &doc, qsizetype at, const QByteArray &body) {
    // Without this, appending "k=v" after a last line "a=1" that has no end would write "a=1k=v".
    if (at == doc.lines.size() && !doc.lines.isEmpty() && doc.lines.last().eol.isEmpty())
        doc.lines.last().eol = doc.eolStyle;
    doc.lines.insert(at, parseLine(body, doc.eolStyle));
}

// The range ends at the next header of any name or at the file's end; a later section of the same
// name is reached only by searching past this one.
std::optional<SectionRange> findSection(const Document &doc, const QString &name, qsizetype from = 0) {
    for (qsizetype i = from; i < doc.lines.size(); ++i) {
        if (doc.lines[i].kind != Kind::Section || !sameName(doc.lines[i].name, name))
            continue;
        SectionRange range{i, i + 1};
        while (range.end < doc.lines.size() && doc.lines[range.end].kind != Kind::Section)
            ++range.end;
        return range;
    }
    return std::nullopt;
}

qsizetype findKey(const Document &doc, const SectionRange &range, const QString &key) {
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        if (doc.lines[i].kind == Kind::Key && sameName(doc.lines[i].name, key))
            return i;
    }
    return -1;
}

bool isLineBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Rejects an empty name, a ']' that would end the header early and any line break, which would
// split the line on reading, by throwing std::invalid_argument.
QString checkedSection(const QString &section) {
    QString name = section.trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char(']')) ||
        std::any_of(section.begin(), section.end(), isLineBreak))
        throw std::invalid_argument(u"Invalid INI section name \"%1\""_s.arg(section).toStdString());
    return name;
}

// An '=' would move the split on reading, and a leading '[', ';' or '#' would make the line a
// section or a comment.
QString checkedKey(const QString &key) {
    QString name = key.trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char('=')) || name.front() == QLatin1Char('[') ||
        name.front() == QLatin1Char(';') || name.front() == QLatin1Char('#') ||
        std::any_of(key.begin(), key.end(), isLineBreak))
        throw std::invalid_argument(u"Invalid INI key name \"%1\""_s.arg(key).toStdString());
    return name;
}

// The value as written after '='; quoted where reading would otherwise
// trim or unquote it.
QByteArray encodedValue(const QString &value) {
    if (std::any_of(value.begin(), value.end(), isLineBreak))
        throw std::invalid_argument("An INI value cannot contain a line break");
    if (value.isEmpty())
        return {};
    // For example " x" is written as "\" x\"", and "'a'" as "\"'a'\"", which unquote turns back
    // into 'a'; an empty value leaves nothing after '='.
    const bool needsQuotes = value.front().isSpace() || value.back().isSpace() || unquote(value) != value;
    return needsQuotes ? (QLatin1Char('"') + value + QLatin1Char('"')).toUtf8() : value.toUtf8();
}

// Sets one key in a loaded document: an existing key line keeps everything
// up to the value (its spelling and the blanks around '='); a new key goes
// after the last entry of the section, before trailing comments and blank
// lines; a new section goes at the end of the file.
void setValue(Document &doc, const QString &section, const QString &key, const QByteArray &encoded) {
    std::optional<SectionRange> range = findSection(doc, section);
    if (!range) {
        // A missing section is appended at the file's end; its range is then just the header, so
        // the key follows it.
        insertLine(doc, doc.lines.size(), u"[%1]"_s.arg(section).toUtf8());
        range = SectionRange{doc.lines.size() - 1, doc.lines.size()};
    }
    if (const qsizetype at = findKey(doc, *range, key); at >= 0) {
        Line &line = doc.lines[at];
        // Skips the '=' and the blanks after it, so "Size =  10" set to 20 becomes "Size =  20";
        // reparsing keeps name and value in step with the bytes.
        qsizetype valueStart = line.body.indexOf('=') + 1;
        while (valueStart < line.body.size() &&
               (line.body[valueStart] == ' ' || line.body[valueStart] == '\t'))
            ++valueStart;
        line = parseLine(line.body.left(valueStart) + encoded, line.eol);
        return;
    }
    // Lines other than blanks and comments move the spot: with "[A]", "x=1", "", ";note" the new
    // key goes at index 2, before the blank line and the comment.
    qsizetype at = range->header + 1;
    for (qsizetype i = range->header + 1; i < range->end; ++i) {
        if (doc.lines[i].kind != Kind::Blank && doc.lines[i].kind != Kind::Comment)
            at = i + 1;
    }
    insertLine(doc, at, key.toUtf8() + '=' + encoded);
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

// Section and key are trimmed but not validated here; with duplicates only the first matching
// section and key are read.
std::optional<QString> IniFile::value(const QString &section, const QString &key) const {
    const Document doc = load(path_);
    const std::optional<SectionRange> range = findSection(doc, section.trimmed());
    if (!range)
        return std::nullopt;
    const qsizetype at = findKey(doc, *range, key.trimmed());
    if (at < 0)
        return std::nullopt;
    return doc.lines[at].value;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const {
    return value(section, key).value_or(defaultValue);
}

IniFile::IntReading IniFile::readIntChecked(const QString &section, const QString &key,
                                            int defaultValue) const {
    const std::optional<QString> text = value(section, key);
    if (!text)
        return {defaultValue, IntStatus::Missing};

    const IntReading notAnInteger{defaultValue, IntStatus::NotAnInteger};
    QStringView digits(*text);
    const bool hex = digits.startsWith(u"0x", Qt::CaseInsensitive) || digits.startsWith(u'$');
    if (hex) {
        // Colours and flags are often written as eight hex digits; the top
        // bit makes them negative, as in a 32-bit register.
        digits = digits.mid(digits.front() == u'$' ? 1 : 2);
        if (digits.isEmpty() || digits.front() == u'+' || digits.front() == u'-')
            return notAnInteger;
        bool ok = false;
        const qulonglong n = digits.toULongLong(&ok, 16);
        // "0xFFFFFFFF" is 4294967295, which through uint32 becomes -1, while "0x100000000" exceeds
        // the limit and is refused.
        if (!ok || n > 0xFFFFFFFFULL)
            return notAnInteger;
        return {static_cast<int>(static_cast<std::uint32_t>(n)), IntStatus::Ok};
    }
    bool ok = false;
    // Reading as 64-bit first lets out-of-range text be refused instead of wrapping: "3000000000"
    // gives NotAnInteger with the default.
    const qlonglong n = digits.toLongLong(&ok, 10);
    if (!ok || n < INT_MIN || n > INT_MAX)
        return notAnInteger;
    return {static_cast<int>(n), IntStatus::Ok};
}

bool IniFile::sectionExists(const QString &section) const {
    return findSection(load(path_), section.trimmed()).has_value();
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const Line &line : load(path_).lines) {
        if (line.kind == Kind::Section && !names.contains(line.name, Qt::CaseInsensitive))
            names << line.name;
    }
    return names;
}

QStringList IniFile::keys(const QString &section) const {
    const Document doc = load(path_);
    QStringList names;
    if (const std::optional<SectionRange> range = findSection(doc, section.trimmed())) {
        for (qsizetype i = range->header + 1; i < range->end; ++i) {
            if (doc.lines[i].kind == Kind::Key)
                names << doc.lines[i].name;
        }
    }
    return names;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value) {
    writeStrings(section, {{key, value}});
}

void IniFile::writeInt(const QString &section, const QString &key, int value) {
    writeString(section, key, QString::number(value));
}

// All pairs are checked before the file is loaded, so a bad one throws std::invalid_argument with
// nothing written; one load and one save then cover them all, and a key given twice keeps its last
// value.
void IniFile::writeStrings(const QString &section, const QList<QPair<QString, QString>> &values) {
    const QString sectionName = checkedSection(section);
    QList<QPair<QString, QByteArray>> checked;
    for (const auto &[key, value] : values)
        checked.append({checkedKey(key), encodedValue(value)});

    Document doc = load(path_);
    for (const auto &[key, encoded] : checked)
        setValue(doc, sectionName, key, encoded);
    save(path_, doc);
}

// Removes only the first matching key of the first matching section; nothing is written when
// either is missing.
void IniFile::eraseKey(const QString &section, const QString &key) {
    Document doc = load(path_);
    const std::optional<SectionRange> range = findSection(doc, section.trimmed());
    if (!range)
        return;
    const qsizetype at = findKey(doc, *range, key.trimmed());
    if (at < 0)
        return;
    doc.lines.removeAt(at);
    save(path_, doc);
}

void IniFile::eraseSection(const QString &section) {
    Document doc = load(path_);
    bool changed = false;
    // Searches again from the top each time, so every same-named section goes with all its lines
    // up to the next header; the file is saved only if one was removed.
    while (const std::optional<SectionRange> range = findSection(doc, section.trimmed())) {
        doc.lines.remove(range->header, range->end - range->header);
        changed = true;
    }
    if (changed)
        save(path_, doc);
}

} // namespace mv
