// Retail and wholesale sales: stores of a line, rights, questions, problem
// lists, points, receivables, price tracking and orders.
#include "postingfixture.h"

namespace {

// Drives retail and wholesale sale postings through the shared fixture, then checks stock rows,
// journal rows, customer balances, points, price tracking, order counts and the journal's id
// counter. SetUp gives each test a store, goods with 4 as the third AddGoods argument, a stock row
// of 10 units worth 50 (an average cost of 5), and a retail buyer. Sell builds a header on that
// store and buyer paid from m_cash, inserting extra over the defaults. Line builds a detail row
// whose price is derived from value and number. A question is answered by posting again with
// AuditAction and "yes". A Snapshot taken before a refused post shows that nothing moved.
const QString Retail = QStringLiteral("零售单");
const QString Wholesale = QStringLiteral("批发单");

class SalePosting : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        m_store = AddStore(QStringLiteral("门店"));
        m_goods = AddGoods(QStringLiteral("护理液"), QStringLiteral("/护理产品"), 4);
        m_stock = AddStock(m_store, m_goods, 10, 50);
        m_buyer = AddCustomer(QStringLiteral("张三"), QStringLiteral("/零售客户"));
    }
    // type picks retail or wholesale; cj goes to cjmoney and sf to sfmoney. Each key in extra
    // replaces the default, so tests can drop the customer with 0, point it at the missing id 999,
    // or add store, order, date, card or introducer fields.
    qint64 Sell(const QString& type, double cj, double sf, const QList<Fields>& lines, const Fields& extra = {})
    {
        Fields h { { "chstoreid", m_store }, { "customerid", m_buyer }, { "cjmoney", cj }, { "sfmoney", sf }, { "subjectid", m_cash } };
        for (auto it = extra.begin(); it != extra.end(); ++it)
            h.insert(it.key(), it.value());
        return AddDoc(type, h, lines);
    }
    Fields Line(double number, double je, qint64 goods = 0, const Fields& extra = {})
    {
        // price is je/number, so Line(2, 100.4) has price 50.2. A number of 0 sets price 0 rather
        // than dividing by zero. zk starts at 1, and extra can replace it or add fields such as
        // jf.
        Fields f { { "goodsid", goods ? goods : m_goods }, { "number", number }, { "je", je }, { "price", number ? je / number : 0 }, { "zk", 1 } };
        for (auto it = extra.begin(); it != extra.end(); ++it)
            f.insert(it.key(), it.value());
        return f;
    }
    // Reads the customer's jf as a double, so the point tests can compare before and after.
    double Jf(qint64 customer) { return Field("customer", customer, "jf").toDouble(); }

    qint64 m_store = 0, m_goods = 0, m_stock = 0, m_buyer = 0;
};

} // namespace

TEST_F(SalePosting, EachLineLeavesItsOwnStoreAndComesBackThere)
{
    const qint64 lensStore = AddStore(QStringLiteral("镜片仓"));
    const qint64 frameStore = AddStore(QStringLiteral("镜架仓"));
    // These goods are filed under three groups, so the sale's lines can draw from different
    // stores.
    const qint64 frame = AddGoods(QStringLiteral("镜架"), QStringLiteral("/镜架/金属"));
    const qint64 lens = AddGoods(QStringLiteral("镜片"), QStringLiteral("/镜片/树脂"));
    const qint64 contact = AddGoods(QStringLiteral("隐形"), QStringLiteral("/隐形眼镜"));
    QMap<QString, qint64> rows;
    // Every store holds 10 units worth 100 of every goods; the rows are keyed "store-goods".
    for (qint64 store : { m_store, lensStore, frameStore })
        for (qint64 goods : { frame, lens, contact })
            rows.insert(QStringLiteral("%1-%2").arg(store).arg(goods), AddStock(store, goods, 10, 100));
    // As the checks below show, lines whose goods sit in the lens and frame groups leave the
    // jpstoreid and jjstoreid stores. The remaining line leaves the chstoreid store.
    const qint64 doc = Sell(Retail, 500, 500,
        { Line(1, 200, frame), Line(2, 200, lens), Line(1, 100, contact) },
        { { "jpstoreid", lensStore }, { "jjstoreid", frameStore } });
    ASSERT_EQ(Post(Retail, doc), QStringLiteral("true"));
    auto kc = [&](qint64 store, qint64 goods) { return Kc(rows.value(QStringLiteral("%1-%2").arg(store).arg(goods))); };
    EXPECT_EQ(kc(frameStore, frame), 9);
    EXPECT_EQ(kc(lensStore, lens), 8);
    EXPECT_EQ(kc(m_store, contact), 9);
    // The frame and lens goods held in the sale's own store are untouched.
    EXPECT_EQ(kc(m_store, frame), 10);
    EXPECT_EQ(kc(m_store, lens), 10);
    ExpectBooksAgree();
    ASSERT_EQ(Post(Retail, doc, ReverseAction), QStringLiteral("true"));
    // Reversal returns each line to the store it left, so all nine rows are back at 10.
    for (qint64 row : rows)
        EXPECT_EQ(Kc(row), 10);
    ExpectBooksAgree();
}

