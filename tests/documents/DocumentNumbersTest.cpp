#include "InsertSchetFixture.h"

#include "documents/DocumentNumbers.h"
#include "platform/system/IniFile.h"
#include "support/ProgramFolder.h"

#include <QThread>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using Answer = DialogService::Answer;
using test::EditorFixture;
using test::Engine;

TEST(DocumentNumberRules, QuestionNamesSeriesNumberAndTheStoredDate) {
    EXPECT_EQ(DuplicateNumberQuestion(u"АБ"_s, u"700124"_s, QDate(2024, 3, 1)),
              u"Справка-счет серии АБ № 700124 уже есть в журнале (от 01.03.2024). Записать?"_s);
}

TEST(DocumentNumberRules, LockKeyIgnoresCaseOnlyAndKeepsSeriesAndNumberApart) {
    EXPECT_EQ(DocumentNumberLockKey(u"аб"_s, u"700124"_s), DocumentNumberLockKey(u"АБ"_s, u"700124"_s));
    EXPECT_NE(DocumentNumberLockKey(u"АБ"_s, u"700124"_s), DocumentNumberLockKey(u"АБ"_s, u"700125"_s));
    EXPECT_NE(DocumentNumberLockKey(u"А"_s, u"Б1"_s), DocumentNumberLockKey(u"АБ"_s, u"1"_s));
}

// A document stored by SQL, as another workstation would store it: the
// register's table object of this desk does not see it.
class DuplicateNumbers : public EditorFixture, public ::testing::WithParamInterface<Engine> {
protected:
    Engine engine() const override { return GetParam(); }

    std::int64_t storeBehindTheCursor(const QString &series, const QString &number, const QDate &date) {
        exec(u"INSERT INTO Baza (KodShop, SerSprav, NoSprav, DateDoc, FIOPokup) VALUES ('42', :S, :N, :D, "
             u"'Орлов')"_s,
             {{u"S"_s, Value(series)}, {u"N"_s, Value(number)}, {u"D"_s, Value(date)}});
        return lastId();
    }

    void typeNewDocument(const QString &series, const QString &number) {
        editor().openNewDocument();
        test::fillDocument(editor(), 0);
        ui().documentSeries->setText(series);
        ui().documentNumber->setText(number);
    }
};

TEST_P(DuplicateNumbers, ASeriesAndNumberInTheJournalAskBeforeWriting) {
    storeBehindTheCursor(u"АБ"_s, u"700124"_s, QDate(2024, 3, 1));
    ASSERT_EQ(baza().recordCount(), 0);
    const struct {
        const char16_t *series, *number;
        bool asks;
    } cases[] = {
        {u"АБ", u"700124", true},
        {u"аб", u"700124", true}, // series compared without regard to case
        {u"ВГ", u"700124", false},
        {u"АБ", u"700125", false},
    };
    int expected = 1;
    for (const auto &c : cases) {
        const QString series = QString::fromUtf16(c.series), number = QString::fromUtf16(c.number);
        SCOPED_TRACE(series.toStdString() + " " + number.toStdString());
        typeNewDocument(series, number);
        dialogs_.clearCalls();
        if (c.asks) {
            // No: nothing is stored, the typed document stays.
            dialogs_.queueAnswer(Answer::No,
                                 u"Справка-счет серии "_s + series +
                                     u" № 700124 уже есть в журнале (от 01.03.2024). Записать?"_s);
            EXPECT_FALSE(editor().SaveSprSchet());
            EXPECT_EQ(storedCount(), expected);
            EXPECT_EQ(baza().state(), DataSetState::Browse);
            EXPECT_EQ(ui().documentSeries->text(), series);
            EXPECT_EQ(ui().documentNumber->text(), number);
            EXPECT_EQ(ui().seller.surname->text(), u"Петров"_s);
            dialogs_.queueAnswer(Answer::Yes);
        }
        EXPECT_TRUE(editor().SaveSprSchet());
        EXPECT_EQ(storedCount(), ++expected);
        EXPECT_EQ(stored(u"SerSprav"_s).toString(), series);
        EXPECT_EQ(dialogs_.messages().size(), c.asks ? 2 : 0);
        dialogs_.expectAllConsumed();
        // Later saves of this number meet the row just stored.
        exec(u"DELETE FROM Baza WHERE IDBaza = :I"_s, {{u"I"_s, Value(lastId())}});
        --expected;
        baza().refresh();
    }

    // Documents without a number are no blanks of the series.
    storeBehindTheCursor(u"АБ"_s, QString(), QDate(2024, 3, 1));
    typeNewDocument(u"АБ"_s, QString());
    dialogs_.clearCalls();
    EXPECT_TRUE(editor().SaveSprSchet());
    EXPECT_TRUE(dialogs_.messages().isEmpty());
}

