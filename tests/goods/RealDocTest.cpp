/*
 * Tests the sale, transfer and price-list document of the goods register TFBazaMat. The pure rules
 * from RealDoc come first: rounding, refusals, titles. A fixture then opens the register over a
 * store, a shop and a sales department, and builds documents line by line in the MemRealDoc data
 * set. In the cases here, posting decreases each source Mat row by the line quantity rounded half
 * to even, and inserts a copy in the target department whose IDPodrazdOutput is the source. Any
 * failure must leave the Mat table equal to a before-snapshot; FailingDatabase throws at a chosen
 * write while postRealDoc is called directly.
 */
#include "goods/RealDoc.h"
#include "database/DMAuto.h"
#include "goods/BazaMat.h"
#include "platform/data/DataSet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "support/OpenDataModule.h"
#include "support/ScriptedDialogService.h"
#include "support/TestValues.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::money;

using test::Engine;
using Answer = DialogService::Answer;
using Kind = DialogService::Kind;
using Buttons = DialogService::Buttons;

TEST(RealDocRules, WholeQuantityRoundsHalvesToEven) {
    const struct {
        const char *quantity;
        std::int64_t whole;
    } cases[] = {{"2.5", 2}, {"3.5", 4},   {"0.4", 0},         {"0.5", 0},    {"1.5", 2},
                 {"0", 0},   {"-2.5", -2}, {"-0.6", -1},       {"2.4999", 2}, {"2.5001", 3},
                 {"7", 7},   {"-3.5", -4}, {"99999.5", 100000}};
    // Halves round to the even neighbour: 2.5 → 2, 3.5 → 4, 0.5 → 0, -2.5 → -2, -3.5 → -4, 99999.5
    // → 100000. Anything off the half rounds to the nearest: 2.4999 → 2, 2.5001 → 3, -0.6 → -1.
    for (const auto &c : cases)
        EXPECT_EQ(wholeQuantity(money(c.quantity)), c.whole) << c.quantity;
}

TEST(RealDocRules, ModesTitlesAndTheRefusalsFromTheSalesDepartment) {
    const QString refused = u"Из выбранного подразделения реализация невозможна !"_s;
    const struct {
        RealDocMode mode;
        std::int64_t current;
        std::optional<std::int64_t> sales;
        bool refusedNow;
        bool yesButton;
    } cases[] = {
        {RealDocMode::Sale, 5, 5, true, true},        {RealDocMode::Transfer, 5, 5, true, false},
        {RealDocMode::PriceList, 5, 5, false, false}, {RealDocMode::Sale, 4, 5, false, false},
        {RealDocMode::Transfer, 4, 5, false, false},  {RealDocMode::Sale, 4, std::nullopt, false, false},
    };
    // The refusal appears only when the current department equals the sales department and the
    // mode is Sale or Transfer. Sale's refusal has a Yes button and Transfer's does not. An unset
    // sales department refuses nothing.
    for (const auto &c : cases) {
        const auto refusal = realDocRefusal(c.mode, c.current, c.sales);
        ASSERT_EQ(refusal.has_value(), c.refusedNow) << static_cast<int>(c.mode) << ' ' << c.current;
        if (refusal) {
            EXPECT_EQ(refusal->text, refused);
            EXPECT_EQ(refusal->yesButton, c.yesButton);
        }
    }
    EXPECT_EQ(realDocTitle(RealDocMode::Sale), u" Реализация товара"_s);
    EXPECT_EQ(realDocTitle(RealDocMode::Transfer), u" Передача товара в "_s);
    EXPECT_EQ(realDocTitle(RealDocMode::PriceList), u" Формирование прайс-листа"_s);
    // The caption joins make and name with '-'; with both empty, only the dash is left between the
    // parentheses.
    EXPECT_EQ(certificateItemCaption(u"ВАЗ-2107"_s, u"Автомобиль"_s),
              u"Выписать справку счет... на ( ВАЗ-2107-Автомобиль )"_s);
    EXPECT_EQ(certificateItemCaption({}, {}), u"Выписать справку счет... на ( - )"_s);
}

// A goods row of the fixture.
struct StockGoods {
    // The defaults give a one-piece row priced 100 in group 1; tests override only the leading
    // fields they need.
    QString name;
    const char *quantity = "1";
    const char *price = "100";
    std::int64_t group = 1;
    QString maker = u"Тойота"_s;
    QString make = u"Камри"_s;
};

