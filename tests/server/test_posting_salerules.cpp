// The selling rules hold the same for every kind that sells goods and for
// every user: the amount taken off a sale counts only what was really taken
// off (a card's part is paid, not taken off), a line's discount is a factor
// in (0, 1], a sale below cost is asked of a user who may see costs and
// refused to anybody else. The books hold after every audit and reversal.
#include "loanfixture.h"

#include "records/doclinerules.h"

namespace {

const QString Retail = QStringLiteral("零售单");
const QString Wholesale = QStringLiteral("批发单");
const QString LendToSale = QStringLiteral("借转销售单");
const QString SalesReturn = QStringLiteral("销售退货单");
const QString Super = QStringLiteral("超级用户");
const QString Clerk = QStringLiteral("店员");          // every right but costs and configuration
const QString Cashier = QStringLiteral("收银员");      // the same without 收款去零头权限

const QString NoRoundingRight = QStringLiteral("对不起，您没有收款去零头的权限。");
const QString OverRoundingLimit = QStringLiteral("对不起，您的收款去零头上限是：1元。");
const QString NeedsApprover = QStringLiteral("对不起，此单据须由有权审批的人员审核入帐。");

class SaleRules : public LoanFixture {
protected:
    void SetUp() override
    {
        LoanFixture::SetUp();
        // A clerk as the owner makes him in 用户信息: every right but the
        // costs and the configuration, 去零头 up to 1 yuan, discounts down to 0.5.
        QMap<QString, QString> clerk, cashier;
        QSqlQuery q = Run(QStringLiteral("select name from rightinfo"));
        while (q.next()) {
            const QString right = q.value(0).toString();
            if (right == QStringLiteral("查看成本及毛利权限") || right == QStringLiteral("系统配置权限"))
                continue;
            const QString param = right == QStringLiteral("收款去零头权限") ? QStringLiteral("1")
                : right == QStringLiteral("销售打折权限")                   ? QStringLiteral("0.5")
                                                                          : QString();
            clerk.insert(right, param);
            if (right != QStringLiteral("收款去零头权限"))
                cashier.insert(right, param);
        }
        UseUser(Clerk, clerk);
        UseUser(Cashier, cashier);
        m_session.SessionUser = Super;
        m_card = Insert(QStringLiteral("card"), { { "number", QStringLiteral("K001") }, { "qcmoney", 1000 }, { "ljmoney", 1000 } });
    }

    // A goods item of unit cost `cost` ready to be sold by the kind: ten in
    // the store, or ten lent out to the customer.
    qint64 SellableGoods(const QString& kind, double cost)
    {
        const qint64 goods = Goods(QStringLiteral("镜架%1").arg(++m_serial), kind == LendToSale ? 0 : 10, kind == LendToSale ? 0 : 10 * cost);
        if (kind == LendToSale)
            OpeningLoan(m_customer, goods, 10, 10 * cost);
        return goods;
    }
    // A draft of the kind selling the lines (number, je, zk) to the customer.
    qint64 Sale(const QString& kind, qint64 goods, const QList<std::tuple<double, double, QVariant>>& lines, double deal, double paid)
    {
        Fields h { { "number", QStringLiteral("D%1").arg(++m_serial) }, { "customerid", m_customer }, { "cjmoney", deal },
            { "sfmoney", paid }, { "subjectid", m_cash } };
        if (kind == LendToSale)
            h.insert("jhstoreid", m_store);
        else
            h.insert("chstoreid", m_store);
        QList<Fields> rows;
        for (const auto& [number, je, zk] : lines)
            rows << Fields { { "goodsid", goods }, { "number", number }, { "je", je }, { "price", number ? je / number : 0 }, { "zk", zk } };
        return AddDoc(kind, h, rows);
    }
    // The card pays part of the draft, as the window's card spend records it.
    void CardPays(qint64 doc, double amount)
    {
        Insert(QStringLiteral("cardinout"),
            { { "cardid", m_card }, { "rq", QStringLiteral("2024-03-01") }, { "runner", m_session.SessionUser }, { "jsmoney", amount },
                { "zjmoney", 0 }, { "description", QStringLiteral("储值卡消费。") }, { "checkid", doc } });
        Exec(QStringLiteral("update card set ljmoney=ljmoney-? where id=?"), { amount, m_card });
    }

