#include "database/DMAuto.h"
#include "schema/Schema.h"
#include "support/OpenDataModule.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::Engine;

class ListTable : public ::testing::TestWithParam<Engine> {};

// The list of tables names them as the program spells them, whichever
// engine holds them (the server keeps its names folded to lower case).
TEST_P(ListTable, NamesTheTablesAsTheProgramSpellsThem) {
    test::OpenDataModule data(GetParam());
    DataSet &list = data.dm().ADOQListTable;
    QStringList names;
    for (list.first(); !list.eof(); list.next())
        names << list.value(u"Name"_s).toString();
    names.sort();
    QStringList expected;
    for (const TableDef &table : schemaTables())
        expected << table.name;
    expected.sort();
    EXPECT_EQ(names, expected);
}

INSTANTIATE_TEST_SUITE_P(Engines, ListTable, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

} // namespace
} // namespace mv
