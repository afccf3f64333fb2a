// The warehouse print-outs with the preview replaced: the goods lists of the
// sales and of a department's stock, and the waybill, the receipt copy and
// the price list of the document lines. Each is read back line by line from
// the prepared pages.

#include "support/OpenDataModule.h"
#include "support/ScriptedDialogService.h"
#include "support/TestValues.h"

#include "goods/SPOSklad.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/TemplateFile.h"
#include "platform/ui/DateBox.h"
#include "printing/DefaultTemplates.h"
#include "printing/Reports.h"
#include "printing/WarehouseReports.h"
#include "tool/TemplateCommands.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::money;

using test::Engine;

// Department ids used by the goods rows. Sales is written into Config as the sales department in
// SetUp; Store is another department whose stock is listed.
constexpr int Sales = 3;
constexpr int Store = 1;

// The printed lines of a report: the texts of each band printing, in the
// order they were printed, joined by "|" (empty texts left out).
QStringList printedLines(const report::PreparedReport &prepared) {
    // Joins the texts of one band printing into a single line; non-text items and empty texts are
    // skipped without ending the line.
    QStringList lines;
    for (const report::PreparedPage &page : prepared.pages) {
        // Reset for each page so that the first text of a page always starts a line. The value -2
        // matches no band or run, and the isEmpty test covers the very first line. For example,
        // texts A and B in band 0 run 0, then C in band 1, give the lines A|B and C.
        int band = -2, run = -2;
        for (const report::PreparedItem &item : page.items) {
            if (item.kind != report::ObjectKind::Text || item.text.isEmpty())
                continue;
            if (item.band != band || item.bandRun != run || lines.isEmpty()) {
                lines << item.text;
                band = item.band;
                run = item.bandRun;
            } else {
                lines.back() += u'|' + item.text;
            }
        }
    }
    return lines;
}

// Runs each test against both database engines. SetUp installs the default templates, fixes
// today's date, and writes the firm, the sales department and two goods groups.
class WarehouseReports : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        data_ = std::make_unique<test::OpenDataModule>(GetParam());
        // The reports read their layouts from the template files installed here in the data
        // folder.
        installDefaultTemplates(dm().DataDir());
        dialogs_.setAcknowledgeSingleButtonBoxes(true);
        reports_ = std::make_unique<TFReports>(dialogs_, dm());
        // The preview is replaced: the report's address is kept and its prepared pages are stored
        // for printed().
        reports_->setPresenter([this](const report::Report &report) {
            shown_.push_back(&report);
            prepared_ = report.prepare();
        });
        // Fixes the date the stock list prints in its heading, 14.05.2026.
        reports_->setToday(QDate(2026, 5, 14));

        db().execute(u"UPDATE Config SET PodrazdReal=:P"_s, {{u"P"_s, Value(Sales)}});
        db().execute(u"UPDATE Firm SET Name=:N, INN=:I, TEL=:T, RS=:R, Adress=:A"_s,
                     {{u"N"_s, Value(u"ООО \"Лорвена\""_s)},
                      {u"I"_s, Value(u"7701234567"_s)},
                      {u"T"_s, Value(u"55-12-40"_s)},
                      {u"R"_s, Value(u"40702810900000001234"_s)},
                      {u"A"_s, Value(u"г. Тверь, ул. Заводская, 7"_s)}});
        for (const auto &[id, name] : {std::pair{1, u"Двигатели"_s}, std::pair{2, u"Кузова"_s}})
            db().insertRow(u"SprGroup"_s, {{u"IDGroup"_s, Value(id)}, {u"NameGroup"_s, Value(name)}});
        // The rows above were written with SQL, so these data sets are refreshed to see the new
        // config, firm and groups.
        for (DataSet *ds : {&dm().ADOTConfig, &dm().ADOTFirm, &dm().ADOTSprGroup})
            ds->refresh();
    }
    void TearDown() override {
        // The reports object is destroyed before the dialog script is checked.
        reports_.reset();
        dialogs_.expectAllConsumed();
    }
    TDMA &dm() { return data_->dm(); }
    Database &db() { return data_->db(); }

    // Inserts one goods row with fixed vehicle details and returns the ID the database assigned to
    // it. Quantity and price are given as decimal text and parsed by money().
    std::int64_t addGoods(int department, int group, const QString &name, const char *kolvo,
                          const char *price, const QDateTime &date = QDateTime(QDate(2026, 5, 10), QTime())) {
        const ResultSet row =
            db().insertRow(u"Mat"_s, {{u"IDPodrazd"_s, Value(department)},
                                      {u"IDGroup"_s, Value(group)},
                                      {u"Name"_s, Value(name)},
                                      {u"EdIzm"_s, Value(u"шт"_s)},
                                      {u"KolVo"_s, Value(money(kolvo))},
                                      {u"Price"_s, Value(money(price))},
                                      {u"DateDoc"_s, Value(DateTime(date.date(), date.time()))},
                                      {u"Proizved"_s, Value(u"Гродно"_s)},
                                      {u"MarkaAuto"_s, Value(u"МАЗ"_s)},
                                      {u"NoDvig"_s, Value(u"Д-245"_s)},
                                      {u"NoKuzov"_s, Value(u"К12"_s)},
                                      {u"Rama"_s, Value(u"Р7"_s)},
                                      {u"YearCreate"_s, Value(u"2019"_s)},
                                      {u"Position"_s, Value(u"А3"_s)}});
        // The ID is read from the first returned row at the ID column's index.
        return row.rows.at(0).at(static_cast<std::size_t>(row.columnIndex(u"ID"_s))).toInt();
    }

    // A document line taken from a goods row, as the register adds it.
    void addLine(std::int64_t goodsId, int group, const QString &name, const char *kolvo, const char *price) {
        // MemRealDoc holds the document's lines. ID ties each line to its goods row, and the
        // line's own price may differ from the goods price, which the waybill and price list tests
        // rely on.
        DataSet &lines = dm().MemRealDoc;
        lines.append();
        lines.setValue(u"ID"_s, Value(goodsId));
        lines.setValue(u"IDGroup"_s, Value(group));
        lines.setValue(u"Name"_s, Value(name));
        lines.setValue(u"EdIzm"_s, Value(u"шт"_s));
        lines.setValue(u"Proizved"_s, Value(u"Гродно"_s));
        lines.setValue(u"KolVo"_s, Value(money(kolvo)));
        lines.setValue(u"Price"_s, Value(money(price)));
        lines.post();
    }

    QStringList printed() const { return printedLines(prepared_); }

    ScriptedDialogService dialogs_;
    std::unique_ptr<test::OpenDataModule> data_;
    std::unique_ptr<TFReports> reports_;
    std::vector<const report::Report *> shown_;
    report::PreparedReport prepared_;
};

