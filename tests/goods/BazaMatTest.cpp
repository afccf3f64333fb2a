/*
 * Exercises the goods register window against a freshly opened data module for each database
 * engine. It checks how the window binds its currency columns, filters by maker, make and group,
 * sorts, saves and restores the grid layout in an INI file, and deletes goods. SetUp seeds two
 * departments and builds the register; tests add goods with add or addSample, make a department
 * current with choose, and call FormShow before inspecting anything, because binding, title and
 * ordering are applied on showing. Prompts are answered from a scripted dialog service whose
 * queued answers TearDown requires to be used up. A last test drives the department chooser that
 * opens the register.
 */
#include "goods/BazaMat.h"

#include "database/DMAuto.h"
#include "goods/ClearBaza.h"
#include "goods/PodrazdSelect.h"
#include "platform/data/DataSet.h"
#include "platform/system/IniFile.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "support/OpenDataModule.h"
#include "support/ScriptedDialogService.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::Engine;
using Answer = DialogService::Answer;

// One goods row to insert. The quantity is text parsed as money, so zero, negative and fractional
// amounts can be written; the date defaults to one fixed day so the DateDoc order stays
// predictable.
struct RegisterGoods {
    QString name;
    QString maker;
    QString make;
    std::int64_t group = 0;
    const char *quantity = "1";
    QDate date = QDate(2025, 2, 1);
    QString year = {};
};

// Fixture shared by the file-only and the per-engine suites; each test gets its own data module,
// so rows never leak between tests.
class GoodsRegister : public ::testing::TestWithParam<Engine> {
protected:
    // Departments are inserted before the register is built, so the department table it receives
    // already holds both.
    void SetUp() override {
        data_ = std::make_unique<test::OpenDataModule>(GetParam());
        store_ = addDepartment(u"Склад"_s);
        shop_ = addDepartment(u"Магазин"_s);
        register_ = std::make_unique<TFBazaMat>(dm(), dialogs_);
    }
    // The register is released before the dialog script is checked, so any prompt raised while the
    // window goes away is still counted.
    void TearDown() override {
        register_.reset();
        dialogs_.expectAllConsumed();
    }
    TDMA &dm() { return data_->dm(); }
    Database &db() { return data_->db(); }
    DataSet &goods() { return dm().ADOTMat; }
    TFBazaMat &reg() { return *register_; }
    DataGrid &grid() { return *reg().goodsGrid; }

    // Inserts a department, refreshes the cached department table so locate can find it, and reads
    // the generated IDPodrazd by column name from the returned row.
    std::int64_t addDepartment(const QString &name) {
        const ResultSet row = db().insertRow(u"SprPodrazd"_s, {{u"NamePodrazd"_s, Value(name)}});
        dm().ADOTSprPodrazd.refresh();
        return row.rows.at(0).at(static_cast<std::size_t>(row.columnIndex(u"IDPodrazd"_s))).toInt();
    }
    // Writes each row straight to the Mat table with a fixed price of 100 units; the quantity text
    // must parse, since the parse result is dereferenced. The goods dataset is refreshed
    // afterwards so the register sees the new rows.
    void add(std::int64_t department, const std::vector<RegisterGoods> &rows) {
        for (const RegisterGoods &g : rows)
            db().insertRow(u"Mat"_s, {{u"IDPodrazd"_s, Value(department)},
                                      {u"Name"_s, Value(g.name)},
                                      {u"Proizved"_s, Value(g.maker)},
                                      {u"MarkaAuto"_s, Value(g.make)},
                                      {u"IDGroup"_s, Value(g.group)},
                                      {u"KolVo"_s, Value(*Money::parse(QString::fromLatin1(g.quantity)))},
                                      {u"Price"_s, Value(Money::fromUnits(100))},
                                      {u"DateDoc"_s, Value(g.date)},
                                      {u"YearCreate"_s, Value(g.year)}});
        goods().refresh();
    }
    // Store rows carry distinct dates, so the DateDoc order is Бампер (1st), Капот (2nd), Фара
    // (3rd), Крыло (5th). Their quantities 2, 0, -1 and 0.5 feed the zero-quantity deletion, and
    // the single shop row checks that views and deletions stay within one department.
    void addSample() {
        add(store_, {{u"Фара"_s, u"Тойота"_s, u"Камри"_s, 1, "2", QDate(2025, 2, 3), u"2010"_s},
                     {u"Бампер"_s, u"Тойота"_s, u"Королла"_s, 2, "0", QDate(2025, 2, 1), u"2008"_s},
                     {u"Капот"_s, u"Ниссан"_s, u"Камри"_s, 1, "-1", QDate(2025, 2, 2), u"2009"_s},
                     {u"Крыло"_s, u"Ниссан"_s, u"Альмера"_s, 2, "0.5", QDate(2025, 2, 5), u"2001"_s}});
        add(shop_, {{u"Руль"_s, u"Тойота"_s, u"Камри"_s, 1}});
    }
    // The register takes its department from the current row of the department table, as the
    // changed titles after choose and FormShow show.
    void choose(std::int64_t department) {
        ASSERT_TRUE(dm().ADOTSprPodrazd.locate(u"IDPodrazd"_s, {Value(department)}));
    }
    // Reads Name from every dataset row in dataset order, so the result reflects the current sort
    // and filter.
    QStringList names() {
        QStringList list;
        const int f = goods().fieldIndex(u"Name"_s);
        for (int row = 0; row < goods().recordCount(); ++row)
            list << goods().valueAt(row, f).toString();
        return list;
    }
    // Counts rows in the database rather than in the dataset, so rows hidden by a filter are still
    // counted.
    std::int64_t stored(std::int64_t department) {
        return db()
            .query(u"SELECT COUNT(*) FROM Mat WHERE IDPodrazd=:P"_s, {{u"P"_s, Value(department)}})
            .rows.at(0)
            .at(0)
            .toInt();
    }
    // Updates the base currency and refreshes the cached config row; only the next FormShow picks
    // up the change.
    void setValuta(int valuta) {
        db().execute(u"UPDATE Config SET Valuta=:V"_s, {{u"V"_s, Value(valuta)}});
        dm().ADOTConfig.refresh();
    }

