/*
 * Drives the data module TDMA through its startup in throwaway program folders and checks what it
 * opens, what it shows and asks, and which errors it raises. Each test builds a ProgramFolder and
 * makes a module with makeModule, which passes the folder path, the callbacks of script_ and the
 * test password function. It then calls DataModuleCreate and checks the connection, the data sets
 * and the texts script_ recorded. script_ answers questions from a queue, so the order of answers
 * decides the path startup takes. OpenDataModule opens a fresh database in SetUp for the tests
 * that edit rows and run statements.
 */
#include "database/DMAuto.h"

#include "database/NewDatabase.h"
#include "platform/storage/DatabaseLock.h"
#include "platform/system/IniFile.h"
#include "schema/Schema.h"
#include "support/ProgramFolder.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::testPassword;

using test::ProgramFolder;

// The exact status text and question expected when no database is found; tests compare whole
// lists, so any change to the wording or line breaks must be made here too.
const QString NotFoundStatus = u"БАЗА ДАННЫХ НЕ НАЙДЕНА !"_s;
const QString NotFoundQuestion = u"База данных не найдена.\n\r\n\rХотите найти ее самостоятельно?"_s;

// Records what the data module shows and answers its question from a script.
struct ScriptedUi {
    QStringList statusTexts;
    QStringList questions;
    QList<bool> answers; // answers to the not-found question, in order
    std::function<void()> onSettings = [] {
    }; // what the user does in the settings dialog
    // Counts calls of showDatabaseSettings, so a test can tell how many times the user was sent to
    // the settings dialog.
    int settingsShown = 0;

    // The callbacks capture this, so this ScriptedUi must outlive every module built from them;
    // tests assign a new value to script_, which keeps the same object, rather than making
    // another.
    TDMA::Ui ui() {
        TDMA::Ui result;
        result.setStatusText = [this](const QString &text) {
            statusTexts << text;
        };
        result.askYesNo = [this](const QString &question) {
            questions << question;
            // Once the queue is empty every further question gets No, which ends the asking loop
            // instead of repeating it forever; for example {true, true, false} gives Yes, Yes, No,
            // and No after that.
            return !answers.isEmpty() && answers.takeFirst();
        };
        result.showDatabaseSettings = [this] {
            ++settingsShown;
            onSettings();
        };
        return result;
    }
};

class DataModule : public ::testing::Test {
protected:
    std::unique_ptr<TDMA> makeModule(const ProgramFolder &folder) {
        // The address of testPassword is passed, so the module calls it for the password rather
        // than receiving a fixed string.
        return std::make_unique<TDMA>(folder.path(), script_.ui(), &testPassword);
    }

    ScriptedUi script_;
    // Taken when the fixture is built, so tests can check that the module never changes the
    // process working directory.
    QString startDir_ = QDir::currentPath();
};

TEST_F(DataModule, OpensTheDatabaseInTheDataFolderEvenWhenDataIniNamesAnother) {
    ProgramFolder folder;
    // Data.ini points at a file that does not exist, yet the module must open the database in the
    // data folder and must not ask.
    IniFile(folder.dataIni()).writeString(u"path"_s, u"baza"_s, u"/nowhere/Other.mde"_s);
    auto dm = makeModule(folder);
    dm->DataModuleCreate();

    EXPECT_TRUE(dm->isConnected());
    // Compared as canonical paths, because the module may return an equivalent path spelled
    // differently, for example through a symlink.
    EXPECT_EQ(QDir(dm->DataDir()).canonicalPath(), QDir(folder.dataDir()).canonicalPath());
    EXPECT_EQ(QDir::currentPath(), startDir_) << "the working directory is left alone";
    EXPECT_EQ(QFileInfo(dm->DbPath()).canonicalFilePath(),
              QFileInfo(folder.databasePath()).canonicalFilePath());
    // A single status text holding the path, and no question, means the database was opened on the
    // first attempt.
    EXPECT_EQ(script_.statusTexts, QStringList{u"Путь к базе данных: "_s + dm->DbPath()});
    EXPECT_TRUE(script_.questions.isEmpty());
}

