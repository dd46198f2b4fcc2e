// Cost price adjustment and processing-inspection records.
#include "stockmovefixture.h"

namespace {

const QString Adjustment = QStringLiteral("商品调价单");
const QString Inspection = QStringLiteral("加工检测单");

class CostAdjustPosting : public StockMoveFixture {
protected:
    // The employees the inspection records name.
    void SetUp() override
    {
        StockMoveFixture::SetUp();
        // Employees 1 to 7 cover every jgsid and jyyid the inspection cases write, on the orders
        // as well as on the inspections.
        for (int employee = 1; employee <= 7; ++employee)
            Exec(QStringLiteral("insert into employee (id, name) values (?, ?)"), { employee, QStringLiteral("员工%1").arg(employee) });
    }
    qint64 Adjust(const QList<Fields>& lines, qint64 store = -1)
    {
        // A negative store means store A. A store of 0 is passed on as it is, to get the
        // missing-store refusal.
        return AddDoc(Adjustment, { { "jhstoreid", store < 0 ? m_a : store } }, lines);
    }
    qint64 Inspect(QVariant order, qint64 jgsid, qint64 jyyid, const QString& rq = QStringLiteral("2024-03-01"))
    {
        // Every inspection has one line of one piece of m_g1. The order is a QVariant so that a
        // null and an empty string can both be tried.
        return AddDoc(Inspection, { { "pjdid", order }, { "jgsid", jgsid }, { "jyyid", jyyid }, { "rq", rq } }, { Line(m_g1, 1) });
    }
    QString Staff(qint64 order)
    {
        // Gives the row's jgsid and jyyid as "jgsid/jyyid".
        return QStringLiteral("%1/%2").arg(Field("maincheck", order, "jgsid").toString(), Field("maincheck", order, "jyyid").toString());
    }
};

} // namespace

TEST_F(CostAdjustPosting, RevaluesTheQuantityAndBooksTheChange)
{
    // Each case sets `number` pieces of a row of `qty` worth `money` to the value `je`. The row
    // changes by je − number × unit cost. E.g. 4 of 10 worth 100 set to 48 adds 48 − 40 = 8
    // (10/108), debiting 库存商品 and 成本调价收入 by 8. An empty row still holding 5 and set to 0 loses the
    // 5 on the credit side.
    struct Case {
        const char* what;
        double qty, money, number, je;
        QString row, moved;
        QStringList journal;
    } cases[] = {
        { "4 of 10 raised to 48", 10, 100, 4, 48, "10/108", "0/0 0/8", { "库存商品 8 -", "成本调价收入 8 -" } },
        { "4 of 10 lowered to 30", 10, 100, 4, 30, "10/90", "0/10 0/0", { "库存商品 - 10", "成本调价收入 - 10" } },
        { "at its own value", 10, 100, 4, 40, "10/100", "0/0 0/0", {} },
        { "leftover value of an empty row cleared", 0, 5, 0, 0, "0/0", "0/5 0/0", { "库存商品 - 5", "成本调价收入 - 5" } },
        { "empty row given a value", 0, 5, 0, 12, "0/12", "0/0 0/7", { "库存商品 7 -", "成本调价收入 7 -" } },
    };
    for (const Case& c : cases) {
        const qint64 goods = AddGoods(QString::fromUtf8(c.what));
        const qint64 stock = AddStock(m_a, goods, c.qty, c.money);
        const qint64 doc = Adjust({ Line(goods, c.number, c.je) });
        AuditAndReverse(Adjustment, doc, c.what, [&] {
            EXPECT_EQ(Row(stock), c.row) << c.what;
            EXPECT_EQ(Moved(FirstLine(doc)), c.moved) << c.what;
            EXPECT_EQ(Journal(doc), c.journal) << c.what;
        });
    }
}

TEST_F(CostAdjustPosting, Refusals)
{
    // The one row of m_g1 in store A, 10 worth 100, serves every case below.
    AddStock(m_a, m_g1, 10, 100);
    const qint64 missing = AddGoods(QStringLiteral("新品"));
    // All the documents are built here before any setting changes. Only the audit runs under each
    // case's settings.
    struct Case {
        const char* what;
        bool negativeStock, forbidCost;
        qint64 doc;
        QString reply;
    } cases[] = {
        { "no store", false, false, Adjust({ Line(m_g1, 1, 10) }, 0), QStringLiteral("请录入分店仓库。") },
        { "no lines", false, false, Adjust({}), QStringLiteral("请录入调价的商品。") },
        { "goods the store does not keep", false, false, Adjust({ Line(missing, 1, 10) }), MissingStockReply },
        { "more than in stock, even with negative stock allowed", true, false, Adjust({ Line(m_g1, 11, 10) }),
            QStringLiteral("【镜架A】的调价数量已经超过了其库存数量。") },
        { "value below 0", false, true, Adjust({ Line(m_g1, 10, -1) }), QStringLiteral("此操作后【镜架A】将会出现负库存，请先审核别的单据。") },
        { "unit cost below 0", true, true, Adjust({ Line(m_g1, 10, -1) }),
            QStringLiteral("此操作后【镜架A】的成本单价将会变成负数，请调整价格后再进行此项操作。") },
    };
    // Both switches are set on every pass because a setting stays as the previous case left it. A
    // value of −1 is refused as negative stock when negative stock is forbidden, and as a negative
    // unit cost when it is allowed.
    for (const Case& c : cases) {
        SetSetting(QStringLiteral("其它配置"), QStringLiteral("允许负库存"), c.negativeStock ? QStringLiteral("true") : QStringLiteral("false"));
        SetSetting(QStringLiteral("其它配置"), QStringLiteral("不允许成本单价为负数"), c.forbidCost ? QStringLiteral("true") : QStringLiteral("false"));
        ExpectRefused(Adjustment, c.doc, AuditAction, c.reply, c.what);
    }
}