    // Owns the database for the test; it must outlive the register, which is built over it.
    std::unique_ptr<test::OpenDataModule> data_;
    ScriptedDialogService dialogs_;
    // Held by pointer so a test can destroy and rebuild the register to simulate a restart.
    std::unique_ptr<TFBazaMat> register_;
    std::int64_t store_ = 0;
    std::int64_t shop_ = 0;
};

// Tests of this suite are instantiated for SQLCipher only.
class GoodsRegisterFile : public GoodsRegister {};

// With base currency 2 the two currency columns at positions 7 and 8 bind to the EURO fields, and
// the rows come sorted by DateDoc by default.
TEST_P(GoodsRegisterFile, OpeningBindsTheBaseCurrencyAndListsTheDepartment) {
    addSample();
    setValuta(2);
    choose(store_);
    reg().FormShow();
    EXPECT_EQ(reg().windowTitle(), u"База учета товаров (Склад)"_s);
    ASSERT_EQ(grid().gridColumnCount(), 16);
    EXPECT_EQ(grid().columns()[7].field, u"PriceEURO"_s);
    EXPECT_EQ(grid().columnTitle(7), u"Цена (EUR.)"_s);
    EXPECT_EQ(grid().columns()[8].field, u"SummaEURO"_s);
    EXPECT_EQ(grid().columnTitle(8), u"Сумма (EUR.)"_s);
    EXPECT_EQ(grid().frozenColumnCount(), 1);
    EXPECT_TRUE(grid().columns()[0].bold);
    EXPECT_EQ(goods().sort(), u"DateDoc"_s);
    EXPECT_EQ(names(), (QStringList{u"Бампер"_s, u"Капот"_s, u"Фара"_s, u"Крыло"_s}));
    EXPECT_EQ(grid().rowHeight(), 15);

    // A second opening after the currency changed binds anew.
    setValuta(1);
    // A repeated FormShow rebinds the columns: with currency 1 the same positions switch to the
    // dollar fields.
    reg().FormShow();
    EXPECT_EQ(grid().columns()[7].field, u"PriceDol"_s);
    EXPECT_EQ(grid().columnTitle(8), u"Сумма ( $ )"_s);

    // Changing the current department and showing again narrows the list to the shop and renames
    // the window.
    choose(shop_);
    reg().FormShow();
    EXPECT_EQ(names(), QStringList{u"Руль"_s});
    EXPECT_EQ(reg().windowTitle(), u"База учета товаров (Магазин)"_s);
}

