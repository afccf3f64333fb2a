/*
 * Builds the byte images that the version tests read. versionBlock lays out a NUL-separated block;
 * elfFile places the ELF header at offset 0, then each section's content in order, then the
 * section name table, zero padding to a multiple of 8, and finally the section header table whose
 * first entry is the null section.
 */
#include "shell/VersionTestFiles.h"

#include <QSysInfo>

#include <elf.h>

#include <cstring>
#include <vector>

namespace mv::test {

QByteArray versionBlock(const QList<QByteArray> &entries, const QByteArray &magic) {
    // For entries {"A=1"} the result is the magic, NUL, "A=1", NUL, then one more NUL: the empty
    // entry that ends the block.
    QByteArray block = magic + '\0';
    for (const QByteArray &entry : entries)
        block += entry + '\0';
    return block + '\0';
}

QByteArray elfFile(const QList<QPair<QByteArray, QByteArray>> &sections) {
    // Starts with a NUL so that name offset 0 is the empty name used by the null section.
    QByteArray names(1, '\0');
    std::vector<Elf64_Shdr> headers(1); // the null section
    // Zero-filled room for the ELF header, which is written last once e_shoff and e_shnum are
    // known.
    QByteArray bytes(sizeof(Elf64_Ehdr), '\0');
    const auto addSection = [&](const QByteArray &name, const QByteArray &content, Elf64_Word type) {
        Elf64_Shdr header{};
        // The name's offset is the size of the name table before the name is added.
        header.sh_name = static_cast<Elf64_Word>(names.size());
        header.sh_type = type;
        header.sh_offset = static_cast<Elf64_Off>(bytes.size());
        header.sh_size = static_cast<Elf64_Xword>(content.size());
        header.sh_addralign = 1;
        names += name + '\0';
        bytes += content;
        headers.push_back(header);
    };
    for (const auto &[name, content] : sections)
        addSection(name, content, SHT_PROGBITS);
    const QByteArray tableName = QByteArrayLiteral(".shstrtab");
    names += tableName + '\0';
    Elf64_Shdr table{};
    // The table's own name is already appended, so its offset is the new size minus its length
    // minus its NUL.
    table.sh_name = static_cast<Elf64_Word>(names.size() - tableName.size() - 1);
    table.sh_type = SHT_STRTAB;
    table.sh_offset = static_cast<Elf64_Off>(bytes.size());
    table.sh_size = static_cast<Elf64_Xword>(names.size());
    table.sh_addralign = 1;
    bytes += names;
    headers.push_back(table);
    // Pads so the section header table begins at an offset that is a multiple of 8.
    while (bytes.size() % 8 != 0)
        bytes += '\0';

    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    // The byte order of this machine, since every field is copied in host order.
    header.e_ident[EI_DATA] = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ELFDATA2LSB : ELFDATA2MSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_EXEC;
    header.e_machine = EM_X86_64;
    header.e_version = EV_CURRENT;
    header.e_ehsize = sizeof(Elf64_Ehdr);
    header.e_shoff = static_cast<Elf64_Off>(bytes.size());
    header.e_shentsize = sizeof(Elf64_Shdr);
    header.e_shnum = static_cast<Elf64_Half>(headers.size());
    // The name table was added last, so it is the final header.
    header.e_shstrndx = static_cast<Elf64_Half>(headers.size() - 1);
    std::memcpy(bytes.data(), &header, sizeof header);
    bytes.append(reinterpret_cast<const char *>(headers.data()),
                 static_cast<qsizetype>(headers.size()) * static_cast<qsizetype>(sizeof(Elf64_Shdr)));
    return bytes;
}

} // namespace mv::test
