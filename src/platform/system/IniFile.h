#pragma once

#include "platform/values/Error.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace mv {

// Error of reading or writing an INI file; `message()` names the file.
class IniFileError : public Error {
public:
    explicit IniFileError(const QString &message, const QString &detail = {});
};

// A settings file in the classic INI form: "[section]" lines, "key=value"
// lines, comment lines starting with ';' or '#'. The file is UTF-8 text with
// CR LF or LF line ends.
//
// Every call goes to the file itself, as the classic API does: reads see
// what another program wrote a moment ago, and every write is on disk
// (atomically replaced) when the call returns. Section and key names are
// matched without regard to case; when a name occurs twice, the first one
// counts. Values are trimmed of surrounding blanks, and a value enclosed in
// a pair of matching quotes loses them.
//
// A write changes only the line it concerns: other sections, comments,
// blank lines, the spelling of existing names and the file's line end
// style stay as they were. A missing file reads as empty; an existing file
// that cannot be read, or a write that fails, throws IniFileError.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString &path() const { return path_; }

    // The value, or nullopt when the section or key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;

    enum class IntStatus {
        Ok,
        Missing,      // no such section or key
        NotAnInteger, // present, but not a whole number that fits an int
    };
    struct IntReading {
        int value = 0; // the number, or the default when status is not Ok
        IntStatus status = IntStatus::Missing;
    };
    // Whole numbers in decimal with an optional sign, or hexadecimal with a
    // "0x" or "$" prefix.
    IntReading readIntChecked(const QString &section, const QString &key, int defaultValue) const;
    int readInt(const QString &section, const QString &key, int defaultValue) const {
        return readIntChecked(section, key, defaultValue).value;
    }

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const {
        return value(section, key).has_value();
    }
    // Section names in file order, each once, spelled as in the file.
    QStringList sections() const;
    // Keys of the section in file order, spelled as in the file.
    QStringList keys(const QString &section) const;

    // Sets the value, creating the file, the section and the key as needed.
    // A value with surrounding blanks or quotes is written in quotes so it
    // reads back unchanged. Names must be non-empty and single-line, a
    // section name without ']', a key without '=' and not starting with
    // '[', ';' or '#'; values must be single-line. Otherwise
    // std::invalid_argument.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInt(const QString &section, const QString &key, int value);
    // Several values of one section in a single rewrite of the file.
    void writeStrings(const QString &section, const QList<QPair<QString, QString>> &values);
    // Removes the key; nothing happens when it is missing.
    void eraseKey(const QString &section, const QString &key);
    // Removes every section of that name with all its lines (comments and
    // blank lines inside it included); nothing happens when it is missing.
    void eraseSection(const QString &section);

private:
    QString path_;
};

} // namespace mv