// With maker Тойота only, the rows are Бампер and Фара in date order.
TEST_P(GoodsRegisterFile, FilterChoicesAndTheirClearing) {
    addSample();
    choose(store_);
    reg().FormShow();
    reg().setChoices({u"Тойота"_s, {}, 0});
    reg().refilter();
    EXPECT_EQ(names(), (QStringList{u"Бампер"_s, u"Фара"_s}));
    // Тойота with make Камри yields Капот, which is a Ниссан, so once a make is chosen the maker
    // no longer narrows the list.
    reg().setChoices({u"Тойота"_s, u"Камри"_s, 0});
    reg().refilter();
    EXPECT_EQ(names(), (QStringList{u"Капот"_s, u"Фара"_s})) << "the make counts, not the maker";
    // Ниссан with group 2 leaves Крыло, the only Ниссан row in that group.
    reg().setChoices({u"Ниссан"_s, {}, 2});
    reg().refilter();
    EXPECT_EQ(names(), QStringList{u"Крыло"_s});

    // "X" on the make row clears make and group and keeps the maker.
    reg().setChoices({u"Тойота"_s, u"Камри"_s, 1});
    // After clearMake only the maker filter remains, so the view returns to the two Тойота rows
    // without calling refilter.
    reg().clearMake();
    EXPECT_EQ(reg().choices().manufacturer, u"Тойота"_s);
    EXPECT_TRUE(reg().choices().make.isEmpty());
    EXPECT_EQ(reg().choices().group, 0);
    EXPECT_EQ(names(), (QStringList{u"Бампер"_s, u"Фара"_s}));
    // "X" on the group row clears only the group.
    reg().setChoices({u"Тойота"_s, u"Камри"_s, 1});
    reg().clearGroup();
    EXPECT_EQ(reg().choices().make, u"Камри"_s);
    EXPECT_EQ(reg().choices().group, 0);
    // "X" on the maker row clears everything.
    reg().clearManufacturer();
    EXPECT_TRUE(reg().choices().manufacturer.isEmpty());
    EXPECT_TRUE(reg().choices().make.isEmpty());
    EXPECT_EQ(names().size(), 4);
}

// Sorting on the make column yields maker then make: Ниссан Альмера, Ниссан Камри, Тойота Камри,
// Тойота Королла.
TEST_P(GoodsRegisterFile, TitlesSortWithTheMakerPrefixAndTheSumDoesNotSort) {
    addSample();
    choose(store_);
    reg().FormShow();
    ASSERT_TRUE(grid().sortOnColumn(grid().columnOf(u"MarkaAuto"_s)));
    EXPECT_EQ(goods().sort(), u"Proizved, MarkaAuto"_s);
    EXPECT_EQ(names(), (QStringList{u"Крыло"_s, u"Капот"_s, u"Фара"_s, u"Бампер"_s}));
    // YearCreate is appended to the existing maker-and-make order rather than replacing it.
    ASSERT_TRUE(grid().sortOnColumn(grid().columnOf(u"YearCreate"_s)));
    EXPECT_EQ(goods().sort(), u"Proizved, MarkaAuto, YearCreate"_s);
    // The sum column refuses to sort and leaves the previous order as it was.
    EXPECT_FALSE(grid().sortOnColumn(grid().columnOf(u"Summa"_s)));
    EXPECT_EQ(goods().sort(), u"Proizved, MarkaAuto, YearCreate"_s);
    // Price replaces the whole order with its own field.
    ASSERT_TRUE(grid().sortOnColumn(grid().columnOf(u"Price"_s)));
    EXPECT_EQ(goods().sort(), u"Price"_s);
}

