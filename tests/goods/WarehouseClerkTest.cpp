// The warehouse as a clerk works it: the program's own windows, wired as at
// start-up, driven by clicks and keys through the event loop.

#include "database/DMAuto.h"
#include "documents/InsertSchet.h"
#include "goods/BazaMat.h"
#include "goods/InsertMat.h"
#include "platform/data/DataSet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MoneyBox.h"
#include "shell/Startup.h"
#include "shell/ZastavU.h"
#include "support/ModalDialogs.h"
#include "support/PickInList.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogService.h"
#include "support/TestDatabases.h"
#include "support/TestValues.h"
#include "support/TypeKeys.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using Answer = DialogService::Answer;
using test::money;

// A goods line as the clerk tests seed it; an unset group is 0, the quantity defaults to one, and
// the position is empty.
struct ClerkGoods {
    QString name;
    QString maker;
    QString make;
    std::int64_t group = 0;
    const char *quantity = "1";
    QString position = {};
};

class WarehouseClerk : public ::testing::Test {
protected:
    // Start-up runs as in the program, from a throwaway program folder, with the test password
    // supplied by a callback instead of a prompt.
    void SetUp() override {
        Startup::Settings settings;
        settings.programDir = folder_.path();
        settings.password = [] {
            return QString::fromUtf16(test::TestPassword);
        };
        settings.splashPause = {};
        // The instance name joins the process id and a per-process counter, so each test in a run
        // gets its own name.
        static int counter = 0;
        settings.instanceName =
            u"MorvalisWarehouseTest-%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(++counter);
        startup_ = std::make_unique<Startup>(dialogs_, settings);
        ASSERT_TRUE(startup_->create());
        ASSERT_TRUE(dm().isConnected());
        ASSERT_NE(startup_->goodsRegister(), nullptr);
        // The main window is shown because the register is opened above it.
        startup_->zastav().show();
        // Messages from start-up are dropped, so the tests see only those caused by their own
        // steps.
        dialogs_.clearCalls();
        dialogs_.setAcknowledgeSingleButtonBoxes(true);
        store_ = addDepartment(u"Склад"_s);
        shop_ = addDepartment(u"Магазин"_s);
        for (const QString &maker : {u"Тойота"_s, u"Ниссан"_s})
            db().insertRow(u"SprCreator"_s, {{u"NameCreator"_s, Value(maker)}});
        for (const QString &make : {u"Камри"_s, u"Королла"_s})
            db().insertRow(u"SprModel"_s, {{u"NameModel"_s, Value(make)}});
        // Group ids are fixed at 1 and 2, the values ClerkGoods::group refers to.
        for (const auto &[id, name] : {std::pair{1, u"Кузов"_s}, std::pair{2, u"Оптика"_s}})
            db().insertRow(u"SprGroup"_s, {{u"IDGroup"_s, Value(id)}, {u"NameGroup"_s, Value(name)}});
        // The lookup data sets are refreshed so the filter boxes and the goods dialog list the new
        // rows.
        for (DataSet *ds : {&dm().ADOTSprCreator, &dm().ADOTSprModel, &dm().ADOTSprGroup})
            ds->refresh();
    }
    void TearDown() override {
        // Any modal action queued with onNextModal and never run shows up here as a failure.
        EXPECT_EQ(test::dropPendingModalActions(), 0);
        if (reg().isVisible())
            reg().close();
        startup_.reset();
    }

