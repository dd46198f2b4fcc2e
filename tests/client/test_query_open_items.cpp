// The unpaid sales and purchases stay what the shop is owed and owes through
// 年结存: 应收单据查询 and 应付单据查询 list exactly the documents still open,
// each document's detail adds up to what remains of it, a receipt after the
// year end settles them, and each counterpart's balance is the sum of its
// open documents, after one year end and after a second.
#include "drillfixture.h"

#include "../server/ledgerinvariants.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QLineEdit>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class OpenItemsThroughYearEnds : public DrillFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DrillFixture::SetUp());
        Insert("customer", { { "id", 2 }, { "number", S("W001") }, { "name", S("批发甲") }, { "class", S("/批发客户") } });
        Insert("customer", { { "id", 3 }, { "number", S("S001") }, { "name", S("供货乙") }, { "class", S("/供货商") } });
        Exec(S("update systemset set f_value='3' where mkey='标识' and name='customer'"));
        for (const char* r : { "应收单据查询", "应付单据查询" }) {
            Local(S("update readset set content='2020-01-01' where rname='%1' and cfname='起始日期'").arg(S(r)));
            Local(S("update readset set content='2030-12-31' where rname='%1' and cfname='终止日期'").arg(S(r)));
        }
    }

    // A document audited through the server, as its window audits it (the
    // first of a new year answering the question that ends its opening
    // stage).
    qint64 Doc(const char* type, qint64 customer, double paid, const QList<Line>& lines, const char* rq, qint64 settles = 0)
    {
        double total = 0;
        for (const Line& l : lines)
            total += l.number * l.price;
        QVariantMap h { { "djtype", S(type) }, { "rq", QLatin1String(rq) }, { "ifcheck", "false" }, { "ifrollback", "false" },
                        { "customerid", customer }, { "chstoreid", 1 }, { "jhstoreid", 1 }, { "cjmoney", total }, { "sfmoney", paid },
                        { "subjectid", m_cash }, { "runner", S("超级用户") }, { "number", S("Y%1").arg(++m_number) } };
        if (settles)
            h.insert(QStringLiteral("ysdjid"), settles);
        const qint64 id = Insert("maincheck", h);
        for (const Line& l : lines)
            Insert("detailcheck", { { "checkid", id }, { l.subject ? "subjectid" : "goodsid", l.subject ? l.subject : l.goods }, { "number", l.number },
                                    { "price", l.price }, { "je", l.number * l.price }, { "zk", 1 } });
        for (const char* table : { "maincheck", "detailcheck" })
            Exec(S("update systemset set f_value=(select max(id) from %1) where mkey='标识' and name='%1'").arg(QLatin1String(table)));
        EXPECT_EQ(m_module->Call(S("shcheck"), { S(type), QString::number(id), S("审核"), S("yes") }), S("true")) << type << " " << rq;
        BooksHold(type);
        return id;
    }
    qint64 Settle(const char* type, qint64 customer, double amount, qint64 settles, const char* rq)
    {
        return Doc(type, customer, amount, { { 0, 1, amount, m_cash } }, rq, settles);
    }
    void BooksHold(const QString& when)
    {
        const QStringList faults = books::SubjectFaults(m_business) + books::BalanceFaults(m_business) + books::CounterpartFaults(m_business);
        EXPECT_TRUE(faults.isEmpty()) << when.toStdString() << "\n" << faults.join('\n').toStdString();
    }
    void CloseYear(const char* day)
    {
        ASSERT_EQ(m_module->Call(QStringLiteral("setparam"), { S("超级用户|") + QLatin1String(day) }), S("deroziv|默认帐套"));
        m_main->BusinessDate = QLatin1String(day);
        ASSERT_EQ(m_module->Call(QStringLiteral("njc"), {}), S("年结存完成，现在系统进入期初建帐阶段。"));
        BooksHold(S("year end ") + QLatin1String(day));
    }
    void WorkOn(const char* day)
    {
        ASSERT_EQ(m_module->Call(QStringLiteral("setparam"), { S("超级用户|") + QLatin1String(day) }), S("deroziv|默认帐套"));
        m_main->BusinessDate = QLatin1String(day);
    }

    // The open documents of the report's kind by SQL: "number=remaining" in
    // the report's order.
    QStringList OpenBySql(bool receivable)
    {
        QStringList out;
        QSqlQuery q(m_business);
        q.exec(QStringLiteral("select number, cjmoney-skje from maincheck where ifcheck='true' and ifrollback='false' and skje<cjmoney and djtype in %1 "
                              "order by ysrq, rq, id")
                   .arg(receivable ? S("('零售单','批发单','借转销售单')") : S("('进货单','借进转进货单')")));
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('=') + QString::number(q.value(1).toDouble());
        return out;
    }

    // Each counterpart's balance is the sum of what remains of its open
    // documents; the report lists exactly them, its total is the balances',
    // and each row's detail adds up to what remains of it.
    void Check(const char* step)
    {
        SCOPED_TRACE(step);
        for (const auto& [customer, column] : { std::pair { 2, "ysmoney" }, std::pair { 3, "yfmoney" } }) {
            const double balance = One(S("select %1 from customer where id=%2").arg(QLatin1String(column)).arg(customer)).toDouble();
            const double open = One(S("select total(cjmoney-skje) from maincheck where customerid=%1 and ifcheck='true' and ifrollback='false' "
                                      "and skje<cjmoney and djtype in ('零售单','批发单','借转销售单','进货单','借进转进货单')")
                                        .arg(customer))
                                    .toDouble();
            EXPECT_DOUBLE_EQ(balance, open) << "counterpart " << customer;
        }
        for (const bool receivable : { true, false }) {
            const QString report = receivable ? S("应收单据查询") : S("应付单据查询");
            const char* remaining = receivable ? "应收金额" : "应付金额";
            TFquery w;
            w.ReportName = report;
            w.show();
            QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
            const QStringList numbers = Column(w, "单据编号");
            const QStringList amounts = Column(w, remaining);
            QStringList shown;
            for (int i = 0; i < numbers.size(); ++i)
                shown << numbers[i] + QLatin1Char('=') + amounts.value(i);
            EXPECT_EQ(shown, OpenBySql(receivable)) << report.toStdString();
            const double balances
                = One(receivable ? S("select total(ysmoney) from customer where id=2") : S("select total(yfmoney) from customer where id=3")).toDouble();
            QString total;
            const QStringList panels = Panels(w.StatusBar1) + Panels(w.StatusBar2);
            for (const QString& p : panels)
                if (p.trimmed().startsWith(QString::fromUtf8(remaining)))
                    total = p.trimmed().section(S("："), 1);
            EXPECT_EQ(total, QString::number(balances)) << report.toStdString() << " " << panels.join('|').toStdString();

            // The detail of each document: the document and what settled it.
            for (int r = 1; r <= numbers.size(); ++r) {
                w.StringGrid1->SetRow(r);
                opened.clear();
                OpenDetailLedger(w, nullptr);
                ASSERT_EQ(opened.size(), 1) << numbers[r - 1].toStdString();
                const double deal = One(S("select cjmoney from maincheck where number='%1'").arg(numbers[r - 1])).toDouble();
                const double paid = One(S("select total(sfmoney) from maincheck") + opened[0].where).toDouble();
                EXPECT_EQ(QString::number(deal - paid), amounts[r - 1]) << numbers[r - 1].toStdString() << opened[0].where.toStdString();
            }
            w.close();
        }
    }
};

