/*
 * Tests the settings dialog at three levels: pure rules (which templates go into the list, which
 * export-layout rows name no column, where the calibration crosses land), then the dialog inside a
 * full program started on a fresh database in a temporary program folder, and finally the
 * settings-row handling on both database engines plus a run with no database at all. The
 * program-level tests cover how closing writes the Config row and the next showing reads it back,
 * editing, saving and reading expfile.cgf, the colour choice, grid-layout resets that end the
 * program, and opening the report designer on template files. Questions and messages are answered
 * by a scripted dialog service, and the fixtures check in TearDown that every queued answer was
 * consumed.
 */
#include "shell/Options.h"

#include "database/DMAuto.h"
#include "documents/Baza.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/TemplateFile.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/values/Cp1251.h"
#include "printing/DefaultTemplates.h"
#include "printing/Reports.h"
#include "shell/OptionsRules.h"
#include "shell/Startup.h"
#include "shell/ZastavU.h"
#include "support/ModalDialogs.h"
#include "support/OpenDataModule.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogService.h"
#include "support/TestDatabases.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// The question a grid reset asks before the program ends; tests queue their answer against this
// exact text.
const QString RestartMessage = u"Необходимо перезагрузить программу !"_s;

// A file that cannot be opened reads as an empty array, so a missing file and an empty one look
// the same to the tests.
QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates any earlier content; if the open fails, the assertion fails the test and returns
// before anything is written.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Builds layout rows from pairs of UTF-16 literals, the first being the row's code and the second
// its value.
std::vector<ExportLayoutRow>
rowsOf(std::initializer_list<std::pair<const char16_t *, const char16_t *>> rows) {
    std::vector<ExportLayoutRow> out;
    for (const auto &[code, value] : rows)
        out.push_back({QString::fromUtf16(code), QString::fromUtf16(value)});
    return out;
}

// ---------------------------------------------------------------- rules

TEST(OptionsRules, OtherTemplatesLeaveOutThoseWithTheirOwnButton) {
    report::ReportTemplate titled;
    titled.title = u"Прайс-лист"_s;
    // doverUL.rkt and SCHET.RKT are dropped because they have their own buttons, Price.rkt and
    // price.rkt collapse into one entry that keeps the first spelling, and Untitled.rkt has no
    // title so its file name stands in, which leaves two entries.
    const std::vector<DefaultTemplateFile> files{
        {u"doverUL.rkt"_s, titled}, // has its button, whatever the case of its name
        {u"SCHET.RKT"_s, titled},   {u"Price.rkt"_s, titled}, {u"price.rkt"_s, titled}, // the same file twice
        {u"Untitled.rkt"_s, {}},
    };
    const std::vector<OtherTemplate> others = otherTemplates(files);
    ASSERT_EQ(others.size(), 2u);
    EXPECT_EQ(others[0].fileName, u"Price.rkt"_s);
    EXPECT_EQ(others[0].title, u"Прайс-лист"_s);
    EXPECT_EQ(others[1].title, u"Untitled.rkt"_s);
    // Every shipped template is reachable: by its own button or in the list.
    const std::vector<OtherTemplate> shipped = otherTemplates(defaultTemplateFiles());
    // The sum only matches the shipped count if no file is both listed and buttoned and none is
    // left out.
    EXPECT_EQ(shipped.size() + templateCommands().size(), defaultTemplateFiles().size());
}

TEST(OptionsRules, RowsNamingNoColumn) {
    const QStringList columns{u"KodShop"_s, u"FIOPokup"_s, u"TranzitNo"_s};
    const std::vector<ExportLayoutRow> rows = rowsOf({
        {u"/01", u"kodshop"},       // case does not matter
        {u"/02", u"*Не изменять*"}, // status: takes no column
        {u"/03", u""},              // date: takes no column
        {u"/04", u"*Не изменять*"}, // only the status and date rows may say so
        {u"/05", u"FIOPokup"},
        {u"/06", u""}, // a line without "="
        {u"+", u""},
        {u"-", u"TranzitNo"},
        {u"/07", u"NoSuchField"},
    });
    // Expected flagged rows: index 3 (a row other than status or date says do-not-change), 5 (/06
    // with no value), 6 ("+" with no value) and 8 (an unknown column); "-" naming TranzitNo
    // passes, and so does kodshop, since case does not matter.
    EXPECT_EQ(rowsNamingNoColumn(rows, columns), (std::vector<int>{3, 5, 6, 8}));
}

