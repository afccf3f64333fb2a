// The journal of certificate-invoices prepared over 10 000 and over 100 000
// documents: its rows grow with long values, so every row is measured and
// laid out; the time should grow in step with the number of documents
// (about ten times for ten times as many).
#include "platform/report/ReportEngine.h"
#include "rules/OutputDocuments.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace mv::bench {
namespace {

// Issued documents as the journal's query returns them; every seventh has
// a long seller's address that makes its row grow.
std::unique_ptr<report::ReportData> journalRows(int count) {
    // Each row below lists its values in this same order.
    const QStringList fields = {u"FIOProd"_s,
                                u"NameProd"_s,
                                u"OProd"_s,
                                u"AdressProd"_s,
                                u"PassportSerProd"_s,
                                u"PassportNomProd"_s,
                                u"PassportVidanProd"_s,
                                u"DateDoc"_s,
                                u"MarkaAuto"_s,
                                u"ModelDvig"_s,
                                u"NoDvig"_s,
                                u"NoShaccy"_s,
                                u"ModelKuzov"_s,
                                u"NoKuzov"_s,
                                u"PTSSer"_s,
                                u"PTSNo"_s,
                                u"Price"_s,
                                u"FIOPokup"_s,
                                u"NamePokup"_s,
                                u"OPokup"_s,
                                u"AdressPokup"_s,
                                u"PassportSerPokup"_s,
                                u"PassportNomPokup"_s,
                                u"PassportVidanPokup"_s,
                                u"SerSprav"_s,
                                u"NoSprav"_s,
                                u"TranzitSer"_s,
                                u"TranzitNo"_s};
    std::vector<std::vector<Value>> rows;
    // Reserved up front so that 100 000 rows cause no reallocation.
    rows.reserve(static_cast<std::size_t>(count));
    const QDate day(2026, 1, 1);
    for (int i = 0; i < count; ++i) {
        // Rows 0, 7, 14 and so on get the long address. That is 1429 of 10 000 rows and 14286 of
        // 100 000.
        const QString address =
            i % 7 == 0 ? u"188300, Ленинградская обл., Гатчинский муниципальный р-н, г. Гатчина, ул. "
                         u"Железнодорожная, д. %1, корп. 2, кв. 118"_s.arg(i % 200)
                       : u"г. Тверь, ул. Советская, д. %1"_s.arg(i % 90);
        // The engine number and the padded body number vary per row. For example, i = 42 gives
        // "XTA21070065000042".
        rows.push_back({Value(u"Петров"_s),
                        Value(u"Иван"_s),
                        Value(u"Сергеевич"_s),
                        Value(address),
                        Value(u"45 03"_s),
                        Value(QString::number(100000 + i)),
                        Value(u"ОВД Тверского р-на"_s),
                        Value(day.addDays(i % 365)),
                        Value(u"ВАЗ-2107"_s),
                        Value(u"2106"_s),
                        Value(QString::number(6000000 + i)),
                        Value(u"ОТСУТСТВУЕТ"_s),
                        Value(u"2107"_s),
                        Value(u"XTA21070065%1"_s.arg(i, 6, 10, QChar(u'0'))),
                        Value(u"63 КО"_s),
                        Value(QString::number(200000 + i)),
                        Value(Money::fromUnits(150000 + i % 1000)),
                        Value(u"Смирнов"_s),
                        Value(u"Алексей"_s),
                        Value(u"Николаевич"_s),
                        Value(u"Москва, ул. Ленина, д. 1, кв. 2"_s),
                        Value(u"40 01"_s),
                        Value(QString::number(300000 + i)),
                        Value(u"ТП УФМС России в г. Клин"_s),
                        Value(u"АБ"_s),
                        Value(QString::number(i)),
                        Value(u"АА"_s),
                        Value(QString::number(i))});
    }
    return report::tableReportData(fields, std::move(rows));
}

void prepareJournal(benchmark::State &state, int documents) {
    report::Report report;
    report.setTemplate(outputTemplate(OutputDocument::Journal));
    // Both dates are set once and bracket every DateDoc that journalRows makes, which is the first
    // of January 2026 plus 0 to 364 days.
    report.setVariable(u"S"_s, Value(QDate(2026, 1, 1)));
    report.setVariable(u"PO"_s, Value(QDate(2026, 12, 31)));
    for (auto _ : state) {
        // Building the rows is left out of the timing, so only prepare() is measured.
        state.PauseTiming();
        // Fresh rows are installed before every preparation.
        report.setData(u"ADOQGurnal"_s, journalRows(documents));
        state.ResumeTiming();
        const report::PreparedReport prepared = report.prepare();
        benchmark::DoNotOptimize(prepared.pages.size());
        // Overwritten on each iteration; with a single iteration it is the page count of that one
        // preparation.
        state.counters["pages"] = double(prepared.pages.size());
    }
    // Recorded so both runs show their document count beside their time.
    state.counters["documents"] = documents;
}

void BM_Journal_Prepare10k(benchmark::State &state) {
    prepareJournal(state, 10000);
}
// A single iteration, so the time and counters come from one preparation.
BENCHMARK(BM_Journal_Prepare10k)->Unit(benchmark::kMillisecond)->Iterations(1);

// Ten times the documents: about ten times the time when preparation is linear.
void BM_Journal_Prepare100k(benchmark::State &state) {
    prepareJournal(state, 100000);
    state.SetLabel("vs:BM_Journal_Prepare10k");
}
BENCHMARK(BM_Journal_Prepare100k)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace mv::bench
