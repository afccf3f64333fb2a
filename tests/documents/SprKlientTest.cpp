/*
 * Tests the client directory window and the three party cards on both engines. Each
 * ClientDirectory test opens a data module, stores three clients behind its data sets, requeries
 * them, and builds the address directory and the client window on a scripted dialog service.
 * TearDown requires every queued answer to have been used. The tests drive the window through its
 * actions, boxes and grid, then read SprKlient back over the module's own connection to see what
 * was stored. They cover adding, deleting, refused posts, closing, focus on opening, the address
 * button and binding the window to a picker's data source.
 */
#include "documents/SprKlient.h"
#include "database/DMAuto.h"
#include "database/NewDatabase.h"
#include "directories/InsertSpravWithKod.h"
#include "directories/SprAdress.h"
#include "documents/DoverCard.h"
#include "documents/PokupCard.h"
#include "documents/ProdCard.h"
#include "platform/data/DataSource.h"
#include "platform/system/IniFile.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbFieldLink.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/DbText.h"
#include "platform/ui/IntegerBox.h"
#include "support/OpenDataModule.h"
#include "support/ScriptedDialogService.h"
#include "support/TestDatabases.h"
#include "support/TypeKeys.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::Engine;
using Answer = DialogService::Answer;

using test::typeKeys;

class ClientDirectory : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        data_ = std::make_unique<test::OpenDataModule>(GetParam());
        dm_ = &data_->dm();
        // The clients go in this order, and storedSurnames sorts by IDKlient, so tests start from
        // Иванов, Петров, Сидоров.
        for (const auto &[surname, name] :
             {std::pair{u"Иванов"_s, u"Иван"_s}, std::pair{u"Петров"_s, u"Пётр"_s},
              std::pair{u"Сидоров"_s, u"Сидор"_s}})
            db().insertRow(u"SprKlient"_s,
                           {{u"NameKlient"_s, Value(surname)}, {u"NNameKlient"_s, Value(name)}});
        // The rows were written behind the data sets, so all four client data sets are requeried
        // to show them.
        for (DataSet *ds : {&dm_->ADOTSprKlient, &dm_->ADOTSprKlientProd, &dm_->ADOTSprKlientPokup,
                            &dm_->ADOTSprKlientDover})
            ds->requery();
        // The address window is built first because the client window takes it by reference.
        address_ = std::make_unique<TFSprAdress>(dialogs_, *dm_, entry_);
        window_ = std::make_unique<TFSprKlient>(dialogs_, *dm_, *address_);
    }
    void TearDown() override {
        // The client window holds a reference to the address window, so it is destroyed first.
        window_.reset();
        address_.reset();
        dialogs_.expectAllConsumed();
    }

    // Uses the data module's own connection, so queries see whatever its data sets posted.
    Database &db() { return *dm_->ADOConnection(); }
    QStringList storedSurnames() {
        QStringList names;
        for (const auto &row : db().query(u"SELECT NameKlient FROM SprKlient ORDER BY IDKlient"_s).rows)
            names << row[0].toString();
        return names;
    }
    QString storedField(const QString &field, const QString &surname) {
        const ResultSet rs = db().query(u"SELECT %1 FROM SprKlient WHERE NameKlient = :N"_s.arg(field),
                                        {{u"N"_s, Value(surname)}});
        // "<нет>" marks a missing row, which tells it apart from a stored empty value.
        return rs.rows.empty() ? u"<нет>"_s : rs.rows[0][0].toString();
    }
    // Shows the directory as the main window opens it, with the focus in it.
    void openFromMain() {
        window_->openFromMain();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        window_->activateWindow();
        QApplication::setActiveWindow(window_.get());
    }
    // Replaces the box's content by selecting it all and typing key by key.
    void type(DbEdit *box, const QString &text) {
        box->setFocus();
        box->selectAll();
        typeKeys(box, text);
    }

    std::unique_ptr<test::OpenDataModule> data_;
    TDMA *dm_ = nullptr;
    ScriptedDialogService dialogs_;
    TFInsertSpravWithKod entry_;
    std::unique_ptr<TFSprAdress> address_;
    std::unique_ptr<TFSprKlient> window_;
};