// Column headings shared by the sales, stock, waybill and receipt-copy lists.
const QString Heads = u"№ п/п|Наименование|Ед.изм.|Кол-во|Цена|Сумма"_s;

TEST_P(WarehouseReports, SalesListStartsAGroupWhereverTheGroupChangesAndTotalsPriceTimesQuantity) {
    addGoods(Sales, 1, u"Двигатель Д-245"_s, "2", "1000.50", QDateTime(QDate(2026, 5, 1), QTime()));
    addGoods(Sales, 2, u"Кабина"_s, "1", "250", QDateTime(QDate(2026, 5, 3), QTime()));
    // Sold on the last day, late in the afternoon.
    addGoods(Sales, 1, u"Стартер"_s, "3", "10.10", QDateTime(QDate(2026, 5, 31), QTime(17, 45)));
    // Outside the period, or not a sale.
    addGoods(Sales, 1, u"Генератор"_s, "1", "99", QDateTime(QDate(2026, 4, 30), QTime(23, 0)));
    addGoods(Sales, 1, u"Генератор"_s, "1", "99", QDateTime(QDate(2026, 6, 1), QTime()));
    addGoods(Store, 1, u"Насос"_s, "5", "20", QDateTime(QDate(2026, 5, 5), QTime()));

    // The period is passed both as dates, which select the rows, and as texts, which only print in
    // the heading. The sale at 17:45 on 31 May still counts, so the end date covers its whole day.
    reports_->PrintReal(QDate(2026, 5, 1), QDate(2026, 5, 31), u"01.05.2026"_s, u"31.05.2026"_s);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], &reports_->RReal);
    // The report is loaded from the installed Real.rkt file.
    EXPECT_EQ(QFileInfo(reports_->RReal.fileName()).fileName(), u"Real.rkt"_s);
    const QStringList expected = {
        u"Отчет по реализации(продаже)|за период с 01.05.2026 по 31.05.2026|Продавец: ООО \"Лорвена\""_s,
        Heads,
        u"Двигатели"_s,
        u"1|Двигатель Д-245|шт|2,00|1000,50|2001,00"_s,
        u"Итого по группе Двигатели|2001,00"_s,
        u"Кузова"_s,
        u"2|Кабина|шт|1,00|250,00|250,00"_s,
        u"Итого по группе Кузова|250,00"_s,
        u"Двигатели"_s,
        u"3|Стартер|шт|3,00|10,10|30,30"_s,
        u"Итого по группе Двигатели|30,30"_s,
        u"Всего наименований 3 на сумму:|2281,30"_s,
    };
    EXPECT_EQ(printed(), expected) << printed().join(u'\n').toStdString();
    EXPECT_TRUE(dialogs_.messages().isEmpty());
}

