/*
 * Reads the version strings that the program carries inside its own ELF file and shows some of
 * them in a hidden widget. readVersionInfo first checks that the file exists. readElfSection then
 * walks the section header table and the section name table to find the named section, reading
 * every range through readRange so that damaged offsets stay inside the file. parseVersionBlock
 * splits that section into a VersionInfo. A missing file throws VersionInfoError of Kind::File,
 * and every later failure throws Kind::Read, each with a Russian message from versionUserMessage.
 * TFVerInfo::SetFilename clears the stored values, reads the file and copies six strings into
 * read-only boxes.
 */
#include "shell/VerInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include <elf.h>

#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Version blocks are a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxVersionBlockSize = qint64{64} * 1024;
// Section name tables of our programs are a few kilobytes.
constexpr qint64 kMaxSectionNameTableSize = qint64{1024} * 1024;

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// The headers are copied with memcpy and never byte-swapped, so readElfSection accepts only files
// whose data encoding matches the host's byte order.
constexpr unsigned char kNativeElfData = ELFDATA2LSB;
#else
constexpr unsigned char kNativeElfData = ELFDATA2MSB;
#endif

// Reads `size` bytes at `offset`, only when they lie wholly inside the file.
std::optional<QByteArray> readRange(QFile &file, quint64 offset, quint64 size) {
    const auto fileSize = static_cast<quint64>(file.size());
    // The test is written as a subtraction so that unsigned addition cannot wrap. For example,
    // offset 100 with size 2^64−50 would sum to 50 and pass an offset+size check. Testing offset
    // first keeps fileSize − offset from underflowing.
    if (offset > fileSize || size > fileSize - offset)
        return std::nullopt;
    if (!file.seek(static_cast<qint64>(offset)))
        return std::nullopt;
    QByteArray bytes = file.read(static_cast<qint64>(size));
    // A short read, for example when the file shrank after size() was taken, gives nullopt rather
    // than partial bytes.
    if (static_cast<quint64>(bytes.size()) != size)
        return std::nullopt;
    return bytes;
}

// The caller must make sure bytes holds at least at + sizeof(T) bytes. memcpy avoids the alignment
// problems of casting the buffer.
template <typename T> T fromBytes(const QByteArray &bytes, qsizetype at = 0) {
    T value;
    std::memcpy(&value, bytes.constData() + at, sizeof(T));
    return value;
}

QString invalidRecord(const QString &fileName) {
    return u"Invalid version info record in file "_s + fileName;
}

// Empty text passes; the caller checks the length on its own.
bool isHexDigits(QByteArrayView text) {
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

} // namespace

namespace {

// For Kind::File and "/opt/app" this gives "Не найден файл программы «/opt/app»". With an empty
// name it gives only the phrase.
QString versionUserMessage(VersionInfoError::Kind kind, const QString &fileName) {
    const QString what = kind == VersionInfoError::Kind::File
                             ? u"Не найден файл программы"_s
                             : u"Не удалось прочитать сведения о версии программы"_s;
    return fileName.isEmpty() ? what : u"%1 «%2»"_s.arg(what, QDir::toNativeSeparators(fileName));
}

} // namespace

VersionInfoError::VersionInfoError(Kind kind, const QString &detail, const QString &fileName)
    : Error(versionUserMessage(kind, fileName), detail), kind_(kind) {}

