// Windows that load a row, let the user edit it apart from the data set and
// save it later, on a database two desks share: the second save of one row
// is refused with the usual message, the first desk's change stays, and the
// second desk's typing stays in its window.
#include "database/DMAuto.h"
#include "database/NewDatabase.h"
#include "directories/InsertSpravWithKod.h"
#include "directories/SprAdress.h"
#include "directories/SprMat.h"
#include "documents/DoverCard.h"
#include "documents/InsertSchet.h"
#include "documents/InsertSchetWidgets.h"
#include "documents/PokupCard.h"
#include "documents/ProdCard.h"
#include "documents/SaveDesk.h"
#include "documents/SprKlient.h"
#include "goods/InsertMat.h"
#include "platform/data/ChangeFeed.h"
#include "platform/system/IniFile.h"
#include "platform/ui/KeyboardLayoutService.h"
#include "platform/ui/MoneyBox.h"
#include "platform/ui/TextChoiceBox.h"
#include "rules/DocumentNumbers.h"
#include "schema/Schema.h"
#include "support/ModalDialogs.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogService.h"
#include "support/TestDatabases.h"
#include "support/TypeKeys.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::Engine;
using Answer = DialogService::Answer;

// The message a refused save must show when the other desk has changed the row since this window
// loaded it.
const QString RowChangedText = u"Запись изменена или удалена другим пользователем"_s;
const QString SaveQuestion = test::saveQuestion();

// Pumps events in 10 ms slices until done() holds or ten seconds pass, then checks done() once
// more, so a condition met on the last pass still counts. It returns false only on timeout.
bool untilSharedSave(const std::function<bool()> &done) {
    QDeadlineTimer deadline(10'000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Selects the box's whole text and types over it key by key, so the new text reaches the box the
// way a user's typing does rather than through setText.
void retypeBox(QLineEdit *box, const QString &text) {
    box->setFocus();
    box->selectAll();
    test::typeKeys(box, text);
}

// Every test runs once per engine on a fresh scratch database holding one firm and one document.
class SharedSave : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        server_ = std::make_unique<test::ScratchDatabase>(GetParam());
        std::unique_ptr<Database> db = server_->open();
        // The schema and its names must be in place before any row is inserted.
        createCurrentSchema(*db);
        db->setNames(schemaNames());
        // Emptying Firm first leaves the inserted firm as the only row there.
        db->execute(u"DELETE FROM Firm"_s);
        db->execute(u"INSERT INTO Firm (Name, KodShop) VALUES ('ООО \"Лорвена\"', '0042')"_s);
        // The document starts with seller Петров, buyer Смирнов and seller INN 7701; the tests
        // check that these stored values outlive a refused save.
        const ResultSet stored = db->insertRow(u"Baza"_s, {{u"SerSprav"_s, Value(u"АБ"_s)},
                                                           {u"NoSprav"_s, Value(u"000015"_s)},
                                                           {u"FIOProd"_s, Value(u"Петров"_s)},
                                                           {u"FIOPokup"_s, Value(u"Смирнов"_s)},
                                                           {u"INNProd"_s, Value(u"7701"_s)}});
        // The new row's key is read by the IDBaza column's index, so every desk and connection can
        // address the same document.
        id_ = stored.rows.at(0).at(static_cast<std::size_t>(stored.columnIndex(u"IDBaza"_s))).toInt();
        // The setup connection is closed before the desks open their own.
        db.reset();
        first_ = std::make_unique<test::SaveDesk>(server_->target());
        // Only PostgreSQL gets a second desk; on SQLCipher second_ stays null and the other desk's
        // change goes through a plain connection.
        if (GetParam() == Engine::PostgreSQL)
            second_ = std::make_unique<test::SaveDesk>(server_->target());
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(first_->dm->isConnected());
    }

    // Reads one column of the document over a fresh connection, past both desks' data sets. The
    // column is spliced into the SQL text, so it must be a plain column name.
    Value stored(const QString &column) {
        std::unique_ptr<Database> db = server_->open();
        const ResultSet rows =
            db->query(u"SELECT %1 FROM Baza WHERE IDBaza = :ID"_s.arg(column), {{u"ID"_s, Value(id_)}});
        return rows.rows.at(0).at(0);
    }
    // The other desk's save of the seller's surname: through its editor on
    // a server (the first desk's register then follows it), through a
    // connection of its own on the file.
    void otherDeskChangesTheSeller() {
        if (second_) {
            second_->openDocument(id_);
            retypeBox(second_->ui().party(Party::Seller).surname, u"Петренко"_s);
            second_->closeSaving();
            // A hidden editor means the second desk's save went through; otherwise its messages
            // are printed.
            ASSERT_FALSE(second_->editor->isVisible())
                << second_->dialogs.messages().join(u'|').toStdString();
            // The first desk's own register must show Петренко before it saves, so the refusal
            // comes from the row changing under an editor opened earlier, not from a register that
            // never saw the change.
            ASSERT_TRUE(untilSharedSave([&] {
                return first_->dm->ADOTBaza.lookup(u"IDBaza"_s, {Value(id_)}, u"FIOProd"_s) ==
                       Value(u"Петренко"_s);
            })) << "the first desk's register did not follow";
        } else {
            std::unique_ptr<Database> db = server_->open();
            db->execute(u"UPDATE Baza SET FIOProd = 'Петренко' WHERE IDBaza = :ID"_s,
                        {{u"ID"_s, Value(id_)}});
        }
        // On either path Петренко is stored before the first desk saves.
        EXPECT_EQ(stored(u"FIOProd"_s), Value(u"Петренко"_s));
    }

    std::unique_ptr<test::ScratchDatabase> server_;
    std::int64_t id_ = 0;
    std::unique_ptr<test::SaveDesk> first_;
    std::unique_ptr<test::SaveDesk> second_;
};

