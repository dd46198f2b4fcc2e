// 现金银行回款统计 counts each receipt under the account that took the money:
// a sale under its header's account, a 收款单 under the accounts of its
// lines, each for its own part, so the report for an account adds up to the
// account's journal for the period's documents, read here by SQL.
#include "reportfixture.h"

#include "../server/ledgerinvariants.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QLineEdit>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class ReceiptAccounts : public ReportFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportFixture::SetUp());
        Insert("customer", { { "id", 2 }, { "number", S("W001") }, { "name", S("批发甲") }, { "class", S("/批发客户") } });
        Exec(S("update systemset set f_value='2' where mkey='标识' and name='customer'"));
        Insert("subject", { { "id", 26 }, { "number", S("1006") }, { "name", S("工商银行") }, { "class", S("/资产类/银行存款合计") } });
        Exec(S("update systemset set f_value='26' where mkey='标识' and name='subject'"));
        m_bank = 26;
        Local(S("update readset set content='2024-01-01' where rname='现金银行回款统计' and cfname='起始日期'"));
        Local(S("update readset set content='2024-12-31' where rname='现金银行回款统计' and cfname='终止日期'"));
    }

    // Posted as the fixture posts, with the books checked after each.
    qint64 Post(const QString& type, const QVariantMap& header, const QList<QVariantMap>& lines, const QString& rq = S("2024-03-01"))
    {
        const qint64 id = ReportFixture::Post(type, header, lines, rq);
        const QStringList faults = books::SubjectFaults(m_business) + books::BalanceFaults(m_business);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        return id;
    }

    // The movement of an account's journal by the period's sales, returns
    // and receipts.
    double Journal(qint64 subject)
    {
        return One(QStringLiteral("select total(j.zjmoney) - total(j.jsmoney) from subchange j join maincheck m on m.id=j.checkid "
                                  "where j.subjectid=%1 and m.rq between '2024-01-01' and '2024-12-31' and m.ifrollback='false' "
                                  "and m.djtype in ('零售单','批发单','借转销售单','销售退货单','收款单')")
                       .arg(subject))
            .toDouble();
    }
    static QString Total(TFquery& w)
    {
        for (const QString& p : Panels(w.StatusBar1))
            if (p.trimmed().startsWith(S("合计收款金额：")))
                return p.trimmed().mid(QString(S("合计收款金额：")).size());
        return QStringLiteral("(none)");
    }
    static QString Sum(const QStringList& cells)
    {
        double sum = 0;
        for (const QString& c : cells)
            sum += c.toDouble();
        return QString::number(sum);
    }

    qint64 m_bank = 0;
};

TEST_F(ReceiptAccounts, EachReceiptCountsUnderTheAccountsOfItsLines)
{
    Captured boxes;
    const auto goods = [](double n, double je) { return QVariantMap { { "goodsid", 2 }, { "number", n }, { "price", je / n }, { "je", je } }; };
    const qint64 invoice = Post(S("批发单"), { { "customerid", 2 }, { "cjmoney", 160 }, { "sfmoney", 60 }, { "subjectid", m_bank } }, { goods(2, 160) });
    Post(S("收款单"), { { "customerid", 2 }, { "ysdjid", invoice } }, { { { "subjectid", m_cash }, { "je", 80 } } });
    for (const double paid : { 50.0, 70.0, 20.0 })
        Post(S("零售单"), { { "customerid", 1 }, { "cjmoney", paid }, { "sfmoney", paid } }, { goods(1, paid) });
    const qint64 second = Post(S("批发单"), { { "customerid", 2 }, { "cjmoney", 100 }, { "sfmoney", 0 } }, { goods(1, 100) });
    // one receipt split between the drawer and the bank
    Post(S("收款单"), { { "customerid", 2 }, { "ysdjid", second } },
         { { { "subjectid", m_cash }, { "je", 30 } }, { { "subjectid", m_bank }, { "je", 45.5 } } });
    Post(S("销售退货单"), { { "customerid", 1 }, { "cjmoney", 15 }, { "sfmoney", 15 } },
         { { { "goodsid", 2 }, { "number", -1 }, { "price", 15 }, { "je", -15 } } });
    // a receipt after the period counts in no figure of it
    Post(S("收款单"), { { "customerid", 2 }, { "ysdjid", second } }, { { { "subjectid", m_cash }, { "je", 5 } } }, S("2025-01-10"));
    ASSERT_TRUE(books::CounterpartFaults(m_business).isEmpty());

    TFquery w;
    w.ReportName = S("现金银行回款统计");
    w.show();
    QLineEdit* account = w.EditAfterLabel(S("收款帐户"));
    ASSERT_TRUE(account);

    const struct {
        const char* account;
        qint64 subject;
        QStringList amounts;
    } cases[] = {
        { "现金", m_cash, { "80", "50", "70", "20", "30", "-15" } },
        { "工商银行", m_bank, { "60", "45.5" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        account->setText(S(c.account));
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(Column(w, "收款金额"), c.amounts);
        EXPECT_EQ(Total(w), QString::number(Journal(c.subject))) << "合计 = the account's journal";
        EXPECT_EQ(Sum(Column(w, "收款金额")), QString::number(Journal(c.subject)));
    }

    // Without the account every row names its account and the split receipt
    // shows once under each.
    account->clear();
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    const QStringList accounts = Column(w, "收款帐户");
    const QStringList amounts = Column(w, "收款金额");
    ASSERT_EQ(accounts.size(), 8);
    ASSERT_EQ(amounts.size(), 8);
    EXPECT_FALSE(accounts.contains(QString()));
    EXPECT_EQ(Total(w), QString::number(Journal(m_cash) + Journal(m_bank)));
    EXPECT_EQ(accounts.count(S("现金")), 6);
    EXPECT_EQ(accounts.count(S("工商银行")), 2);
    w.close();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

} // namespace