// The register over two departments and the sales department, with the
// document panel.
class RealDocFixture : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        data_ = std::make_unique<test::OpenDataModule>(GetParam());
        store_ = addDepartment(u"Склад"_s);
        shop_ = addDepartment(u"Магазин"_s);
        sales_ = addDepartment(u"Продажи"_s);
        // PodrazdReal names the sales department that realDocRefusal is asked about; the refresh
        // lets the register read the new value.
        db().execute(u"UPDATE Config SET PodrazdReal=:P"_s, {{u"P"_s, Value(sales_)}});
        dm().ADOTConfig.refresh();
        register_ = std::make_unique<TFBazaMat>(dm(), dialogs_);
        // Refusals and warnings are one-button boxes and close without queued answers; Yes/No
        // questions still need queueAnswer.
        dialogs_.setAcknowledgeSingleButtonBoxes(true);
    }
    void TearDown() override {
        register_.reset();
        dialogs_.expectAllConsumed();
    }
    TDMA &dm() { return data_->dm(); }
    Database &db() { return data_->db(); }
    DataSet &goods() { return dm().ADOTMat; }
    DataSet &lines() { return dm().MemRealDoc; }
    TFBazaMat &reg() { return *register_; }

    std::int64_t addDepartment(const QString &name) {
        const ResultSet row = db().insertRow(u"SprPodrazd"_s, {{u"NamePodrazd"_s, Value(name)}});
        dm().ADOTSprPodrazd.refresh();
        // Both department data sets are refreshed, so a department added mid-test can also be
        // chosen as a transfer target.
        dm().ADOTSprPodrazd2.refresh();
        return row.rows.at(0).at(static_cast<std::size_t>(row.columnIndex(u"IDPodrazd"_s))).toInt();
    }
    // Fills every descriptive column with fixed values, so the sale test can check that each one
    // is copied into the received row.
    std::int64_t add(std::int64_t department, const StockGoods &g) {
        const ResultSet row = db().insertRow(u"Mat"_s, {{u"IDPodrazd"_s, Value(department)},
                                                        {u"Name"_s, Value(g.name)},
                                                        {u"EdIzm"_s, Value(u"шт"_s)},
                                                        {u"Proizved"_s, Value(g.maker)},
                                                        {u"MarkaAuto"_s, Value(g.make)},
                                                        {u"IDGroup"_s, Value(g.group)},
                                                        {u"KolVo"_s, Value(money(g.quantity))},
                                                        {u"Price"_s, Value(money(g.price))},
                                                        {u"PriceDol"_s, Value(money("3.25"))},
                                                        {u"PriceEURO"_s, Value(money("2.75"))},
                                                        {u"PriceYena"_s, Value(money("410"))},
                                                        {u"DateDoc"_s, Value(QDate(2025, 2, 1))},
                                                        {u"NoDvig"_s, Value(u"Д-1"_s)},
                                                        {u"NoShaccy"_s, Value(u"Ш-2"_s)},
                                                        {u"NoKuzov"_s, Value(u"К-3"_s)},
                                                        {u"Rama"_s, Value(u"Р-4"_s)},
                                                        {u"Color"_s, Value(u"Белый"_s)},
                                                        {u"YearCreate"_s, Value(u"2010"_s)},
                                                        {u"VIN"_s, Value(u"XTA21099012345678"_s)},
                                                        {u"Position"_s, Value(u"Лев"_s)}});
        goods().refresh();
        return row.rows.at(0).at(static_cast<std::size_t>(row.columnIndex(u"ID"_s))).toInt();
    }
    void open(std::int64_t department) {
        // The ASSERT only returns from this helper; locate makes the department current before
        // FormShow loads its goods.
        ASSERT_TRUE(dm().ADOTSprPodrazd.locate(u"IDPodrazd"_s, {Value(department)}));
        reg().FormShow();
    }
    // Adds the goods row of `id` as a line and types its quantity (and price).
    void addLine(std::int64_t id, const char *quantity, const char *price = nullptr) {
        // putCurrentRow takes the current goods row, so the row is located first.
        ASSERT_TRUE(goods().locate(u"ID"_s, {Value(id)}));
        reg().putCurrentRow();
        lines().edit();
        lines().setValue(u"KolVo"_s, Value(money(quantity)));
        if (price)
            lines().setValue(u"Price"_s, Value(money(price)));
        // Posting the line stores the typed quantity and price in the line itself; the goods row
        // is untouched until the document is posted.
        lines().post();
    }
    Value storedValue(std::int64_t id, const QString &field) {
        const ResultSet r = db().query(u"SELECT * FROM Mat WHERE ID=:ID"_s, {{u"ID"_s, Value(id)}});
        // An empty Value means the row is gone, which quantity() then reads as a zero Money.
        if (r.rows.empty())
            return Value();
        return r.rows.front().at(static_cast<std::size_t>(r.columnIndex(field)));
    }
    Money quantity(std::int64_t id) { return storedValue(id, u"KolVo"_s).toMoney(); }
    // Every stored goods row, as text, for before/after comparisons.
    QStringList everything() {
        const ResultSet r = db().query(u"SELECT * FROM Mat ORDER BY ID"_s);
        QStringList out;
        for (const auto &row : r.rows) {
            QStringList cells;
            for (const Value &v : row)
                cells << v.toString();
            out << cells.join(u'|');
        }
        return out;
    }
    // The rows received by `department` from elsewhere.
    ResultSet received(std::int64_t department) {
        return db().query(u"SELECT * FROM Mat WHERE IDPodrazd=:P AND IDPodrazdOutput>0 ORDER BY ID"_s,
                          {{u"P"_s, Value(department)}});
    }

    std::unique_ptr<test::OpenDataModule> data_;
    ScriptedDialogService dialogs_;
    std::unique_ptr<TFBazaMat> register_;
    std::int64_t store_ = 0, shop_ = 0, sales_ = 0;
};