TEST_P(ClientDirectory, AddTwiceStoresTwoNewClientsAndLeavesTheFocusInTheSurname) {
    openFromMain();
    EXPECT_EQ(window_->windowTitle(), u"Справочник клиентов"_s);
    window_->addClientAction->trigger();
    window_->addClientAction->trigger();
    // Two triggers add two placeholder clients after the three stored ones.
    EXPECT_EQ(storedSurnames(), (QStringList{u"Иванов"_s, u"Петров"_s, u"Сидоров"_s, u"->Новый клиент"_s,
                                             u"->Новый клиент"_s}));
    DataSet &clients = dm_->ADOTSprKlient;
    EXPECT_EQ(clients.state(), DataSetState::Browse);
    // The newer placeholder, the one with the highest IDKlient, is current.
    EXPECT_EQ(clients.value(u"IDKlient"_s), db().query(u"SELECT MAX(IDKlient) FROM SprKlient"_s).rows[0][0])
        << "the second new client is current";
    EXPECT_EQ(window_->focusWidget(), window_->NameKlient);
    EXPECT_EQ(window_->NameKlient->text(), u"->Новый клиент"_s);

    // What is typed over it is stored once the grid takes the focus.
    type(window_->NameKlient, u"Кузнецов"_s);
    type(window_->DBEINN, u"631234567890"_s);
    // Moving the focus to the grid posts the typed surname and INN; the data set returns to Browse
    // and the heading follows.
    window_->grid->setFocus();
    EXPECT_EQ(clients.state(), DataSetState::Browse);
    EXPECT_EQ(storedField(u"INNKlient"_s, u"Кузнецов"_s), u"631234567890"_s);
    EXPECT_EQ(window_->clientHeading->text(), u"Кузнецов"_s);
}

TEST_P(ClientDirectory, DeleteAsksFirstAndAnEmptyDirectoryReportsTheError) {
    openFromMain();
    DataSet &clients = dm_->ADOTSprKlient;
    ASSERT_TRUE(clients.locate(u"NameKlient"_s, {Value(u"Петров"_s)}));
    // The first answer is No, so all three clients stay.
    dialogs_.queueAnswer(Answer::No, u"Удалить?"_s);
    window_->deleteClientAction->trigger();
    EXPECT_EQ(storedSurnames().size(), 3);
    dialogs_.queueAnswer(Answer::Yes, u"Удалить?"_s);
    window_->deleteClient();
    EXPECT_EQ(storedSurnames(), (QStringList{u"Иванов"_s, u"Сидоров"_s}));

    // With the table emptied behind the data set and the call log cleared, deleteClient makes
    // exactly two dialog calls: the question, then an error.
    db().execute(u"DELETE FROM SprKlient"_s);
    clients.requery();
    dialogs_.clearCalls();
    dialogs_.queueAnswer(Answer::Yes, u"Удалить?"_s);
    // Single-button boxes are acknowledged so the error box does not wait for a click.
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    window_->deleteClient();
    ASSERT_EQ(dialogs_.calls().size(), 2u);
    EXPECT_EQ(dialogs_.calls()[1].kind, DialogService::Kind::Error);
}

TEST_P(ClientDirectory, ATextTooLongForItsColumnIsShownAndTheRowStaysInEdit) {
    openFromMain();
    DataSet &clients = dm_->ADOTSprKlient;
    ASSERT_TRUE(clients.locate(u"NameKlient"_s, {Value(u"Петров"_s)}));
    dialogs_.setAcknowledgeSingleButtonBoxes(true);

    // The boxes do not take more than a column holds, so the over-long
    // value comes in through the row itself, as any refused post would.
    type(window_->DBEINN, u"1234567890123"_s);
    // The box keeps 12 of the 13 digits typed, so the over-long value cannot come from typing.
    EXPECT_EQ(window_->DBEINN->text(), u"123456789012"_s);
    window_->DBEINN->clear();
    // The box is cleared and marked unmodified, so leaving it does not write the box over the
    // value set on the row.
    window_->DBEINN->setModified(false);
    clients.edit();
    clients.setValue(u"INNKlient"_s, Value(u"1234567890123"_s)); // INNKlient holds 12
    // Leaving for the grid tries to post; the refusal shows one message naming INNKlient and keeps
    // the row in Edit with its value.
    window_->grid->setFocus();
    ASSERT_EQ(dialogs_.messages().size(), 1);
    EXPECT_TRUE(dialogs_.messages()[0].contains(u"INNKlient"_s)) << dialogs_.messages()[0].toStdString();
    EXPECT_EQ(clients.state(), DataSetState::Edit);
    EXPECT_EQ(clients.value(u"INNKlient"_s).toString(), u"1234567890123"_s);

    // Moving to another row tries again and stays put; so does "Адрес...".
    QTest::keyClick(window_->grid, Qt::Key_Down);
    // The Down key retries the post, which fails again, so the cursor stays on Петров.
    EXPECT_EQ(clients.value(u"NameKlient"_s).toString(), u"Петров"_s);
    window_->BitBtnAdressProd->click(); // refused before the address dialog shows
    EXPECT_EQ(clients.state(), DataSetState::Edit);
    // Three messages in all: the grid, the Down key and the address button each met the refusal.
    EXPECT_EQ(dialogs_.messages().size(), 3);
    EXPECT_EQ(storedField(u"INNKlient"_s, u"Петров"_s), QString());

    // Mended, it is stored.
    type(window_->DBEINN, u"123456789012"_s);
    // With a 12-digit INN the post succeeds and the row returns to Browse.
    window_->grid->setFocus();
    EXPECT_EQ(clients.state(), DataSetState::Browse);
    EXPECT_EQ(storedField(u"INNKlient"_s, u"Петров"_s), u"123456789012"_s);
}