TEST_P(WarehouseReports, SalesListOfAPeriodEndingBeforeItStartsIsEmptyWithTotalsOfNought) {
    addGoods(Sales, 1, u"Стартер"_s, "3", "10.10");
    // With the start after the end, nothing is selected, yet the report still prints: a heading
    // line, and a total of 0 items and 0,00.
    reports_->PrintReal(QDate(2026, 5, 31), QDate(2026, 5, 1), u"31.05.2026"_s, u"01.05.2026"_s);
    ASSERT_EQ(shown_.size(), 1u);
    const QStringList lines = printed();
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.back(), u"Всего наименований 0 на сумму:|0,00"_s);
}

TEST_P(WarehouseReports, SalesListIsRefusedWithoutASalesDepartmentOrADate) {
    // The first call lacks the start date and the second lacks the sales department. Each is
    // refused with its own message, and nothing is shown.
    reports_->PrintReal(QDate(), QDate(2026, 5, 1), QString(), u"01.05.2026"_s);
    db().execute(u"UPDATE Config SET PodrazdReal=NULL"_s);
    // Config is refreshed so the data set sees the NULL written by SQL.
    dm().ADOTConfig.refresh();
    reports_->PrintReal(QDate(2026, 5, 1), QDate(2026, 5, 31), u"01.05.2026"_s, u"31.05.2026"_s);
    EXPECT_TRUE(shown_.empty());
    const QStringList messages = dialogs_.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(u"обе даты"_s)) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains(u"подразделение для реализации"_s)) << messages[1].toStdString();
}

TEST_P(WarehouseReports, StockListHoldsThePositiveQuantitiesOfTheDepartment) {
    addGoods(Store, 2, u"Кабина"_s, "1", "250");
    addGoods(Store, 2, u"Крыло"_s, "0", "40");
    addGoods(Store, 1, u"Стартер"_s, "-1", "10");
    addGoods(Store, 1, u"Насос"_s, "0.5", "20.10");
    addGoods(Sales, 1, u"Генератор"_s, "4", "99");

    // Only the Store department's rows with a quantity above zero print; the zero and negative
    // rows and the sales row are left out. Half a unit at 20.10 gives 10.05, so the total is
    // 250.00 + 10.05 = 260.05.
    reports_->PrintVedMat(Store, u"Склад №1"_s, u"Иванов И.И."_s);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], &reports_->RVedMat);
    const QStringList expected = {
        u"Организация: ООО \"Лорвена\"|Ведомость наличия товаров на 14.05.2026|Склад №1|"
        u"Ответственное лицо: Иванов И.И."_s,
        Heads,
        u"Кузова"_s,
        u"1|Кабина|шт|1,00|250,00|250,00"_s,
        u"Итого по группе Кузова|250,00"_s,
        u"Двигатели"_s,
        u"2|Насос|шт|0,50|20,10|10,05"_s,
        u"Итого по группе Двигатели|10,05"_s,
        u"Всего наименований 2 на сумму:|260,05"_s,
    };
    EXPECT_EQ(printed(), expected) << printed().join(u'\n').toStdString();
}

