// The benchmark chain, made small: what it writes agrees with itself the way
// posting leaves an account set.
#include "../../bench/shopset_chain.h"

#include "datadir.h"
#include "schema.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// One small chain is built once for the whole suite into chain-a, and every test except the repeat
// test only reads that shared set and its figures.
class ShopChain : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        SetScriptDir(QStringLiteral(PQ_SOURCE_DIR "/data"));
        SetDataDir(s_dir->path());
        QString error;
        ASSERT_TRUE(EnsureTemplate(&error)) << error.toStdString();
        s_db = Make(QStringLiteral("chain-a"), &s_figures);
    }
    static void TearDownTestSuite()
    {
        // The shared handle is dropped before removeDatabase so the connection is no longer in use
        // when it is removed.
        s_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("chain-a"));
        SetScriptDir(QString());
        SetDataDir(QString());
        delete s_dir;
        s_dir = nullptr;
    }
    // Copies the template to name.db, makes it writable, opens it under name and fills it with a
    // small chain. It returns the database and writes the chain's counts into figures.
    static QSqlDatabase Make(const QString& name, ShopSet::ChainFigures* figures)
    {
        const QString path = s_dir->filePath(name + QStringLiteral(".db"));
        EXPECT_TRUE(QFile::copy(TemplatePath(), path));
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QString error;
        QSqlDatabase db = OpenDatabaseFile(path, name, &error);
        EXPECT_TRUE(db.isOpen()) << error.toStdString();
        *figures = ShopSet::MakeChain(db, ShopSet::ChainSize::Small());
        return db;
    }
    // Returns 0 when the query yields no row, and prints the SQL error with the statement when it
    // fails.
    static double Number(const QString& sql, QSqlDatabase db = s_db)
    {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
        return q.next() ? q.value(0).toDouble() : 0;
    }

    static QTemporaryDir* s_dir;
    static QSqlDatabase s_db;
    static ShopSet::ChainFigures s_figures;
};

QTemporaryDir* ShopChain::s_dir = nullptr;
QSqlDatabase ShopChain::s_db;
ShopSet::ChainFigures ShopChain::s_figures;

// Audited, not reversed lines with the store that each side of a line moves:
// goods in go to the receiving store (the issuing one when a document has
// only that), goods out leave the issuing store (likewise).
const char* const kMoves =
    "select s.id as storeid, d.goodsid, "
    " sum(case when ifnull(nullif(m.jhstoreid,0),m.chstoreid)=s.id then d.rknumber else 0 end)"
    "-sum(case when ifnull(nullif(m.chstoreid,0),m.jhstoreid)=s.id then d.cknumber else 0 end) as qty, "
    " sum(case when ifnull(nullif(m.jhstoreid,0),m.chstoreid)=s.id then d.rkmoney else 0 end)"
    "-sum(case when ifnull(nullif(m.chstoreid,0),m.jhstoreid)=s.id then d.ckmoney else 0 end) as money "
    "from maincheck m join detailcheck d on d.checkid=m.id join store s on s.id in (m.jhstoreid, m.chstoreid) "
    "where m.ifcheck='true' and m.ifrollback='false' and d.goodsid<>0 group by s.id, d.goodsid";