TEST_P(ClientDirectory, ClosingOnARefusedNewClientKeepsTheWindowTheRowAndItsTyping) {
    openFromMain();
    DataSet &clients = dm_->ADOTSprKlient;
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    window_->addClientAction->trigger();
    // The new client is put in Edit with a 13-digit INN, and the surname stays unposted in its
    // box.
    clients.edit();
    clients.setValue(u"INNKlient"_s, Value(u"1234567890123"_s)); // INNKlient holds 12
    type(window_->NameKlient, u"Кузнецов"_s);                    // still in the box when the window is closed

    // Closing tries to post; it is refused, so the window stays open with one message.
    window_->closeAction->trigger();
    EXPECT_TRUE(window_->isVisible());
    ASSERT_EQ(dialogs_.messages().size(), 1);
    EXPECT_EQ(clients.state(), DataSetState::Edit);
    // The row took the surname from the box before the refused post.
    EXPECT_EQ(clients.value(u"NameKlient"_s).toString(), u"Кузнецов"_s);
    EXPECT_EQ(clients.value(u"INNKlient"_s).toString(), u"1234567890123"_s);
    // The stored row is still the placeholder.
    EXPECT_EQ(storedField(u"NameKlient"_s, u"->Новый клиент"_s), u"->Новый клиент"_s);

    // Mended, the client is stored and the window closes.
    clients.setValue(u"INNKlient"_s, Value(u"123456789012"_s));
    // With a valid INN the close posts the row and the window hides.
    window_->closeAction->trigger();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(clients.state(), DataSetState::Browse);
    EXPECT_EQ(storedField(u"INNKlient"_s, u"Кузнецов"_s), u"123456789012"_s);
}

TEST_P(ClientDirectory, EveryOpeningPutsTheFocusOnTheGrid) {
    // Binds the window to the buyer source and opens it modally twice.
    window_->bindTo(dm_->DSSprKlientPokup, u"Выбор покупателя (собственника)"_s);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        QWidget *focused = nullptr;
        // The zero timer fires inside exec. It records the focus, then moves the focus to the
        // address box before closing, so the second opening must move it back to the grid.
        QTimer::singleShot(0, window_.get(), [this, &focused] {
            focused = window_->focusWidget();
            window_->Adress->setFocus(); // left there for the next opening
            window_->closeAction->trigger();
        });
        window_->exec();
        EXPECT_EQ(focused, window_->grid);
    }
    // Opening from the main window also puts the focus on the grid.
    openFromMain();
    EXPECT_EQ(window_->focusWidget(), window_->grid);
    window_->hide();
}

TEST_P(ClientDirectory, AddressButtonStoresPendingEditsAndTheComposedAddress) {
    openFromMain();
    DataSet &clients = dm_->ADOTSprKlient;
    ASSERT_TRUE(clients.locate(u"NameKlient"_s, {Value(u"Сидоров"_s)}));
    // The phone number stays unposted in its box until the address button is pressed.
    type(window_->Tel, u"22-33-44"_s);
    // The zero timer fills and confirms the address dialog once the button's click has opened it.
    QTimer::singleShot(0, address_.get(), [this] {
        address_->NameREG->setText(u"Самарская обл"_s);
        address_->KodREG->setText(u"63"_s);
        address_->NameStreet->setText(u"Ленина"_s);
        address_->Home->setText(u"5"_s);
        address_->OK->click();
    });
    window_->BitBtnAdressProd->click();
    // The button posted the pending phone before the address dialog opened.
    EXPECT_EQ(storedField(u"TelKlient"_s, u"Сидоров"_s), u"22-33-44"_s);
    // The dialog's region, street and house are composed into one stored and shown address, with
    // region code 63 stored apart.
    EXPECT_EQ(storedField(u"AdressKlient"_s, u"Сидоров"_s), u"Самарская обл, ул.Ленина, д.5"_s);
    EXPECT_EQ(storedField(u"KodReg"_s, u"Сидоров"_s), u"63"_s);
    EXPECT_EQ(window_->Adress->text(), u"Самарская обл, ул.Ленина, д.5"_s);
}

