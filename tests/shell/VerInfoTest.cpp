/*
 * Tests readVersionInfo, readElfSection and TFVerInfo against version blocks kept in an ELF
 * section named .morvalis_version: a block is a magic line followed by NUL-ended name=value
 * entries and an empty entry. The test program links in a block of its own so that reading a real
 * built file is covered, while VersionFiles writes synthetic ELF files, made by elfFile and
 * versionBlock, into a temporary folder, including ones with damaged headers. Every failure is a
 * VersionInfoError carrying a kind, a detail that ends with the file path, and a user message that
 * contains the path.
 */
#include "shell/VerInfo.h"

#include "shell/VersionTestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <functional>

using namespace Qt::StringLiterals;

// This test program carries version strings of its own, as the build puts
// them into the program files: Comments is left out on purpose.
[[gnu::used, gnu::section(".morvalis_version")]] const char testVersionBlock[] =
    "MORVALIS-VERSION-INFO 1\0"
    "Translation=041904e3\0"
    "CompanyName=Тест-Мастер\0"
    "FileDescription=Проверка сведений о версии\0"
    "FileVersion=9.8.7.65\0"
    "InternalName=system_tests\0"
    "LegalCopyright=© Тест-Мастер\0"
    "OriginalFilename=system_tests\0"
    "ProductName=Тест\0"
    "ProductVersion=9.8.7\0"
    "";