TEST_P(DuplicateNumbers, ClosingWithNoToTheDuplicateKeepsTheEditorOpen) {
    storeBehindTheCursor(u"АБ"_s, u"700124"_s, QDate(2024, 3, 1));
    typeNewDocument(u"АБ"_s, u"700124"_s);
    dialogs_.queueAnswer(Answer::Yes, u"Записать данные в журнал?"_s);
    dialogs_.queueAnswer(Answer::No);
    EXPECT_FALSE(editor().FormCloseQuery());
    EXPECT_EQ(storedCount(), 1);
    dialogs_.expectAllConsumed();
}

TEST_P(DuplicateNumbers, AChangedDocumentMeetsOtherRowsButNotItsOwn) {
    storeBehindTheCursor(u"АБ"_s, u"700124"_s, QDate(2024, 3, 1));
    const std::int64_t other = storeBehindTheCursor(u"АБ"_s, u"700125"_s, QDate(2024, 3, 2));
    baza().requery();
    ASSERT_TRUE(baza().locate(u"IDBaza"_s, {Value(other)}));

    // Saved again under its own number: no question.
    editor().openForChange();
    ui().buyer.surname->setText(u"Орлова"_s);
    EXPECT_TRUE(editor().SaveSprSchet());
    EXPECT_EQ(stored(u"FIOPokup"_s, other).toString(), u"Орлова"_s);
    EXPECT_TRUE(dialogs_.messages().isEmpty());

    // Renumbered to the other document's number: asked, No keeps the row.
    ui().documentNumber->setText(u"700124"_s);
    dialogs_.queueAnswer(Answer::No,
                         u"Справка-счет серии АБ № 700124 уже есть в журнале (от 01.03.2024). Записать?"_s);
    EXPECT_FALSE(editor().SaveSprSchet());
    EXPECT_EQ(stored(u"NoSprav"_s, other).toString(), u"700125"_s);
    EXPECT_EQ(storedCount(), 2);
    dialogs_.expectAllConsumed();
}

