// The goods list over 20,000 lens goods of 25 columns, against the server
// program on loopback: the query run through "查询(&Q)" (statement, server,
// wire, decoding, grid fill and a paint), and the grid fill alone from the
// rows already on the client.
#include "baseinfo/Ubaseinfo.h"
#include "clientbench.h"
#include "datadir.h"
#include "schema.h"
#include "shell/Udialog.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "wire.h"

#include <benchmark/benchmark.h>

#include <QSqlError>
#include <QSqlQuery>

namespace {

// kGoods is both the number of rows FillGoods inserts and the grid row checked at the end.
constexpr int kGoods = 20000;

// The list kind is set before the window is shown, and pending events are processed so the window
// is laid out before any timing.
void Open(TFbaseinfo& w)
{
    w.ListKind = QStringLiteral("镜片录入");
    w.resize(780, 560);
    w.show();
    QCoreApplication::processEvents();
}

void BM_GoodsQueryFillsTheGrid(benchmark::State& state)
{
    // Every dialog the query button opens is accepted with one empty result.
    SetDialogRunner([](TFdialog& d) {
        d.Accepted = true;
        d.Results = { QString() };
    });
    TFbaseinfo w;
    Open(w);
    for (auto _ : state) {
        w.SpeedButton8Click();
        // Grabbing the viewport forces a paint, so each iteration includes drawing the grid.
        w.StringGrid1->viewport()->grab();
    }
    SetDialogRunner({});
    state.counters["rows"] = w.Grid().RowCount() - 1;
    state.counters["columns"] = double(w.Qgetset.size());
    // With the first row not counted, the 20,000 records fill rows 1 to kGoods, so an empty cell
    // in row kGoods means records are missing.
    if (w.Grid().Cell(0, kGoods).isEmpty())
        state.SkipWithError("the grid does not hold every record");
}
BENCHMARK(BM_GoodsQueryFillsTheGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_GridFillOnly(benchmark::State& state)
{
    TFbaseinfo w;
    Open(w);
    // The rows are fetched once, outside the loop, so the loop times only FillListGrid; the like
    // '/镜片%' filter matches the '/镜片/优视' class that FillGoods writes.
    const Wire::RowSet rows = ::data->SocketConnection1.open(1, w.Qbaseinfo + QStringLiteral(" where class like '/镜片%' order by number,name"));
    for (auto _ : state)
        w.FillListGrid(rows);
    state.counters["rows"] = double(rows.rows.size());
}
BENCHMARK(BM_GridFillOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// 20,000 lens goods with every listed column filled.
bool FillGoods(const QString& file, QString* error)
{
    QSqlDatabase d = OpenDatabaseFile(file, QStringLiteral("bench"), error);
    if (!d.isOpen())
        return false;
    QSqlQuery q(d);
    // A recursive CTE yields i from 1 to kGoods. The number keeps the last six characters of
    // '00000'||i, so i=42 gives 'G000042'. The two degree columns step by 0.25: i=5 gives 1.25 and
    // 1.25.
    const bool ok = q.exec(
        QStringLiteral("insert into goods (id, number, class, pm, zsl, mcqk, xjg, jplx, qgd, sgd, name, unit, ghs, jhprice, lsprice, "
                       "price2, dbprice, jylsprice, jfl, tcl, tcje, ifdz, uplimit, downlimit, description) "
                       "select i, 'G'||substr('00000'||i, -6), '/镜片/优视', '优视', '1.56', '加硬膜', '0', '-/-', "
                       "printf('%.2f', (i % 120) * 0.25), printf('%.2f', (i % 24) * 0.25), "
                       "'优视：1.56：加硬膜：-'||printf('%.2f', (i % 120) * 0.25), '片', '明月光学', 12.345 + i % 50, 98.765, "
                       "80.5, 60.25, 120, 1, 0.05, 2.5, '是', 100, 5, '样品镜片，单光，非球面，防蓝光。' "
                       "from (with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) select i from n)")
            .arg(kGoods));
    if (!ok)
        *error = q.lastError().text();
    // The query and the connection handle are released before removeDatabase, so the connection is
    // no longer in use when it is removed.
    q = QSqlQuery();
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return ok;
}

} // namespace

int main(int argc, char** argv) { return RunClientBenchmarks(argc, argv, FillGoods); }
