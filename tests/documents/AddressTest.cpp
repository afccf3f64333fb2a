/*
 * Tests how address parts are joined into one line and how the address dialog edits either a
 * party's address parts or a client row. ComposeAddress is checked against a table of cases, in
 * both its struct form and its field-by-field form. The AddressButtons fixture opens a data module
 * for each engine and builds one TFSprAdress dialog that is reused across calls. whileShown queues
 * a script that runs once the dialog is up and must close it. ClientAddress adds three districts
 * and one client row, so that EditClientAddress can be checked against what ends up stored in
 * SprKlient.
 */
#include "documents/Address.h"
#include "database/DMAuto.h"
#include "database/NewDatabase.h"
#include "directories/InsertSpravWithKod.h"
#include "directories/SprAdress.h"
#include "platform/system/IniFile.h"
#include "platform/ui/IntegerBox.h"
#include "support/OpenDataModule.h"
#include "support/ScriptedDialogService.h"
#include "support/TestDatabases.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::Engine;

// ------------------------------------------------------------ the rule

TEST(ComposeAddress, JoinsThePresentPartsWithTheirOwnSeparators) {
    // Each case has a name that SCOPED_TRACE prints on failure, the parts to join and the line
    // that is expected from them.
    struct Case {
        const char *name;
        AddressParts parts; // only the names, house, building and flat count
        QString expected;
    };
    const auto parts = [](QString reg, QString raion, QString nasel, QString street, QString home,
                          QString korpus, QString kv) {
        AddressParts p;
        p.KodREG = u"99"_s; // codes never show in the line
        p.NameREG = reg;
        p.NameRaion = raion;
        p.NameNasel = nasel;
        p.NameStreet = street;
        p.Home = home;
        p.Korpus = korpus;
        p.Kv = kv;
        return p;
    };
    // The cases trace the rule. The region is written bare. Every other present part follows ", "
    // with its own prefix: "р-н " for the district, none for the settlement, "ул." for the street,
    // "д." for the house, "кор." for the building and "кв." for the flat. Empty parts are skipped.
    // So a lone flat 7 gives ", кв.7", and all-empty parts give an empty string.
    const Case cases[] = {
        {"every part",
         parts(u"Самарская обл"_s, u"Ставропольский"_s, u"Тольятти"_s, u"Ленина"_s, u"5"_s, u"2"_s, u"12"_s),
         u"Самарская обл, р-н Ставропольский, Тольятти, ул.Ленина, д.5, кор.2, кв.12"_s},
        {"no district and no building: no blank after ул., д. and кв.",
         parts(u"R"_s, {}, u"S"_s, u"T"_s, u"5"_s, {}, u"12"_s), u"R, S, ул.T, д.5, кв.12"_s},
        {"only a street and a house start with the comma", parts({}, {}, {}, u"T"_s, u"5"_s, {}, {}),
         u", ул.T, д.5"_s},
        {"an empty region before a district", parts({}, u"D"_s, {}, {}, {}, {}, {}), u", р-н D"_s},
        {"nothing at all", parts({}, {}, {}, {}, {}, {}, {}), QString()},
        {"only a flat", parts({}, {}, {}, {}, {}, {}, u"7"_s), u", кв.7"_s},
        {"nothing is trimmed", parts(u" R "_s, {}, {}, u" "_s, {}, u"1 "_s, {}), u" R , ул. , кор.1 "_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AddressParts &p = c.parts;
        // Both overloads must give the same line for the same parts.
        EXPECT_EQ(ComposeAddress(p), c.expected);
        EXPECT_EQ(ComposeAddress(p.NameREG, p.NameRaion, p.NameNasel, p.NameStreet, p.Home, p.Korpus, p.Kv),
                  c.expected);
    }
}

// ------------------------------------------------------------ the address buttons

class AddressButtons : public ::testing::TestWithParam<Engine> {
protected:
    // A fresh data module is opened for the engine under test. The dialog is built over the
    // scripted dialog service, that module and the code-entry form entry_.
    void SetUp() override {
        data_ = std::make_unique<test::OpenDataModule>(GetParam());
        dm_ = &data_->dm();
        dialog_ = std::make_unique<TFSprAdress>(dialogs_, *dm_, entry_);
    }
    void TearDown() override {
        // The dialog is destroyed before the check that every scripted answer was used.
        dialog_.reset();
        dialogs_.expectAllConsumed();
    }

    // Runs `inside` once the address dialog is up; it must close it.
    void whileShown(std::function<void(TFSprAdress &)> inside) {
        // A zero-delay timer fires only once control is back in an event loop, so the script runs
        // while the call under test has the dialog up. Because the dialog is the timer's context
        // object, the script is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, dialog_.get(), [this, inside] {
            ASSERT_TRUE(dialog_->isVisible());
            inside(*dialog_);
            // A script that leaves the dialog open would keep the call under test from returning.
            // Rejecting the dialog records the failure and lets the test go on.
            if (dialog_->isVisible()) {
                ADD_FAILURE() << "the script left the dialog open";
                dialog_->reject();
            }
        });
    }

    // This is the module's own connection, used to seed rows and read back what was stored.
    Database &db() { return *dm_->ADOConnection(); }

    std::unique_ptr<test::OpenDataModule> data_;
    TDMA *dm_ = nullptr;
    ScriptedDialogService dialogs_;
    // entry_ is declared before dialog_, so it is destroyed after the dialog that was built over
    // it.
    TFInsertSpravWithKod entry_;
    std::unique_ptr<TFSprAdress> dialog_;
};

