// writeBaseinfo: base records added, modified and deleted, with numbers,
// search codes, stock rows, rights on customer points and delete refusals.
#include "writerfixture.h"

#include "session/serverstate.h"

namespace {

// Thin helpers over the fixture, so each test names only the window, the action, the key and the
// field data; every call goes through m_session, so a test that changes SessionUser changes who
// the writer sees as the caller.
class BaseWriterTest : public WriterFixture {
protected:
    // Packs writeBaseinfo's five arguments in order: window name, action, record key (empty when
    // adding), field data as name=^=value pairs joined by |^|, and the automatic-number flag as
    // the text "true" or "false". Across these tests the reply is a record id, "true", "false", an
    // empty string or a refusal message.
    QString Save(const QString& wname, const QString& dotype, const QString& key, const QString& data, bool autoNumber = false)
    {
        return writeBaseinfo(m_session, { wname, dotype, key, data, autoNumber ? QStringLiteral("true") : QStringLiteral("false") });
    }
    // The where fragment is pasted in with arg, so its ? marks must match binds one for one. The
    // fourth column adds five figures together, so a freshly made row reads 0; ifcheck is
    // bracketed so a single space stays visible, as in "51:1:7:0:[ ]".
    QString Stock(const QString& where, const QVariantList& binds)
    {
        QStringList out;
        QSqlQuery q = Run(QStringLiteral("select id, storeid, goodsid, qckcnumber+kcnumber+qckcmoney+kcmoney+reallynumber, ifcheck "
                                         "from storegoods where %1 order by id").arg(where),
                          binds);
        while (q.next())
            out << QStringLiteral("%1:%2:%3:%4:[%5]").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                         q.value(3).toString(), q.value(4).toString());
        // No matching rows give an empty string, which the service-goods check relies on.
        return out.join(' ');
    }
    // Finds the user by name and inserts one when the lookup gives 0, so repeated grants reuse the
    // same user. The right is never created here: it must already be in rightinfo, or the
    // expectation fails. Returns the new userright row's id.
    qint64 Grant(const QString& user, const QString& right, const QString& ifhave)
    {
        qint64 userId = Value(QStringLiteral("select id from userinfo where name=?"), { user }).toLongLong();
        if (userId == 0)
            userId = Insert(QStringLiteral("userinfo"), { { "name", user } });
        const qint64 rightId = Value(QStringLiteral("select id from rightinfo where name=?"), { right }).toLongLong();
        EXPECT_GT(rightId, 0) << right.toStdString();
        return Insert(QStringLiteral("userright"), { { "userid", userId }, { "rightid", rightId }, { "ifhave", ifhave } });
    }
};

TEST_F(BaseWriterTest, RetailCustomerGetsItsNumberAndSearchCode)
{
    // With prefix LS and current number 41, the next retail customer takes 42, padded to six
    // digits as LS000042, and the number "typed" in the data is replaced.
    PutSetValue(QStringLiteral("自动编号配置"), QStringLiteral("零售客户自动编号前缀"), QStringLiteral("LS"));
    PutSetValue(QStringLiteral("自动编号配置"), QStringLiteral("零售客户自动编号当前号码"), QStringLiteral("41"));
    const QString id = Save(QStringLiteral("零售客户录入"), QStringLiteral("添加"), QString(),
                            QStringLiteral("number=^=typed|^|name=^=张三|^|spelling=^=|^|class=^=/零售客户"), true);
    ASSERT_NE(id, QStringLiteral("false"));
    // The reply id equals the customer counter, so the writer took its id from the counter it
    // advanced.
    EXPECT_EQ(id, Counter(QStringLiteral("customer")));
    QSqlQuery q = Run(QStringLiteral("select number, spelling, xfmoney, ysmoney from customer where id=?"), { id });
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("LS000042"));
    // An empty spelling is filled from the name: 张三 gives ZS.
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("ZS"));
    // xfmoney was not in the data, yet the new row holds a value there rather than null.
    EXPECT_FALSE(q.isNull(2));

    // A spelling given in the data (ABC) is kept instead of being derived from the name.
    const QString kept = Save(QStringLiteral("供货商录入"), QStringLiteral("添加"), QString(), QStringLiteral("name=^=张三|^|spelling=^=ABC"));
    EXPECT_EQ(Text(QStringLiteral("select spelling from customer where id=?"), { kept }), QStringLiteral("ABC"));
    // A kind without automatic numbering stores an empty number.
    const QString staff = Save(QStringLiteral("员工录入"), QStringLiteral("添加"), QString(), QStringLiteral("number=^=E1|^|name=^=x"), true);
    // The number is an empty string, not null and not the typed E1, even though the call asked for
    // automatic numbering.
    EXPECT_EQ(Value(QStringLiteral("select number from employee where id=?"), { staff }), QVariant(QString()));
    // An action other than the known ones gives an empty reply.
    EXPECT_EQ(Save(QStringLiteral("员工录入"), QStringLiteral("其它"), QString(), QString()), QString());
}