TEST_F(SalePosting, DiscountRight)
{
    struct Case {
        const char* what;
        bool superUser;
        QMap<QString, QString> grants;
        double zk;
        QString reply;
    } cases[] = {
        { "no discount needs no right", false, {}, 1, QStringLiteral("true") },
        { "super user", true, {}, 0.5, QStringLiteral("true") },
        { "without the right", false, {}, 0.9, QStringLiteral("对不起，您没有销售打折的权限。") },
        { "below the lowest", false, { { QStringLiteral("销售打折权限"), QStringLiteral("0.9") } }, 0.85,
            QStringLiteral("对不起，您所能打的最低折扣是：0.9。") },
        { "at the lowest", false, { { QStringLiteral("销售打折权限"), QStringLiteral("0.9") } }, 0.9, QStringLiteral("true") },
        { "lowest not a number counts as 0", false, { { QStringLiteral("销售打折权限"), QStringLiteral("abc") } }, 0.1,
            QStringLiteral("true") },
        // A limit stored as nan or inf compares false with everything: it
        // allows no discount.
        { "lowest nan", false, { { QStringLiteral("销售打折权限"), QStringLiteral("nan") } }, 0.3,
            QStringLiteral("对不起，您所能打的最低折扣是：1。") },
        { "lowest -inf", false, { { QStringLiteral("销售打折权限"), QStringLiteral("-inf") } }, 0.3,
            QStringLiteral("对不起，您所能打的最低折扣是：1。") },
    };
    // n makes each clerk's name unique across cases.
    int n = 0;
    for (const Case& c : cases) {
        // Switches back to the super user each time; only the super-user case keeps that user for
        // the posting.
        m_session.SessionUser = QStringLiteral("超级用户");
        if (!c.superUser)
            UseUser(QStringLiteral("店员%1").arg(++n), c.grants);
        // Posts a single line of 1 unit worth 10 at the case's zk.
        const qint64 doc = Sell(Retail, 10, 10, { Line(1, 10, 0, { { "zk", c.zk } }) });
        EXPECT_EQ(Post(Retail, doc), c.reply) << c.what;
    }
}

TEST_F(SalePosting, RoundingRight)
{
    struct Case {
        const char* what;
        QMap<QString, QString> grants;
        QString reply;
    } cases[] = {
        { "without the right", {}, QStringLiteral("对不起，您没有收款去零头的权限。") },
        { "within the limit", { { QStringLiteral("收款去零头权限"), QStringLiteral("0.5") } }, QStringLiteral("true") },
        { "above the limit", { { QStringLiteral("收款去零头权限"), QStringLiteral("0.3") } }, QStringLiteral("对不起，您的收款去零头上限是：0.3元。") },
        { "limit 0 means none", { { QStringLiteral("收款去零头权限"), QStringLiteral("0") } }, QStringLiteral("true") },
        { "limit not a number", { { QStringLiteral("收款去零头权限"), QStringLiteral("x") } }, FailedReply },
        { "limit inf", { { QStringLiteral("收款去零头权限"), QStringLiteral("inf") } }, FailedReply },
        { "limit nan", { { QStringLiteral("收款去零头权限"), QStringLiteral("nan") } }, FailedReply },
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a new cashier holding only that case's grant.
        UseUser(QStringLiteral("收银%1").arg(++n), c.grants);
        // Two units are listed at 100.4 but dealt at 100, leaving 0.4 to round off against the
        // limit.
        const qint64 doc = Sell(Retail, 100, 100, { Line(2, 100.4) });
        const QStringList before = Snapshot();
        EXPECT_EQ(Post(Retail, doc), c.reply) << c.what;
        // On success the second journal row books the 0.4. On any refusal, including the unusable
        // limits, nothing in the snapshot changes.
        if (c.reply == QStringLiteral("true")) {
            EXPECT_EQ(Journal(doc).at(1), QStringLiteral("销售打折亏损 0.4 -")) << c.what;
        } else {
            EXPECT_EQ(Snapshot(), before) << c.what;
        }
    }
    // A deal above the lines' total passes any limit.
    UseUser(QStringLiteral("收银x"), { { QStringLiteral("收款去零头权限"), QStringLiteral("0.1") } });
    // A deal of 120 against lines worth 100 leaves nothing to round off.
    EXPECT_EQ(Post(Retail, Sell(Retail, 120, 120, { Line(2, 100) })), QStringLiteral("true"));
}

