// The server program killed (SIGKILL) while a branch takes in a head-office
// package larger than its connections' page cache and two clerks sell at the
// branch: right after the import's answer, and in the middle of the import.
// After each restart the set opens and is sound, every sale a clerk was
// answered for is there, and the import is whole: at once after its answer,
// after the same package has run again when the kill fell in its middle.
#include "besideserver.h"
#include "bookinvariants.h"
#include "maintenance/tablefiles.h"
#include "salesclerk.h"
#include "schema.h"
#include "serverprocess.h"
#include "threadrun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSqlError>
#include <QTemporaryDir>
#include <atomic>
#include <mutex>

namespace {

// The package: the clerks' shop as the head office has it (store 1 with
// goods 1-3), a second store, kNewGoods more goods with a stock row in each
// store, customers and documents of three lines.
constexpr int kNewGoods = 14000;
constexpr int kGoods = kNewGoods + 3;
constexpr int kStock = 2 * kGoods;
constexpr int kCustomers = 100;
constexpr int kDocuments = 200;

bool SeedShop(QSqlDatabase& d, QString* error)
{
    return RunSqlTexts(d, SalesShopSql(), error);
}

// The head office's set, made from the template beside the server's set, and
// its package written into intemp as dcalldata writes one.
bool WritePackage(const QString& templatePath, const QString& work, const QString& intemp, QString* error)
{
    const QString office = QDir(work).filePath(QStringLiteral("office.db"));
    if (!QFile::copy(templatePath, office)) {
        *error = QStringLiteral("cannot copy the template");
        return false;
    }
    return OnFileBesideServer(
        office,
        [&](QSqlDatabase& d, QString* why) {
            const QString n = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ");
            if (!SeedShop(d, why) || !RunSqlText(d, QStringLiteral("insert into store (id, number, name) values (2, '02', '东门分店')"), why)
                || !RunSqlText(d, n.arg(kGoods) + QStringLiteral("insert into goods (id, number, name, class, jhprice) "
                                                           "select i, 'ZB' || i, '总部商品' || i, '/镜片', 5 from n where i > 3"), why)
                || !RunSqlText(d, n.arg(kGoods) + QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) "
                                                           "select i, 1, i, 10, 50, 10, 50 from n where i > 3"), why)
                || !RunSqlText(d, n.arg(kGoods) + QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) "
                                                           "select %1 + i, 2, i, 10, 50, 10, 50 from n").arg(kGoods), why)
                || !RunSqlText(d, n.arg(kCustomers) + QStringLiteral("insert into customer (id, number, name, pjrq) select i, 'ZK' || i, '客户' || i, '2024-02-01' from n"), why)
                || !RunSqlText(d, n.arg(kDocuments) + QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, customerid, chstoreid, sfmoney) "
                                                               "select i, 'ZB-' || i, '零售单', '2024-03-01', 'true', 'false', 1 + i % %1, 2, 30 from n").arg(kCustomers), why)
                || !RunSqlText(d, n.arg(3 * kDocuments) + QStringLiteral("insert into detailcheck (id, checkid, goodsid, number, price, je) "
                                                                   "select i, (i + 2) / 3, 1 + i % 3, 1, 10, 10 from n"), why))
                return false;
            try {
                for (const char* table : { "t_blob", "goods", "storegoods", "store", "customer", "maincheck", "detailcheck" })
                    WriteTableFile(d, QLatin1String(table), intemp);
            } catch (const std::exception& e) {
                *why = QString::fromUtf8(e.what());
                return false;
            }
            return true;
        },
        error);
}

// What a kill must never leave: a set that does not open or is damaged,
// goods without their stock row in a store, stock of a store the set does
// not know, a document or a sale not whole, books that do not agree with
// the sales.
QStringList SetFaults(QSqlDatabase& d)
{
    QStringList faults = books::IntegrityFaults(d);
    if (!faults.isEmpty())
        return faults;
    faults += books::Rows(d, QStringLiteral("select 'goods ' || g.id || ' has no stock row in store ' || s.id from goods g, store s "
                                            "where not exists (select 1 from storegoods x where x.goodsid=g.id and x.storeid=s.id) limit 5"));
    faults += books::Rows(d, QStringLiteral("select 'stock row ' || id || ' of store ' || storeid || ', which is not there' from storegoods "
                                            "where storeid not in (select id from store) limit 5"));
    return faults + books::StockFaults(d) + books::NumberingFaults(d) + books::WholeDocumentFaults(d, 3);
}

