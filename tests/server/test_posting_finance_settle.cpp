// Receipts and payments, with the settled amount of the document they settle.
#include "financefixture.h"

namespace {

const QString Receipt = QStringLiteral("收款单");
const QString Payment = QStringLiteral("付款单");

class SettlePosting : public FinanceFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that m_retail and m_supplier exist before Settled uses
        // them.
        FinanceFixture::SetUp();
        m_sale = Settled(QStringLiteral("零售单"), m_retail);
        m_purchase = Settled(QStringLiteral("进货单"), m_supplier);
    }
    // ysdjid names the document being settled. 0 settles none.
    Fields H(qint64 customer, qint64 settles = 0) { return { { "customerid", customer }, { "ysdjid", settles } }; }
    // An audited document of the counterpart, a deal of 500 of which 25
    // are settled.
    qint64 Settled(const QString& type, qint64 customer)
    {
        const qint64 doc = AddDoc(type, { { "customerid", customer }, { "cjmoney", 500 }, { "skje", 25 } });
        // The flag is set by a direct update rather than through posting, so no books move and
        // only ifcheck changes.
        Exec(QStringLiteral("update maincheck set ifcheck='true' where id=?"), { doc });
        return doc;
    }
    qint64 m_sale = 0, m_purchase = 0;
};

} // namespace

TEST_F(SettlePosting, ReceiptsAndPayments)
{
    // The retail receipt of 100 + 50 = 150 settles the sale, raising its skje from 25 to 175. It
    // lowers the retail customer's first figure from 500 to 350 and raises its third from 70 to
    // 220. A supplier's receipt of 80 raises its middle figure from 1000 to 1080. The total must
    // be above zero, so lines of 30 and -30 are refused too. A deleted settled document does not
    // stop the receipt. A payment of 300 settles the purchase from 25 to 325 and takes the
    // supplier from 1000 to 700.
    const QList<Case> cases {
        { "receipt from a retail customer settling a sale", Receipt, H(m_retail, m_sale), { L("现金", 100), L("银行存款", 50) }, "true",
            { "现金 100 -", "银行存款 50 -", "应收款 - 150" }, m_retail, "350/0/220", "0/150", m_sale, 175 },
        { "receipt from a supplier", Receipt, H(m_supplier), { L("现金", 80) }, "true",
            { "现金 80 -", "应收款 - 80" }, m_supplier, "0/1080/0", "80/0" },
        { "receipt from a counterpart of another class", Receipt, H(m_other), { L("现金", 60) }, "true",
            { "现金 60 -", "应收款 - 60" }, m_other, "0/0/0", "0/0" },
        // A refund typed as a receipt would book its account alone.
        { "receipt of a negative total", Receipt, H(m_retail, m_sale), { L("现金", -30) }, "收款金额必须大于零。" },
        { "receipt whose lines come to 0", Receipt, H(m_retail, m_sale), { L("现金", 30), L("银行存款", -30) }, "收款金额必须大于零。" },
        { "receipt settling a deleted document", Receipt, H(m_retail, 9999), { L("现金", 10) }, "true",
            { "现金 10 -", "应收款 - 10" }, m_retail, "490/0/80", "0/10" },
        { "receipt without lines", Receipt, H(m_retail), {}, "请录入收款帐户。" },
        { "receipt from nobody", Receipt, H(0), { L("现金", 10) }, "请录入往来客商。" },
        { "receipt from a deleted counterpart", Receipt, H(9999), { L("现金", 10) }, "此往来客商尚未录入，请先录入再审核。" },

        { "payment to a supplier settling its purchase", Payment, H(m_supplier, m_purchase), { L("银行存款", 300) }, "true",
            { "银行存款 - 300", "应付款 - 300" }, m_supplier, "0/700/0", "0/300", m_purchase, 325 },
        { "payment back to a wholesale customer", Payment, H(m_wholesale), { L("现金", 40) }, "true",
            { "现金 - 40", "应付款 - 40" }, m_wholesale, "840/0/-40", "40/0" },
        { "payment without lines", Payment, H(m_supplier), {}, "请录入付款帐户。" },
        { "payment of a negative total", Payment, H(m_supplier), { L("银行存款", -30) }, "付款金额必须大于零。" },
        { "payment to a deleted counterpart", Payment, H(9999), { L("现金", 10) }, "此往来客商尚未录入，请先录入再审核。" },
    };
    for (const Case& c : cases) {
        const qint64 doc = RunCase(c);
        // The audit records the lines' total as paid; the reversal keeps it.
        if (c.reply == QStringLiteral("true")) {
            // Only successful cases are checked, since a refused document never had its sfmoney
            // written by the audit.
            EXPECT_EQ(Field("maincheck", doc, "sfmoney").toDouble(), Number(QStringLiteral("select sum(je) from detailcheck where checkid=?"), { doc }))
                << c.what.toStdString();
        }
    }
}

TEST_F(SettlePosting, ReversalWithoutCounterpartNamesItByType)
{
    // A receipt and a payment name a missing counterpart with different texts.
    const struct {
        QString type;
        QString reply;
    } cases[] = {
        { Receipt, QStringLiteral("此往来单位尚未录入，请先录入再审核。") },
        { Payment, QStringLiteral("此往来客商尚未录入，请先录入再审核。") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        // A fresh retail customer and a fresh sale on each pass, so deleting the customer leaves
        // the other type's data untouched.
        const qint64 gone = AddCustomer(QStringLiteral("临时客户"), QStringLiteral("/零售客户"));
        const qint64 sale = Settled(QStringLiteral("零售单"), gone);
        const qint64 doc = AddDoc(c.type, H(gone, sale), { L("现金", 20) });
        ExpectReversalRefusedWithoutCounterpart(c.type, doc, gone, c.reply);
        // The audit raised the sale's skje from 25 to 45. The refused reversal leaves it there.
        EXPECT_EQ(Field("maincheck", sale, "skje").toDouble(), 45);
    }
}