TEST_F(SalePosting, LinesWithoutStockRows)
{
    // These goods are given no stock row.
    const qint64 service = AddGoods(QStringLiteral("验光"), QStringLiteral("/服务项目"));
    const qint64 doc = Sell(Retail, 30, 30, { Line(1, 30, service) });
    ASSERT_EQ(Post(Retail, doc), QStringLiteral("true"));
    // Without a stock row the line moves nothing out: cknumber and ckmoney are 0 and ml is the
    // whole line value of 30. The journal has only the cash and sales rows, with no stock or cost.
    EXPECT_EQ(Value(QStringLiteral("select ml || '/' || cknumber || '/' || ckmoney from detailcheck where checkid=?"), { doc }).toString(),
        QStringLiteral("30.0/0.0/0.0"));
    EXPECT_EQ(Journal(doc), (QStringList { "现金 30 -", "销售收入 30 -" }));

    // Goods id 9999 has no goods row, so the reply lists it by line number and id.
    const qint64 gone = Sell(Retail, 30, 30, { Line(1, 30, 9999) });
    EXPECT_EQ(Post(Retail, gone), QStringLiteral("有些商品尚未在商品信息中录入，请先在商品信息里录入再审核。\n商品信息中没有的商品：第1行（商品标识9999）"));
    ExpectBooksAgree();
}

TEST_F(SalePosting, StockProblemsAreListedTogether)
{
    const qint64 other = AddGoods(QStringLiteral("镜盒"));
    // The second goods holds only 1 unit worth 2.
    AddStock(m_store, other, 1, 2);
    // The sale takes 11 of the 10 units held, and 1+2=3 of the second goods against its 1. Both
    // shortages come back in one reply, each after a | separator.
    const qint64 doc = Sell(Retail, 100, 100, { Line(11, 60), Line(1, 10, other), Line(2, 30, other) });
    const QStringList before = Snapshot();
    EXPECT_EQ(Post(Retail, doc),
        QStringLiteral("|此操作后【护理液】将会出现负库存，请先审核别的单据。|此操作后【镜盒】将会出现负库存，请先审核别的单据。"));
    EXPECT_EQ(Snapshot(), before);

    // With negative stock allowed the same document posts, leaving the first row at 10-11=-1.
    SetSetting(QStringLiteral("其它配置"), QStringLiteral("允许负库存"), QStringLiteral("true"));
    ASSERT_EQ(Post(Retail, doc), QStringLiteral("true"));
    EXPECT_EQ(Kc(m_stock), -1);
    ExpectBooksAgree();
}

TEST_F(SalePosting, NegativeUnitCostIsListed)
{
    SetSetting(QStringLiteral("其它配置"), QStringLiteral("不允许成本单价为负数"), QStringLiteral("true"));
    // A value of -5 over 10 units gives a negative unit cost.
    Exec(QStringLiteral("update storegoods set kcmoney=-5 where id=?"), { m_stock });
    const qint64 doc = Sell(Retail, 10, 10, { Line(1, 10) });
    EXPECT_EQ(Post(Retail, doc), QStringLiteral("|【护理液】的成本单价为负数，请先用商品调价单调整此商品的成本单价后再进行此项操作。"));
    SetSetting(QStringLiteral("其它配置"), QStringLiteral("不允许成本单价为负数"), QStringLiteral("false"));
    // With the setting off again, the same document posts.
    EXPECT_EQ(Post(Retail, doc), QStringLiteral("true"));
}

TEST_F(SalePosting, BelowCostAsksThenYesPosts)
{
    const qint64 doc = Sell(Retail, 4, 4, { Line(1, 4) }); // cost 5
    const QStringList before = Snapshot();
    // Nothing changes until the question is answered.
    EXPECT_EQ(Post(Retail, doc), QStringLiteral("【护理液】的销售价低于成本价，是否继续审核？"));
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(Post(Retail, doc, AuditAction, QStringLiteral("yes")), QStringLiteral("true"));
    // ml is the line value less its cost, 4-5=-1.
    EXPECT_EQ(Number(QStringLiteral("select ml from detailcheck where checkid=?"), { doc }), -1);
}

TEST_F(SalePosting, BelowCostIsAnsweredOnlyByAUserWhoSeesCosts)
{
    struct Case {
        const char* what;
        QMap<QString, QString> grants;
        QString first, yes;
    } cases[] = {
        { "without the cost right, even a yes", {}, QStringLiteral("对不起，此单据须由有权审批的人员审核入帐。"),
            QStringLiteral("对不起，此单据须由有权审批的人员审核入帐。") },
        { "with the cost right", { { QStringLiteral("查看成本及毛利权限"), QString() } },
            QStringLiteral("【护理液】的销售价低于成本价，是否继续审核？"), QStringLiteral("true") },
    };
    // n makes each clerk's name unique across cases.
    int n = 0;
    for (const Case& c : cases) {
        m_session.SessionUser = QStringLiteral("超级用户");
        // The document is created as the super user, then the clerk is made the poster.
        const qint64 doc = Sell(Retail, 4, 4, { Line(1, 4) }); // cost 5
        const QString clerk = QStringLiteral("店员%1").arg(++n);
        UseUser(clerk, c.grants);
        const QStringList before = Snapshot();
        EXPECT_EQ(Post(Retail, doc), c.first) << c.what;
        EXPECT_EQ(Snapshot(), before) << c.what;
        // Without the cost right, even a yes answer gets the same refusal.
        EXPECT_EQ(Post(Retail, doc, AuditAction, QStringLiteral("yes")), c.yes) << c.what;
        // A sale at or above cost needs no such right.
        m_session.SessionUser = QStringLiteral("超级用户");
        // A sale at 10 against a cost of 5 raises no question, so the clerk posts it in both
        // cases.
        const qint64 fair = Sell(Retail, 10, 10, { Line(1, 10) });
        m_session.SessionUser = clerk;
        EXPECT_EQ(Post(Retail, fair), QStringLiteral("true")) << c.what;
    }
    ExpectBooksAgree();
}