    // Every book: stock and subjects (ExpectBooksAgree), the goods out on
    // loan under "借出商品", and each card at its opening plus its journal.
    void ExpectBooks(const std::string& when)
    {
        SCOPED_TRACE(when);
        ExpectBooksAgree();
        EXPECT_NEAR(Ljmoney(QStringLiteral("借出商品")), Number(QStringLiteral("select coalesce(sum(jcmoney - qcjcmoney),0) from goodsinout")), 1e-9);
        EXPECT_NEAR(Number(QStringLiteral("select ljmoney - qcmoney from card where id=?"), { m_card }),
            Number(QStringLiteral("select total(zjmoney) - total(jsmoney) from cardinout where cardid=?"), { m_card }), 1e-9);
    }
    QStringList Everything() { return LoanSnapshot() << QString::number(Field("card", m_card, "ljmoney").toDouble()); }

    qint64 m_card = 0;
    int m_serial = 0;
};

} // namespace

// A sale of 300 paid 100 by card: 成交金额 is 200 less what the clerk took
// off. The card's part is no 去零头; what was taken off beyond it is held to
// the right and its limit, for every selling kind.
TEST_F(SaleRules, WhatWasTakenOffIsHeldToTheRightWhateverTheCardsPaid)
{
    const QString ok = QStringLiteral("true");
    const struct {
        double off;
        QString super, clerk, cashier;
    } cases[] = {
        { 0, ok, ok, ok },
        { 1, ok, ok, NoRoundingRight },
        { 3, ok, OverRoundingLimit, NoRoundingRight },
    };
    for (const QString& kind : { Retail, Wholesale, LendToSale }) {
        // A loan settled by 借转销售单 is paid in money only.
        const double card = kind == LendToSale ? 0 : 100;
        for (const auto& c : cases) {
            for (const auto& [user, reply] : { std::pair { Super, c.super }, std::pair { Clerk, c.clerk }, std::pair { Cashier, c.cashier } }) {
                const std::string what = kind.toStdString() + " by " + user.toStdString() + " taking off " + std::to_string(c.off);
                m_session.SessionUser = user;
                const qint64 goods = SellableGoods(kind, 12);
                const double deal = 300 - card - c.off;
                const qint64 doc = Sale(kind, goods, { { 1, 300, 1 } }, deal, deal);
                if (card != 0)
                    CardPays(doc, card);
                const double spentBefore = Field("customer", m_customer, "xfmoney").toDouble();
                const QStringList before = Everything();
                EXPECT_EQ(Post(kind, doc), reply) << what;
                if (reply != ok) {
                    EXPECT_EQ(Everything(), before) << what;
                    continue;
                }
                ExpectBooks(what + " audited");
                if (kind != LendToSale)
                    EXPECT_DOUBLE_EQ(Field("customer", m_customer, "xfmoney").toDouble(), spentBefore + deal + card) << what;
                m_session.SessionUser = Super;
                EXPECT_EQ(Post(kind, doc, ReverseAction).left(4), ok) << what;
                ExpectBooks(what + " reversed");
                EXPECT_DOUBLE_EQ(Field("customer", m_customer, "xfmoney").toDouble(), spentBefore) << what;
            }
        }
    }
}

