// The report window's by-class and custom queries over a chain's two years
// (10 stores, 20,000 goods, 200,000 audited documents with about 1,000,000
// lines), against the server program on loopback, with the shipped
// definitions: sales by goods category at the top level of the tree (one
// statement per root category) and a custom sales query with a category
// and an amount condition, from the click to the filled grid and totals.
#include "clientbench.h"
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
    std::unique_ptr<TFmain> main;
    return RunClientBenchmarks(
        argc, argv,
        [](const QString& file, QString* error) {
            // The chain is kept between runs beside the benchmarks and copied
            // into the account set the server has open.
            QElapsedTimer made;
            made.start();
            const QString kept = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../benchdata/chain.db"));
            QDir().mkpath(QFileInfo(kept).path());
            bool fresh = false;
            const QString server = QFileInfo(file).dir().filePath(QStringLiteral("deroziv_backup.db"));
            if (!ShopSet::EnsureChain(kept, server, ShopSet::ChainSize(), error, &fresh))
                return false;
            QSqlDatabase db = OpenDatabaseFile(file, QStringLiteral("chain"), error);
            if (!db.isOpen())
                return false;
            QSqlQuery q(db);
            bool ok = q.exec(QStringLiteral("attach database '%1' as c").arg(kept));
            QStringList tables;
            ok = ok && q.exec(QStringLiteral("select name from c.sqlite_master where type='table' and name not like 'sqlite%'"));
            while (ok && q.next())
                tables << q.value(0).toString();
            ok = ok && db.transaction();
            for (const QString& t : tables)
                ok = ok && q.exec(QStringLiteral("delete from main.\"%1\"").arg(t))
                    && q.exec(QStringLiteral("insert into main.\"%1\" select * from c.\"%1\"").arg(t));
            ok = ok && db.commit() && q.exec(QStringLiteral("detach database c")) && q.exec(QStringLiteral("analyze"));
            if (!ok)
                *error = q.lastError().text();
            q = QSqlQuery();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("chain"));
            std::fprintf(stderr, "chain %s and copied in %.1f s\n", fresh ? "made" : "found", made.elapsed() / 1000.0);
            return ok;
        },
        [&main] {
            main = std::make_unique<TFmain>();
            main->OperatorName = S("超级用户");
            main->BusinessDate = QStringLiteral("2025-12-31");
            main->DatabaseKind = QStringLiteral("interbase");
            Fmain = main.get();
        },
        [&main] {
            Fmain = nullptr;
            main.reset();
        });
}
