// A cell typed into at one desk while another desk writes the same row: the
// typing is neither dropped nor posted over the other desk's change.
#include "platform/data/ChangeFeed.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"

#include "GridTestData.h"
#include "support/ScriptedDialogService.h"
#include "support/TestDatabases.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::Engine;

bool untilGridSettles(const std::function<bool()> &done) {
    QDeadlineTimer deadline(10'000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class GridSharedEdit : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        server_ = std::make_unique<test::ScratchDatabase>(GetParam());
        other_ = server_->open();
        other_->execute(u"Create Table Docs (ID Counter, FIO String(20), Anul YesNo)"_s);
        for (const char16_t *name : {u"Иванов", u"Петров", u"Сидоров"})
            other_->insertRow(u"Docs"_s,
                              {{u"FIO"_s, Value(QString::fromUtf16(name))}, {u"Anul"_s, Value(false)}});
        mine_ = server_->open();
        docs_.setDatabase(mine_.get());
        docs_.setTableName(u"Docs"_s);
        docs_.open();
        if (GetParam() == Engine::PostgreSQL) {
            feed_ = std::make_unique<ChangeFeed>(*mine_);
            feed_->follow(docs_, u"ID"_s);
            ASSERT_TRUE(feed_->start());
        }
        std::vector<DataGridColumn> columns(2);
        columns[0].field = u"FIO"_s;
        columns[0].title = u"Фамилия"_s;
        columns[0].width = 120;
        columns[1].field = u"Anul"_s;
        columns[1].title = u"Аннулирован"_s;
        columns[1].width = 80;
        grid_.setColumns(columns);
        grid_.setDataSource(&source_);
        grid_.resize(400, 200);
        grid_.show();
        QApplication::setActiveWindow(&grid_);
        grid_.setFocus();
        dialogs_.setAcknowledgeSingleButtonBoxes(true);
    }

    Value storedAt(int id, const QString &column) {
        const ResultSet rows =
            other_->query(u"SELECT %1 FROM Docs WHERE ID = :ID"_s.arg(column), {{u"ID"_s, Value(id)}});
        return rows.rows.empty() ? Value() : rows.rows.front().front();
    }

    std::unique_ptr<test::ScratchDatabase> server_;
    std::unique_ptr<Database> other_; // the other desk's connection
    std::unique_ptr<Database> mine_;
    DataSet docs_{u"Docs"_s};
    DataSource source_{&docs_};
    std::unique_ptr<ChangeFeed> feed_;
    ScriptedDialogService dialogs_;
    DataGrid grid_{dialogs_};
};

TEST_P(GridSharedEdit, ACellTypedWhileAnotherDeskWritesTheRowIsRefusedAndKept) {
    docs_.setRecNo(2);
    grid_.setCurrentColumn(0);
    test::typeText(&grid_, u"Жуков"_s);
    ASSERT_TRUE(grid_.isEditing());

    // The other desk annuls the same document meanwhile; on the server its
    // write is announced, and the register re-reads the rows announced.
    const std::uint64_t batches = feed_ ? feed_->batches() : 0;
    other_->execute(u"UPDATE Docs SET Anul = True WHERE ID = 2"_s);
    if (feed_) {
        ASSERT_TRUE(untilGridSettles([&] { return feed_->batches() > batches; }));
    }
    ASSERT_TRUE(grid_.isEditing()) << "the cell editor was closed under the user";
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), u"Жуков"_s);

    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(dialogs_.messages(), QStringList{u"Запись изменена или удалена другим пользователем"_s});
    // The other desk's annulment stands; the typing waits in the record.
    EXPECT_EQ(storedAt(2, u"Anul"_s), Value(true));
    EXPECT_EQ(storedAt(2, u"FIO"_s), Value(u"Петров"_s));
    EXPECT_EQ(docs_.state(), DataSetState::Edit);
    EXPECT_EQ(docs_.value(u"FIO"_s).toString(), u"Жуков"_s);

    // Escape gives the typing up; the row then shows what is stored.
    QTest::keyClick(&grid_, Qt::Key_Escape);
    EXPECT_EQ(docs_.state(), DataSetState::Browse);
    if (!feed_)
        docs_.refresh();
    EXPECT_TRUE(untilGridSettles([&] { return docs_.value(u"Anul"_s) == Value(true); }));
    EXPECT_EQ(docs_.value(u"FIO"_s).toString(), u"Петров"_s);
}

// Rows another desk adds while a cell is typed into start the view afresh:
// the editor comes back on the same record with what was typed, and Enter
// stores it.
TEST_P(GridSharedEdit, ACellTypedWhileAnotherDeskAddsRowsKeepsItsTyping) {
    docs_.setRecNo(3);
    grid_.setCurrentColumn(0);
    test::typeText(&grid_, u"Жуков"_s);
    ASSERT_TRUE(grid_.isEditing());
    const std::uint64_t batches = feed_ ? feed_->batches() : 0;
    other_->insertRow(u"Docs"_s, {{u"FIO"_s, Value(u"Абрамов"_s)}, {u"Anul"_s, Value(false)}});
    if (!feed_)
        return; // nothing follows the other desk on the file
    ASSERT_TRUE(untilGridSettles([&] { return feed_->batches() > batches && docs_.recordCount() == 4; }));
    ASSERT_TRUE(grid_.isEditing());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), u"Жуков"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(dialogs_.messages().isEmpty()) << dialogs_.messages().join(u'|').toStdString();
    EXPECT_EQ(storedAt(3, u"FIO"_s), Value(u"Жуков"_s));
    EXPECT_EQ(docs_.state(), DataSetState::Browse);
}

// A cell editor opened and left without a change holds nothing back: the
// other desk's write shows once it closes.
TEST_P(GridSharedEdit, AnEditorLeftUnchangedLetsTheRowGo) {
    docs_.setRecNo(1);
    grid_.setCurrentColumn(0);
    QTest::keyClick(&grid_, Qt::Key_F2);
    ASSERT_TRUE(grid_.isEditing());
    other_->execute(u"UPDATE Docs SET FIO = 'Иванова' WHERE ID = 1"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(grid_.isEditing());
    EXPECT_TRUE(untilGridSettles([&] { return docs_.state() == DataSetState::Browse; }));
    if (!feed_)
        docs_.refresh();
    EXPECT_TRUE(untilGridSettles([&] { return docs_.value(u"FIO"_s).toString() == u"Иванова"_s; }));
    EXPECT_TRUE(dialogs_.messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, GridSharedEdit, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

} // namespace
} // namespace mv