TEST_P(WarehouseReports, WaybillAndReceiptCopyPrintTheLinesWithTheirOwnSums) {
    const std::int64_t engine = addGoods(Store, 1, u"Двигатель"_s, "3", "1000");
    const std::int64_t cabin = addGoods(Store, 2, u"Кабина"_s, "1", "250");
    // The goods rows are refreshed into ADOTMat before the lines that refer to them are added.
    dm().ADOTMat.refresh();
    addLine(engine, 1, u"Двигатель Д-245"_s, "2", "1200.40");
    addLine(cabin, 2, u"Кабина"_s, "0.5", "250.25");

    // The line prices print, not the goods prices of 1000 and 250. 2 × 1200.40 = 2400.80, and 0.5
    // × 250.25 = 125.125, shown as 125,12. The total 2400.80 + 125.125 = 2525.925 prints as
    // 2525,92.
    reports_->PrintNaklad(u"17"_s, u"14.05.2026"_s);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], &reports_->RNaklad);
    const QString rows[] = {u"1|Двигатель Д-245|шт|2,00|1200,40|2400,80"_s,
                            u"2|Кабина|шт|0,50|250,25|125,12"_s};
    // The line's own sum (125,125) printed with two places, halves to even.
    const QStringList waybill = {
        u"Накладная № 17 от 14.05.2026|Продавец:|ООО \"Лорвена\"|ИНН:|7701234567|Р/Счет|40702810900000001234|"
        u"Адрес|г. Тверь, ул. Заводская, 7|Тел|55-12-40"_s,
        Heads,
        rows[0],
        rows[1],
        u"Всего наименований 2 на сумму:|2525,92|Принял _______________|Выдал _______________"_s,
    };
    EXPECT_EQ(printed(), waybill) << printed().join(u'\n').toStdString();

    // The receipt copy prints the same rows as the waybill, under its own heading and with its own
    // signature lines.
    reports_->PrintCopyCheck(u"17"_s, u"14.05.2026"_s);
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(shown_[1], &reports_->RCopyCheck);
    const QStringList copy = {
        u"Копия чека № 17 от 14.05.2026|Продавец:|ООО \"Лорвена\""_s,
        Heads,
        rows[0],
        rows[1],
        u"Всего наименований 2 на сумму:|2525,92|Продавец: _________________________|М.П."_s,
    };
    EXPECT_EQ(printed(), copy) << printed().join(u'\n').toStdString();
    // The copy is ruled: each of the six cells of a row has its frame.
    const auto framesOfRow = [this](const QString &name) {
        const std::vector<report::PreparedItem> &items = prepared_.pages[0].items;
        const auto it = std::find_if(items.begin(), items.end(),
                                     [&](const report::PreparedItem &i) { return i.text == name; });
        return it == items.end() ? -1 : int(std::count_if(items.begin(), items.end(), [&](const auto &i) {
            return i.band == it->band && i.bandRun == it->bandRun && i.frame.any();
        }));
    };
    EXPECT_EQ(framesOfRow(u"Кабина"_s), 6);
    // The organisation's other details are handed over although not printed.
    EXPECT_EQ(reports_->RCopyCheck.variable(u"INN"_s), Value(u"7701234567"_s));
    // Printing leaves the document's lines in place.
    EXPECT_EQ(dm().MemRealDoc.recordCount(), 2);
}

TEST_P(WarehouseReports, PriceListGroupsTheLinesAndWritesPricesWithThousands) {
    const std::int64_t truck = addGoods(Store, 1, u"Тягач"_s, "1", "3250000");
    const std::int64_t cabin = addGoods(Store, 2, u"Кабина"_s, "1", "250");
    dm().ADOTMat.refresh();
    addLine(truck, 1, u"Тягач"_s, "1", "3250000.5");
    addLine(cabin, 2, u"Кабина"_s, "1", "250");
    addLine(truck, 1, u"Тягач"_s, "1", "1000");

    // The lines' prices print with spaces between thousands, so 3250000.5 becomes 3 250 000,50.
    // The groups 1, 2, 1 again give three group headings, one per change.
    reports_->PrintPrice(u"14.05.2026"_s);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], &reports_->RPrice);
    // The vehicle details of the Тягач goods row; the price column is appended per line.
    const QString row = u"Гродно|МАЗ|Тягач|Д-245|К12Р7|2019|А3|"_s;
    const QStringList expected = {
        u"ПРАЙС ЛИСТ на 14.05.2026|ООО \"Лорвена\"|г. Тверь, ул. Заводская, 7 тел.55-12-40"_s,
        u"Производитель|Марка|Наименование|Двигатель|Кузов|Рама|Год выпуска|Поз|иция|Цена"_s,
        u"Двигатели"_s,
        row + u"3 250 000,50"_s,
        u"Кузова"_s,
        u"Гродно|МАЗ|Кабина|Д-245|К12Р7|2019|А3|250,00"_s,
        u"Двигатели"_s,
        row + u"1 000,00"_s,
    };
    EXPECT_EQ(printed(), expected) << printed().join(u'\n').toStdString();

    // An empty document prints the heading alone.
    dm().MemRealDoc.emptyTable();
    reports_->PrintPrice(u"14.05.2026"_s);
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(printed(), QStringList{expected.front()});
}

