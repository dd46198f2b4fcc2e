// A sale saved and audited by one call: it refuses what the save and the
// audit made one after the other refuse, in their words, and then leaves
// nothing written; what it posts is what the two steps post.
#include "postingfixture.h"

#include "postingreply.h"
#include "writers/Uwriters.h"

namespace {

const QString Retail = QStringLiteral("零售单");

class SaveAudit : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        QString error;
        ASSERT_TRUE(EnsureServerSetDb(&error)) << error.toStdString(); // the writer keeps the drafts the chain must not take again
        m_store = AddStore(QStringLiteral("门店"));
        m_goods = AddGoods(QStringLiteral("护理液"), QStringLiteral("/护理产品"), 4);
        m_stock = AddStock(m_store, m_goods, 10, 50);
        m_buyer = AddCustomer(QStringLiteral("张三"), QStringLiteral("/零售客户"), { { "ysuplimit", 5 } });
        AddCustomer(QStringLiteral("李四"), QStringLiteral("/零售客户"), { { "hykh", QStringLiteral("VIP-8") } });
    }

    // The header and line texts of a retail sale as the sales window sends
    // them: one line of goods, the items given overriding the defaults.
    struct Sale {
        QMap<QString, QString> header;
        QList<QMap<QString, QString>> lines;
    };
    Sale CashSale(double number, double je) const
    {
        Sale s;
        s.header = { { "djtype", Retail }, { "rq", QStringLiteral("2024-03-01") }, { "ifcheck", QStringLiteral("false") },
            { "ifrollback", QStringLiteral("false") }, { "chstoreid", QString::number(m_store) }, { "customerid", QString::number(m_buyer) },
            { "cjmoney", QString::number(je) }, { "sfmoney", QString::number(je) }, { "subjectid", QString::number(m_cash) } };
        s.lines = { { { "goodsid", QString::number(m_goods) }, { "number", QString::number(number) },
            { "price", QString::number(number ? je / number : 0) }, { "je", QString::number(je) }, { "zk", QStringLiteral("1") } } };
        return s;
    }
    static QString Text(const QMap<QString, QString>& items)
    {
        QStringList parts;
        for (auto it = items.begin(); it != items.end(); ++it)
            parts << it.key() + QStringLiteral("=^=") + it.value();
        return parts.join(QStringLiteral("|^|"));
    }
    static QStringList SaveArgs(const Sale& s)
    {
        QStringList lines;
        for (const auto& line : s.lines)
            lines << Text(line);
        return { QStringLiteral("零售单录入"), QStringLiteral("添加"), QString(), Text(s.header), lines.join(QStringLiteral("&^&")),
            QStringLiteral("true"), QStringLiteral("false") };
    }

    // The one call: its reply, the audit's ("true") when it posted, the
    // audit's words when the save went through and the audit did not
    // (*byAudit set then); *id gets the document.
    QString OneCall(const Sale& s, const QString& answer = QString(), qint64* id = nullptr, bool* byAudit = nullptr)
    {
        const QString reply = writeshcheck(m_session, SaveArgs(s) + QStringList { Retail, answer });
        qint64 doc = 0;
        QString posted;
        const bool audit = SavedAndPostedText::IsNotPosted(reply, &posted);
        if (byAudit)
            *byAudit = audit;
        if (audit)
            return posted;
        if (!SavedAndPostedText::Read(reply, &doc, &posted))
            return reply;
        if (id)
            *id = doc;
        return posted;
    }
    // The save, then the audit: the save's reply when it refused, else the
    // audit's (*stored set then).
    QString TwoSteps(const Sale& s, const QString& answer = QString(), qint64* id = nullptr, bool* stored = nullptr)
    {
        const QString saved = writecheckinfo(m_session, SaveArgs(s));
        bool ok = false;
        const qint64 doc = saved.toLongLong(&ok);
        if (stored)
            *stored = ok;
        if (!ok)
            return saved;
        if (id)
            *id = doc;
        return shcheck(m_session, { Retail, saved, AuditAction, answer });
    }

    // Every row of the tables a save and an audit write, counters included.
    QStringList Everything()
    {
        QStringList out = Snapshot();
        for (const char* table : { "maincheck", "detailcheck", "subchange", "customer", "systemset", "cardinout", "monthtable" }) {
            QSqlQuery q = Run(QStringLiteral("select * from %1 order by id").arg(QLatin1String(table)));
            while (q.next()) {
                QStringList cells { QLatin1String(table) };
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                out << cells.join('|');
            }
        }
        return out;
    }

    qint64 m_store = 0, m_goods = 0, m_stock = 0, m_buyer = 0;
};

} // namespace

