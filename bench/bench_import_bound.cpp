// A head-office package of 5,000,000 medical records (customerbl.db) taken
// in at a branch (dralldata) within the import's memory bound: the
// package's rows are read one at a time, checked whole before anything is
// written, and written in one transaction. The counters give the rows
// taken, the package file's size and the peak of the process's resident
// memory during the import above what it held before it (Linux: the peak
// is reset through /proc/self/clear_refs before the import). The resident
// peak counts the pages of the account set's file that its connection maps
// for reading (up to 1 GiB, clean pages of the file cache the kernel takes
// back at will); the memory the import itself holds is its anonymous
// memory, sampled every 20 ms while the import runs (peak_anon_*).
//
// BENCH_IMPORT_ROWS overrides the number of records (for a quick run).
#include "benchserver.h"
#include "session/methods.h"
#include "datadir.h"
#include "maintenance/maintenance.h"
#include "exchange/packagerows.h"
#include "schema.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

QTemporaryDir* g_root = nullptr;
qint64 g_rows = 5000000;

QString Root(const QString& name) { return QDir(g_root->path()).filePath(name); }

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 elsewhere.
qint64 StatusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

bool Fill(QSqlDatabase& db)
{
    QSqlQuery q(db);
    const QStringList sql = {
        QStringLiteral("BEGIN"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000) "
                       "INSERT INTO customer (id, number, name, class, pjrq) SELECT i, 'K'||i, '客户'||i, '/零售客户', '2024-01-01' FROM n"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                       "INSERT INTO customerbl (id, customerid, number, name, jcrq, lxj, rxj, description) "
                       "SELECT i, 1+i%1000, 'K'||(1+i%1000), '客户'||(1+i%1000), printf('2024-%02d-%02d %07d', 1+i%12, 1+i%28, i), '-1.25', '-1.50', '复查' FROM n")
            .arg(g_rows),
        QStringLiteral("COMMIT"),
        QStringLiteral("update systemset set f_value=(select max(id) from customer) where mkey='标识' and name='customer'"),
        QStringLiteral("update systemset set f_value=(select max(id) from customerbl) where mkey='标识' and name='customerbl'"),
    };
    for (const QString& s : sql)
        if (!q.exec(s)) {
            std::fprintf(stderr, "%s\n", qPrintable(s));
            return false;
        }
    return true;
}

QString RecordsChoices()
{
    return HeadOfficeExportChoices({ QStringLiteral("CheckBox6"), QStringLiteral("RadioButton12"), QStringLiteral("RadioButton11") }, QStringLiteral("edit1=2030-01-01|edit2=2030-01-01|edit3=|edit4="));
}

void BM_ImportRecordsWithinTheBound(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Session branch;
        QString error;
        branch.db = OpenDatabaseFile(BusinessDbPath(QStringLiteral("branch")), QStringLiteral("branch"), &error);
        branch.SessionUser = QStringLiteral("超级用户");
        branch.SessionDb = QStringLiteral("branch");
        const qint64 before = StatusKb("VmRSS:");
        const qint64 anonBefore = StatusKb("RssAnon:");
        std::atomic<bool> done { false };
        std::atomic<qint64> anonPeak { anonBefore };
        std::thread sampler([&] {
            while (!done.load()) {
                anonPeak.store(std::max(anonPeak.load(), StatusKb("RssAnon:")));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        ResetPeak();
        state.ResumeTiming();
        const QString reply = dralldata(branch, {});
        state.PauseTiming();
        const qint64 peak = StatusKb("VmHWM:");
        done.store(true);
        sampler.join();
        state.counters["peak_anon_MB"] = double(anonPeak.load()) / 1024.0;
        state.counters["peak_anon_above_MB"] = double(anonPeak.load() - anonBefore) / 1024.0;
        if (!reply.startsWith(QLatin1String("true")))
            state.SkipWithError(qPrintable(QStringLiteral("reply ") + reply.left(300)));
        QSqlQuery q(branch.db);
        q.exec(QStringLiteral("select count(*) from customerbl"));
        state.counters["records"] = q.next() ? q.value(0).toDouble() : -1;
        q.finish();
        state.counters["peak_above_MB"] = double(peak - before) / 1024.0;
        state.counters["peak_MB"] = double(peak) / 1024.0;
        state.counters["bound_MB"] = double(kPackageRowsHeldAtMost >> 20);
        state.counters["file_MB"] = double(QFileInfo(QDir(Root(QStringLiteral("intemp"))).filePath(QStringLiteral("customerbl.db"))).size()) / 1e6;
        branch.db.close();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ImportRecordsWithinTheBound)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const char* rows = std::getenv("BENCH_IMPORT_ROWS"))
        g_rows = std::atoll(rows);
    QTemporaryDir root;
    g_root = &root;
    QString error;
    if (!PrepareMaintenanceRoot(root.path(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QFile::copy(TemplatePath(), BusinessDbPath(QStringLiteral("branch")));
    {
        Session head;
        head.db = OpenDatabaseFile(BusinessDbPath(QStringLiteral("deroziv")), QStringLiteral("head"), &error);
        head.SessionUser = QStringLiteral("超级用户");
        head.SessionDb = QStringLiteral("deroziv");
        if (!head.db.isOpen() || !Fill(head.db)) {
            std::fprintf(stderr, "cannot prepare the head office\n");
            return 1;
        }
        const QString reply = dcalldata(head, { RecordsChoices() });
        if (!reply.startsWith(QLatin1String("true"))) {
            std::fprintf(stderr, "head-office package: %s\n", qPrintable(reply));
            return 1;
        }
        head.db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("head"));
    const QDir out(Root(QStringLiteral("outtemp")));
    for (const QString& name : out.entryList(QDir::Files))
        QFile::rename(out.filePath(name), QDir(Root(QStringLiteral("intemp"))).filePath(name));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
