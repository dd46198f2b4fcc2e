// Depreciation and deferred expenses: lines move their own subjects, the
// total moves one counter subject.
#include "financefixture.h"

namespace {

const QString Depreciation = QStringLiteral("固定资产折旧单");
const QString DeferredPaid = QStringLiteral("待摊费用发生单");
const QString DeferredShare = QStringLiteral("待摊费用摊销单");

class DepreciationPosting : public FinanceFixture {
protected:
    // Only the header subject is set. Depreciation passes 0 because its counter side is the system
    // subject 固定资产折旧, which is found by name, as the renaming test shows.
    Fields H(qint64 subject) { return { { "subjectid", subject } }; }
};

} // namespace

TEST_F(DepreciationPosting, LinesAndCounterSubject)
{
    const qint64 deferred = S(QStringLiteral("其它待摊费用"));
    const QList<Case> cases {
        { "depreciation of 300 and 200", Depreciation, H(0), { L("电脑", 300), L("货车", 200) }, "true",
            { "电脑 - 300", "货车 - 200", "固定资产折旧 500 -" } },
        { "depreciation of total 0 leaves the counter alone", Depreciation, H(0), { L("电脑", 100), L("货车", -100) }, "true",
            { "电脑 - 100", "货车 - -100" } },
        { "depreciation without lines", Depreciation, H(0), {}, "请录入固定资产项目。" },

        { "deferred expense paid from the bank", DeferredPaid, H(deferred), { L("银行存款", 600) }, "true",
            { "银行存款 - 600", "其它待摊费用 600 -" } },
        { "deferred expense whose subject is gone", DeferredPaid, H(9999), { L("银行存款", 600) }, "此科目尚未录入，请先录入再审核。" },
        { "deferred expense without subject", DeferredPaid, H(0), { L("银行存款", 600) }, "请录入待摊费用科目。" },
        { "deferred expense without lines", DeferredPaid, H(deferred), {}, "请录入付款帐户。" },

        { "deferred expense shared, a negative line included", DeferredShare, H(deferred), { L("房租", 100), L("水电费", -50) }, "true",
            { "房租 100 -", "水电费 -50 -", "其它待摊费用 - 50" } },
        { "sharing without subject is refused before the lines", DeferredShare, H(0), {}, "请录入待摊费用科目。" },
        { "sharing without lines", DeferredShare, H(deferred), {}, "请录入费用项目。" },
    };
    for (const Case& c : cases)
        RunCase(c);
}

TEST_F(DepreciationPosting, MissingCounterSubjectRefusesTheAudit)
{
    // The lines would be booked with no other side.
    Exec(QStringLiteral("update subject set name='累计折旧' where name='固定资产折旧'"));
    // After the rename, the lookup by name finds nothing, and the reply names the subject it
    // looked for.
    RunCase({ "no depreciation subject", Depreciation, H(0), { L("电脑", 300) }, "系统科目【固定资产折旧】尚未录入，请先录入再审核。" });
}

TEST_F(DepreciationPosting, ReversalBeforeTheOpenMonthChangesNothing)
{
    // Dated on the first day of the month, so the audit passes while the month still starts on
    // 2024-01-01.
    const qint64 doc = AddDoc(Depreciation, { { "rq", QStringLiteral("2024-01-01") } }, { L("电脑", 300) });
    ASSERT_EQ(Post(Depreciation, doc), QStringLiteral("true"));
    // Moving the month start one day later puts the audited document before the open month.
    Exec(QStringLiteral("update monthtable set qsdate='2024-01-02'"));
    const QStringList audited = Books(Depreciation);
    EXPECT_EQ(Post(Depreciation, doc, ReverseAction), QStringLiteral("本单据的日期小于本月的起始日期，不能进行红字反冲。"));
    EXPECT_EQ(Books(Depreciation), audited);
    // One row for the 电脑 line and one for the counter subject. The refused reversal added none.
    EXPECT_EQ(RawJournal(doc).size(), 2);
}