TEST_F(SalePosting, CashSaleWithoutCustomer)
{
    // A cash sale of 4 units for 50 with customerid 0 costs 4×5=20, so ml is 50-20=30.
    const qint64 doc = Sell(Retail, 50, 50, { Line(4, 50) }, { { "customerid", 0 } });
    ASSERT_EQ(Post(Retail, doc), QStringLiteral("true"));
    EXPECT_EQ(Journal(doc), (QStringList { "现金 50 -", "库存商品 - 20", "销售收入 50 -", "销售成本 20 -" }));
    EXPECT_EQ(Value(QStringLiteral("select cknumber || '/' || ckmoney || '/' || ml from detailcheck where checkid=?"), { doc }).toString(),
        QStringLiteral("4.0/20.0/30.0"));
    EXPECT_EQ(Field("maincheck", doc, "skje").toDouble(), 50);
    ExpectBooksAgree();

    // Unpaid without a customer is refused.
    EXPECT_EQ(Post(Retail, Sell(Retail, 50, 0, { Line(1, 50) }, { { "customerid", 0 } })), QStringLiteral("请录入往来客商。"));
    // A customer id with no row is refused when the sale is unpaid.
    EXPECT_EQ(Post(Retail, Sell(Retail, 50, 0, { Line(1, 50) }, { { "customerid", 999 } })),
        QStringLiteral("此往来客商尚未录入，请先录入再审核。"));
    // The remaining refusals cover a paid sale with no account, no store or no lines.
    EXPECT_EQ(Post(Retail, Sell(Retail, 50, 50, { Line(1, 50) }, { { "subjectid", 0 } })), QStringLiteral("请录入收款帐户。"));
    EXPECT_EQ(Post(Retail, Sell(Retail, 50, 50, { Line(1, 50) }, { { "chstoreid", 0 } })), QStringLiteral("请录入发货仓库。"));
    EXPECT_EQ(Post(Retail, Sell(Retail, 50, 50, {})), QStringLiteral("请录入销售的商品。"));
}

TEST_F(SalePosting, CreditLimitQuestionThenYes)
{
    // The firm already owes 80, with an upper limit of 100.
    const qint64 firm = AddCustomer(QStringLiteral("眼镜批发行"), QStringLiteral("/批发客户"),
        { { "ysmoney", 80 }, { "qcysmoney", 80 }, { "ysuplimit", 100 } });
    // This customer has no ysuplimit, and its 1000 owing raises no question.
    const qint64 free = AddCustomer(QStringLiteral("无上限"), QStringLiteral("/批发客户"), { { "ysmoney", 1000 }, { "qcysmoney", 1000 } });
    // An unpaid sale of 30 would take the firm to 80+30=110, above 100.
    const qint64 doc = Sell(Wholesale, 30, 0, { Line(2, 30) }, { { "customerid", firm } });
    const QStringList before = Snapshot();
    EXPECT_EQ(Post(Wholesale, doc), QStringLiteral("眼镜批发行的应收款已经超过其应收上限，是否继续发货？"));
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(Post(Wholesale, doc, AuditAction, QStringLiteral("yes")), QStringLiteral("true"));
    // After the yes, the sale books 30 as receivable, raising ysmoney to 110 and the header's
    // increase to 30.
    EXPECT_EQ(Field("customer", firm, "ysmoney").toDouble(), 110);
    EXPECT_EQ(Field("maincheck", doc, "increase").toDouble(), 30);
    EXPECT_EQ(Journal(doc).first(), QStringLiteral("应收款 30 -"));

    EXPECT_EQ(Post(Wholesale, Sell(Wholesale, 30, 0, { Line(2, 30) }, { { "customerid", free } })), QStringLiteral("true"));
    ExpectBooksAgree();

    ASSERT_EQ(Post(Wholesale, doc, ReverseAction), QStringLiteral("true"));
    // Reversal brings the balance back to 80.
    EXPECT_EQ(Field("customer", firm, "ysmoney").toDouble(), 80);
    ExpectBooksAgree();
}

