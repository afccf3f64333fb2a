/*
 * Checks the zip layer from both ends: writeSingleMemberZip packs one source file into an archive,
 * and ZipReader opens an archive, lists its members and extracts one of them by index. Each test
 * works in a fresh temporary folder owned by the fixture and builds its input with writeAll or
 * writeTestZip. Results are checked through libzip itself, through ZipReader, or by listing the
 * folder so that stray temporary files show up. Every failure is expected as an ArchiveError, with
 * the file already in place left as it was.
 */
#include "platform/system/ZipArchive.h"

#include "support/TestZip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::readAll;
using test::TestZipMember;
using test::writeAll;
using test::writeTestZip;

// Each test gets its own QTemporaryDir, and path() joins a bare name onto it, so no test sees
// another's files.
class ZipArchiveTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(ZipArchiveTest, WritesOneDeflatedMemberUnderItsBareNameAndReadsItBack) {
    // 5000 lines of multiples of 7919 repeat the same digits often, so deflate shrinks them; the
    // comp_size check below relies on that.
    QByteArray content;
    for (int i = 0; i < 5000; ++i)
        content += QByteArray::number(i * 7919) + '\n';
    writeAll(path(u"source.bin"_s), content);
    // An archive already stands under the name, so the write has to replace it rather than create
    // it.
    writeAll(path(u"out.zip"_s), "old archive");

    writeSingleMemberZip(path(u"out.zip"_s), u"Morvalis.mde"_s, path(u"source.bin"_s));

    // Nothing is left beside it but the source and the archive.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 2);
    int code = 0;
    // The archive is opened with libzip directly, so the method and sizes are checked without
    // going through ZipReader's own parsing.
    zip_t *raw =
        zip_open(QFile::encodeName(path(u"out.zip"_s)).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    ASSERT_NE(raw, nullptr);
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(raw, 0, 0, &st), 0);
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    EXPECT_LT(st.comp_size, st.size);
    // zip_discard closes the read-only handle without writing anything back.
    zip_discard(raw);

    ZipReader reader(path(u"out.zip"_s));
    ASSERT_EQ(reader.members().size(), 1u);
    const ZipMember &m = reader.members().front();
    EXPECT_EQ(m.name, u"Morvalis.mde"_s);
    EXPECT_EQ(m.size, static_cast<std::uint64_t>(content.size()));
    EXPECT_FALSE(m.encrypted || m.link || m.directory);
    EXPECT_TRUE(m.knownMethod);
    reader.extract(0, path(u"copy.bin"_s));
    EXPECT_EQ(readAll(path(u"copy.bin"_s)), content);
}

TEST_F(ZipArchiveTest, AFailedWriteLeavesTheExistingArchiveAndNoTemporaryFile) {
    writeAll(path(u"out.zip"_s), "old archive");
    EXPECT_THROW(writeSingleMemberZip(path(u"out.zip"_s), u"Morvalis.mde"_s, path(u"missing.bin"_s)),
                 ArchiveError);
    EXPECT_EQ(readAll(path(u"out.zip"_s)), QByteArray("old archive"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{u"out.zip"_s});
}

TEST_F(ZipArchiveTest, DescribesLinksFoldersAndEncryptedMembers) {
    // Going by the checks below, the third field marks a link and the fourth marks an encrypted
    // member, and a name ending in a slash is a folder.
    writeTestZip(path(u"a.zip"_s), {
                                       {u"../Morvalis.mde"_s, "x"},
                                       {u"Morvalis.mde"_s, "target", true},
                                       {u"sub/"_s, {}},
                                       {u"secret.mde"_s, "data", false, true},
                                   });
    ZipReader reader(path(u"a.zip"_s));
    const std::vector<ZipMember> &m = reader.members();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].name, u"../Morvalis.mde"_s);
    EXPECT_TRUE(m[1].link);
    EXPECT_TRUE(m[2].directory);
    EXPECT_TRUE(m[3].encrypted);
    // The "../" name is reported exactly as stored and counts as an ordinary member.
    EXPECT_FALSE(m[0].link || m[0].directory || m[0].encrypted);
}

// Files that are no archive, or a damaged one, are refused on opening.
TEST_F(ZipArchiveTest, RefusesWhatIsNoWholeArchive) {
    writeTestZip(path(u"good.zip"_s), {{u"Morvalis.mde"_s, QByteArray(4000, 'a')}});
    const QByteArray good = readAll(path(u"good.zip"_s));
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"not a zip", "SQLite format 3\0 and some more bytes"},
        {"truncated", good.left(good.size() - 30)},
        {"cut in half", good.left(good.size() / 2)},
    };
    // Each case overwrites bad.zip, and opening alone must throw; no member is read.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(path(u"bad.zip"_s), c.bytes);
        EXPECT_THROW(ZipReader{path(u"bad.zip"_s)}, ArchiveError);
    }
    EXPECT_THROW(ZipReader{path(u"missing.zip"_s)}, ArchiveError);
}

TEST_F(ZipArchiveTest, ExtractRefusesAMemberWhoseChecksumFailsAndLeavesNoFile) {
    const QByteArray content(4000, 'a');
    writeTestZip(path(u"a.zip"_s), {{u"Morvalis.mde"_s, content}});
    QByteArray bytes = readAll(path(u"a.zip"_s));
    // Finding the 4000 bytes as they are shows the test member is stored uncompressed, so changing
    // one byte leaves the headers readable and only the checksum fails.
    const qsizetype at = bytes.indexOf(content);
    ASSERT_GT(at, 0);
    bytes[at + 100] = 'b';
    writeAll(path(u"a.zip"_s), bytes);

    ZipReader reader(path(u"a.zip"_s));
    EXPECT_THROW(reader.extract(0, path(u"out.bin"_s)), ArchiveError);
    // Extraction leaves no partial output behind.
    EXPECT_FALSE(QFile::exists(path(u"out.bin"_s)));
}

TEST_F(ZipArchiveTest, ExtractNeverOverwritesAnExistingFile) {
    writeTestZip(path(u"a.zip"_s), {{u"Morvalis.mde"_s, "new"}});
    writeAll(path(u"out.bin"_s), "old");
    ZipReader reader(path(u"a.zip"_s));
    EXPECT_THROW(reader.extract(0, path(u"out.bin"_s)), ArchiveError);
    // The refusal happens before anything is written, so the old content survives.
    EXPECT_EQ(readAll(path(u"out.bin"_s)), QByteArray("old"));
}

} // namespace
} // namespace mv
