// Expenses, other income and transfers between accounts.
#include "financefixture.h"

namespace {

const QString CashExpense = QStringLiteral("现金费用单");
const QString GeneralExpense = QStringLiteral("一般费用单");
const QString OtherIncome = QStringLiteral("其它收入单");
const QString FundTransfer = QStringLiteral("提现/存现/转帐单");

class MoneyPosting : public FinanceFixture { };

} // namespace

TEST_F(MoneyPosting, ExpensesIncomeAndTransfers)
{
    const qint64 bank = S(QStringLiteral("银行存款"));
    // A cash expense of total 0 still writes "现金 - 0", whereas a depreciation total of 0 writes no
    // counter row. Part paid: an expense of 100 with 40 from the bank owes 60, and the supplier
    // goes from 1000 to 1060. Overpaid here appears as -30 in the increase column of 应付款, while
    // the asset purchase books it as 30 in the decrease column. A payment of -20 on 10 owes 10 -
    // (-20) = 30. Income of 200 received from a retail customer raises its third figure from 70 to
    // 270. For a transfer, the lines are the receiving accounts, so no lines gives the
    // receiving-account text.
    const QList<Case> cases {
        { "cash expense", CashExpense, Paid(0, 0, 0), { L("房租", 300), L("水电费", 50) }, "true",
            { "房租 300 -", "水电费 50 -", "现金 - 350" } },
        { "cash expense of total 0 still writes its cash row", CashExpense, Paid(0, 0, 0), { L("房租", 0) }, "true",
            { "房租 0 -", "现金 - 0" } },
        { "cash expense line on a subject that is gone", CashExpense, Paid(0, 0, 0), { L(9999, 40), L("房租", 10) }, "此科目尚未录入，请先录入再审核。" },
        { "cash expense without lines", CashExpense, Paid(0, 0, 0), {}, "请录入费用项目。" },

        { "expense paid in full needs no counterpart", GeneralExpense, Paid(100, bank, 0), { L("房租", 100) }, "true",
            { "房租 100 -", "银行存款 - 100" } },
        { "expense part paid, supplier owed the rest", GeneralExpense, Paid(40, bank, m_supplier), { L("房租", 100) }, "true",
            { "房租 100 -", "应付款 60 -", "银行存款 - 40" }, m_supplier, "0/1060/0", "60/0" },
        { "expense overpaid to a supplier", GeneralExpense, Paid(130, bank, m_supplier), { L("房租", 100) }, "true",
            { "房租 100 -", "应付款 -30 -", "银行存款 - 130" }, m_supplier, "0/970/0", "-30/0" },
        { "expense unpaid to a retail customer", GeneralExpense, Paid(0, 0, m_retail), { L("房租", 100) }, "true",
            { "房租 100 -", "应付款 100 -" }, m_retail, "400/0/70", "0/100" },
        { "expense with negative payment", GeneralExpense, Paid(-20, bank, m_supplier), { L("房租", 10) }, "true",
            { "房租 10 -", "应付款 30 -", "银行存款 - -20" }, m_supplier, "0/1030/0", "30/0" },
        { "expense owed to a counterpart of another class", GeneralExpense, Paid(0, 0, m_other), { L("房租", 100) }, "true",
            { "房租 100 -", "应付款 100 -" }, m_other, "0/0/0", "0/0" },
        { "expense owed to nobody", GeneralExpense, Paid(0, 0, 0), { L("房租", 100) }, "请录入往来客商。" },
        { "expense owed to a deleted counterpart", GeneralExpense, Paid(0, 0, 9999), { L("房租", 100) },
            "此往来客商尚未录入，请先录入再审核。" },
        { "expense paid without account", GeneralExpense, Paid(100, 0, 0), { L("房租", 100) }, "请录入付款帐户。" },
        { "expense without lines", GeneralExpense, Paid(0, 0, 0), {}, "请录入费用项目。" },

        { "income received in full from a retail customer", OtherIncome, Paid(200, m_cash, m_retail), { L("利息收入", 200) }, "true",
            { "利息收入 200 -", "现金 200 -" }, m_retail, "500/0/270", "0/0" },
        { "income part received from a wholesale customer", OtherIncome, Paid(50, bank, m_wholesale), { L("利息收入", 200) }, "true",
            { "利息收入 200 -", "应收款 150 -", "银行存款 50 -" }, m_wholesale, "950/0/50", "150/0" },
        { "income owed by a supplier", OtherIncome, Paid(0, 0, m_supplier), { L("利息收入", 200) }, "true",
            { "利息收入 200 -", "应收款 200 -" }, m_supplier, "0/800/0", "0/200" },
        { "income from a supplier leaves spending alone", OtherIncome, Paid(80, bank, m_supplier), { L("利息收入", 80) }, "true",
            { "利息收入 80 -", "银行存款 80 -" }, m_supplier, "0/1000/0", "0/0" },
        { "income received into no account", OtherIncome, Paid(80, 0, 0), { L("利息收入", 80) }, "请录入收款帐户。" },
        { "income owed by nobody", OtherIncome, Paid(0, 0, 0), { L("利息收入", 80) }, "请录入往来客商。" },
        { "income without lines", OtherIncome, Paid(0, 0, 0), {}, "请录入其它收入项目。" },

        { "cash deposited into the bank", FundTransfer, Paid(0, m_cash, 0), { L("银行存款", 500) }, "true",
            { "银行存款 500 -", "现金 - 500" } },
        { "transfer of total 0 needs no paying account", FundTransfer, Paid(0, 0, 0), { L("银行存款", 100), L("现金", -100) }, "true",
            { "银行存款 100 -", "现金 -100 -" } },
        { "transfer without paying account", FundTransfer, Paid(0, 0, 0), { L("银行存款", 500) }, "请录入付款帐户。" },
        { "transfer without lines", FundTransfer, Paid(0, m_cash, 0), {}, "请录入收款帐户。" },
    };
    for (const Case& c : cases)
        RunCase(c);
}