TEST_F(SalePosting, IntroducerShares)
{
    // Set once before the loop; each case then sets its own ratio.
    SetSetting(QStringLiteral("打折配置"), QStringLiteral("介绍人的积分比率"), QStringLiteral("0.1"));
    const qint64 introducer = AddCustomer(QStringLiteral("李四"), QStringLiteral("/零售客户"));
    struct Case {
        const char* what;
        QString ratio;
        bool withBuyer;
        double introducerGets, buyerGets;
    } cases[] = {
        { "ratio 0.1", QStringLiteral("0.1"), true, 5, 45 },
        { "ratio 1.2", QStringLiteral("1.2"), true, 10, 50 },
        { "ratio 0.1, walk-in buyer", QStringLiteral("0.1"), false, 5, 0 },
    };
    for (const Case& c : cases) {
        SetSetting(QStringLiteral("打折配置"), QStringLiteral("介绍人的积分比率"), c.ratio);
        // Points are compared as changes, since the cases share both customers.
        const double introducerBefore = Jf(introducer), buyerBefore = Jf(m_buyer);
        // The one line carries 50 points. With ratio 0.1 the introducer gets 50×0.1=5 and the
        // buyer the other 45. With ratio 1.2 the expected split is 10 and 50. With no buyer the
        // introducer still gets 5.
        const qint64 doc = Sell(Retail, 50, 50, { Line(2, 50, 0, { { "jf", 50 } }) },
            { { "jsrid", introducer }, { "customerid", c.withBuyer ? m_buyer : 0 } });
        ASSERT_EQ(Post(Retail, doc), QStringLiteral("true")) << c.what;
        EXPECT_NEAR(Jf(introducer) - introducerBefore, c.introducerGets, 1e-9) << c.what;
        EXPECT_NEAR(Jf(m_buyer) - buyerBefore, c.buyerGets, 1e-9) << c.what;
        // The header's jsrjfchange records the introducer's share, and jfchange the buyer's.
        EXPECT_NEAR(Field("maincheck", doc, "jsrjfchange").toDouble(), c.introducerGets, 1e-9) << c.what;
        if (c.withBuyer) {
            EXPECT_EQ(Field("maincheck", doc, "jfchange").toDouble(), c.buyerGets) << c.what;
        }
        // The reversal takes back exactly what the audit gave.
        ASSERT_EQ(Post(Retail, doc, ReverseAction), QStringLiteral("true")) << c.what;
        EXPECT_EQ(Jf(introducer), introducerBefore) << c.what;
        EXPECT_EQ(Jf(m_buyer), buyerBefore) << c.what;
    }
    // A wholesale sale gives the introducer nothing.
    const qint64 doc = Sell(Wholesale, 50, 50, { Line(2, 50, 0, { { "jf", 50 } }) }, { { "jsrid", introducer } });
    ASSERT_EQ(Post(Wholesale, doc), QStringLiteral("true"));
    EXPECT_EQ(Jf(introducer), 0);
    EXPECT_EQ(Jf(m_buyer), 50);
}

TEST_F(SalePosting, PointRules)
{
    struct Case {
        const char* what;
        QString type;
        QList<QStringList> settings; // mkey, name, f_value, f_param
        Fields header;
        double lineJf;
        double expected;
    } cases[] = {
        { "line points", Retail, {}, {}, 7, 7 },
        { "purchase points added", Retail, { { "打折配置", "购买次数积分率", "2", "" } }, {}, 7, 9 },
        { "no card, no points", Retail, { { "其它配置", "没有会员卡不积分", "true", "" } }, {}, 7, 0 },
        { "card given", Retail, { { "其它配置", "没有会员卡不积分", "true", "" } }, { { "hykh", QStringLiteral("VIP01") } }, 7, 7 },
        { "wholesale unaffected by card rule", Wholesale, { { "其它配置", "没有会员卡不积分", "true", "" } }, {}, 7, 7 },
        { "by amount", Retail,
            { { "打折配置", "销售时按成交金额积分", "true", "0.01" }, { "打折配置", "购买次数积分率", "2", "" } }, {}, 7, 8.8 },
    };
    for (const Case& c : cases) {
        // Each case starts from the three settings turned off, then applies its own.
        SetSetting(QStringLiteral("打折配置"), QStringLiteral("购买次数积分率"), QStringLiteral("0"));
        SetSetting(QStringLiteral("打折配置"), QStringLiteral("销售时按成交金额积分"), QStringLiteral("false"), QStringLiteral("0"));
        SetSetting(QStringLiteral("其它配置"), QStringLiteral("没有会员卡不积分"), QStringLiteral("false"));
        for (const QStringList& s : c.settings)
            SetSetting(s[0], s[1], s[2], s[3]);
        // 1000 units at value 0 give a cost of 0, so no sale is below cost and stock never runs
        // out across cases.
        Exec(QStringLiteral("update storegoods set kcnumber=1000, kcmoney=0 where id=?"), { m_stock });
        const double before = Jf(m_buyer);
        // One line of 10 units worth 880 carries lineJf points. The line's 7 plus 2 from the
        // purchase-count rate gives 9. The by-amount rule with 0.01 gives 880×0.01=8.8, which is
        // the expected total even with the count rate also set.
        const qint64 doc = Sell(c.type, 880, 880, { Line(10, 880, 0, { { "jf", c.lineJf } }) }, c.header);
        ASSERT_EQ(Post(c.type, doc), QStringLiteral("true")) << c.what;
        EXPECT_NEAR(Jf(m_buyer) - before, c.expected, 1e-9) << c.what;
        EXPECT_NEAR(Field("maincheck", doc, "jfchange").toDouble(), c.expected, 1e-9) << c.what;
    }
}

