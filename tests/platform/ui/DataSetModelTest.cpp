/*
 * Checks DataSetModel as a Qt item model over a DataSet reached through a DataSource. Rows follow
 * the data set's record order, columns are picked by field name, and edits made in the view go
 * into the data set and are posted. The fixture builds five documents, wraps them in a source and
 * gives the model a ScriptedDialogService, so error dialogs can be inspected instead of shown.
 * Tests either drive the data set and watch the model's signals, or drive the model and check the
 * data set's state and record number. Model rows count from zero and recNo from one, so recNo 3 is
 * model row 2.
 */
#include "platform/ui/DataSetModel.h"

#include "GridTestData.h"
#include "support/ScriptedDialogService.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

class DataSetModelTest : public ::testing::Test {
protected:
    // The members are constructed in declaration order, so the data set and source exist before
    // the model takes pointers to them, and the model is destroyed first.
    std::unique_ptr<DataSet> ds = test::documents(5);
    DataSource source{ds.get()};
    ScriptedDialogService dialogs;
    DataSetModel model{&source, dialogs};

    // "Missing" names no field of the data set and becomes the empty column 4.
    void SetUp() override { model.setColumns({u"Ser"_s, u"No"_s, u"FIO"_s, u"Price"_s, u"Missing"_s}); }
    QString cell(int row, int column) const { return model.index(row, column).data().toString(); }
};

TEST_F(DataSetModelTest, ShowsRowsInTheDataSetsOrderAsTheDataSetFormatsThem) {
    ASSERT_EQ(model.rowCount(), 5);
    ASSERT_EQ(model.columnCount(), 5);
    for (int r = 0; r < 5; ++r) {
        // The model shows the data set's own display text and adds no formatting of its own.
        EXPECT_EQ(cell(r, 2), ds->displayTextAt(r, ds->fieldIndex(u"FIO"_s)));
        EXPECT_EQ(cell(r, 3), ds->displayTextAt(r, ds->fieldIndex(u"Price"_s)));
    }
    // A column whose field the data set lacks is empty and not editable.
    EXPECT_EQ(model.fieldIndex(4), -1);
    EXPECT_EQ(cell(0, 4), QString());
    EXPECT_FALSE(model.flags(model.index(0, 4)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);

    // After a sort the model reads rows in the new order without being told anything.
    ds->setSort(u"FIO"_s);
    EXPECT_EQ(cell(0, 2), u"Абрамов"_s);
}

TEST_F(DataSetModelTest, FollowsChangesWithoutResetting) {
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    // A typed field repaints one row and shows the edit buffer.
    ds->setRecNo(2);
    ds->edit();
    // Cleared after edit(), so only the signal caused by setValue is counted.
    changed.clear();
    ds->setValue(u"FIO"_s, u"Новиков"_s);
    ASSERT_EQ(changed.size(), 1);
    // Both corners of the changed range are row 1: one row repaints, not the whole view.
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(cell(1, 2), u"Новиков"_s);
    ds->cancel();
    EXPECT_EQ(cell(1, 2), u"Иванов"_s);

    // A new row appears where it is inserted and vanishes when dropped.
    ds->insert();
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(cell(1, 2), QString());
    EXPECT_EQ(cell(2, 2), u"Иванов"_s);
    ds->cancel();
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(model.rowCount(), 5);

    // A deleted record leaves at its own row.
    ds->setRecNo(4);
    ds->deleteRecord();
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed[1][1].toInt(), 3);
    EXPECT_EQ(model.rowCount(), 4);

    ds->close();
    EXPECT_EQ(model.rowCount(), 0);
    ds->open();
    EXPECT_EQ(model.rowCount(), ds->recordCount());
    // Closing, reopening and the other changes all arrive as row signals, and none of them as a
    // reset.
    EXPECT_EQ(resets.size(), 0);
}