INSTANTIATE_TEST_SUITE_P(Engines, DuplicateNumbers, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

// --- Two workstations on one PostgreSQL server ---

// A second program folder whose data module opens the same database.
class OtherDesk {
public:
    explicit OtherDesk(const QString &target) : folder_(test::ProgramFolder::Content::Empty) {
        IniFile(folder_.dataIni()).writeString(u"path"_s, u"baza"_s, target);
        TDMA::Ui ui{[](const QString &) {}, [](const QString &) { return false; },
                    [] {
                    }};
        dm_ =
            std::make_unique<TDMA>(folder_.path(), ui, [] { return QString::fromUtf16(test::TestPassword); });
        dm_->DataModuleCreate();
        if (!dm_->isConnected())
            throw std::runtime_error("the second data module did not open its database");
    }
    TDMA &dm() { return *dm_; }
    Database &db() { return *dm_->ADOConnection(); }

private:
    test::ProgramFolder folder_;
    std::unique_ptr<TDMA> dm_;
};

class NumberingDesks : public EditorFixture {
protected:
    Engine engine() const override { return Engine::PostgreSQL; }
    void SetUp() override {
        EditorFixture::SetUp();
        if (HasFailure())
            return;
        target_ = IniFile(data_->folder().dataIni()).readString(u"path"_s, u"baza"_s);
        other_ = std::make_unique<OtherDesk>(target_);
        exec(u"INSERT INTO InputSchet (NoS, NoPo, Ser) VALUES ('700001', '700200', 'АБ')"_s);
        dma_->ADOTInputSchet.requery();
        // Each desk holds locks of its own for as long as it is open.
        heldByOpenDesks_ = advisoryLocks(false);
    }
    void TearDown() override {
        other_.reset();
        EditorFixture::TearDown();
    }

    // Saves a document through the other desk's register.
    void otherDeskSaves(const QString &number) {
        DataSet &b = other_->dm().ADOTBaza;
        // As the editor writes it: the register's guard hears of the row
        // once it is stored.
        b.disableControls();
        b.insert();
        b.setValue(u"KodShop"_s, Value(u"42"_s));
        b.setValue(u"SerSprav"_s, Value(u"АБ"_s));
        b.setValue(u"NoSprav"_s, Value(number));
        b.setValue(u"DateDoc"_s, Value(QDate(2024, 3, 1)));
        b.post();
        b.enableControls();
    }

    // Advisory locks held or awaited by the two desks' sessions (other tests
    // may be using the server meanwhile).
    std::int64_t advisoryLocks(bool waiting) {
        const auto pid = [](Database &d) {
            return d.query(u"SELECT pg_backend_pid() AS Pid"_s).rows.at(0).at(0).toInt();
        };
        return db()
            .query(
                u"SELECT COUNT(*) AS N FROM pg_locks WHERE locktype = 'advisory' AND granted = :G "
                u"AND pid IN (:A, :B)"_s,
                {{u"G"_s, Value(!waiting)}, {u"A"_s, Value(pid(db()))}, {u"B"_s, Value(pid(other_->db()))}})
            .rows.at(0)
            .at(0)
            .toInt();
    }

    std::int64_t heldByOpenDesks_ = 0;
    QString target_; // the server URI both desks' Data.ini name
    std::unique_ptr<OtherDesk> other_;
};

TEST_F(NumberingDesks, ANewDocumentFollowsTheLastNumberStoredByEitherDesk) {
    // The series has no document yet: the number after the one shown.
    ui().documentNumber->setText(u"15"_s);
    editor().openNewDocument();
    EXPECT_EQ(ui().documentSeries->text(), u"АБ"_s);
    EXPECT_EQ(ui().documentNumber->text(), u"16"_s);

    // This desk's register was read before the other desk saved.
    otherDeskSaves(u"700123"_s);
    otherDeskSaves(u"700124"_s);
    exec(u"INSERT INTO Baza (SerSprav, NoSprav) VALUES ('ВГ', '900000')"_s);
    exec(u"INSERT INTO Baza (SerSprav, NoSprav) VALUES ('АБ', 'б/н')"_s);
    ASSERT_EQ(baza().recordCount(), 0);
    editor().openNewDocument();
    EXPECT_EQ(ui().documentNumber->text(), u"700125"_s);
}

TEST_F(NumberingDesks, TheSecondOfTwoSavesOfOneNumberWaitsAndIsAsked) {
    editor().openNewDocument();
    test::fillDocument(editor(), 0);
    ui().documentSeries->setText(u"АБ"_s);
    ui().documentNumber->setText(u"700124"_s);

    // The other desk is in the middle of its save of the same number: it
    // holds the number and has written its row, not yet committed.
    Database &otherDb = other_->db();
    otherDb.begin();
    LockDocumentNumber(otherDb, u"аб"_s, u"700124"_s);
    ASSERT_FALSE(FindStoredDocumentNumber(otherDb, u"АБ"_s, u"700124"_s, std::nullopt));
    otherDeskSaves(u"700124"_s);

    // It commits once this desk's save waits for the number.
    std::atomic<bool> sawWaiting = false;
    std::thread finisher([&] {
        const std::unique_ptr<Database> watcher = openDatabase(target_, {}, OpenMode::OpenExisting);
        for (int i = 0; i < 3000 && !sawWaiting; ++i) {
            sawWaiting = watcher
                             ->query(u"SELECT COUNT(*) AS N FROM pg_locks WHERE locktype = 'advisory' "
                                     u"AND NOT granted"_s)
                             .rows.at(0)
                             .at(0)
                             .toInt() > 0;
            if (!sawWaiting)
                QThread::msleep(10);
        }
        otherDb.commit();
    });
    dialogs_.queueAnswer(Answer::No,
                         u"Справка-счет серии АБ № 700124 уже есть в журнале (от 01.03.2024). Записать?"_s);
    const bool stored = editor().SaveSprSchet();
    finisher.join();
    EXPECT_TRUE(sawWaiting);
    EXPECT_FALSE(stored);
    EXPECT_EQ(storedCount(), 1);
    dialogs_.expectAllConsumed();
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(advisoryLocks(false), heldByOpenDesks_);
}

TEST_F(NumberingDesks, AFailedSaveLeavesTheNumberFree) {
    editor().openNewDocument();
    test::fillDocument(editor(), 0);
    ui().PTSSer->setText(u"слишком длинная серия"_s); // longer than its column
    EXPECT_THROW(editor().SaveSprSchet(), std::exception);
    EXPECT_EQ(storedCount(), 0);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(advisoryLocks(false), heldByOpenDesks_);
    // The other desk takes the same number at once.
    Transaction step(other_->db());
    LockDocumentNumber(other_->db(), ui().documentSeries->text(), ui().documentNumber->text());
    step.commit();
}

} // namespace
} // namespace mv