TEST_P(RealDocFixture, ASaleMovesTheRoundedQuantitiesWithTheLinesPriceAndTheDocumentDate) {
    const std::int64_t car = add(store_, {u"Автомобиль"_s, "5"});
    const std::int64_t lamp = add(store_, {u"Лампа"_s, "1"});
    const std::int64_t oil = add(store_, {u"Масло"_s, "2.5"});
    open(store_);
    reg().startSale();
    ASSERT_TRUE(reg().documentShown());
    reg().DateDoc->setDate(QDate(2025, 3, 10));
    addLine(car, "2.5", "120.5"); // decreases by 2, arrives as 2.5 at the changed price
    addLine(car, "1");            // the same row twice: two decreases, two rows
    addLine(lamp, "0.4");         // rounds to nothing: moves nothing, goes
    addLine(oil, "1");            // the source's own 2.5 rounds to 2 first
    ASSERT_EQ(lines().recordCount(), 4);

    // Expected results: the car goes 5 − 2 − 1 = 2. The lamp's 0.4 rounds to 0, so it stays 1 and
    // adds no row. The oil's 2.5 rounds to 2, minus 1 leaves 1. That makes three received rows,
    // not four.
    reg().postDocument();
    EXPECT_EQ(quantity(car), money("2"));
    EXPECT_EQ(quantity(lamp), money("1"));
    EXPECT_EQ(quantity(oil), money("1"));
    // A successful posting empties the lines and hides the document panel.
    EXPECT_EQ(lines().recordCount(), 0);
    EXPECT_FALSE(reg().documentShown());
    EXPECT_TRUE(reg().DocPanel->isHidden());

    const ResultSet in = received(sales_);
    ASSERT_EQ(in.rows.size(), 3u);
    const auto at = [&](std::size_t row, const char16_t *field) {
        return in.rows[row].at(static_cast<std::size_t>(in.columnIndex(QString::fromUtf16(field))));
    };
    // The first received row keeps the unrounded 2.5 and the typed price 120.5; the second had no
    // typed price and carries the goods price 100.
    EXPECT_EQ(at(0, u"KolVo").toMoney(), money("2.5"));
    EXPECT_EQ(at(0, u"Price").toMoney(), money("120.5"));
    EXPECT_EQ(at(1, u"KolVo").toMoney(), money("1"));
    EXPECT_EQ(at(1, u"Price").toMoney(), money("100"));
    EXPECT_EQ(at(2, u"Name").toString(), u"Масло"_s);
    // Every descriptive column is copied from the source. The date is replaced by the document's,
    // NoDoc and info are left empty and IDKlient is 0.
    for (std::size_t row = 0; row < 3; ++row) {
        EXPECT_EQ(at(row, u"IDPodrazdOutput").toInt(), store_);
        EXPECT_EQ(at(row, u"DateDoc").toDate(), QDate(2025, 3, 10))
            << "the document's date, not the receipt's";
        EXPECT_EQ(at(row, u"PriceDol").toMoney(), money("3.25"));
        EXPECT_EQ(at(row, u"PriceEURO").toMoney(), money("2.75"));
        EXPECT_EQ(at(row, u"PriceYena").toMoney(), money("410"));
        EXPECT_EQ(at(row, u"EdIzm").toString(), u"шт"_s);
        EXPECT_EQ(at(row, u"Proizved").toString(), u"Тойота"_s);
        EXPECT_EQ(at(row, u"IDGroup").toInt(), 1);
        EXPECT_EQ(at(row, u"MarkaAuto").toString(), u"Камри"_s);
        EXPECT_EQ(at(row, u"NoDvig").toString(), u"Д-1"_s);
        EXPECT_EQ(at(row, u"NoShaccy").toString(), u"Ш-2"_s);
        EXPECT_EQ(at(row, u"NoKuzov").toString(), u"К-3"_s);
        EXPECT_EQ(at(row, u"Rama").toString(), u"Р-4"_s);
        EXPECT_EQ(at(row, u"Color").toString(), u"Белый"_s);
        EXPECT_EQ(at(row, u"YearCreate").toString(), u"2010"_s);
        EXPECT_EQ(at(row, u"VIN").toString(), u"XTA21099012345678"_s);
        EXPECT_EQ(at(row, u"Position").toString(), u"Лев"_s);
        EXPECT_TRUE(at(row, u"NoDoc").toString().isEmpty());
        EXPECT_TRUE(at(row, u"info").toString().isEmpty());
        EXPECT_EQ(at(row, u"IDKlient").toInt(), 0);
    }
    // The goods grid shows the decreased quantity at once.
    ASSERT_TRUE(goods().locate(u"ID"_s, {Value(car)}));
    EXPECT_EQ(goods().value(u"KolVo"_s).toMoney(), money("2"));
}

