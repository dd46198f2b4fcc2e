// Users and rights (writeuserinfo, userright, copyqx, HasRight) and the small
// services: SMS log and settings, cards, clock-in, pay copy, residues.
#include "writerfixture.h"

#include "users/rights.h"

#include <QRegularExpression>

namespace {

class UserWriterTest : public WriterFixture {
protected:
    qint64 UserId(const QString& name) { return Value(QStringLiteral("select id from userinfo where name=?"), { name }).toLongLong(); }
    qint64 RightId(const QString& name) { return Value(QStringLiteral("select id from rightinfo where name=?"), { name }).toLongLong(); }
    QString Grants(qint64 user)
    {
        QStringList out;
        QSqlQuery q = Run(QStringLiteral("select rightinfo.name, ifhave, coalesce(f_param,'') from userright join rightinfo on rightinfo.id=rightid "
                                         "where userid=? order by rightinfo.name"),
                          { user });
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString() + QLatin1Char('/') + q.value(2).toString();
        return out.join(' ');
    }
};

TEST_F(UserWriterTest, AddAndDeleteUsers)
{
    PutCounter(QStringLiteral("userinfo"), 20);
    EXPECT_EQ(writeuserinfo(m_session, { QStringLiteral("添加"), QStringLiteral("01|收银员") }), QStringLiteral("true"));
    EXPECT_EQ(writeuserinfo(m_session, { QStringLiteral("添加"), QStringLiteral("02|收银员") }), QStringLiteral("此用户已经存在。"));
    EXPECT_EQ(UserId(QStringLiteral("收银员")), 21);
    EXPECT_EQ(Text(QStringLiteral("select number from userinfo where id=21")), QStringLiteral("01"));
    Insert(QStringLiteral("userright"), { { "userid", 21 }, { "rightid", 1 }, { "ifhave", "true" } });
    const QString users = Dump(QStringLiteral("userinfo"));
    EXPECT_EQ(writeuserinfo(m_session, { QStringLiteral("删除"), QStringLiteral("abc") }), QStringLiteral("操作失败。"));
    EXPECT_EQ(Dump(QStringLiteral("userinfo")), users);
    EXPECT_EQ(writeuserinfo(m_session, { QStringLiteral("删除"), QStringLiteral("21") }), QStringLiteral("true"));
    EXPECT_EQ(UserId(QStringLiteral("收银员")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from userright where userid=21")), 0);
    EXPECT_EQ(writeuserinfo(m_session, { QStringLiteral("改名"), QStringLiteral("21") }), QString());
}

TEST_F(UserWriterTest, RightsAreGrantedWithdrawnAndChecked)
{
    writeuserinfo(m_session, { QStringLiteral("添加"), QStringLiteral("01|收银员") });
    const qint64 user = UserId(QStringLiteral("收银员"));
    const QString id = QString::number(user);
    EXPECT_EQ(userright(m_session, { id, QStringLiteral("销售打折权限=true|库存查询权限=false|没有这个权限=true"), QStringLiteral("0.8"),
                                     QStringLiteral("5") }),
              QStringLiteral("true"));
    EXPECT_EQ(Grants(user), QStringLiteral("销售打折权限=true/0.8"));
    EXPECT_EQ(userright(m_session, { id, QStringLiteral("销售打折权限=false|收款去零头权限=true|库存查询权限=true"), QStringLiteral("0.5"),
                                     QStringLiteral("2") }),
              QStringLiteral("true"));
    EXPECT_EQ(Grants(user), QStringLiteral("库存查询权限=true/ 收款去零头权限=true/2 销售打折权限=false/0.8"));

    m_session.SessionUser = QStringLiteral("收银员");
    QString param;
    EXPECT_TRUE(HasRight(m_session, QStringLiteral("库存查询权限")));
    EXPECT_FALSE(HasRight(m_session, QStringLiteral("销售打折权限")));
    EXPECT_FALSE(HasRightParam(m_session, QStringLiteral("销售打折权限"), param));
    EXPECT_EQ(param, QStringLiteral("0.8")) << "the parameter stays with a withdrawn right";
    EXPECT_FALSE(HasRightParam(m_session, QStringLiteral("红字反冲权限"), param));
    EXPECT_EQ(param, QString());
    m_session.SessionUser = QStringLiteral("超级用户");
    EXPECT_TRUE(HasRight(m_session, QStringLiteral("红字反冲权限")));
    EXPECT_TRUE(HasRightParam(m_session, QStringLiteral("销售打折权限"), param));
    EXPECT_EQ(param, QStringLiteral("0"));
    m_session.SessionUser = QStringLiteral("x' or '1'='1");
    EXPECT_FALSE(HasRight(m_session, QStringLiteral("库存查询权限")));
}

// A granted limit must be a finite number, the lowest discount rate one
// from 0 to 1: anything else is refused and nothing of the call is stored.
TEST_F(UserWriterTest, LimitsThatAreNoFiniteNumberAreRefused)
{
    writeuserinfo(m_session, { QStringLiteral("添加"), QStringLiteral("01|收银员") });
    const qint64 user = UserId(QStringLiteral("收银员"));
    const QString id = QString::number(user);
    ASSERT_EQ(userright(m_session, { id, QStringLiteral("销售打折权限=true|收款去零头权限=true"), QStringLiteral("0.8"), QStringLiteral("5") }),
              QStringLiteral("true"));
    const QString kept = Grants(user);
    const struct {
        const char* discount;
        const char* rounding;
    } refused[] = { { "nan", "5" }, { "inf", "5" }, { "-inf", "5" }, { "", "5" }, { "1.01", "5" }, { "-0.1", "5" }, { "abc", "5" },
                    { "0.8", "nan" }, { "0.8", "inf" }, { "0.8", "-inf" }, { "0.8", "" }, { "0.8", "x" } };
    for (const auto& r : refused) {
        EXPECT_EQ(userright(m_session, { id, QStringLiteral("库存查询权限=true|销售打折权限=true|收款去零头权限=true"),
                                         QString::fromUtf8(r.discount), QString::fromUtf8(r.rounding) }),
                  QStringLiteral("false"))
            << r.discount << " / " << r.rounding;
        EXPECT_EQ(Grants(user), kept) << r.discount << " / " << r.rounding;
    }
    // A limit of a right that is not granted is neither checked nor stored.
    EXPECT_EQ(userright(m_session, { id, QStringLiteral("销售打折权限=false|收款去零头权限=true"), QStringLiteral("nan"), QStringLiteral("-5") }),
              QStringLiteral("true"));
    EXPECT_EQ(Grants(user), QStringLiteral("收款去零头权限=true/-5 销售打折权限=false/0.8"));
}

TEST_F(UserWriterTest, CopyReplacesTheDestinationsGrants)
{
    writeuserinfo(m_session, { QStringLiteral("添加"), QStringLiteral("01|甲") });
    writeuserinfo(m_session, { QStringLiteral("添加"), QStringLiteral("02|乙") });
    const qint64 a = UserId(QStringLiteral("甲"));
    const qint64 b = UserId(QStringLiteral("乙"));
    Exec(QStringLiteral("update userinfo set store='店1|店2', sell='零售', customer='/零售客户', subject='现金' where id=?"), { a });
    userright(m_session, { QString::number(a), QStringLiteral("销售打折权限=true|库存查询权限=true|进货查询权限=true|应收查询权限=true|红字反冲权限=true"),
                           QStringLiteral("0.9"), QString() });
    userright(m_session, { QString::number(a), QStringLiteral("红字反冲权限=false"), QString(), QString() });
    userright(m_session, { QString::number(b), QStringLiteral("月结存权限=true|数据备份权限=true|用户管理权限=true"), QString(), QString() });
    const QString source = Grants(a);

    EXPECT_EQ(copyqx(m_session, { QStringLiteral("甲"), QStringLiteral("甲") }), QStringLiteral("false"));
    EXPECT_EQ(Grants(a), source);
    EXPECT_EQ(copyqx(m_session, { QStringLiteral("甲"), QStringLiteral("没有") }), QStringLiteral("false"));
    EXPECT_EQ(copyqx(m_session, { QStringLiteral("没有"), QStringLiteral("甲") }), QStringLiteral("false"));
    EXPECT_EQ(Grants(a), source) << "nothing copied from someone who is no user";

    const qint64 counter = Counter(QStringLiteral("userright")).toLongLong();
    EXPECT_EQ(copyqx(m_session, { QStringLiteral("甲"), QStringLiteral("乙") }), QStringLiteral("true"));
    EXPECT_EQ(Grants(b), source);
    EXPECT_EQ(Count(QStringLiteral("select min(id) from userright where userid=?"), { b }), counter + 1) << "new ids";
    EXPECT_EQ(Text(QStringLiteral("select store||sell||customer||subject from userinfo where id=?"), { b }), QStringLiteral("店1|店2零售/零售客户现金"));
}

class ServiceTest : public WriterFixture { };

TEST_F(ServiceTest, SmsLogRows)
{
    Exec(QStringLiteral("delete from systemset where mkey='标识' and name='noteinout'"));
    // The log is the SMS right's.
    Exec(QStringLiteral("insert into userinfo (id, name) values (30, '店长')"));
    Exec(QStringLiteral("insert into userright (userid, rightid, ifhave) select 30, id, 'true' from rightinfo where name='短信管理权限'"));
    m_session.SessionUser = QStringLiteral("店长");
    EXPECT_EQ(writeinfo(m_session, { QStringLiteral("短信收发记录录入"), QString(), QStringLiteral("13800000000|手动发送|你好｜再见") }), QStringLiteral("true"));
    EXPECT_EQ(writeinfo(m_session, { QStringLiteral("短信收发记录录入"), QString(), QStringLiteral("139|自动接收|收到|2024-02-02|08:09:10") }), QStringLiteral("true"));
    EXPECT_EQ(writeinfo(m_session, { QStringLiteral("短信收发记录录入"), QString(), QStringLiteral("137|自动发送|生日快乐|") }), QStringLiteral("true"));
    EXPECT_EQ(writeinfo(m_session, { QStringLiteral("短信收发记录录入"), QString(), QStringLiteral("136|自动发送|复查|42") }), QStringLiteral("true"));
    EXPECT_EQ(writeinfo(m_session, { QStringLiteral("短信收发记录录入"), QString(), QStringLiteral("135|自动发送|x|abc") }), QStringLiteral("false"));
    EXPECT_EQ(Counter(QStringLiteral("noteinout")), QStringLiteral("4"));
    QSqlQuery q = Run(QStringLiteral("select id, sjnumber, way, content, customerid, rq, sj, runner from noteinout order by id"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), 1);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("你好｜再见"));
    EXPECT_TRUE(q.isNull(4));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("2024-03-01"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(q.value(6).toString()).hasMatch());
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("店长"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(5).toString() + q.value(6).toString(), QStringLiteral("2024-02-0208:09:10"));
    EXPECT_TRUE(q.isNull(4));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.isNull(4));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(4).toLongLong(), 42);
    EXPECT_EQ(writeinfo(m_session, { QStringLiteral("别的录入"), QString(), QStringLiteral("x") }), QStringLiteral("true"));