TEST(OptionsRules, CalibrationSheetMovesEachCrossByItsOffset) {
    // Read against the expected centres: crosses sit near 50 and 150 mm across and 80 and 190 mm
    // down, the first moves down 2.5, the second up 1.0, the third right 3.0, and the fourth down
    // 4.0 and right -2.0, which its label text states.
    const PrintOffsets offsets{2.5, -1.0, 3.0, 4.0, -2.0};
    report::Report sheet;
    sheet.setTemplate(calibrationTemplate(offsets));
    const report::PreparedReport prepared = sheet.prepare();
    ASSERT_EQ(prepared.pages.size(), 1u);
    // The cross centres: where the two long arms of a mark meet.
    std::vector<QPointF> centres;
    // Only the long arms are exactly 40 wide and 0 high, so each cross yields one centre, in the
    // order the page lists its items.
    for (const report::PreparedItem &item : prepared.pages[0].items)
        if (item.kind == report::ObjectKind::Line && item.rect.width() == 40 && item.rect.height() == 0)
            centres.push_back(item.rect.center());
    const std::vector<QPointF> expected{{50, 82.5}, {150, 79}, {53, 190}, {148, 194}};
    ASSERT_EQ(centres.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(centres[i].x(), expected[i].x(), 0.001) << i;
        EXPECT_NEAR(centres[i].y(), expected[i].y(), 0.001) << i;
    }
    QStringList texts;
    for (const report::PreparedItem &item : prepared.pages[0].items)
        if (item.kind == report::ObjectKind::Text)
            texts << item.text;
    // The labels print millimetres with a decimal comma and one digit after it.
    EXPECT_TRUE(texts.contains(u"смещение: вниз 4,0 мм, вправо -2,0 мм"_s)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(u"центр: 53,0 мм от левого края, 190,0 мм от верхнего"_s));
}

// ------------------------------------------------- the program's dialog

// The program as started on a fresh database, main window shown.
class OptionsDialog : public ::testing::Test {
protected:
    // Every test starts the full program, so the dialog is the one the main window owns.
    void SetUp() override { start(); }
    void TearDown() override {
        // A test may leave the dialog open; it is rejected first so the answer check does not run
        // against a dialog still waiting.
        if (options().isVisible())
            options().done(QDialog::Rejected);
        dialogs_.expectAllConsumed();
    }
    void start() {
        // The counter together with the process id gives every start its own instance name,
        // including the second start within the grid-reset test.
        static int counter = 0;
        Startup::Settings settings;
        settings.programDir = folder_.path();
        settings.password = [] {
            return QString::fromUtf16(test::TestPassword);
        };
        settings.splashPause = {};
        settings.instanceName =
            u"MorvalisOptionsTest-%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(++counter);
        // The previous program is destroyed before the new one is made, so two of them never exist
        // at the same time.
        startup_.reset();
        startup_ = std::make_unique<Startup>(dialogs_, settings);
        ASSERT_TRUE(startup_->create());
        ASSERT_TRUE(startup_->dataModule().isConnected());
        startup_->zastav().show();
        // Messages from start-up are dropped, so a test counts only the calls it caused itself.
        dialogs_.clearCalls();
    }
    TFOptions &options() { return startup_->options(); }
    TDMA &dm() { return startup_->dataModule(); }
    QString dataFile(const QString &name) const { return QDir(folder_.dataDir()).filePath(name); }
    // Throws instead of returning null, so a renamed control fails the test with its name instead
    // of crashing on a null pointer.
    template <typename T> T *child(const QString &name) {
        T *w = options().findChild<T *>(name);
        if (w == nullptr)
            throw std::runtime_error("no control " + name.toStdString());
        return w;
    }
    void click(const QString &button) { child<QPushButton>(button)->click(); }
    // The stored `Config` row, read past the data module.
    Value stored(const QString &field) {
        const ResultSet r = dm().ADOConnection()->query(u"SELECT "_s + field + u" FROM Config"_s);
        // A Config table without rows reads as a null value.
        return r.rows.empty() ? Value() : r.rows[0][0];
    }
    // Gives -1 when no shown row has the code.
    int rowOf(const QString &code) {
        const std::vector<ExportLayoutRow> rows = options().fieldRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].code == code)
                return static_cast<int>(i);
        return -1;
    }
    void selectRow(int row) {
        options().fieldList()->setCurrentItem(options().fieldList()->topLevelItem(row));
    }

    test::ProgramFolder folder_;
    ScriptedDialogService dialogs_;
    std::unique_ptr<Startup> startup_;
};