TEST_F(DataSetModelTest, KeepsTheCurrentRowInStepBothWays) {
    QSignalSpy current(&model, &DataSetModel::currentRowChanged);
    ds->setRecNo(3);
    ASSERT_FALSE(current.isEmpty());
    EXPECT_EQ(current.last()[0].toInt(), 2);
    // Only the current row's vertical header carries the marker.
    EXPECT_EQ(model.headerData(2, Qt::Vertical).toString(), u"\u25B6"_s);
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), QString());

    // Moving the current row from the model side moves the data set: row 4 becomes recNo 5.
    EXPECT_TRUE(model.setCurrentRow(4));
    EXPECT_EQ(ds->recNo(), 5);

    // Leaving an untouched new row drops it; the rows below it move up.
    ds->setRecNo(2);
    ds->insert(); // model row 1 is the new row, the old row 2 is now row 3
    // Dropping the new row moves the target up to model row 2, which is recNo 3, and the count
    // returns to 5.
    EXPECT_TRUE(model.setCurrentRow(3));
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(ds->recNo(), 3);
    EXPECT_EQ(model.rowCount(), 5);
}

TEST_F(DataSetModelTest, EditsWriteThroughAndPost) {
    // A single setData starts the edit, sets the value and posts, so the data set is back in
    // Browse afterwards.
    EXPECT_TRUE(model.setData(model.index(2, 2), u"Смирнов"_s));
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(ds->recNo(), 3);
    EXPECT_EQ(ds->value(u"FIO"_s).toString(), u"Смирнов"_s);

    // Money is typed as shown.
    EXPECT_TRUE(model.setData(model.index(0, 3), u"12,50"_s));
    // Money keeps four decimals in its raw value: 12,50 becomes 12.50 × 10000 = 125000.
    EXPECT_EQ(ds->value(u"Price"_s).toMoney(), Money::fromRaw(125000));

    // An unchanged value posts nothing.
    QSignalSpy state(&source, &DataSource::stateChanged);
    // Writing back the text already shown changes no state and raises no dialog.
    EXPECT_TRUE(model.setData(model.index(0, 2), cell(0, 2)));
    EXPECT_TRUE(state.isEmpty());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(DataSetModelTest, ARefusedValueIsShownAndTheRowStaysInEdit) {
    // The scripted service answers the single-button error box, so setData returns instead of
    // waiting.
    dialogs.setAcknowledgeSingleButtonBoxes(true);
    EXPECT_FALSE(model.setData(model.index(1, 1), u"двадцать"_s));
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].kind, DialogService::Kind::Error);
    EXPECT_TRUE(dialogs.calls()[0].text.contains(u"двадцать"_s));
    EXPECT_EQ(ds->state(), DataSetState::Edit);
    EXPECT_EQ(ds->recNo(), 2);
    // The cell still shows the stored 99, not the refused text.
    EXPECT_EQ(cell(1, 1), u"99"_s);
}

TEST(DataSetModelYesNo, YesNoCellsReadDaAndNetAndTakeThemBack) {
    DataSet ds(u"Marks"_s);
    ds.setFieldDefs({FieldDef::data(u"Annulled"_s, FieldType::Bool)});
    ds.open();
    // Three records hold true, false and an empty value.
    for (const Value &v : {Value(true), Value(false), Value()}) {
        ds.append();
        ds.setValue(u"Annulled"_s, v);
        ds.post();
    }
    DataSource source(&ds);
    ScriptedDialogService dialogs;
    DataSetModel model(&source, dialogs);
    const auto cell = [&](int row, int role) {
        return model.index(row, 0).data(role).toString();
    };
    EXPECT_EQ(cell(0, Qt::DisplayRole), u"Да"_s);
    EXPECT_EQ(cell(1, Qt::DisplayRole), u"Нет"_s);
    // An empty value shows as an empty cell, not as either word.
    EXPECT_EQ(cell(2, Qt::DisplayRole), QString());
    // The edit role gives the same word, so an editor opens with the text the user sees.
    EXPECT_EQ(cell(0, Qt::EditRole), u"Да"_s);

    ASSERT_TRUE(model.setData(model.index(1, 0), u"Да"_s));
    EXPECT_EQ(ds.valueAt(1, 0), Value(true));
    ASSERT_TRUE(model.setData(model.index(1, 0), u"Нет"_s));
    EXPECT_EQ(ds.valueAt(1, 0), Value(false));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

} // namespace
} // namespace mv
