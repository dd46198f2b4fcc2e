// The report benchmarks' account set: makes (or finds, when the generator and
// the template are unchanged) the chain of 1,000,000 detail lines, tells how
// long it took and how large it is, and shows the plan and the time of the
// reports' statements run straight in SQLite.
//
//   bench_chainset [--small] [--keep DIR]
//
// The set is kept as DIR/chain.db (default: benchdata beside the bench folder).
#include "shopset_chain.h"

#include "queries/exactsum.h"
#include "queries/parallelgroup.h"

#include "../tests/common/reportcompose.h"

#include "datadir.h"
#include "reportindexes.h"
#include "schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Runs SQLite's "explain query plan" on the statement and prints the detail column (index 3 of
// each plan row), one "plan:" line per step; if the statement fails, it prints the error and
// nothing else.
void Plan(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("explain query plan ") + sql)) {
        std::printf("  plan: %s\n", qPrintable(q.lastError().text()));
        return;
    }
    while (q.next())
        std::printf("  plan: %s\n", qPrintable(q.value(3).toString()));
}

// Milliseconds to the first row and to the last, and the row count; the best
// of three runs.
void Time(QSqlDatabase db, const QString& label, const QString& sql)
{
    // Both minima start at 1e9 ms, so the first run's times always replace them.
    double first = 1e9, last = 1e9;
    qint64 rows = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        QSqlQuery q(db);
        // Forward-only reading lets the driver drop each row once it is read, so the timing covers
        // streaming the rows rather than keeping them.
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            std::printf("%s: %s\n%s\n", qPrintable(label), qPrintable(q.lastError().text()), qPrintable(sql));
            // A failing statement prints its label, the error and the statement text, and returns
            // before any plan is shown.
            return;
        }
        rows = 0;
        double f = -1;
        while (q.next()) {
            // rows++ == 0 is true only for the first row, so f holds the time at which the first
            // row arrived.
            if (rows++ == 0)
                f = clock.nsecsElapsed() / 1e6;
        }
        first = std::min(first, f < 0 ? clock.nsecsElapsed() / 1e6 : f);
        last = std::min(last, clock.nsecsElapsed() / 1e6);
    }
    // rows is the count from the last of the three runs.
    std::printf("%-28s first row %8.1f ms, last row %8.1f ms, %lld rows\n", qPrintable(label), first, last, rows);
    // The plan is printed after the timed runs, so explaining it never counts toward the times.
    Plan(db, sql);
}

// The statement run in parts at once: the time (best of three) and whether
// its rows are those of the whole statement, value for value (reals to 15
// significant digits, the most the reports show).
void Split(QSqlDatabase db, const QString& label, const QString& sql)
{
    // The whole statement runs once, untimed, as the reference that every cell of the split result
    // is checked against.
    ParallelGroup::Result whole;
    ParallelGroup::RunWhole(db, sql, &whole);
    double best = 1e9;
    ParallelGroup::Result split;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        // When ParallelGroup::Run declines, only "not split" is printed and no cells are compared.
        if (!ParallelGroup::Run(db, sql, &split)) {
            std::printf("%-28s not split\n", qPrintable(label));
            return;
        }
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    qint64 exact = 0, near = 0, apart = 0;
    // Rows are compared by position, so the split rows must come back in the same order; if the
    // row or column counts differ, no cell is compared and all three counts stay 0.
    const bool sameShape = split.rows.size() == whole.rows.size() && split.record.count() == whole.record.count();
    for (qsizetype r = 0; sameShape && r < whole.rows.size(); ++r)
        for (int c = 0; c < whole.record.count(); ++c) {
            const QVariant& a = split.rows[r][c];
            const QVariant& b = whole.rows[r][c];
            // A cell is exact when type and value match; a pair of doubles that differ but print
            // alike at 15 significant digits counts as near: 0.1+0.2 (0.30000000000000004) and 0.3
            // both print as "0.3".
            if (a.metaType() == b.metaType() && a == b)
                ++exact;
            else if (a.metaType() == b.metaType() && a.metaType().id() == QMetaType::Double
                     && QString::number(a.toDouble(), 'g', 15) == QString::number(b.toDouble(), 'g', 15))
                ++near;
            else
                ++apart;
        }
    std::printf("%-28s in parts (%d) last row %8.1f ms, %lld rows; %s: %lld cells equal, %lld equal to 15 digits, %lld differ\n",
                qPrintable(label), ParallelGroup::Parts(), best, qint64(split.rows.size()), sameShape ? "same shape" : "OTHER SHAPE",
                exact, near, apart);
}