// The first desk changes only the buyer and the other desk only the seller, yet the first save is
// still refused.
TEST_P(SharedSave, TheEditorSavesAgainstTheDocumentItLoaded) {
    first_->openDocument(id_);
    retypeBox(first_->ui().party(Party::Buyer).surname, u"Смирнова"_s);
    otherDeskChangesTheSeller();

    first_->closeSaving();
    // A refused save leaves the editor open.
    EXPECT_TRUE(first_->editor->isVisible());
    // Exactly two messages: the save question answered Yes, then the refusal.
    EXPECT_EQ(first_->dialogs.messages(), (QStringList{SaveQuestion, RowChangedText}));
    EXPECT_EQ(stored(u"FIOProd"_s), Value(u"Петренко"_s));
    EXPECT_EQ(stored(u"FIOPokup"_s), Value(u"Смирнов"_s));
    EXPECT_EQ(first_->ui().party(Party::Buyer).surname->text(), u"Смирнова"_s);
    // The seller box still shows the Петров it loaded, not the other desk's value.
    EXPECT_EQ(first_->ui().party(Party::Seller).surname->text(), u"Петров"_s);
    // Every queued answer must have been used.
    first_->dialogs.expectAllConsumed();
}

// The seller's requisites typed into the party card go with the document's
// save, and are refused with it.
TEST_P(SharedSave, APartyCardsRequisitesAreSavedAgainstTheDocumentLoaded) {
    first_->openDocument(id_);
    // The handler runs when the seller's card opens modally: it retypes the card's INN and closes
    // the card, so the picker click returns with the new INN held in the card.
    test::onNextModal([this](QDialog &card) {
        retypeBox(first_->sellerCard.INN, u"7702123456"_s);
        card.close();
    });
    QTest::mouseClick(first_->ui().party(Party::Seller).picker, Qt::LeftButton);
    EXPECT_EQ(first_->sellerCard.INN->text(), u"7702123456"_s);
    otherDeskChangesTheSeller();

    first_->closeSaving();
    EXPECT_TRUE(first_->editor->isVisible());
    EXPECT_EQ(first_->dialogs.messages().last(), RowChangedText);
    // The INN typed in the card is refused together with the document, so the stored 7701 stays.
    EXPECT_EQ(stored(u"INNProd"_s), Value(u"7701"_s));
    EXPECT_EQ(stored(u"FIOProd"_s), Value(u"Петренко"_s));
    // The card still holds its typed INN after the refusal.
    EXPECT_EQ(first_->sellerCard.INN->text(), u"7702123456"_s);
}