TEST_F(OptionsDialog, ShowingUnticksChangeAndBringsGeneralToTheFront) {
    options().show();
    EXPECT_EQ(options().windowTitle(), u"Настройки программы"_s);
    QStringList titles;
    for (int i = 0; i < options().pages()->count(); ++i)
        titles << options().pages()->tabText(i);
    EXPECT_EQ(titles, (QStringList{u"Общие"_s, u"База данных"_s, u"Настройка отчетов"_s, u"Отчетный файл"_s,
                                   u"Печать"_s}));
    // Ticking the change box enables the department choice; after reject and a new show, the box
    // is unticked, the choice disabled and the General page in front again.
    options().changeDepartmentBox()->click();
    EXPECT_TRUE(options().salesDepartmentBox()->isEnabled());
    options().pages()->setCurrentIndex(3);
    options().reject();

    options().show();
    EXPECT_FALSE(options().changeDepartmentBox()->isChecked());
    EXPECT_FALSE(options().salesDepartmentBox()->isEnabled());
    EXPECT_EQ(options().pages()->currentWidget(), options().generalPage());
    EXPECT_EQ(options().databasePathEdit()->text(), dm().DbPath());
}

// Closing, whichever way, writes the currency, the destinations, the
// department and the offsets; the next showing reads them back.
TEST_F(OptionsDialog, EveryWayOfClosingWritesTheSettings) {
    // The new department has to be in the requeried lookup table before the combo can choose it by
    // key.
    dm().ADOCommand(u"INSERT INTO SprPodrazd (NamePodrazd) VALUES ('Салон')"_s);
    dm().ADOTSprPodrazd2.requery();
    const std::int64_t salon = dm().ADOConnection()
                                   ->query(u"SELECT IDPodrazd FROM SprPodrazd WHERE NamePodrazd = 'Салон'"_s)
                                   .rows[0][0]
                                   .toInt();
    struct Case {
        const char *label;
        std::function<void(TFOptions &)> close;
        int currency;
    };
    // Each closing way sets a different currency, so a case whose close wrote nothing would still
    // show the value left by the case before.
    const Case cases[] = {
        {"the button Закрыть", [](TFOptions &o) { o.findChild<QDialogButtonBox *>()->buttons()[0]->click(); },
         1},
        {"the close box", [](TFOptions &o) { o.close(); }, 2},
        {"Escape", [](TFOptions &o) { o.reject(); }, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        options().show();
        options().setCurrency(c.currency);
        // The label inside the path makes each case's stored text unique for the same reason.
        options().EditLocalPath()->setText(u"E:\\Отчеты "_s + QString::fromLatin1(c.label));
        options().EditEmail()->setText(u"gibdd@example.ru"_s);
        options().EditSMTP()->setText(u"smtp.example.ru"_s);
        options().setShownOffsets({1.5, -2.0, 0.5, 3.0, -1.5});
        options().changeDepartmentBox()->click();
        ASSERT_TRUE(options().salesDepartmentBox()->chooseKey(Value(salon)));
        c.close(options());
        EXPECT_FALSE(options().isVisible());
        EXPECT_EQ(stored(u"Valuta"_s).toInt(), c.currency);
        EXPECT_EQ(stored(u"ExpFileLocalPath"_s).toString(), u"E:\\Отчеты "_s + QString::fromLatin1(c.label));
        EXPECT_EQ(stored(u"ExpFileInternetEmail"_s).toString(), u"gibdd@example.ru"_s);
        EXPECT_EQ(stored(u"ExpFileInternetSMTP"_s).toString(), u"smtp.example.ru"_s);
        EXPECT_EQ(stored(u"PodrazdReal"_s).toInt(), salon);
        EXPECT_EQ(readPrintOffsets(dm().ADOTConfig), (PrintOffsets{1.5, -2.0, 0.5, 3.0, -1.5}));

        // The shown values are cleared before the next showing, so whatever comes back has to be
        // read from storage and not left over in the boxes.
        options().setCurrency(0);
        options().EditEmail()->clear();
        options().setShownOffsets({});
        options().show();
        EXPECT_EQ(options().currency(), c.currency);
        EXPECT_EQ(options().EditEmail()->text(), u"gibdd@example.ru"_s);
        EXPECT_EQ(options().shownOffsets(), (PrintOffsets{1.5, -2.0, 0.5, 3.0, -1.5}));
        options().reject();
    }
    // None of the three ways of closing may ask or tell anything.
    EXPECT_TRUE(dialogs_.calls().empty()) << dialogs_.messages().join(u'|').toStdString();
}

TEST_F(OptionsDialog, FieldListEditsAreLostWhenTheFileExistsAndKeptOtherwise) {
    options().show();
    // With no expfile.cgf present the list starts from the built-in rows.
    EXPECT_EQ(options().fieldRows(), ExportLayout::defaultRows());
    EXPECT_TRUE(options().markedRows().empty());
    // Adding appends a "+" row with no value, taking 51 default rows to 52; it names no column, so
    // it is marked and the note below the list appears.
    click(u"BitBtn1"_s); // "Добавить"
    ASSERT_EQ(options().fieldRows().size(), 52u);
    EXPECT_EQ(options().fieldRows().back(), (ExportLayoutRow{u"+"_s, QString()}));
    EXPECT_EQ(options().markedRows(), std::vector<int>{51});
    EXPECT_FALSE(options().fieldListNote()->text().isEmpty());
    // Giving the new row a column clears the mark and the note.
    options().fieldList()->topLevelItem(51)->setText(1, u"NoDvig"_s);
    EXPECT_TRUE(options().markedRows().empty());
    EXPECT_TRUE(options().fieldListNote()->text().isEmpty());
    options().reject();
    options().show();
    EXPECT_EQ(options().fieldRows().size(), 52u) << "no file: the list keeps its edits";

    click(u"BitBtn5"_s); // "Сохранить": into the data folder, Windows-1251, CR LF
    const QByteArray saved = readBytes(dataFile(u"expfile.cgf"_s));
    EXPECT_TRUE(
        saved.startsWith("/01=KodShop\r\n/02=" + cp1251::encode(u"*Не изменять*"_s).value() + "\r\n"));
    EXPECT_TRUE(saved.endsWith("-=TranzitNo\r\n+=NoDvig\r\n"));
    EXPECT_EQ(startup_->exportLayout().rows(), options().fieldRows()) << "the forming run uses it at once";

    selectRow(rowOf(u"/05"_s));
    // Deleting asks a yes/no question naming the row; after the save above, the next showing
    // rereads the file, so the deletion is lost and /05 returns at index 4.
    dialogs_.queueAnswer(DialogService::Answer::Yes, u"Удалить /05=FIOPokup ?"_s);
    click(u"BitBtn2"_s);
    EXPECT_EQ(rowOf(u"/05"_s), -1);
    options().reject();
    options().show();
    EXPECT_EQ(rowOf(u"/05"_s), 4) << "the file's rows replace the unsaved edit";
    EXPECT_EQ(options().fieldRows().size(), 52u);
}

TEST_F(OptionsDialog, DeleteAsksAndMovingKeepsTheRows) {
    options().show();
    selectRow(rowOf(u"/05"_s));
    dialogs_.queueAnswer(DialogService::Answer::No, u"Удалить /05=FIOPokup ?"_s);
    click(u"BitBtn2"_s);
    EXPECT_EQ(rowOf(u"/05"_s), 4);
    ASSERT_EQ(dialogs_.calls().size(), 1u);
    EXPECT_EQ(dialogs_.calls()[0].buttons, DialogService::Buttons::YesNo);

    // The selection stays on /05 after "No", so moving up swaps it with /04.
    click(u"MoveUp"_s);
    EXPECT_EQ(rowOf(u"/05"_s), 3);
    EXPECT_EQ(rowOf(u"/04"_s), 4);
    // Row 50 is the last of the 51 default rows, the "-" row, so moving it down changes nothing.
    selectRow(50);
    click(u"MoveDown"_s); // the last row stays
    EXPECT_EQ(options().fieldRows().back().code, u"-"_s);
}

// What a damaged, empty or foreign expfile.cgf gives in the list.
TEST_F(OptionsDialog, LayoutFilesAreReadAsWellAsTheyCanBe) {
    struct Case {
        const char *label;
        QByteArray bytes;
        std::vector<ExportLayoutRow> rows;
        bool error;
    };
    // UTF-8 text with bare LF line ends.
    const QByteArray utf8 = u"/01=KodShop\n/02=*Не изменять*\n"_s.toUtf8();
    // The last case is one byte over 1 MiB: it is refused with exactly one message and the list
    // falls back to the default rows.
    const Case cases[] = {
        {"Windows-1251", "/01=KodShop\r\n/02=" + cp1251::encode(u"*Не изменять*"_s).value() + "\r\n",
         rowsOf({{u"/01", u"KodShop"}, {u"/02", u"*Не изменять*"}}), false},
        {"UTF-8", utf8, rowsOf({{u"/01", u"KodShop"}, {u"/02", u"*Не изменять*"}}), false},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8,
         rowsOf({{u"/01", u"KodShop"}, {u"/02", u"*Не изменять*"}}), false},
        {"lines without =", "/01\r\n\r\n/05=FIOPokup", rowsOf({{u"/01", u""}, {u"/05", u"FIOPokup"}}), false},
        {"empty", "", {}, false},
        {"too big to be a layout", QByteArray((1 << 20) + 1, 'x'), ExportLayout::defaultRows(), true},
    };
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The list is reset before every case, so a result cannot be left over from the case
        // before.
        options().setFieldRows(ExportLayout::defaultRows());
        // Written in upper case while the save writes lower case, so the read has to find the file
        // whatever the case of its name.
        writeBytes(dataFile(u"EXPFILE.CGF"_s), c.bytes);
        dialogs_.clearCalls();
        options().show();
        EXPECT_EQ(options().fieldRows(), c.rows);
        EXPECT_EQ(dialogs_.calls().size(), c.error ? 1u : 0u) << dialogs_.messages().join(u'|').toStdString();
        options().reject();
    }
    EXPECT_EQ(options().markedRows(), std::vector<int>{}) << "the default rows after the failed read";
    options().setFieldRows({});
    // An empty list shows this note.
    EXPECT_EQ(options().fieldListNote()->text(), u"Список пуст: файл отчетности по нему не сформировать."_s);
}

