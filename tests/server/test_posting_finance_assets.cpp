// Fixed-asset purchases and sales.
#include "financefixture.h"

namespace {

const QString Purchase = QStringLiteral("固定资产购置单");
const QString Sale = QStringLiteral("固定资产变卖单");

class AssetPosting : public FinanceFixture { };

} // namespace

TEST_F(AssetPosting, PurchasesAndSales)
{
    const qint64 bank = S(QStringLiteral("银行存款"));
    // Each case gives the type, a header from Paid(amount, account, counterpart), the lines, the
    // expected reply and, on success, the books as "subject increase decrease" with "-" for no
    // movement. Part paid: 5000 of assets less 2000 from the bank leaves 3000 on 应付款, and the
    // supplier's middle figure goes from 1000 to 4000. Overpaid: 130 against 100 books the 30 on
    // the decrease side of 应付款. Paid(100, 0, 0) on 100 owes nothing, so no counterpart is needed
    // and only the account is missing. A missing subject on one line refuses the sale even though
    // the other line is valid.
    const QList<Case> cases {
        { "purchase paid in full needs no counterpart", Purchase, Paid(5000, bank, 0), { L("电脑", 5000) }, "true",
            { "电脑 5000 -", "银行存款 - 5000" } },
        { "purchase part paid", Purchase, Paid(2000, bank, m_supplier), { L("电脑", 5000) }, "true",
            { "电脑 5000 -", "应付款 3000 -", "银行存款 - 2000" }, m_supplier, "0/4000/0", "3000/0" },
        { "purchase overpaid", Purchase, Paid(130, bank, m_supplier), { L("电脑", 100) }, "true",
            { "电脑 100 -", "应付款 - 30", "银行存款 - 130" }, m_supplier, "0/970/0", "-30/0" },
        { "purchase not paid needs no account", Purchase, Paid(0, 0, m_supplier), { L("电脑", 100), L("货车", 50) }, "true",
            { "电脑 100 -", "货车 50 -", "应付款 150 -" }, m_supplier, "0/1150/0", "150/0" },
        { "purchase from a retail customer", Purchase, Paid(0, 0, m_retail), { L("电脑", 100) }, "true",
            { "电脑 100 -", "应付款 100 -" }, m_retail, "400/0/70", "0/100" },
        { "purchase from a counterpart of another class", Purchase, Paid(0, 0, m_other), { L("电脑", 100) }, "true",
            { "电脑 100 -", "应付款 100 -" }, m_other, "0/0/0", "0/0" },
        { "purchase without lines", Purchase, Paid(0, bank, m_supplier), {}, "请录入固定资产项目。" },
        { "purchase owed to nobody", Purchase, Paid(0, 0, 0), { L("电脑", 100) }, "请录入往来客商。" },
        { "purchase owed to a deleted counterpart", Purchase, Paid(0, 0, 9999), { L("电脑", 100) }, "此往来客商尚未录入，请先录入再审核。" },
        { "purchase paid from no account", Purchase, Paid(100, 0, 0), { L("电脑", 100) }, "请录入付款帐户。" },

        { "sale received in full", Sale, Paid(800, bank, 0), { L("货车", 800) }, "true",
            { "货车 - 800", "银行存款 800 -" } },
        { "sale part received from a wholesale customer", Sale, Paid(300, bank, m_wholesale), { L("货车", 800) }, "true",
            { "货车 - 800", "应收款 500 -", "银行存款 300 -" }, m_wholesale, "1300/0/0", "500/0" },
        { "sale to a supplier unpaid", Sale, Paid(0, 0, m_supplier), { L("货车", 800) }, "true",
            { "货车 - 800", "应收款 800 -" }, m_supplier, "0/200/0", "0/800" },
        { "sale overpaid by a wholesale customer", Sale, Paid(150, bank, m_wholesale), { L("货车", 100) }, "true",
            { "货车 - 100", "应收款 - 50", "银行存款 150 -" }, m_wholesale, "750/0/0", "-50/0" },
        { "sale line on a subject that is gone", Sale, Paid(100, bank, 0), { L(9999, 50), L("货车", 50) }, "此科目尚未录入，请先录入再审核。" },
        { "sale received into no account", Sale, Paid(100, 0, 0), { L("货车", 100) }, "请录入收款帐户。" },
        { "sale without lines", Sale, Paid(0, 0, 0), {}, "请录入固定资产项目。" },
    };
    for (const Case& c : cases)
        RunCase(c);
}

TEST_F(AssetPosting, ReversalRefusesDeletedCounterpartAndKeepsTheBooks)
{
    // A counterpart made for this test alone, so the shared m_supplier stays in place for the
    // table-driven cases.
    const qint64 gone = AddCustomer(QStringLiteral("临时供货商"), QStringLiteral("/供货商"));
    // Unpaid, so all 100 is owed to this counterpart and the reversal has to reach it.
    const qint64 doc = AddDoc(Purchase, Paid(0, 0, gone), { L("电脑", 100) });
    ExpectReversalRefusedWithoutCounterpart(Purchase, doc, gone, QStringLiteral("此往来客商尚未录入，请先录入再审核。"));
}