TEST_F(SalePosting, MemberLevelFollowsTheLadder)
{
    SetSetting(QStringLiteral("打折配置"), QStringLiteral("100"), QStringLiteral("0.95"));
    SetSetting(QStringLiteral("打折配置"), QStringLiteral("200"), QStringLiteral("0.9"));
    // The buyer starts at 150 points, between the ladder rows of 100 and 200.
    Exec(QStringLiteral("update customer set jf=150, hyjb='一级会员' where id=?"), { m_buyer });
    // 60 more points make 210, past the 200 row, so the level changes; gmcs counts this sale.
    const qint64 doc = Sell(Retail, 10, 10, { Line(1, 10, 0, { { "jf", 60 } }) });
    ASSERT_EQ(Post(Retail, doc), QStringLiteral("true"));
    EXPECT_EQ(Field("customer", m_buyer, "hyjb").toString(), QStringLiteral("二级会员"));
    EXPECT_EQ(Field("customer", m_buyer, "gmcs").toDouble(), 1);
    // Reversal restores the level, the 150 points and gmcs 0.
    ASSERT_EQ(Post(Retail, doc, ReverseAction), QStringLiteral("true"));
    EXPECT_EQ(Field("customer", m_buyer, "hyjb").toString(), QStringLiteral("一级会员"));
    EXPECT_EQ(Field("customer", m_buyer, "jf").toDouble(), 150);
    EXPECT_EQ(Field("customer", m_buyer, "gmcs").toDouble(), 0);

    // A ladder row that is not a number fails the posting.
    SetSetting(QStringLiteral("打折配置"), QStringLiteral("很多"), QStringLiteral("0.8"));
    EXPECT_EQ(Post(Retail, Sell(Retail, 10, 10, { Line(1, 10, 0, { { "jf", 5 } }) })), FailedReply);
}

TEST_F(SalePosting, PurchaseCountComesBackWhenAllPointsWentToTheIntroducer)
{
    // Ratio 1 sends the line's 10 points to the introducer, leaving the buyer none.
    SetSetting(QStringLiteral("打折配置"), QStringLiteral("介绍人的积分比率"), QStringLiteral("1"));
    const qint64 introducer = AddCustomer(QStringLiteral("李四"), QStringLiteral("/零售客户"));
    const qint64 doc = Sell(Retail, 0, 0, { Line(1, 0, 0, { { "jf", 10 } }) }, { { "jsrid", introducer } });
    // The zero-value line is below the cost of 5, so the yes is given with the first post.
    ASSERT_EQ(Post(Retail, doc, AuditAction, QStringLiteral("yes")), QStringLiteral("true"));
    // gmcs still counts the sale though the buyer got no points, and the reversal takes it back.
    EXPECT_EQ(Field("customer", m_buyer, "gmcs").toDouble(), 1);
    EXPECT_EQ(Jf(introducer), 10);
    ASSERT_EQ(Post(Retail, doc, ReverseAction), QStringLiteral("true"));
    EXPECT_EQ(Field("customer", m_buyer, "gmcs").toDouble(), 0);
    EXPECT_EQ(Jf(introducer), 0);
}

TEST_F(SalePosting, WholesalePriceTracking)
{
    SetSetting(QStringLiteral("其它配置"), QStringLiteral("启用客户价格跟踪"), QStringLiteral("true"));
    const qint64 firm = AddCustomer(QStringLiteral("眼镜批发行"), QStringLiteral("/批发客户"));
    const qint64 other = AddGoods(QStringLiteral("镜盒"));
    AddStock(m_store, other, 10, 10);
    // An existing tracked price of 3 at zk 1 for the fixture goods.
    Insert(QStringLiteral("customergoods"), { { "customerid", firm }, { "goodsid", m_goods }, { "price", 3 }, { "zk", 1 } });
    // The first line is 2 units worth 16 at zk 0.8, giving price 8. The second is 5 units of the
    // other goods worth 10, giving price 2.
    const qint64 doc = Sell(Wholesale, 26, 26, { Line(2, 16, 0, { { "zk", 0.8 } }), Line(5, 10, other) }, { { "customerid", firm } });
    ASSERT_EQ(Post(Wholesale, doc), QStringLiteral("true"));
    // The existing row is updated to 8 and 0.8, and a new row at 2 and 1 is added for the other
    // goods, in that id order.
    EXPECT_EQ(Value(QStringLiteral("select group_concat(goodsid || ':' || price || ':' || zk, ',') from "
                                   "(select * from customergoods where customerid=? order by id)"),
                  { firm }).toString(),
        QStringLiteral("%1:8.0:0.8,%2:2.0:1.0").arg(m_goods).arg(other));
    // The new row takes its id from the systemset counter for customergoods, which ends on that
    // id.
    EXPECT_EQ(Value(QStringLiteral("select id from customergoods where goodsid=?"), { other }).toLongLong(),
        Value(QStringLiteral("select f_value from systemset where mkey='标识' and name='customergoods'")).toLongLong());
    ASSERT_EQ(Post(Wholesale, doc, ReverseAction), QStringLiteral("true"));
    // Reversal keeps both tracked rows.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from customergoods")).toLongLong(), 2);

    // Retail sales track nothing.
    ASSERT_EQ(Post(Retail, Sell(Retail, 10, 10, { Line(1, 10, other) }, { { "customerid", firm } })), QStringLiteral("true"));
    // A retail sale of the other goods at 10 leaves its tracked price at 2.
    EXPECT_EQ(Value(QStringLiteral("select price from customergoods where goodsid=?"), { other }).toDouble(), 2);
}