TEST_F(OptionsDialog, ASaveThatCannotBeWrittenIsShownAndLeavesTheFile) {
    options().show();
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    // A character outside Windows-1251.
    options().fieldList()->topLevelItem(0)->setText(1, u"Kod中Shop"_s);
    click(u"BitBtn5"_s);
    ASSERT_EQ(dialogs_.calls().size(), 1u);
    EXPECT_EQ(dialogs_.calls()[0].kind, DialogService::Kind::Error);
    // When the text cannot be encoded, no file is created at all.
    EXPECT_FALSE(QFile::exists(dataFile(u"expfile.cgf"_s)));
    // Something in the way of the file (as a folder that may not be written).
    options().fieldList()->topLevelItem(0)->setText(1, u"KodShop"_s);
    // A folder with the file's name blocks the write; the message has to name the file, and the
    // layout the forming run uses stays the default.
    ASSERT_TRUE(QDir(folder_.dataDir()).mkdir(u"expfile.cgf"_s));
    dialogs_.clearCalls();
    click(u"BitBtn5"_s);
    ASSERT_EQ(dialogs_.calls().size(), 1u);
    EXPECT_TRUE(dialogs_.calls()[0].text.contains(u"expfile.cgf"_s))
        << dialogs_.calls()[0].text.toStdString();
    EXPECT_EQ(startup_->exportLayout().rows(), ExportLayout::defaultRows()) << "the layout in force stays";
}

