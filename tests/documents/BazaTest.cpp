/*
 * Tests the register of documents in the Baza table, shown by TFBaza through a DataGrid. It covers
 * the designed columns, widths under two fonts, search, sorting by title, confirmed delete,
 * in-place editing, the saved grid layout, the column chooser and the link to an editor window.
 * The Register fixture opens a SQLCipher data module in a fresh program folder and builds the
 * register only on the first baza() call. That lets a test write files or seed rows before the
 * register reads them, and resetting baza_ then calling baza() stands for a restart. Rows are
 * inserted by SQL and the Baza data set is requeried. Messages and answers go through
 * ScriptedDialogService.
 */
#include "documents/Baza.h"

#include "database/DMAuto.h"
#include "directories/SelectColShow.h"
#include "platform/data/DataSet.h"
#include "platform/system/IniFile.h"
#include "platform/ui/DataGrid.h"
#include "support/OpenDataModule.h"
#include "support/ScriptedDialogService.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using Answer = DialogService::Answer;

// Holds the values one inserted Baza row gets; every other field keeps its default.
struct Document {
    QDate date;
    QString ser, no, seller, buyer;
};

// A fresh program folder, its data module, and the register over it.
class Register : public ::testing::Test {
protected:
    // The register is destroyed before the column chooser it was built over.
    void TearDown() override {
        baza_.reset();
        chooser_.reset();
    }

    // The register and its chooser are made on first use. Until then a test can prepare the folder
    // or the table.
    TFBaza &baza() {
        if (!baza_) {
            chooser_ = std::make_unique<TFSelectColShow>();
            baza_ = std::make_unique<TFBaza>(*dma_, dialogs_, *chooser_, folder_.dataDir());
        }
        return *baza_;
    }
    DataGrid &grid() { return *baza().grid; }
    DataSet &table() { return dma_->ADOTBaza; }

    void addDocuments(const std::vector<Document> &docs) {
        for (const Document &d : docs)
            dma_->ADOCommand(u"INSERT INTO Baza (DateDoc, SerSprav, NoSprav, FIOProd, FIOPokup) "
                             u"VALUES (:D, :S, :N, :P, :B)"_s,
                             {{u"D"_s, Value(d.date)},
                              {u"S"_s, Value(d.ser)},
                              {u"N"_s, Value(d.no)},
                              {u"P"_s, Value(d.seller)},
                              {u"B"_s, Value(d.buyer)}});
        // The data set sees directly inserted rows only after a requery.
        table().requery();
    }
    // There are three documents, two of them on 2 March. By date, series and number they run
    // 000001 (1 March), 000009 (series АА), then 000002 (series АБ).
    void addSample() {
        addDocuments({
            {QDate(2024, 3, 2), u"АБ"_s, u"000002"_s, u"Петров"_s, u"Орлов"_s},
            {QDate(2024, 3, 1), u"АБ"_s, u"000001"_s, u"Иваненко"_s, u"Сомов"_s},
            {QDate(2024, 3, 2), u"АА"_s, u"000009"_s, u"Иванов"_s, u"Лукин"_s},
        });
    }
    // Returns the display text of one field for each record, in the data set's current order.
    QStringList column(const QString &field) {
        QStringList values;
        const int f = table().fieldIndex(field);
        for (int row = 0; row < table().recordCount(); ++row)
            values << table().displayTextAt(row, f);
        return values;
    }
    // Counts rows in the database itself, so it shows what was really deleted or posted rather
    // than what the data set holds.
    int storedCount() {
        return static_cast<int>(
            dma_->ADOConnection()->query(u"SELECT COUNT(*) AS N FROM Baza"_s).rows.at(0).at(0).toInt());
    }
    // Making the register the active window and focusing the grid is what lets simulated keys
    // reach the grid.
    void showRegister() {
        baza().show();
        QApplication::setActiveWindow(&baza());
        grid().setFocus();
    }