TEST_F(SaveAudit, RefusesWhatTheTwoStepsRefuseInTheirWordsAndWritesNothing)
{
    struct Case {
        const char* what;
        std::function<void(Sale&)> change;
        QMap<QString, QString> grants; // a clerk with these rights (and the audit's); the super user when none
        QString reply;
    };
    const QString auditRight = QStringLiteral("销售单审核权限");
    const QList<Case> cases {
        { "no store", [](Sale& s) { s.header["chstoreid"] = QStringLiteral("0"); }, {}, QStringLiteral("请录入发货仓库。") },
        { "more than the stock holds", [](Sale& s) { s.lines[0]["number"] = QStringLiteral("20"); s.lines[0]["je"] = QStringLiteral("200");
              s.header["cjmoney"] = s.header["sfmoney"] = QStringLiteral("200"); },
            {}, QString() },
        { "below cost, not answered", [](Sale& s) { s.lines[0]["je"] = QStringLiteral("2"); s.header["cjmoney"] = s.header["sfmoney"] = QStringLiteral("2"); },
            {}, QStringLiteral("【护理液】的销售价低于成本价，是否继续审核？") },
        { "dated before the month", [](Sale& s) { s.header["rq"] = QStringLiteral("2023-12-01"); }, {},
            QStringLiteral("本单据的日期小于本月的起始日期，不能进行审核，请调整单据的日期后再审核。本月的起始日期是：2024-01-01") },
        { "on credit without a customer", [](Sale& s) { s.header["customerid"] = QStringLiteral("0"); s.header["sfmoney"] = QStringLiteral("5"); }, {},
            QStringLiteral("请录入往来客商。") },
        { "beyond the credit limit, not answered", [](Sale& s) { s.header["sfmoney"] = QStringLiteral("0"); }, {},
            QStringLiteral("张三的应收款已经超过其应收上限，是否继续发货？") },
        { "a discount without the right", [](Sale& s) { s.lines[0]["zk"] = QStringLiteral("0.9"); }, { { auditRight, QString() } },
            QStringLiteral("对不起，您没有销售打折的权限。") },
        { "below the lowest discount", [](Sale& s) { s.lines[0]["zk"] = QStringLiteral("0.8"); },
            { { auditRight, QString() }, { QStringLiteral("销售打折权限"), QStringLiteral("0.9") } }, QStringLiteral("对不起，您所能打的最低折扣是：0.9。") },
        { "rounding without the right", [](Sale& s) { s.header["cjmoney"] = s.header["sfmoney"] = QStringLiteral("9"); },
            { { auditRight, QString() } }, QStringLiteral("对不起，您没有收款去零头的权限。") },
        { "without the audit's right", [](Sale&) {}, { { QStringLiteral("销售单录入权限"), QString() } },
            QStringLiteral("对不起，您没有此项操作的权限（销售单审核权限）。") },
        { "a date that is no date", [](Sale& s) { s.header["rq"] = QStringLiteral("2024-13-45"); }, {},
            QStringLiteral("日期的格式应为'xxxx-xx-xx',例如：'2000-01-01'。") },
        { "a quantity that is no number", [](Sale& s) { s.lines[0]["number"] = QStringLiteral("abc"); }, {}, QStringLiteral("请输入数字。") },
        { "another customer's member card", [](Sale& s) { s.header["hykh"] = QStringLiteral("VIP-8"); }, {},
            QStringLiteral("会员卡号【VIP-8】已被客户【李四】使用，一张会员卡只能属于一个客户，请重新输入会员卡号。") },
    };
    int n = 0;
    for (const Case& c : cases) {
        m_session.SessionUser = QStringLiteral("超级用户");
        if (!c.grants.isEmpty())
            UseUser(QStringLiteral("店员%1").arg(++n), c.grants);
        Sale sale = CashSale(1, 10);
        c.change(sale);
        const QStringList before = Everything();
        bool byAudit = false;
        const QString oneCall = OneCall(sale, QString(), nullptr, &byAudit);
        EXPECT_EQ(Everything(), before) << c.what;
        if (!c.reply.isEmpty())
            EXPECT_EQ(oneCall, c.reply) << c.what;
        EXPECT_NE(oneCall, QStringLiteral("true")) << c.what;
        // The reply tells the audit's refusal from the save's as the two
        // steps do: by whether the save alone went through.
        bool stored = false;
        EXPECT_EQ(TwoSteps(sale, QString(), nullptr, &stored), oneCall) << c.what;
        // The audit's right alone is asked before the save, as the window
        // asks it before it saves.
        if (QString::fromUtf8(c.what) == QStringLiteral("without the audit's right"))
            EXPECT_FALSE(byAudit);
        else
            EXPECT_EQ(byAudit, stored) << c.what;
    }
    m_session.SessionUser = QStringLiteral("超级用户");
    ExpectBooksAgree();
}