TEST_P(RealDocFixture, ATransferNeedsItsTargetAndMayGoIntoTheSameDepartment) {
    const std::int64_t car = add(store_, {u"Автомобиль"_s, "3"});
    open(store_);
    reg().startTransfer();
    EXPECT_FALSE(reg().targetDepartmentBox->isHidden());
    EXPECT_EQ(reg().LabelDocTitle->text(), u" Передача товара в "_s);
    addLine(car, "1");
    // Without a target the posting stops with a warning; the stock and the line are left as they
    // were.
    reg().postDocument();
    ASSERT_FALSE(dialogs_.calls().empty());
    EXPECT_EQ(dialogs_.calls().back().text, u"Необходимо выбрать отдел, в который производится передача."_s);
    EXPECT_EQ(dialogs_.calls().back().kind, Kind::Warning);
    EXPECT_EQ(dialogs_.calls().back().buttons, Buttons::Yes);
    EXPECT_EQ(quantity(car), money("3"));
    EXPECT_EQ(lines().recordCount(), 1);

    // Into the department the goods are in: decreased, and back as a new row.
    reg().setTargetDepartment(store_);
    EXPECT_EQ(reg().targetDepartmentBox->currentText(), u"Склад"_s);
    reg().postDocument();
    // Transferring into the same department still decreases 3 → 2 and adds a received row there.
    EXPECT_EQ(quantity(car), money("2"));
    const ResultSet back = received(store_);
    ASSERT_EQ(back.rows.size(), 1u);
    EXPECT_EQ(back.rows[0].at(static_cast<std::size_t>(back.columnIndex(u"KolVo"_s))).toMoney(), money("1"));

    // A target deleted before posting stores nothing.
    reg().startTransfer();
    addLine(car, "1");
    const std::int64_t gone = addDepartment(u"Временный"_s);
    reg().setTargetDepartment(gone);
    db().execute(u"DELETE FROM SprPodrazd WHERE IDPodrazd=:P"_s, {{u"P"_s, Value(gone)}});
    // The snapshot is taken after the target is deleted, so only the posting itself could change
    // it.
    const QStringList before = everything();
    // The button is clicked, not postDocument called, so the refusal goes through the same path as
    // a user's click.
    reg().postButton->click();
    EXPECT_EQ(dialogs_.calls().back().text,
              u"Подразделение, в которое передается товар, не найдено. Документ не проведен."_s);
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(lines().recordCount(), 1);
}