TEST_F(MoneyPosting, MissingSystemSubjectRefusesTheAuditNamingIt)
{
    // The lines would be booked with no other side.
    Exec(QStringLiteral("update subject set name='库存现金' where name='现金'"));
    // Both subjects are renamed before either case runs. Each type is then refused with the name
    // of the system subject it needs: 现金 for the cash expense, and 应付款 for the unpaid general
    // expense.
    Exec(QStringLiteral("update subject set name='应付帐款' where name='应付款'"));
    RunCase({ "no cash subject", CashExpense, Paid(0, 0, 0), { L("房租", 30) }, "系统科目【现金】尚未录入，请先录入再审核。" });
    RunCase({ "no payable subject", GeneralExpense, Paid(0, 0, m_supplier), { L("房租", 30) }, "系统科目【应付款】尚未录入，请先录入再审核。" });
}

TEST_F(MoneyPosting, ReversalRefusals)
{
    // A draft moved nothing: its reversal is refused and changes nothing.
    const QStringList before = Snapshot();
    // A draft that is never audited, so its reversal has nothing to take back.
    const qint64 draft = AddDoc(CashExpense, Paid(0, 0, 0), { L("房租", 30) });
    EXPECT_EQ(Post(CashExpense, draft, ReverseAction), QStringLiteral("此单据尚未审核，不能反冲。"));
    EXPECT_EQ(Snapshot(), before);

    // Dated before the open month.
    const qint64 old = AddDoc(CashExpense, { { "rq", QStringLiteral("2023-12-31") } }, { L("房租", 30) });
    // The month start is moved back so the audit of a 2023-12-31 document passes. It is then moved
    // forward again, putting the document before the open month.
    Exec(QStringLiteral("update monthtable set qsdate='2023-01-01'"));
    ASSERT_EQ(Post(CashExpense, old), QStringLiteral("true"));
    Exec(QStringLiteral("update monthtable set qsdate='2024-01-01'"));
    const QStringList audited = Snapshot();
    EXPECT_EQ(Post(CashExpense, old, ReverseAction), QStringLiteral("本单据的日期小于本月的起始日期，不能进行红字反冲。"));
    // The refused reversal leaves every table as the audit left it.
    EXPECT_EQ(Snapshot(), audited);

    // The counterpart was deleted after the audit.
    const qint64 owed = AddDoc(GeneralExpense, Paid(0, 0, m_other), { L("房租", 30) });
    // Unpaid, so all 30 is owed to m_other, the counterpart of another class, and the reversal has
    // to touch it.
    ExpectReversalRefusedWithoutCounterpart(GeneralExpense, owed, m_other, QStringLiteral("此往来客商尚未录入，请先录入再审核。"));
}