    TDMA &dm() { return startup_->dataModule(); }
    Database &db() { return *dm().ADOConnection(); }
    TFBazaMat &reg() { return *startup_->goodsRegister(); }
    DataGrid &grid() { return *reg().goodsGrid; }
    // Returns the first top-level widget of type T, or null when there is none.
    template <typename T> static T *topLevel() {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<T *>(w))
                return found;
        return nullptr;
    }
    TFInsertMat &entry() { return *topLevel<TFInsertMat>(); }

    std::int64_t addDepartment(const QString &name) {
        const ResultSet row = db().insertRow(u"SprPodrazd"_s, {{u"NamePodrazd"_s, Value(name)}});
        dm().ADOTSprPodrazd.refresh();
        return row.rows.at(0).at(static_cast<std::size_t>(row.columnIndex(u"IDPodrazd"_s))).toInt();
    }
    // Every line is priced at 100 and dated 6 May 2020, and its VIN is "VIN-" plus its name, which
    // the invoice test reads back.
    void add(std::int64_t department, const std::vector<ClerkGoods> &rows) {
        for (const ClerkGoods &g : rows)
            db().insertRow(u"Mat"_s, {{u"IDPodrazd"_s, Value(department)},
                                      {u"Name"_s, Value(g.name)},
                                      {u"Proizved"_s, Value(g.maker)},
                                      {u"MarkaAuto"_s, Value(g.make)},
                                      {u"IDGroup"_s, Value(g.group)},
                                      {u"KolVo"_s, Value(money(g.quantity))},
                                      {u"Price"_s, Value(money("100"))},
                                      {u"DateDoc"_s, Value(QDate(2020, 5, 6))},
                                      {u"Position"_s, Value(g.position)},
                                      {u"VIN"_s, Value(u"VIN-"_s + g.name)}});
        dm().ADOTMat.refresh();
    }
    // Counts in the database, so rows the data set filters out are counted too.
    std::int64_t stored(std::int64_t department) {
        return db()
            .query(u"SELECT COUNT(*) FROM Mat WHERE IDPodrazd=:P"_s, {{u"P"_s, Value(department)}})
            .rows.at(0)
            .at(0)
            .toInt();
    }
    // Names as the goods data set holds them, filters applied, sorted so the order of the grid
    // does not matter.
    QStringList shown() {
        QStringList list;
        const DataSet &goods = dm().ADOTMat;
        for (int row = 0; row < goods.recordCount(); ++row)
            list << goods.valueAt(row, goods.fieldIndex(u"Name"_s)).toString();
        list.sort();
        return list;
    }
    // Opens the register of `department` above the main window and runs
    // `work` inside it; the register is closed by its menu afterwards.
    void inRegister(std::int64_t department, const std::function<void()> &work) {
        // The department is made the current row of ADOTSprPodrazd before the register opens.
        ASSERT_TRUE(dm().ADOTSprPodrazd.locate(u"IDPodrazd"_s, {Value(department)}));
        bool ran = false;
        // The callback runs once the register's modal loop has started; the active window is set
        // so keys and actions go to the register.
        test::onNextModal([&](QDialog &) {
            QApplication::setActiveWindow(&reg());
            work();
            ran = true;
            if (reg().isVisible())
                reg().closeAction->trigger();
        });
        reg().openAbove(&startup_->zastav());
        // Fails when the register never ran a modal loop, so `work` never ran.
        EXPECT_TRUE(ran);
    }
    // "Добавить" or "Карточка", then `fill` inside the goods dialog and a
    // click on "Ввести" (or Escape when `enter` is false). A dialog that
    // refuses stays open: it is cancelled so the test goes on.
    void goodsDialog(QAction *action, const std::function<void(TFInsertMat &)> &fill, bool enter = true) {
        bool ran = false;
        test::onNextModal([&](QDialog &dialog) {
            // onNextModal passes a QDialog; the action is expected to open the goods dialog.
            auto &d = static_cast<TFInsertMat &>(dialog);
            QApplication::setActiveWindow(&d);
            fill(d);
            if (enter)
                QTest::mouseClick(d.enterButton, Qt::LeftButton);
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            // A dialog still visible after Enter refused the input; rejecting it lets the next
            // step run.
            if (d.isVisible())
                d.reject();
            ran = true;
        });
        action->trigger();
        // Fails when the action opened no modal dialog.
        EXPECT_TRUE(ran);
    }
    // Ctrl+A and Delete empty the box first, so the new text replaces the old rather than joining
    // it.
    static void retype(QWidget *box, const QString &text) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        test::typeKeys(box, text);
    }
    test::ProgramFolder folder_;
    ScriptedDialogService dialogs_;
    std::unique_ptr<Startup> startup_;
    std::int64_t store_ = 0;
    std::int64_t shop_ = 0;
};