TEST_F(ShopChain, StockIsOpeningPlusMoves)
{
    EXPECT_GT(s_figures.stockRows, 0);
    // A row mismatches if its stock differs from opening plus moves by more than 0.0001 in
    // quantity or 0.05 in money. For example, opening 10 with 5 in and 3 out must leave 12.
    const QString mismatch = QStringLiteral(
        "select count(*) from storegoods g left join (%1) v on v.storeid=g.storeid and v.goodsid=g.goodsid "
        "where abs(g.kcnumber-(g.qckcnumber+ifnull(v.qty,0)))>0.0001 or abs(g.kcmoney-(g.qckcmoney+ifnull(v.money,0)))>0.05")
                                 .arg(QLatin1String(kMoves));
    EXPECT_EQ(Number(mismatch), 0);
    // every move lands on a stock row, and none goes below zero
    EXPECT_EQ(Number(QStringLiteral("select count(*) from (%1) v where not exists (select 1 from storegoods g "
                                    "where g.storeid=v.storeid and g.goodsid=v.goodsid)").arg(QLatin1String(kMoves))), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from storegoods where kcnumber<0 or kcmoney<-0.005")), 0);
    // More than 100 non-zero moves ensure that the balance checks above are not passing on an
    // almost empty set.
    EXPECT_GT(Number(QStringLiteral("select count(*) from (%1) v where v.qty<>0").arg(QLatin1String(kMoves))), 100);
}

TEST_F(ShopChain, SubjectsAgreeWithTheJournalAndTheClosedMonths)
{
    // Each subject's running total must equal its opening amount plus every increase minus every
    // decrease in subchange, within 0.01.
    EXPECT_EQ(Number(QStringLiteral(
                  "select count(*) from subject s where abs(s.ljmoney-(s.qcmoney+ifnull((select sum(ifnull(zjmoney,0)-ifnull(jsmoney,0)) "
                  "from subchange c where c.subjectid=s.id),0)))>0.01")),
              0);
    EXPECT_EQ(Number(QStringLiteral("select abs(qcmoney-(select sum(qckcmoney) from storegoods))<0.01 from subject where name='库存商品'")), 1);
    // the stock subject moves with the stock (the transfers at a new price included)
    EXPECT_NEAR(Number(QStringLiteral("select ljmoney from subject where name='库存商品'")),
                Number(QStringLiteral("select sum(kcmoney) from storegoods")), 1.0);
    // each closed month keeps what its documents moved; the open month is the subjects' bymoney
    const QString closed = QStringLiteral(
        "select count(*) from submonth sm join monthtable t on t.id=sm.monthid where abs(sm.bymoney-ifnull((select "
        "sum(ifnull(c.zjmoney,0)-ifnull(c.jsmoney,0)) from subchange c join maincheck m on m.id=c.checkid where "
        "c.subjectid=sm.subjectid and m.rq between t.qsdate and t.zzdate),0))>0.01");
    EXPECT_EQ(Number(closed), 0);
    // A chain of N months leaves N - 1 closed months and exactly one open month.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from monthtable where yf<>'本月'")), ShopSet::ChainSize::Small().months - 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from monthtable where yf='本月'")), 1);
    // The open month's bymoney counts documents dated on or after its start date.
    EXPECT_EQ(Number(QStringLiteral(
                  "select count(*) from subject s where abs(s.bymoney-ifnull((select sum(ifnull(c.zjmoney,0)-ifnull(c.jsmoney,0)) "
                  "from subchange c join maincheck m on m.id=c.checkid where c.subjectid=s.id and m.rq>=(select qsdate from "
                  "monthtable where yf='本月')),0))>0.01")),
              0);
}

TEST_F(ShopChain, ReversedDocumentsHaveRedLetterCopiesAndNoEffect)
{
    EXPECT_GT(s_figures.reversed, 0);
    // Each reversal marks two documents as rolled back, the original and its red-letter copy. Only
    // the copies carry the description prefix, and neither leaves a subchange row.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from maincheck where ifrollback='true'")), 2 * s_figures.reversed);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from maincheck where description like '红字反冲【%'")), s_figures.reversed);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from subchange c join maincheck m on m.id=c.checkid where m.ifrollback='true'")), 0);
}

TEST_F(ShopChain, LoansAndBalancesFollowTheDocuments)
{
    // open loans: lent out minus what came back or was sold, per partner and goods
    EXPECT_EQ(Number(QStringLiteral(
                  "select count(*) from goodsinout g where abs(g.jcnumber-ifnull((select sum(case when m.djtype='借出单' then d.zjnumber "
                  "when m.djtype in ('借出还回单','借转销售单') then -d.jsnumber else 0 end) from maincheck m join detailcheck d on "
                  "d.checkid=m.id where m.ifcheck='true' and m.ifrollback='false' and m.customerid=g.customerid and d.goodsid=g.goodsid),0))>0.0001")),
              0);
    // Customer receivables and payables must match how far those subjects moved from their opening
    // amounts, within 0.05.
    EXPECT_NEAR(Number(QStringLiteral("select sum(ysmoney) from customer")),
                Number(QStringLiteral("select ljmoney-qcmoney from subject where name='应收款'")), 0.05);
    EXPECT_NEAR(Number(QStringLiteral("select sum(yfmoney) from customer")),
                Number(QStringLiteral("select ljmoney-qcmoney from subject where name='应付款'")), 0.05);
}

TEST_F(ShopChain, EveryMovingTypeIsThereAndTheCountersFollow)
{
    // Every document type that the chain lists must appear at least once.
    for (const auto& kind : ShopSet::chain::Kinds())
        EXPECT_GT(Number(QStringLiteral("select count(*) from maincheck where djtype='%1'").arg(QString::fromUtf8(kind.type))), 0)
            << kind.type;
    EXPECT_EQ(Number(QStringLiteral("select count(*) from maincheck")), s_figures.documents);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from detailcheck")), s_figures.lines);
    // The document counter must have reached at least the number of documents written.
    EXPECT_GE(Number(QStringLiteral("select cast(f_value as integer) from systemset where mkey='标识' and name='maincheck'")),
              s_figures.documents);
    EXPECT_GT(Number(QStringLiteral("select count(*) from timebook")), 0);
}

TEST_F(ShopChain, TheSameSizeGivesTheSameRows)
{
    ShopSet::ChainFigures again;
    QSqlDatabase other = Make(QStringLiteral("chain-b"), &again);
    // Five aggregates over detailcheck act as a digest, and the two chains must give the same
    // value in each column.
    const QString digest = QStringLiteral("select count(*), sum(id*number), sum(je), sum(ckmoney), sum(goodsid) from detailcheck");
    for (int column = 0; column < 5; ++column) {
        QSqlQuery a(s_db), b(other);
        a.exec(digest);
        b.exec(digest);
        ASSERT_TRUE(a.next() && b.next());
        EXPECT_EQ(a.value(column), b.value(column));
    }
    EXPECT_EQ(again.documents, s_figures.documents);
    // The handle is released before its connection is removed.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("chain-b"));
}

} // namespace