TEST_P(RealDocFixture, AFailureAnywhereInThePostingStoresNothingAndKeepsTheLines) {
    const std::int64_t car = add(store_, {u"Автомобиль"_s, "5"});
    const std::int64_t lamp = add(store_, {u"Лампа"_s, "4"});
    open(store_);
    reg().startSale();
    addLine(car, "1");
    addLine(lamp, "2");
    const QStringList before = everything();
    // Returns the text of the last message shown, or an empty string if none was.
    const auto postShowingErrors = [&] {
        reg().postButton->click();
        return dialogs_.calls().empty() ? QString() : dialogs_.calls().back().text;
    };

    // The second line's name no longer fits a goods row: the first line's
    // decrease and new row are taken back.
    lines().last();
    lines().edit();
    // Sixty characters do not fit the Name column, so the second line's insert fails after the
    // first line's writes.
    lines().setValue(u"Name"_s, Value(QString(60, u'Л')));
    lines().post();
    EXPECT_TRUE(postShowingErrors().contains(u"Документ не проведен"_s));
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(lines().recordCount(), 2);
    EXPECT_TRUE(reg().documentShown());

    // The second line's goods row was deleted meanwhile: refused, naming it.
    lines().edit();
    lines().setValue(u"Name"_s, Value(u"Лампа"_s));
    lines().post();
    db().execute(u"DELETE FROM Mat WHERE ID=:ID"_s, {{u"ID"_s, Value(lamp)}});
    const QStringList withoutLamp = everything();
    // The deleted goods row is named in guillemets in the refusal.
    EXPECT_TRUE(postShowingErrors().contains(u"«Лампа»"_s));
    EXPECT_EQ(everything(), withoutLamp);
    EXPECT_EQ(lines().recordCount(), 2);

    // With that line removed the rest goes through; a row hidden by the
    // filter is found by its key all the same.
    lines().last();
    // deleteLine asks first, so a Yes is queued for it.
    dialogs_.queueAnswer(Answer::Yes, u"Удалить?"_s);
    reg().deleteLine();
    // Choosing the other maker hides every goods row; the posting still finds the car by its ID.
    reg().setChoices({u"Ниссан"_s, {}, 0});
    reg().refilter();
    EXPECT_EQ(goods().recordCount(), 0);
    reg().postDocument();
    // Only the car line is left: 5 − 1 = 4, with one received row.
    EXPECT_EQ(quantity(car), money("4"));
    EXPECT_EQ(received(sales_).rows.size(), 1u);
}

// A connection that fails its n-th write, standing in for a server that
// goes away in the middle of a document.
class FailingDatabase : public Database {
public:
    FailingDatabase(Database &inner, int failAt) : inner_(inner), failAt_(failAt) {}
    QString engineName() const override { return inner_.engineName(); }
    QString target() const override { return inner_.target(); }
    ResultSet query(const QString &sql, const Params &p) override { return inner_.query(sql, p); }
    // execute, insertRow and updateRow count as writes; deleteRow and the transaction calls pass
    // through uncounted.
    std::int64_t execute(const QString &sql, const Params &p) override {
        write();
        return inner_.execute(sql, p);
    }
    std::vector<QString> userTables() override { return inner_.userTables(); }
    TableDef tableDef(const QString &t) override { return inner_.tableDef(t); }
    void createTable(const TableDef &d) override { inner_.createTable(d); }
    ResultSet readTable(const QString &t) override { return inner_.readTable(t); }
    ResultSet insertRow(const QString &t, const RowValues &v) override {
        write();
        return inner_.insertRow(t, v);
    }
    ResultSet updateRow(const QString &t, const Value &l, const RowValues &v) override {
        write();
        return inner_.updateRow(t, l, v);
    }
    void deleteRow(const QString &t, const Value &l) override { inner_.deleteRow(t, l); }
    void begin() override { inner_.begin(); }
    void commit() override { inner_.commit(); }
    void rollback() override { inner_.rollback(); }
    bool inTransaction() const override { return inner_.inTransaction(); }

private:
    void write() {
        // The counter is pre-incremented, so the first write is number 1 and a failAt of 0 never
        // fires.
        if (++writes_ == failAt_)
            throw DatabaseError(DatabaseError::Kind::Unavailable, u"Соединение с сервером потеряно"_s);
    }
    Database &inner_;
    int failAt_;
    int writes_ = 0;
};