TEST_F(OpenItemsThroughYearEnds, UnpaidDocumentsStayOwedAndSettleAfterEachYearEnd)
{
    Captured boxes;
    // The first year: two credit sales to 批发甲, one paid off, a purchase
    // from 供货乙 on credit, a retail sale paid in full.
    const qint64 s1 = Doc("批发单", 2, 60, { { 2, 2, 80 } }, "2024-02-01");
    const qint64 s2 = Doc("批发单", 2, 0, { { 2, 1, 100 } }, "2024-02-10");
    Settle("收款单", 2, 40, s2, "2024-02-12");
    const qint64 s3 = Doc("批发单", 2, 0, { { 2, 1, 50 } }, "2024-02-15");
    Settle("收款单", 2, 50, s3, "2024-02-16");
    const qint64 p1 = Doc("进货单", 3, 50, { { 2, 10, 20 } }, "2024-02-20");
    Doc("零售单", 1, 150, { { 1, 1, 150 } }, "2024-02-25");
    Check("the first year");

    CloseYear("2024-03-01");
    EXPECT_EQ(One(S("select count(*) from maincheck where id in (%1,%2,%3)").arg(s1).arg(s2).arg(p1)).toInt(), 3) << "the open documents stay";
    EXPECT_EQ(One(S("select count(*) from maincheck where id=%1").arg(s3)).toInt(), 0) << "a settled one goes";
    Check("after the first year end");

    // The new year: the old sale and purchase settled by new documents, a
    // new credit sale.
    WorkOn("2024-03-10");
    Settle("收款单", 2, 70, s1, "2024-03-10");
    Settle("付款单", 3, 150, p1, "2024-03-10");
    Doc("批发单", 2, 10, { { 2, 1, 90 } }, "2024-03-10");
    Check("the second year");

    CloseYear("2024-12-31");
    EXPECT_EQ(One(S("select count(*) from maincheck where id=%1").arg(p1)).toInt(), 0) << "the purchase paid off goes";
    Check("after the second year end");

    WorkOn("2025-01-05");
    Settle("收款单", 2, 30, s1, "2025-01-05");
    Check("the third year");
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

} // namespace