// A cancelled choice comes back as an invalid colour and changes neither the background nor the
// starting colour, so the first two dialogs start from black and the third from the colour chosen
// last.
TEST_F(OptionsDialog, ColourChoiceAppliesAtOnceAndStartsFromTheLastOne) {
    options().show();
    const QColor before = startup_->zastav().backgroundColour();
    dialogs_.queueColour(QColor()); // cancelled
    click(u"BitBtnSelColorZastav"_s);
    EXPECT_EQ(startup_->zastav().backgroundColour(), before);
    dialogs_.queueColour(QColor(10, 120, 200));
    click(u"BitBtnSelColorZastav"_s);
    EXPECT_EQ(startup_->zastav().backgroundColour(), QColor(10, 120, 200));
    dialogs_.queueColour(QColor(200, 0, 0));
    click(u"BitBtnSelColorZastav"_s);
    ASSERT_EQ(dialogs_.calls().size(), 3u);
    EXPECT_EQ(dialogs_.calls()[0].colour, QColor(Qt::black));
    EXPECT_EQ(dialogs_.calls()[1].colour, QColor(Qt::black));
    EXPECT_EQ(dialogs_.calls()[2].colour, QColor(10, 120, 200));
}

// The register's layout is saved, reset from the settings, the program
// ends with nothing saved, and the next start shows the built-in layout.
TEST_F(OptionsDialog, GridResetEndsTheProgramAndTheNextStartUsesTheDesign) {
    // The journal window is found among the top-level widgets by its type.
    TFBaza *journal = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<TFBaza *>(w))
            journal = b;
    ASSERT_NE(journal, nullptr);
    journal->openFromMain();
    journal->grid->setColumnVisible(1, false);
    journal->close(); // saves its layout
    ASSERT_TRUE(QFile::exists(dataFile(u"BazaGrid.ini"_s)));
    journal->openFromMain();
    ASSERT_FALSE(journal->grid->isColumnVisible(1));

    options().show();
    // A change the reset must not write on its way out.
    options().setCurrency(2);
    QSignalSpy ended(&startup_->zastav(), &TZastav::closedForGood);
    dialogs_.queueAnswer(DialogService::Answer::Yes, RestartMessage);
    // This reset asks with a yes-only box, deletes BazaGrid.ini, signals the end once and hides
    // the dialog without storing the currency.
    click(u"BitBtn3"_s);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(options().isVisible());
    EXPECT_FALSE(QFile::exists(dataFile(u"BazaGrid.ini"_s)));
    EXPECT_EQ(dialogs_.calls().back().buttons, DialogService::Buttons::Yes);
    EXPECT_TRUE(stored(u"Valuta"_s).isNull() || stored(u"Valuta"_s).toInt() != 2)
        << "nothing written on the way";

    // The same folder is started again; with its layout file gone, the journal shows every column.
    start();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<TFBaza *>(w))
            journal = b;
    journal->openFromMain();
    EXPECT_TRUE(journal->grid->isColumnVisible(1));
    // Hidden rather than closed, because closing the journal would save its layout again.
    journal->hide();
}

