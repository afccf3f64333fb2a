#include "platform/system/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

class IniFileTest : public ::testing::Test {
protected:
    QString path() const { return dir_.filePath(u"Data.ini"_s); }

    void put(const QByteArray &content) const {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray content() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir_;
};

TEST_F(IniFileTest, MissingFileReadsDefaultsAndIsNotCreated) {
    const IniFile ini(path());
    EXPECT_EQ(ini.readString(u"path"_s, u"baza"_s, u"none"_s), u"none"_s);
    EXPECT_FALSE(ini.value(u"path"_s, u"baza"_s).has_value());
    const IniFile::IntReading color = ini.readIntChecked(u"Zastav"_s, u"Color"_s, 7);
    EXPECT_EQ(color.value, 7);
    EXPECT_EQ(color.status, IniFile::IntStatus::Missing);
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_TRUE(ini.keys(u"path"_s).isEmpty());

    IniFile(path()).eraseSection(u"path"_s);
    IniFile(path()).eraseKey(u"path"_s, u"baza"_s);
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(IniFileTest, WriteCreatesFileAndReadsBack) {
    IniFile ini(path());
    ini.writeString(u"path"_s, u"baza"_s, u"C:\\Авто салон\\Morvalis.mde"_s);
    ini.writeInt(u"Zastav"_s, u"Color"_s, -16777201);
    EXPECT_EQ(content(),
              u"[path]\nbaza=C:\\Авто салон\\Morvalis.mde\n[Zastav]\nColor=-16777201\n"_s.toUtf8());
    EXPECT_EQ(ini.readString(u"path"_s, u"baza"_s), u"C:\\Авто салон\\Morvalis.mde"_s);
    EXPECT_EQ(ini.readInt(u"Zastav"_s, u"Color"_s, 0), -16777201);
}

TEST_F(IniFileTest, NamesMatchWithoutRegardToCase) {
    put(u"[Path]\nBaza=first\n[Настройки]\nЦвет=красный\n"_s.toUtf8());
    const IniFile ini(path());
    EXPECT_EQ(ini.readString(u"PATH"_s, u"bAzA"_s), u"first"_s);
    EXPECT_EQ(ini.readString(u" path "_s, u" baza "_s), u"first"_s);
    EXPECT_EQ(ini.readString(u"НАСТРОЙКИ"_s, u"цВЕТ"_s), u"красный"_s);
    EXPECT_TRUE(ini.sectionExists(u"path"_s));
    EXPECT_FALSE(ini.sectionExists(u"paths"_s));
}

// A file written by hand (or by the old program): CR LF, comments, blank
// lines, odd spacing and spelling. One write changes exactly one line.
TEST_F(IniFileTest, WriteChangesOnlyItsLine) {
    const QByteArray before = "; settings\r\n"
                              "\r\n"
                              "[Path]\r\n"
                              "  Baza = old value \r\n"
                              "# keep me\r\n"
                              "\r\n"
                              "[Zastav]\r\n"
                              "Color=12\r\n";
    put(before);
    IniFile ini(path());
    ini.writeString(u"PATH"_s, u"BAZA"_s, u"D:\\new.mde"_s);
    QByteArray expected = before;
    expected.replace("  Baza = old value \r\n", "  Baza = D:\\new.mde\r\n");
    EXPECT_EQ(content(), expected);
}

TEST_F(IniFileTest, NewKeyGoesAfterLastEntryOfItsSection) {
    put("[a]\r\nx=1\r\n; about b\r\n\r\n[b]\r\ny=2");
    IniFile ini(path());
    ini.writeString(u"A"_s, u"z"_s, u"3"_s);
    ini.writeString(u"b"_s, u"w"_s, u"4"_s);
    ini.writeString(u"c"_s, u"v"_s, u"5"_s);
    EXPECT_EQ(content(),
              QByteArray("[a]\r\nx=1\r\nz=3\r\n; about b\r\n\r\n[b]\r\ny=2\r\nw=4\r\n[c]\r\nv=5\r\n"));
    EXPECT_EQ(ini.sections(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(ini.keys(u"A"_s), (QStringList{u"x"_s, u"z"_s}));
}

TEST_F(IniFileTest, LinuxLineEndsStayLinux) {
    put("[a]\nx=1\n");
    IniFile(path()).writeString(u"b"_s, u"y"_s, u"2"_s);
    EXPECT_EQ(content(), QByteArray("[a]\nx=1\n[b]\ny=2\n"));
}

TEST_F(IniFileTest, ValuesKeepInnerBlanksAndRoundTrip) {
    put("[s]\nplain=  two  words  \nquoted=\"  padded \"\nsingle='x'\nempty=\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString(u"s"_s, u"plain"_s), u"two  words"_s);
    EXPECT_EQ(ini.readString(u"s"_s, u"quoted"_s), u"  padded "_s);
    EXPECT_EQ(ini.readString(u"s"_s, u"single"_s), u"x"_s);
    EXPECT_EQ(ini.value(u"s"_s, u"empty"_s), std::optional<QString>(QString()));

    for (const QString &value :
         {u"  lead"_s, u"trail  "_s, u"\"quoted\""_s, u"'x'"_s, u"a = b ; c"_s, QString()}) {
        ini.writeString(u"s"_s, u"round"_s, value);
        EXPECT_EQ(ini.readString(u"s"_s, u"round"_s, u"<default>"_s), value);
    }
}

TEST_F(IniFileTest, IntegersAndNonIntegersAreTold) {
    put("[n]\ndec= 42 \nneg=-7\nhex=$FF\nhexc=0xFFFFFFFF\nword=abc\ntail=12abc\nempty=\nhuge=99999999999\n");
    const IniFile ini(path());
    struct Case {
        const char16_t *key;
        int value;
        IniFile::IntStatus status;
    };
    const Case cases[] = {{u"dec", 42, IniFile::IntStatus::Ok},
                          {u"neg", -7, IniFile::IntStatus::Ok},
                          {u"hex", 255, IniFile::IntStatus::Ok},
                          {u"hexc", -1, IniFile::IntStatus::Ok},
                          {u"word", 5, IniFile::IntStatus::NotAnInteger},
                          {u"tail", 5, IniFile::IntStatus::NotAnInteger},
                          {u"empty", 5, IniFile::IntStatus::NotAnInteger},
                          {u"huge", 5, IniFile::IntStatus::NotAnInteger},
                          {u"absent", 5, IniFile::IntStatus::Missing}};
    for (const Case &c : cases) {
        const IniFile::IntReading r = ini.readIntChecked(u"n"_s, QString::fromUtf16(c.key), 5);
        EXPECT_EQ(r.value, c.value) << QString::fromUtf16(c.key).toStdString();
        EXPECT_EQ(r.status, c.status) << QString::fromUtf16(c.key).toStdString();
    }
}

TEST_F(IniFileTest, EraseSectionRemovesAllItsLinesOnly) {
    put("; top\n[grid]\ncol1=10\n; width\n\n[Keep]\nk=v\n[GRID]\ncol2=20\n");
    IniFile ini(path());
    ini.eraseSection(u"Grid"_s);
    EXPECT_EQ(content(), QByteArray("; top\n[Keep]\nk=v\n"));
    EXPECT_FALSE(ini.sectionExists(u"grid"_s));

    ini.eraseKey(u"keep"_s, u"K"_s);
    EXPECT_EQ(content(), QByteArray("; top\n[Keep]\n"));
}

TEST_F(IniFileTest, FirstOfDuplicateKeysCounts) {
    put("[s]\nk=1\nK=2\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString(u"s"_s, u"k"_s), u"1"_s);
    ini.writeString(u"s"_s, u"k"_s, u"3"_s);
    EXPECT_EQ(content(), QByteArray("[s]\nk=3\nK=2\n"));
}

TEST_F(IniFileTest, BytesThatAreNotUtf8SurviveAWriteElsewhere) {
    const QByteArray legacy = "[old]\nname=\xcf\xf0\xe8\xe2\xe5\xf2\n"; // Windows-1251 text
    put("\xEF\xBB\xBF" + legacy);
    IniFile(path()).writeString(u"new"_s, u"k"_s, u"v"_s);
    EXPECT_EQ(content(), "\xEF\xBB\xBF" + legacy + "[new]\nk=v\n");
}

TEST_F(IniFileTest, WriteAllOfASectionAtOnce) {
    IniFile ini(path());
    ini.writeStrings(u"Grid"_s, {{u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}, {u"A"_s, u"3"_s}});
    EXPECT_EQ(content(), QByteArray("[Grid]\na=3\nb=2\n"));
}

TEST_F(IniFileTest, RefusesNamesAndValuesThatWouldBreakTheFile) {
    put("[s]\nk=v\n");
    IniFile ini(path());
    EXPECT_THROW(ini.writeString(u"s"_s, u"k"_s, u"v\n[evil]"_s), std::invalid_argument);
    EXPECT_THROW(ini.writeString(u"s"_s, u"a=b"_s, u"v"_s), std::invalid_argument);
    EXPECT_THROW(ini.writeString(u"s"_s, u";k"_s, u"v"_s), std::invalid_argument);
    EXPECT_THROW(ini.writeString(u"s"_s, u" "_s, u"v"_s), std::invalid_argument);
    EXPECT_THROW(ini.writeString(u"s]x"_s, u"k"_s, u"v"_s), std::invalid_argument);
    EXPECT_THROW(ini.writeString(QString(), u"k"_s, u"v"_s), std::invalid_argument);
    EXPECT_THROW(ini.writeStrings(u"s"_s, {{u"ok"_s, u"1"_s}, {u"bad\r"_s, u"2"_s}}), std::invalid_argument);
    EXPECT_EQ(content(), QByteArray("[s]\nk=v\n"));
}

TEST_F(IniFileTest, FilesThatCannotBeReadOrWrittenThrow) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir(u"folder.ini"_s));
    const IniFile folder(dir_.filePath(u"folder.ini"_s));
    EXPECT_THROW(folder.readString(u"s"_s, u"k"_s), IniFileError);

    IniFile nowhere(dir_.filePath(u"no such folder/Data.ini"_s));
    EXPECT_THROW(nowhere.writeString(u"s"_s, u"k"_s, u"v"_s), IniFileError);
}

} // namespace
} // namespace mv