// Codes and names are set for the region, settlement and street, plus a house and a flat. The
// district and building stay empty, so tests can see how empty levels show.
AddressParts sampleParts() {
    AddressParts p;
    p.KodREG = u"63"_s;
    p.NameREG = u"Самарская обл"_s;
    p.KodNasel = u"7"_s;
    p.NameNasel = u"Тольятти"_s;
    p.KodStreet = u"12"_s;
    p.NameStreet = u"Ленина"_s;
    p.Home = u"5"_s;
    p.Kv = u"12"_s;
    return p;
}

TEST_P(AddressButtons, PartyButtonPrefillsAndOnOkWritesBackTheChoiceAndTheLine) {
    dialog_->Korpus->setText(u"старый"_s); // an empty building keeps the box's text
    AddressParts parts = sampleParts();
    QString line = u"набрано вручную"_s;

    whileShown([](TFSprAdress &d) {
        EXPECT_EQ(d.KodREG->text(), u"63"_s);
        EXPECT_EQ(d.NameREG->text(), u"Самарская обл"_s);
        EXPECT_EQ(d.KodRaion->text(), u"0"_s) << "an empty code shows 0";
        EXPECT_EQ(d.NameRaion->text(), QString());
        EXPECT_EQ(d.KodStreet->text(), u"12"_s);
        EXPECT_EQ(d.Home->text(), u"5"_s);
        EXPECT_EQ(d.Korpus->text(), u"старый"_s);
        EXPECT_EQ(d.Kv->text(), u"12"_s);
        // The user clears the region, picks a district and empties the flat.
        d.ClearClick(TFSprAdress::Region);
        d.KodRaion->setText(u"4"_s);
        d.NameRaion->setText(u"Ставропольский"_s);
        d.Korpus->clear();
        d.Kv->clear();
        d.OK->click();
    });
    // On "ОК" the call returns true and writes the dialog's values back into parts and line.
    EXPECT_TRUE(EditPartyAddress(*dialog_, parts, line));

    AddressParts expected = sampleParts();
    expected.KodREG.clear(); // an absent level has neither code nor name
    expected.NameREG.clear();
    expected.KodRaion = u"4"_s;
    expected.NameRaion = u"Ставропольский"_s;
    expected.Kv.clear();
    EXPECT_EQ(parts, expected);
    // The region was cleared, so the line starts with a comma. The building and flat were emptied,
    // so "кор." and "кв." do not appear.
    EXPECT_EQ(line, u", р-н Ставропольский, Тольятти, ул.Ленина, д.5"_s);
}