TEST_F(OptionsDialog, GoodsGridResetDeletesItsFileWhateverItsCase) {
    // The upper-case name checks that the goods-grid reset finds its file whatever the case.
    writeBytes(dataFile(u"MATGR.INI"_s), "[matgr]\r\n");
    options().show();
    QSignalSpy ended(&startup_->zastav(), &TZastav::closedForGood);
    dialogs_.queueAnswer(DialogService::Answer::Yes, RestartMessage);
    click(u"BitBtn4"_s);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(QFile::exists(dataFile(u"MATGR.INI"_s)));
}

TEST_F(OptionsDialog, AGridLayoutThatCannotBeDeletedIsShownAndTheProgramGoesOn) {
    // A folder with a file inside it, under the layout's name, so it cannot be removed the way a
    // file can.
    ASSERT_TRUE(QDir(folder_.dataDir()).mkpath(u"BazaGrid.ini/inside"_s)); // cannot be removed as a file
    options().show();
    QSignalSpy ended(&startup_->zastav(), &TZastav::closedForGood);
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    // No answer is queued: only the error appears, the restart question is not asked, the program
    // does not end and the dialog stays open.
    click(u"BitBtn3"_s);
    ASSERT_EQ(dialogs_.calls().size(), 1u);
    EXPECT_EQ(dialogs_.calls()[0].kind, DialogService::Kind::Error);
    EXPECT_TRUE(dialogs_.calls()[0].text.contains(u"BazaGrid.ini"_s));
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(options().isVisible());
}

// ------------------------------------------------------------ templates

class TemplateEditing : public OptionsDialog {
protected:
    // Every shipped template is written into the data folder first, so each action has a file to
    // open.
    void SetUp() override {
        OptionsDialog::SetUp();
        for (const DefaultTemplateFile &t : defaultTemplateFiles())
            report::writeTemplateFile(t.layout, dataFile(t.fileName));
        options().show();
    }
    // Opens the designer through `action` and hands it to `inside`.
    QString designerFileFor(QAction *action,
                            const std::function<void(report::ReportDesigner &)> &inside = {}) {
        // The next modal dialog must be the designer, owned by the options dialog; its file name
        // is kept, the optional step runs, and the designer is rejected so the trigger returns. If
        // no designer comes, the result stays empty.
        QString opened;
        test::onNextModal([&](QDialog &dialog) {
            auto *designer = qobject_cast<report::ReportDesigner *>(&dialog);
            if (designer == nullptr) {
                ADD_FAILURE() << "not the designer";
                dialog.reject();
                return;
            }
            opened = designer->fileName();
            EXPECT_EQ(designer->parentWidget(), &options());
            if (inside)
                inside(*designer);
            designer->reject();
        });
        action->trigger();
        return opened;
    }
};

TEST_F(TemplateEditing, EveryButtonOpensTheDesignerOnItsFile) {
    for (const TemplateCommand &command : templateCommands()) {
        SCOPED_TRACE(command.handler.toStdString());
        QAction *action = options().templateAction(command.handler);
        ASSERT_NE(action, nullptr);
        // A button's file is looked up in the data folder whatever the case of its name.
        const QString expected = report::resolveFileIgnoringCase(folder_.dataDir(), command.fileName);
        EXPECT_EQ(designerFileFor(action), expected);
    }
    for (const OtherTemplate &t : otherTemplates(defaultTemplateFiles())) {
        SCOPED_TRACE(t.fileName.toStdString());
        QAction *action = options().templateAction(t.fileName);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), t.title);
        EXPECT_EQ(designerFileFor(action), dataFile(t.fileName));
    }
    EXPECT_TRUE(dialogs_.calls().empty()) << dialogs_.messages().join(u'|').toStdString();
}

// A save in the designer changes what the print-out prints.
TEST_F(TemplateEditing, ASavedChangeReachesThePrintOut) {
    TFReports &reports = *startup_->reports();
    // The template is reloaded on every call, so the second read sees the file the designer saved.
    const auto printedTexts = [&] {
        reports.LoadTemplate(reports.RTranzit, u"Tranzit.rkt"_s);
        QStringList texts;
        for (const report::PreparedPage &page : reports.RTranzit.prepare().pages)
            for (const report::PreparedItem &item : page.items)
                texts << item.text;
        return texts;
    };
    ASSERT_FALSE(printedTexts().contains(u"Поправка оператора"_s));
    // The check relies on this action editing Tranzit.rkt, the template the transit print-out
    // loads.
    designerFileFor(options().templateAction(u"LMDButton6"_s), [](report::ReportDesigner &designer) {
        designer.addObject(report::ObjectKind::Text);
        designer.model().editSelected(u"Текст"_s,
                                      [](report::ReportObject &o) { o.text = u"Поправка оператора"_s; });
        EXPECT_TRUE(designer.save());
    });
    EXPECT_TRUE(printedTexts().contains(u"Поправка оператора"_s));
}