TEST_F(CostAdjustPosting, ReversalAfterTheStockLeft)
{
    const qint64 raised = AddStock(m_a, m_g1, 10, 100);
    const qint64 lowered = AddStock(m_a, m_g2, 10, 100);
    // Raises 4 of m_g1's 10 from 40 to 48 (10/108); the next line lowers 4 of m_g2's from 40 to 30
    // (10/90).
    const qint64 up = Adjust({ Line(m_g1, 4, 48) });
    const qint64 down = Adjust({ Line(m_g2, 4, 30) });
    ASSERT_EQ(Post(Adjustment, up), QStringLiteral("true"));
    ASSERT_EQ(Post(Adjustment, down), QStringLiteral("true"));
    // The loss report takes all 10 pieces of both goods out of store A, emptying both rows.
    ASSERT_EQ(Post(QStringLiteral("报损单"), AddDoc(QStringLiteral("报损单"), { { "chstoreid", m_a } }, { Line(m_g1, 10), Line(m_g2, 10) })),
        QStringLiteral("true"));
    EXPECT_EQ(Row(raised), QStringLiteral("0/0"));
    // Taking the rise back would leave the empty row below 0 in value.
    ExpectRefused(Adjustment, up, ReverseAction, QStringLiteral("此操作后【镜架A】将会出现负库存，请先审核别的单据。"), "rise of stock gone");
    // Giving the fall back leaves an empty row holding value; that is not refused.
    ASSERT_EQ(Post(Adjustment, down, ReverseAction), QStringLiteral("true"));
    // The fall's 10 comes back into an empty row, which now holds 0 pieces worth 10.
    EXPECT_EQ(Row(lowered), QStringLiteral("0/10"));
    ExpectStockBooksAgree("after the reversal");
}

TEST_F(CostAdjustPosting, InspectionNamesTheStaffOnTheOrder)
{
    // A jgsid or jyyid of 0 on the inspection leaves the order's own value (3 or 4); a nonzero one
    // overwrites it. E.g. 0 and 7 turn 3/4 into 3/7.
    struct Case {
        const char* what;
        qint64 jgsid, jyyid;
        QString staff;
    } cases[] = {
        { "inspector only", 0, 7, "3/7" },
        { "neither", 0, 0, "3/4" },
        { "both", 5, 6, "5/6" },
    };
    for (const Case& c : cases) {
        const qint64 order = AddDoc(QStringLiteral("零售单"), { { "jgsid", 3 }, { "jyyid", 4 } });
        const qint64 doc = Inspect(order, c.jgsid, c.jyyid);
        AuditAndReverse(Inspection, doc, c.what, [&] {
            EXPECT_EQ(Staff(order), c.staff) << c.what;
            EXPECT_EQ(Staff(doc), QStringLiteral("%1/%2").arg(c.jgsid).arg(c.jyyid)) << c.what;
        });
        EXPECT_EQ(Staff(order), c.staff) << c.what << ": the reversal leaves the order as the audit wrote it";
    }
    // A null order and an empty one get the same refusal.
    ExpectRefused(Inspection, Inspect(QVariant(), 1, 2), AuditAction, QStringLiteral("请录入配镜单号。"), "no order");
    ExpectRefused(Inspection, Inspect(QStringLiteral(""), 1, 2), AuditAction, QStringLiteral("请录入配镜单号。"), "empty order");
}

TEST_F(CostAdjustPosting, OnlyTheInspectionIsReversedInAnEarlierMonth)
{
    AddStock(m_a, m_g1, 10, 100);
    const qint64 order = AddDoc(QStringLiteral("零售单"), {});
    const qint64 inspection = Inspect(order, 1, 2, QStringLiteral("2024-02-01"));
    const qint64 adjustment = AddDoc(Adjustment, { { "jhstoreid", m_a }, { "rq", QStringLiteral("2024-02-01") } }, { Line(m_g1, 1, 20) });
    ASSERT_EQ(Post(Inspection, inspection), QStringLiteral("true"));
    ASSERT_EQ(Post(Adjustment, adjustment), QStringLiteral("true"));
    // Moving the start of the current month to March puts both February documents in a closed
    // month. The adjustment's reversal is refused there, the inspection's is not.
    Exec(QStringLiteral("update monthtable set qsdate='2024-03-01' where yf='本月'"));
    ExpectRefused(Adjustment, adjustment, ReverseAction, QStringLiteral("本单据的日期小于本月的起始日期，不能进行红字反冲。"), "closed month");
    EXPECT_EQ(Post(Inspection, inspection, ReverseAction), QStringLiteral("true"));
    EXPECT_EQ(Field("maincheck", inspection, "ifrollback").toString(), QStringLiteral("true"));
}
