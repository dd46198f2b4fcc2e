// Posting speed: audited 3-line retail sales (save + audit) from one client
// through the real server over loopback, against the same rows written by
// this program straight into a copy of the same database (WAL,
// synchronous=FULL, one transaction per sale). Prints both rates and the
// ratio.
//
//   bench_posting [sales [folder]]     (default 2000, the system's temporary folder)
//
// The folder holds the databases: on a disk each commit waits for its
// fsync, on a memory file system (/dev/shm) the figures are those of the
// processor alone.
#include "salebench.h"

#include <QSqlRecord>

#include <sys/resource.h>

using namespace salebench;

namespace {

struct SaleRows {
    QSqlRecord header;
    QList<QSqlRecord> lines;
    QList<QSqlRecord> journal;
};

QList<QSqlRecord> Rows(QSqlDatabase& d, const QString& sql, qint64 id)
{
    QSqlQuery q(d);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(id);
    q.exec();
    QList<QSqlRecord> rows;
    while (q.next())
        rows << q.record();
    return rows;
}

QString Insert(const QSqlRecord& r, const QString& table)
{
    QStringList names, marks;
    for (int i = 0; i < r.count(); ++i) {
        names << r.fieldName(i);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(','), marks.join(','));
}

void Bind(QSqlQuery& q, const QSqlRecord& r)
{
    for (int i = 0; i < r.count(); ++i)
        q.bindValue(i, r.value(i));
}

bool Exec(QSqlQuery& q, QString* error)
{
    if (q.exec())
        return true;
    *error = q.lastQuery() + QStringLiteral(": ") + q.lastError().text();
    return false;
}

// Writes the rows the server wrote for each sale into the raw copy, one
// transaction per sale: counters, header, lines, stock, subjects, journal.
// Answers the seconds taken, or -1.
double WriteRaw(const QString& rawPath, const QList<SaleRows>& sales, QString* error)
{
    double seconds = -1;
    {
        QSqlDatabase d = OpenDatabaseFile(rawPath, QStringLiteral("raw"), error);
        if (!d.isOpen())
            return -1;
        QSqlQuery begin(d), commit(d), counter(d), header(d), line(d), stock(d), subject(d), journal(d);
        begin.prepare(QStringLiteral("BEGIN IMMEDIATE"));
        commit.prepare(QStringLiteral("COMMIT"));
        counter.prepare(QStringLiteral("update systemset set f_value=? where mkey=? and name=?"));
        header.prepare(Insert(sales.first().header, QStringLiteral("maincheck")));
        line.prepare(Insert(sales.first().lines.first(), QStringLiteral("detailcheck")));
        stock.prepare(QStringLiteral("update storegoods set kcnumber=kcnumber-?, kcmoney=kcmoney-? where goodsid=? and storeid=?"));
        subject.prepare(QStringLiteral("update subject set ljmoney=ljmoney+?, bymoney=bymoney+? where id=?"));
        journal.prepare(Insert(sales.first().journal.first(), QStringLiteral("subchange")));
        auto setCounter = [&](const QString& mkey, const QString& name, const QVariant& value) {
            counter.bindValue(0, value.toString());
            counter.bindValue(1, mkey);
            counter.bindValue(2, name);
            return Exec(counter, error);
        };
        QElapsedTimer clock;
        clock.start();
        for (const SaleRows& s : sales) {
            bool ok = Exec(begin, error);
            ok = ok && setCounter(QStringLiteral("自动编号配置"), QStringLiteral("单据自动编号当前号码"), s.header.value(QStringLiteral("id")));
            ok = ok && setCounter(QStringLiteral("标识"), QStringLiteral("maincheck"), s.header.value(QStringLiteral("id")));
            ok = ok && setCounter(QStringLiteral("标识"), QStringLiteral("detailcheck"), s.lines.last().value(QStringLiteral("id")));
            ok = ok && setCounter(QStringLiteral("标识"), QStringLiteral("subchange"), s.journal.last().value(QStringLiteral("id")));
            Bind(header, s.header);
            ok = ok && Exec(header, error);
            for (const QSqlRecord& l : s.lines) {
                Bind(line, l);
                ok = ok && Exec(line, error);
                stock.bindValue(0, l.value(QStringLiteral("cknumber")));
                stock.bindValue(1, l.value(QStringLiteral("ckmoney")));
                stock.bindValue(2, l.value(QStringLiteral("goodsid")));
                stock.bindValue(3, s.header.value(QStringLiteral("chstoreid")));
                ok = ok && Exec(stock, error);
            }
            for (const QSqlRecord& j : s.journal) {
                const double delta = j.value(QStringLiteral("zjmoney")).toDouble() - j.value(QStringLiteral("jsmoney")).toDouble();
                subject.bindValue(0, delta);
                subject.bindValue(1, delta);
                subject.bindValue(2, j.value(QStringLiteral("subjectid")));
                ok = ok && Exec(subject, error);
                Bind(journal, j);
                ok = ok && Exec(journal, error);
            }
            ok = ok && Exec(commit, error);
            if (!ok)
                return -1;
        }
        seconds = clock.nsecsElapsed() / 1e9;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return seconds;
}

QList<SaleRows> ReadSales(const QList<qint64>& ids, QString* error)
{
    QList<SaleRows> sales;
    {
        QSqlDatabase d = OpenDatabaseFile(BusinessDbPath(Db), QStringLiteral("read"), error);
        if (!d.isOpen())
            return {};
        for (qint64 id : ids) {
            SaleRows s;
            s.header = Rows(d, QStringLiteral("select * from maincheck where id=?"), id).value(0);
            s.lines = Rows(d, QStringLiteral("select * from detailcheck where checkid=? order by id"), id);
            s.journal = Rows(d, QStringLiteral("select * from subchange where checkid=? order by id"), id);
            if (s.lines.size() != 3 || s.journal.size() != 4) {
                *error = QStringLiteral("sale %1 has %2 lines and %3 journal rows").arg(id).arg(s.lines.size()).arg(s.journal.size());
                return {};
            }
            sales << s;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("read"));
    return sales;
}

// Processor time of this process so far, in seconds.
double CpuSeconds()
{
    rusage r {};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;
    QTemporaryDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/bench_posting-XXXXXX") : QString());
    SetScriptDir(DataDir());
    SetDataDir(dir.path());
    QString error;
    if (!PrepareShop(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString rawPath = dir.filePath(QStringLiteral("raw.db"));
    QFile::copy(BusinessDbPath(Db), rawPath);

    SocketServer server;
    if (!server.start(0, &error, QHostAddress::LocalHost)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QList<qint64> ids;
    std::vector<double> ms;
    double serverSeconds = 0;
    const double cpuBefore = CpuSeconds();
    {
        Counter counter;
        if (!counter.Open(server.port(), &error)) {
            std::fprintf(stderr, "cannot log in: %s\n", qPrintable(error));
            return 1;
        }
        QElapsedTimer clock, one;
        clock.start();
        for (int i = 0; i < count; ++i) {
            qint64 id = 0;
            one.start();
            const QString reply = counter.Sell(&id);
            ms.push_back(one.nsecsElapsed() / 1e6);
            if (reply != QLatin1String("true")) {
                std::fprintf(stderr, "sale %d: %s\n", i, qPrintable(reply));
                return 1;
            }
            ids << id;
        }
        serverSeconds = clock.nsecsElapsed() / 1e9;
    }
    const double serverCpu = CpuSeconds() - cpuBefore;
    server.stop();

    const QList<SaleRows> sales = ReadSales(ids, &error);
    const double rawCpuBefore = CpuSeconds();
    const double rawSeconds = sales.isEmpty() ? -1 : WriteRaw(rawPath, sales, &error);
    const double rawCpu = CpuSeconds() - rawCpuBefore;
    if (rawSeconds < 0) {
        std::fprintf(stderr, "raw: %s\n", qPrintable(error));
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    const double serverRate = count / serverSeconds;
    const double rawRate = count / rawSeconds;
    std::printf("audited 3-line retail sales (save + audit), %d each, in %s\n", count, qPrintable(dir.path()));
    std::printf("server over loopback: %8.1f sales/s  (p50 %.2f ms, p99 %.2f ms, max %.2f ms; processor %.3f ms a sale, client included)\n",
        serverRate, Percentile(ms, 0.5), Percentile(ms, 0.99), ms.back(), 1000 * serverCpu / count);
    std::printf("raw SQLite, same rows: %7.1f sales/s  (processor %.3f ms a sale)\n", rawRate, 1000 * rawCpu / count);
    std::printf("ratio server/raw: %.1f %%\n", 100.0 * serverRate / rawRate);
    return 0;
}
