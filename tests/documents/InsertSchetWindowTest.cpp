/*
 * Tests of the editor window's look and behaviour. They cover window flags, tab and button
 * captions, controls reachable by name, the caption in each mode and the close question. Also
 * covered are transit dates, fields filled when tabs change, the manufacturer lookup, the
 * text-list add buttons, the context items, keyboard layout switching, party pickers, the F3
 * surname lookup and the address dialog. Answers to dialogs come from the scripted service
 * dialogs_, or from handlers given to onNextModal that run inside the next modal dialog. The last
 * block checks that the filled tabs show captions, buttons and typical texts at full width.
 */
#include "InsertSchetFixture.h"

#include "platform/ui/MonthCalendarPopup.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using Answer = DialogService::Answer;
using test::EditorFixture;

// The close question's text; queued answers are matched to it.
const QString closeQuestion = u"Записать данные в журнал?"_s;

TEST_F(EditorFixture, TheWindowCarriesItsControlsUnderTheirNamesAndCaptions) {
    // The editor stays on top and has no maximize button.
    EXPECT_TRUE(editor().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(editor().windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(ui().pages->tabText(0), u"Справка-счет"_s);
    EXPECT_EQ(ui().pages->tabText(1), u"Для \"Транзитов\""_s);
    EXPECT_EQ(ui().pages->tabText(2), u"ПТС"_s);
    EXPECT_EQ(ui().certificateButton->text(), u"Справка-счёт"_s);
    EXPECT_EQ(ui().closeButton->text(), u"Закрыть"_s);
    EXPECT_EQ(ui().saleContractButton->text(), u"Договор купли-прод."_s);
    EXPECT_EQ(ui().Zayav->actions().size(), 2);
    EXPECT_EQ(ui().applicationNatural->text(), u"Физическое лицо"_s);
    EXPECT_EQ(ui().absentAction->text(), u"ОТСУТСТВУЕТ"_s);
    EXPECT_EQ(ui().notSetAction->text(), u"Н/У"_s);
    // The layout timer runs every 500 ms from the start, and the document date starts as today.
    EXPECT_EQ(ui().TimerCheckKeyBoardLang->interval(), 500);
    EXPECT_TRUE(ui().TimerCheckKeyBoardLang->isActive());
    EXPECT_EQ(ui().DateDoc->date(), QDate::currentDate());
    EXPECT_TRUE(ui().FizFace->isChecked());
    // These object names must exist, because the tests and the print-outs find the controls by
    // them.
    for (const char *name :
         {"LabeledEdit1", "FIOProd", "Oprod", "SpeedButton9", "BitBtnAdressDover", "Vin", "SumKass",
          "TranzitNo", "Kategor", "Otv", "SnatSUcheta", "RadioButton4", "Image2"})
        EXPECT_NE(editor().findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(EditorFixture, TheCaptionFollowsTheModeOnlyWhenTheWindowWasHidden) {
    editor().openNewDocument();
    EXPECT_TRUE(editor().isVisible());
    EXPECT_EQ(editor().windowTitle(), u"Ввод документов"_s);
    // The window is already visible, so openForChange switches the mode marker to 1 but leaves the
    // caption.
    editor().openForChange(); // already visible: the caption stays
    EXPECT_EQ(editor().modeMarker(), 1);
    EXPECT_EQ(editor().windowTitle(), u"Ввод документов"_s);
    editor().hide();
    editor().openForChange();
    EXPECT_EQ(editor().windowTitle(), u"Изменение документов"_s);
}

TEST_F(EditorFixture, ShowingReopensThePartyTablesOnTheirFirstClient) {
    // Абрамов is added second, yet after openNewDocument every party table stands on him, even
    // though each was moved to its last row before.
    addClient(u"Борисов"_s, u"Иван"_s, u"2"_s);
    addClient(u"Абрамов"_s, u"Пётр"_s, u"1"_s);
    for (DataSet *t : {&dma_->ADOTSprKlientProd, &dma_->ADOTSprKlientDover, &dma_->ADOTSprKlientPokup})
        t->last();
    editor().openNewDocument();
    for (DataSet *t : {&dma_->ADOTSprKlientProd, &dma_->ADOTSprKlientDover, &dma_->ADOTSprKlientPokup})
        EXPECT_EQ(t->value(u"NameKlient"_s).toString(), u"Абрамов"_s) << t->objectName().toStdString();
}

TEST_F(EditorFixture, TheCloseQuestionSavesClosesOrStays) {
    struct Case {
        Answer answer;
        bool visibleAfter;
        int stored;
    };
    // Cancel keeps the editor open and stores nothing, No closes without storing, and Yes saves
    // and closes; the stored count grows only on Yes.
    const Case cases[] = {{Answer::Cancel, true, 0}, {Answer::No, false, 0}, {Answer::Yes, false, 1}};
    for (const Case &c : cases) {
        editor().openNewDocument();
        test::fillDocument(editor(), 0);
        dialogs_.queueAnswer(c.answer, closeQuestion);
        QTest::mouseClick(ui().closeButton, Qt::LeftButton);
        EXPECT_EQ(editor().isVisible(), c.visibleAfter);
        EXPECT_EQ(storedCount(), c.stored);
        if (c.visibleAfter) { // Cancel keeps the content
            EXPECT_EQ(ui().buyer.surname->text(), u"О'Коннор"_s);
        }
    }
    // The question offers Yes, No and Cancel, and every queued answer must have been used.
    EXPECT_EQ(dialogs_.calls().at(0).buttons, DialogService::Buttons::YesNoCancel);
    dialogs_.expectAllConsumed();
}

TEST_F(EditorFixture, TransitExpiryFollowsOnlyADatePickedFromTheCalendar) {
    editor().openNewDocument();
    // A date accepted from the calendar popup also sets the expiry 19 days later.
    Q_EMIT ui().DateTranzit->calendarPopup()->dateAccepted(QDate(2024, 3, 1));
    EXPECT_EQ(ui().DateTranzit->date(), QDate(2024, 3, 1));
    EXPECT_EQ(ui().DateTranzitOver->date(), QDate(2024, 3, 20));

    // The expiry is set by hand to 5 May; a date typed in and confirmed with Return must leave it
    // there.
    ui().DateTranzitOver->setDate(QDate(2024, 5, 5));
    QLineEdit *typed = ui().DateTranzit->lineEdit();
    typed->setFocus();
    typed->selectAll();
    QTest::keyClicks(typed, u"10.04.2024"_s);
    QTest::keyClick(typed, Qt::Key_Return);
    EXPECT_EQ(ui().DateTranzit->date(), QDate(2024, 4, 10));
    EXPECT_EQ(ui().DateTranzitOver->date(), QDate(2024, 5, 5));
}

TEST_F(EditorFixture, SecondTabTakesTheOwnershipDocumentFromTheHeader) {
    editor().openNewDocument();
    test::fillDocument(editor(), 0);
    ui().FirmCreate->setText(u"из склада"_s);
    ui().Creator->setKey(0);
    // Switching to the second tab copies the certificate's name, series, number, date and category
    // into the ownership fields.
    ui().pages->setCurrentIndex(1);
    EXPECT_EQ(ui().NameDocVladel->text(), u"Справка-счет"_s);
    EXPECT_EQ(ui().SerDocVladel->text(), u"АБ"_s);
    EXPECT_EQ(ui().NoDocVladel->text(), u"000015"_s);
    EXPECT_EQ(ui().DateDocVladel->date(), QDate(2024, 3, 1));
    EXPECT_EQ(ui().Kategor->text(), u"B"_s);
    // FirmCreate is replaced by the manufacturer's text, even when that text is empty because
    // Creator has key 0.
    EXPECT_EQ(ui().FirmCreate->text(), QString()); // replaced, also by an empty manufacturer
}

TEST_F(EditorFixture, ThirdTabWritesTheSpecialMarksAnew) {
    editor().openNewDocument();
    test::fillDocument(editor(), 0);
    // Entering the third tab rebuilds the special marks from the header and transit fields.
    ui().pages->setCurrentIndex(2);
    EXPECT_EQ(ui().OsobOtmet->text(),
              u"Т/С продано по справке-счет АБ №000015 от 01.03.2024 выдан транзит АА 1234 77"_s);
    ui().pages->setCurrentIndex(0);
    // With the transit number cleared, the transit part is gone, and the text typed by hand is
    // overwritten.
    ui().TranzitNo->clear();
    ui().OsobOtmet->setText(u"набрано вручную"_s);
    ui().pages->setCurrentIndex(2);
    EXPECT_EQ(ui().OsobOtmet->text(), u"Т/С продано по справке-счет АБ №000015 от 01.03.2024"_s);
}

TEST_F(EditorFixture, LeavingTheModelLooksUpItsManufacturerWithAnyText) {
    struct Case {
        QString model;
        int creator;
    };
    const Case cases[] = {
        {u"LADA 2107"_s, 2},
        {u"ВАЗ 21043"_s, 1},
        {u"Москвич"_s, 3},      // one word: the manufacturer with an empty English name
        {u"Д'Артаньян X"_s, 0}, // an apostrophe is just a character
        {u""_s, 0},             // nothing to look up: the key stays
    };
    editor().openNewDocument();
    // The editor is made the active window so that the focus changes below have effect.
    QApplication::setActiveWindow(&editor());
    for (const Case &c : cases) {
        // Creator is reset to key 0 before each case, so the key seen afterwards comes only from
        // the lookup made when the focus leaves the model box.
        ui().Creator->setKey(0);
        ui().Model->setText(c.model);
        ui().Model->setFocus();
        ui().NameModelDop->setFocus(); // leaves the model box
        EXPECT_EQ(ui().Creator->key(), c.creator) << c.model.toStdString();
    }
    EXPECT_TRUE(dialogs_.messages().isEmpty());
    ui().Creator->setKey(2);
    // The manufacturer's clear button sets the key to 0 and empties the text.
    editor().CreatorMinusClick();
    EXPECT_EQ(ui().Creator->key(), 0);
    EXPECT_EQ(ui().Creator->text(), QString());
}

TEST_F(EditorFixture, TheModelEllipsisTakesTheMakeChosenInTheDirectory) {
    editor().openNewDocument();
    onNextModal([this](QDialog &dialog) {
        // The dialog shown must be the fixture's models_ directory; accepting it with key 2
        // current copies key 2 and its make text.
        EXPECT_EQ(&dialog, models_.get());
        dma_->ADOTSprModel.locate(u"KodModel"_s, {Value(2)});
        dialog.accept();
    });
    editor().ModelEllipsisClick();
    EXPECT_EQ(ui().Model->key(), 2);
    EXPECT_EQ(ui().Model->text(), u"LADA 2107"_s);

    // The dialog is rejected after the cursor has moved, so Model keeps key 2.
    onNextModal([](QDialog &dialog) { dialog.reject(); });
    dma_->ADOTSprModel.first();
    editor().ModelEllipsisClick();
    EXPECT_EQ(ui().Model->key(), 2);
    EXPECT_FALSE(models_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(EditorFixture, AddButtonsAddTheirListsTextToEveryList) {
    editor().openNewDocument();
    const std::pair<QToolButton *, TextChoiceBox *> adders[] = {
        {ui().addPtsIssuer, ui().PTSVidan},
        {ui().addOwnershipDocument, ui().NameDocVladel},
        {ui().addOwnershipIssuer, ui().VidanDocVladel},
        {ui().addRegistrationIssuer, ui().VidanGBDD},
        {ui().addOfficial, ui().Otv},
        {ui().addDeregistrationMark, ui().SnatSUcheta}};
    int n = 0;
    for (const auto &[button, list] : adders) {
        // Each text gets its own number and an apostrophe, so every add is told apart from the
        // others.
        const QString text = u"Текст д'Арка №"_s + QString::number(++n);
        list->setText(text);
        // Each add button puts its box's text into all six lists and leaves the text in the box.
        QTest::mouseClick(button, Qt::LeftButton);
        for (TextChoiceBox *other : {ui().PTSVidan, ui().NameDocVladel, ui().VidanDocVladel, ui().VidanGBDD,
                                     ui().Otv, ui().SnatSUcheta})
            EXPECT_TRUE(other->choices().contains(text)) << text.toStdString();
        EXPECT_EQ(list->text(), text);
    }
    // An empty text is a choice like any other.
    ui().Otv->setText({});
    editor().AddTextChoice(ui().Otv);
    EXPECT_TRUE(ui().PTSVidan->choices().contains(QString()));
    // Two starting choices, six added texts and the empty text make nine choices.
    EXPECT_EQ(ui().PTSVidan->choices().size(), 2 + 6 + 1);

    // Refused: the message shows, and no half-made row is left behind.
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    // VidanGBDD holds 51 characters, which is refused: one message mentioning Name appears,
    // ADOTSprText is back in Browse and no choice is added.
    ui().VidanGBDD->setText(QString(51, u'Ж'));
    QTest::mouseClick(ui().addRegistrationIssuer, Qt::LeftButton);
    ASSERT_EQ(dialogs_.messages().size(), 1);
    EXPECT_TRUE(dialogs_.messages().at(0).contains(u"Name"_s));
    EXPECT_EQ(dma_->ADOTSprText.state(), DataSetState::Browse);
    EXPECT_EQ(ui().PTSVidan->choices().size(), 2 + 6 + 1);
}

TEST_F(EditorFixture, ContextItemsReplaceTheFocusedBox) {
    editor().openNewDocument();
    QApplication::setActiveWindow(&editor());
    ui().SaccyNo->setText(u"123"_s);
    ui().SaccyNo->setFocus();
    // The absent and not-set items write into whichever box has the focus.
    ui().absentAction->trigger();
    EXPECT_EQ(ui().SaccyNo->text(), u"ОТСУТСТВУЕТ"_s);
    ui().GTD->setFocus();
    ui().notSetAction->trigger();
    EXPECT_EQ(ui().GTD->text(), u"Н/У"_s);
    // SaccyNo has a custom context menu, while the seller's surname does not.
    EXPECT_EQ(ui().SaccyNo->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_NE(ui().seller.surname->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(EditorFixture, EnteringBoxesSwitchesTheLayoutAndTheIndicatorFollows) {
    editor().openNewDocument();
    QApplication::setActiveWindow(&editor());
    struct Case {
        QWidget *box;
        QString layout; // after entering; empty: unchanged
    };
    const Case cases[] = {
        {ui().ModelDvig, u"EN"_s}, {ui().buyer.surname, u"RU"_s}, {ui().DvigNo, u"RU"_s},
        {ui().Vin, u"EN"_s},       {ui().KuzovNo, u"EN"_s},       {ui().GTD, u"RU"_s},
    };
    for (const Case &c : cases) {
        // Tab-focusing each box sets the fake keyboard's layout. After CheckKeyBoardLang, only the
        // indicator of that layout is visible.
        c.box->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(keyboard_->activeLayoutName(), c.layout) << c.box->objectName().toStdString();
        editor().CheckKeyBoardLang();
        EXPECT_EQ(ui().russianIndicator->isVisible(), c.layout == u"RU"_s)
            << c.box->objectName().toStdString();
        EXPECT_EQ(ui().englishIndicator->isVisible(), c.layout == u"EN"_s)
            << c.box->objectName().toStdString();
    }
}

// --- Party pickers and the surname lookup ---

TEST_F(EditorFixture, NewModePickerCopiesTheChosenClientWithAComposedAddress) {
    // Абрамов has a region, 77, and Борисов has none; the second pick below relies on that
    // difference.
    addClient(u"Абрамов"_s, u"Пётр"_s, u"111"_s, u"Москва"_s, 77);
    const std::int64_t without = addClient(u"Борисов"_s, u"Иван"_s, u"222"_s); // no region
    editor().openNewDocument();
    const std::pair<Party, QString> parties[] = {{Party::Seller, u"Выбор продавца"_s},
                                                 {Party::Representative, u"Выбор доверителя"_s},
                                                 {Party::Buyer, u"Выбор покупателя (собственника)"_s}};
    for (const auto &[party, caption] : parties) {
        onNextModal([caption = caption](QDialog &dialog) {
            EXPECT_EQ(dialog.windowTitle(), caption);
            // Each party's picker is accepted on the first client, Абрамов, and must carry that
            // party's own caption.
            dialog.accept(); // the first client, Абрамов
        });
        editor().PartyPickerClick(party);
    }
    EXPECT_EQ(ui().representative.surname->text(), u"Абрамов"_s);
    EXPECT_EQ(ui().representative.name->text(), u"Пётр"_s);
    EXPECT_EQ(ui().representative.patronymic->text(), u"Иванович"_s);
    EXPECT_EQ(ui().representative.birthDate->date(), QDate(1975, 4, 12));
    // The address line is composed from the client's parts, and the parts themselves are copied
    // too.
    EXPECT_EQ(ui().representative.address->text(), u"Москва, р-н Тверской, д.12, кв.5"_s);
    EXPECT_EQ(ui().representative.parts.KodREG, u"77"_s);
    EXPECT_EQ(ui().representative.parts.KodRaion, u"3"_s);
    EXPECT_EQ(ui().representative.parts.Kv, u"5"_s);
    EXPECT_EQ(ui().representative.docKind->key(), 21);
    EXPECT_EQ(ui().representative.docIssuedBy->text(), u"ОВД Арбат"_s);
    EXPECT_EQ(ui().buyer.docNumber->text(), u"112233"_s);

    // A client without a region after one with it: the region goes.
    onNextModal([this, without](QDialog &dialog) {
        // Picking Борисов after Абрамов clears the region parts instead of keeping them, and the
        // address line then starts with ", ".
        dma_->ADOTSprKlientPokup.locate(u"IDKlient"_s, {Value(without)});
        dialog.accept();
    });
    ui().buyer.picker->click();
    EXPECT_EQ(ui().buyer.address->text(), u", р-н Тверской, д.12, кв.5"_s);
    EXPECT_EQ(ui().buyer.parts.KodREG, QString());
    EXPECT_EQ(ui().buyer.parts.NameREG, QString());

    // Cancelling copies nothing and keeps the previous pick.
    onNextModal([this](QDialog &dialog) {
        // The cursor is moved and the dialog rejected: nothing is copied and the pick stays
        // Борисов.
        dma_->ADOTSprKlientPokup.first();
        dialog.reject();
    });
    editor().PartyPickerClick(Party::Buyer);
    EXPECT_EQ(ui().buyer.surname->text(), u"Борисов"_s);
    EXPECT_EQ(editor().pickedClientId(Party::Buyer), without);
}

TEST_F(EditorFixture, ChangeModePickerRoundTripsThroughTheCard) {
    editor().openNewDocument();
    test::fillDocument(editor(), 0);
    editor().SaveSprSchet();
    editor().openForChange();
    onNextModal([this](QDialog &dialog) {
        // In change mode the picker opens buyerCard_ filled from the document. Edits made there
        // come back into the editor, closing the card counts as OK, and no client id is recorded.
        EXPECT_EQ(&dialog, static_cast<QDialog *>(buyerCard_.get()));
        EXPECT_EQ(buyerCard_->Name->text(), u"О'Коннор"_s);
        EXPECT_EQ(buyerCard_->NName->text(), u"Пётр"_s);
        EXPECT_EQ(buyerCard_->PassportSer->text(), u"45 09"_s);
        buyerCard_->OName->setText(u"Иоаннович"_s);
        buyerCard_->Adress->setText(u"Тверь, ул.Мира, д.1"_s);
        dialog.close(); // the close box also means OK
    });
    editor().PartyPickerClick(Party::Buyer);
    EXPECT_EQ(ui().buyer.patronymic->text(), u"Иоаннович"_s);
    EXPECT_EQ(ui().buyer.address->text(), u"Тверь, ул.Мира, д.1"_s);
    EXPECT_EQ(ui().buyer.surname->text(), u"О'Коннор"_s);
    EXPECT_FALSE(editor().pickedClientId(Party::Buyer).has_value());
}

TEST_F(EditorFixture, F3FindsTheSurnameOrMovesOnToTheGivenName) {
    addClient(u"Абрамов"_s, u"Пётр"_s, u"111"_s);
    const std::int64_t oneil = addClient(u"О'Нил"_s, u"Шон"_s, u"333"_s);
    editor().openNewDocument();
    QApplication::setActiveWindow(&editor());

    // F3 in a surname that a client has opens that party's picker on the matching client. Choosing
    // him copies his given name and records the pick.
    ui().seller.surname->setText(u"О'Нил"_s);
    ui().seller.surname->setFocus();
    onNextModal([this, oneil](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), u"Выбор продавца"_s);
        EXPECT_EQ(dma_->ADOTSprKlientProd.value(u"IDKlient"_s).toInt(), oneil);
        clients_->chooseCurrent();
    });
    QTest::keyClick(ui().seller.surname, Qt::Key_F3);
    EXPECT_EQ(ui().seller.name->text(), u"Шон"_s);
    EXPECT_EQ(editor().pickedClientId(Party::Seller), oneil);

    QApplication::setActiveWindow(&editor());
    ui().buyer.surname->setText(u"Д'Артаньян"_s);
    ui().buyer.surname->setFocus();
    // F3 with a surname no client has only moves the focus to the given name and shows no message.
    QTest::keyClick(ui().buyer.surname, Qt::Key_F3);
    EXPECT_TRUE(ui().buyer.name->hasFocus());
    EXPECT_TRUE(dialogs_.messages().isEmpty());
    // Other keys are the box's own.
    QTest::keyClick(ui().buyer.surname, Qt::Key_F4);
    QTest::keyClicks(ui().buyer.name, u"x"_s);
    EXPECT_FALSE(editor().pickedClientId(Party::Buyer).has_value());
}

TEST_F(EditorFixture, F3AndThePickerWorkOverTenThousandClients) {
    // The 10,000 rows are inserted in one transaction. Surnames are padded to five digits, so
    // "Клиент 09876" names exactly one client, whose INN is 9876.
    db().begin();
    for (int i = 0; i < 10'000; ++i)
        db().execute(u"INSERT INTO SprKlient (NameKlient, NNameKlient, INNKlient) VALUES (:S, 'Имя', :I)"_s,
                     {{u"S"_s, Value(u"Клиент "_s + QString::number(i).rightJustified(5, u'0'))},
                      {u"I"_s, Value(QString::number(i))}});
    db().commit();
    for (DataSet *t : {&dma_->ADOTSprKlientProd, &dma_->ADOTSprKlientDover, &dma_->ADOTSprKlientPokup})
        t->requery();
    editor().openNewDocument();
    ui().buyer.surname->setText(u"Клиент 09876"_s);
    onNextModal([](QDialog &dialog) { dialog.accept(); });
    // The stored buyer INN of 9876 shows that the lookup picked the client found by surname.
    editor().SurnameLookup(Party::Buyer);
    EXPECT_EQ(ui().buyer.name->text(), u"Имя"_s);
    editor().SaveSprSchet();
    EXPECT_EQ(stored(u"INNPokup"_s).toString(), u"9876"_s);
}

TEST_F(EditorFixture, AddressButtonsComposeTheLineFromTheDialog) {
    editor().openNewDocument();
    // The parts are given by position; the dialog must show the city and house, and the housing
    // number added in it goes into the line and the parts.
    ui().seller.parts = {u"77"_s, u"Москва"_s, {}, {}, {}, {}, u"12"_s, u"Тверская"_s, u"5"_s, {}, u"12"_s};
    onNextModal([this](QDialog &dialog) {
        EXPECT_EQ(addresses_->NameREG->text(), u"Москва"_s);
        EXPECT_EQ(addresses_->Home->text(), u"5"_s);
        addresses_->Korpus->setText(u"2"_s);
        dialog.accept();
    });
    QTest::mouseClick(ui().seller.addressButton, Qt::LeftButton);
    EXPECT_EQ(ui().seller.address->text(), u"Москва, ул.Тверская, д.5, кор.2, кв.12"_s);
    EXPECT_EQ(ui().seller.parts.Korpus, u"2"_s);

    // Cancelling changes nothing; a bad code is shown and the dialog stays shut.
    onNextModal([](QDialog &dialog) { dialog.reject(); });
    // Rejecting the address dialog leaves the address as it was.
    editor().AddressClick(Party::Seller);
    EXPECT_EQ(ui().seller.address->text(), u"Москва, ул.Тверская, д.5, кор.2, кв.12"_s);
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    // A region code that is not a number gives one message, and the address dialog is not shown.
    ui().representative.parts.KodREG = u"сорок"_s;
    ui().representative.addressButton->click();
    EXPECT_EQ(dialogs_.messages().size(), 1);
    EXPECT_FALSE(addresses_->isVisible());
}

} // namespace
} // namespace mv

namespace mv {
namespace {

using test::EditorFixture;

// Each tab, filled with a realistic document, shows every caption in full
// and leaves no box too narrow to read. With MORVALIS_SHOTS_DIR set the tabs
// are also written there as editor-tab1.png ... for a look.
TEST_F(EditorFixture, FilledTabsShowEveryCaptionInFull) {
    // The document is saved and reopened in change mode so that every tab shows stored texts when
    // it is grabbed.
    editor().openNewDocument();
    test::fillDocument(editor(), 0);
    editor().SaveSprSchet();
    editor().openForChange();
    const QString shots = qEnvironmentVariable("MORVALIS_SHOTS_DIR");
    // Each of the three tabs is made current and laid out before it is grabbed and measured.
    for (int tab = 0; tab < 3; ++tab) {
        ui().pages->setCurrentIndex(tab);
        QApplication::processEvents();
        const QPixmap picture = editor().grab();
        ASSERT_FALSE(picture.isNull());
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            EXPECT_TRUE(picture.save(QDir(shots).filePath(u"editor-tab%1.png"_s.arg(tab + 1))));
        }
        QWidget *page = ui().pages->currentWidget();
        for (QLabel *caption : page->findChildren<QLabel *>()) {
            // Hidden, word-wrapped and empty labels are skipped, since their size hint sets no
            // needed width.
            if (!caption->isVisible() || caption->wordWrap() || caption->text().isEmpty())
                continue;
            EXPECT_GE(caption->width(), caption->minimumSizeHint().width()) << caption->text().toStdString();
        }
        for (QLineEdit *box : page->findChildren<QLineEdit *>()) {
            if (box->isVisible()) {
                // Every visible line edit on the tab must be at least 50 pixels wide.
                EXPECT_GE(box->width(), 50) << box->objectName().toStdString();
            }
        }
    }
    // Buttons are checked across the whole editor, not only on the current tab.
    for (QWidget *button : editor().findChildren<QAbstractButton *>()) {
        auto *b = static_cast<QAbstractButton *>(button);
        if (b->isVisible() && !b->text().isEmpty()) {
            EXPECT_GE(b->width(), b->minimumSizeHint().width()) << b->text().toStdString();
        }
    }
}

// The design widths are pixels of a smaller font than the program's: the
// boxes are fitted so that their typical texts show whole, every box has its
// caption, and a long text put into a box shows from its beginning.
TEST_F(EditorFixture, BoxesShowTheirTypicalTextsWholeAndFromTheBeginning) {
    editor().openNewDocument();
    // The editor is shown and events are processed so that the widths below are the laid-out ones.
    editor().show();
    QApplication::processEvents();
    const struct {
        QWidget *box;
        QString text;
    } cases[] = {
        {ui().DateDoc, u"01.12.2025"_s},
        {ui().seller.birthDate, u"01.12.2025"_s},
        {ui().PTSDate, u"01.12.2025"_s},
        {ui().DateTranzit, u"01.12.2025"_s},
        {ui().Price, u"2600000,00"_s},
        {ui().SumKass, u"2600000,00"_s},
        {ui().buyer.docKind, u"Паспорт гражданина РФ"_s},
        {ui().buyer.docNumber, u"0000000"_s},
        {ui().documentNumber, u"0000000"_s},
        {ui().YearCreate, u"2025"_s},
        {ui().RegZnak, u"А000АА 777"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        // Each box must be at least as wide as its typical text in the box's own font.
        EXPECT_GE(c.box->width(), c.box->fontMetrics().horizontalAdvance(c.text));
    }

    // The document kind beside the date of birth has its caption.
    for (const PartyWidgets *p : {&ui().seller, &ui().representative, &ui().buyer}) {
        const QLabel *caption = nullptr;
        // The caption is the label whose buddy is the party's document kind; if several match, the
        // last one found wins.
        for (const QLabel *l : editor().findChildren<QLabel *>())
            if (l->buddy() == p->docKind)
                caption = l;
        ASSERT_NE(caption, nullptr) << p->docKind->objectName().toStdString();
        EXPECT_EQ(caption->text(), u"Документ"_s);
    }

    const QString address = u"г. Москва, ул. Большая Садовая, д. 10, корп. 2, кв. 50, подъезд 4"_s;
    ui().buyer.address->setText(address);
    // After a long text is set, the cursor stays at 0 so the box shows the text from its
    // beginning; choosing document kind 21 does the same for the kind's edit.
    EXPECT_EQ(ui().buyer.address->cursorPosition(), 0);
    ui().buyer.docKind->setKey(21);
    EXPECT_EQ(ui().buyer.docKind->lineEdit()->cursorPosition(), 0);
    EXPECT_TRUE(ui().buyer.docKind->text().startsWith(u"Паспорт"_s))
        << ui().buyer.docKind->text().toStdString();
}

} // namespace
} // namespace mv
