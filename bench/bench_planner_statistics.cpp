// Planner statistics of a large account set that has none (the chain set of
// the report benchmarks: two years, about 200,000 documents with about
// 1,000,000 lines): the first login, which analyses the set from samples of
// each index, against SQLite analysing every row of the same file (what the
// first login did before) and against a login to a set that has statistics;
// the report statements planned from the samples against planned from every
// row; and a session closing after it ran the reports on a set without
// statistics, which brings them up to date. Times and the growth of the
// process's resident peak (the file's pages a read maps count).
//
//   bench_planner_statistics
//
// The chain set is made once beside the benchmarks (build/benchdata, shared
// with the report benchmarks) and kept.
#include "testlogin.h"
#include "wire/Userver.h"
#include "session/methods.h"
#include "session/serverstate.h"
#include "session/sessionconnections.h"
#include "datadir.h"
#include "schema.h"
#include "shopset_chain.h"
#include "wire.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

const QString Db = QStringLiteral("deroziv");

struct Cost {
    double ms = 0;
    double mb = 0; // the process's resident peak above what it held before
};

// A line of /proc/self/status in kB.
qint64 StatusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

Cost Measure(const std::function<void()>& work)
{
    // The peak starts again from what is resident now.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    const qint64 before = StatusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    work();
    Cost c;
    c.ms = clock.nsecsElapsed() / 1e6;
    c.mb = (StatusKb("VmHWM:") - before) / 1024.0;
    return c;
}

bool Copy(const QString& from, const QString& to)
{
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(to + QLatin1String(suffix));
    return QFile::copy(from, to) && QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void Run(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    while (q.next()) { }
}

QString Plan(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("explain query plan ") + sql);
    QStringList steps;
    while (q.next())
        steps << q.value(3).toString();
    return steps.join(QStringLiteral(" | "));
}