// The working directory is no guide: a relative path in Data.ini is taken
// from the data folder, wherever the process happens to run.
TEST_F(DataModule, ARelativePathInDataIniIsTakenFromTheDataFolder) {
    // Content::Empty leaves the data folder without a database, so the only one present is the
    // copy placed under base/.
    ProgramFolder folder(ProgramFolder::Content::Empty);
    // A second folder with the default content is used only as the source of a ready database
    // file.
    ProgramFolder elsewhere;
    QDir(folder.dataDir()).mkpath(u"base"_s);
    const QString copied = QDir(folder.dataDir()).filePath(u"base/Other.mde"_s);
    ASSERT_TRUE(QFile::copy(elsewhere.databasePath(), copied));
    IniFile(folder.dataIni()).writeString(u"path"_s, u"baza"_s, u"base/Other.mde"_s);
    auto dm = makeModule(folder);
    dm->DataModuleCreate();

    EXPECT_TRUE(dm->isConnected());
    EXPECT_EQ(QFileInfo(dm->DbPath()).canonicalFilePath(), QFileInfo(copied).canonicalFilePath());
    EXPECT_EQ(QDir::currentPath(), startDir_);
    EXPECT_TRUE(script_.questions.isEmpty());
}

TEST_F(DataModule, FreshDatabaseOpensEveryTableObjectWithItsStarterRows) {
    ProgramFolder folder;
    auto dm = makeModule(folder);
    dm->DataModuleCreate();

    // Every one of these data sets must be open after startup; the object name in the failure
    // message tells which one was not.
    for (DataSet *ds : {&dm->ADOTBaza, &dm->ADOTSprKlientDover, &dm->ADOTMat, &dm->MemRealDoc, &dm->ADOQTecUE,
                        &dm->ADOQListTable, &dm->ADOTSprColor})
        EXPECT_TRUE(ds->isActive()) << ds->objectName().toStdString();
    EXPECT_EQ(dm->ADOTFirm.recordCount(), 1);
    EXPECT_EQ(dm->ADOTConfig.recordCount(), 1);
    EXPECT_EQ(dm->ADOTConfig.value(u"Valuta"_s).toInt(), 0);
    // Row counts the new database is expected to start with: one firm row, one config row with
    // Valuta 0, 21 list-table rows and six category rows.
    EXPECT_EQ(dm->ADOQListTable.recordCount(), 21);
    EXPECT_TRUE(dm->ADOTSprDocUL.locate(u"KodDocUL"_s, {Value(21)}));
    EXPECT_EQ(dm->ADOTSprDocUL.value(u"NameDocUL"_s).toString(),
              u"Паспорт гражданина Российской Федерации"_s);
    EXPECT_EQ(dm->ADOTSprKateg.recordCount(), 6);
    EXPECT_GT(dm->ADOTSprColor.recordCount(), 10);
    // MemRealDoc is open, as checked above, but starts with no rows.
    EXPECT_EQ(dm->MemRealDoc.recordCount(), 0);
}

TEST_F(DataModule, MissingDatabaseAsksAndAnsweringNoLeavesItClosed) {
    // Three Data.ini contents that all leave the module without a database: no file, an empty
    // path, and a path to a missing file.
    for (const QByteArray &ini :
         {QByteArray(), QByteArray("[path]\nbaza=\n"), QByteArray("[Path]\nBAZA=/gone.mde\n")}) {
        ProgramFolder folder(ProgramFolder::Content::Empty);
        if (!ini.isEmpty())
            folder.writeFile(u"Data/Data.ini"_s, ini);
        // A new script for each case keeps one case's recorded texts out of the next case's
        // checks.
        script_ = ScriptedUi{};
        // A single No ends the asking at the first question.
        script_.answers = {false};
        auto dm = makeModule(folder);
        dm->DataModuleCreate();

        EXPECT_FALSE(dm->isConnected()) << ini.constData();
        EXPECT_EQ(script_.questions, QStringList{NotFoundQuestion});
        EXPECT_EQ(script_.statusTexts, QStringList{NotFoundStatus});
        EXPECT_EQ(script_.settingsShown, 0);
        // The data sets stay closed as well as the connection.
        EXPECT_FALSE(dm->ADOTBaza.isActive());
    }
}