// The dialog object is reused between calls. A field that the party leaves empty keeps the text
// from the previous use.
TEST_P(AddressButtons, PartyButtonCancelledChangesNothingAndTheHouseStaysForTheNextUse) {
    AddressParts first = sampleParts();
    QString firstLine;
    whileShown([](TFSprAdress &d) {
        d.Home->setText(u"17А"_s);
        d.OK->click();
    });
    ASSERT_TRUE(EditPartyAddress(*dialog_, first, firstLine));
    EXPECT_EQ(first.Home, u"17А"_s);

    // Another party without a house: the dialog still shows the last one.
    // Closing it any other way than "ОК" leaves the party as it was.
    AddressParts second;
    second.NameStreet = u"Мира"_s;
    second.KodStreet = u"3"_s;
    const AddressParts before = second;
    QString line = u"как было"_s;
    whileShown([](TFSprAdress &d) {
        EXPECT_EQ(d.Home->text(), u"17А"_s);
        EXPECT_EQ(d.NameStreet->text(), u"Мира"_s);
        d.NameREG->setText(u"выбрано, но не подтверждено"_s);
        d.close();
    });
    // Closing the window is not a confirmation, so the call returns false and neither parts nor
    // line change.
    EXPECT_FALSE(EditPartyAddress(*dialog_, second, line));
    EXPECT_EQ(second, before);
    EXPECT_EQ(line, u"как было"_s);
}

// For each settlement code that is not a whole number, the call must throw a std::runtime_error
// naming that code. It must do so before it shows the dialog or fills any box.
TEST_P(AddressButtons, PartyButtonRefusesACodeThatIsNotAWholeNumberBeforeShowing) {
    for (const QString &bad : {u"1a"_s, u"2.5"_s, u"пять"_s}) {
        SCOPED_TRACE(bad.toStdString());
        dialog_->NameREG->setText(u"не тронуто"_s);
        AddressParts parts = sampleParts();
        parts.KodNasel = bad;
        const AddressParts before = parts;
        QString line = u"как было"_s;
        bool shown = false;
        // If the dialog ever shows, the timer records that and rejects it, so a wrong
        // implementation cannot block the test.
        QTimer::singleShot(0, dialog_.get(), [this, &shown] {
            shown = dialog_->isVisible();
            dialog_->reject();
        });
        try {
            EditPartyAddress(*dialog_, parts, line);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(bad)) << e.what();
        }
        // When no dialog ran, this fires the queued timer now. It then cannot spill into the next
        // iteration, and shown is settled before it is checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(shown);
        EXPECT_EQ(parts, before);
        EXPECT_EQ(line, u"как было"_s);
        EXPECT_EQ(dialog_->NameREG->text(), u"не тронуто"_s) << "no box was prefilled";
    }
}

// Three districts (3, 4 and 5) are seeded, plus one client with region 63, district 4, street 12,
// house 5 and flat 12. The settlement, building, line and phone are left without values.
class ClientAddress : public AddressButtons {
protected:
    void SetUp() override {
        AddressButtons::SetUp();
        // If the base SetUp failed, the data module may not be open, so seeding is skipped.
        if (HasFatalFailure())
            return;
        for (int code : {3, 4, 5})
            db().insertRow(u"SprRaion"_s,
                           {{u"KodRaion"_s, Value(code)}, {u"NameRaion"_s, Value(u"Район %1"_s.arg(code))}});
        // Requerying lets the district data set and the client data set see the rows that were
        // inserted directly.
        dm_->ADOTSprRaion.requery();
        db().insertRow(u"SprKlient"_s, {{u"NameKlient"_s, Value(u"Петров"_s)},
                                        {u"KodReg"_s, Value(63)},
                                        {u"NameREG"_s, Value(u"Самарская обл"_s)},
                                        {u"KodRaion"_s, Value(4)},
                                        {u"NameRaion"_s, Value(u"Район 4"_s)},
                                        {u"NameStreet"_s, Value(u"Ленина"_s)},
                                        {u"KodStreet"_s, Value(12)},
                                        {u"Home"_s, Value(u"5"_s)},
                                        {u"KV"_s, Value(u"12"_s)}});
        clients().requery();
    }
    DataSet &clients() { return dm_->ADOTSprKlientPokup; }
    // The column order fixes the indexes the tests use: 0 KodReg, 1 NameREG, 2 KodRaion, 4
    // KodNasel, 5 NameNasel, 6 KodStreet, 7 NameStreet, 8 Home, 9 Korpus, 10 KV, 11 AdressKlient,
    // 12 TelKlient.
    ResultSet stored() {
        return db().query(
            u"SELECT KodReg, NameREG, KodRaion, NameRaion, KodNasel, NameNasel, KodStreet, NameStreet, "
            "Home, Korpus, KV, AdressKlient, TelKlient FROM SprKlient"_s);
    }
};