TEST_P(RealDocFixture, AnInjectedFailureAtAnyWriteLeavesTheDatabaseAsItWas) {
    const std::int64_t car = add(store_, {u"Автомобиль"_s, "5"});
    const std::int64_t lamp = add(store_, {u"Лампа"_s, "4"});
    open(store_);
    reg().startSale();
    addLine(car, "1");
    addLine(lamp, "2");
    addLine(car, "1");
    // The lines are read out once, so every attempt posts the same document through postRealDoc
    // with the store as source, sales as target and a fixed date.
    const std::vector<RealDocLine> document = realDocLines(lines());
    const QStringList before = everything();
    // Three lines: six writes; a failure at each of them.
    for (int failAt = 1; failAt <= 6; ++failAt) {
        FailingDatabase failing(db(), failAt);
        EXPECT_THROW(postRealDoc(failing, document, {store_, sales_, QDate(2025, 3, 1)}), Error) << failAt;
        // After each thrown failure, no transaction may be left open on the real connection.
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(everything(), before) << failAt;
    }
    FailingDatabase never(db(), 0);
    postRealDoc(never, document, {store_, sales_, QDate(2025, 3, 1)});
    // Two car lines of 1 each give 5 − 1 − 1 = 3, and the lamp 4 − 2 = 2.
    EXPECT_EQ(quantity(car), money("3"));
    EXPECT_EQ(quantity(lamp), money("2"));
    EXPECT_EQ(received(sales_).rows.size(), 3u);
}

TEST_P(RealDocFixture, ModesRefusalsMenusAndTheLinesLifetime) {
    const std::int64_t car = add(store_, {u"Автомобиль"_s, "5"});
    add(sales_, {u"Проданный"_s, "1"});

    // From the sales department only the price list may be assembled.
    open(sales_);
    reg().startSale();
    reg().startTransfer();
    ASSERT_EQ(dialogs_.calls().size(), 2u);
    for (const auto &call : dialogs_.calls()) {
        EXPECT_EQ(call.text, u"Из выбранного подразделения реализация невозможна !"_s);
        EXPECT_EQ(call.kind, Kind::Error);
    }
    // The Sale refusal has a Yes button and the Transfer refusal an Ok button.
    EXPECT_EQ(dialogs_.calls()[0].buttons, Buttons::Yes);
    EXPECT_EQ(dialogs_.calls()[1].buttons, Buttons::Ok);
    EXPECT_FALSE(reg().documentShown());

    // Adding without a mode is refused.
    dialogs_.clearCalls();
    // Neither putCurrentRow nor putAllRows adds lines before a mode is chosen; each shows the same
    // information message.
    reg().putCurrentRow();
    reg().putAllRows();
    ASSERT_EQ(dialogs_.calls().size(), 2u);
    EXPECT_EQ(dialogs_.calls()[0].text,
              u"Сначала нужно выбрать необходимую операцию \"Реализация\", \"Передача\" или \"Прайс лист\" "
              u"(см.вверху экрана)"_s);
    EXPECT_EQ(dialogs_.calls()[0].kind, Kind::Information);
    EXPECT_EQ(lines().recordCount(), 0);

    // The price list is allowed even from the sales department.
    reg().startPriceList();
    EXPECT_TRUE(reg().documentShown());
    EXPECT_EQ(reg().LabelDocTitle->text(), u" Формирование прайс-листа"_s);
    EXPECT_TRUE(reg().targetDepartmentBox->isHidden());
    EXPECT_EQ(reg().documentsButton->menu(), reg().priceListMenu);
    EXPECT_EQ(reg().DateDoc->date(), QDate::currentDate());
    // A new document starts with today's date and number 0.
    EXPECT_EQ(reg().EditNoDoc->text(), u"0"_s);
    reg().putCurrentRow();
    EXPECT_EQ(lines().recordCount(), 1);
    // After adding, the line grid's cursor sits on the KolVo column, ready for the quantity.
    EXPECT_EQ(reg().linesGrid->currentColumn(), reg().linesGrid->columnOf(u"KolVo"_s));

    // Another department, another mode: the lines stay.
    open(store_);
    EXPECT_TRUE(reg().documentShown());
    reg().DateDoc->setDate(QDate(2024, 1, 1));
    reg().startSale();
    EXPECT_EQ(reg().LabelDocTitle->text(), u" Реализация товара"_s);
    EXPECT_EQ(reg().documentsButton->menu(), reg().documentMenu);
    // Starting a mode resets the date to today, even though the document and its lines stay.
    EXPECT_EQ(reg().DateDoc->date(), QDate::currentDate());
    addLine(car, "1");
    EXPECT_EQ(lines().recordCount(), 2);
    EXPECT_EQ(lines().value(u"KolVo"_s).toMoney(), money("1"));
    // Summa is quantity times price: 1 × 100.
    EXPECT_EQ(lines().value(u"Summa"_s).toMoney(), money("100"));

    // "Удалить" asks; "Закрыть" discards the document.
    dialogs_.queueAnswer(Answer::No, u"Удалить?"_s);
    reg().deleteLine();
    EXPECT_EQ(lines().recordCount(), 2);
    dialogs_.queueAnswer(Answer::Yes, u"Удалить?"_s);
    reg().deleteLine();
    EXPECT_EQ(lines().recordCount(), 1);
    // closeDocument drops the lines without posting, so the car still has 5.
    reg().closeDocument();
    EXPECT_EQ(lines().recordCount(), 0);
    EXPECT_FALSE(reg().documentShown());
    EXPECT_EQ(quantity(car), money("5"));

    // The menu items are on and "Документы" is passed on.
    for (QAction *item :
         {reg().saleAction, reg().transferAction, reg().priceListAction, reg().documentsAction})
        EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(reg().putOneButton->isEnabled());
    EXPECT_TRUE(reg().putAllButton->isEnabled());
    // The Documents action only emits documentsRequested; opening anything is left to whoever is
    // connected.
    QSignalSpy documents(&reg(), &TFBazaMat::documentsRequested);
    reg().documentsAction->trigger();
    EXPECT_EQ(documents.count(), 1);
}