TEST_F(BaseWriterTest, NewGoodsAndNewStoresGetTheirStockRows)
{
    Exec(QStringLiteral("delete from store")); // three stores of its own, not the seeded one
    for (int i = 1; i <= 3; ++i)
        Insert(QStringLiteral("store"), { { "id", i }, { "name", QStringLiteral("店%1").arg(i) } });
    // The store counter is set to match the three inserted ids so a later store does not collide
    // with them.
    PutCounter(QStringLiteral("store"), 3);
    // With the storegoods counter at 50, the three new rows take ids 51, 52 and 53, one per store
    // in store order.
    PutCounter(QStringLiteral("storegoods"), 50);
    const QString lens = Save(QStringLiteral("镜片录入"), QStringLiteral("添加"), QString(), QStringLiteral("name=^=片|^|class=^=/镜片"), true);
    // Every row starts with all figures zero and ifcheck a single space.
    EXPECT_EQ(Stock(QStringLiteral("goodsid=?"), { lens }), QStringLiteral("51:1:%1:0:[ ] 52:2:%1:0:[ ] 53:3:%1:0:[ ]").arg(lens));
    // The counter ends on the last id used, so the next stock row continues from 54.
    EXPECT_EQ(Counter(QStringLiteral("storegoods")), QStringLiteral("53"));
    const QString service = Save(QStringLiteral("服务项目录入"), QStringLiteral("添加"), QString(), QStringLiteral("name=^=验光|^|class=^=/服务项目"));
    // A goods item in class /服务项目 gets no stock rows at all.
    EXPECT_EQ(Stock(QStringLiteral("goodsid=?"), { service }), QString());

    // A new store: one row per goods item that is not a service, read in
    // slices of ids.
    Exec(QStringLiteral("delete from storegoods"));
    Exec(QStringLiteral("delete from goods"));
    // Ids far apart (7, 40000, 45000, 65000) make the new store's rows come from more than one
    // slice; 40000 is a service and is skipped, so three rows result.
    Insert(QStringLiteral("goods"), { { "id", 7 }, { "class", QStringLiteral("/镜架") } });
    Insert(QStringLiteral("goods"), { { "id", 40000 }, { "class", QStringLiteral("/服务项目/验光") } });
    Insert(QStringLiteral("goods"), { { "id", 45000 }, { "class", QStringLiteral("/镜片") } });
    Insert(QStringLiteral("goods"), { { "id", 65000 }, { "class", QStringLiteral("/其它") } });
    // Reset so the new store's rows are numbered 1, 2 and 3 and the expected string can name them.
    PutCounter(QStringLiteral("storegoods"), 0);
    const QString store = Save(QStringLiteral("分店仓库录入"), QStringLiteral("添加"), QString(), QStringLiteral("name=^=新店"));
    EXPECT_EQ(Stock(QStringLiteral("storeid=?"), { store }), QStringLiteral("1:%1:7:0:[ ] 2:%1:45000:0:[ ] 3:%1:65000:0:[ ]").arg(store));

    // A store that fails to save leaves no stock rows behind.
    const QString rows = Dump(QStringLiteral("storegoods"));
    // A non-numeric id value makes the whole save fail with the prompt for a number.
    EXPECT_EQ(Save(QStringLiteral("分店仓库录入"), QStringLiteral("添加"), QString(), QStringLiteral("name=^=坏|^|id=^=abc")), QStringLiteral("请输入数字。"));
    // The table and its counter are both as before: the failed store adds no stock rows and uses
    // up no storegoods ids.
    EXPECT_EQ(Dump(QStringLiteral("storegoods")), rows);
    EXPECT_EQ(Counter(QStringLiteral("storegoods")), QStringLiteral("3"));
}