// What the whole import brings, as counts.
QString ImportCounts(QSqlDatabase& d)
{
    return books::Rows(d, QStringLiteral("select (select count(*) from goods) || ' goods, ' || (select count(*) from storegoods) || ' stock rows, ' || "
                                         "(select count(*) from store) || ' stores, ' || (select count(*) from customer where number like 'ZK%') || ' customers, ' || "
                                         "(select count(*) from maincheck where number like 'ZB-%') || ' documents'"))
        .value(0);
}
const QString kWhole = QStringLiteral("%1 goods, %2 stock rows, 2 stores, %3 customers, %4 documents").arg(kGoods).arg(kStock).arg(kCustomers).arg(kDocuments);

// The sales the clerks were answered for: saved (an id) and audited ("true").
struct Answered {
    std::mutex lock;
    QStringList saved;
    QStringList audited;

    // Those the set does not hold as they were answered.
    QStringList MissingFrom(QSqlDatabase& d)
    {
        std::lock_guard hold(lock);
        QStringList missing;
        for (const QString& id : saved) {
            const QString state = books::Rows(d, QStringLiteral("select ifcheck from maincheck where id=%1 and djtype='零售单'").arg(id.toLongLong())).value(0);
            if (state.isEmpty() || (audited.contains(id) && state != QLatin1String("true")))
                missing << id;
        }
        return missing;
    }
};

class ExchangeKill : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_server.Start(&error)) << error.toStdString();
        ASSERT_TRUE(OnFileBesideServer(m_server.BusinessDb(), SeedShop, &error)) << error.toStdString();
        ASSERT_TRUE(WritePackage(QDir(m_server.DataFolder()).filePath(QStringLiteral("deroziv_backup.db")), m_work.path(), Intemp(), &error))
            << error.toStdString();
    }

    QString Intemp() const { return QDir::cleanPath(m_server.DataFolder() + QStringLiteral("/../intemp")); }

    // Two clerks sell, each sale saved and audited, while during runs here
    // (until it ends or the link breaks).
    void WhileClerksSell(const std::function<void()>& during)
    {
        std::atomic<bool> over { false };
        std::atomic<int> sales { 0 };
        const quint16 port = m_server.port;
        RunOnThreads(
            2,
            [&](int c) {
                SalesClerk clerk;
                try {
                    if (!clerk.Open(port))
                        return;
                    for (int i = 0; !over; ++i) {
                        const QString id = clerk.Save(1 + (c + i) % 4);
                        if (id.toLongLong() <= 0)
                            continue;
                        {
                            std::lock_guard hold(m_answered.lock);
                            m_answered.saved << id;
                        }
                        ++sales;
                        if (clerk.Audit(id) == QLatin1String("true")) {
                            std::lock_guard hold(m_answered.lock);
                            m_answered.audited << id;
                        }
                    }
                } catch (const std::exception&) {
                    // the link broke under the kill
                }
            },
            [&] {
                // The clerks are selling before the import begins.
                QDeadlineTimer started(20000);
                while (sales < 2 && !started.hasExpired())
                    QThread::msleep(1);
                during();
                over = true;
            });
    }

    // Restarts the server on the set and checks it.
    void RestartAndCheck(const char* when)
    {
        QString error;
        ASSERT_TRUE(m_server.Start(&error)) << when << ": " << error.toStdString();
        SalesClerk opens;
        ASSERT_TRUE(opens.Open(m_server.port)) << when << ": the set does not open";
        Check(when);
    }

    void Check(const char* when)
    {
        QString error;
        ASSERT_TRUE(OnFileBesideServer(
            m_server.BusinessDb(),
            [&](QSqlDatabase& d, QString*) {
                const QStringList faults = SetFaults(d);
                EXPECT_TRUE(faults.isEmpty()) << when << ":\n" << faults.mid(0, 20).join('\n').toStdString();
                const QStringList missing = m_answered.MissingFrom(d);
                EXPECT_TRUE(missing.isEmpty()) << when << ": answered sales missing: " << missing.join(',').toStdString();
                m_counts = ImportCounts(d);
                return true;
            },
            &error))
            << error.toStdString();
    }

    // Kills the server as soon as seen (a query beside the server) answers
    // 1 while the import runs and the clerks sell; then the same package
    // runs again.
    void KillInTheMiddle(const QString& seen)
    {
        Check("before the import");
        const QString before = m_counts;
        QString answer = QStringLiteral("<none>");
        WhileClerksSell([&] {
            QThread* import = QThread::create([&] {
                auto importer = Importer();
                try {
                    answer = importer->call(QStringLiteral("dralldata"));
                } catch (const std::exception&) {
                    // the link broke under the kill
                }
            });
            import->start();
            QString error;
            OnFileBesideServer(
                m_server.BusinessDb(),
                [&](QSqlDatabase& d, QString*) {
                    QDeadlineTimer deadline(60000);
                    while (!deadline.hasExpired() && books::Rows(d, seen).value(0) != QLatin1String("1"))
                        QThread::usleep(200);
                    return true;
                },
                &error);
            m_server.Kill();
            import->wait();
            delete import;
        });
        // The kill fell before the import answered.
        ASSERT_EQ(answer, QStringLiteral("<none>"));
        RestartAndCheck("killed in the middle of the import");
        // The import is one transaction: the kill left the package wholly
        // there or not at all (what another connection sees of it comes
        // with its commit).
        EXPECT_TRUE(m_counts == before || m_counts == kWhole) << m_counts.toStdString();

        ASSERT_EQ(Importer()->call(QStringLiteral("dralldata")), QStringLiteral("true"));
        Check("after the same package again");
        EXPECT_EQ(m_counts, kWhole);
    }

    std::unique_ptr<WireClient> Importer()
    {
        auto c = std::make_unique<WireClient>();
        EXPECT_TRUE(c->connectTo(QStringLiteral("127.0.0.1"), m_server.port, 5000));
        LogIn(*c);
        c->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") });
        return c;
    }

    ServerProcess m_server;
    QTemporaryDir m_work;
    Answered m_answered;
    QString m_counts;
};

