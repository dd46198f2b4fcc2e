// The exchange between head office and branches on a large account set:
// the head-office package of 20,000 customers and 100,000 documents with
// 300,000 lines written into outtemp (dcalldata) and packed into its
// archive, and at the head office the import of a branch package of 20,000
// new documents with 60,000 lines (drfddata), made as a branch makes it:
// sealed, and keyed with the chain key the branch took from its head
// office. Each runs on a session's own connection, as the server runs it
// for a client.
#include "backupfile.h"
#include "benchserver.h"
#include "session/methods.h"
#include "datadir.h"
#include "exchange/chainidentity.h"
#include "maintenance/maintenance.h"
#include "schema.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QTemporaryDir* g_root = nullptr;
Session* g_head = nullptr;

QString Root(const QString& name) { return QDir(g_root->path()).filePath(name); }

// Documents numbered prefix + i for customers prefix"K" + 1..customers,
// shipped from the store (head office's 1, the branch's own 2).
bool Fill(QSqlDatabase& db, const QString& prefix, int customers, int documents, int linesPerDocument, int store)
{
    QSqlQuery q(db);
    // Tokens in braces, not QString::arg: the statements hold "%" of their own.
    const auto text = [&](const char* sql) {
        return QString::fromUtf8(sql)
            .replace(QStringLiteral("{P}"), prefix)
            .replace(QStringLiteral("{C}"), QString::number(customers))
            .replace(QStringLiteral("{D}"), QString::number(documents))
            .replace(QStringLiteral("{L}"), QString::number(documents * linesPerDocument))
            .replace(QStringLiteral("{PER}"), QString::number(linesPerDocument))
            .replace(QStringLiteral("{S}"), QString::number(store));
    };
    const QStringList sql = {
        text("BEGIN"),
        text("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<{C}) "
             "INSERT INTO customer (id, number, name, class, pjrq) SELECT i, '{P}K'||i, '客户'||i, '/零售客户', '2024-01-01' FROM n"),
        text("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<{D}) "
             "INSERT INTO maincheck (id, number, djtype, rq, ifcheck, ifrollback, customerid, chstoreid, sfmoney, skje, description) "
             "SELECT i, '{P}'||i, '零售单', printf('2024-%02d-%02d', 1+i%12, 1+i%28), 'true', 'false', 1+i%{C}, {S}, 100, 100, '备注' FROM n"),
        text("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<{L}) "
             "INSERT INTO detailcheck (id, checkid, goodsid, number, price, je) SELECT i, 1+(i-1)/{PER}, 1+i%200, 1, 10, 10 FROM n"),
        text("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<200) "
             "INSERT INTO goods (id, number, name, class) SELECT i, 'G'||i, '商品'||i, '/其它' FROM n"),
        text("INSERT OR REPLACE INTO store (id, number, name) VALUES (1, '001', '总店'), (2, '02', '东门分店')"),
        text("COMMIT"),
    };
    for (const QString& s : sql) {
        if (!q.exec(s)) {
            std::fprintf(stderr, "%s\n", qPrintable(s));
            return false;
        }
    }
    for (const char* table : { "customer", "maincheck", "detailcheck", "goods", "store" })
        q.exec(QStringLiteral("update systemset set f_value=(select max(id) from %1) where mkey='标识' and name='%1'").arg(QLatin1String(table)));
    return true;
}

QString HeadOfficeChoices()
{
    return HeadOfficeExportChoices({ QStringLiteral("CheckBox1"), QStringLiteral("RadioButton1"), QStringLiteral("RadioButton10") }, QStringLiteral("edit1=2024-01-01|edit2=2024-12-31|edit3=2024-01-01|edit4=2024-12-31"));
}

// False, with the run marked failed, when the reply is a refusal; the
// loop then ends at once (a failed run is neither paused nor resumed).
bool Expect(benchmark::State& state, const QString& reply)
{
    if (reply.startsWith(QLatin1String("true")))
        return true;
    state.SkipWithError(qPrintable(QStringLiteral("reply ") + reply));
    return false;
}

void ClearFolder(const QString& folder)
{
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files))
        dir.remove(name);
}

void BM_HeadOfficePackage(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ClearFolder(Root(QStringLiteral("outtemp")));
        state.ResumeTiming();
        if (!Expect(state, dcalldata(*g_head, { HeadOfficeChoices() })))
            break;
    }
    // What the package holds, read back from its files.
    for (const char* table : { "customer", "maincheck", "detailcheck" }) {
        const QString name = QStringLiteral("count-") + QLatin1String(table);
        {
            QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            file.setDatabaseName(QDir(Root(QStringLiteral("outtemp"))).filePath(QLatin1String(table) + QStringLiteral(".db")));
            file.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            file.open();
            QSqlQuery q(file);
            q.exec(QStringLiteral("select count(*) from ") + QLatin1String(table));
            state.counters[table] = q.next() ? q.value(0).toDouble() : -1;
        }
        QSqlDatabase::removeDatabase(name);
    }
}

void BM_PackHeadOfficeArchive(benchmark::State& state)
{
    QStringList files;
    const QDir out(Root(QStringLiteral("outtemp")));
    for (const QString& name : out.entryList(QDir::Files))
        files << out.filePath(name);
    for (auto _ : state) {
        TBackupFile archive;
        if (!archive.PackArchive(files, Root(QStringLiteral("head.bck"))))
            state.SkipWithError("pack failed");
    }
    state.counters["MB"] = double(QFileInfo(Root(QStringLiteral("head.bck"))).size()) / 1e6;
}

