// The exit backup of an account set with 1,000,000 document lines: the
// consistent copy of its database and the archive of the copy. Reports the
// time of both steps and the archive's size.
#include "backupfile.h"
#include "datadir.h"
#include "schema.h"
#include "snapshot.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds a business database holding 1,000,000 detail lines, four to a retail document, then times
// a snapshot of it and the packing of that copy into an archive. main runs Prepare before any
// benchmark, and Prepare sets g_db, the source every iteration reads. Each of the three iterations
// removes the previous copy, snapshots, packs and notes the archive's size. The counters then give
// both sizes in MB.
constexpr int kLines = 1000000;
constexpr int kLinesPerDocument = 4;

QString g_db;

bool Prepare(QString* error)
{
    g_db = BusinessDbPath(QStringLiteral("deroziv"));
    if (!BuildDatabaseFile(QStringLiteral("business"), g_db, error))
        return false;
    QSqlDatabase d = OpenDatabaseFile(g_db, QStringLiteral("bench"), error);
    if (!d.isOpen())
        return false;
    QSqlQuery q(d);
    // With synchronous off, SQLite skips syncing to disk on each write, and the one transaction
    // opened next makes the million inserts a single commit.
    q.exec(QStringLiteral("pragma synchronous=off"));
    if (!d.transaction()) {
        *error = QStringLiteral("no transaction");
        return false;
    }
    QSqlQuery head(d);
    head.prepare(QStringLiteral("insert into maincheck (id, number, djtype, rq) values (?, ?, '零售单', ?)"));
    q.prepare(QStringLiteral("insert into detailcheck (id, checkid, goodsid, number, price, zk, je, lsj, ckmoney, ml, sptype, spph) "
                             "values (?, ?, ?, ?, ?, 0.9, ?, ?, ?, ?, '镜片', ?)"));
    for (int line = 1; line <= kLines; ++line) {
        const int document = (line - 1) / kLinesPerDocument + 1;
        if ((line - 1) % kLinesPerDocument == 0) {
            head.bindValue(0, document);
            head.bindValue(1, QStringLiteral("LS%1").arg(document, 8, 10, QLatin1Char('0')));
            // Document 13 gives month 13%12+1 = 2 and day 13%28+1 = 14, so "2012-02-14". Months
            // stay in 1..12 and days in 1..28, so every date exists.
            head.bindValue(2, QStringLiteral("2012-%1-%2").arg(document % 12 + 1, 2, 10, QLatin1Char('0')).arg(document % 28 + 1, 2, 10, QLatin1Char('0')));
            head.exec();
        }
        const double price = 10 + (qint64(line) * 37) % 990;
        const double number = 1 + line % 3;
        // line*7919 reaches about 7.9e9, past int, hence the qint64 product. The goods id lands in
        // 1..20000.
        const QVariant values[] = { line, document, int(1 + (qint64(line) * 7919) % 20000), number, price, number * price * 0.9, price * 1.2,
                                    number * price * 0.6, number * price * 0.3, QStringLiteral("P%1").arg(line % 5000) };
        for (int i = 0; i < 10; ++i)
            q.bindValue(i, values[i]);
        if (!q.exec()) {
            *error = QStringLiteral("insert failed");
            return false;
        }
    }
    d.commit();
    q.finish();
    head.finish();
    d.close();
    return true;
}

void BM_ExitBackup(benchmark::State& state)
{
    QTemporaryDir work;
    qint64 size = 0;
    for (auto _ : state) {
        const QString copy = work.filePath(QStringLiteral("deroziv.db"));
        const QString archive = work.filePath(QStringLiteral("backup2012-08-28.bck"));
        QFile::remove(copy);
        QString error;
        if (!SnapshotDatabase(g_db, copy, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        TBackupFile file;
        if (!file.PackArchive({ copy }, archive)) {
            state.SkipWithError("pack failed");
            break;
        }
        // Only the last iteration's size is kept. It stays 0 if the first iteration fails.
        size = QFileInfo(archive).size();
    }
    state.counters["database_MB"] = double(QFileInfo(g_db).size()) / 1e6;
    state.counters["archive_MB"] = double(size) / 1e6;
}
BENCHMARK(BM_ExitBackup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // DataDir() is read before SetDataDir moves the data folder, so scripts still come from the
    // default folder while the account set is built in the temporary one.
    SetScriptDir(DataDir());
    SetDataDir(dir.path());
    QString error;
    if (!Prepare(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