namespace mv {
namespace {

using test::elfFile;
using test::versionBlock;

// dir_ is a QTemporaryDir removed with the fixture; write() creates or overwrites a file there and
// returns its path, recording a failed open as a test failure while still returning the path.
class VersionFiles : public ::testing::Test {
protected:
    QString write(const QString &name, const QByteArray &bytes) const {
        QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // An ELF file with a version section holding `block`.
    QString withBlock(const QByteArray &block) const {
        // Every call writes the same file name, so each call replaces the previous file; the .text
        // section before it keeps the version section from being the first one.
        return write(u"program"_s,
                     elfFile({{".text", QByteArray(32, '\x90')}, {".morvalis_version", block}}));
    }

    QTemporaryDir dir_;
};

TEST_F(VersionFiles, ReadsTheStringsOfThisProgramFile) {
    // Reads this test program itself, whose block is linked in above; the translation comes back
    // in upper-case hexadecimal although the block has it in lower case.
    const VersionInfo info = readVersionInfo(QCoreApplication::applicationFilePath());
    EXPECT_EQ(info.languageInfo, u"041904E3"_s);
    // The strings follow the fixed order of kVersionStringNames, with Comments last at index 8;
    // the block leaves it out, so it reads as "n/a".
    const std::array<QString, 9> expected = {u"Тест-Мастер"_s,
                                             u"Проверка сведений о версии"_s,
                                             u"9.8.7.65"_s,
                                             u"system_tests"_s,
                                             u"© Тест-Мастер"_s,
                                             u"system_tests"_s,
                                             u"Тест"_s,
                                             u"9.8.7"_s,
                                             u"n/a"_s};
    EXPECT_EQ(info.strings, expected);
}

TEST_F(VersionFiles, BlockEntries) {
    // Unknown names are skipped, the first of two equal names counts, a value
    // keeps its own "=" and line breaks, names left out read as "n/a".
    const QString path =
        withBlock(versionBlock({"Translation=040904B0", "Translation=041904E3", "Future=whatever",
                                "ProductName=Склад=учет\r\nплюс", "ProductName=second", "Comments="}));
    const VersionInfo info = readVersionInfo(path);
    EXPECT_EQ(info.languageInfo, u"040904B0"_s);
    EXPECT_EQ(info.strings[6], u"Склад=учет\r\nплюс"_s);
    EXPECT_EQ(info.strings[8], QString()); // present but empty is not missing
    // Only ProductName (6) and Comments (8) are given, so every other index reads as "n/a".
    for (const int missing : {0, 1, 2, 3, 4, 5, 7})
        EXPECT_EQ(info.strings[missing], u"n/a"_s) << kVersionStringNames[missing];
}

// A null content means no file is written, so the path does not exist; message is the fixed detail
// prefix that comes before the path.
struct ErrorCase {
    const char *name;
    VersionInfoError::Kind kind;
    const char *message; // followed by the file name
    QByteArray (*content)();
};

// A valid block whose Translation value is taken as given, so in those cases only the translation
// can be wrong.
QByteArray goodEntries(QByteArray translation) {
    return versionBlock({"Translation=" + translation, "ProductVersion=1.0"});
}

// A missing file gives the File kind; anything wrong with the section or the block structure gives
// the record message; a well-formed block with a bad translation gives the language message.
const ErrorCase errorCases[] = {
    {"Missing file", VersionInfoError::Kind::File, "File not found: ", nullptr},
    {"Plain text file", VersionInfoError::Kind::Read, "Invalid version info record in file ",
     [] {
         return QByteArray("not a program\n");
     }},
    {"No version section", VersionInfoError::Kind::Read, "Invalid version info record in file ",
     [] {
         return elfFile({{".text", QByteArray(16, '\0')}, {".data", QByteArray("abc", 3)}});
     }},
    {"Wrong magic", VersionInfoError::Kind::Read, "Invalid version info record in file ",
     [] {
         return elfFile({{".morvalis_version", versionBlock({"Translation=041904E3"}, "OTHER-INFO 1")}});
     }},
    {"Later layout version", VersionInfoError::Kind::Read, "Invalid version info record in file ",
     [] {
         return elfFile(
             {{".morvalis_version", versionBlock({"Translation=041904E3"}, "MORVALIS-VERSION-INFO 2")}});
     }},
    {"Block without its end", VersionInfoError::Kind::Read, "Invalid version info record in file ",
     [] {
         // chopped(1) removes the NUL of the closing empty entry, so the last entry is ended but
         // the block is not.
         return elfFile({{".morvalis_version", versionBlock({"Translation=041904E3"}).chopped(1)}});
     }},
    {"Entry without a value", VersionInfoError::Kind::Read, "Invalid version info record in file ",
     [] {
         // "Comments" has no '=' and so is no name=value entry.
         return elfFile({{".morvalis_version", versionBlock({"Translation=041904E3", "Comments"})}});
     }},
    {"No translation", VersionInfoError::Kind::Read, "Invalid language info in file ",
     [] {
         return elfFile({{".morvalis_version", versionBlock({"ProductVersion=1.0"})}});
     }},
    {"Short translation", VersionInfoError::Kind::Read, "Invalid language info in file ",
     [] {
         return elfFile({{".morvalis_version", goodEntries("0419")}});
     }},
    {"Empty translation", VersionInfoError::Kind::Read, "Invalid language info in file ",
     [] {
         return elfFile({{".morvalis_version", goodEntries("")}});
     }},
    {"Translation not hexadecimal", VersionInfoError::Kind::Read, "Invalid language info in file ",
     [] {
         return elfFile({{".morvalis_version", goodEntries("0419O4E3")}});
     }},
    {"Translation too long", VersionInfoError::Kind::Read, "Invalid language info in file ",
     [] {
         return elfFile({{".morvalis_version", goodEntries("041904E3 040904B0")}});
     }},
};

TEST_F(VersionFiles, ErrorsNameTheFile) {
    for (const ErrorCase &c : errorCases) {
        SCOPED_TRACE(c.name);
        // A Cyrillic file name checks that the path is carried through unchanged into the detail
        // and the user message.
        const QString path = c.content ? write(u"Программа"_s, c.content()) : dir_.filePath(u"нет такой"_s);
        try {
            readVersionInfo(path);
            ADD_FAILURE() << "no error";
        } catch (const VersionInfoError &e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(e.detail(), QString::fromUtf8(c.message) + path);
            EXPECT_TRUE(e.userMessage().contains(path)) << e.what();
            // The user message starts with a fixed prefix, whatever the kind of failure.
            EXPECT_TRUE(e.userMessage().startsWith(u"Не "_s)) << e.what();
        }
    }
}

TEST_F(VersionFiles, SystemProgramAndFolderHaveNoVersionStrings) {
    // A system program is an ELF file without the version section, so it fails as a record error;
    // /usr/bin/true is used where /bin/true does not exist.
    const QString system = QFileInfo::exists(u"/bin/true"_s) ? u"/bin/true"_s : u"/usr/bin/true"_s;
    try {
        readVersionInfo(system);
        ADD_FAILURE() << "no error";
    } catch (const VersionInfoError &e) {
        EXPECT_EQ(e.detail(), u"Invalid version info record in file "_s + system);
    }
    try {
        // A folder path fails as a missing file, not as a read error.
        readVersionInfo(dir_.path());
        ADD_FAILURE() << "no error";
    } catch (const VersionInfoError &e) {
        EXPECT_EQ(e.detail(), u"File not found: "_s + dir_.path());
    }
}

// Damaged headers must neither crash nor read outside the file.
TEST_F(VersionFiles, DamagedElfHeadersReadAsNoVersionStrings) {
    const QByteArray good = elfFile({{".morvalis_version", goodEntries("041904E3")}});
    Elf64_Ehdr header;
    // The header is copied out of the good file only to find where its section header table
    // starts.
    std::memcpy(&header, good.constData(), sizeof header);
    // sectionAt(i) is e_shoff plus i times the 64-byte section header; index 0 is the null
    // section, so index 1 is the version section.
    const auto sectionAt = [&](int index) {
        return static_cast<qsizetype>(header.e_shoff + static_cast<quint64>(index) * sizeof(Elf64_Shdr));
    };
    struct Damage {
        const char *name;
        std::function<void(QByteArray &)> apply;
    };
    // Writes the raw bytes of value at the offset in host byte order, the same order elfFile uses,
    // so the patched field reads back as value.
    const auto patch = [](QByteArray &bytes, qsizetype at, auto value) {
        std::memcpy(bytes.data() + at, &value, sizeof value);
    };
    const Damage damages[] = {
        {"Truncated header",
         [](QByteArray &b) {
             // 40 bytes is shorter than the 64-byte ELF header itself.
             b.truncate(40);
         }},
        {"Headers beyond the end",
         [&](QByteArray &b) {
             patch(b, offsetof(Elf64_Ehdr, e_shoff), quint64(1) << 40);
         }},
        {"Huge section count",
         [&](QByteArray &b) {
             // 0xFEFF section headers of 64 bytes each run far past the end of the file.
             patch(b, offsetof(Elf64_Ehdr, e_shnum), quint16(0xFEFF));
         }},
        {"Name table index out of range",
         [&](QByteArray &b) {
             // The file has three sections (null, version, name table), so index 40 does not
             // exist.
             patch(b, offsetof(Elf64_Ehdr, e_shstrndx), quint16(40));
         }},
        {"Section beyond the end",
         [&](QByteArray &b) {
             // An offset 4 below the 64-bit maximum: adding the block size, which is well over 4
             // bytes, wraps around, so the end check must not rely on the sum.
             patch(b, sectionAt(1) + offsetof(Elf64_Shdr, sh_offset), ~quint64(0) - 4);
         }},
        {"Section size past the end",
         [&](QByteArray &b) {
             patch(b, sectionAt(1) + offsetof(Elf64_Shdr, sh_size), quint64(1) << 62);
         }},
        {"Section name past the name table",
         [&](QByteArray &b) {
             patch(b, sectionAt(1) + offsetof(Elf64_Shdr, sh_name), quint32(0xFFFFFF));
         }},
        {"Section without file content",
         [&](QByteArray &b) {
             // SHT_NOBITS marks a section that occupies no bytes of the file even though its
             // header gives an offset and a size.
             patch(b, sectionAt(1) + offsetof(Elf64_Shdr, sh_type), quint32(SHT_NOBITS));
         }},
        {"32-bit file",
         [](QByteArray &b) {
             // Marking the file 32-bit means its header must not be read with the 64-bit layout.
             b[EI_CLASS] = ELFCLASS32;
         }},
    };
    // The undamaged file reads without error, so every failure below comes from its one change.
    ASSERT_NO_THROW(readVersionInfo(write(u"good"_s, good)));
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.name);
        QByteArray bytes = good;
        d.apply(bytes);
        const QString path = write(u"damaged"_s, bytes);
        // readElfSection returns an empty optional rather than throwing; 64 KiB is the size limit
        // passed for the section.
        EXPECT_FALSE(readElfSection(path, ".morvalis_version", qint64{64} * 1024).has_value());
        try {
            readVersionInfo(path);
            ADD_FAILURE() << "no error";
        } catch (const VersionInfoError &e) {
            // Every kind of header damage reports the same record error as a file without the
            // section.
            EXPECT_EQ(e.detail(), u"Invalid version info record in file "_s + path);
        }
    }
}

TEST_F(VersionFiles, VerInfoHoldsAndShowsTheValuesOfTheLastFile) {
    TFVerInfo verInfo;
    // SetFilename reads the file right away and fills both the values and the line edits;
    // ProductVersion is also readable as a Qt property.
    verInfo.SetFilename(QCoreApplication::applicationFilePath());
    EXPECT_EQ(verInfo.Filename(), QCoreApplication::applicationFilePath());
    EXPECT_EQ(verInfo.LanguageInfo(), u"041904E3"_s);
    EXPECT_EQ(verInfo.property("ProductVersion").toString(), u"9.8.7"_s);
    EXPECT_EQ(verInfo.ECompanyName->text(), u"Тест-Мастер"_s);
    EXPECT_EQ(verInfo.EFileVersion->text(), u"9.8.7.65"_s);
    EXPECT_EQ(verInfo.EOriginalFilename->text(), u"system_tests"_s);
    EXPECT_EQ(verInfo.EProductName->text(), u"Тест"_s);
    EXPECT_EQ(verInfo.EProductVersion->text(), u"9.8.7"_s);
    EXPECT_EQ(verInfo.EComments->text(), u"n/a"_s);

    // A failed read leaves nothing of the previous file behind.
    const QString missing = dir_.filePath(u"missing"_s);
    // The failed read throws, yet Filename already holds the new path while every value and line
    // edit has been cleared.
    EXPECT_THROW(verInfo.SetFilename(missing), VersionInfoError);
    EXPECT_EQ(verInfo.Filename(), missing);
    EXPECT_EQ(verInfo.LanguageInfo(), QString());
    EXPECT_EQ(verInfo.CompanyName(), QString());
    EXPECT_EQ(verInfo.ProductVersion(), QString());
    EXPECT_EQ(verInfo.ECompanyName->text(), QString());
    EXPECT_EQ(verInfo.EProductVersion->text(), QString());
}

// The block the build generates for the program itself (the test program
// is built after it).
TEST_F(VersionFiles, MorvalisProgramCarriesTheBuildsStrings) {
#ifdef MORVALIS_BINARY
    // The build can pass the program path as MORVALIS_BINARY; otherwise it is looked for in ../bin
    // next to the test program.
    const QString program = QStringLiteral(MORVALIS_BINARY);
#else
    const QString program = QCoreApplication::applicationDirPath() + u"/../bin/Morvalis"_s;
#endif
    const VersionInfo info = readVersionInfo(program);
    // Only the length of the translation is checked, since the build chooses its value.
    EXPECT_EQ(info.languageInfo.size(), 8);
    EXPECT_EQ(info.strings[3], u"Morvalis"_s); // InternalName
    EXPECT_EQ(info.strings[5], u"Morvalis"_s); // OriginalFilename
    EXPECT_EQ(info.strings[6], u"Morvalis"_s); // ProductName
    EXPECT_FALSE(info.strings[2].isEmpty());
    // Index 2 is FileVersion and index 7 is ProductVersion.
    EXPECT_EQ(info.strings[2], info.strings[7]); // file and product version: the project version
}

} // namespace
} // namespace mv
