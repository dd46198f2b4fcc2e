// drbeforedata: an older installation's Paradox folder (made here with
// pxlib) or an account-set file brought into the account set in one
// transaction, with what changed between the versions adapted.
#include "maintenancefixture.h"
#include "paradoxwriter.h"

#include "quickdigests.h"
#include "pinyin.h"
#include "snapshot.h"
#include "treenodes.h"

namespace {

using F = ParadoxField;

// Fixture for the drbeforedata import tests. Each test builds an older installation with
// MakeOlderFolder, or an older account-set file with OlderSetFile, and calls the import through a
// logged-in client. It then reads the account set back with plain SQL through Q and Tree. A
// refused import must leave the set unchanged, so tests take a WholeSet snapshot before the call
// and compare it after.
class OldImportTest : public MaintenanceFixture {
public:
    // The imports work out digests of the older passwords.
    const QuickDigests m_quickDigests;
    // The older installation lives in a subfolder named older under the test's temporary folder.
    // Tests remove it recursively and rebuild it when a case needs a fresh copy.
    QString Folder() const { return QDir(Intemp()).filePath(QStringLiteral("older")); }
    // Joins a file name to Folder(), taken as UTF-8 and kept in its case. CUSTOMER.DB and
    // T_BLOB.DB are written in capitals and the rest in lower case, so the import has to find
    // both.
    QString Path(const char* name) const { return QDir(Folder()).filePath(QString::fromUtf8(name)); }

protected:
    // An older installation: every table of the import except the guarded
    // ones and T_BLOB; its mima file and its four tree files.
    void MakeOlderFolder()
    {
        // mkpath also succeeds when the folder already exists, so calling MakeOlderFolder again
        // without removing the folder overwrites the same files.
        ASSERT_TRUE(QDir().mkpath(Folder()));
        // Customer 1 leaves spelling and ifhf blank and fills use; customer 2 gives a lower-case
        // spelling and 否. The first test expects the blanks filled (the search code of the name,
        // and 是), ls raised to LS, and use carried into yt.
        ASSERT_TRUE(WriteParadoxTable(Path("CUSTOMER.DB"),
                                      { { "id", pxfLong }, { "name", pxfAlpha, 40 }, { "spelling", pxfAlpha, 20 }, { "ifhf", pxfAlpha, 4 },
                                        { "use", pxfAlpha, 20 }, { "ysmoney", pxfNumber }, { "birthday", pxfDate } },
                                      { { 1, QStringLiteral("张三"), QVariant(), QVariant(), QStringLiteral("近用"), 5.5, QStringLiteral("1970-05-06") },
                                        { 2, QStringLiteral("李四"), QStringLiteral("ls"), QStringLiteral("否"), QVariant(), 0, QVariant() } }));
        // Goods 1 is blank in spelling and ifdz, and goods 7 fills both. 7 is also the highest
        // goods id, which the first test expects as the counter made for goods.
        ASSERT_TRUE(WriteParadoxTable(Path("goods.db"), { { "id", pxfLong }, { "name", pxfAlpha, 60 }, { "spelling", pxfAlpha, 20 }, { "ifdz", pxfAlpha, 4 } },
                                      { { 1, QStringLiteral("树脂镜片"), QVariant(), QVariant() }, { 7, QStringLiteral("镜架"), QStringLiteral("jj"), QStringLiteral("否") } }));
        // Three documents drive the receipt rules. The 销售单 becomes a 批发单 and its skje of 0 is
        // taken from sfmoney (120). The 零售单 with skje 0 gets 80 from sfmoney, and the one with
        // skje 50 keeps it. ifcheck is a logical field, so true and false both have to survive.
        ASSERT_TRUE(WriteParadoxTable(Path("maincheck.db"),
                                      { { "id", pxfLong }, { "number", pxfAlpha, 20 }, { "djtype", pxfAlpha, 20 }, { "rq", pxfDate }, { "sfmoney", pxfNumber },
                                        { "skje", pxfNumber }, { "use", pxfAlpha, 20 }, { "ifcheck", pxfLogical } },
                                      { { 1, QStringLiteral("D1"), QStringLiteral("销售单"), QStringLiteral("2004-03-01"), 120, 0, QStringLiteral("远用"), true },
                                        { 2, QStringLiteral("D2"), QStringLiteral("零售单"), QStringLiteral("2004-03-02"), 80, 0, QVariant(), false },
                                        { 3, QStringLiteral("D3"), QStringLiteral("零售单"), QStringLiteral("2004-03-02"), 80, 50, QVariant(), true } }));
        // Each detail row points at a document and a goods row written above, so nothing in the
        // details names a missing record.
        ASSERT_TRUE(WriteParadoxTable(Path("detailcheck.db"), { { "id", pxfLong }, { "checkid", pxfLong }, { "goodsid", pxfLong }, { "number", pxfNumber } },
                                      { { 1, 1, 1, 2 }, { 2, 2, 7, 1 }, { 3, 3, 7, 1 } }));
        // Row 1 leaves ifcheck and reallynumber blank; the import is expected to store a single
        // blank and 0 for them, while row 2 keeps 是 and 3.
        ASSERT_TRUE(WriteParadoxTable(Path("storegoods.db"),
                                      { { "id", pxfLong }, { "storeid", pxfLong }, { "goodsid", pxfLong }, { "ifcheck", pxfAlpha, 2 }, { "reallynumber", pxfNumber } },
                                      { { 1, 1, 1, QVariant(), QVariant() }, { 2, 1, 7, QStringLiteral("是"), 3 } }));
        // Subject 2, 待摊费用, is the one the import moves: its name and class change, and the subject
        // tree gains 待摊费用合计 under 资产类.
        ASSERT_TRUE(WriteParadoxTable(Path("subject.db"), { { "id", pxfLong }, { "name", pxfAlpha, 40 }, { "class", pxfAlpha, 80 } },
                                      { { 1, QStringLiteral("现金"), QStringLiteral("/资产类") }, { 2, QStringLiteral("待摊费用"), QStringLiteral("/资产类") } }));
        // The older settings hold several cases at once. A systemset counter of 6 gives the
        // ensured rows ids 7 to 13. A customer counter of 1 sits below the highest customer id, 2.
        // Two settings are ones the import drops, one start date must be kept, and every value
        // moves to f_value.
        ASSERT_TRUE(WriteParadoxTable(Path("systemset.db"), { { "id", pxfLong }, { "mkey", pxfAlpha, 20 }, { "name", pxfAlpha, 60 }, { "value", pxfAlpha, 40 } },
                                      { { 1, QStringLiteral("标识"), QStringLiteral("systemset"), QStringLiteral("6") },
                                        { 2, QStringLiteral("标识"), QStringLiteral("customer"), QStringLiteral("1") },
                                        { 3, QStringLiteral("打折配置"), QStringLiteral("客户每购买一次商品所能获得的积分"), QStringLiteral("1") },
                                        { 4, QStringLiteral("查询配置"), QStringLiteral("应收应付明细不显示应收应付为零的单据"), QStringLiteral("true") },
                                        { 5, QStringLiteral("日期录入"), QStringLiteral("起始日期"), QStringLiteral("2004-01-01") },
                                        { 6, QStringLiteral("本单位信息"), QStringLiteral("单位全名"), QStringLiteral("老店") } }));
        // The password column holds only part of what each user types; the other part sits in
        // mima, keyed by user id. User 3 has no mima line.
        ASSERT_TRUE(WriteParadoxTable(Path("userinfo.db"), { { "id", pxfLong }, { "name", pxfAlpha, 20 }, { "password", pxfAlpha, 20 } },
                                      { { 1, QStringLiteral("超级用户"), QStringLiteral("bd") }, { 2, QStringLiteral("收银员"), QStringLiteral("xyz") },
                                        { 3, QStringLiteral("无密码"), QStringLiteral("q") } }));
        // One date and one time field, to check that both arrive in the set as text in the forms
        // the first test reads back.
        ASSERT_TRUE(WriteParadoxTable(Path("timebook.db"), { { "id", pxfLong }, { "rq", pxfDate }, { "qdtime", pxfTime }, { "bsmc", pxfAlpha, 10 } },
                                      { { 1, QStringLiteral("2004-03-01"), QStringLiteral("08:30:15"), QStringLiteral("上班") } }));
        // These tables are needed by the import but their content is not checked. Each gets only
        // an id column with ids 1 and 2, which still gives it a highest id; the userright value of
        // 2 that the first test expects comes from here.
        for (const char* table : { "employee.db", "goodsinout.db", "monthtable.db", "pay.db", "store.db", "subchange.db", "submonth.db", "systemparam.db",
                                   "userright.db" })
            ASSERT_TRUE(WriteParadoxTable(Path(table), { { "id", pxfLong } }, { { 1 }, { 2 } }));
        // mima lines are id=text, separated by CRLF. WriteOldText writes this file and the four
        // tree files below, whose levels are given by leading tabs.
        ASSERT_TRUE(WriteOldText(Path("mima"), QStringLiteral("1=ace\r\n2=密\r\n")));
        // The subject tree file holds 资产类 with 现金 under it, then 负债类. The import is expected to
        // add 待摊费用合计 under 资产类.
        ASSERT_TRUE(WriteOldText(Path("Subject"), QStringLiteral("资产类\r\n\t现金\r\n负债类\r\n")));
        ASSERT_TRUE(WriteOldText(Path("customer"), QStringLiteral("零售客户\r\n批发客户\r\n")));
        // The goods tree file already holds 设备, so the first test expects only 服务项目 to be appended
        // to it.
        ASSERT_TRUE(WriteOldText(Path("goods"), QStringLiteral("镜片\r\n\t树脂\r\n设备\r\n")));
        ASSERT_TRUE(WriteOldText(Path("employee"), QStringLiteral("员工\r\n")));
    }

