// The drawing manager's list of 5,000 drawings: FillDrawingList (rows from the drawing list, row
// images, the current row) plus a change of the current row (the property panel and the scale and
// factor texts of the new drawing), beside filling a plain QListWidget with the same row texts and
// moving its current row.
#include "drawing_manager/dwg_mgr_os.h"

#include "foundation/image_list_box.h"
#include "takeoff_model/drawing_entry.h"
#include "takeoff_model/drawing_list.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>

#include <cstdlib>

using namespace zorvex;

namespace {

constexpr int DrawingCount = 5000;

void fill(TdlgAdvDwgMgr_OS& m)
{
    // The drawings are not on disk: no "File Does Not Exist" question.
    m.AskMissingFile = nullptr;
    m.SetPathData(QStringLiteral("/jobs/harbour/\r\n"));
    m.ClearDrawingList();
    for (int i = 0; i < DrawingCount; ++i) {
        TKroDrawingEntry e;
        e.FileName = QStringLiteral("sheet-%1.tif").arg(i, 4, 10, QLatin1Char('0'));
        e.Page = 1 + i % 3;
        e.PathIdx = 0;
        e.Hide = i % 7 == 0;
        e.Scale = QStringLiteral("1/8\" = 1'");
        e.Factor = 96;
        e.Units = 1;
        m.setDrawingInfo(i, MakeDrawingEntryLine(e, i) + QStringLiteral("\r\n"));
        m.SetCellCount(i, i % 5);
    }
}

void BM_ManagerFillAndRowChange(benchmark::State& state)
{
    TdlgAdvDwgMgr_OS m;
    fill(m);
    int row = 0;
    for (auto _ : state) {
        m.FillDrawingList();
        row = (row + 1237) % m.lbDrawings->count();
        m.SelectRow(row);
        benchmark::DoNotOptimize(m.lblFactor->text());
    }
    state.counters["rows"] = m.lbDrawings->count();
}
BENCHMARK(BM_ManagerFillAndRowChange)->Unit(benchmark::kMillisecond);

// The two halves apart.
void BM_ManagerFillOnly(benchmark::State& state)
{
    TdlgAdvDwgMgr_OS m;
    fill(m);
    for (auto _ : state)
        m.FillDrawingList();
}
BENCHMARK(BM_ManagerFillOnly)->Unit(benchmark::kMillisecond);

void BM_ListRulesFillOnly(benchmark::State& state)
{
    TdlgAdvDwgMgr_OS m;
    fill(m);
    for (auto _ : state)
        benchmark::DoNotOptimize(m.ListRules().Fill(10));
}
BENCHMARK(BM_ListRulesFillOnly)->Unit(benchmark::kMillisecond);

void BM_ManagerRowChangeOnly(benchmark::State& state)
{
    TdlgAdvDwgMgr_OS m;
    fill(m);
    m.FillDrawingList();
    int row = 0;
    for (auto _ : state) {
        row = (row + 1237) % m.lbDrawings->count();
        m.SelectRow(row);
    }
}
BENCHMARK(BM_ManagerRowChangeOnly)->Unit(benchmark::kMillisecond);

void BM_PlainListWidgetFillAndRowChange(benchmark::State& state)
{
    TdlgAdvDwgMgr_OS m;
    fill(m);
    QStringList texts;
    for (int i = 0; i < DrawingCount; ++i)
        texts << m.DrawingList().getDrawing_Page(i);
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    int row = 0;
    for (auto _ : state) {
        list.clear();
        for (const QString& t : texts)
            list.addItem(t);
        row = (row + 1237) % list.count();
        list.setCurrentRow(row);
        benchmark::DoNotOptimize(list.currentItem());
    }
    state.counters["rows"] = list.count();
}
BENCHMARK(BM_PlainListWidgetFillAndRowChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