TEST_F(TemplateEditing, AMissingFileOpensEmptyAndTheSaveMakesIt) {
    // With the file removed, the designer opens one empty page, and saving writes the print-out's
    // own file without asking for a name.
    ASSERT_TRUE(QFile::remove(dataFile(u"ZayavFL.rkt"_s)));
    const QString made =
        designerFileFor(options().templateAction(u"MenuItem6"_s), [](report::ReportDesigner &d) {
            EXPECT_EQ(d.layout().pages.size(), 1u);
            EXPECT_TRUE(d.layout().pages[0].objects.empty());
            d.addObject(report::ObjectKind::Line);
            EXPECT_TRUE(d.save());
        });
    EXPECT_EQ(made, dataFile(u"ZayavFL.rkt"_s));
    EXPECT_EQ(report::readTemplateFile(made).pages[0].objects.size(), 1u);
    EXPECT_TRUE(dialogs_.calls().empty()) << "no file dialog: the print-out's own file is written";
}

TEST_F(TemplateEditing, ADamagedFileIsRefusedAndLeftAlone) {
    // A damaged file raises one error that names it, no designer opens, and the bytes on disk are
    // compared afterwards to show nothing was written.
    writeBytes(dataFile(u"PTS.rkt"_s), "<damaged");
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    options().templateAction(u"LMDButton7"_s)->trigger(); // no designer comes
    ASSERT_EQ(dialogs_.calls().size(), 1u);
    EXPECT_EQ(dialogs_.calls()[0].kind, DialogService::Kind::Error);
    EXPECT_TRUE(dialogs_.calls()[0].text.contains(u"PTS.rkt"_s)) << dialogs_.calls()[0].text.toStdString();
    EXPECT_EQ(readBytes(dataFile(u"PTS.rkt"_s)), QByteArray("<damaged"));
}

TEST_F(OptionsDialog, CalibrationPagePrintsWithTheOffsetsShown) {
    std::vector<report::PreparedReport> printed;
    // The presenter is replaced, so printing collects the prepared report instead of showing it.
    startup_->reports()->setPresenter([&](const report::Report &r) { printed.push_back(r.prepare()); });
    options().show();
    // Only the third offset is set, so the only shift label expected is the one for moving 7.5 mm
    // to the right.
    options().setShownOffsets({0, 0, 7.5, 0, 0});
    click(u"PrintCalibration"_s);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].title, u"Калибровочный лист"_s);
    bool transitMoved = false;
    for (const report::PreparedItem &item : printed[0].pages.at(0).items)
        transitMoved |= item.text == u"смещение: вправо 7,5 мм"_s;
    EXPECT_TRUE(transitMoved);
}

// Renders the five pages and the calibration sheet for a look; the pictures
// go to MORVALIS_SHOT_DIR when set.
TEST_F(OptionsDialog, RendersEveryPage) {
    // When the variable is unset, the pages are still rendered and checked but nothing is saved.
    const QString shots = qEnvironmentVariable("MORVALIS_SHOT_DIR");
    options().show();
    // An unknown column, so the field-list page is shown with a marked row and its note.
    options().fieldList()->topLevelItem(5)->setText(1, u"NamePokupX"_s);
    for (int i = 0; i < options().pages()->count(); ++i) {
        options().pages()->setCurrentIndex(i);
        // Lets the tab switch lay itself out before the page is grabbed.
        QApplication::processEvents();
        const QImage shot = options().grab().toImage();
        ASSERT_FALSE(shot.isNull());
        if (!shots.isEmpty())
            shot.save(QDir(shots).filePath(u"options-%1.png"_s.arg(i + 1)));
    }
    if (!shots.isEmpty()) {
        report::Report sheet;
        sheet.setTemplate(calibrationTemplate({2.0, -1.5, 3.0, 1.0, -2.5}));
        report::exportPdf(sheet.prepare(), QDir(shots).filePath(u"calibration.pdf"_s));
    }
}

// ---------------------------------------------- settings row, both engines