// Both printers take a number and a date, so one loop checks each. With MemRealDoc empty, each
// shows an error message and no report.
TEST_P(WarehouseReports, AnEmptyDocumentIsRefusedForTheWaybillAndTheReceiptCopy) {
    using Print = void (TFReports::*)(const QString &, const QString &);
    for (const Print print : {&TFReports::PrintNaklad, &TFReports::PrintCopyCheck}) {
        // Clearing the recorded calls lets the single-message checks hold for the second printer
        // too.
        dialogs_.clearCalls();
        ((*reports_).*print)(u"1"_s, u"14.05.2026"_s);
        EXPECT_TRUE(shown_.empty());
        ASSERT_EQ(dialogs_.messages().size(), 1);
        EXPECT_TRUE(dialogs_.messages().front().contains(u"В документе отсутвует номенклатура"_s));
        EXPECT_EQ(dialogs_.calls().front().kind, DialogService::Kind::Error);
    }
}

// Names each instance after its engine label.
INSTANTIATE_TEST_SUITE_P(Engines, WarehouseReports, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

// The layouts ship as template files: each is in the data folder's set
// under a title of its own, the file is what prints, and the program's own
// layout stands in for a missing one.
class WarehouseTemplates : public WarehouseReports {};

TEST_P(WarehouseTemplates, TheInstalledFileIsReadAndTheBuiltInLayoutReplacesAMissingOne) {
    const WarehouseReport all[] = {WarehouseReport::Real, WarehouseReport::VedMat, WarehouseReport::Naklad,
                                   WarehouseReport::CopyCheck, WarehouseReport::Price};
    const std::vector<DefaultTemplateFile> files = defaultTemplateFiles();
    QStringList titles;
    for (const DefaultTemplateFile &file : files)
        titles << file.layout.title;
    // Each warehouse report's file must be among the default template files, under a title no
    // other file uses, and must have been installed in the data folder by SetUp.
    for (const WarehouseReport which : all) {
        const QString name = warehouseTemplateFile(which);
        const auto it = std::find_if(files.begin(), files.end(),
                                     [&](const DefaultTemplateFile &f) { return f.fileName == name; });
        ASSERT_NE(it, files.end()) << name.toStdString();
        EXPECT_EQ(titles.count(it->layout.title), 1) << name.toStdString();
        EXPECT_TRUE(QFile::exists(QDir(dm().DataDir()).filePath(name))) << name.toStdString();
    }

    // The user changed the installed file's title line.
    const QString path = QDir(dm().DataDir()).filePath(u"Real.rkt"_s);
    // The built-in layout is edited and written over the installed file. The first object of its
    // first band is the title text that printing reads back.
    report::ReportTemplate edited = warehouseTemplate(WarehouseReport::Real);
    edited.pages[0].bands[0].objects[0].text = u"Продажи за месяц"_s;
    report::writeTemplateFile(edited, path);
    reports_->PrintReal(QDate(2026, 5, 1), QDate(2026, 5, 31), u"01.05.2026"_s, u"31.05.2026"_s);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_TRUE(printed().front().startsWith(u"Продажи за месяц|"_s)) << printed().front().toStdString();

    // With the file removed, PrintReal falls back to the built-in layout and prints its original
    // title.
    ASSERT_TRUE(QFile::remove(path));
    reports_->PrintReal(QDate(2026, 5, 1), QDate(2026, 5, 31), u"01.05.2026"_s, u"31.05.2026"_s);
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_TRUE(printed().front().startsWith(u"Отчет по реализации(продаже)|"_s));
}

// Runs on the SQLCipher engine only.
INSTANTIATE_TEST_SUITE_P(Embedded, WarehouseTemplates, ::testing::Values(Engine::SQLCipher),
                         [](const auto &info) { return test::engineLabel(info.param); });

// "Выходные документы" of the warehouse.
class SPOSkladWindow : public WarehouseReports {
protected:
    // The window is built after the base SetUp, since it takes the reports object, and is
    // destroyed before the base TearDown resets that object.
    void SetUp() override {
        WarehouseReports::SetUp();
        window_ = std::make_unique<TFSPOSklad>(dialogs_, dm(), *reports_);
    }
    void TearDown() override {
        window_.reset();
        WarehouseReports::TearDown();
    }
    std::unique_ptr<TFSPOSklad> window_;
};

TEST_P(SPOSkladWindow, NothingIsChosenAtFirstAndThePeriodIsOpenForTheSalesOnly) {
    TFSPOSklad &w = *window_;
    w.show();
    EXPECT_EQ(w.windowTitle(), u"Выходные документы"_s);
    EXPECT_EQ(w.RadioReal->text(), u"Реализация"_s);
    EXPECT_EQ(w.RadioVedMat->text(), u"Ведомость наличия товаров на складе"_s);
    // No report is chosen at first, so the period boxes are disabled and the document button does
    // nothing. Choosing Реализация enables the boxes, and choosing the stock list disables them
    // again.
    EXPECT_EQ(w.itemIndex(), -1);
    EXPECT_FALSE(w.periodStart->isEnabled() || w.periodEnd->isEnabled());

    // "Документ" with nothing chosen does nothing.
    w.documentButton->click();
    EXPECT_TRUE(shown_.empty());
    EXPECT_TRUE(dialogs_.messages().isEmpty());

    w.RadioReal->click();
    EXPECT_TRUE(w.periodStart->isEnabled() && w.periodEnd->isEnabled());
    w.RadioVedMat->click();
    EXPECT_FALSE(w.periodStart->isEnabled() || w.periodEnd->isEnabled());

    // Escape closes the window.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape sent to the window hides it.
    QApplication::sendEvent(&w, &escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_P(SPOSkladWindow, DocumentPrintsTheChosenListForThePeriodOrTheRegistersDepartment) {
    TFSPOSklad &w = *window_;
    addGoods(Sales, 1, u"Стартер"_s, "3", "10.10", QDateTime(QDate(2026, 5, 31), QTime(12, 0)));
    addGoods(Store, 2, u"Кабина"_s, "1", "250");
    // A new department with a responsible person. The Store goods are moved to it, and the
    // register is positioned on its record, from which the stock list takes the department name
    // and the person.
    const ResultSet store = db().insertRow(
        u"SprPodrazd"_s, {{u"NamePodrazd"_s, Value(u"Склад №1"_s)}, {u"OtvFace"_s, Value(u"Иванов И.И."_s)}});
    const int storeId = static_cast<int>(
        store.rows.at(0).at(static_cast<std::size_t>(store.columnIndex(u"IDPodrazd"_s))).toInt());
    db().execute(u"UPDATE Mat SET IDPodrazd=:S WHERE IDPodrazd=:O"_s,
                 {{u"S"_s, Value(storeId)}, {u"O"_s, Value(Store)}});
    dm().ADOTSprPodrazd.refresh();
    ASSERT_TRUE(dm().ADOTSprPodrazd.locate(u"IDPodrazd"_s, {Value(storeId)}));

    // The sales list takes its dates from the boxes: variables S and PO hold the boxes' displayed
    // texts, and the noon sale on 31 May falls inside the period.
    w.setItemIndex(TFSPOSklad::Real);
    w.periodStart->setDate(QDate(2026, 5, 1));
    w.periodEnd->setDate(QDate(2026, 5, 31));
    w.documentButton->click();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], &reports_->RReal);
    EXPECT_EQ(reports_->RReal.variable(u"S"_s), Value(w.periodStart->text()));
    EXPECT_EQ(reports_->RReal.variable(u"PO"_s), Value(w.periodEnd->text()));
    EXPECT_TRUE(printed().join(u'\n').contains(u"Стартер"_s));

    // The stock list ignores the period and prints the moved Кабина row but not the sales row.
    w.setItemIndex(TFSPOSklad::VedMat);
    w.documentButton->click();
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(shown_[1], &reports_->RVedMat);
    EXPECT_EQ(reports_->RVedMat.variable(u"Podrazd"_s), Value(u"Склад №1"_s));
    EXPECT_EQ(reports_->RVedMat.variable(u"OtvFace"_s), Value(u"Иванов И.И."_s));
    const QString list = printed().join(u'\n');
    EXPECT_TRUE(list.contains(u"Кабина"_s) && !list.contains(u"Стартер"_s)) << list.toStdString();
}

// The window tests run on the SQLCipher engine only.
INSTANTIATE_TEST_SUITE_P(Embedded, SPOSkladWindow, ::testing::Values(Engine::SQLCipher),
                         [](const auto &info) { return test::engineLabel(info.param); });

} // namespace
} // namespace mv