TEST_P(ClientAddress, ConfirmedChoiceIsStoredWithCodeZeroForAnAbsentLevel) {
    // What was typed in the directory before the button is stored first.
    clients().edit();
    clients().setValue(u"TelKlient"_s, Value(u"22-33-44"_s));
    // Unlike the party case, the house box is filled from the row, so this text is replaced by
    // "5".
    dialog_->Home->setText(u"останется"_s);

    whileShown([this](TFSprAdress &d) {
        EXPECT_EQ(dm_->ADOTSprKlientPokup.state(), DataSetState::Browse) << "posted before the dialog";
        EXPECT_EQ(d.KodREG->text(), u"63"_s);
        EXPECT_EQ(d.KodRaion->text(), u"4"_s);
        EXPECT_EQ(d.NameRaion->text(), u"Район 4"_s);
        EXPECT_EQ(dm_->ADOTSprRaion.value(u"KodRaion"_s).toInt(), 4)
            << "the district list shows the stored one";
        EXPECT_EQ(d.KodNasel->text(), u"0"_s) << "no value shows 0";
        EXPECT_EQ(d.Home->text(), u"5"_s);
        EXPECT_EQ(d.Korpus->text(), QString());
        d.ClearClick(TFSprAdress::Region);
        d.KodNasel->setText(u"8"_s);
        d.NameNasel->setText(u"Жигулевск"_s);
        d.Korpus->setText(u"2"_s);
        d.OK->click();
    });
    // Besides the dialog's choice, the phone typed earlier must also reach the database, and the
    // data set must end in Browse.
    ASSERT_TRUE(EditClientAddress(*dialog_, *dm_, clients()));
    EXPECT_EQ(clients().state(), DataSetState::Browse);

    const ResultSet rs = stored();
    ASSERT_EQ(rs.rows.size(), 1u);
    const auto &r = rs.rows[0];
    // A region cleared with ClearClick is stored as 0, while a code box emptied by hand is stored
    // as no value (see the next test).
    EXPECT_EQ(r[0].toInt(), 0);
    EXPECT_FALSE(r[0].isNull()) << "an absent region is stored as 0, not as no value";
    EXPECT_EQ(r[1].toString(), QString());
    EXPECT_EQ(r[2].toInt(), 4);
    EXPECT_EQ(r[4].toInt(), 8);
    EXPECT_EQ(r[5].toString(), u"Жигулевск"_s);
    EXPECT_EQ(r[6].toInt(), 12);
    EXPECT_EQ(r[8].toString(), u"5"_s);
    EXPECT_EQ(r[9].toString(), u"2"_s);
    EXPECT_EQ(r[10].toString(), u"12"_s);
    // With the region cleared, the stored line starts with a comma. The district name comes from
    // the row, and the settlement, building and flat come from the dialog.
    EXPECT_EQ(r[11].toString(), u", р-н Район 4, Жигулевск, ул.Ленина, д.5, кор.2, кв.12"_s);
    EXPECT_EQ(r[12].toString(), u"22-33-44"_s);
}