// A line's discount is a factor in (0, 1]: 85 meant as 八五折, 1.5, 0 and a
// negative factor are refused in words naming the line and the field, for
// the super user as for the clerk, by every kind with a 折扣 column; 0.85
// posts (within the clerk's lowest discount of 0.5).
TEST_F(SaleRules, ALineDiscountIsAFactorAboveZeroUpToOne)
{
    const auto refusal = [](const QString& shown) {
        return QStringLiteral("第1行【镜架%1】的折扣【") + shown + QStringLiteral("】不正确，折扣必须大于0且不大于1（八五折录入0.85）。");
    };
    const struct {
        QVariant zk;
        double je;
        QString shown; // empty: the line posts
    } cases[] = {
        { 85, 12741.5, QStringLiteral("85") },
        { 1.5, 224.85, QStringLiteral("1.5") },
        { 0, 0, QStringLiteral("0") },
        { -0.2, 29.98, QStringLiteral("-0.2") },
        { 0.85, 127.42, QString() },
    };
    for (const QString& kind : { Retail, Wholesale, LendToSale }) {
        for (const auto& c : cases) {
            for (const QString& user : { Super, Clerk }) {
                const std::string what = kind.toStdString() + " by " + user.toStdString() + " at " + c.zk.toString().toStdString();
                m_session.SessionUser = user;
                const qint64 goods = SellableGoods(kind, 12);
                const qint64 doc = Sale(kind, goods, { { 1, c.je, c.zk } }, c.je, c.je);
                const QStringList before = Everything();
                const QString reply = Post(kind, doc);
                if (!c.shown.isEmpty()) {
                    EXPECT_EQ(reply, refusal(c.shown).arg(m_serial - 1)) << what;
                    EXPECT_EQ(Everything(), before) << what;
                    continue;
                }
                EXPECT_EQ(reply, QStringLiteral("true")) << what;
                ExpectBooks(what + " audited");
                m_session.SessionUser = Super;
                EXPECT_EQ(Post(kind, doc, ReverseAction).left(4), QStringLiteral("true")) << what;
                ExpectBooks(what + " reversed");
            }
        }
    }
    // The returns and the orders carry the column too: the rule the writer
    // and the audit share refuses them alike.
    for (const QString& kind : { SalesReturn, QStringLiteral("销售订单"), QStringLiteral("零售订单"), Retail, Wholesale, LendToSale }) {
        RuledLine line;
        line.goodsName = QStringLiteral("九号架");
        line.zk = 85;
        EXPECT_EQ(LineDiscountRefusal(kind, { line }),
            QStringLiteral("第1行【九号架】的折扣【85】不正确，折扣必须大于0且不大于1（八五折录入0.85）。"))
            << kind.toStdString();
        line.zk = 1;
        EXPECT_EQ(LineDiscountRefusal(kind, { line }), QString()) << kind.toStdString();
    }
    RuledLine purchase;
    purchase.zk = 85;
    EXPECT_EQ(LineDiscountRefusal(QStringLiteral("进货单"), { purchase }), QString());
}

// 2 × 10 against a cost of 120 a piece: every selling kind asks the super
// user (and posts on "yes") and refuses the clerk, who may not see costs,
// either way; at cost the question is not asked.
TEST_F(SaleRules, BelowCostIsAskedOfWhoMaySeeCostsAndRefusedToOthers)
{
    for (const QString& kind : { Retail, Wholesale, LendToSale }) {
        for (const QString& user : { Super, Clerk }) {
            const std::string what = kind.toStdString() + " by " + user.toStdString();
            m_session.SessionUser = user;
            const qint64 goods = SellableGoods(kind, 120);
            const qint64 doc = Sale(kind, goods, { { 2, 20, 1 } }, 20, 20);
            const QStringList before = Everything();
            const QString question = QStringLiteral("【镜架%1】的销售价低于成本价，是否继续审核？").arg(m_serial - 1);
            EXPECT_EQ(Post(kind, doc), user == Super ? question : NeedsApprover) << what;
            EXPECT_EQ(Everything(), before) << what;
            if (user != Super) {
                EXPECT_EQ(Post(kind, doc, AuditAction, QStringLiteral("yes")), NeedsApprover) << what;
                EXPECT_EQ(Everything(), before) << what;
                continue;
            }
            EXPECT_EQ(Post(kind, doc, AuditAction, QStringLiteral("yes")), QStringLiteral("true")) << what;
            EXPECT_DOUBLE_EQ(Number(QStringLiteral("select total(ml) from detailcheck where checkid=?"), { doc }), -220) << what;
            ExpectBooks(what + " audited");
            EXPECT_EQ(Post(kind, doc, ReverseAction).left(4), QStringLiteral("true")) << what;
            ExpectBooks(what + " reversed");
        }
        m_session.SessionUser = Clerk;
        const qint64 atCost = Sale(kind, SellableGoods(kind, 120), { { 2, 240, 1 } }, 240, 240);
        EXPECT_EQ(Post(kind, atCost), QStringLiteral("true")) << kind.toStdString() << " at cost";
        ExpectBooks(kind.toStdString() + " at cost");
    }
}

// Money moved from an account to itself moves nothing: the transfer is
// refused in words, and one between two accounts posts.
TEST_F(SaleRules, ATransferFromAnAccountToItselfIsRefused)
{
    const qint64 bank = Insert(QStringLiteral("subject"), { { "name", QStringLiteral("工行") }, { "class", Value(QStringLiteral("select class from subject where id=?"), { m_cash }) }, { "qcmoney", 0 }, { "ljmoney", 0 } });
    const QString transfer = QStringLiteral("提现/存现/转帐单");
    for (const QString& user : { Super, Clerk }) {
        m_session.SessionUser = user;
        const qint64 self = AddDoc(transfer, { { "subjectid", m_cash } }, { { { "subjectid", m_cash }, { "je", 20 } } });
        const QStringList before = Everything();
        EXPECT_EQ(Post(transfer, self), QStringLiteral("第1行转入的帐户【现金】就是转出的帐户，同一个帐户之间不能提现、存现或转帐，请重新选择帐户。"))
            << user.toStdString();
        EXPECT_EQ(Everything(), before);
        const qint64 other = AddDoc(transfer, { { "subjectid", m_cash } }, { { { "subjectid", bank }, { "je", 20 } } });
        EXPECT_EQ(Post(transfer, other), QStringLiteral("true")) << user.toStdString();
        ExpectBooks("transfer by " + user.toStdString());
    }
}