TEST_P(RealDocFixture, AllFilteredRowsGoInTheirSortOrderAndTheCursorReturnsToTheFirst) {
    add(store_, {u"Бампер"_s, "1", "10", 2});
    add(store_, {u"Фара"_s, "1", "30", 1});
    add(store_, {u"Капот"_s, "1", "20", 1});
    add(store_, {u"Крыло"_s, "1", "40", 1, u"Ниссан"_s});
    add(shop_, {u"Руль"_s, "1", "50", 1});
    open(store_);
    // The maker and group choice keeps Фара and Капот. It drops Бампер for its group and Крыло for
    // its maker; Руль is in another department.
    reg().setChoices({u"Тойота"_s, {}, 1});
    reg().refilter();
    ASSERT_TRUE(reg().goodsGrid->sortOnColumn(reg().goodsGrid->columnOf(u"Name"_s)));
    // The cursor is put on the last row to show that putAllRows brings it back to the first.
    goods().last();
    reg().startTransfer();
    QSignalSpy redraws(&dm().DSMat, &DataSource::dataChanged);
    reg().putAllRows();
    QStringList names;
    for (int row = 0; row < lines().recordCount(); ++row)
        names << lines().valueAt(row, lines().fieldIndex(u"Name"_s)).toString();
    // Lines follow the grid's name sort, not insertion order.
    EXPECT_EQ(names, (QStringList{u"Капот"_s, u"Фара"_s}));
    EXPECT_EQ(lines().valueAt(0, lines().fieldIndex(u"Price"_s)).toMoney(), money("20"));
    // Lines added in bulk start with an empty quantity, while the price is the goods price.
    EXPECT_EQ(lines().valueAt(0, lines().fieldIndex(u"KolVo"_s)).toMoney(), Money());
    EXPECT_EQ(lines().valueAt(0, lines().fieldIndex(u"NewMarka"_s)).toString(), u"Камри"_s);
    EXPECT_EQ(goods().currentRow(), 0);
    // One dataChanged for the whole batch, not one per row.
    EXPECT_EQ(redraws.count(), 1) << "the goods grid is told once, at the end";
}