// The goods card on a goods row another desk changes while it is open.
TEST_P(SharedSave, TheGoodsCardSavesAgainstTheRowItLoaded) {
    // This connection also plays the other desk on SQLCipher later in the test.
    std::unique_ptr<Database> db = server_->open();
    db->setNames(schemaNames());
    const ResultSet department = db->insertRow(u"SprPodrazd"_s, {{u"NamePodrazd"_s, Value(u"Склад"_s)}});
    const std::int64_t departmentId =
        department.rows.at(0).at(static_cast<std::size_t>(department.columnIndex(u"IDPodrazd"_s))).toInt();
    const ResultSet goods = db->insertRow(u"Mat"_s, {{u"IDPodrazd"_s, Value(departmentId)},
                                                     {u"Name"_s, Value(u"Фильтр"_s)},
                                                     {u"Position"_s, Value(u"A-1"_s)}});
    const Value goodsId = goods.rows.at(0).at(static_cast<std::size_t>(goods.columnIndex(u"ID"_s)));
    DataSet &mine = first_->dm->ADOTMat;
    // The first desk's goods data set is refreshed so it contains the row just inserted behind it.
    mine.refresh();
    ASSERT_TRUE(mine.locate(u"ID"_s, {goodsId}));
    // The card receives the department through a callback, here always the one created above.
    TFInsertMat card(*first_->dm, first_->dialogs, [departmentId] { return departmentId; });
    card.prepare(TFInsertMat::Mode::Card);
    card.show();
    QApplication::setActiveWindow(&card);
    retypeBox(card.EditColor, u"Красный"_s);

    // The other desk moves the part to another shelf meanwhile.
    if (second_) {
        // On PostgreSQL the second desk edits and posts through its own goods data set, then waits
        // until the first desk's data set shows B-7.
        DataSet &theirs = second_->dm->ADOTMat;
        theirs.refresh();
        ASSERT_TRUE(theirs.locate(u"ID"_s, {goodsId}));
        theirs.edit();
        theirs.setValue(u"Position"_s, Value(u"B-7"_s));
        theirs.post();
        ASSERT_TRUE(untilSharedSave(
            [&] { return mine.lookup(u"ID"_s, {goodsId}, u"Position"_s) == Value(u"B-7"_s); }));
    } else {
        db->execute(u"UPDATE Mat SET Position = 'B-7' WHERE ID = :ID"_s, {{u"ID"_s, goodsId}});
    }

    // Saving the card checks the row it loaded against what is now stored.
    QTest::mouseClick(card.enterButton, Qt::LeftButton);
    EXPECT_TRUE(card.isVisible());
    EXPECT_EQ(first_->dialogs.messages(), QStringList{RowChangedText});
    const ResultSet row =
        db->query(u"SELECT Position, Color FROM Mat WHERE ID = :ID"_s, {{u"ID"_s, goodsId}});
    EXPECT_EQ(row.rows.at(0).at(0), Value(u"B-7"_s));
    // Color was never stored; either null or an empty string is accepted.
    EXPECT_TRUE(row.rows.at(0).at(1).isNull() || row.rows.at(0).at(1).toString().isEmpty());
    EXPECT_EQ(card.EditColor->text(), u"Красный"_s);
    // After the refusal the first desk's data set is back in Browse, not left in Edit.
    EXPECT_EQ(mine.state(), DataSetState::Browse);
}

// On a server the next number comes from the stored documents, and the
// editor's status line says so.
TEST_P(SharedSave, TheStatusLineSaysWhereANewNumberComesFrom) {
    // The series is set before the new document opens. On PostgreSQL the number is 16, one past
    // the stored 000015 of series АБ, and the status line carries ServerNumberNote. On SQLCipher
    // only an empty status line is checked.
    first_->ui().documentSeries->setText(u"АБ"_s);
    first_->editor->openNewDocument();
    if (GetParam() == Engine::PostgreSQL) {
        EXPECT_EQ(first_->ui().documentNumber->text(), u"16"_s);
        EXPECT_EQ(first_->ui().statusLine->text(), ServerNumberNote(u"АБ"_s));
    } else {
        EXPECT_EQ(first_->ui().statusLine->text(), QString());
    }
}

// Each test is instantiated per engine and named by engineLabel.
INSTANTIATE_TEST_SUITE_P(Engines, SharedSave, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

} // namespace
} // namespace mv