TEST_F(SalePosting, SalesOrderAndSaleDate)
{
    // The order has two lines of 3 units of the same goods.
    const qint64 order = AddDoc(QStringLiteral("零售订单"), { { "number", QStringLiteral("XS01") } },
        { Line(3, 0), Line(3, 0) });
    const qint64 firm = AddCustomer(QStringLiteral("眼镜批发行"), QStringLiteral("/批发客户"));
    const qint64 doc = Sell(Retail, 10, 10, { Line(2, 10) }, { { "ddbh", QStringLiteral("XS01") }, { "rq", QStringLiteral("2024-03-05") } });
    // The 2 units sold count on the first order line only.
    ASSERT_EQ(Post(Retail, doc), QStringLiteral("true"));
    EXPECT_EQ(Value(QStringLiteral("select group_concat(sfnumberhj, ',') from (select sfnumberhj from detailcheck where checkid=? order by id)"),
                  { order }).toString(),
        QStringLiteral("2.0,0.0"));
    // pjrq takes the sale's date.
    EXPECT_EQ(Field("customer", m_buyer, "pjrq").toString(), QStringLiteral("2024-03-05"));

    // A wholesale sale naming no existing order still posts, and the firm's pjrq stays null.
    ASSERT_EQ(Post(Wholesale, Sell(Wholesale, 10, 10, { Line(1, 10) }, { { "customerid", firm }, { "ddbh", QStringLiteral("无此单") } })),
        QStringLiteral("true"));
    EXPECT_TRUE(Field("customer", firm, "pjrq").isNull());

    // Reversal takes the 2 off the order but leaves pjrq at the sale's date.
    ASSERT_EQ(Post(Retail, doc, ReverseAction), QStringLiteral("true"));
    EXPECT_EQ(Number(QStringLiteral("select sum(sfnumberhj) from detailcheck where checkid=?"), { order }), 0);
    EXPECT_EQ(Field("customer", m_buyer, "pjrq").toString(), QStringLiteral("2024-03-05"));
    // A second reversal of the same document fails.
    EXPECT_EQ(Post(Retail, doc, ReverseAction), FailedReply);
}

TEST_F(SalePosting, EmptyingARowTakesTheResidueAndEmptyRowCostsThePurchasePrice)
{
    // 11 units worth 100.01, sold 4 then 7: at the average cost the second
    // line would leave about 7e-15 in the emptied row; the rule gives that
    // residue to the line, so the row is exactly empty.
    Exec(QStringLiteral("update storegoods set kcnumber=11, kcmoney=100.01, qckcnumber=11, qckcmoney=100.01 where id=?"), { m_stock });
    const qint64 doc = Sell(Retail, 120, 120, { Line(4, 40), Line(7, 80) });
    ASSERT_EQ(Post(Retail, doc), QStringLiteral("true"));
    // Recomputes the first line's cost at the average, 100.01/11 per unit for 4 units, and what
    // that leaves in the row.
    const double first = 100.01 / 11 * 4;
    const double left = 100.01 - first;
    // Checks the premise: splitting left over 7 units and multiplying back does not give exactly
    // left.
    ASSERT_NE(left - left / 7 * 7, 0.0) << "the figures must leave a residue";
    EXPECT_EQ(Kc(m_stock), 0);
    EXPECT_EQ(KcMoney(m_stock), 0);
    // The 7-unit line takes exactly what the first line left.
    EXPECT_EQ(Number(QStringLiteral("select ckmoney from detailcheck where checkid=? and cknumber=7"), { doc }), left);
    EXPECT_NEAR(Number(QStringLiteral("select sum(ckmoney) from detailcheck where checkid=?"), { doc }), 100.01, 1e-12);
    ExpectBooksAgree();

    SetSetting(QStringLiteral("其它配置"), QStringLiteral("允许负库存"), QStringLiteral("true"));
    // With the row empty and negative stock allowed, 2 more units cost 2×4=8 at jhprice.
    const qint64 more = Sell(Retail, 10, 10, { Line(2, 10) });
    ASSERT_EQ(Post(Retail, more), QStringLiteral("true"));
    EXPECT_EQ(Number(QStringLiteral("select ckmoney from detailcheck where checkid=?"), { more }), 8); // jhprice 4
    EXPECT_EQ(KcMoney(m_stock), -8);
}

