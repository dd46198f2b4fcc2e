// writebegininfo: opening stock, receivables and payables, spending and
// points, subject openings and opening loans of goods, with the subjects and
// the opening capital moved along.
#include "writerfixture.h"

namespace {

class OpeningWriterTest : public WriterFixture {
protected:
    QString Begin(const QString& wname, const QString& dotype, const QString& key, const QString& data1, const QString& pstring = QString())
    {
        return writebegininfo(m_session, { wname, dotype, key, data1, pstring });
    }
    // Opening assets minus opening liabilities and the other equity, as the capital must be.
    double ExpectedCapital()
    {
        return Number(QStringLiteral("select coalesce(sum(qcmoney),0) from subject where class like '%资产类%'"))
             - Number(QStringLiteral("select coalesce(sum(qcmoney),0) from subject where class like '%负债类%'"))
             - Number(QStringLiteral("select coalesce(sum(qcmoney),0) from subject where class like '/所有者权益类%' and name<>'期初资本'"));
    }
};

struct StockCase {
    const char* pstring;
    const char* answer;
    double qc, qcMoney, kc, kcMoney;
};

TEST_F(OpeningWriterTest, OpeningStockShiftsCurrentStockAndSubjects)
{
    const StockCase cases[] = {
        { "20|4|false", "true", 20, 80, 22, 90 },
        { "20|80|true", "true", 20, 80, 22, 90 },
        { "|4|false", "true", 10, 40, 12, 50 },
        { "20|4", "false", 10, 50, 12, 60 },
        { "20|x|true", "false", 10, 50, 12, 60 },
    };
    for (const StockCase& c : cases) {
        SCOPED_TRACE(c.pstring);
        const qint64 id = Insert(QStringLiteral("storegoods"),
                                 { { "storeid", 1 }, { "goodsid", 1 }, { "qckcnumber", 10 }, { "qckcmoney", 50 }, { "kcnumber", 12 }, { "kcmoney", 60 } });
        const double qc = SubjectQc(QStringLiteral("库存商品"));
        const double lj = SubjectLj(QStringLiteral("库存商品"));
        EXPECT_EQ(Begin(QStringLiteral("期初库存商品录入"), QStringLiteral("修改"), QString::number(id), QString(), QString::fromUtf8(c.pstring)),
                  QString::fromUtf8(c.answer));
        QSqlQuery q = Run(QStringLiteral("select qckcnumber, qckcmoney, kcnumber, kcmoney from storegoods where id=?"), { id });
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toDouble(), c.qc);
        EXPECT_EQ(q.value(1).toDouble(), c.qcMoney);
        EXPECT_EQ(q.value(2).toDouble(), c.kc);
        EXPECT_EQ(q.value(3).toDouble(), c.kcMoney);
        EXPECT_EQ(SubjectQc(QStringLiteral("库存商品")) - qc, c.qcMoney - 50);
        EXPECT_EQ(SubjectLj(QStringLiteral("库存商品")) - lj, c.qcMoney - 50);
        EXPECT_EQ(SubjectQc(QStringLiteral("期初资本")), ExpectedCapital());
    }
}

TEST_F(OpeningWriterTest, ReceivablesAndPayablesByClass)
{
    const qint64 retail = Insert(QStringLiteral("customer"), { { "class", QStringLiteral("/零售客户") }, { "ysmoney", 50 } });
    const qint64 supplier = Insert(QStringLiteral("customer"), { { "class", QStringLiteral("/供货商") }, { "yfmoney", 10 } });
    const double ys = SubjectQc(QStringLiteral("应收款"));
    const double yf = SubjectQc(QStringLiteral("应付款"));
    EXPECT_EQ(Begin(QStringLiteral("期初应收应付款录入"), QStringLiteral("修改"), QString::number(retail), QString(), QStringLiteral("300|100")),
              QStringLiteral("true"));
    EXPECT_EQ(Begin(QStringLiteral("期初应收应付款录入"), QStringLiteral("修改"), QString::number(supplier), QString(), QStringLiteral("300|100")),
              QStringLiteral("true"));
    EXPECT_EQ(Number(QStringLiteral("select qcysmoney from customer where id=?"), { retail }), 200);
    EXPECT_EQ(Number(QStringLiteral("select ysmoney from customer where id=?"), { retail }), 250);
    EXPECT_EQ(Number(QStringLiteral("select qcyfmoney from customer where id=?"), { supplier }), -200);
    EXPECT_EQ(Number(QStringLiteral("select yfmoney from customer where id=?"), { supplier }), -190);
    EXPECT_EQ(SubjectQc(QStringLiteral("应收款")) - ys, 200);
    EXPECT_EQ(SubjectQc(QStringLiteral("应付款")) - yf, -200);
    EXPECT_EQ(SubjectQc(QStringLiteral("期初资本")), ExpectedCapital());
    EXPECT_EQ(Begin(QStringLiteral("期初应收应付款录入"), QStringLiteral("修改"), QStringLiteral("999999"), QString(), QStringLiteral("1|2")),
              QStringLiteral("false"));
    EXPECT_EQ(Begin(QStringLiteral("期初应收应付款录入"), QStringLiteral("修改"), QString::number(retail), QString(), QStringLiteral("1")),
              QStringLiteral("false"));
}

