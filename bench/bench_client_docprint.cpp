// Preparing the print of a 1,000-line 批发单 with grouping by name stem and
// price, power ranges and sorting by full name on: the layout rows of
// "批发单打印", the staged lines and powers written to printtemp and
// printtemp2. The lines are 200 lens stems in 4 prices and 25 powers each.
#include "entry/docprint.h"
#include "localclientbench.h"

#include <benchmark/benchmark.h>


namespace {

// g_layout and g_stage are filled once by Prepare, before any timed run, and are only read by the
// benchmark. Setting entry and captions on both in one statement keeps the layout and the staged
// lines on the same document columns.
DocPrint::LayoutInput g_layout;
DocPrint::StageInput g_stage;

void Prepare()
{
    g_layout.entry = g_stage.entry = QStringLiteral("批发单录入");
    g_layout.layout = QStringLiteral("批发单打印");
    // Each pair is a header caption and its placement. The loop numbers them 1 to 10, gives value
    // texts "值1" to "值10", and sets the last flag only for the tenth, "说明".
    const char* header[][2] = { { "单据编号", "上" }, { "日期", "上" }, { "客户全名", "上" }, { "发货仓库", "上" }, { "经手人", "上" },
                                { "订单编号", "上" }, { "成交金额", "下" }, { "收款帐户", "下" }, { "实收金额", "下" }, { "说明", "下" } };
    int ord = 0;
    for (const auto& h : header)
        g_layout.header << DocPrint::HeaderField { QString::fromUtf8(h[0]), ++ord, QString::fromUtf8(h[1]), true, true,
                                                   QStringLiteral("值%1").arg(ord), ord == 10 };
    g_layout.totals = { { QStringLiteral("hjnumber"), QStringLiteral("1000") }, { QStringLiteral("hjmoney"), QStringLiteral("123456.78") } };
    g_layout.cjmoney = QStringLiteral("123456.78");
    g_layout.operatorName = QStringLiteral("超级用户");
    // The ten captions, the first one empty, line up with the ten cells of each staged line built
    // below.
    g_layout.captions = g_stage.captions = { QString(), QStringLiteral("行号"), QStringLiteral("商品编号"), QStringLiteral("商品全名"),
                                              QStringLiteral("单位"), QStringLiteral("库存数量"), QStringLiteral("数量"),
                                              QStringLiteral("价格"), QStringLiteral("折扣"), QStringLiteral("金额") };
    g_layout.group = true;
    g_layout.company = { { QStringLiteral("单位全名"), QStringLiteral("明亮眼镜店") }, { QStringLiteral("单位电话"), QStringLiteral("010-1234") } };
    for (int i = 0; i < 1000; ++i) {
        // Tracing i=5 gives stem 5 and power 0, so the sphere is "-0.00". i=999 gives stem 199 and
        // power 24, so the sphere is "-6.00". Each stem recurs every 200 lines.
        const int stem = i % 200, power = i / 40;
        const QString sphere = QStringLiteral("-%1").arg(power * 0.25, 0, 'f', 2);
        const QString name = QStringLiteral("镜片：品牌%1：1.56：%2/-0.50").arg(stem).arg(sphere);
        // i%4 picks one of four prices: i=3 gives "130". The amount cell is price × 2 because the
        // quantity cell is "2".
        const QString price = QString::number(100 + (i % 4) * 10);
        // Goods codes are padded to five digits, so i=7 gives "G00007".
        g_stage.lines << QStringList { QString::number(i + 1), QString::number(i + 1), QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0')),
                                       name, QStringLiteral("片"), QStringLiteral("50"), QStringLiteral("2"), price, QStringLiteral("1"),
                                       QString::number(price.toInt() * 2) };
    }
    // All three staging options are on, so one StageLines call covers grouping, ranges and sorting
    // together.
    g_stage.group = g_stage.range = g_stage.sort = true;
}

void BM_Wholesale1000LinesPrintPreparation(benchmark::State& state)
{
    QSqlDatabase db = ::data->Dbsetdata;
    for (auto _ : state) {
        // Each iteration redoes the whole preparation: rewrite the layout rows, stage in memory,
        // then write the staged rows. The counters keep the last iteration's sizes.
        DocPrint::UpdateLayout(db, g_layout);
        const DocPrint::Staged staged = DocPrint::StageLines(g_stage);
        DocPrint::WriteStaged(db, staged);
        state.counters["staged"] = double(staged.rows.size());
        state.counters["powers"] = double(staged.lensRows.size());
    }
}
BENCHMARK(BM_Wholesale1000LinesPrintPreparation)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    // The string argument is ignored. The inputs are built inside this callback rather than at
    // static initialisation.
    return RunLocalClientBenchmarks(argc, argv, [](const QString&) { Prepare(); });
}