TEST_P(RealDocFixture, TheCertificateItemFollowsTheCurrentLineAndStartsTheEditorWithIt) {
    const std::int64_t car = add(store_, {u"Автомобиль"_s, "1", "450000"});
    open(store_);
    std::vector<VehicleDetails> started;
    TFBazaMat::Windows windows;
    // The callback stands in for the certificate window and records what it is started with.
    windows.certificate = [&](const VehicleDetails &d) {
        started.push_back(d);
    };
    reg().setWindows(windows);
    reg().startSale();

    // An empty document: nothing between the parts, empty vehicle, no price.
    reg().onDocumentMenuAboutToShow();
    EXPECT_EQ(reg().NSchet->text(), u"Выписать справку счет... на ( - )"_s);
    reg().NSchet->trigger();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(started[0].vin.isEmpty());
    EXPECT_EQ(started[0].price, Money());

    addLine(car, "1", "440000");
    reg().DateDoc->setDate(QDate(2025, 4, 5));
    reg().onDocumentMenuAboutToShow();
    EXPECT_EQ(reg().NSchet->text(), u"Выписать справку счет... на ( Камри-Автомобиль )"_s);
    reg().NSchet->trigger();
    ASSERT_EQ(started.size(), 2u);
    const VehicleDetails &d = started[1];
    EXPECT_EQ(d.date, QDate(2025, 4, 5));
    EXPECT_EQ(d.make, u"Камри"_s);
    EXPECT_EQ(d.engineNo, u"Д-1"_s);
    EXPECT_EQ(d.chassisNo, u"Ш-2"_s);
    EXPECT_EQ(d.bodyNo, u"К-3"_s);
    EXPECT_EQ(d.frameNo, u"Р-4"_s);
    EXPECT_EQ(d.year, u"2010"_s);
    EXPECT_EQ(d.vin, u"XTA21099012345678"_s);
    // The price is the line's 440000, not the goods row's 450000, and the date is the document's.
    EXPECT_EQ(d.price, money("440000"));
    EXPECT_EQ(d.maker, u"Тойота"_s);
    EXPECT_EQ(lines().recordCount(), 1) << "the document is left as it is";

    // The print-outs get the number and date boxes' texts.
    reg().EditNoDoc->setText(u"17"_s);
    QSignalSpy naklad(&reg(), &TFBazaMat::nakladRequested);
    QSignalSpy check(&reg(), &TFBazaMat::copyCheckRequested);
    QSignalSpy price(&reg(), &TFBazaMat::priceListRequested);
    reg().NNaklad->trigger();
    reg().NCheck->trigger();
    reg().NPrice->trigger();
    ASSERT_EQ(naklad.count(), 1);
    EXPECT_EQ(naklad.at(0).at(0).toString(), u"17"_s);
    // The date is passed as text in day.month.year form.
    EXPECT_EQ(naklad.at(0).at(1).toString(), u"05.04.2025"_s);
    EXPECT_EQ(check.count(), 1);
    ASSERT_EQ(price.count(), 1);
    EXPECT_EQ(price.at(0).at(0).toString(), u"05.04.2025"_s);
}

TEST_P(RealDocFixture, TypedQuantitiesAndPricesThatAreNoNumbersAreRefused) {
    const std::int64_t car = add(store_, {u"Автомобиль"_s, "5"});
    open(store_);
    reg().startSale();
    addLine(car, "2");
    // Three refusals: letters, an exponent beyond any Money, and a twenty-digit integer; each must
    // throw for both fields.
    for (const QString &typed : {u"два"_s, u"1e400"_s, u"99999999999999999999"_s}) {
        lines().edit();
        EXPECT_THROW(lines().setValue(u"KolVo"_s, Value(typed)), DataSetError) << typed.toStdString();
        EXPECT_THROW(lines().setValue(u"Price"_s, Value(typed)), DataSetError) << typed.toStdString();
        // cancel drops the edit, so the line keeps its earlier quantity 2 and price 100.
        lines().cancel();
    }
    EXPECT_EQ(lines().value(u"KolVo"_s).toMoney(), money("2"));
    EXPECT_EQ(lines().value(u"Price"_s).toMoney(), money("100"));
}

// The document tests run on both engines.
INSTANTIATE_TEST_SUITE_P(Engines, RealDocFixture, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

} // namespace
} // namespace mv