// Builds a report's statement without running it: it reads the report's 查询条件 rows from local, and
// each row whose cfname is a key of byCaption gets that value at its ord. An empty map leaves
// every condition unset.
QString Report(QSqlDatabase local, QSqlDatabase business, const QString& name, const QMap<QString, QString>& byCaption)
{
    ReportCompose::Input in;
    in.business = business;
    for (const ReportCompose::Row& r : ReportCompose::Rows(local, name, QStringLiteral("查询条件"), false))
        if (byCaption.contains(r.cfname))
            in.values[r.ord] = byCaption.value(r.cfname);
    return ReportCompose::Composer(local, name).Compose(in).statement;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // --small picks both the small chain size and its own file, chain-small.db, so the two sets
    // never overwrite each other.
    const bool small = args.contains(QStringLiteral("--small"));
    // The default keep folder is benchdata, one level above the executable's folder.
    QString keep = QDir(app.applicationDirPath()).absoluteFilePath(QStringLiteral("../benchdata"));
    // at > 0 skips the program name at index 0; a trailing --keep with no folder after it is
    // ignored.
    if (const int at = args.indexOf(QStringLiteral("--keep")); at > 0 && at + 1 < args.size())
        keep = args.at(at + 1);
    QDir().mkpath(keep);
    // The temporary folder holds the data folder and local.db, and is removed when main returns.
    QTemporaryDir dir;
    // DataDir() is read before SetDataDir moves the data folder into the temporary folder, so the
    // script folder keeps the earlier location.
    SetScriptDir(DataDir());
    SetDataDir(dir.path());
    QString error;
    // The template must exist before TemplatePath() is handed to EnsureChain.
    if (!EnsureTemplate(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const ShopSet::ChainSize size = small ? ShopSet::ChainSize::Small() : ShopSet::ChainSize();
    const QString path = QDir(keep).absoluteFilePath(small ? QStringLiteral("chain-small.db") : QStringLiteral("chain.db"));
    QElapsedTimer clock;
    // The clock covers only EnsureChain; its time is printed only when the set was made.
    clock.start();
    bool made = false;
    ShopSet::ChainFigures figures;
    // made comes back true only when the chain was built anew, and the figures are printed only in
    // that case.
    if (!ShopSet::EnsureChain(path, TemplatePath(), size, &error, &made, &figures)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (made)
        std::printf("made %s in %.1f s: %lld documents (%lld reversed, with as many red-letter copies), %lld lines, "
                    "%lld journal rows, %lld stock rows\n",
                    qPrintable(path), clock.elapsed() / 1000.0, figures.documents, figures.reversed, figures.lines,
                    figures.journal, figures.stockRows);
    else
        std::printf("kept %s (generator and template unchanged)\n", qPrintable(path));
    // Size in MiB (1,048,576 bytes).
    std::printf("file size %.1f MB\n", QFileInfo(path).size() / 1048576.0);

    // local.db is built anew each run, and Report reads the report definitions from it.
    const QString localPath = dir.filePath(QStringLiteral("local.db"));
    if (!BuildDatabaseFile(QStringLiteral("local"), localPath, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QSqlDatabase local = OpenDatabaseFile(localPath, QStringLiteral("bench-local"), &error);
    QSqlDatabase db = OpenDatabaseFile(path, QStringLiteral("bench-chain"), &error);
    // A single check covers both opens, so error holds whatever the opens last wrote.
    if (!db.isOpen() || !local.isOpen()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // as the server's sessions read and sum
    InstallExactSums(db);
    MapForReading(db);
    QSqlQuery span(db);
    // The span query is not checked; an empty maincheck leaves from and to empty.
    span.exec(QStringLiteral("select min(rq), max(rq) from maincheck"));
    span.next();
    const QString from = span.value(0).toString(), to = span.value(1).toString();
    // a period of about 100,000 sales-book lines: the last weeks of the set
    QSqlQuery period(db);
    // With dates descending, offset 100000 picks the date of the 100,001st newest audited sales
    // line. Starting at that date, the period holds at least 100,000 such lines.
    period.exec(QStringLiteral("select m.rq from maincheck m join detailcheck d on d.checkid=m.id where m.ifcheck='true' "
                               "and m.djtype in ('零售单','批发单','销售退货单','借转销售单','收款单') order by m.rq desc limit 1 offset 100000"));
    // When the set has fewer lines than that, no row comes back and the sales book covers the
    // whole span.
    const QString bookFrom = period.next() ? period.value(0).toString() : from;
    // One year back plus a day: a last date of 2025-12-31 gives 2024-12-31, then 2025-01-01.
    const QString yearFrom = QDate::fromString(to, Qt::ISODate).addYears(-1).addDays(1).toString(Qt::ISODate);
    // left(8) of an ISO date keeps "YYYY-MM-", so 2025-12-31 gives 2025-12-01.
    const QString monthFrom = to.left(8) + QStringLiteral("01");
    std::printf("set spans %s .. %s; sales book from %s; a year from %s\n", qPrintable(from), qPrintable(to),
                qPrintable(bookFrom), qPrintable(yearFrom));

    // Each of the six reports is composed with no conditions and run both whole and in parts.
    for (const char* name : { "商品销售查询", "客户销售查询", "库存查询", "进货查询", "品牌销售查询", "销售月报查询" })
        Split(db, QString::fromUtf8(name) + QStringLiteral(" (whole set)"), Report(local, db, QString::fromUtf8(name), {}));
    Time(db, QStringLiteral("商品销售查询 (whole set)"), Report(local, db, QStringLiteral("商品销售查询"), {}));
    // Only the start date is given, and the end condition stays unset.
    Time(db, QStringLiteral("商品销售查询 (a month)"), Report(local, db, QStringLiteral("商品销售查询"),
                                                       { { QStringLiteral("起始日期"), monthFrom } }));
    Time(db, QStringLiteral("客户销售查询 (whole set)"), Report(local, db, QStringLiteral("客户销售查询"), {}));
    Time(db, QStringLiteral("库存查询 (whole set)"), Report(local, db, QStringLiteral("库存查询"), {}));
    Time(db, QStringLiteral("库存查询 (class 镜片)"), Report(local, db, QStringLiteral("库存查询"),
                                                      { { QStringLiteral("商品类别"), QStringLiteral("/镜片") } }));
    Time(db, QStringLiteral("销售流水帐查询 (100k lines)"), Report(local, db, QStringLiteral("销售流水帐查询"),
                                                             { { QStringLiteral("起始日期"), bookFrom } }));
    // 经营历程查询 with the browser's shared columns
    Time(db, QStringLiteral("经营历程查询 (a year)"),
         Report(local, db, QStringLiteral("经营历程查询"), { { QStringLiteral("起始日期"), yearFrom } }));
    Time(db, QStringLiteral("进货查询 (whole set)"), Report(local, db, QStringLiteral("进货查询"), {}));
    Time(db, QStringLiteral("销售日报查询 (whole set)"), Report(local, db, QStringLiteral("销售日报查询"), {}));
    Time(db, QStringLiteral("品牌销售查询 (whole set)"), Report(local, db, QStringLiteral("品牌销售查询"), {}));
    // The monthly statement is composed once, so the printed text is exactly the one timed.
    const QString monthly = Report(local, db, QStringLiteral("销售月报查询"), {});
    Time(db, QStringLiteral("销售月报查询 (whole set)"), monthly);
    // for the sqlite3 shell on the same file
    std::printf("销售月报查询: %s\n", qPrintable(monthly));
    Time(db, QStringLiteral("镜片库存查询"), Report(local, db, QStringLiteral("镜片库存查询"), {}));
    // These statements are plain SQL and do not go through Report.
    Time(db, QStringLiteral("receivables from documents"),
         QStringLiteral("select customerid, sum(cjmoney-sfmoney) from maincheck where ifcheck='true' and ifrollback='false' "
                        "and djtype in ('零售单','批发单') group by customerid"));
    Time(db, QStringLiteral("cash journal of a month"),
         QStringLiteral("select m.rq, m.number, c.zjmoney, c.jsmoney from subchange c join maincheck m on m.id=c.checkid "
                        "where c.subjectid=(select id from subject where name='现金') and m.rq>='%1' order by m.rq")
             .arg(monthFrom));
    // A fixed document id is the value of the single-document lookup.
    Time(db, QStringLiteral("documents settling one"),
         QStringLiteral("select id from maincheck where ysdjid=%1").arg(12345));
    local.close();
    db.close();
    return 0;
}