TEST_F(DataModule, AnsweringYesAndStoringAPathOpensWithoutRestart) {
    ProgramFolder folder(ProgramFolder::Content::Empty);
    ProgramFolder elsewhere;
    const QString stored = elsewhere.databasePath();
    script_.answers = {true};
    // Plays the user's part in the settings dialog by writing the path into Data.ini, which the
    // module must read again once the dialog returns.
    script_.onSettings = [&] {
        IniFile(folder.dataIni()).writeString(u"path"_s, u"baza"_s, stored);
    };
    auto dm = makeModule(folder);
    dm->DataModuleCreate();

    EXPECT_TRUE(dm->isConnected());
    EXPECT_EQ(script_.settingsShown, 1);
    EXPECT_EQ(dm->DbPath(), stored);
    // The two status texts trace the path taken: first the not-found text, then the path of the
    // database opened after the dialog.
    EXPECT_EQ(script_.statusTexts, (QStringList{NotFoundStatus, u"Путь к базе данных: "_s + stored}));
}

TEST_F(DataModule, AnsweringYesWithoutStoringAPathAsksAgain) {
    ProgramFolder folder(ProgramFolder::Content::Empty);
    // Each Yes shows the settings, which store nothing here, so the question comes back; the third
    // answer, No, ends the loop, giving three questions and two dialogs.
    script_.answers = {true, true, false};
    auto dm = makeModule(folder);
    dm->DataModuleCreate();
    EXPECT_EQ(script_.questions.size(), 3);
    EXPECT_EQ(script_.settingsShown, 2);
    EXPECT_FALSE(dm->isConnected());
}

TEST_F(DataModule, MissingDataFolderRaisesTheInputOutputError) {
    // NoDataFolder gives a program folder without a Data folder; the result is an InOutError
    // before anything is shown, and DataDir stays empty.
    ProgramFolder folder(ProgramFolder::Content::NoDataFolder);
    auto dm = makeModule(folder);
    EXPECT_THROW(dm->DataModuleCreate(), InOutError);
    EXPECT_TRUE(dm->DataDir().isEmpty());
    EXPECT_FALSE(dm->isConnected());
    EXPECT_TRUE(script_.statusTexts.isEmpty());
}

// Each bad file is reported by the database layer's error, asked about
// never, and left exactly as it was.
TEST_F(DataModule, UnopenableFilesRaiseAndStayUntouched) {
    // Each case starts a folder with the given content, then lets prepare put a bad database file
    // in place.
    struct Case {
        const char *label;
        ProgramFolder::Content start;
        std::function<void(const ProgramFolder &)> prepare;
    };
    const Case cases[] = {
        {"empty file", ProgramFolder::Content::Empty,
         [](const ProgramFolder &f) {
             f.writeFile(u"Data/Morvalis.mde"_s, {});
         }},
        {"plain text", ProgramFolder::Content::Empty,
         [](const ProgramFolder &f) {
             f.writeFile(u"Data/Morvalis.mde"_s, "not a database\n");
         }},
        {"damaged", ProgramFolder::Content::FreshDatabase,
         [](const ProgramFolder &f) {
             QFile file(f.databasePath());
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // Overwrites 3000 bytes starting at offset 100, so the file keeps its name and place
             // but its contents are damaged.
             file.seek(100);
             file.write(QByteArray(3000, '\x5a'));
         }},
        {"wrong password", ProgramFolder::Content::Empty,
         [](const ProgramFolder &f) {
             // A well-formed database whose password differs from the test password.
             createNewDatabase(f.databasePath(), u"another password"_s);
         }},
    };
    for (const Case &c : cases) {
        ProgramFolder folder(c.start);
        c.prepare(folder);
        // The checksum is taken before opening so the test can show that the failed open wrote
        // nothing to the file.
        const QByteArray before = test::fileChecksum(folder.databasePath());
        script_ = ScriptedUi{};
        auto dm = makeModule(folder);
        EXPECT_THROW(dm->DataModuleCreate(), DatabaseError) << c.label;
        EXPECT_FALSE(dm->isConnected()) << c.label;
        EXPECT_TRUE(script_.questions.isEmpty()) << c.label;
        EXPECT_TRUE(script_.statusTexts.isEmpty()) << c.label;
        // The module is destroyed before the second checksum, so anything it writes on close is
        // included in the comparison.
        dm.reset();
        EXPECT_EQ(test::fileChecksum(folder.databasePath()), before) << c.label;
    }
}