class OptionsSettingsRow : public ::testing::TestWithParam<test::Engine> {
protected:
    // The module is built with the engine parameter, and the dialog reads the database path from
    // that module each time it needs it.
    OptionsSettingsRow() : module_(GetParam()) {
        TFOptions::Context context;
        context.dbPath = [this] {
            return module_.dm().DbPath();
        };
        context.dataModule = &module_.dm();
        options_ = std::make_unique<TFOptions>(dialogs_, context);
    }
    void TearDown() override { dialogs_.expectAllConsumed(); }
    Value stored(const QString &field) {
        const ResultSet r = module_.db().query(u"SELECT "_s + field + u" FROM Config"_s);
        return r.rows.empty() ? Value() : r.rows[0][0];
    }

    test::OpenDataModule module_;
    ScriptedDialogService dialogs_;
    std::unique_ptr<TFOptions> options_;
};

// An over-long destination used to look saved; now the database's
// message is shown and the dialog stays open until the text fits.
TEST_P(OptionsSettingsRow, ARefusedWriteIsShownAndKeepsTheDialogOpen) {
    // Each text field paired with the Config column it is stored in.
    const struct {
        QLineEdit *box;
        const char *column;
    } cases[] = {{options_->EditEmail(), "ExpFileInternetEmail"},
                 {options_->EditLocalPath(), "ExpFileLocalPath"},
                 {options_->EditSMTP(), "ExpFileInternetSMTP"}};
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        options_->show();
        dialogs_.clearCalls();
        // Each column is expected to refuse 256 characters and accept 255.
        c.box->setText(QString(256, u'я'));
        // The currency goes out in the same write, so a currency other than Euro in storage shows
        // that nothing of the refused write was kept.
        options_->setCurrency(TFOptions::Euro);
        options_->close();
        EXPECT_TRUE(options_->isVisible());
        ASSERT_EQ(dialogs_.calls().size(), 1u);
        EXPECT_EQ(dialogs_.calls()[0].kind, DialogService::Kind::Error);
        EXPECT_TRUE(dialogs_.calls()[0].text.contains(QString::fromLatin1(c.column)))
            << dialogs_.calls()[0].text.toStdString();
        EXPECT_NE(stored(u"Valuta"_s).toInt(), TFOptions::Euro) << "nothing of the refused post is stored";

        c.box->setText(QString(255, u'я'));
        options_->close();
        EXPECT_FALSE(options_->isVisible());
        // Still the single message from before: the accepted close shows nothing new.
        EXPECT_EQ(dialogs_.calls().size(), 1u);
        EXPECT_EQ(stored(QString::fromLatin1(c.column)).toString(), QString(255, u'я'));
        EXPECT_EQ(stored(u"Valuta"_s).toInt(), TFOptions::Euro);
        // The field is cleared and Rouble stored, so the next case starts with an ordinary row and
        // its Euro check can fail if a refused write slips through.
        c.box->clear();
        options_->show();
        options_->setCurrency(TFOptions::Rouble);
        options_->close();
    }
}

TEST_P(OptionsSettingsRow, AnEmptyCurrencyLeavesTheChoice) {
    // A null currency in the stored row leaves the dialog's earlier choice shown, and the close
    // then stores that choice.
    module_.dm().ADOCommand(u"UPDATE Config SET Valuta = NULL"_s);
    module_.dm().ADOTConfig.requery();
    options_->setCurrency(TFOptions::Yen);
    options_->show();
    EXPECT_EQ(options_->currency(), TFOptions::Yen);
    options_->close();
    EXPECT_EQ(stored(u"Valuta"_s).toInt(), TFOptions::Yen);
}

INSTANTIATE_TEST_SUITE_P(Engines, OptionsSettingsRow,
                         ::testing::Values(test::Engine::SQLCipher, test::Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

// Without a database: the currency keeps its choice, the boxes their
// texts, and closing writes nothing and says nothing.
TEST(OptionsWithoutDatabase, ShowAndCloseAreSilent) {
    test::ProgramFolder folder(test::ProgramFolder::Content::Empty);
    ScriptedDialogService dialogs;
    // The data module is built without a password and never created, so the dialog has no
    // connection and an empty database path.
    TDMA dm(folder.path(), {}, [] { return QString(); });
    TFOptions::Context context;
    context.dbPath = [] {
        return QString();
    };
    context.dataModule = &dm;
    TFOptions options(dialogs, context);
    options.setCurrency(TFOptions::Dollar);
    options.EditEmail()->setText(u"x@example.ru"_s);
    options.show();
    EXPECT_EQ(options.currency(), TFOptions::Dollar);
    EXPECT_EQ(options.EditEmail()->text(), u"x@example.ru"_s);
    // With no file in the empty folder, the list shows the default rows.
    EXPECT_EQ(options.fieldRows(), ExportLayout::defaultRows());
    options.close();
    EXPECT_FALSE(options.isVisible());
    EXPECT_TRUE(dialogs.calls().empty());
}

} // namespace
} // namespace mv