    // Sends drbeforedata with the source (a folder or a file) and its type. The tests expect true
    // on success and 相同版本 for a file of the current version. They expect false for refusals such
    // as an unknown type, and a message in words for the others.
    QString Call(const QString& pstring, const QString& type) { return LoggedIn()->call(QStringLiteral("drbeforedata"), { pstring, type }); }
    // Runs one query against the account set and returns its single value as text, so reals come
    // back in forms such as 120.0.
    static QString Q(const QString& sql) { return One(kDb, sql).toString(); }
    // Reads one tree from t_blob by its f_name; with no such row the result is an empty string.
    static QString Tree(const QString& kind) { return One(kDb, QStringLiteral("select f_value from t_blob where f_name=?"), { kind }).toString(); }
    // The set's own text plus the listed business tables, which the import may empty or keep.
    // Comparing the value before and after a call shows whether a refused import changed anything.
    static QString WholeSet()
    {
        QString out = SetText();
        for (const char* t : { "customerbz", "customersw", "customergoods", "news", "note", "noteinout", "card", "cardinout", "workmb" })
            out += TableText(BusinessDbPath(kDb), QString::fromUtf8(t));
        return out;
    }
};

// The full Paradox path on the folder MakeOlderFolder builds. A workmb template row and a
// customerorigin row are already in the set before the call; then one query checks each adapted
// rule.
TEST_F(OldImportTest, ParadoxFolderComesInAdapted)
{
    MakeOlderFolder();
    // workmb is not among the older tables. Row 55 must survive because a template names no
    // customer or document.
    Exec(kDb, QStringLiteral("insert into workmb (id, content) values (55, '取镜提醒')"));
    // A customer taken from a branch before: its id names another customer
    // once the older data is in.
    Exec(kDb, QStringLiteral("insert into customerorigin (siteid, sourceid, customerid, matched) values (2, 7, 1, 0)"));
    // The whole import is one call. Any reply other than true stops the test here, since every
    // check below reads what the import wrote.
    ASSERT_EQ(Call(Folder(), QStringLiteral("paradox")), QStringLiteral("true"));

    struct Case {
        const char* what;
        QString sql;
        QString expected;
    };
    // Several queries join two rows with || or group_concat so that one text value covers both,
    // for example 是/否 for customers 1 and 2. The expected note counter is read from the note table
    // at run time, because the import keeps note as it is.
    const Case cases[] = {
        { "customers by id", QStringLiteral("select group_concat(id||name, ',') from (select * from customer order by id)"), QStringLiteral("1张三,2李四") },
        { "yt from use", QStringLiteral("select yt from customer where id=1"), QStringLiteral("近用") },
        { "empty ifhf becomes 是", QStringLiteral("select ifhf||'/'||(select ifhf from customer where id=2) from customer where id=1"), QStringLiteral("是/否") },
        { "customer spelling filled", QStringLiteral("select spelling||'/'||(select spelling from customer where id=2) from customer where id=1"),
          SearchCode(QStringLiteral("张三")) + QStringLiteral("/LS") },
        { "dates", QStringLiteral("select birthday from customer where id=1"), QStringLiteral("1970-05-06") },
        { "goods ifdz and spelling", QStringLiteral("select ifdz||'/'||spelling from goods where id=1"), QStringLiteral("是/") + SearchCode(QStringLiteral("树脂镜片")) },
        { "销售单 becomes 批发单 with its receipt", QStringLiteral("select djtype||'/'||skje||'/'||yt||'/'||ifcheck from maincheck where id=1"), QStringLiteral("批发单/120.0/远用/true") },
        { "retail receipt from sfmoney only when 0", QStringLiteral("select group_concat(skje, ',') from (select skje from maincheck where id in (2,3) order by id)"), QStringLiteral("80.0,50.0") },
        { "logical false", QStringLiteral("select ifcheck from maincheck where id=2"), QStringLiteral("false") },
        { "stocktaking marks", QStringLiteral("select group_concat(quote(ifcheck)||'/'||reallynumber, ',') from (select * from storegoods order by id)"), QStringLiteral("' '/0.0,'是'/3.0") },
        { "待摊费用 moved", QStringLiteral("select name||class from subject where id=2"), QStringLiteral("其它待摊费用/资产类/待摊费用合计") },
        { "f_value from value", QStringLiteral("select f_value from systemset where mkey='本单位信息' and name='单位全名'"), QStringLiteral("老店") },
        { "two settings dropped", QStringLiteral("select count(*) from systemset where name in ('客户每购买一次商品所能获得的积分','应收应付明细不显示应收应付为零的单据')"), QStringLiteral("0") },
        { "ensured rows keep older values", QStringLiteral("select f_value from systemset where mkey='日期录入' and name='起始日期'"), QStringLiteral("2004-01-01") },
        { "ensured rows added", QStringLiteral("select group_concat(name||'='||f_value, ',') from (select * from systemset where id>6 and name<>'systemset' order by id limit 7)"),
          QStringLiteral("customergoods=0,subchange=2,userright=2,是否自动保存=false,终止日期=,note=%1,noteinout=0")
              .arg(One(kDb, QStringLiteral("select max(id) from note")).toLongLong()) },
        { "ensured ids from the systemset counter", QStringLiteral("select min(id)||'-'||max(id) from (select id from systemset where id>6 order by id limit 7)"), QStringLiteral("7-13") },
        { "times", QStringLiteral("select rq||' '||qdtime||' '||bsmc from timebook"), QStringLiteral("2004-03-01 08:30:15 上班") },
        { "guarded table missing that names no record keeps its rows", QStringLiteral("select count(*) from workmb where id=55"), QStringLiteral("1") },
        { "counters raised to the highest id", QStringLiteral("select f_value from systemset where mkey='标识' and name='customer'"), QStringLiteral("2") },
        { "userright counter raised", QStringLiteral("select f_value from systemset where mkey='标识' and name='userright'"), QStringLiteral("2") },
        { "no customer known as another site's", QStringLiteral("select count(*) from customerorigin"), QStringLiteral("0") },
        { "its documents counted as held before origins were kept", QStringLiteral("select group_concat(storeid||':'||checkid) from checkorigin"), QStringLiteral("-1:3") },
        { "counters made for tables the older settings did not count", QStringLiteral("select group_concat(name||'='||f_value, ',') from (select * from systemset "
                                                                                       "where mkey='标识' and name in ('subject', 'userinfo', 'goods') order by name)"),
          QStringLiteral("goods=7,subject=2,userinfo=3") },
    };
    // EXPECT rather than ASSERT, so every rule that fails is reported in the same run.
    for (const Case& c : cases)
        EXPECT_EQ(Q(c.sql), c.expected) << c.what;
    // Blank texts in the Paradox rows must be stored as empty strings, not NULL; a NULL name or
    // spelling would be counted here.
    EXPECT_EQ(Q(QStringLiteral("select count(*) from customer where spelling is null or name is null")), QStringLiteral("0")) << "blank texts are empty, not NULL";
    // The passwords joined from mima are kept as their digests only.
    const struct {
        int id;
        const char* password;
    } users[] = { { 1, "abcde" }, { 2, "密x" }, { 3, "" } };
    // Each expected password combines the table column with the user's mima line: ace with bd
    // gives abcde, 密 with xyz gives 密x, and user 3, with no mima line, ends with an empty
    // password. A non-empty password must be stored as a digest and the empty one must not. The
    // mima text alone (ace) must never match.
    for (const auto& u : users) {
        // coalesce turns a NULL password into an empty string, so user 3 goes through the same
        // three checks as the others.
        const QString stored = Q(QStringLiteral("select coalesce(f_password, '') from userinfo where id=%1").arg(u.id));
        // *u.password != 0 is true exactly when the expected password is not empty, so only users
        // 1 and 2 must hold digests.
        EXPECT_EQ(Passwords::IsDigest(stored), *u.password != 0) << u.id << ": " << stored.toStdString();
        EXPECT_TRUE(Passwords::Matches(stored, QString::fromUtf8(u.password))) << u.id;
        EXPECT_FALSE(Passwords::Matches(stored, QStringLiteral("ace"))) << u.id;
    }

    // The trees from the files, the goods tree ending with 服务项目 (設备 was
    // there), and the default kinds.
    EXPECT_EQ(Tree(QStringLiteral("科目类别")), QStringLiteral("资产类\r\n\t现金\r\n\t待摊费用合计\r\n负债类\r\n"));
    // 设备 was already in the goods file, so only 服务项目 is added at the end.
    EXPECT_EQ(Tree(QStringLiteral("商品类别")), QStringLiteral("镜片\r\n\t树脂\r\n设备\r\n服务项目\r\n"));
    EXPECT_EQ(Tree(QStringLiteral("客商类别")), QStringLiteral("零售客户\r\n批发客户\r\n"));
    EXPECT_EQ(Tree(QStringLiteral("职员类别")), QStringLiteral("员工\r\n"));
    EXPECT_FALSE(Tree(QStringLiteral("短信类别")).isEmpty()) << "the template's tree stays";
}

// Here the older settings count only systemset. The import must therefore make counters for
// customer, subject and userinfo from their highest ids (2, 2 and 3). The next record added
// through the normal client calls must then take the id just above.
TEST_F(OldImportTest, TablesWithoutCounterRowsGetNewIdsAboveTheirRows)
{
    MakeOlderFolder();
    // The older settings count only their own rows: nothing for customers,
    // subjects or users.
    ASSERT_TRUE(WriteParadoxTable(Path("systemset.db"), { { "id", pxfLong }, { "mkey", pxfAlpha, 20 }, { "name", pxfAlpha, 60 }, { "value", pxfAlpha, 40 } },
                                  { { 1, QStringLiteral("标识"), QStringLiteral("systemset"), QStringLiteral("2") },
                                    { 2, QStringLiteral("本单位信息"), QStringLiteral("单位全名"), QStringLiteral("老店") } }));
    // The import must still succeed with this reduced systemset.db in the folder.
    ASSERT_EQ(Call(Folder(), QStringLiteral("paradox")), QStringLiteral("true"));
    struct Case {
        const char* table;
        QStringList call;
        qint64 id; // the older installation's highest + 1
    };
    // Each call list is the client request that adds one record. writeBaseinfo takes a window
    // name, 添加, an empty id, fields as name=^=value joined by |^|, and a flag; writeuserinfo adds
    // a user. The ids expected after them are 3, 3 and 4.
    const Case cases[] = {
        { "customer", { "writeBaseinfo", "零售客户录入", "添加", "", "name=^=新客户", "true" }, 3 },
        { "subject", { "writeBaseinfo", "科目录入", "添加", "", "name=^=新科目|^|class=^=/资产类", "false" }, 3 },
        { "userinfo", { "writeuserinfo", "添加", "04|新用户" }, 4 },
    };
    // 超级用户 logs in with the password the older installation gave him.
    auto client = Connect(QStringLiteral("超级用户"), QStringLiteral("abcde"));
    // setparam gives the session its user and working date before any write below is sent.
    client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") });
    for (const Case& c : cases) {
        const QString table = QString::fromUtf8(c.table);
        SCOPED_TRACE(c.table);
        // The counter must read c.id - 1. For customers the highest older id is 2, so the counter
        // reads 2 and the added customer is expected at id 3.
        EXPECT_EQ(Q(QStringLiteral("select f_value from systemset where mkey='标识' and name='%1'").arg(table)), QString::number(c.id - 1))
            << "the import made the counter at the highest id";
        // The first item of the list names the request and the rest are its arguments.
        const QString reply = client->call(c.call.first(), c.call.mid(1));
        // false is the reply for a refused write; any other reply is taken as accepted.
        EXPECT_NE(reply, QStringLiteral("false"));
        EXPECT_EQ(Q(QStringLiteral("select count(*) from %1 where id=%2").arg(table).arg(c.id)), QStringLiteral("1"));
    }
}

// An account set that already holds data: customer 5 and rows in the tables that name a customer.
// The older data has no customer 5, so after the import no row may still point at that id.
TEST_F(OldImportTest, IntoASetWithDataNoRowNamesARecordItReplaced)
{
    MakeOlderFolder();
    // The set held customer 5 with a card of 500.00, its journal, a note, an
    // affair and the rest of what names a customer; the older installation
    // has none of those tables.
    Exec(kDb, QStringLiteral("insert into customer (id, name, class) values (5, '王老客', '/零售客户')"));
    // The card's ljmoney of 500 matches its one journal row of 500, so card and journal also agree
    // before the import.
    Exec(kDb, QStringLiteral("insert into card (id, number, name, customerid, ljmoney, qcmoney) values (1, '8801', '王老客', 5, 500, 500)"));
    Exec(kDb, QStringLiteral("insert into cardinout (id, cardid, rq, zjmoney) values (1, 1, '2024-03-01', 500)"));
    Exec(kDb, QStringLiteral("insert into customerbz (id, customerid, content) values (1, 5, '王老客 右-3.00 左-2.75')"));
    Exec(kDb, QStringLiteral("insert into customersw (id, customerid, txnr) values (1, 5, '王老客取镜')"));
    Exec(kDb, QStringLiteral("insert into customerbl (id, customerid) values (1, 5)"));
    Exec(kDb, QStringLiteral("insert into customergoods (id, customerid, goodsid, price) values (1, 5, 1, 9)"));
    Exec(kDb, QStringLiteral("insert into noteinout (id, customerid, content) values (1, 5, '您好')"));
    // This workmb row names no customer and is expected to stay.
    Exec(kDb, QStringLiteral("insert into workmb (id, content) values (1, '取镜提醒')"));
    // note is kept as text so the whole table can be compared after the import.
    const QString notes = TableText(BusinessDbPath(kDb), QStringLiteral("note"));
    ASSERT_EQ(Call(Folder(), QStringLiteral("paradox")), QStringLiteral("true"));

    // Every one of these tables named customer 5 and must be empty after the import.
    for (const char* table : { "card", "cardinout", "customerbz", "customersw", "customerbl", "customergoods", "noteinout" })
        EXPECT_EQ(Q(QStringLiteral("select count(*) from %1").arg(QString::fromUtf8(table))), QStringLiteral("0")) << table;
    EXPECT_EQ(Q(QStringLiteral("select count(*) from workmb")), QStringLiteral("1")) << "templates name no record";
    EXPECT_EQ(TableText(BusinessDbPath(kDb), QStringLiteral("note")), notes);

    // The next customer owns nothing of the set's earlier customers.
    auto client = Connect(QStringLiteral("超级用户"), QStringLiteral("abcde"));
    client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") });
    // If the customer counter follows the highest imported id, 2, as the first test checks, the
    // three new customers get ids 3, 4 and 5. The third reuses the removed customer's id, which is
    // why none of them may own a card.
    for (int i = 0; i < 3; ++i) {
        const QString id = client->call(QStringLiteral("writeBaseinfo"),
                                        { QStringLiteral("零售客户录入"), QStringLiteral("添加"), QString(), QStringLiteral("name=^=新客%1").arg(i), QStringLiteral("true") });
        ASSERT_NE(id, QStringLiteral("false"));
        EXPECT_EQ(Q(QStringLiteral("select count(*) from card where customerid=%1").arg(id)), QStringLiteral("0"));
    }
    // total() gives 0.0 for an empty journal. The query counts cards whose ljmoney differs from
    // deposits minus payments in their journal, and it must count none.
    EXPECT_EQ(Q(QStringLiteral("select count(*) from card c where ljmoney <> (select total(zjmoney)-total(jsmoney) from cardinout j where j.cardid=c.id)")), QStringLiteral("0"))
        << "every card equals its journal";
}

// Blank Paradox fields in customers, documents and details must arrive as the set's empty values:
// '' for dates, 0 for money and ids. The imported customer must then pass an ordinary save.
TEST_F(OldImportTest, BlankFieldsArriveAsTheSetsEmptyValues)
{
    MakeOlderFolder();
    // Customer 1 leaves its two dates and ysmoney blank, and customer 2 fills them, with ysmoney
    // 0.
    ASSERT_TRUE(WriteParadoxTable(Path("CUSTOMER.DB"),
                                  { { "id", pxfLong }, { "name", pxfAlpha, 40 }, { "class", pxfAlpha, 40 }, { "fcrq", pxfDate }, { "pjrq", pxfDate },
                                    { "ysmoney", pxfNumber } },
                                  { { 1, QStringLiteral("张三"), QStringLiteral("/零售客户"), QVariant(), QVariant(), QVariant() },
                                    { 2, QStringLiteral("李四"), QStringLiteral("/零售客户"), QStringLiteral("2004-03-02"), QStringLiteral("2004-03-01"), 0 } }));
    // A document whose eight linked ids are all blank.
    ASSERT_TRUE(WriteParadoxTable(Path("maincheck.db"),
                                  { { "id", pxfLong }, { "djtype", pxfAlpha, 20 }, { "rq", pxfDate }, { "customerid", pxfLong }, { "agentid", pxfLong },
                                    { "ygsid", pxfLong }, { "pjsid", pxfLong }, { "jgsid", pxfLong }, { "jyyid", pxfLong }, { "llyid", pxfLong },
                                    { "pjdid", pxfLong } },
                                  { { 1, QStringLiteral("零售单"), QStringLiteral("2004-03-01"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                      QVariant(), QVariant(), QVariant() } }));
    ASSERT_TRUE(WriteParadoxTable(Path("detailcheck.db"), { { "id", pxfLong }, { "checkid", pxfLong }, { "goodsid", pxfLong }, { "subjectid", pxfLong } },
                                  { { 1, 1, 1, QVariant() } }));
    ASSERT_EQ(Call(Folder(), QStringLiteral("paradox")), QStringLiteral("true"));

    // quote() shows '' for empty text but NULL for a null, so this tells the two apart.
    EXPECT_EQ(Q(QStringLiteral("select quote(fcrq)||'/'||quote(pjrq)||'/'||ysmoney from customer where id=1")), QStringLiteral("''/''/0.0"));
    EXPECT_EQ(Q(QStringLiteral("select fcrq||'/'||pjrq||'/'||ysmoney from customer where id=2")), QStringLiteral("2004-03-02/2004-03-01/0.0"))
        << "what was entered comes as it was";
    // Eight zeros concatenate to 00000000; a NULL in any of the ids would make the whole result
    // NULL.
    EXPECT_EQ(Q(QStringLiteral("select customerid||agentid||ygsid||pjsid||jgsid||jyyid||llyid||pjdid from maincheck where id=1")),
              QStringLiteral("00000000"));
    EXPECT_EQ(Q(QStringLiteral("select subjectid from detailcheck where id=1")), QStringLiteral("0"));
    // A blank date must not be turned into a zero date beginning with 0000.
    EXPECT_EQ(Q(QStringLiteral("select count(*) from customer where pjrq like '0000%' or fcrq like '0000%'")), QStringLiteral("0"));

    // The imported customer is saved again as the record window sends it:
    // every column with its value.
    QStringList items;
    // Reads every column of customer 1 straight from the database as name=^=value, the form
    // writeBaseinfo takes. The items are joined below with |^|.
    Direct(kDb, [&](QSqlDatabase& d) {
        QSqlQuery q = RunTestSql(d, QStringLiteral("select * from customer where id=1"));
        ASSERT_TRUE(q.next());
        for (int i = 0; i < q.record().count(); ++i)
            items << q.record().fieldName(i) + QStringLiteral("=^=") + q.value(i).toString();
    });
    auto client = Connect(QStringLiteral("超级用户"), QStringLiteral("abcde"));
    client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") });
    // 修改 with id 1 saves the existing customer, and the reply is its id when the save is accepted.
    const QString saved = client->call(QStringLiteral("writeBaseinfo"),
                                       { QStringLiteral("零售客户录入"), QStringLiteral("修改"), QStringLiteral("1"), items.join(QStringLiteral("|^|")), QStringLiteral("false") });
    EXPECT_EQ(saved, QStringLiteral("1"));
}

// With a T_BLOB table in the older folder, the trees come from it rather than from the tree files.
// The set keeps those trees as they are and adds the three default kinds.
TEST_F(OldImportTest, TreesFromTheOlderBlobTable)
{
    MakeOlderFolder();
    // The writer reports failure when it cannot write the memo BLOb field. The same rows are then
    // written with an alpha field of 200, which is long enough for these trees.
    const bool memo = WriteParadoxTable(Path("T_BLOB.DB"), { { "f_name", pxfAlpha, 20 }, { "f_value", pxfMemoBLOb, 11 } },
                                        { { QStringLiteral("科目类别"), QStringLiteral("资产类\r\n\t现金\r\n\t\t待摊费用合计\r\n") },
                                          { QStringLiteral("商品类别"), QStringLiteral("镜片\r\n") } });
    if (!memo) {
        ASSERT_TRUE(WriteParadoxTable(Path("T_BLOB.DB"), { { "f_name", pxfAlpha, 20 }, { "f_value", pxfAlpha, 200 } },
                                      { { QStringLiteral("科目类别"), QStringLiteral("资产类\r\n\t现金\r\n\t\t待摊费用合计\r\n") },
                                        { QStringLiteral("商品类别"), QStringLiteral("镜片\r\n") } }));
    }
    QFile::remove(Path("Subject")); // not needed on this path
    ASSERT_EQ(Call(Folder(), QStringLiteral("paradox")), QStringLiteral("true"));
    // This subject tree already holds 待摊费用合计, so the import leaves it as it was.
    EXPECT_EQ(Tree(QStringLiteral("科目类别")), QStringLiteral("资产类\r\n\t现金\r\n\t\t待摊费用合计\r\n")) << "already there: unchanged";
    EXPECT_EQ(Tree(QStringLiteral("商品类别")), QStringLiteral("镜片\r\n")) << "only the file path adds goods nodes";
    EXPECT_EQ(Tree(QStringLiteral("短信类别")), QStringLiteral("生日祝福\r\n节日祝福\r\n复查提醒\r\n"));
    EXPECT_EQ(Tree(QStringLiteral("事务类别")), QStringLiteral("提醒内容\r\n处理结果\r\n"));
    EXPECT_EQ(Tree(QStringLiteral("客户备注类别")), QStringLiteral("配镜记录\r\n回访记录\r\n复查记录\r\n其它记录\r\n"));
    // Two trees from the older table plus three default kinds make five rows.
    EXPECT_EQ(Q(QStringLiteral("select count(*) from t_blob")), QStringLiteral("5"));
}

// An older tree comes in as the category window keeps one: a name led by
// blanks is that name at its own level, a name given twice under one node
// is one node with the children of both, a line two levels deeper is a
// child; from the blob table and from the tree files alike.
const QString kMessyTree = QStringLiteral("镜架\r\n\t 金属\r\n\t\t钛\r\n\t金属 \r\n\t\t合金\r\n  \r\n\t塑料\r\n\t\t\t板材\r\n镜架\r\n\t金属\r\n镜片\r\n");
// Tracing the messy tree: \t 金属 and \t金属 both become 金属 under 镜架 and merge, with 钛 and 合金 as
// children. The blank line is dropped. 板材, three tabs under 塑料, becomes its child at two. The
// second 镜架 and its 金属 merge into the first.
const QString kTidyTree = QStringLiteral("镜架\r\n\t金属\r\n\t\t钛\r\n\t\t合金\r\n\t塑料\r\n\t\t板材\r\n镜片\r\n");

// The messy goods tree comes in through T_BLOB. Subject is removed as in the earlier T_BLOB test,
// leaving the blob table as the source of trees.
TEST_F(OldImportTest, OlderTreesFromTheBlobTableComeInTidied)
{
    MakeOlderFolder();
    QFile::remove(Path("Subject"));
    if (!WriteParadoxTable(Path("T_BLOB.DB"), { { "f_name", pxfAlpha, 20 }, { "f_value", pxfMemoBLOb, 11 } }, { { QStringLiteral("商品类别"), kMessyTree } }))
        ASSERT_TRUE(WriteParadoxTable(Path("T_BLOB.DB"), { { "f_name", pxfAlpha, 20 }, { "f_value", pxfAlpha, 200 } }, { { QStringLiteral("商品类别"), kMessyTree } }));
    ASSERT_EQ(Call(Folder(), QStringLiteral("paradox")), QStringLiteral("true"));
    EXPECT_EQ(Tree(QStringLiteral("商品类别")), kTidyTree);
    QList<TreeNode> roots;
    QString error;
    // The stored text must also parse as a valid tree; ParseTreeText puts its reason in error when
    // it does not.
    EXPECT_TRUE(ParseTreeText(Tree(QStringLiteral("商品类别")), &roots, &error)) << error.toStdString();
}

// The same messy tree through the goods file. On the file path the import appends 服务项目 and 设备,
// neither of which this file holds.
TEST_F(OldImportTest, OlderTreeFilesComeInTidied)
{
    MakeOlderFolder();
    ASSERT_TRUE(WriteOldText(Path("goods"), kMessyTree));
    ASSERT_EQ(Call(Folder(), QStringLiteral("paradox")), QStringLiteral("true"));
    EXPECT_EQ(Tree(QStringLiteral("商品类别")), kTidyTree + QStringLiteral("服务项目\r\n设备\r\n"));
}

// Each case rebuilds the folder and either spoils one thing in it or passes a type other than
// paradox. It then checks the reply and that WholeSet is unchanged.
TEST_F(OldImportTest, FailuresLeaveTheSetAsItWas)
{
    struct Case {
        const char* what;
        std::function<void(OldImportTest&)> spoil;
        const char* type;
    };
    const Case cases[] = {
        { "no mima", [](OldImportTest& t) { QFile::remove(t.Path("mima")); }, "paradox" },
        { "no maincheck", [](OldImportTest& t) { QFile::remove(t.Path("maincheck.db")); }, "paradox" },
        { "no tree files and no T_BLOB", [](OldImportTest& t) { QFile::remove(t.Path("goods")); }, "paradox" },
        { "a folder that does not exist", [](OldImportTest& t) { QDir(t.Folder()).removeRecursively(); }, "paradox" },
        { "sqlserver", [](OldImportTest&) { }, "sqlserver" },
        { "another text", [](OldImportTest&) { }, "oracle" },
    };
    for (const Case& c : cases) {
        // The folder is removed first because the previous case may have deleted a file or the
        // folder itself.
        QDir(Folder()).removeRecursively();
        MakeOlderFolder();
        c.spoil(*this);
        // The snapshot is taken after spoiling and just before the call, so only the import's own
        // changes could show.
        const QString before = WholeSet();
        const QString reply = Call(Folder(), QString::fromUtf8(c.type));
        // A table the import cannot do without is named.
        if (QLatin1String(c.what) == QLatin1String("no maincheck"))
            EXPECT_EQ(reply, QStringLiteral("没有导入任何数据：低版本数据中没有这些数据文件：maincheck.db。请选择低版本数据所在的文件夹（或文件）。"));
        // Without the password file: named, with where to find it.
        else if (QLatin1String(c.what) == QLatin1String("no mima"))
            EXPECT_EQ(reply, QStringLiteral("没有导入任何数据：低版本数据的文件夹中没有密码文件 mima（或不能读取），用户的密码无法导入。"
                                            "请把低版本安装文件夹中的 mima 文件复制到低版本数据所在的文件夹后再导入。"));
        else
            EXPECT_EQ(reply, QStringLiteral("false")) << c.what;
        // Every failure, worded or plain false, must leave the set as it was.
        EXPECT_EQ(WholeSet(), before) << c.what;
    }
}

// A table whose header says what its records cannot hold is refused in
// words: nothing is read outside a record, and no table is taken as empty.
TEST_F(OldImportTest, AParadoxHeaderThatDisagreesWithItsRecordsIsRefused)
{
    struct Case {
        const char* what;
        int at;        // the header byte changed
        char value;
        const char* named;
    };
    // The record size is the header's first word; the fields' types and
    // lengths follow its fixed part, a byte each.
    const Case cases[] = {
        { "first field of length 255", 0x79, char(255), "文件“maincheck.db”的第1个字段长度（255）" },
        { "record size 1", 0x00, char(1), "maincheck.db" },
    };
    // For each case the folder is rebuilt and maincheck.db's header is patched in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(Folder()).removeRecursively();
        MakeOlderFolder();
        QFile table(Path("maincheck.db"));
        ASSERT_TRUE(table.open(QIODevice::ReadWrite));
        const QByteArray head = table.read(0x80);
        // These checks confirm that the header holds the first field, id, as a long of 4 bytes at
        // these positions before anything is written. The patch therefore hits the intended bytes.
        ASSERT_EQ(head.at(0x78), char(pxfLong));
        ASSERT_EQ(head.at(0x79), char(4));
        ASSERT_TRUE(table.seek(c.at));
        // The record size is a two-byte word, written low byte first as 1; the field length is a
        // single byte.
        if (c.at == 0x00)
            ASSERT_EQ(table.write(QByteArray("\x01\x00", 2)), 2);
        else
            ASSERT_EQ(table.write(QByteArray(1, c.value)), 1);
        table.close();
        const QString before = WholeSet();
        const QString reply = Call(Folder(), QStringLiteral("paradox"));
        // The reply must be a refusal in words naming the file, and for the length case the field
        // and its length too.
        EXPECT_TRUE(reply.startsWith(QStringLiteral("没有导入任何数据：不能读取低版本数据："))) << reply.toStdString();
        EXPECT_TRUE(reply.contains(QString::fromUtf8(c.named))) << reply.toStdString();
        EXPECT_EQ(WholeSet(), before);
    }
}

// Rows the import would pass over (an id of 0 or below where a table is
// copied by ranges of ids from 1, an id held by two rows anywhere) are
// named with their table and row, and nothing is imported.
TEST_F(OldImportTest, OlderRowsTheImportWouldPassOverAreNamedAndNothingIsImported)
{
    // Field lists shared by the cases that rewrite the customer and document tables.
    const QList<F> customer { { "id", pxfLong }, { "name", pxfAlpha, 40 } };
    const QList<F> maincheck { { "id", pxfLong }, { "number", pxfAlpha, 20 }, { "djtype", pxfAlpha, 20 }, { "rq", pxfDate }, { "sfmoney", pxfNumber } };
    struct Case {
        const char* what;
        std::function<void(OldImportTest&)> spoil; // in the Paradox folder
        QStringList olderSql;                      // or in an older account-set file
        QStringList named;
    };
    // Row numbers in the messages count from 1 in file order. Files are named in lower case even
    // when written as CUSTOMER.DB.
    const Case cases[] = {
        { "a customer of id 0",
          [&](OldImportTest& t) {
              ASSERT_TRUE(WriteParadoxTable(t.Path("CUSTOMER.DB"), customer,
                                            { { 1, QStringLiteral("张三") }, { 2, QStringLiteral("李四") }, { 0, QStringLiteral("零号") } }));
          },
          {},
          { "文件“customer.db”第3行的id“0”不是大于0的数" } },
        { "a customer id twice",
          [&](OldImportTest& t) {
              ASSERT_TRUE(WriteParadoxTable(t.Path("CUSTOMER.DB"), customer,
                                            { { 1, QStringLiteral("张三") }, { 2, QStringLiteral("李四") }, { 2, QStringLiteral("重复") } }));
          },
          {},
          { "文件“customer.db”中有2行的id都是2（第2、3行）" } },
        { "a document of id -3 and one of id 1 twice",
          [&](OldImportTest& t) {
              ASSERT_TRUE(WriteParadoxTable(t.Path("maincheck.db"), maincheck,
                                            { { 1, QStringLiteral("D1"), QStringLiteral("零售单"), QStringLiteral("2004-03-01"), 80 },
                                              { -3, QStringLiteral("D2"), QStringLiteral("零售单"), QStringLiteral("2004-03-02"), 80 },
                                              { 1, QStringLiteral("D3"), QStringLiteral("零售单"), QStringLiteral("2004-03-02"), 50 } }));
          },
          {},
          { "文件“maincheck.db”第2行的id“-3”不是大于0的数", "文件“maincheck.db”中有2行的id都是1（第1、3行）" } },
        { "a subject id twice in a table copied whole",
          [&](OldImportTest& t) {
              ASSERT_TRUE(WriteParadoxTable(t.Path("subject.db"), { { "id", pxfLong }, { "name", pxfAlpha, 40 }, { "class", pxfAlpha, 80 } },
                                            { { 1, QStringLiteral("现金"), QStringLiteral("/资产类") },
                                              { 2, QStringLiteral("银行存款"), QStringLiteral("/资产类") },
                                              { 1, QStringLiteral("又一个现金"), QStringLiteral("/资产类") } }));
          },
          {},
          { "文件“subject.db”中有2行的id都是1（第1、3行）" } },
        { "an older file's goods of id 0",
          {},
          { "create table t_new as select * from goods", "drop table goods", "alter table t_new rename to goods",
            "insert into goods (id, name) values (5, '有编号'), (0, '零号商品')" },
          { "文件“goods.db”第2行的id“0”不是大于0的数" } },
        { "an older file's stock row twice",
          {},
          { "create table t_new as select * from storegoods", "drop table storegoods", "alter table t_new rename to storegoods",
            "insert into storegoods (id, storeid, goodsid) values (4, 1, 1), (4, 1, 2)" },
          { "文件“storegoods.db”中有2行的id都是4（第1、2行）" } },
    };
    // A case with spoil works on a Paradox folder. A case without one runs olderSql on an older
    // account-set file and imports it as interbase.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString source;
        QString type;
        if (c.spoil) {
            QDir(Folder()).removeRecursively();
            MakeOlderFolder();
            c.spoil(*this);
            source = Folder();
            type = QStringLiteral("paradox");
        } else {
            // The olderSql recreates a table with create table as select, which in SQLite keeps
            // the columns and rows but no key, so an id of 0, a repeated id or a null id can be
            // inserted.
            source = OlderSetFile();
            type = QStringLiteral("interbase");
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older-passed-over"));
            d.setDatabaseName(source);
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            for (const QString& sql : c.olderSql)
                ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        // By this point d is out of scope, so the connection name can be released and added again
        // by the next case.
        QSqlDatabase::removeDatabase(QStringLiteral("older-passed-over"));
        const QString before = WholeSet();
        const QString reply = Call(source, type);
        // A case may name more than one problem, and every one must appear in the single reply.
        EXPECT_TRUE(reply.startsWith(QStringLiteral("没有导入任何数据：低版本数据中有不能导入的数据："))) << reply.toStdString();
        for (const QString& named : c.named)
            EXPECT_TRUE(reply.contains(named)) << reply.toStdString();
        EXPECT_EQ(WholeSet(), before);
        // The crafted file is deleted once its case is done.
        if (!c.spoil)
            QFile::remove(source);
    }
    // The folder without such rows comes in.
    QDir(Folder()).removeRecursively();
    MakeOlderFolder();
    // After the refused cases, the folder as MakeOlderFolder writes it imports and gives customers
    // 1 and 2.
    EXPECT_EQ(Call(Folder(), QStringLiteral("paradox")), QStringLiteral("true"));
    EXPECT_EQ(Q(QStringLiteral("select group_concat(id||name, ',') from (select * from customer order by id)")), QStringLiteral("1张三,2李四"));
}

// An older account-set file: a number column of words, a row without an id.
TEST_F(OldImportTest, AnOlderFileWithWordsForNumbersOrRowsWithoutIdsIsRefused)
{
    struct Case {
        const char* what;
        QStringList sql;
        const char* named;
    };
    // maincheck is rebuilt with TEXT columns so that 壹佰 can be stored in sfmoney. goods is
    // recreated without a key so its id can be null.
    const Case cases[] = {
        { "money in words",
          { "create table t_new as select * from maincheck", "drop table maincheck",
            "create table maincheck (id TEXT, number TEXT, djtype TEXT, rq TEXT, sfmoney TEXT)", "drop table t_new",
            "insert into maincheck values ('1', 'D1', '零售单', '2004-03-01', '壹佰')" },
          "文件“maincheck.db”第1行sfmoney列的值“壹佰”不是数字" },
        { "goods without an id",
          { "create table t_new as select * from goods", "drop table goods", "alter table t_new rename to goods",
            "insert into goods (id, name) values (5, '有编号'), (null, '无编号')" },
          "文件“goods.db”第2行没有id" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case crafts its own older file and removes it at the end.
        const QString older = OlderSetFile();
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older-crafted"));
            d.setDatabaseName(older);
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            for (const QString& sql : c.sql)
                ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        // removeDatabase comes after the block closes, when d no longer holds the connection.
        QSqlDatabase::removeDatabase(QStringLiteral("older-crafted"));
        const QString before = WholeSet();
        const QString reply = Call(older, QStringLiteral("interbase"));
        EXPECT_TRUE(reply.startsWith(QStringLiteral("没有导入任何数据：低版本数据中有不能导入的数据："))) << reply.toStdString();
        EXPECT_TRUE(reply.contains(QString::fromUtf8(c.named))) << reply.toStdString();
        EXPECT_EQ(WholeSet(), before);
        QFile::remove(older);
    }
}

TEST_F(OldImportTest, AccountSetFiles)
{
    // A file of the current version answers 相同版本 and changes nothing.
    const QString current = QDir(Intemp()).filePath(QStringLiteral("current.db"));
    // A snapshot of the template is a file of the current version.
    ASSERT_TRUE(SnapshotDatabase(TemplatePath(), current));
    // The customer added here is part of the before snapshot, so the 相同版本 reply must leave it in
    // place.
    Exec(kDb, QStringLiteral("insert into customer (id, name, spelling) values (5, '本店', 'BD')"));
    const QString before = WholeSet();
    EXPECT_EQ(Call(current, QStringLiteral("interbase")), QStringLiteral("相同版本"));
    EXPECT_EQ(WholeSet(), before);

    // An older one (a right and a column missing) is imported; its trees
    // come from its own t_blob.
    // Its super user's password is kept as typed there.
    const QString older = OlderSetFile();
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older-users"));
        d.setDatabaseName(older);
        ASSERT_TRUE(d.open());
        // The older file keeps this password as typed. The import must turn it into a digest that
        // still matches old boss.
        ASSERT_TRUE(QSqlQuery(d).exec(QStringLiteral("update userinfo set f_password='old boss' where id=1")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older-users"));
    EXPECT_EQ(Call(older, QStringLiteral("interbase")), QStringLiteral("true"));
    const QString boss = Q(QStringLiteral("select f_password from userinfo where id=1"));
    EXPECT_TRUE(Passwords::IsDigest(boss)) << boss.toStdString();
    EXPECT_TRUE(Passwords::Matches(boss, QStringLiteral("old boss")));
    // Only customer 9, with its yt and a filled spelling, remains, so the customer added earlier
    // is gone once the older file is in.
    EXPECT_EQ(Q(QStringLiteral("select group_concat(id||yt||spelling) from customer")), QStringLiteral("9近用") + SearchCode(QStringLiteral("老客户")));
    // The set file must still pass SQLite's integrity check after the import.
    EXPECT_EQ(Q(QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
}

} // namespace