    // A text without phone number, way and content logs nothing.
    const qint64 logged = Count(QStringLiteral("select count(*) from noteinout"));
    for (const char* text : { "", "138", "138|手动发送" })
        EXPECT_EQ(writeinfo(m_session, { QStringLiteral("短信收发记录录入"), QString(), QString::fromUtf8(text) }), QStringLiteral("false")) << text;
    EXPECT_EQ(Count(QStringLiteral("select count(*) from noteinout")), logged);
}

TEST_F(ServiceTest, SettingsRowsAreUpserted)
{
    const QString others = Dump(QStringLiteral("systemset"));
    EXPECT_EQ(writeinfo(m_session, { QStringLiteral("系统配置信息录入"), QString(), QStringLiteral("短信管理|签名|【某店】") }), QStringLiteral("true"));
    const qint64 rows = Count(QStringLiteral("select count(*) from systemset"));
    EXPECT_EQ(writeinfo(m_session, { QStringLiteral("系统配置信息录入"), QString(), QStringLiteral("短信管理|签名|a|b") }), QStringLiteral("true"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from systemset")), rows);
    EXPECT_EQ(SetValue(QStringLiteral("短信管理"), QStringLiteral("签名")), QStringLiteral("a|b"));
    EXPECT_NE(Dump(QStringLiteral("systemset")), others);

    // mkey and name without a value write nothing; an empty value is a value.
    const QString settings = Dump(QStringLiteral("systemset"));
    for (const char* text : { "", "短信管理", "短信管理|签名" })
        EXPECT_EQ(writeinfo(m_session, { QStringLiteral("系统配置信息录入"), QString(), QString::fromUtf8(text) }), QStringLiteral("false")) << text;
    EXPECT_EQ(Dump(QStringLiteral("systemset")), settings);
    EXPECT_EQ(writeinfo(m_session, { QStringLiteral("系统配置信息录入"), QString(), QStringLiteral("短信管理|签名|") }), QStringLiteral("true"));
    EXPECT_EQ(SetValue(QStringLiteral("短信管理"), QStringLiteral("签名")), QString());
}

TEST_F(ServiceTest, CardMovements)
{
    const qint64 card = Insert(QStringLiteral("card"), { { "number", "K001" }, { "ljmoney", 50 } });
    EXPECT_EQ(cardinout(m_session, { QStringLiteral("充值|K001|100|储值卡充值。") }), QStringLiteral("true"));
    // A payment above the balance changes nothing; exactly the balance empties the card.
    EXPECT_EQ(cardinout(m_session, { QStringLiteral("消费|K001|150.01|") }), QStringLiteral("此储值卡的余额不足，不能进行此次消费。"));
    EXPECT_EQ(Number(QStringLiteral("select ljmoney from card where id=?"), { card }), 150);
    EXPECT_EQ(cardinout(m_session, { QStringLiteral("消费|K001|149.99|") }), QStringLiteral("true"));
    EXPECT_EQ(Number(QStringLiteral("select ljmoney from card where id=?"), { card }), 0.01) << "no residue below the cent";
    EXPECT_EQ(cardinout(m_session, { QStringLiteral("消费|K001|0.01|a|b") }), QStringLiteral("true"));
    EXPECT_EQ(Text(QStringLiteral("select description from cardinout where jsmoney=0.01"), {}), QStringLiteral("a|b"));
    EXPECT_EQ(Number(QStringLiteral("select ljmoney from card where id=?"), { card }), 0);
    EXPECT_EQ(Text(QStringLiteral("select group_concat(zjmoney||'/'||jsmoney||'/'||rq, ' ') from cardinout where cardid=?"), { card }),
              QStringLiteral("100.0/0.0/2024-03-01 0.0/149.99/2024-03-01 0.0/0.01/2024-03-01"));
    EXPECT_EQ(cardinout(m_session, { QStringLiteral("充值|K999|1|") }), QStringLiteral("此储值卡不存在，请先在储值卡信息里添加此卡的信息。"));
    EXPECT_EQ(cardinout(m_session, { QStringLiteral("消费|K001|abc|") }), QStringLiteral("储值卡消费失败。"));
    EXPECT_EQ(Number(QStringLiteral("select ljmoney from card where id=?"), { card }), 0);
    EXPECT_EQ(cardinout(m_session, { QStringLiteral("退卡|K001|1|") }), QString());
}

TEST_F(ServiceTest, ClockInOncePerShift)
{
    Insert(QStringLiteral("employee"), { { "name", QStringLiteral("王五") }, { "qdkh", "Q1" } });
    EXPECT_EQ(zyqd(m_session, { QStringLiteral("2024-03-01|08:01:02|Q1|早班上班") }), QStringLiteral("王五早班上班【2024-03-01 08:01:02】"));
    EXPECT_EQ(zyqd(m_session, { QStringLiteral("2024-03-01|08:05:00|Q1|早班上班") }), QStringLiteral("王五早班上班已刷卡。"));
    EXPECT_EQ(zyqd(m_session, { QStringLiteral("2024-03-01|17:00:00|Q1|早班下班") }), QStringLiteral("王五早班下班【2024-03-01 17:00:00】"));
    EXPECT_EQ(zyqd(m_session, { QStringLiteral("2024-03-01|08:01:02|Q9|早班上班") }), QStringLiteral("签到卡号不正确，请重新输入。"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from timebook")), 2);
}

TEST_F(ServiceTest, PayCopy)
{
    for (const char* name : { "甲", "乙" })
        Insert(QStringLiteral("pay"), { { "nf", "2024" }, { "yf", "2" }, { "employeename", QString::fromUtf8(name) }, { "yfmoney", 3000 } });
    Insert(QStringLiteral("pay"), { { "nf", "2024" }, { "yf", "3" }, { "employeename", QStringLiteral("旧") } });
    const QString all = Dump(QStringLiteral("pay"));
    EXPECT_EQ(copygz(m_session, { QStringLiteral("2024|1|2024|3") }), QStringLiteral("true"));
    EXPECT_EQ(Dump(QStringLiteral("pay")), all) << "an empty month copies nothing and keeps the target";
    EXPECT_EQ(copygz(m_session, { QStringLiteral("2024|2|2024|2") }), QStringLiteral("false"));
    EXPECT_EQ(Dump(QStringLiteral("pay")), all);
    PutCounter(QStringLiteral("pay"), 950000);
    EXPECT_EQ(copygz(m_session, { QStringLiteral("2024|2|2024|3") }), QStringLiteral("true"));
    EXPECT_EQ(Text(QStringLiteral("select group_concat(id||employeename||yfmoney, ' ') from pay where nf='2024' and yf='3'")),
              QStringLiteral("950001甲3000.0 950002乙3000.0"));
    EXPECT_EQ(Counter(QStringLiteral("pay")), QStringLiteral("950002"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from pay where yf='2'")), 2);
}

TEST_F(ServiceTest, ResiduesAreCleared)
{
    const qint64 a = Insert(QStringLiteral("storegoods"), { { "kcnumber", 0.000004 }, { "kcmoney", 0.00001 }, { "qckcmoney", -0.00001 } });
    const qint64 c = Insert(QStringLiteral("customer"), { { "ysmoney", -0.000009 }, { "jf", 5 } });
    EXPECT_EQ(errorcl(m_session, {}), QStringLiteral("true"));
    QSqlQuery q = Run(QStringLiteral("select kcnumber, kcmoney, qckcmoney from storegoods where id=?"), { a });
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDouble(), 0);
    EXPECT_EQ(q.value(1).toDouble(), 0.00001);
    EXPECT_EQ(q.value(2).toDouble(), -0.00001);
    EXPECT_EQ(Number(QStringLiteral("select ysmoney from customer where id=?"), { c }), 0);
    EXPECT_EQ(Number(QStringLiteral("select jf from customer where id=?"), { c }), 5);
}

} // namespace