TEST_P(ClientDirectory, PickerBindingChoosesOnDoubleClickOrEnterButTheMainDirectoryStaysOpen) {
    DataSet &seller = dm_->ADOTSprKlientProd;
    // Binding switches the grid and every bound box to the seller source and retitles the window.
    window_->bindTo(dm_->DSSprKlientProd, u"Выбор продавца"_s);
    EXPECT_EQ(window_->boundSource(), &dm_->DSSprKlientProd);
    EXPECT_EQ(window_->windowTitle(), u"Выбор продавца"_s);
    EXPECT_EQ(window_->grid->dataSource(), &dm_->DSSprKlientProd);
    for (QObject *box :
         std::initializer_list<QObject *>{window_->NameKlient, window_->headAuthority, window_->Adress})
        EXPECT_EQ(static_cast<DbEdit *>(box)->link()->dataSource(), &dm_->DSSprKlientProd);
    EXPECT_EQ(window_->clientHeading->link()->dataSource(), &dm_->DSSprKlientProd);
    EXPECT_EQ(window_->DocUL->link()->dataSource(), &dm_->DSSprKlientProd);

    // Enter on a row found by typing chooses it; the seller's cursor stays there.
    QTimer::singleShot(0, window_.get(), [this] {
        // Typing in the grid finds the row starting with "Сид", and Enter accepts the dialog on
        // it.
        typeKeys(window_->grid, u"Сид"_s);
        QTest::keyClick(window_->grid, Qt::Key_Return);
    });
    EXPECT_EQ(window_->exec(), QDialog::Accepted);
    EXPECT_EQ(seller.value(u"NameKlient"_s).toString(), u"Сидоров"_s);
    // Only the seller's cursor moves; the main client data set stays on Иванов.
    EXPECT_EQ(dm_->ADOTSprKlient.value(u"NameKlient"_s).toString(), u"Иванов"_s) << "other cursors unmoved";

    QTimer::singleShot(0, window_.get(), [this] {
        DataGrid *grid = window_->grid;
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first.center());
        // A click then a double-click on the first row chooses Иванов.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, first.center());
    });
    EXPECT_EQ(window_->exec(), QDialog::Accepted);
    EXPECT_EQ(seller.value(u"NameKlient"_s).toString(), u"Иванов"_s);

    QTimer::singleShot(0, window_.get(), [this] { window_->closeAction->trigger(); });
    // The close action ends the modal run as Rejected.
    EXPECT_EQ(window_->exec(), QDialog::Rejected);

    // Opened from the main window, the directory is its own again and a
    // double-click leaves it open.
    openFromMain();
    // Opening from the main window rebinds the window to the main client source and keeps it on
    // top.
    EXPECT_EQ(window_->boundSource(), &dm_->DSSprKlient);
    EXPECT_EQ(window_->windowTitle(), u"Справочник клиентов"_s);
    EXPECT_TRUE(window_->windowFlags() & Qt::WindowStaysOnTopHint);
    // In this binding choosing, by call or Enter, leaves the window open.
    window_->chooseCurrent();
    QTest::keyClick(window_->grid, Qt::Key_Return);
    EXPECT_TRUE(window_->isVisible());
    window_->hide();
}

TEST(PartyCards, EveryCloseAcceptsAndClearingEmptiesEveryBox) {
    TFProdCard seller;
    TFDoverCard representative;
    TFPokupCard buyer;
    EXPECT_EQ(seller.windowTitle(), u"Продавец"_s);
    EXPECT_EQ(representative.windowTitle(), u"Доверитель"_s);
    EXPECT_EQ(buyer.windowTitle(), u"Покупатель"_s);

    for (TFPartyCard *card : std::initializer_list<TFPartyCard *>{&seller, &representative, &buyer}) {
        SCOPED_TRACE(card->windowTitle().toStdString());
        const auto boxes = card->findChildren<QLineEdit *>();
        // Each card has 17 line edits; each is filled with "x" so the clearing step below has
        // something to remove.
        EXPECT_EQ(boxes.size(), 17);
        for (QLineEdit *box : boxes)
            box->setText(u"x"_s);
        QTimer::singleShot(0, card, [card] { card->close(); });
        // The close box and Escape both end the card as Accepted and keep its text.
        EXPECT_EQ(card->exec(), QDialog::Accepted) << "the close box";
        QTimer::singleShot(0, card, [card] { QTest::keyClick(card, Qt::Key_Escape); });
        EXPECT_EQ(card->exec(), QDialog::Accepted) << "Escape";
        EXPECT_EQ(card->Name->text(), u"x"_s) << "closing keeps the boxes";
    }
    // The seller and representative cards are both cleared by ClearFormFProdCard, the buyer card
    // by its own method.
    seller.ClearFormFProdCard();
    representative.ClearFormFProdCard();
    buyer.ClearFormFPokupCard();
    for (TFPartyCard *card : std::initializer_list<TFPartyCard *>{&seller, &representative, &buyer})
        for (QLineEdit *box : card->findChildren<QLineEdit *>())
            EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
}

// Each directory test is instantiated per engine and named by engineLabel.
INSTANTIATE_TEST_SUITE_P(Engines, ClientDirectory, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

} // namespace
} // namespace mv
