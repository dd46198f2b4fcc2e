// Accounting vouchers: debits and credits by the nature of each subject.
#include "financefixture.h"

namespace {

const QString Voucher = QStringLiteral("会计凭证");

class VoucherPosting : public FinanceFixture {
protected:
    // The subject is resolved by name through S. debit and lender are the two sides of the line.
    Fields V(const QString& subject, double debit, double lender)
    {
        return { { "subjectid", S(subject) }, { "debit", debit }, { "lender", lender } };
    }
};

} // namespace

TEST_F(VoucherPosting, LinesMoveTheirSubjectsByNature)
{
    // The class path starts at /负债类 while a node below it names fixed assets. This subject
    // therefore tests that the nature is taken from the root.
    AddSubject(QStringLiteral("固定资产借款"), QStringLiteral("/负债类/固定资产类借款"));
    // On an asset, a debit increases and a credit decreases. On income, liabilities and the
    // opening capital, a credit increases and a debit decreases. A debit of 200 with a credit of
    // 50 on an asset nets to an increase of 150. A line of 70 against 70 writes "银行存款 - 0". Totals
    // of 100 and 90 are refused with both figures named. A voucher without lines posts and books
    // nothing.
    const QList<Case> cases {
        { "debit on an asset", Voucher, {}, { V("银行存款", 500, 0), V("现金", 0, 500) }, "true", { "银行存款 500 -", "现金 - 500" } },
        { "credit on an asset", Voucher, {}, { V("银行存款", 0, 500), V("现金", 500, 0) }, "true", { "银行存款 - 500", "现金 500 -" } },
        { "credit on income", Voucher, {}, { V("利息收入", 0, 300), V("现金", 300, 0) }, "true", { "利息收入 300 -", "现金 300 -" } },
        { "debit on a liability", Voucher, {}, { V("短期借款", 300, 0), V("现金", 0, 300) }, "true", { "短期借款 - 300", "现金 - 300" } },
        { "debit on an expense", Voucher, {}, { V("房租", 50, 0), V("现金", 0, 50) }, "true", { "房租 50 -", "现金 - 50" } },
        { "credit on the opening capital", Voucher, {}, { V("期初资本", 0, 40), V("现金", 40, 0) }, "true", { "期初资本 40 -", "现金 40 -" } },
        // The nature comes from the root of the class, whatever a node below it says.
        { "a liability whose class names an asset below its root", Voucher, {}, { V("固定资产借款", 0, 10), V("现金", 10, 0) }, "true",
            { "固定资产借款 10 -", "现金 10 -" } },
        { "debit 200 and credit 50 on an asset", Voucher, {}, { V("银行存款", 200, 50), V("现金", 0, 150) }, "true",
            { "银行存款 150 -", "现金 - 150" } },
        { "a line that cancels out", Voucher, {}, { V("银行存款", 70, 70) }, "true", { "银行存款 - 0" } },
        { "debits and credits that do not balance", Voucher, {}, { V("银行存款", 100, 0), V("利息收入", 0, 90) },
            "借方合计【100】与贷方合计【90】不等，请检查。" },
        { "a voucher without lines", Voucher, {}, {}, "true", {} },
        { "a line on a subject that is gone", Voucher, {}, { { { "subjectid", 9999 }, { "debit", 30 } }, V("现金", 0, 30) },
            "此科目尚未录入，请先录入再审核。" },
    };
    for (const Case& c : cases)
        RunCase(c);
    EXPECT_EQ(Ljmoney(QStringLiteral("银行存款")), 0);
    ExpectDebitsEqualCredits();
}

TEST_F(VoucherPosting, ReversalBeforeTheOpenMonthHasItsOwnText)
{
    // Debits of 200 and credits of 50 + 150 both come to 200, so the voucher balances and the bank
    // nets +150.
    const qint64 doc = AddDoc(Voucher, { { "rq", QStringLiteral("2024-01-05") } }, { V("银行存款", 200, 50), V("现金", 0, 150) });
    ASSERT_EQ(Post(Voucher, doc), QStringLiteral("true"));
    Exec(QStringLiteral("update monthtable set qsdate='2024-02-01'"));
    const QStringList audited = Books(Voucher);
    EXPECT_EQ(Post(Voucher, doc, ReverseAction), QStringLiteral("本会计凭证的日期小于本月的起始日期，不能进行红字反冲。"));
    EXPECT_EQ(Books(Voucher), audited);
    // The bank keeps the 150 the audit booked.
    EXPECT_EQ(Ljmoney(QStringLiteral("银行存款")), 150);
}

TEST_F(VoucherPosting, ReversalTakesBackWhatTheAuditBookedAfterAClassChange)
{
    const qint64 doc = AddDoc(Voucher, {}, { V("利息收入", 0, 300), V("银行存款", 300, 0) });
    ASSERT_EQ(Post(Voucher, doc), QStringLiteral("true"));
    EXPECT_EQ(Ljmoney(QStringLiteral("利息收入")), 300);
    // The income subject is moved under the assets after the audit.
    Exec(QStringLiteral("update subject set class='/资产类/其它' where name='利息收入'"));
    // The income subject now sits under the assets, yet the reversal takes back the 300 as an
    // increase of income. It undoes what was booked rather than reading the current nature.
    ASSERT_EQ(Post(Voucher, doc, ReverseAction), QStringLiteral("true"));
    EXPECT_EQ(Ljmoney(QStringLiteral("利息收入")), 0);
    EXPECT_EQ(Ljmoney(QStringLiteral("银行存款")), 0);
    ExpectJournalMatchesSubjects();
}