TEST_F(SaveAudit, PostsWhatTheTwoStepsPost)
{
    qint64 one = 0, two = 0;
    ASSERT_EQ(OneCall(CashSale(2, 30), QString(), &one), QStringLiteral("true"));
    ASSERT_EQ(TwoSteps(CashSale(2, 30), QString(), &two), QStringLiteral("true"));
    EXPECT_EQ(Journal(one), Journal(two));
    EXPECT_EQ(Field("maincheck", one, "ifcheck").toString(), QStringLiteral("true"));
    EXPECT_EQ(Kc(m_stock), 6);
    EXPECT_EQ(Value(QStringLiteral("select group_concat(cknumber || '/' || ckmoney || '/' || ml) from detailcheck where checkid=?"), { one }),
        Value(QStringLiteral("select group_concat(cknumber || '/' || ckmoney || '/' || ml) from detailcheck where checkid=?"), { two }));
    ExpectBooksAgree();

    // A question answered: the same call again with yes posts.
    Sale below = CashSale(1, 2);
    EXPECT_EQ(OneCall(below), QStringLiteral("【护理液】的销售价低于成本价，是否继续审核？"));
    qint64 third = 0;
    EXPECT_EQ(OneCall(below, QStringLiteral("yes"), &third), QStringLiteral("true"));
    EXPECT_EQ(Kc(m_stock), 5);
    // A reversal takes back what the one call posted.
    EXPECT_EQ(Post(Retail, third, ReverseAction), QStringLiteral("true"));
    EXPECT_EQ(Kc(m_stock), 6);
    ExpectBooksAgree();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from maincheck where ifcheck='false'")).toInt(), 0);
}

// A draft reopened and audited: the save over it and its audit go together,
// and a refusal leaves the draft as it was stored.
TEST_F(SaveAudit, ADraftSavedAgainAndAuditedStaysAsStoredWhenRefused)
{
    const Sale sale = CashSale(1, 10);
    const QString saved = writecheckinfo(m_session, SaveArgs(sale));
    ASSERT_GT(saved.toLongLong(), 0);
    Sale changed = sale;
    changed.header["chstoreid"] = QStringLiteral("0");
    QStringList args = SaveArgs(changed);
    args[1] = QStringLiteral("修改");
    args[2] = saved;
    const QStringList before = Everything();
    // The audit refuses it (the save alone would go through).
    EXPECT_EQ(writeshcheck(m_session, args + QStringList { Retail, QString() }), SavedAndPostedText::NotPosted(QStringLiteral("请录入发货仓库。")));
    EXPECT_EQ(Everything(), before);
    args = SaveArgs(sale);
    args[1] = QStringLiteral("修改");
    args[2] = saved;
    qint64 id = 0;
    QString posted;
    ASSERT_TRUE(SavedAndPostedText::Read(writeshcheck(m_session, args + QStringList { Retail, QString() }), &id, &posted));
    EXPECT_EQ(id, saved.toLongLong());
    EXPECT_EQ(posted, QStringLiteral("true"));
    EXPECT_EQ(Kc(m_stock), 9);
    ExpectBooksAgree();
}

// A customer the save makes from the names typed on the sale is the one
// the audit books the unpaid part to.
TEST_F(SaveAudit, TheCustomerTheSaveMakesOwesWhatTheSaleLeftUnpaid)
{
    Sale sale = CashSale(1, 10);
    sale.header["customerid"] = QStringLiteral("0");
    sale.header["sfmoney"] = QStringLiteral("4");
    sale.header["khname"] = QStringLiteral("王五");
    qint64 id = 0;
    ASSERT_EQ(OneCall(sale, QString(), &id), QStringLiteral("true"));
    const qint64 customer = Field("maincheck", id, "customerid").toLongLong();
    ASSERT_GT(customer, 0);
    EXPECT_EQ(Field("customer", customer, "name").toString(), QStringLiteral("王五"));
    EXPECT_EQ(Field("customer", customer, "ysmoney").toDouble(), 6);
    ExpectBooksAgree();
}

// A column added to the lines' table while the writer has written lines
// before: the next sale's lines take it, given or left to its default, and
// the sale posts as any other.
TEST_F(SaveAudit, ASaleAfterTheLinesTableGainedAColumnStoresItsLinesByTheNewColumns)
{
    qint64 before = 0;
    ASSERT_EQ(OneCall(CashSale(1, 15), QString(), &before), QStringLiteral("true"));
    Exec(QStringLiteral("alter table detailcheck add column note text default '无'"));
    Sale given = CashSale(2, 30);
    given.lines.first().insert(QStringLiteral("note"), QStringLiteral("赠品"));
    qint64 noted = 0, plain = 0;
    ASSERT_EQ(OneCall(given, QString(), &noted), QStringLiteral("true"));
    ASSERT_EQ(OneCall(CashSale(1, 15), QString(), &plain), QStringLiteral("true"));
    const QString line = QStringLiteral("select number || '/' || price || '/' || je || '/' || cknumber || '/' || ifnull(note, '-') from detailcheck where checkid=?");
    EXPECT_EQ(Value(line, { before }).toString(), QStringLiteral("1.0/15.0/15.0/1.0/无"));
    EXPECT_EQ(Value(line, { noted }).toString(), QStringLiteral("2.0/15.0/30.0/2.0/赠品"));
    EXPECT_EQ(Value(line, { plain }).toString(), QStringLiteral("1.0/15.0/15.0/1.0/无"));
    EXPECT_EQ(Kc(m_stock), 6);
    ExpectBooksAgree();
}