std::optional<QByteArray> readElfSection(const QString &fileName, const QByteArray &sectionName,
                                         qint64 maxSize) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;

    const std::optional<QByteArray> headerBytes = readRange(file, 0, sizeof(Elf64_Ehdr));
    if (!headerBytes)
        return std::nullopt;
    const auto header = fromBytes<Elf64_Ehdr>(*headerBytes);
    // An entry size other than sizeof(Elf64_Shdr) would misplace every header copied below, so
    // such files are rejected together with those of another class or byte order and those without
    // a section table.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != kNativeElfData || header.e_shoff == 0 ||
        header.e_shentsize != sizeof(Elf64_Shdr))
        return std::nullopt;

    // With very many sections the count and the name table's index move into
    // the first section header.
    const std::optional<QByteArray> firstBytes = readRange(file, header.e_shoff, sizeof(Elf64_Shdr));
    if (!firstBytes)
        return std::nullopt;
    const auto first = fromBytes<Elf64_Shdr>(*firstBytes);
    const quint64 count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
    const quint64 namesIndex = header.e_shstrndx != SHN_XINDEX ? header.e_shstrndx : first.sh_link;
    // Capping the count at what the file could hold keeps a damaged count from sizing a huge
    // vector. Requiring namesIndex < count keeps sections[namesIndex] in range.
    if (count == 0 || namesIndex >= count || count > static_cast<quint64>(file.size()) / sizeof(Elf64_Shdr))
        return std::nullopt;

    const std::optional<QByteArray> table = readRange(file, header.e_shoff, count * sizeof(Elf64_Shdr));
    if (!table)
        return std::nullopt;
    // Copying into a vector gives properly aligned Elf64_Shdr values.
    std::vector<Elf64_Shdr> sections(count);
    std::memcpy(sections.data(), table->constData(), count * sizeof(Elf64_Shdr));

    const Elf64_Shdr &namesSection = sections[namesIndex];
    // A SHT_NOBITS section occupies no bytes in the file, so its offset would point at unrelated
    // data.
    if (namesSection.sh_type == SHT_NOBITS || namesSection.sh_size > kMaxSectionNameTableSize)
        return std::nullopt;
    const std::optional<QByteArray> names = readRange(file, namesSection.sh_offset, namesSection.sh_size);
    if (!names)
        return std::nullopt;

    for (const Elf64_Shdr &section : sections) {
        // Name offsets outside the table, and names without a terminating NUL, are skipped rather
        // than failing the whole search.
        if (section.sh_name >= static_cast<quint64>(names->size()))
            continue;
        const qsizetype end = names->indexOf('\0', section.sh_name);
        if (end < 0)
            continue;
        if (QByteArrayView(names->constData() + section.sh_name, end - section.sh_name) != sectionName)
            continue;
        // The first section whose name matches decides the result; an unusable one ends the search
        // with nullopt instead of looking for another section with the same name.
        if (section.sh_type == SHT_NOBITS || section.sh_size > static_cast<quint64>(maxSize))
            return std::nullopt;
        return readRange(file, section.sh_offset, section.sh_size);
    }
    return std::nullopt;
}

VersionInfo parseVersionBlock(const QByteArray &block, const QString &fileName) {
    // Split into NUL-terminated entries up to the empty one that ends the
    // block; a block that runs out before it is damaged.
    QList<QByteArrayView> entries;
    qsizetype at = 0;
    bool ended = false;
    // For "M\0A=1\0\0" the entries are "M" and "A=1", then the empty entry sets ended. A block
    // whose last byte ends an entry leaves the loop with ended false. Bytes after the empty entry
    // are ignored.
    while (at < block.size()) {
        const qsizetype end = block.indexOf('\0', at);
        if (end < 0)
            break;
        if (end == at) {
            ended = true;
            break;
        }
        entries.append(QByteArrayView(block.constData() + at, end - at));
        at = end + 1;
    }
    // entries is empty when the block starts with NUL, so the magic check needs the guard.
    if (!ended || entries.isEmpty() || entries.front() != QByteArrayView(kVersionBlockMagic))
        throw VersionInfoError(VersionInfoError::Kind::Read, invalidRecord(fileName), fileName);

    std::optional<QByteArrayView> translation;
    VersionInfo info;
    std::array<bool, kVersionStringNames.size()> found{};
    for (qsizetype i = 1; i < entries.size(); ++i) {
        const QByteArrayView entry = entries[i];
        const qsizetype equals = entry.indexOf('=');
        // indexOf gives −1 when there is no '=' and 0 when the name is empty; both throw. An empty
        // value is allowed.
        if (equals <= 0)
            throw VersionInfoError(VersionInfoError::Kind::Read, invalidRecord(fileName), fileName);
        const QByteArrayView name = entry.first(equals);
        const QByteArrayView value = entry.sliced(equals + 1);
        // When a name occurs twice, the first one counts.
        if (name == QByteArrayView("Translation")) {
            if (!translation)
                translation = value;
            continue;
        }
        // The names are distinct, so at most one slot matches even without a break.
        for (std::size_t n = 0; n < kVersionStringNames.size(); ++n) {
            if (!found[n] && name == QByteArrayView(kVersionStringNames[n])) {
                info.strings[n] = QString::fromUtf8(value);
                found[n] = true;
            }
        }
    }

    // The translation key: the language and the code page, four hex digits each.
    if (!translation || translation->size() != 8 || !isHexDigits(*translation))
        throw VersionInfoError(VersionInfoError::Kind::Read, u"Invalid language info in file "_s + fileName,
                               fileName);
    info.languageInfo = QString::fromLatin1(*translation).toUpper();

    // The "n/a" defaults are filled only after the translation has been checked, so a throw never
    // returns partly defaulted data.
    for (std::size_t n = 0; n < kVersionStringNames.size(); ++n) {
        if (!found[n])
            info.strings[n] = u"n/a"_s;
    }
    return info;
}