TEST_F(BaseWriterTest, AStoreTakesNoOtherStoresNumberOrName)
{
    Exec(QStringLiteral("delete from store"));
    Exec(QStringLiteral("delete from storegoods"));
    Insert(QStringLiteral("store"), { { "id", 1 }, { "number", QStringLiteral("001") }, { "name", QStringLiteral("总店") } });
    Insert(QStringLiteral("store"), { { "id", 2 }, { "number", QStringLiteral("002") }, { "name", QStringLiteral("城东店") } });
    Insert(QStringLiteral("goods"), { { "id", 7 }, { "class", QStringLiteral("/镜架") } });
    // Counter kept at 2 so the first accepted new store gets id 3.
    PutCounter(QStringLiteral("store"), 2);
    const QString kind = QStringLiteral("分店仓库录入");
    // One refusal text covers a clash of number and a clash of name alike.
    const QString refused = QStringLiteral("此分店仓库已经录入。");
    struct Case {
        const char* name;
        const char* dotype;
        const char* key;
        const char* data;
        QString reply;
    };
    // Cases run in order on one database: the numberless stores get ids 3 and 4 only because the
    // refused cases before them added nothing, and the unnamed last case follows on from the one
    // before it. An empty number never counts as a clash, and a changed store may keep its own
    // number and name.
    const Case cases[] = {
        { "a new store with a number in use", "添加", "", "number=^=001|^|name=^=城西店", refused },
        { "a new store with a name in use", "添加", "", "number=^=003|^|name=^=城东店", refused },
        { "a changed store taking another's number", "修改", "1", "number=^=002|^|name=^=总店", refused },
        { "a changed store taking another's name", "修改", "2", "number=^=002|^|name=^=总店", refused },
        { "a store keeping its own number and name", "修改", "2", "number=^=002|^|name=^=城东店|^|lxphone=^=123", QStringLiteral("2") },
        { "two stores without a number", "添加", "", "number=^=|^|name=^=仓库甲", QStringLiteral("3") },
        { "", "添加", "", "number=^=|^|name=^=仓库乙", QStringLiteral("4") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are snapshotted before every call, though only refused calls are compared
        // with the snapshot.
        const QString stores = Dump(QStringLiteral("store")), stock = Dump(QStringLiteral("storegoods"));
        EXPECT_EQ(Save(kind, QString::fromUtf8(c.dotype), QString::fromUtf8(c.key), QString::fromUtf8(c.data)), c.reply);
        // Accepted cases add or change rows, so only refusals are checked for leaving everything
        // as it was.
        if (c.reply == refused) {
            EXPECT_EQ(Dump(QStringLiteral("store")), stores);
            EXPECT_EQ(Dump(QStringLiteral("storegoods")), stock) << "no stock rows of a refused store";
        }
    }
    // The accepted change of store 2 also wrote the extra field, not just the number and name it
    // kept.
    EXPECT_EQ(Text(QStringLiteral("select lxphone from store where id=2")), QStringLiteral("123"));
}

// One case of the points test: who edits, how the points right is granted, which window saves, and
// the jf value expected afterwards.
struct RightsCase {
    const char* user;
    const char* ifhave; // grant of the points right; nullptr: none
    const char* wname;
    double jf;
};

TEST_F(BaseWriterTest, PointsChangeOnlyWithTheRight)
{
    // A retail customer's jf of 5 becomes 80 only for 收银员 with the right granted as "true", or for
    // 超级用户 with no grant at all; a grant of "false" counts the same as none. Through the wholesale
    // window the value is written for either user.
    const RightsCase cases[] = {
        { "收银员", nullptr, "零售客户录入", 5 },
        { "收银员", "false", "零售客户录入", 5 },
        { "收银员", "true", "零售客户录入", 80 },
        { "超级用户", nullptr, "零售客户录入", 80 },
        { "收银员", nullptr, "批发客户录入", 80 }, // a wholesale customer's points are the editor's to set
        { "超级用户", nullptr, "批发客户录入", 80 },
    };
    for (const RightsCase& c : cases) {
        SCOPED_TRACE(std::string(c.user) + (c.ifhave ? c.ifhave : "-") + c.wname);
        // Rights are cleared per case so a grant from an earlier case cannot carry into the next.
        Exec(QStringLiteral("delete from userright"));
        m_session.SessionUser = QString::fromUtf8(c.user);
        if (c.ifhave)
            Grant(m_session.SessionUser, QStringLiteral("客户积分及消费金额修改权限"), QString::fromUtf8(c.ifhave));
        // A fresh customer each case, starting at jf 5, so an expected 5 means the field was left
        // alone.
        const qint64 id = Insert(QStringLiteral("customer"), { { "name", "c" }, { "jf", 5 }, { "hyjb", "" } });
        // The field is sent as JF in capitals and still reaches the jf column; the save replies
        // with the id even when the points are not written.
        EXPECT_EQ(Save(QString::fromUtf8(c.wname), QStringLiteral("修改"), QString::number(id), QStringLiteral("JF=^=80|^|name=^=d")),
                  QString::number(id));
        EXPECT_EQ(Number(QStringLiteral("select jf from customer where id=?"), { id }), c.jf);
        // The name changes in every case, so a missing right drops only the points field, not the
        // whole save.
        EXPECT_EQ(Text(QStringLiteral("select name from customer where id=?"), { id }), QStringLiteral("d"));
    }
}

TEST_F(BaseWriterTest, ModifyKeepsBalancesAndFollowsNameIntoRecords)
{
    // Balances of 120 and 7 are set directly, not through the editor.
    const qint64 id = Insert(QStringLiteral("customer"), { { "number", "C1" }, { "name", "old" }, { "ysmoney", 120 }, { "yfmoney", 7 }, { "jf", 3 } });
    Insert(QStringLiteral("customerbl"), { { "customerid", id }, { "number", "C1" }, { "name", "old" } });
    Insert(QStringLiteral("customerbl"), { { "customerid", id }, { "number", "C1" }, { "name", "old" } });
    // The data sets both balances to 0, once in lower case and once in capitals, and renames the
    // customer to a name holding a quote.
    EXPECT_EQ(Save(QStringLiteral("零售客户录入"), QStringLiteral("修改"), QString::number(id),
                   QStringLiteral("name=^=O'Brien|^|number=^=C2|^|ysmoney=^=0|^|YFMONEY=^=0")),
              QString::number(id));
    // Balances stay at 120 and 7: this editor leaves them as they were.
    EXPECT_EQ(Number(QStringLiteral("select ysmoney from customer where id=?"), { id }), 120);
    EXPECT_EQ(Number(QStringLiteral("select yfmoney from customer where id=?"), { id }), 7);
    // Both customerbl rows take the new number and name, and the quote in O'Brien is stored as a
    // plain character.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from customerbl where customerid=? and number='C2' and name='O''Brien'"), { id }), 2);
    // Modifying an id that has no row replies "false".
    EXPECT_EQ(Save(QStringLiteral("零售客户录入"), QStringLiteral("修改"), QStringLiteral("987654"), QStringLiteral("name=^=x")), QStringLiteral("false"));
    // Salary rows have their own yfmoney, which the record editor writes.
    const QString pay = Save(QStringLiteral("工资录入"), QStringLiteral("添加"), QString(), QStringLiteral("nf=^=2024|^|yf=^=3|^|yfmoney=^=100"));
    EXPECT_EQ(Save(QStringLiteral("工资录入"), QStringLiteral("修改"), pay, QStringLiteral("yfmoney=^=150")), pay);
    EXPECT_EQ(Number(QStringLiteral("select yfmoney from pay where id=?"), { pay }), 150);
}

TEST_F(BaseWriterTest, NotesGetTheirWriterAndMessagesTheNewsId)
{
    // The note must end up with this session user, whatever runner the data names.
    m_session.SessionUser = QStringLiteral("店长");
    const QString note = Save(QStringLiteral("客户备注录入"), QStringLiteral("添加"), QString(), QStringLiteral("runner=^=别人|^|zt=^=x"));
    EXPECT_EQ(Text(QStringLiteral("select runner from customerbz where id=?"), { note }), QStringLiteral("店长"));
    // Shared server state is reset before the save so NewsId reflects only this message, and again
    // afterwards so it does not carry into other tests.
    ServerState::Reset();
    const QString news = Save(QStringLiteral("消息录入"), QStringLiteral("添加"), QString(), QStringLiteral("zt=^=hello"));
    // The news id is kept per set name and equals the id of the saved message.
    EXPECT_EQ(ServerState::NewsId(m_session.SessionSetName), news);
    ServerState::Reset();
}

// One delete refusal: the window, its table, SQL that puts the record in use, and the reply
// expected.
struct RefusalCase {
    const char* wname;
    const char* table;
    const char* setup; // SQL run with the record's id bound once, or nullptr
    const char* answer;
};

TEST_F(BaseWriterTest, DeleteRefusesRecordsStillInUse)
{
    // Each setup puts the record in use through a different figure, some tiny (0.01, 0.0000001) or
    // money only (kcnumber 0 with kcmoney 3.5), so any nonzero amount blocks the delete. The first
    // case has no setup and is refused because 现金 is a system subject.
    const RefusalCase cases[] = {
        { "科目录入", "subject", nullptr, "此科目为系统科目不可以删除。" },
        { "银行帐户录入", "subject", "update subject set ljmoney=0.01 where id=?", "此科目的金额不为零，不允许删除。" },
        { "零售客户录入", "customer", "update customer set ysmoney=5 where id=?", "此往来客商的应收应付款不为零，不允许删除。" },
        { "供货商录入", "customer", "insert into goodsinout (id, customerid, goodsid, jjnumber) values (990001, ?, 1, 1)",
          "此客商的借进借出商品数量不为零，不允许删除。" },
        { "镜架录入", "goods", "insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (990002, 1, ?, 0, 3.5)",
          "此商品的库存不为零，不允许删除。" },
        { "镜片录入", "goods", "insert into goodsinout (id, customerid, goodsid, jcnumber) values (990003, 1, ?, 2)",
          "此商品借进借出数量不为零，不允许删除。" },
        { "分店仓库录入", "store", "insert into storegoods (id, storeid, goodsid, kcnumber) values (990004, ?, 1, 0.0000001)",
          "此分店仓库的库存不为零，不允许删除。" },
        { "储值卡录入", "card", "update card set ljmoney=1 where id=?", "此储值卡的余额不为零，不允许删除。" },
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.answer);
        const QString table = QString::fromUtf8(c.table);
        qint64 id = 0;
        // The system-subject case needs the seeded 现金 row; every other case inserts a fresh row
        // named x.
        if (table == QStringLiteral("subject") && !c.setup)
            id = SubjectId(QStringLiteral("现金"));
        else
            id = Insert(table, { { "name", "x" } });
        if (c.setup)
            Exec(QString::fromUtf8(c.setup), { id });
        // The snapshot spans the record's table and the two tables a delete may clean up, so a
        // refusal must leave all three untouched.
        const QString before = Dump(table) + Dump(QStringLiteral("storegoods")) + Dump(QStringLiteral("goodsinout"));
        EXPECT_EQ(Save(QString::fromUtf8(c.wname), QStringLiteral("删除"), QString::number(id), QString()), QString::fromUtf8(c.answer));
        EXPECT_EQ(Dump(table) + Dump(QStringLiteral("storegoods")) + Dump(QStringLiteral("goodsinout")), before);
    }
    // Deleting an id with no row replies that the data is already deleted.
    EXPECT_EQ(Save(QStringLiteral("零售客户录入"), QStringLiteral("删除"), QStringLiteral("123456"), QString()), QStringLiteral("此数据已被删除。"));
    // An unknown window name throws instead of replying.
    EXPECT_THROW(Save(QStringLiteral("没有的录入"), QStringLiteral("删除"), QStringLiteral("1"), QString()), std::exception);
}