// A login over loopback: connect, setparam. The server opens the set when the
// connection comes.
double Login(quint16 port)
{
    QElapsedTimer clock;
    clock.start();
    WireClient client;
    if (!ConnectLoggedIn(client, port, 60000)
        || !client.call(QStringLiteral("setparam"), { S("超级用户|2025-12-31") }).startsWith(Db))
        std::fprintf(stderr, "login failed\n");
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SetScriptDir(DataDir());
    SetDataDir(dir.path());
    QString error;
    if (!EnsureTemplate(&error) || !EnsureServerSetDb(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString keep = QStringLiteral(PQ_BINARY_DIR "/benchdata");
    QDir().mkpath(keep);
    const QString chain = keep + QStringLiteral("/chain.db");
    bool made = false;
    QElapsedTimer making;
    making.start();
    if (!ShopSet::EnsureChain(chain, TemplatePath(), ShopSet::ChainSize(), &error, &made)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stderr, "chain set %s in %.1f s\n", made ? "made" : "kept", making.elapsed() / 1000.0);
    const QString sampled = BusinessDbPath(Db);
    const QString full = dir.filePath(QStringLiteral("full.db"));
    const QString fresh = dir.filePath(QStringLiteral("fresh.db"));
    for (const QString& path : { sampled, full, fresh }) {
        if (!Copy(chain, path)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(chain));
            return 1;
        }
        QSqlDatabase d = OpenDatabaseFile(path, QStringLiteral("clean"), &error);
        QSqlQuery(d).exec(QStringLiteral("drop table if exists sqlite_stat1"));
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("clean"));
    }

    // The floor: SQLite analysing every row of the same file.
    Cost everyRow;
    {
        QSqlDatabase d = OpenDatabaseFile(full, QStringLiteral("full"), &error);
        everyRow = Measure([&] { Run(d, QStringLiteral("analyze")); });
    }
    QSqlDatabase::removeDatabase(QStringLiteral("full"));

    ServerState::AddAccountSet(S("默认帐套"), Db);
    ServerState::SetActiveSet(S("默认帐套"), Db);
    SocketServer server;
    if (!server.start(0, &error, QHostAddress::LocalHost)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    double firstMs = 0, secondMs = 0;
    const Cost first = Measure([&] { firstMs = Login(server.port()); });
    const Cost second = Measure([&] { secondMs = Login(server.port()); });
    server.stop();

    std::printf("first login to a set of %d documents without planner statistics\n", ShopSet::ChainSize().documents);
    std::printf("  SQLite analysing every row:   %9.1f ms  %7.1f MB\n", everyRow.ms, everyRow.mb);
    std::printf("  first login (sampled):        %9.1f ms  %7.1f MB   %5.1f %% of every row's time\n", firstMs, first.mb,
        100.0 * firstMs / everyRow.ms);
    std::printf("  next login (statistics there):%9.1f ms  %7.1f MB   first login %.1fx of it\n", secondMs, second.mb, firstMs / secondMs);

    // The report statements planned from the samples and from every row.
    const QString from = S("2025-11-01");
    const QList<QPair<const char*, QString>> reports {
        { "sales by goods",
            S("select goods.id,sum(detailcheck.ml) as ml,goods.number,goods.name,sum(detailcheck.number) as xssl,"
              "sum(detailcheck.je) as xsje from maincheck,detailcheck,goods where maincheck.id=detailcheck.checkid "
              "and detailcheck.goodsid=goods.id and maincheck.ifcheck='true' and maincheck.ifrollback='false' "
              "and maincheck.djtype in ('零售单','批发单','销售退货单') group by goods.id,goods.number,goods.name") },
        { "stock by goods",
            S("select goods.id,goods.number,goods.name,sum(storegoods.kcnumber) as kcsl,sum(storegoods.kcmoney) as kcje "
              "from storegoods,goods,store where storegoods.goodsid=goods.id and storegoods.storeid=store.id "
              "group by goods.id,goods.number,goods.name order by goods.number") },
        { "sales day book, two months",
            S("select maincheck.rq,maincheck.number,detailcheck.goodsid,detailcheck.number,detailcheck.je from maincheck,detailcheck "
              "where maincheck.id=detailcheck.checkid and maincheck.ifcheck='true' and maincheck.djtype in ('零售单','批发单','销售退货单') "
              "and maincheck.rq>='%1' order by maincheck.rq,maincheck.id")
                .arg(from) },
        { "a customer's documents",
            S("select id,rq,djtype,cjmoney from maincheck where customerid=17 and rq>='2024-06-01' order by rq") },
    };
    std::printf("report statements         sampled ms   every row ms   same plan\n");
    {
        QSqlDatabase s = OpenDatabaseFile(sampled, QStringLiteral("sampled"), &error);
        QSqlDatabase f = OpenDatabaseFile(full, QStringLiteral("every"), &error);
        for (const auto& [label, sql] : reports) {
            const Cost a = Measure([&] { Run(s, sql); });
            const Cost b = Measure([&] { Run(f, sql); });
            const QString planA = Plan(s, sql), planB = Plan(f, sql);
            std::printf("  %-26s %9.1f   %12.1f   %s\n", label, a.ms, b.ms, planA == planB ? "yes" : "no");
            if (planA != planB)
                std::printf("      sampled:   %s\n      every row: %s\n", qPrintable(planA), qPrintable(planB));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sampled"));
    QSqlDatabase::removeDatabase(QStringLiteral("every"));

    // A session that ran the reports on a set without statistics closes.
    RegisterAllMethods();
    Session session;
    if (!OpenSessionConnections(session, fresh, QStringLiteral("closing"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    for (const auto& [label, sql] : reports)
        Run(session.db, sql);
    const Cost closing = Measure([&] { CloseSessionConnections(session, QStringLiteral("closing")); });
    session.db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("closing"));
    int analysed = 0;
    {
        QSqlDatabase d = OpenDatabaseFile(fresh, QStringLiteral("look"), &error);
        QSqlQuery q(d);
        if (q.exec(QStringLiteral("select count(*) from sqlite_stat1")) && q.next())
            analysed = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    std::printf("a session closing after the reports on a set without statistics: %.1f ms, %.1f MB, %d index statistics made\n",
        closing.ms, closing.mb, analysed);
    return 0;
}
