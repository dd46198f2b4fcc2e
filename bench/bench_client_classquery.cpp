// The report window's by-class and custom queries over a chain's two years
// (10 stores, 20,000 goods, 200,000 audited documents with about 1,000,000
// lines), against the server program on loopback, with the shipped
// definitions: sales by goods category at the top level of the tree (one
// statement per root category) and a custom sales query with a category
// and an amount condition, from the click to the filled grid and totals.
#include "reportbench.h"
#include "shopset_chain.h"

#include "reports/framework/Uquery.h"
#include "shell/Umain.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>
#include <memory>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

void Run(benchmark::State& state, TFquery& w, const std::function<void()>& click)
{
    for (auto _ : state)
        click();
    int rows = 0;
    while (rows + 1 < w.Grid().RowCount() && !w.Grid().Cell(w.Grid().FixedCols - 1, rows + 1).isEmpty())
        ++rows;
    state.counters["rows"] = rows;
}

// Every cell of the grid's rows that hold something, row by row.
QStringList Cells(TFquery& w)
{
    QStringList rows;
    for (int r = 0; r < w.Grid().RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < w.Grid().ColCount(); ++c)
            cells << w.Grid().Cell(c, r);
        if (!cells.join(QString()).isEmpty())
            rows << cells.join(u'|');
    }
    return rows;
}

void BM_SalesByClassTopLevel(benchmark::State& state)
{
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.resize(780, 560);
    w.show();
    w.EditAfterLabel(S("起始日期"))->setText(QStringLiteral("2024-01-01"));
    w.EditAfterLabel(S("终止日期"))->setText(QStringLiteral("2025-12-31"));
    Run(state, w, [&] { w.SpeedButton7->click(); });
    state.counters["categories"] = w.ClassTree->topLevelItemCount();
    // Untimed: the level run one statement per category shows the same.
    const QStringList grouped = Cells(w);
    w.LiteralClassLoop = true;
    w.SpeedButton7->click();
    state.counters["same_as_per_category"] = grouped == Cells(w);
    if (grouped != Cells(w))
        std::fprintf(stderr, "grouped:\n%s\nper category:\n%s\n", qPrintable(grouped.join(u'\n')), qPrintable(Cells(w).join(u'\n')));
    w.close();
}
BENCHMARK(BM_SalesByClassTopLevel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CustomSalesClassAndAmount(benchmark::State& state)
{
    TFquery w;
    w.ReportName = S("商品销售查询");
    w.resize(780, 560);
    w.show();
    w.Memo1->setPlainText(S("商品类别 [包含] '/镜片' [并且] 销售金额 [大于] 1000"));
    Run(state, w, [&] { w.SpeedButton6->click(); });
    w.close();
}
BENCHMARK(BM_CustomSalesClassAndAmount)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The chain is kept between runs beside the benchmarks and copied into
    // the account set the server has open.
    return RunReportBenchmarks(argc, argv, Timed([](const QString& file, QString* error) { return CopyChainSet(file, error); }),
                               QStringLiteral("2025-12-31"));
}