TEST_F(BaseWriterTest, DeleteCleansUpWhatBelongsToTheRecord)
{
    // The customer has rows in three dependent tables and none in customerbl.
    const qint64 c = Insert(QStringLiteral("customer"), { { "name", "x" } });
    for (const char* t : { "customergoods", "customerbz", "customersw" })
        Insert(QString::fromLatin1(t), { { "customerid", c } });
    // A successful delete replies "true".
    EXPECT_EQ(Save(QStringLiteral("零售客户录入"), QStringLiteral("删除"), QString::number(c), QString()), QStringLiteral("true"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from customer where id=?"), { c }), 0);
    for (const char* t : { "customergoods", "customerbz" })
        EXPECT_EQ(Count(QStringLiteral("select count(*) from %1 where customerid=?").arg(QString::fromLatin1(t)), { c }), 0) << t;
    // customersw rows outlive the customer; only customergoods and customerbz rows are removed.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from customersw where customerid=?"), { c }), 1);
    // A member's prescriptions are kept: the member is not deleted.
    const qint64 member = Insert(QStringLiteral("customer"), { { "name", "y" } });
    Insert(QStringLiteral("customerbl"), { { "customerid", member } });
    // A single customerbl row is enough to refuse the delete, and that row stays.
    EXPECT_EQ(Save(QStringLiteral("零售客户录入"), QStringLiteral("删除"), QString::number(member), QString()), QStringLiteral("此客户还有配镜记录，不允许删除。"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from customerbl where customerid=?"), { member }), 1);

    const qint64 g = Insert(QStringLiteral("goods"), { { "name", "g" } });
    // The stock and loan rows are given no quantities, so they do not block the delete, and both
    // are removed with the goods.
    Insert(QStringLiteral("storegoods"), { { "storeid", 1 }, { "goodsid", g } });
    Insert(QStringLiteral("goodsinout"), { { "customerid", 1 }, { "goodsid", g } });
    EXPECT_EQ(Save(QStringLiteral("商品录入"), QStringLiteral("删除"), QString::number(g), QString()), QStringLiteral("true"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from storegoods where goodsid=?"), { g }), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from goodsinout where goodsid=?"), { g }), 0);
}

} // namespace
