#pragma once

#include "platform/values/Error.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <stdexcept>

class QLineEdit;

namespace mv {

// Version strings travel inside the program file itself, in an ELF section
// named ".morvalis_version" that the build generates (cmake/VersionBlock.cpp.in).
// The section holds NUL-terminated UTF-8 entries:
//
//   "MORVALIS-VERSION-INFO 1"      magic and layout version, always first
//   "Translation=041904E3"         language and code page, 4 + 4 hex digits
//   "CompanyName=..."              one "Name=Value" entry per version string
//   ...
//   ""                             an empty entry ends the block
//
// A name left out of the block reads as "n/a"; unknown names are skipped, so
// later layouts may add entries.
inline constexpr char kVersionSectionName[] = ".morvalis_version";
inline constexpr char kVersionBlockMagic[] = "MORVALIS-VERSION-INFO 1";

// The nine version strings, in the order they are read.
inline constexpr std::array<const char *, 9> kVersionStringNames = {
    "CompanyName",      "FileDescription", "FileVersion",    "InternalName", "LegalCopyright",
    "OriginalFilename", "ProductName",     "ProductVersion", "Comments"};

// Failure to read the version strings of a file. The detail is the reader's
// own text: "File not found: ..." (Kind::File), "Invalid version info record
// in file ..." or "Invalid language info in file ..." (Kind::Read); the user
// is told in Russian what failed, with the file name.
class VersionInfoError : public Error {
public:
    enum class Kind { File, Read };
    VersionInfoError(Kind kind, const QString &detail, const QString &fileName = {});
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

struct VersionInfo {
    QString languageInfo;           // e.g. "041904E3"
    std::array<QString, 9> strings; // in the order of kVersionStringNames; "n/a" when missing
};

// The raw content of the named section of an ELF file, or nullopt when the
// file cannot be read, is no ELF file of this machine's class and byte order,
// has no such section, or the section is larger than `maxSize`. Damaged
// headers never read outside the file.
std::optional<QByteArray> readElfSection(const QString &fileName, const QByteArray &sectionName,
                                         qint64 maxSize);

// Parses a version block (the layout above). Throws VersionInfoError with
// `fileName` in the message when the block is damaged or its translation
// entry is missing or malformed.
VersionInfo parseVersionBlock(const QByteArray &block, const QString &fileName);

// Reads the version strings of a program file. Throws VersionInfoError.
VersionInfo readVersionInfo(const QString &fileName);

// Reader of the version strings of a program file, created at start-up and
// never shown. It holds the values of the last file read and mirrors six of
// them in its text boxes.
class TFVerInfo : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Filename READ Filename)
    Q_PROPERTY(QString LanguageInfo READ LanguageInfo)
    Q_PROPERTY(QString CompanyName READ CompanyName)
    Q_PROPERTY(QString FileDescription READ FileDescription)
    Q_PROPERTY(QString FileVersion READ FileVersion)
    Q_PROPERTY(QString InternalName READ InternalName)
    Q_PROPERTY(QString LegalCopyright READ LegalCopyright)
    Q_PROPERTY(QString OriginalFilename READ OriginalFilename)
    Q_PROPERTY(QString ProductName READ ProductName)
    Q_PROPERTY(QString ProductVersion READ ProductVersion)
    Q_PROPERTY(QString Comments READ Comments)

public:
    explicit TFVerInfo(QWidget *parent = nullptr);

    // Stores the name, reads the file's version strings and fills the text
    // boxes. On failure the strings and boxes are left empty and the
    // VersionInfoError propagates to the caller.
    void SetFilename(const QString &fileName);

    const QString &Filename() const { return filename_; }
    const QString &LanguageInfo() const { return info_.languageInfo; }
    const QString &CompanyName() const { return info_.strings[0]; }
    const QString &FileDescription() const { return info_.strings[1]; }
    const QString &FileVersion() const { return info_.strings[2]; }
    const QString &InternalName() const { return info_.strings[3]; }
    const QString &LegalCopyright() const { return info_.strings[4]; }
    const QString &OriginalFilename() const { return info_.strings[5]; }
    const QString &ProductName() const { return info_.strings[6]; }
    const QString &ProductVersion() const { return info_.strings[7]; }
    const QString &Comments() const { return info_.strings[8]; }

    QLineEdit *ECompanyName = nullptr;
    QLineEdit *EFileVersion = nullptr;
    QLineEdit *EOriginalFilename = nullptr;
    QLineEdit *EProductName = nullptr;
    QLineEdit *EProductVersion = nullptr;
    QLineEdit *EComments = nullptr;

private:
    void fillBoxes();

    QString filename_;
    VersionInfo info_;
};

} // namespace mv