TEST_F(OpeningWriterTest, SpendingAndPointsTouchNoSubject)
{
    const qint64 c = Insert(QStringLiteral("customer"), { { "class", QStringLiteral("/零售客户") }, { "xfmoney", 70 }, { "qcxfmoney", 20 }, { "jf", 9 } });
    const QString subjects = Dump(QStringLiteral("subject"));
    EXPECT_EQ(Begin(QStringLiteral("期初客户消费金额录入"), QStringLiteral("修改"), QString::number(c), QString(), QStringLiteral("100|30")),
              QStringLiteral("true"));
    EXPECT_EQ(Number(QStringLiteral("select xfmoney from customer where id=?"), { c }), 150);
    EXPECT_EQ(Number(QStringLiteral("select qcjf from customer where id=?"), { c }), 30);
    EXPECT_EQ(Number(QStringLiteral("select jf from customer where id=?"), { c }), 39);
    EXPECT_EQ(Dump(QStringLiteral("subject")), subjects);
    EXPECT_EQ(Begin(QStringLiteral("期初客户消费金额录入"), QStringLiteral("修改"), QStringLiteral("999999"), QString(), QStringLiteral("1|2")),
              QStringLiteral("false"));
}

TEST_F(OpeningWriterTest, CashOpeningMovesTheRunningBalance)
{
    const qint64 cash = SubjectId(QStringLiteral("现金"));
    Exec(QStringLiteral("update subject set qcmoney=1000, ljmoney=1800 where id=?"), { cash });
    EXPECT_EQ(Begin(QStringLiteral("现金银行期初录入"), QStringLiteral("修改"), QString::number(cash), QString(), QStringLiteral("1500")),
              QStringLiteral("true"));
    EXPECT_EQ(SubjectQc(QStringLiteral("现金")), 1500);
    EXPECT_EQ(SubjectLj(QStringLiteral("现金")), 2300);
    EXPECT_EQ(SubjectQc(QStringLiteral("期初资本")), ExpectedCapital());
    EXPECT_NE(ExpectedCapital(), 0);
}

TEST_F(OpeningWriterTest, TheOpeningCapitalLeavesTheOtherEquityWhereItIs)
{
    // An owner's investment kept in a subject of its own, carried into the year.
    Insert(QStringLiteral("subject"), { { "number", "3090" }, { "name", QStringLiteral("追加投资") }, { "class", QStringLiteral("/所有者权益类") },
                                       { "qcmoney", 10000 }, { "ljmoney", 10000 } });
    const qint64 cash = SubjectId(QStringLiteral("现金"));
    Exec(QStringLiteral("update subject set qcmoney=qcmoney+10000, ljmoney=ljmoney+10000 where id=?"), { cash });
    const double before = SubjectQc(QStringLiteral("现金"));
    ASSERT_EQ(Begin(QStringLiteral("现金银行期初录入"), QStringLiteral("修改"), QString::number(cash), QString(), QString::number(before + 500)),
              QStringLiteral("true"));
    EXPECT_EQ(SubjectQc(QStringLiteral("期初资本")), ExpectedCapital());
    EXPECT_EQ(Number(QStringLiteral("select coalesce(sum(case when class like '/资产类%' then qcmoney else -qcmoney end),0) from subject "
                                    "where class like '/资产类%' or class like '/负债类%' or class like '/所有者权益类%'")),
              0);
}

TEST_F(OpeningWriterTest, OpeningLoansOfGoods)
{
    const double jj = SubjectQc(QStringLiteral("借进商品"));
    const QString id = Begin(QStringLiteral("期初借进商品录入"), QStringLiteral("添加"), QString(),
                             QStringLiteral("customerid=^=3|^|goodsid=^=4|^|qcjjnumber=^=5|^|qcjjmoney=^=500"));
    ASSERT_NE(id, QStringLiteral("false"));
    EXPECT_EQ(id, Counter(QStringLiteral("goodsinout")));
    EXPECT_EQ(SubjectQc(QStringLiteral("借进商品")) - jj, 500);
    EXPECT_EQ(Begin(QStringLiteral("期初借进商品录入"), QStringLiteral("修改"), id, QStringLiteral("qcjjmoney=^=300")), id);
    EXPECT_EQ(SubjectQc(QStringLiteral("借进商品")) - jj, 300);
    EXPECT_EQ(SubjectQc(QStringLiteral("期初资本")), ExpectedCapital());

    const QString lent = Begin(QStringLiteral("期初借出商品录入"), QStringLiteral("添加"), QString(),
                               QStringLiteral("customerid=^=3|^|goodsid=^=5|^|qcjcnumber=^=2|^|qcjcmoney=^=40"));
    const QString rows = Dump(QStringLiteral("goodsinout")) + Dump(QStringLiteral("subject"));
    EXPECT_EQ(Begin(QStringLiteral("期初借出商品录入"), QStringLiteral("修改"), lent, QStringLiteral("qcjcnumber=^=-1|^|qcjcmoney=^=0")),
              QStringLiteral("借出数量不能小于零。"));
    EXPECT_EQ(Dump(QStringLiteral("goodsinout")) + Dump(QStringLiteral("subject")), rows);
    EXPECT_EQ(Begin(QStringLiteral("期初借出商品录入"), QStringLiteral("删除"), lent, QString()), QString());
}

} // namespace
