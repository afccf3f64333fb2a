#include "BenchSupport.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DialogService.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace mv::bench {
namespace {

// The model needs somewhere to show errors; a benchmark that meets one has
// failed, so nothing is ever asked here.
class NoDialogs : public DialogService {
public:
    Answer message(Kind, const QString &, Buttons, QWidget *) override { return Answer::Closed; }
    QString openFileName(const QString &, const QString &, const QString &, QWidget *) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &, QWidget *) override { return {}; }
    QColor chooseColour(const QColor &, QWidget *) override { return {}; }
};

constexpr int ScreenRows = 40;
const QStringList GridFields = {u"SerSprav"_s,  u"NoSprav"_s, u"DateDoc"_s, u"FIOProd"_s, u"NameProd"_s,
                                u"MarkaAuto"_s, u"NoDvig"_s,  u"VIN"_s,     u"Price"_s,   u"SumKassa"_s};

// The document register's table, opened once for both benchmarks.
struct Register {
    std::unique_ptr<Database> db = openGenerated();
    DataSet baza{u"ADOTBaza"_s};
    Register() {
        baza.setDatabase(db.get());
        baza.setTableName(u"Baza"_s);
        baza.open();
    }
};

Register &reg() {
    static Register r;
    return r;
}

// Baseline: the text of one screenful of cells straight from the data set,
// the screen moving through the whole table.
void BM_DataSetDisplayText_Screenful(benchmark::State &state) {
    DataSet &ds = reg().baza;
    std::vector<int> fields;
    for (const QString &f : GridFields)
        fields.push_back(ds.fieldIndex(f));
    int top = 0;
    for (auto _ : state) {
        for (int r = top; r < top + ScreenRows; ++r) {
            for (int f : fields)
                benchmark::DoNotOptimize(ds.displayTextAt(r, f));
        }
        top = (top + 997) % (ds.recordCount() - ScreenRows);
    }
}
BENCHMARK(BM_DataSetDisplayText_Screenful);

// The same screenful as a grid asks for it, through the model.
void BM_GridModelData_Screenful(benchmark::State &state) {
    DataSet &ds = reg().baza;
    DataSource source(&ds);
    NoDialogs dialogs;
    DataSetModel model(&source, dialogs);
    model.setColumns(GridFields);
    int top = 0;
    for (auto _ : state) {
        for (int r = top; r < top + ScreenRows; ++r) {
            for (int c = 0; c < model.columnCount(); ++c)
                benchmark::DoNotOptimize(model.data(model.index(r, c), Qt::DisplayRole));
        }
        top = (top + 997) % (model.rowCount() - ScreenRows);
    }
    state.SetLabel("vs:BM_DataSetDisplayText_Screenful");
}
BENCHMARK(BM_GridModelData_Screenful);

} // namespace
} // namespace mv::bench