// FormClose writes the layout; a rebuilt register reading it must restore width, visibility,
// column order, row height and sort.
TEST_P(GoodsRegisterFile, LayoutAndSortPersistAcrossARestart) {
    addSample();
    choose(store_);
    reg().FormShow();
    const int name = grid().columnOf(u"Name"_s);
    const int vin = grid().columnOf(u"VIN"_s);
    grid().setColumnWidth(name, 250);
    grid().setColumnVisible(vin, false);
    grid().horizontalHeader()->moveSection(
        grid().horizontalHeader()->visualIndex(grid().columnOf(u"Color"_s)), 1);
    grid().setRowHeight(22);
    ASSERT_TRUE(grid().sortOnColumn(grid().columnOf(u"Proizved"_s)));
    reg().FormClose();

    // The test reads one matgr entry per column named after its field, with the width in the
    // second comma field, the sort mark in the third and visibility in the fourth, plus Grid/Row
    // and Grid/idx for the row height and the sort.
    const IniFile ini(reg().layoutPath());
    EXPECT_EQ(ini.readString(u"matgr"_s, u"DBGridEh1.Name"_s), u"0,250,0,1,0,7,0"_s);
    EXPECT_EQ(ini.readString(u"matgr"_s, u"DBGridEh1.Proizved"_s).section(u',', 2, 2), u"1"_s);
    EXPECT_EQ(ini.readString(u"matgr"_s, u"DBGridEh1.VIN"_s).section(u',', 3, 3), u"0"_s);
    EXPECT_EQ(ini.readString(u"matgr"_s, u"(Default)"_s), u"22,1"_s);
    EXPECT_EQ(ini.readString(u"Grid"_s, u"Row"_s), u"22"_s);
    EXPECT_EQ(ini.readString(u"Grid"_s, u"idx"_s), u"Proizved"_s);

    // A new run: a new register over a data module in design order.
    register_.reset();
    goods().setSort(u"Name"_s);
    register_ = std::make_unique<TFBazaMat>(dm(), dialogs_);
    reg().FormShow();
    EXPECT_EQ(grid().columnWidth(grid().columnOf(u"Name"_s)), 250);
    EXPECT_FALSE(grid().isColumnVisible(grid().columnOf(u"VIN"_s)));
    EXPECT_EQ(grid().horizontalHeader()->visualIndex(grid().columnOf(u"Color"_s)), 1);
    EXPECT_EQ(grid().rowHeight(), 22);
    EXPECT_EQ(goods().sort(), u"Proizved"_s);
    EXPECT_EQ(grid().sortColumn(), grid().columnOf(u"Proizved"_s));
}