// Deliveries cut over the lines of their order in thousandths: order lines
// of 0.3 and 0.5, deliveries of 0.1 and 0.2 fill the first line exactly and
// leave the second untouched; one of 0.4 is cut into 0.3 and 0.1 whose
// amounts add up to the line's. No residue reaches a line or the order.
TEST_F(SaleRules, OrderLinesAreFilledAndCutWithoutResidue)
{
    for (const QString& user : { Super, Clerk }) {
        m_session.SessionUser = user;
        const qint64 goods = SellableGoods(Retail, 12);
        const QString number = QStringLiteral("XS%1").arg(++m_serial);
        const qint64 order = AddDoc(QStringLiteral("零售订单"), { { "number", number }, { "customerid", m_customer } },
            { { { "goodsid", goods }, { "number", 0.3 }, { "zk", 1 } }, { { "goodsid", goods }, { "number", 0.5 }, { "zk", 1 } } });
        const auto executed = [&] {
            return Value(QStringLiteral("select group_concat(sfnumberhj, ',') from (select sfnumberhj from detailcheck where checkid=? order by id)"),
                { order })
                .toString();
        };
        QList<qint64> deliveries;
        for (const auto& [quantity, amount] : { std::pair { 0.1, 20.0 }, std::pair { 0.2, 40.0 } }) {
            const qint64 doc = Sale(Retail, goods, { { quantity, amount, 1 } }, amount, amount);
            Exec(QStringLiteral("update maincheck set ddbh=? where id=?"), { number, doc });
            ASSERT_EQ(Post(Retail, doc), QStringLiteral("true")) << user.toStdString();
            ExpectBooks("delivery of " + std::to_string(quantity));
            EXPECT_EQ(Value(QStringLiteral("select count(*) from detailcheck where checkid=?"), { doc }).toInt(), 1);
            EXPECT_EQ(Number(QStringLiteral("select number from detailcheck where checkid=?"), { doc }), quantity);
            deliveries << doc;
        }
        EXPECT_EQ(executed(), QStringLiteral("0.3,0.0"));

        const qint64 cut = Sale(Retail, goods, { { 0.4, 99.99, 1 } }, 99.99, 99.99);
        Exec(QStringLiteral("update maincheck set ddbh=? where id=?"), { number, cut });
        // The first line is full: all of it goes on the second.
        ASSERT_EQ(Post(Retail, cut), QStringLiteral("true"));
        EXPECT_EQ(executed(), QStringLiteral("0.3,0.4"));
        ExpectBooks("the third delivery");
        for (qint64 doc : deliveries)
            ASSERT_EQ(Post(Retail, doc, ReverseAction).left(4), QStringLiteral("true"));
        EXPECT_EQ(executed(), QStringLiteral("0.0,0.4"));
        ExpectBooks("the first two reversed");

        // 0.4 more: 0.3 fills the first line again, 0.1 the second.
        const qint64 pieces = Sale(Retail, goods, { { 0.4, 99.99, 1 } }, 99.99, 99.99);
        Exec(QStringLiteral("update maincheck set ddbh=? where id=?"), { number, pieces });
        ASSERT_EQ(Post(Retail, pieces), QStringLiteral("true"));
        EXPECT_EQ(Value(QStringLiteral("select group_concat(number || '/' || je, ',') from (select number, je from detailcheck where checkid=? order by id)"),
                      { pieces })
                      .toString(),
            QStringLiteral("0.3/74.99,0.1/25.0"));
        EXPECT_EQ(executed(), QStringLiteral("0.3,0.5"));
        ExpectBooks("the cut delivery");
        ASSERT_EQ(Post(Retail, pieces, ReverseAction).left(4), QStringLiteral("true"));
        ASSERT_EQ(Post(Retail, cut, ReverseAction).left(4), QStringLiteral("true"));
        EXPECT_EQ(executed(), QStringLiteral("0.0,0.0"));
        ExpectBooks("all reversed");
    }
}