TEST_F(DataModule, OlderDatabaseKeepsItsConnectionButRefusesTheTableObjects) {
    ProgramFolder folder(ProgramFolder::Content::Empty);
    {
        // Builds a database at the current schema, then drops one column from Baza, so the table
        // lacks a column the module expects.
        auto db = openDatabase(folder.databasePath(), testPassword(), OpenMode::CreateNew);
        createCurrentSchema(*db);
        db->execute(u"Alter Table Baza Drop PTSVidan"_s);
    }
    auto dm = makeModule(folder);
    try {
        dm->DataModuleCreate();
        // Reaching this line means DataModuleCreate returned normally, which counts as a failure.
        FAIL() << "expected the missing column to be reported";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(u"PTSVidan"_s)) << e.message().toStdString();
    }
    EXPECT_TRUE(dm->isConnected()) << "the upgrade needs the connection";
    EXPECT_FALSE(dm->ADOTBaza.isActive());
}

TEST_F(DataModule, HoldsTheDatabaseLockWhileOpen) {
    ProgramFolder folder;
    {
        auto dm = makeModule(folder);
        dm->DataModuleCreate();
        // While the first module lives, it holds the lock; a second module on the same database
        // gets a DatabaseError without any question being asked.
        EXPECT_TRUE(DatabaseLock::isInUse(folder.databasePath()));
        auto second = makeModule(folder);
        EXPECT_THROW(second->DataModuleCreate(), DatabaseError);
        EXPECT_TRUE(script_.questions.isEmpty()) << "a running holder is not asked about";
    }
    // Leaving the block destroys the module, which must release the lock.
    EXPECT_FALSE(DatabaseLock::isInUse(folder.databasePath()));
}