// Entries are applied one column at a time: one readable entry still applies, while garbage,
// short, stale or unknown entries fall back to the design value of their column without any
// prompt.
TEST_P(GoodsRegisterFile, DamagedOrStaleLayoutEntriesFallBackToTheDesignPerColumn) {
    addSample();
    choose(store_);
    {
        // The file is written under an upper-case name to check that the register finds it
        // whatever the case.
        QFile file(QDir(dm().DataDir()).filePath(u"MATGR.INI"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[matgr]\n"
                   "DBGridEh1.Name=0,300,0,1,0,7,0\n"
                   "DBGridEh1.Proizved=garbage\n"
                   "DBGridEh1.Color=1,2,3\n"
                   "DBGridEh1.PriceDol=7,333,0,0,0,7,0\n" // stored under the dollar
                   "DBGridEh1.NoSuchField=1,50,0,1,0,7,0\n"
                   "(Default)=x\n"
                   "[Grid]\nRow=abc\nidx=Name, Nonsense\n");
    }
    // Nothing was set since SetUp, so the base currency is the rouble and the dollar entry is
    // ignored.
    reg().FormShow();
    EXPECT_EQ(reg().layoutPath(), QDir(dm().DataDir()).filePath(u"MATGR.INI"_s))
        << "the name matches in any case";
    EXPECT_EQ(grid().columnWidth(grid().columnOf(u"Name"_s)), 300);
    EXPECT_EQ(grid().columnWidth(grid().columnOf(u"Proizved"_s)),
              grid().designColumnWidth(grid().columnOf(u"Proizved"_s)));
    EXPECT_EQ(grid().columnWidth(grid().columnOf(u"Color"_s)),
              grid().designColumnWidth(grid().columnOf(u"Color"_s)));
    // The base currency is the rouble: the dollar entry no longer applies.
    EXPECT_EQ(grid().columnWidth(grid().columnOf(u"Price"_s)),
              grid().designColumnWidth(grid().columnOf(u"Price"_s)));
    EXPECT_TRUE(grid().isColumnVisible(grid().columnOf(u"Price"_s)));
    // The unreadable default-height and Row values both fall back to 15, and an idx naming an
    // unknown field falls back to the DateDoc order.
    EXPECT_EQ(grid().rowHeight(), 15);
    EXPECT_EQ(goods().sort(), u"DateDoc"_s);
    EXPECT_TRUE(dialogs_.calls().empty());
}

// Collapsing shrinks the row panel to its strip's height and expanding restores 79; the strip text
// switches between two markers.
TEST_P(GoodsRegisterFile, PanelStripCollapsesAndExpands) {
    addSample();
    choose(store_);
    reg().FormShow();
    EXPECT_EQ(reg().rowPanelStrip->text(), u" х"_s);
    EXPECT_FALSE(reg().LabelName->text().isEmpty());
    reg().toggleRowPanel();
    EXPECT_EQ(reg().rowPanel->maximumHeight(), reg().rowPanelStrip->height());
    EXPECT_EQ(reg().rowPanelStrip->text(), u" ^"_s);
    reg().toggleRowPanel();
    EXPECT_EQ(reg().rowPanel->maximumHeight(), 79);
    EXPECT_EQ(reg().rowPanelStrip->text(), u" х"_s);
}

// The menu exists from construction, so no FormShow is needed before reading it.
TEST_P(GoodsRegisterFile, MenuHoldsEveryItem) {
    QStringList top;
    for (QAction *a : reg().mainMenu->actions())
        top << a->text();
    EXPECT_EQ(top, (QStringList{u"Добавить"_s, u"Карточка"_s, u"Удалить"_s, u"Реализация"_s, u"Передача"_s,
                                u"Прайс лист"_s, u"Документы"_s, u"Валюты"_s, u"Закрыть"_s}));
    EXPECT_EQ(reg().cleanMenu->title(), u"\"Чистить\""_s);
    EXPECT_EQ(reg().putOneButton->toolTip(), u"Поместить одну позицию ->"_s);
    EXPECT_EQ(reg().putAllButton->toolTip(), u"Поместить ВСЕ выбранные позиции ->"_s);
}

// The card action starts disabled on an empty register; it is forced on to check that the handler
// itself refuses and shows a message instead of opening the card window.
TEST_P(GoodsRegisterFile, CardOfAnEmptyRegisterIsRefused) {
    choose(store_);
    reg().FormShow();
    EXPECT_FALSE(reg().cardAction->isEnabled());
    // The message box has a single button, so it must be acknowledged automatically or the test
    // would block.
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    bool opened = false;
    // Only the fifth window opener is given, and it merely records whether it was called.
    reg().setWindows({{}, {}, {}, {}, [&](QWidget *) { opened = true; }, {}});
    reg().cardAction->setEnabled(true);
    reg().cardAction->trigger();
    EXPECT_FALSE(opened);
    EXPECT_EQ(dialogs_.messages(), QStringList{u"Нет выбранного товара"_s});
}

// Down past the last row and Insert must neither append a row nor leave the dataset in insert
// state; the database still holds four store rows afterwards.
TEST_P(GoodsRegisterFile, NeitherInsertNorMovingPastTheEndAddsARowAndHintsFollowTheMouse) {
    addSample();
    choose(store_);
    // The window is shown and made active so the simulated key clicks reach the focused grid.
    reg().show();
    QApplication::setActiveWindow(&reg());
    grid().setFocus();
    goods().last();
    QTest::keyClick(&grid(), Qt::Key_Down);
    QTest::keyClick(&grid(), Qt::Key_Insert);
    EXPECT_EQ(goods().recordCount(), 4);
    EXPECT_EQ(goods().state(), DataSetState::Browse);
    EXPECT_TRUE(grid().editingEnabled()) << "editing is back on after the key is released";
    EXPECT_EQ(stored(store_), 4);

    const struct {
        QWidget *control;
        QString hint;
    } hints[] = {
        {grid().viewport(), u"Для реализации товара двойной клик мыши"_s},
        {reg().groupBox, u"Выбор товаров по группе-виду"_s},
        {reg().makeBox, u"Выбор товаров по конкретной марке"_s},
        {reg().manufacturerBox, u"Выбор товаров по производителю"_s},
    };
    // An Enter event sent directly to each control must put that control's hint into the status
    // label.
    for (const auto &h : hints) {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(h.control, &enter);
        EXPECT_EQ(reg().StatusHint->text(), h.hint);
    }
    reg().hide();
}

// Instantiates the suite above for SQLCipher only; each test is named after its engine.
INSTANTIATE_TEST_SUITE_P(File, GoodsRegisterFile, ::testing::Values(Engine::SQLCipher),
                         [](const auto &info) { return test::engineLabel(info.param); });

// Tests each of the four deletion paths in turn, each confirmed through a queued prompt.
TEST_P(GoodsRegister, DeletionsInTheirFourWays) {
    addSample();
    choose(store_);
    reg().FormShow();

    // The current row.
    ASSERT_TRUE(goods().locate(u"Name"_s, {Value(u"Бампер"_s)}));
    // Answering No keeps the row; the same prompt answered Yes removes Бампер.
    dialogs_.queueAnswer(Answer::No, u"Удалить?"_s);
    reg().deleteCurrentAction->trigger();
    EXPECT_EQ(stored(store_), 4);
    dialogs_.queueAnswer(Answer::Yes, u"Удалить?"_s);
    reg().deleteCurrentAction->trigger();
    EXPECT_EQ(stored(store_), 3);

    // Zero quantity: only the exact zeroes (none left but a fresh one).
    add(store_, {{u"Ноль"_s, u"Ниссан"_s, u"Альмера"_s, 2, "0"}});
    add(shop_, {{u"Ноль"_s, u"Ниссан"_s, u"Альмера"_s, 2, "0"}});
    dialogs_.queueAnswer(Answer::Yes, u"Удалить товары с нулевым количеством ?"_s);
    reg().deleteZeroQuantityAction->trigger();
    EXPECT_EQ(stored(store_), 3);
    EXPECT_EQ(stored(shop_), 2);
    EXPECT_EQ(names(), (QStringList{u"Капот"_s, u"Фара"_s, u"Крыло"_s}));

    // Everything chosen: the maker's group only.
    reg().setChoices({u"Ниссан"_s, {}, 2});
    reg().refilter();
    dialogs_.queueAnswer(Answer::Yes, u"ВНИМАНИЕ! Вы хотите удалить все выбранные записи?"_s);
    reg().deleteAllShownAction->trigger();
    EXPECT_EQ(dialogs_.calls().back().kind, DialogService::Kind::Warning);
    EXPECT_EQ(stored(store_), 2);
    EXPECT_EQ(goods().recordCount(), 0);

    // The period, both days included, asked whenever the dialog closes.
    reg().clearManufacturer();
    auto *clear = reg().findChild<TFClearBaza *>();
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->windowTitle(), u"Удаление товаров"_s);
    // 2 to 3 February covers Капот and Фара, so answering Yes empties the store, while the shop
    // rows dated 1 February stay.
    clear->periodStart->setDate(QDate(2025, 2, 2));
    clear->periodEnd->setDate(QDate(2025, 2, 3));
    dialogs_.queueAnswer(Answer::No, u"Удалить товары поступившие с 02.02.2025 по 03.02.2025 ?"_s);
    clear->reject();
    EXPECT_EQ(stored(store_), 2);
    dialogs_.queueAnswer(Answer::Yes, u"Удалить товары поступившие с 02.02.2025 по 03.02.2025 ?"_s);
    clear->reject();
    EXPECT_EQ(stored(store_), 0);
    EXPECT_EQ(stored(shop_), 2);
    EXPECT_EQ(goods().recordCount(), 0);
}