// Each run imports into a fresh copy of the receiving set, so the
// documents are new every time.
void BM_ImportBranchDocuments(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = BusinessDbPath(QStringLiteral("office"));
        QSqlDatabase::removeDatabase(QStringLiteral("office"));
        QFile::remove(target);
        QFile::copy(Root(QStringLiteral("office-start.db")), target);
        Session office;
        QString error;
        office.db = OpenDatabaseFile(target, QStringLiteral("office"), &error);
        office.SessionUser = QStringLiteral("超级用户");
        office.SessionDb = QStringLiteral("office");
        state.ResumeTiming();
        const QString reply = drfddata(office, {});
        if (!Expect(state, reply)) {
            office.db.close();
            break;
        }
        state.PauseTiming();
        QSqlQuery q(office.db);
        q.exec(QStringLiteral("select count(*) from maincheck"));
        q.next();
        state.counters["documents"] = q.value(0).toDouble();
        q.finish();
        office.db.close();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_HeadOfficePackage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PackHeadOfficeArchive)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportBranchDocuments)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    g_root = &root;
    QString error;
    if (!PrepareMaintenanceRoot(root.path(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QFile::copy(TemplatePath(), BusinessDbPath(QStringLiteral("branch")));
    QFile::copy(TemplatePath(), Root(QStringLiteral("office-start.db")));

    Session head;
    head.db = OpenDatabaseFile(BusinessDbPath(QStringLiteral("deroziv")), QStringLiteral("head"), &error);
    head.SessionUser = QStringLiteral("超级用户");
    head.SessionDb = QStringLiteral("deroziv");
    g_head = &head;
    if (!head.db.isOpen() || !Fill(head.db, QStringLiteral("H"), 20000, 100000, 3, 1)) {
        std::fprintf(stderr, "cannot prepare the head office\n");
        return 1;
    }

    // The head office that takes the branch's package has its chain key
    // (made at its first export).
    QString chainKey;
    {
        QString e;
        QSqlDatabase office = OpenDatabaseFile(Root(QStringLiteral("office-start.db")), QStringLiteral("office-key"), &e);
        chainKey = office.isOpen() ? MakeChainKey(office) : QString();
        office.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("office-key"));
    if (chainKey.isEmpty()) {
        std::fprintf(stderr, "cannot key the head office\n");
        return 1;
    }

    // The branch package: 20,000 documents with 60,000 lines, carried into
    // intemp once.
    {
        Session branch;
        branch.db = OpenDatabaseFile(BusinessDbPath(QStringLiteral("branch")), QStringLiteral("branch"), &error);
        branch.SessionUser = QStringLiteral("超级用户");
        branch.SessionDb = QStringLiteral("branch");
        if (!branch.db.isOpen() || !Fill(branch.db, QStringLiteral("B"), 1000, 20000, 3, 2)) {
            std::fprintf(stderr, "cannot prepare the branch\n");
            return 1;
        }
        {
            // The branch names its store, as its export window asks.
            QSqlQuery q(branch.db);
            q.exec(QStringLiteral("INSERT INTO systemset (id, mkey, name, f_value) VALUES "
                                  "(9000, '分店导出数据到总部', '本分店标识', '2')"));
            // The chain key it took from head office's first package.
            q.prepare(QStringLiteral("INSERT INTO systemset (id, mkey, name, f_value) VALUES (9001, ?, ?, ?)"));
            q.addBindValue(kChainGroup);
            q.addBindValue(kChainKey);
            q.addBindValue(chainKey);
            q.exec();
        }
        const QString reply = fdtozb(branch, { QStringLiteral("|RadioButton1=false|RadioButton2=true|RadioButton3=false|CheckBox1=false|"
                                                              "RadioButton4=false|RadioButton5=false|CheckBox6=false|RadioButton12=false|"
                                                              "RadioButton13=false|RadioButton14=false|edit1=|edit2=|edit4=|edit5=") });
        if (reply != QLatin1String("true")) {
            std::fprintf(stderr, "branch package: %s\n", qPrintable(reply));
            return 1;
        }
        branch.db.close();
        const QDir out(Root(QStringLiteral("outtemp")));
        for (const QString& name : out.entryList(QDir::Files))
            QFile::rename(out.filePath(name), QDir(Root(QStringLiteral("intemp"))).filePath(name));
    }
    {
        QString e;
        QSqlDatabase office = OpenDatabaseFile(Root(QStringLiteral("office-start.db")), QStringLiteral("office-start"), &e);
        QSqlQuery q(office);
        q.exec(QStringLiteral("INSERT OR REPLACE INTO store (id, number, name) VALUES (1, '001', '总店'), (2, '02', '东门分店')"));
        // Head office's goods, which the branch sells under their ids.
        q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<200) "
                              "INSERT OR REPLACE INTO goods (id, number, name, class) SELECT i, 'G'||i, '商品'||i, '/其它' FROM n"));
        q.exec(QStringLiteral("update systemset set f_value='200' where mkey='标识' and name='goods'"));
        q.finish();
        office.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("office-start"));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    head.db.close();
    return 0;
}