    // folder_ and dma_ are taken from data_, so data_ must be declared before them.
    test::OpenDataModule data_{test::Engine::SQLCipher};
    test::ProgramFolder &folder_ = data_.folder();
    TDMA *dma_ = &data_.dm();
    ScriptedDialogService dialogs_;
    std::unique_ptr<TFSelectColShow> chooser_;
    std::unique_ptr<TFBaza> baza_;
};

TEST_F(Register, DesignedColumnsAreFieldsOfBaza) {
    const auto columns = bazaGridColumns();
    // The register has 37 designed columns. Each must name a real Baza field, and the first 3 stay
    // frozen when scrolling.
    ASSERT_EQ(columns.size(), 37u);
    for (const DataGridColumn &c : columns)
        EXPECT_GE(table().fieldIndex(c.field), 0) << c.field.toStdString();
    EXPECT_EQ(baza().windowTitle(), u"Учёт справок-счетов"_s);
    EXPECT_EQ(grid().frozenColumnCount(), 3);
    EXPECT_EQ(grid().columnTitle(0), u"Справка-счёт|Серия"_s);
    EXPECT_EQ(grid().columnTitle(36), u"ГТД"_s);
    EXPECT_TRUE(baza().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// The design widths are pixels of a smaller font than the program's: each
// column is fitted so that its typical text and its heading show whole, in
// the default font and in a large one. With MORVALIS_SHOTS_DIR set the
// register is written there as register.png for a look.
TEST_F(Register, ColumnsShowTheirTypicalTextsAndHeadingsWhole) {
    // There is one row with large sums, and the annulment and PTS dates are copied from DateDoc,
    // so every field in the cases has text to measure.
    addDocuments({{QDate(2025, 12, 1), u"АБ"_s, u"0000001"_s, u"Петров"_s, u"Орлов"_s}});
    dma_->ADOCommand(
        u"UPDATE Baza SET Price = 2600000, SumKassa = 2600000, DateAnulir = DateDoc, PTSDate = DateDoc"_s);
    table().requery();
    const struct {
        const char16_t *field, *text;
    } cases[] = {
        {u"DateDoc", u"01.12.2025"}, {u"Price", u"2600000,00"},      {u"SumKassa", u"2600000,00"},
        {u"PrAnulir", u"Нет"},       {u"DateAnulir", u"01.12.2025"}, {u"PTSDate", u"01.12.2025"},
        {u"NoSprav", u"0000001"},    {u"YearCreate", u"2025"},
    };
    // A size of 0 keeps the default font. With 16 points, both the cells and the header get the
    // big font, and resetLayout refits the widths to it.
    for (const int pointSize : {0, 16}) {
        SCOPED_TRACE(pointSize);
        if (pointSize > 0) {
            QFont big = grid().font();
            big.setPointSize(pointSize);
            grid().setFont(big);
            grid().horizontalHeader()->setFont(big);
            grid().resetLayout();
        }
        showRegister();
        const QString shots = qEnvironmentVariable("MORVALIS_SHOTS_DIR");
        // The picture is taken only in the default font.
        if (!shots.isEmpty() && pointSize == 0) {
            EXPECT_TRUE(baza().grab().save(QDir(shots).filePath(u"register.png"_s)));
        }
        const QFontMetrics cell = grid().fontMetrics();
        const QFontMetrics heading = grid().horizontalHeader()->fontMetrics();
        for (const auto &c : cases) {
            const QString field = QString::fromUtf16(c.field);
            SCOPED_TRACE(field.toStdString());
            const int column = grid().columnOf(field);
            ASSERT_GE(column, 0);
            // A column must be at least as wide as its typical text measured in the cell font.
            EXPECT_GE(grid().columnWidth(column), cell.horizontalAdvance(QString::fromUtf16(c.text)));
        }
        // Every heading word fits its column ("Ан нулир." no longer shows as "Ан …").
        for (int column = 0; column < grid().gridColumnCount(); ++column) {
            // Each heading word is measured on its own in the header font, so a heading may wrap
            // at spaces but no word may be cut.
            const QString title = grid().columns()[static_cast<std::size_t>(column)].heading();
            for (const QString &word : title.split(u' ', Qt::SkipEmptyParts))
                EXPECT_GE(grid().columnWidth(column), heading.horizontalAdvance(word)) << title.toStdString();
        }
    }
}

// Search moves to the first row, in the current order, whose text in the current column begins
// with the typed text, matching case. On a miss it shows "Не найдено" and stays on the row. So
// "иван" after "Иванов" leaves Иванов current, and "Орл" among buyers lands on Петров's row.
TEST_F(Register, SearchLocatesByTheBeginningOfTheSelectedColumn) {
    addSample(); // in date order: Иваненко, Иванов, Петров
    struct Case {
        const char *field;
        QString text;
        bool found;
        QString seller; // current seller afterwards
    };
    const Case cases[] = {
        {"FIOProd", u"Иван"_s, true, u"Иваненко"_s},   {"FIOProd", u"Иванов"_s, true, u"Иванов"_s},
        {"FIOProd", u"иван"_s, false, u"Иванов"_s}, // case counts
        {"FIOProd", u"Сидоров"_s, false, u"Иванов"_s}, {"FIOPokup", u"Орл"_s, true, u"Петров"_s},
        {"NoSprav", u"000001"_s, true, u"Иваненко"_s},
    };
    // Single-button message boxes are acknowledged at once, so a miss does not wait for a click.
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    for (const Case &c : cases) {
        dialogs_.clearCalls();
        grid().setCurrentColumn(grid().columnOf(QString::fromLatin1(c.field)));
        baza().searchEdit->setText(c.text);
        baza().searchInColumn();
        EXPECT_EQ(dialogs_.messages(), c.found ? QStringList{} : QStringList{u"Не найдено"_s})
            << c.text.toStdString();
        EXPECT_EQ(table().displayText(u"FIOProd"_s), c.seller) << c.text.toStdString();
    }
}

TEST_F(Register, SearchInAnEmptyRegisterFindsNothing) {
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    baza().searchEdit->setText(u"А"_s);
    // The search button works the same as searchInColumn: an empty register gives one information
    // box with only a "Yes" button.
    QTest::mouseClick(baza().searchButton, Qt::LeftButton);
    ASSERT_EQ(dialogs_.calls().size(), 1u);
    EXPECT_EQ(dialogs_.calls()[0].text, u"Не найдено"_s);
    EXPECT_EQ(dialogs_.calls()[0].kind, DialogService::Kind::Information);
    EXPECT_EQ(dialogs_.calls()[0].buttons, DialogService::Buttons::Yes);
}

// The date title sorts by date, series and number, which puts 000001 first, then АА 000009 before
// АБ 000002. Other titles, such as the buyer's, sort by their own field alone.
TEST_F(Register, TitleSortOrdersByDateSeriesNumberOrByTheFieldAlone) {
    addSample();
    ASSERT_TRUE(grid().sortOnColumn(grid().columnOf(u"DateDoc"_s)));
    EXPECT_EQ(table().sort(), u"DateDoc, SerSprav, NoSprav"_s);
    EXPECT_EQ(column(u"NoSprav"_s), (QStringList{u"000001"_s, u"000009"_s, u"000002"_s}));

    ASSERT_TRUE(grid().sortOnColumn(grid().columnOf(u"FIOPokup"_s)));
    EXPECT_EQ(table().sort(), u"FIOPokup"_s);
    EXPECT_EQ(column(u"FIOPokup"_s), (QStringList{u"Лукин"_s, u"Орлов"_s, u"Сомов"_s}));

    // Titles that are no buttons leave the order alone.
    EXPECT_FALSE(grid().sortOnColumn(grid().columnOf(u"NameProd"_s)));
    EXPECT_EQ(table().sort(), u"FIOPokup"_s);
}

// Answering "No" keeps all three rows. After first() the current row is Иваненко's, the earliest,
// and answering "Yes" deletes only that row.
TEST_F(Register, DeleteAsksAndDeletesOnlyOnYes) {
    addSample();
    dialogs_.queueAnswer(Answer::No, u"Удалить?"_s);
    baza().deleteDocumentAction->trigger();
    EXPECT_EQ(storedCount(), 3);

    table().first();
    dialogs_.queueAnswer(Answer::Yes, u"Удалить?"_s);
    baza().deleteDocumentAction->trigger();
    EXPECT_EQ(storedCount(), 2);
    EXPECT_EQ(column(u"FIOProd"_s), (QStringList{u"Иванов"_s, u"Петров"_s}));
    dialogs_.expectAllConsumed();
    EXPECT_EQ(baza().deleteDocumentAction->shortcut(), QKeySequence(Qt::Key_F8));
}

// The confirmation is asked even in an empty register. The delete then fails and an Error message
// follows, which makes two recorded calls and no row removed.
TEST_F(Register, DeleteInAnEmptyRegisterReportsAnErrorAndChangesNothing) {
    dialogs_.queueAnswer(Answer::Yes, u"Удалить?"_s);
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    baza().deleteDocument();
    ASSERT_EQ(dialogs_.calls().size(), 2u);
    EXPECT_EQ(dialogs_.calls()[1].kind, DialogService::Kind::Error);
    EXPECT_EQ(storedCount(), 0);
}

// Neither the Down key on the last row nor the Insert key appends a row. Both leave the data set
// in Browse with three rows stored.
TEST_F(Register, NeitherInsertNorMovingPastTheEndAddsARow) {
    addSample();
    showRegister();
    table().last();
    QTest::keyClick(&grid(), Qt::Key_Down);
    EXPECT_EQ(table().recordCount(), 3);
    EXPECT_EQ(table().state(), DataSetState::Browse);

    QTest::keyClick(&grid(), Qt::Key_Insert);
    EXPECT_EQ(table().recordCount(), 3);
    EXPECT_EQ(table().state(), DataSetState::Browse);
    EXPECT_TRUE(grid().editingEnabled()) << "editing is back on after the key is released";
    EXPECT_EQ(storedCount(), 3);
}

// Two single clicks on the current cell do not start an editor, while typing a letter does.
TEST_F(Register, AClickOpensNoEditorButTypingDoes) {
    addSample();
    showRegister();
    grid().setCurrentColumn(grid().columnOf(u"FIOPokup"_s));
    const QModelIndex cell = grid().currentIndex();
    const QPoint centre = grid().visualRect(cell).center();
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, centre);
    EXPECT_FALSE(grid().isEditing());
    EXPECT_TRUE(grid().editingEnabled());

    QTest::keyClick(&grid(), Qt::Key_Z);
    EXPECT_TRUE(grid().isEditing());
}

// first() makes document 000001 current, which is the row that is later read back from the
// database.
TEST_F(Register, AnnulmentIsTypedInPlaceAndPosted) {
    addSample();
    showRegister();
    table().first();
    grid().setCurrentColumn(grid().columnOf(u"DateAnulir"_s));
    QTest::keyClick(&grid(), Qt::Key_F2);
    ASSERT_TRUE(grid().isEditing());
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    // The calendar editor of the grid; its typing is the date box's own business.
    auto *dateEditor = qobject_cast<QDateEdit *>(editor);
    ASSERT_NE(dateEditor, nullptr);
    // The date is set on the editor directly, and Return commits it to the cell.
    dateEditor->setDate(QDate(2024, 3, 15));
    QTest::keyClick(editor, Qt::Key_Return);

    grid().setCurrentColumn(grid().columnOf(u"PrAnulir"_s));
    QTest::keyClick(&grid(), Qt::Key_F2);
    ASSERT_TRUE(grid().isEditing());
    editor = QApplication::focusWidget();
    // The PrAnulir editor may be a line edit or a combo box. A line edit is emptied first so that
    // "True" is not appended to the old text.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->clear();
    // The choices are Russian; the English words are still understood.
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        const QStringList choices = {box->itemText(0), box->itemText(1)};
        EXPECT_EQ(choices, (QStringList{u"Да"_s, u"Нет"_s}));
    }
    // "True" is typed, and the check below expects it to show as "Да" and be stored as true.
    QTest::keyClicks(editor, u"True"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(&grid(), Qt::Key_Down); // leaving the row posts it
    const int annulled = grid().columnOf(u"PrAnulir"_s);
    QStringList shown;
    for (int row = 0; row < grid().model()->rowCount(); ++row)
        shown << grid().model()->index(row, annulled).data().toString();
    EXPECT_TRUE(shown.contains(u"Да"_s)) << shown.join(u'|').toStdString();

    const ResultSet rows = dma_->ADOConnection()->query(
        u"SELECT PrAnulir, DateAnulir FROM Baza WHERE NoSprav = :N"_s, {{u"N"_s, Value(u"000001"_s)}});
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_TRUE(rows.rows[0][0].toBool());
    EXPECT_EQ(rows.rows[0][1].toDateTime().date(), QDate(2024, 3, 15));
}

// Closing the register writes the layout to an ini file in the data folder. A new register reads
// back the hidden column, the width and the row height. Once the file is removed, the design
// returns without any message.
TEST_F(Register, LayoutSurvivesCloseAndShowAndResetsWithoutTheFile) {
    addSample();
    showRegister();
    EXPECT_EQ(grid().rowHeight(), 15) << "no layout file: the default row height";
    const int seller = grid().columnOf(u"NameProd"_s);
    grid().setColumnVisible(seller, false);
    grid().setColumnWidth(grid().columnOf(u"GTD"_s), 200);
    grid().setRowHeight(27);
    baza().close();
    const QString ini = bazaGridIniPath(folder_.dataDir());
    ASSERT_TRUE(QFile::exists(ini));
    EXPECT_EQ(IniFile(ini).readString(u"Grid"_s, u"Row"_s), u"27"_s);

    // A fresh register, as after a restart.
    baza_.reset();
    showRegister();
    EXPECT_FALSE(grid().isColumnVisible(grid().columnOf(u"NameProd"_s)));
    EXPECT_EQ(grid().columnWidth(grid().columnOf(u"GTD"_s)), 200);
    EXPECT_EQ(grid().rowHeight(), 27);
    baza().hide();

    ASSERT_TRUE(QFile::remove(ini));
    showRegister();
    for (int c = 0; c < grid().gridColumnCount(); ++c)
        EXPECT_TRUE(grid().isColumnVisible(c)) << c;
    EXPECT_EQ(grid().columnWidth(grid().columnOf(u"GTD"_s)),
              grid().designColumnWidth(grid().columnOf(u"GTD"_s)));
    EXPECT_EQ(grid().rowHeight(), 15);
    EXPECT_TRUE(dialogs_.calls().empty());
}

TEST_F(Register, DamagedLayoutFileFallsBackToTheDesign) {
    // The file has a bad width, a bad entry for NameProd, an empty key and a row height that is
    // not a number. Only the row height produces a message; the width and visibility fall back to
    // the design.
    folder_.writeFile(u"Data/BazaGrid.ini"_s,
                      "[BazaGrid]\r\nGTD=rubbish\r\nNameProd=;;;\r\n=\r\n[Grid]\r\nRow=abc\r\n");
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    showRegister();
    EXPECT_EQ(dialogs_.messages(), QStringList{u"«abc» не является допустимым целым числом"_s});
    EXPECT_EQ(grid().columnWidth(grid().columnOf(u"GTD"_s)),
              grid().designColumnWidth(grid().columnOf(u"GTD"_s)));
    EXPECT_TRUE(grid().isColumnVisible(grid().columnOf(u"NameProd"_s)));
    EXPECT_EQ(grid().rowHeight(), 20) << "the row height stays as designed";
}

// Column 5 is hidden before the chooser opens. Its marks mirror visibility, and after the chooser
// closes the grid follows the marks, even though the chooser is rejected. An untouched chooser
// therefore keeps only column 5 hidden.
TEST_F(Register, ColumnChooserShowsTitlesAndAppliesTheMarks) {
    baza();
    grid().setColumnVisible(5, false);
    struct Case {
        const char *name;
        std::function<void(TFSelectColShow &)> user;
        std::function<bool(int)> visible;
    };
    const Case cases[] = {
        {"closed without a change", [](TFSelectColShow &) {},
         [](int c) {
             return c != 5;
         }},
        {"one box unticked", [](TFSelectColShow &ch) { ch.setChecked(36, false); },
         [](int c) {
             return c != 5 && c != 36;
         }},
        {"every box unticked", [](TFSelectColShow &ch) { ch.UnselectAll(); },
         [](int) {
             return false;
         }},
        {"every box ticked", [](TFSelectColShow &ch) { ch.SelectAll(); },
         [](int) {
             return true;
         }},
    };
    for (const Case &c : cases) {
        std::vector<bool> shownChecks;
        QString heading;
        QStringList texts;
        // The timer runs while the chooser is up. It reads the heading, the item texts and the
        // marks, applies the case's action, then closes the chooser.
        QTimer::singleShot(0, chooser_.get(), [&] {
            heading = chooser_->heading();
            for (int i = 0; i < chooser_->count(); ++i) {
                texts << chooser_->itemText(i);
                shownChecks.push_back(chooser_->isChecked(i));
            }
            c.user(*chooser_);
            chooser_->reject();
        });
        baza().chooseColumnsAction->trigger();
        EXPECT_EQ(heading, u" База докумен."_s) << c.name;
        ASSERT_EQ(texts.size(), 37) << c.name;
        // Item i of the chooser is grid column i, so its text must equal that column's title.
        for (int col = 0; col < 37; ++col) {
            EXPECT_EQ(texts[col], grid().columnTitle(col));
            EXPECT_EQ(grid().isColumnVisible(col), c.visible(col)) << c.name << " column " << col;
        }
        // Reset for the next case to the state the first case starts from.
        for (int col = 0; col < 37; ++col)
            grid().setColumnVisible(col, col != 5);
    }
}

// The register is given a supplier for the editor window and a callback that opens a document for
// change. A double click on a cell must call the callback once and must not start an in-place
// editor.
TEST_F(Register, ActivationBringsAnOpenEditorToTheFrontAndDoubleClickOpensIt) {
    addSample();
    int opened = 0;
    QWidget editor;
    baza().setEditorWindow([&editor]() -> QWidget * { return &editor; });
    baza().setOpenForChange([&opened] { ++opened; });
    showRegister();
    const QPoint centre = grid().visualRect(grid().model()->index(0, 4)).center();
    QTest::mousePress(grid().viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(grid().viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid().viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(grid().isEditing());

    // Activating the register raises a visible editor, and only a visible one.
    struct RaiseCounter : QObject {
        int raised = 0;
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::ZOrderChange)
                ++raised;
            return false;
        }
    } counter;
    editor.installEventFilter(&counter);
    // Clearing the active window first makes the next call a real activation of the register.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&baza());
    EXPECT_EQ(counter.raised, 0) << "a hidden editor stays hidden";

    // Once the editor is shown, activating the register must raise it at least once and leave it
    // visible.
    editor.show();
    QApplication::setActiveWindow(&editor);
    QApplication::setActiveWindow(&baza());
    EXPECT_GE(counter.raised, 1);
    EXPECT_TRUE(editor.isVisible());
}

} // namespace
} // namespace mv