// Instantiates the shared suite for both SQLCipher and PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, GoodsRegister, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

// The chooser must make the first department current when shown even if the table sits on its last
// row, and must open the register for the chosen one.
TEST(DepartmentSelect, FirstDepartmentIsCurrentAndReleaseOpensTheRegister) {
    test::OpenDataModule data(Engine::SQLCipher);
    ScriptedDialogService dialogs;
    for (const QString &name : {u"Склад"_s, u"Магазин"_s})
        data.db().insertRow(u"SprPodrazd"_s, {{u"NamePodrazd"_s, Value(name)}});
    data.dm().ADOTSprPodrazd.refresh();
    TFBazaMat goods(data.dm(), dialogs);
    TFPodrazdSelect select(data.dm(), dialogs, goods);
    EXPECT_EQ(select.windowTitle(), u"Реализация товаров, складской учет"_s);
    EXPECT_EQ(select.heading->text(), u"Места храниния"_s);
    data.dm().ADOTSprPodrazd.last();
    select.show();
    EXPECT_EQ(data.dm().ADOTSprPodrazd.value(u"NamePodrazd"_s).toString(), u"Склад"_s);

    data.dm().ADOTSprPodrazd.last();
    QString caption;
    // The timer fires only once an event loop runs, so the caption being set afterwards shows that
    // openChosenDepartment runs the register until it is closed; the callback records the title
    // and then closes it.
    QTimer::singleShot(0, &goods, [&] {
        caption = goods.windowTitle();
        goods.close();
    });
    select.openChosenDepartment();
    EXPECT_EQ(caption, u"База учета товаров (Магазин)"_s);
    // Closing the register from the callback must leave its layout file on disk.
    EXPECT_TRUE(QFile::exists(goods.layoutPath())) << "closing writes the layout";
    select.close();
}

} // namespace
} // namespace mv