TEST_F(ExchangeKill, KilledRightAfterTheImportsAnswerTheWholeImportAndEverySaleAreThere)
{
    // The page cache of the connection the import writes on.
    auto importer = Importer();
    const Wire::RowSet cache = importer->open(1, QStringLiteral("PRAGMA cache_size"));
    const Wire::RowSet page = importer->open(1, QStringLiteral("PRAGMA page_size"));
    ASSERT_EQ(cache.rows.size(), 1);
    ASSERT_EQ(page.rows.size(), 1);
    const qint64 size = cache.rows.at(0).at(0).toLongLong();
    const qint64 cacheBytes = size < 0 ? -size * 1024 : size * page.rows.at(0).at(0).toLongLong();

    QString answer;
    WhileClerksSell([&] {
        answer = importer->call(QStringLiteral("dralldata"));
        m_server.Kill();
    });
    ASSERT_EQ(answer, QStringLiteral("true"));
    RestartAndCheck("killed after the answer");
    EXPECT_EQ(m_counts, kWhole);
    EXPECT_GT(m_answered.audited.size(), 0);

    // The goods and their stock rows, committed in one transaction, did not
    // fit that cache.
    QString error;
    qint64 written = 0;
    ASSERT_TRUE(OnFileBesideServer(
        m_server.BusinessDb(),
        [&](QSqlDatabase& d, QString*) {
            written = books::Rows(d, QStringLiteral("select sum(pgsize) from dbstat where name in "
                                                    "(select name from sqlite_master where tbl_name in ('goods', 'storegoods'))"))
                          .value(0)
                          .toLongLong();
            return true;
        },
        &error));
    EXPECT_GT(written, cacheBytes);
}

TEST_F(ExchangeKill, KilledAsTheFirstCustomersArriveTheSetIsSoundAndTheNextRunCompletesTheImport)
{
    KillInTheMiddle(QStringLiteral("select count(*) > 0 from customer where number like 'ZK%'"));
}

TEST_F(ExchangeKill, KilledAsTheGoodsArriveTheSetIsSoundAndTheNextRunCompletesTheImport)
{
    KillInTheMiddle(QStringLiteral("select count(*) > 3 from goods"));
}

} // namespace
