// Receipts and payments through a real server settle only the audited,
// standing documents of their own counterpart: the writer refuses to store
// one naming another's document, the audit refuses it and one naming a
// draft or a reversed document, and the books stay whole.
#include "shopwirefixture.h"

namespace {

class SettlementOverWire : public ShopOverWire {
protected:
    // A sale to W of 2 frames at 30 on credit, and a purchase from SUP of 2
    // lenses at 20 on credit, both audited.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ShopOverWire::SetUp());
        m_sale = Saved(QStringLiteral("批发单"), { { "chstoreid", "1" }, { "customerid", "1" }, { "cjmoney", "60" }, { "sfmoney", "0" } },
            { G(1, 2, 30) });
        ASSERT_EQ(Post(QStringLiteral("批发单"), m_sale), QStringLiteral("true"));
        m_purchase = Saved(QStringLiteral("进货单"), { { "jhstoreid", "1" }, { "customerid", "3" }, { "cjmoney", "40" }, { "sfmoney", "0" } },
            { G(2, 2, 20) });
        ASSERT_EQ(Post(QStringLiteral("进货单"), m_purchase), QStringLiteral("true"));
        ASSERT_EQ(Faults(), QStringList());
    }
    static QString Named(const QString& type, qint64 doc) { return QStringLiteral("所结算的") + type + QStringLiteral("【") + Of(doc, QStringLiteral("number")) + QStringLiteral("】"); }

    qint64 m_sale = 0, m_purchase = 0;
};

} // namespace

