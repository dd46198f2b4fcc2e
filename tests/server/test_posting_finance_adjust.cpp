// Receivable, payable and fund adjustments and carry-overs to the opening capital.
#include "financefixture.h"

namespace {

const QString ReceivableDown = QStringLiteral("应收款减少单");
const QString ReceivableUp = QStringLiteral("应收款增加单");
const QString PayableUp = QStringLiteral("应付款增加单");
const QString PayableDown = QStringLiteral("应付款减少单");
const QString FundsDown = QStringLiteral("资金减少单");
const QString FundsUp = QStringLiteral("资金增加单");
const QString IncomeToCapital = QStringLiteral("收入转期初单");
const QString ExpenseToCapital = QStringLiteral("费用转期初单");

class AdjustPosting : public FinanceFixture {
protected:
    // Header field naming the counterpart for the receivable and payable adjustments.
    Fields Party(qint64 customer) { return { { "customerid", customer } }; }
    // Header field naming the account for the fund adjustments.
    Fields Account(qint64 subject) { return { { "subjectid", subject } }; }
};

} // namespace

TEST_F(AdjustPosting, AdjustmentsAndCarryOvers)
{
    // The bank account's subject id, looked up by name, for the funds-lowered case.
    const qint64 bank = S(QStringLiteral("银行存款"));
    // Each case gives a name, a document type, a header, lines and the expected reply. An accepted
    // case also gives its journal and, where it names a counterpart, two expected balance strings
    // for it. Refused cases stop at the reply.
    const QList<Case> cases {
        { "receivable lowered 120 for a wholesale customer", ReceivableDown, Party(m_wholesale), { L("房租", 120) }, "true",
            { "房租 120 -", "应收款 - 120" }, m_wholesale, "680/0/0", "0/120" },
        { "receivable lowered 120 for a supplier", ReceivableDown, Party(m_supplier), { L("房租", 120) }, "true",
            { "房租 120 -", "应收款 - 120" }, m_supplier, "0/1120/0", "120/0" },
        { "receivable lowered by a negative total", ReceivableDown, Party(m_supplier), { L("房租", -20) }, "true",
            { "房租 -20 -", "应收款 - -20" }, m_supplier, "0/980/0", "-20/0" },
        { "receivable raised for a retail customer", ReceivableUp, Party(m_retail), { L("利息收入", 50) }, "true",
            { "利息收入 50 -", "应收款 50 -" }, m_retail, "550/0/70", "50/0" },
        { "receivable raised for a supplier", ReceivableUp, Party(m_supplier), { L("利息收入", 50) }, "true",
            { "利息收入 50 -", "应收款 50 -" }, m_supplier, "0/950/0", "0/50" },
        { "payable raised 80 for a retail customer", PayableUp, Party(m_retail), { L("房租", 80) }, "true",
            { "房租 80 -", "应付款 80 -" }, m_retail, "420/0/70", "0/80" },
        { "payable raised for a counterpart of another class", PayableUp, Party(m_other), { L("房租", 80) }, "true",
            { "房租 80 -", "应付款 80 -" }, m_other, "0/0/0", "0/0" },
        { "payable lowered for a supplier", PayableDown, Party(m_supplier), { L("利息收入", 30) }, "true",
            { "利息收入 30 -", "应付款 - 30" }, m_supplier, "0/970/0", "0/30" },
        { "adjustment of total 0 asks for no counterpart", ReceivableDown, Party(0), { L("房租", 10), L("水电费", -10) }, "true",
            { "房租 10 -", "水电费 -10 -" } },
        { "adjustment for nobody", ReceivableDown, Party(0), { L("房租", 10) }, "请录入往来客商。" },
        { "payable lowered for a deleted counterpart", PayableDown, Party(9999), { L("利息收入", 10) },
            "此往来客商尚未录入，请先录入再审核。" },
        { "receivable raised for a deleted counterpart", ReceivableUp, Party(9999), { L("利息收入", 10) },
            "此往来单位尚未录入，请先录入再审核。" },
        { "receivable lowered without lines", ReceivableDown, Party(m_retail), {}, "请录入费用项目。" },
        { "receivable raised without lines", ReceivableUp, Party(m_retail), {}, "请录入收入项目。" },

        { "funds lowered", FundsDown, Account(bank), { L("房租", 100) }, "true", { "房租 100 -", "银行存款 - 100" } },
        { "funds lowered from no account", FundsDown, Account(0), { L("房租", 100) }, "请录入付款帐户。" },
        { "funds lowered by 0 need no account", FundsDown, Account(0), { L("房租", 0) }, "true", { "房租 0 -" } },
        { "funds raised", FundsUp, Account(m_cash), { L("利息收入", 70) }, "true", { "利息收入 70 -", "现金 70 -" } },
        { "funds raised into no account", FundsUp, Account(0), { L("利息收入", 70) }, "请录入收款帐户。" },
        { "funds raised without lines", FundsUp, Account(m_cash), {}, "请录入收入项目。" },

        { "income carried to the opening capital", IncomeToCapital, {}, { L("利息收入", 100) }, "true",
            { "利息收入 - 100", "期初资本 100 -" } },
        { "expenses carried to the opening capital", ExpenseToCapital, {}, { L("房租", 60), L("水电费", 40) }, "true",
            { "房租 - 60", "水电费 - 40", "期初资本 - 100" } },
        { "income carry-over without lines", IncomeToCapital, {}, {}, "请录入收入项目。" },
        { "expense carry-over without lines", ExpenseToCapital, {}, {}, "请录入费用项目。" },
    };
    // Cases run in order on the same books, so each one's balances follow from the cases before
    // it.
    for (const Case& c : cases)
        RunCase(c);
}

TEST_F(AdjustPosting, WithoutItsSystemSubjectAnAdjustmentIsRefused)
{
    // Its lines would be booked with no other side.
    Exec(QStringLiteral("update subject set name='应收帐款' where name='应收款'"));
    // Renaming the subject hides it from the lookup by name, so the audit is refused before any
    // line is booked.
    RunCase({ "no receivable subject", ReceivableDown, Party(m_retail), { L("房租", 50) }, "系统科目【应收款】尚未录入，请先录入再审核。" });
    // The receivable subject stays renamed, but the expense carry-over does not need it, so only
    // the missing opening capital is reported.
    Exec(QStringLiteral("update subject set name='期初资本1' where name='期初资本'"));
    RunCase({ "no opening capital", ExpenseToCapital, {}, { L("房租", 50) }, "系统科目【期初资本】尚未录入，请先录入再审核。" });
}

TEST_F(AdjustPosting, ReversalAsksForTheCounterpartRowWhateverItsId)
{
    const qint64 doc = AddDoc(ReceivableUp, Party(m_retail), { L("利息收入", 40) });
    ASSERT_EQ(Post(ReceivableUp, doc), QStringLiteral("true"));
    // Clearing the counterpart after the audit leaves the reversal nothing to find; it is refused
    // with the same reply as a deleted counterpart.
    Exec(QStringLiteral("update maincheck set customerid=0 where id=?"), { doc });
    const QStringList audited = Books(ReceivableUp);
    EXPECT_EQ(Post(ReceivableUp, doc, ReverseAction), QStringLiteral("此往来单位尚未录入，请先录入再审核。"));
    // The refused reversal must leave the books exactly as the audit left them.
    EXPECT_EQ(Books(ReceivableUp), audited);
    ExpectJournalMatchesSubjects();
}