TEST_F(WarehouseClerk, ReceiptsOneAfterAnotherAndAfterMovingPastTheEnd) {
    inRegister(store_, [&] {
        const auto receipt = [&](const QString &name) {
            goodsDialog(reg().addGoodsAction,
                        [&](TFInsertMat &d) { test::typeKeys(d.nameBox->lineEdit(), name); });
        };
        receipt(u"Фара"_s);
        receipt(u"Бампер"_s);
        // Down on the last row, then another receipt.
        grid().setFocus();
        // Ctrl+End goes to the last row, and Down then moves past it, the case this test checks.
        QTest::keyClick(&grid(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&grid(), Qt::Key_Down);
        receipt(u"Капот"_s);
    });
    // No message was shown on the way, and all three receipts are stored.
    EXPECT_EQ(dialogs_.messages(), QStringList());
    EXPECT_EQ(stored(store_), 3);
    EXPECT_EQ(shown(), (QStringList{u"Бампер"_s, u"Капот"_s, u"Фара"_s}));
}

TEST_F(WarehouseClerk, TheCardOfANegativeStockSavesAndAReceiptRefusesANegativeQuantity) {
    add(store_, {{u"Фара"_s, u"Тойота"_s, u"Камри"_s, 1, "-2", u"Лев"_s}});
    inRegister(store_, [&] {
        goodsDialog(reg().cardAction, [&](TFInsertMat &d) {
            // The card opens with the stored negative quantity, and saving it under a new name is
            // accepted.
            EXPECT_EQ(d.EditKolVo->value(), money("-2"));
            retype(d.nameBox->lineEdit(), u"Фара левая"_s);
        });
        EXPECT_EQ(dialogs_.messages(), QStringList());
        goodsDialog(reg().addGoodsAction, [&](TFInsertMat &d) {
            test::typeKeys(d.nameBox->lineEdit(), u"Капот"_s);
            // A receipt of -1 is refused with one message; the dialog is then cancelled by
            // goodsDialog, so nothing is stored.
            retype(d.EditKolVo->lineEdit(), u"-1"_s);
        });
    });
    const ResultSet row = db().query(u"SELECT Name, KolVo FROM Mat"_s);
    ASSERT_EQ(row.rows.size(), 1u) << "the negative receipt is not stored";
    EXPECT_EQ(row.rows[0][0].toString(), u"Фара левая"_s);
    EXPECT_EQ(row.rows[0][1].toMoney(), money("-2"));
    EXPECT_EQ(dialogs_.messages(), QStringList{u"Кол-во: количество не может быть отрицательным"_s});
}

TEST_F(WarehouseClerk, AReceiptAfterACardStartsFromThePreviousReceiptNotTheCard) {
    add(store_, {{u"Фара"_s, u"Тойота"_s, u"Камри"_s, 1, "-2", u"Лев"_s}});
    inRegister(store_, [&] {
        goodsDialog(
            reg().cardAction, [](TFInsertMat &) {}, false);
        goodsDialog(reg().addGoodsAction, [&](TFInsertMat &d) {
            // The first receipt starts at quantity 1, today's date and an empty position, not at
            // the card's values.
            EXPECT_EQ(d.EditKolVo->value(), money("1")) << "the first receipt of the run";
            EXPECT_EQ(d.receiptDate->date(), QDate::currentDate());
            EXPECT_EQ(d.ComboPosition->text(), QString());
            test::typeKeys(d.nameBox->lineEdit(), u"Капот"_s);
            retype(d.EditKolVo->lineEdit(), u"3"_s);
            // The date box takes bare digits in day, month, year order: "07082024" becomes 7
            // August 2024.
            retype(d.receiptDate->lineEdit(), u"07082024"_s);
        });
        goodsDialog(
            reg().cardAction, [](TFInsertMat &) {}, false);
        // Cancelled with Escape, so only the card's line and "Капот" are stored.
        goodsDialog(
            reg().addGoodsAction,
            [&](TFInsertMat &d) {
                EXPECT_EQ(d.EditKolVo->value(), money("3")) << "the previous receipt's";
                EXPECT_EQ(d.receiptDate->date(), QDate(2024, 8, 7));
            },
            false);
    });
    EXPECT_EQ(dialogs_.messages(), QStringList());
    EXPECT_EQ(stored(store_), 2);
}

TEST_F(WarehouseClerk, TheFilterBarAppliesAChoiceAtOnce) {
    // Two makers crossed with two makes, with groups 1 and 2, so each filter leaves a different
    // pair of rows.
    add(store_, {{u"Фара"_s, u"Тойота"_s, u"Камри"_s, 1},
                 {u"Бампер"_s, u"Тойота"_s, u"Королла"_s, 2},
                 {u"Капот"_s, u"Ниссан"_s, u"Камри"_s, 1},
                 {u"Крыло"_s, u"Ниссан"_s, u"Королла"_s, 2}});
    inRegister(store_, [&] {
        // The processEvents call lets the click's effect on the filter land before the check.
        const auto click = [](QPushButton *button) {
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
        };
        test::pickInList(reg().manufacturerBox, u"Тойота"_s);
        EXPECT_EQ(shown(), (QStringList{u"Бампер"_s, u"Фара"_s}));
        test::pickInList(reg().groupBox, u"Оптика"_s);
        EXPECT_EQ(shown(), QStringList{u"Бампер"_s}) << "maker and group combined";
        click(reg().clearGroupButton);
        EXPECT_EQ(shown(), (QStringList{u"Бампер"_s, u"Фара"_s})) << "the maker stays";
        test::pickInList(reg().makeBox, u"Камри"_s);
        // Picking a make filters by the make alone: "Капот" comes from the other maker, although
        // the maker box still shows its choice.
        EXPECT_EQ(shown(), (QStringList{u"Капот"_s, u"Фара"_s})) << "the make, not the maker";
        EXPECT_EQ(reg().manufacturerBox->currentText(), u"Тойота"_s) << "another list keeps the first choice";
        // Clearing the make brings the maker filter back.
        click(reg().clearMakeButton);
        EXPECT_EQ(shown(), (QStringList{u"Бампер"_s, u"Фара"_s}));

        // An arrow key and the wheel over the closed box apply too.
        reg().groupBox->setFocus();
        // Down on the empty closed box picks the first group, group 1, and applies it at once.
        QTest::keyClick(reg().groupBox, Qt::Key_Down);
        QCoreApplication::processEvents();
        EXPECT_EQ(reg().groupBox->currentText(), u"Кузов"_s);
        EXPECT_EQ(shown(), QStringList{u"Фара"_s});
        const QPoint centre = reg().groupBox->rect().center();
        // A wheel step of -120 is one notch down, moving the choice from group 1 to group 2.
        QWheelEvent wheel(centre, reg().groupBox->mapToGlobal(centre), {}, {0, -120}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(reg().groupBox, &wheel);
        QCoreApplication::processEvents();
        EXPECT_EQ(reg().groupBox->currentText(), u"Оптика"_s);
        EXPECT_EQ(shown(), QStringList{u"Бампер"_s});

        // With the maker cleared, all four lines show.
        click(reg().clearManufacturerButton);
        EXPECT_EQ(shown().size(), 4);
    });
}

TEST_F(WarehouseClerk, EscapeCancelsACellEditButNeverClosesTheRegister) {
    add(store_, {{u"Фара"_s, u"Тойота"_s, u"Камри"_s, 1}});
    inRegister(store_, [&] {
        grid().setFocus();
        grid().setCurrentColumn(grid().columnOf(u"Name"_s));
        QTest::keyClick(&grid(), Qt::Key_Return); // "Enter - радактирвание"
        QWidget *editor = QApplication::focusWidget();
        // The Return key must have moved focus into a cell editor; if focus is still on the grid,
        // no editor opened.
        ASSERT_NE(editor, &grid()) << "a cell editor is open";
        test::typeKeys(editor, u"Х"_s);
        // The first Escape cancels the typed change, and the second one goes to whatever has focus
        // after it; neither closes the register.
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_TRUE(reg().isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(reg().isVisible());
        QTest::keyClick(&grid(), Qt::Key_Escape);
        EXPECT_TRUE(reg().isVisible()) << "Escape with nothing to cancel does nothing";
        // The data set is not left in an edit state, and the stored name is unchanged.
        EXPECT_EQ(dm().ADOTMat.state(), DataSetState::Browse);
    });
    EXPECT_EQ(db().query(u"SELECT Name FROM Mat"_s).rows.at(0).at(0).toString(), u"Фара"_s);
}

TEST_F(WarehouseClerk, ACertificateInvoiceFromAGoodsLineIsWrittenAboveTheRegister) {
    add(store_, {{u"Автомобиль"_s, u"Тойота"_s, u"Камри"_s, 1}});
    // The shop becomes the sales department, and Firm is left with one known row.
    db().execute(u"UPDATE Config SET PodrazdReal=:P"_s, {{u"P"_s, Value(shop_)}});
    dm().ADOTConfig.refresh();
    dm().ADOCommand(u"DELETE FROM Firm"_s);
    dm().ADOCommand(u"INSERT INTO Firm (Name, KodShop) VALUES ('ООО', '7')"_s);
    dm().ADOTFirm.requery();
    // The invoice editor already exists as a top-level window before the register opens.
    auto *editor = topLevel<TFInsertSchet>();
    ASSERT_NE(editor, nullptr);
    inRegister(store_, [&] {
        reg().saleAction->trigger();
        ASSERT_TRUE(reg().DocPanel->isVisible());
        // Puts the current goods line into the document; MemRealDoc then holds that one line.
        QTest::mouseClick(reg().putOneButton, Qt::LeftButton);
        ASSERT_EQ(dm().MemRealDoc.recordCount(), 1);
        QMenu *menu = reg().documentMenu;
        // The menu is opened below the documents button, and the invoice item is clicked at the
        // centre of its geometry.
        menu->popup(reg().documentsButton->mapToGlobal(QPoint(0, reg().documentsButton->height())));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(reg().NSchet).center());
        QCoreApplication::processEvents();

        ASSERT_TRUE(editor->isVisible());
        // Opened from the register, the editor runs as the active modal window above it, and the
        // VIN comes from the goods line.
        EXPECT_EQ(QApplication::activeModalWidget(), editor) << "the editor takes input, the register waits";
        EXPECT_TRUE(reg().isVisible());
        EXPECT_EQ(editor->widgets().Vin->text(), u"VIN-Автомобиль"_s);
        // The clerk closes it with the close box and writes it down.
        dialogs_.queueAnswer(Answer::Yes, u"Записать данные в журнал?"_s);
        editor->close();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs_.messages(), QStringList{u"Записать данные в журнал?"_s})
            << dialogs_.messages().join(u'|').toStdString();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &reg()) << "back to the register";
    });
    // The written document is one Baza row carrying the line's VIN.
    const ResultSet baza = db().query(u"SELECT VIN FROM Baza"_s);
    ASSERT_EQ(baza.rows.size(), 1u);
    EXPECT_EQ(baza.rows[0][0].toString(), u"VIN-Автомобиль"_s);
    // From the main window the editor is modeless again.
    startup_->zastav().show();
    // Opened from the main window, the same editor is not modal.
    editor->openNewDocument();
    EXPECT_EQ(editor->windowModality(), Qt::NonModal);
    editor->hide();
}

} // namespace
} // namespace mv