TEST_F(SettlementOverWire, ASettlementOfAnotherCounterpartsDocumentIsRefusedNamingIt)
{
    const struct {
        const char* what;
        QString type;
        QString counterpart;
        qint64 settles;
        QString refusal;
    } cases[] = {
        { "receipt of W2 against W's sale", QStringLiteral("收款单"), QStringLiteral("2"), m_sale,
            Named(QStringLiteral("批发单"), m_sale) + QStringLiteral("不是本单往来客商的单据，请重新选择。") },
        { "payment to SUP2 against SUP's purchase", QStringLiteral("付款单"), QStringLiteral("4"), m_purchase,
            Named(QStringLiteral("进货单"), m_purchase) + QStringLiteral("不是本单往来客商的单据，请重新选择。") },
        { "receipt of SUP against W's sale", QStringLiteral("收款单"), QStringLiteral("3"), m_sale,
            Named(QStringLiteral("批发单"), m_sale) + QStringLiteral("不是本单往来客商的单据，请重新选择。") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = Books();
        const Items header { { QStringLiteral("customerid"), c.counterpart }, { QStringLiteral("ysdjid"), QString::number(c.settles) } };
        const qint64 documents = Row(QStringLiteral("select count(*) from maincheck")).toLongLong();
        EXPECT_EQ(Save(c.type, header, { M(1, 60) }), c.refusal);
        EXPECT_EQ(Row(QStringLiteral("select count(*) from maincheck")).toLongLong(), documents) << "nothing stored";
        // Stored all the same (by an older writer): the audit refuses it.
        const qint64 stored = Store(c.type, header, { M(1, 60) });
        EXPECT_EQ(Post(c.type, stored), c.refusal);
        EXPECT_EQ(Of(stored, QStringLiteral("ifcheck")), QStringLiteral("false"));
        EXPECT_EQ(Books(), before);
        EXPECT_EQ(Faults(), QStringList());
    }

    // Each settles its own counterpart's document: the receipt of W, and the
    // payment drafted from the purchase, which carries its supplier.
    const qint64 receipt = Saved(QStringLiteral("收款单"), { { "customerid", "1" }, { "ysdjid", QString::number(m_sale) } }, { M(1, 60) });
    EXPECT_EQ(Post(QStringLiteral("收款单"), receipt), QStringLiteral("true"));
    EXPECT_EQ(Of(m_sale, QStringLiteral("skje")), QStringLiteral("60"));
    EXPECT_EQ(Balance(1), QStringLiteral("0/0"));

    const QString draft = Call(QStringLiteral("makefkd_query"), { QString::number(m_purchase) });
    ASSERT_GT(draft.toLongLong(), 0) << draft.toStdString();
    EXPECT_EQ(Of(draft.toLongLong(), QStringLiteral("djtype, customerid, ysdjid")), QStringLiteral("付款单/3/%1").arg(m_purchase));
    const Items completed { { QStringLiteral("customerid"), QStringLiteral("3") }, { QStringLiteral("ysdjid"), QString::number(m_purchase) } };
    ASSERT_EQ(m_client->call(QStringLiteral("writecheckinfo"),
                  { QStringLiteral("付款单录入"), QStringLiteral("修改"), draft, Text(Header(QStringLiteral("付款单"), completed)), Text(M(1, 40)),
                      QStringLiteral("false"), QStringLiteral("false") }),
        draft);
    EXPECT_EQ(Post(QStringLiteral("付款单"), draft.toLongLong()), QStringLiteral("true"));
    EXPECT_EQ(Of(m_purchase, QStringLiteral("skje")), QStringLiteral("40"));
    EXPECT_EQ(Balance(3), QStringLiteral("0/0"));
    EXPECT_EQ(Faults(), QStringList());
}

TEST_F(SettlementOverWire, ASettlementWaitsForItsDocumentsAuditAndNotAfterItsReversal)
{
    // 5 frames lent to W2; a draft sale of 2 of them for 120, nothing paid.
    const qint64 lent = Saved(QStringLiteral("借出单"), { { "chstoreid", "1" }, { "customerid", "2" } }, { G(1, 5, 0) });
    ASSERT_EQ(Post(QStringLiteral("借出单"), lent), QStringLiteral("true"));
    const qint64 sold = Saved(QStringLiteral("借转销售单"), { { "customerid", "2" }, { "cjmoney", "120" }, { "sfmoney", "0" }, { "subjectid", "1" } },
        { G(1, 2, 60) });

    // A draft may name the draft; its audit waits for the sale's.
    const qint64 receipt = Saved(QStringLiteral("收款单"), { { "customerid", "2" }, { "ysdjid", QString::number(sold) } }, { M(1, 100) });
    const QStringList before = Books();
    EXPECT_EQ(Post(QStringLiteral("收款单"), receipt), Named(QStringLiteral("借转销售单"), sold) + QStringLiteral("尚未审核，请先审核再结算。"));
    EXPECT_EQ(Books(), before);

    ASSERT_EQ(Post(QStringLiteral("借转销售单"), sold), QStringLiteral("true"));
    EXPECT_EQ(Balance(2), QStringLiteral("120/0"));
    ASSERT_EQ(Post(QStringLiteral("收款单"), receipt), QStringLiteral("true"));
    EXPECT_EQ(Of(sold, QStringLiteral("skje")), QStringLiteral("100"));
    EXPECT_EQ(Balance(2), QStringLiteral("20/0"));
    EXPECT_EQ(Faults(), QStringList());

    // Reversed in turn, the settled amount goes back to 0, never below.
    ASSERT_EQ(Post(QStringLiteral("收款单"), receipt, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Of(sold, QStringLiteral("skje")), QStringLiteral("0"));
    ASSERT_EQ(Post(QStringLiteral("借转销售单"), sold, QStringLiteral("反冲")), QStringLiteral("true"));
    EXPECT_EQ(Balance(2), QStringLiteral("0/0"));
    EXPECT_EQ(Faults(), QStringList());

    // A reversed document is settled by nothing.
    const qint64 late = Saved(QStringLiteral("收款单"), { { "customerid", "2" }, { "ysdjid", QString::number(sold) } }, { M(1, 100) });
    const QStringList reversed = Books();
    EXPECT_EQ(Post(QStringLiteral("收款单"), late), Named(QStringLiteral("借转销售单"), sold) + QStringLiteral("已经红字反冲，不能结算。"));
    EXPECT_EQ(Books(), reversed);
    EXPECT_EQ(Faults(), QStringList());
}