// Each code box drops the minus key. Typing "-" leaves the box empty, "-5" shows 5, and typing
// nothing leaves the street code empty.
TEST_P(ClientAddress, CodeBoxesTakeNoMinusAndAnEmptiedCodeStoresNone) {
    // Keys typed into a code box after emptying it, and the code that results.
    const struct {
        TFSprAdress::Level level;
        QString typed, shown;
    } typing[] = {
        {TFSprAdress::Region, u"-"_s, u""_s},
        {TFSprAdress::District, u"-5"_s, u"5"_s},
        {TFSprAdress::Street, u""_s, u""_s},
    };
    // The same typing is used for a client row and for a party, so both paths are checked against
    // the same keys.
    const auto typeCodes = [&typing](TFSprAdress &d) {
        for (const auto &t : typing) {
            d.codeBox(t.level)->setFocus();
            d.codeBox(t.level)->clear();
            QTest::keyClicks(d.codeBox(t.level), t.typed);
            EXPECT_EQ(d.codeBox(t.level)->text(), t.shown) << t.typed.toStdString();
        }
        d.OK->click();
    };

    whileShown(typeCodes);
    ASSERT_TRUE(EditClientAddress(*dialog_, *dm_, clients()));
    EXPECT_EQ(clients().state(), DataSetState::Browse);
    const ResultSet rs = stored();
    const auto &r = rs.rows[0];
    // The emptied region code is stored as no value, while its name is kept. The district becomes
    // 5 and the street code becomes no value.
    EXPECT_TRUE(r[0].isNull()) << "an emptied code stores none";
    EXPECT_EQ(r[1].toString(), u"Самарская обл"_s);
    EXPECT_EQ(r[2].toInt(), 5);
    EXPECT_TRUE(r[6].isNull());
    EXPECT_EQ(r[7].toString(), u"Ленина"_s);

    // A party's address takes the same codes, and opens again afterwards.
    AddressParts parts = sampleParts();
    parts.NameRaion = u"Ставропольский"_s;
    QString line;
    // The same dialog then serves a party. Empty codes come back as empty strings, and rejecting
    // the dialog afterwards still returns false.
    whileShown(typeCodes);
    ASSERT_TRUE(EditPartyAddress(*dialog_, parts, line));
    EXPECT_EQ(parts.KodREG, QString());
    EXPECT_EQ(parts.NameREG, u"Самарская обл"_s);
    EXPECT_EQ(parts.KodRaion, u"5"_s);
    EXPECT_EQ(parts.KodStreet, QString());
    whileShown([](TFSprAdress &d) { d.reject(); });
    EXPECT_FALSE(EditPartyAddress(*dialog_, parts, line));
}

TEST_P(ClientAddress, CancelledDialogLeavesTheRowAsItWas) {
    whileShown([](TFSprAdress &d) {
        d.NameREG->setText(u"Другая"_s);
        d.reject();
    });
    EXPECT_FALSE(EditClientAddress(*dialog_, *dm_, clients()));
    EXPECT_EQ(clients().state(), DataSetState::Browse);
    const ResultSet rs = stored();
    EXPECT_EQ(rs.rows[0][1].toString(), u"Самарская обл"_s);
    // AdressKlient was never set in SetUp, so depending on the engine it reads back as no value or
    // as empty.
    EXPECT_TRUE(rs.rows[0][11].isNull() || rs.rows[0][11].toString().isEmpty());
}

// Three 80-character names are chosen and confirmed. Posting them throws, the row stays in Edit
// with the chosen names, and the database still holds the old region. The final cancel ends the
// edit before teardown.
TEST_P(ClientAddress, AnAddressTooLongForItsColumnIsRefusedAndTheRowStaysInEdit) {
    const QString longName = QString(80, u'Ж');
    whileShown([&longName](TFSprAdress &d) {
        d.NameREG->setText(longName);
        d.NameRaion->setText(longName);
        d.NameNasel->setText(longName);
        d.OK->click();
    });
    EXPECT_THROW(EditClientAddress(*dialog_, *dm_, clients()), std::exception);
    EXPECT_EQ(clients().state(), DataSetState::Edit);
    EXPECT_EQ(clients().value(u"NameREG"_s).toString(), longName) << "what was chosen is kept for mending";
    EXPECT_EQ(stored().rows[0][1].toString(), u"Самарская обл"_s);
    clients().cancel();
}

// Only ClientAddress also runs on PostgreSQL. The party tests store nothing, so they run on
// SQLCipher alone.
INSTANTIATE_TEST_SUITE_P(Engines, AddressButtons, ::testing::Values(Engine::SQLCipher),
                         [](const auto &info) { return test::engineLabel(info.param); });
INSTANTIATE_TEST_SUITE_P(Engines, ClientAddress, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

} // namespace
} // namespace mv