// Wherever the journal's counter stood before a posting (behind the
// journal's last row, ahead of it, missing), the posting's rows take a run
// of ids above both and the counter ends on the last; a counter that is no
// whole number fails the posting and nothing moves.
TEST_F(SalePosting, TheJournalCounterWhereverItStoodEndsOnTheLastRow)
{
    // counter reads the systemset entry for subchange as text; top reads the journal's highest id,
    // or 0 when the journal is empty.
    auto counter = [&] { return Value(QStringLiteral("select f_value from systemset where mkey='标识' and name='subchange'")).toString(); };
    auto top = [&] { return Value(QStringLiteral("select coalesce(max(id),0) from subchange")).toLongLong(); };
    // A first posting gives the journal some rows.
    const qint64 warm = Sell(Retail, 100, 100, { Line(1, 100) });
    ASSERT_EQ(Post(Retail, warm), QStringLiteral("true"));
    const struct {
        const char* what;
        qint64 above; // the counter this far above the journal's last row
        bool missing;
        bool broken;
    } cases[] = {
        { "behind the journal", -2, false, false },
        { "ahead of the journal", 25, false, false },
        { "missing", 0, true, false },
        { "no whole number", 0, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 last = top();
        // By default the run starts just after the journal's last row, which is also where it
        // starts when the counter is missing.
        qint64 from = last + 1;
        if (c.missing) {
            Exec(QStringLiteral("delete from systemset where mkey='标识' and name='subchange'"));
        } else if (c.broken) {
            Exec(QStringLiteral("update systemset set f_value='x' where mkey='标识' and name='subchange'"));
        } else {
            Exec(QStringLiteral("update systemset set f_value=? where mkey='标识' and name='subchange'"), { QString::number(last + c.above) });
            // With the counter 2 behind, the run starts at last+1. With it 25 ahead, the run
            // starts at last+26.
            from = std::max(last, last + c.above) + 1;
        }
        const qint64 doc = Sell(Retail, 100, 100, { Line(1, 60), Line(1, 40) });
        if (c.broken) {
            const QStringList before = Snapshot();
            EXPECT_NE(Post(Retail, doc), QStringLiteral("true"));
            EXPECT_EQ(Snapshot(), before);
            // The counter is put back to last after the refused posting.
            Exec(QStringLiteral("update systemset set f_value=? where mkey='标识' and name='subchange'"), { QString::number(last) });
            continue;
        }
        ASSERT_EQ(Post(Retail, doc), QStringLiteral("true"));
        const qint64 rows = Value(QStringLiteral("select count(*) from subchange where checkid=?"), { doc }).toLongLong();
        // Two lines of 60 and 40, paid in cash, write at least three journal rows.
        ASSERT_GE(rows, 3);
        // The rows' ids are consecutive and distinct, and they start at from.
        EXPECT_EQ(Value(QStringLiteral("select min(id) || '-' || max(id) || '/' || count(distinct id) from subchange where checkid=?"), { doc }).toString(),
            QStringLiteral("%1-%2/%3").arg(from).arg(from + rows - 1).arg(rows));
        EXPECT_EQ(counter(), QString::number(from + rows - 1));
        ExpectBooksAgree();
    }
}

// A posting writes several journal rows but moves the journal's counter
// once: the rows still take distinct ids in a run above every earlier row,
// and the counter ends at the last of them, also when a reversal took
// rows away.
TEST_F(SalePosting, JournalRowsTakeARunOfIdsAndTheCounterEndsOnTheLast)
{
    // Here counter reads the same systemset entry as a number.
    auto counter = [&] { return Value(QStringLiteral("select f_value from systemset where mkey='标识' and name='subchange'")).toLongLong(); };
    auto top = [&] { return Value(QStringLiteral("select coalesce(max(id),0) from subchange")).toLongLong(); };
    const qint64 first = Sell(Retail, 100, 100, { Line(1, 60), Line(1, 40) });
    ASSERT_EQ(Post(Retail, first), QStringLiteral("true"));
    // After a posting, the counter equals the journal's highest id.
    const qint64 before = counter();
    EXPECT_EQ(before, top());

    const qint64 doc = Sell(Retail, 100, 100, { Line(1, 60), Line(1, 40) });
    ASSERT_EQ(Post(Retail, doc), QStringLiteral("true"));
    const qint64 rows = Value(QStringLiteral("select count(*) from subchange where checkid=?"), { doc }).toLongLong();
    ASSERT_GE(rows, 3);
    EXPECT_EQ(Value(QStringLiteral("select min(id) || '-' || max(id) || '/' || count(distinct id) from subchange where checkid=?"), { doc }).toString(),
        QStringLiteral("%1-%2/%3").arg(before + 1).arg(before + rows).arg(rows));
    EXPECT_EQ(counter(), before + rows);

    // The reversal takes those rows away; their ids are not given again.
    ASSERT_EQ(Post(Retail, doc, ReverseAction), QStringLiteral("true"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from subchange where checkid=?"), { doc }).toLongLong(), 0);
    const qint64 afterReversal = counter();
    // The counter does not fall when the reversal removes rows.
    EXPECT_GE(afterReversal, before + rows);
    const qint64 next = Sell(Retail, 100, 100, { Line(1, 100) });
    ASSERT_EQ(Post(Retail, next), QStringLiteral("true"));
    // The next posting starts one above the counter, so the removed ids are not reused.
    EXPECT_EQ(Value(QStringLiteral("select min(id) from subchange where checkid=?"), { next }).toLongLong(), afterReversal + 1);
    EXPECT_EQ(counter(), top());
    ExpectBooksAgree();
}