VersionInfo readVersionInfo(const QString &fileName) {
    const QFileInfo fileInfo(fileName);
    // Existence is checked apart from the section read so that a missing file is reported as
    // Kind::File, while every other failure counts as a damaged record.
    if (!fileInfo.exists() || fileInfo.isDir())
        throw VersionInfoError(VersionInfoError::Kind::File, u"File not found: "_s + fileName, fileName);
    const std::optional<QByteArray> block =
        readElfSection(fileName, QByteArray(kVersionSectionName), kMaxVersionBlockSize);
    // An empty section is treated like a missing one.
    if (!block || block->isEmpty())
        throw VersionInfoError(VersionInfoError::Kind::Read, invalidRecord(fileName), fileName);
    return parseVersionBlock(*block, fileName);
}

// The line edits are Qt children of this widget, which owns them; only the six public pointers
// keep access to them.
TFVerInfo::TFVerInfo(QWidget *parent) : QWidget(parent) {
    setObjectName(u"FVerInfo"_s);
    auto *layout = new QFormLayout(this);
    const auto addBox = [this, layout](const QString &objectName, const QString &label) {
        auto *box = new QLineEdit(this);
        box->setObjectName(objectName);
        box->setReadOnly(true);
        layout->addRow(label, box);
        return box;
    };
    ECompanyName = addBox(u"ECompanyName"_s, u"Компания"_s);
    EFileVersion = addBox(u"EFileVersion"_s, u"Версия файла"_s);
    EOriginalFilename = addBox(u"EOriginalFilename"_s, u"Оригенальное имя файла"_s);
    EProductName = addBox(u"EProductName"_s, u"Имя продукта"_s);
    EProductVersion = addBox(u"EProductVersion"_s, u"Версия продукта"_s);
    EComments = addBox(u"EComments"_s, u"Комментарии"_s);
}

void TFVerInfo::SetFilename(const QString &fileName) {
    filename_ = fileName;
    // Nothing of the previous file survives a failed read.
    info_ = VersionInfo{};
    fillBoxes();
    // The assignment happens only when readVersionInfo returns, so a throw leaves the cleared
    // values of the step above. filename_ keeps the new name either way.
    info_ = readVersionInfo(fileName);
    fillBoxes();
}

// Only six of the strings have boxes; LanguageInfo, FileDescription, InternalName and
// LegalCopyright are reachable only through the accessors.
void TFVerInfo::fillBoxes() {
    ECompanyName->setText(CompanyName());
    EFileVersion->setText(FileVersion());
    EOriginalFilename->setText(OriginalFilename());
    EProductName->setText(ProductName());
    EProductVersion->setText(ProductVersion());
    EComments->setText(Comments());
}

} // namespace mv
