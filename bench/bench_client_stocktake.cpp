// Stocktaking of one store of 10,000 stock rows against the server program
// on loopback, the grid model filled but not painted: 生成盘点表 from the
// click to its closing message, 批量输入 of one count for every row from the
// click to the last row written, and one scanned goods number to its
// updated row and cell. storegoods is checked after each.
#include "clientbench.h"
#include "datadir.h"
#include "shell/Udialog.h"
#include "pickers/pickerlinks.h"
#include "reports/actions/goodsstockactions.h"
#include "reports/framework/Uquery.h"
#include "reports/framework/reportactions.h"
#include "schema.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "registry/registry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>

#include <cstdio>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// One store holds 10,000 goods with one stock row each, and the checks below expect exactly this
// many rows.
constexpr int kRows = 10000;

// Empties the stock, goods and stores, then writes store 1, goods G00001 to G10000 and their stock
// rows in one transaction. Returns false only when the file cannot be opened.
bool FillStore(const QString& file, QString* error)
{
    QSqlDatabase d = OpenDatabaseFile(file, QStringLiteral("bench"), error);
    if (!d.isOpen())
        return false;
    {
        QSqlQuery q(d);
        d.transaction();
        q.exec(QStringLiteral("delete from storegoods"));
        q.exec(QStringLiteral("delete from goods"));
        q.exec(QStringLiteral("delete from store"));
        q.exec(QStringLiteral("insert into store (id, number, name) values (1, '01', '总店')"));
        q.prepare(QStringLiteral("insert into goods (id, number, name, unit, class) values (?, ?, ?, '副', '/镜架')"));
        for (int i = 1; i <= kRows; ++i) {
            q.addBindValue(i);
            // Numbers are padded to five digits, so their text order is their id order: G00010
            // sorts after G00009, not after G00001.
            q.addBindValue(QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("镜架%1").arg(i));
            q.exec();
        }
        q.prepare(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (?, 1, ?, ?, ?)"));
        for (int i = 1; i <= kRows; ++i) {
            q.addBindValue(i);
            q.addBindValue(i);
            // The count is i % 7 (0 to 6) and the money is 12.5 a piece, so row 10 holds 3 pieces
            // worth 37.5.
            q.addBindValue(i % 7);
            q.addBindValue((i % 7) * 12.5);
            q.exec();
        }
        d.commit();
    }
    // The handle is dropped before removeDatabase so that no copy of the connection is left in
    // use.
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return true;
}

// The stocktaking list of the store as the report shows it.
void FillGrid(TFquery& w)
{
    // Because the rows are ordered by goods number, grid row r holds stock id r. The scan case
    // relies on this for row and id 9999.
    w.ClientDataSet3.Open(QStringLiteral("select storegoods.id,goods.number,goods.name,kcnumber,pdnumber,reallynumber,ifcheck "
                                         "from storegoods,goods where storegoods.goodsid=goods.id order by goods.number"));
    // The heads and fields lists run in parallel. Column 0 carries the stock id, column 1 the row
    // number counted here, and column 6 the real count the cases check.
    const QStringList heads = { QString(), S("行号"), S("商品编号"), S("商品全名"), S("库存数量"), S("盘点数量"), S("实际数量"), S("已盘点") };
    const QStringList fields = { "id", "", "number", "name", "kcnumber", "pdnumber", "reallynumber", "ifcheck" };
    StringMatrix& m = w.Grid();
    w.StringGrid1->GridModel()->BeginReset();
    m.SetColCount(heads.size());
    // There is one row more than the records, for the heads in row 0.
    m.SetRowCount(w.ClientDataSet3.RecordCount() + 1);
    m.FixedCols = 2;
    for (int c = 0; c < heads.size(); ++c)
        m.SetCell(c, 0, heads.at(c));
    for (int r = 0; r < w.ClientDataSet3.RecordCount(); ++r)
        for (int c = 0; c < fields.size(); ++c)
            m.SetCell(c, r + 1, c == 1 ? QString::number(r + 1) : w.ClientDataSet3.Text(r, fields.at(c)));
    w.StringGrid1->GridModel()->EndReset();
    w.StringGrid1->SetRow(1);
}

// Counts the stock rows matching where, a condition pasted into the statement, through the shared
// data set 3.
qint64 Count(const QString& where)
{
    ::data->ClientDataSet3.Open(QStringLiteral("select count(*) as n from storegoods where ") + where);
    return ::data->ClientDataSet3.Value(0, QStringLiteral("n")).toLongLong();
}

void BM_CreateStocktakeTable(benchmark::State& state)
{
    TFquery w;
    w.ReportName = S("库存盘点");
    FillGrid(w);
    QString said;
    // The closing message is caught instead of shown. Each call overwrites said, so only the last
    // text is checked.
    const MessagePresenter kept = SetMessagePresenter([&](const QString& text, const QString&) { said = text; });
    for (auto _ : state) {
        // Untimed: the stocktake columns are zeroed, so each run must write all 10,000 rows again.
        state.PauseTiming();
        ::data->ClientDataSet3.Open(QStringLiteral("select count(*) as n from storegoods"));
        ::data->ClientDataSet2.CommandText = QStringLiteral("update storegoods set pdnumber=0,pdmoney=0");
        ::data->ClientDataSet2.Execute();
        state.ResumeTiming();
        ReportActions::Run(QStringLiteral("CreateStocktakeTable"), w);
    }
    SetMessagePresenter(kept);
    // After the runs, every row must hold pdnumber equal to kcnumber and pdmoney equal to kcmoney.
    if (said != S("所选分店的盘点表已生成。") || Count(QStringLiteral("pdnumber=kcnumber and pdmoney=kcmoney")) != kRows)
        state.SkipWithError("storegoods not snapshot");
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_CreateStocktakeTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_BatchInputEveryRow(benchmark::State& state)
{
    TFquery w;
    w.ReportName = S("库存盘点");
    FillGrid(w);
    // A new count is typed into edit1 each run, so a run cannot pass on the previous run's values.
    // After five runs the count is 5.
    int value = 0;
    const DialogRunner kept = SetDialogRunner([&](TFdialog& d) {
        d.show();
        d.Find<QLineEdit>(QStringLiteral("edit1"))->setText(QString::number(value));
        d.AcceptDialog();
    });
    for (auto _ : state) {
        ++value;
        ReportActions::Run(QStringLiteral("N2Click"), w);
    }
    SetDialogRunner(kept);
    // Every row must hold the last count with ifcheck '√', and the grid's last row must show that
    // count in column 6.
    if (Count(QStringLiteral("reallynumber=%1 and ifcheck='√'").arg(value)) != kRows || w.Grid().Cell(6, kRows) != QString::number(value))
        state.SkipWithError("counts not written");
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_BatchInputEveryRow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ScanOneNumber(benchmark::State& state)
{
    TFquery w;
    w.ReportName = S("库存盘点");
    FillGrid(w);
    ::data->ClientDataSet2.CommandText = QStringLiteral("update storegoods set reallynumber=0 where id=9999");
    ::data->ClientDataSet2.Execute();
    // Stock row 9999 was zeroed above and its column 6 cell is emptied here, so after n scans both
    // must read n, which is 20 after the runs.
    w.Grid().SetCell(6, 9999, QString());
    int scans = 0;
    for (auto _ : state) {
        CountScannedNumber(w, QStringLiteral("g09999"));
        ++scans;
    }
    if (Count(QStringLiteral("id=9999 and reallynumber=%1").arg(scans)) != 1 || w.Grid().Cell(6, 9999) != QString::number(scans))
        state.SkipWithError("scan not counted");
}
BENCHMARK(BM_ScanOneNumber)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    // Every question is answered yes, so confirmations inside the actions never wait for a user.
    return RunClientBenchmarks(argc, argv, FillStore, [] {
        RegisterReportHandlers();
        SetQuestionPresenter([](const QString&, const QString&) { return true; });
    });
}