// A lock file that names no process, or a process of another computer (a
// data folder restored from a backup or copied from another PC): the user
// is asked, and only Yes removes it.
TEST_F(DataModule, UnverifiableLockIsRemovedOnlyWhenTheUserSaysNoOtherProgramUsesTheDatabase) {
    // Each of the two lock contents is tried with Yes and with No; the bytes are written as given.
    const struct {
        const char *what;
        QByteArray lock;
        bool answer;
    } cases[] = {
        {"empty lock, Yes", QByteArray(), true},
        {"empty lock, No", QByteArray(), false},
        {"another computer, Yes", "4242\nMorvalis\nkassa-2\n", true},
        {"another computer, No", "4242\nMorvalis\nkassa-2\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        // The lock path is taken from DatabaseLock itself, so the test writes the same file the
        // module checks.
        const QString lockFile = DatabaseLock::lockFilePath(folder.databasePath());
        {
            QFile f(lockFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.lock);
        }
        script_ = ScriptedUi{};
        script_.answers = {c.answer};
        auto dm = makeModule(folder);
        if (c.answer) {
            dm->DataModuleCreate();
            EXPECT_TRUE(dm->isConnected());
            // After Yes the program holds the lock, so a separate DatabaseLock on the same path
            // reports InUse.
            EXPECT_TRUE(DatabaseLock(folder.databasePath()).acquire() == DatabaseLock::State::InUse)
                << "the lock is now the program's own";
        } else {
            try {
                dm->DataModuleCreate();
                ADD_FAILURE() << "expected the database to be refused";
            } catch (const DatabaseError &e) {
                EXPECT_EQ(e.kind(), DatabaseError::Kind::Locked);
                // An empty lock names no process, so the refusal message must not report process
                // 0.
                EXPECT_FALSE(e.message().contains(u"процесс 0"_s)) << e.message().toStdString();
            }
            EXPECT_FALSE(dm->isConnected());
            // After No the lock file stays where it was.
            EXPECT_TRUE(QFile::exists(lockFile)) << "left as it was";
        }
        ASSERT_EQ(script_.questions.size(), 1);
        // The question names the database path with native separators, so the user can tell which
        // database is meant.
        EXPECT_TRUE(script_.questions[0].contains(QDir::toNativeSeparators(dm->DbPath())));
        EXPECT_TRUE(script_.questions[0].contains(u"другая программа"_s));
    }
}

class OpenDataModule : public DataModule {
protected:
    // Every test of this fixture starts with the fresh database of a default ProgramFolder already
    // open; the ASSERT stops the test if it is not.
    void SetUp() override {
        dm_ = makeModule(folder_);
        dm_->DataModuleCreate();
        ASSERT_TRUE(dm_->isConnected());
    }
    // Rows are started away from the end: the guard cancels any row begun
    // while the end-of-data flag is set, as a grid's move past the end does.
    void addDocuments(int count) {
        DataSet &baza = dm_->ADOTBaza;
        for (int i = 1; i <= count; ++i) {
            baza.first();
            baza.append();
            // Each document gets day i of the month and NoSprav 100 + i, so addDocuments(2) writes
            // NoSprav 101 and 102.
            baza.setValue(u"DateDoc"_s, Value(QDate(2026, 1, i)));
            baza.setValue(u"NoSprav"_s, Value(QString::number(100 + i)));
            baza.post();
        }
    }
    ProgramFolder folder_;
    std::unique_ptr<TDMA> dm_;
};

TEST_F(OpenDataModule, PostedDocumentShowsItsIdentityAtOnce) {
    DataSet &baza = dm_->ADOTBaza;
    baza.append();
    baza.setValue(u"SerSprav"_s, Value(u"АА"_s));
    // The apostrophe checks that the value is stored and read back unchanged.
    baza.setValue(u"FIOPokup"_s, Value(u"О'Брайен"_s));
    baza.post();
    // IDBaza is filled in on post and must be readable right away, without a refresh.
    EXPECT_GT(baza.value(u"IDBaza"_s).toInt(), 0);
    EXPECT_EQ(baza.value(u"FIOPokup"_s).toString(), u"О'Брайен"_s);
}

TEST_F(OpenDataModule, GuardKeepsBlankRowsOutOfTheRegister) {
    addDocuments(3);
    DataSet &baza = dm_->ADOTBaza;

    // Moving down past the last row and starting a row there: cancelled.
    baza.last();
    // next() on the last row sets the end-of-data flag, so the append that follows is cancelled;
    // the set is back in Browse and still holds three rows.
    baza.next();
    baza.append();
    EXPECT_EQ(baza.state(), DataSetState::Browse);
    EXPECT_EQ(baza.recordCount(), 3);

    // An insert begun elsewhere stays.
    baza.first();
    // insert() on the first row does not have the end-of-data flag set, so the guard leaves it in
    // Insert.
    baza.insert();
    EXPECT_EQ(baza.state(), DataSetState::Insert);
    baza.cancel();

    // Editing the last row stays too.
    baza.last();
    baza.edit();
    baza.setValue(u"NoSprav"_s, Value(u"999"_s));
    EXPECT_EQ(baza.state(), DataSetState::Edit);
    baza.post();
    EXPECT_EQ(baza.value(u"NoSprav"_s).toString(), u"999"_s);

    // An empty register never cancels.
    dm_->ADOTMat.append();
    EXPECT_EQ(dm_->ADOTMat.state(), DataSetState::Insert);
    dm_->ADOTMat.cancel();
}

TEST_F(OpenDataModule, GoodsSumsAndLookupsFollowTheirRows) {
    DataSet &groups = dm_->ADOTSprGroup;
    groups.append();
    groups.setValue(u"IDGroup"_s, Value(7));
    groups.setValue(u"NameGroup"_s, Value(u"Запчасти"_s));
    groups.post();

    struct Case {
        const char *kolvo;
        const char *price;
        const char *summa;
    };
    // Summa is KolVo times Price, rounded to four decimals with halves going to the even digit:
    // 0.5 × 0.0001 = 0.00005 rounds to 0, 1.5 × 0.0001 = 0.00015 rounds to 0.0002, and 3 × 33.3333
    // = 99.9999 needs no rounding.
    const Case cases[] = {
        {"3", "33.3333", "99.9999"},
        {"0.5", "0.0001", "0"},      // 0.00005: the half goes to the even unit
        {"1.5", "0.0001", "0.0002"}, // 0.00015
        {"2", "", "0"},              // an empty price counts as zero
    };
    DataSet &mat = dm_->ADOTMat;
    for (const Case &c : cases) {
        mat.first();
        mat.append();
        mat.setValue(u"Name"_s, Value(QString::fromLatin1(c.kolvo)));
        mat.setValue(u"IDGroup"_s, Value(7));
        mat.setValue(u"KolVo"_s, Value(*Money::parse(QString::fromLatin1(c.kolvo))));
        if (*c.price)
            mat.setValue(u"Price"_s, Value(*Money::parse(QString::fromLatin1(c.price))));
        // PriceDol is 2 in every case, so SummaDol must equal KolVo × 2.
        mat.setValue(u"PriceDol"_s, Value(Money::fromUnits(2)));
        mat.post();
        EXPECT_EQ(mat.value(u"Summa"_s).toMoney(), *Money::parse(QString::fromLatin1(c.summa))) << c.kolvo;
        EXPECT_EQ(mat.value(u"SummaDol"_s).toMoney(), mat.value(u"KolVo"_s).toMoney() * Money::fromUnits(2));
        // NewGroup is looked up through IDGroup 7 and gives the name of the group added above.
        EXPECT_EQ(mat.value(u"NewGroup"_s).toString(), u"Запчасти"_s);
    }

    // The group's new name shows without re-reading the goods.
    groups.edit();
    groups.setValue(u"NameGroup"_s, Value(u"Шины"_s));
    groups.post();
    // mat is not refreshed, yet the lookup already shows the group's new name.
    EXPECT_EQ(mat.value(u"NewGroup"_s).toString(), u"Шины"_s);

    // A sale line follows its goods row through ID.
    const Value goodsId = mat.value(u"ID"_s);
    mat.edit();
    mat.setValue(u"VIN"_s, Value(u"XTA21099012345678"_s));
    mat.post();
    DataSet &lines = dm_->MemRealDoc;
    lines.append();
    // The line refers to the goods row by its ID, through which NewVIN and NewGroup are looked up.
    lines.setValue(u"ID"_s, goodsId);
    lines.setValue(u"IDGroup"_s, Value(7));
    lines.setValue(u"KolVo"_s, Value(Money::fromUnits(4)));
    lines.setValue(u"Price"_s, Value(*Money::parse(u"2,5"_s)));
    lines.post();
    EXPECT_EQ(lines.value(u"NewVIN"_s).toString(), u"XTA21099012345678"_s);
    EXPECT_EQ(lines.value(u"NewGroup"_s).toString(), u"Шины"_s);
    // 4 × 2,5 gives 10; the display text shows it with a comma and two decimals.
    EXPECT_EQ(lines.value(u"Summa"_s).toMoney(), Money::fromUnits(10));
    EXPECT_EQ(lines.displayText(u"Summa"_s), u"10,00"_s);
}

TEST_F(OpenDataModule, RunsStatementsOnTheConnection) {
    addDocuments(2);
    EXPECT_EQ(
        dm_->ADOCommand(u"UPDATE Baza SET PrAnulir=True WHERE NoSprav=:N"_s, {{u"N"_s, Value(u"101"_s)}}), 1);
    // The statement changed the table behind ADOTBaza, so the set is read again before the check.
    dm_->ADOTBaza.refresh();
    ASSERT_TRUE(dm_->ADOTBaza.locate(u"NoSprav"_s, {Value(u"101"_s)}));
    EXPECT_TRUE(dm_->ADOTBaza.value(u"PrAnulir"_s).toBool());
}

// The data module opens a PostgreSQL database named in Data.ini as well.
TEST_F(DataModule, OpensAServerDatabaseNamedInDataIni) {
    // Needs a reachable server; the scratch database gets the current schema, and its target
    // string is written into Data.ini as the database path.
    test::ScratchDatabase server(test::Engine::PostgreSQL);
    createCurrentSchema(*server.open());
    ProgramFolder folder(ProgramFolder::Content::Empty);
    IniFile(folder.dataIni()).writeString(u"path"_s, u"baza"_s, server.target());
    auto dm = makeModule(folder);
    dm->DataModuleCreate();
    EXPECT_TRUE(dm->isConnected());
    EXPECT_EQ(dm->ADOTConfig.recordCount(), 1);
    EXPECT_EQ(dm->ADOQListTable.recordCount(), 21);
}

} // namespace
} // namespace mv
