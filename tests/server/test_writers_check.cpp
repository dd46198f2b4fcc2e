// writecheckinfo: documents added, replaced and deleted as drafts, and the
// retail customer kept in step with retail sales and orders.
#include "writerfixture.h"

namespace {

// The window name passed as the first argument of every retail save; the cases below pick other
// window names to test rules that hold only for some windows.
const QString kRetail = QStringLiteral("零售单录入");

// Each test stores documents through writecheckinfo, then reads maincheck (headers), detailcheck
// (lines), customer and systemset (counters) straight from the database to check what the writer
// left behind.
class DocumentWriterTest : public WriterFixture {
protected:
    // The goods the documents name and a second store: the writer stores no
    // document that names a row that is not there.
    void SetUp() override
    {
        // The base setup must run first because the inserts below go through its session. The
        // goods get fixed ids 1 to 9 so that line text can name them as goodsid=^=1 and so on.
        WriterFixture::SetUp();
        for (int goods = 1; goods <= 9; ++goods)
            Insert(QStringLiteral("goods"), { { "id", goods }, { "name", QStringLiteral("商品%1").arg(goods) } });
        // Store 2 exists so a transfer can name two different stores, as in
        // chstoreid=^=1|^|jhstoreid=^=2.
        Insert(QStringLiteral("store"), { { "id", 2 }, { "name", QStringLiteral("二店") } });
    }
    // Builds writecheckinfo's seven arguments: window, action, key, header, lines, and the two
    // numbering flags sent as the strings "true" or "false". Header fields are split by "|^|", a
    // name and its value by "=^=", and lines by "&^&". The reply is the new id on success,
    // otherwise "false", an empty string or a message.
    QString Save(const QString& wname, const QString& dotype, const QString& key, const QString& header,
                 const QString& lines = QString(), bool autoNumber = false, bool khAutoNumber = false)
    {
        return writecheckinfo(m_session, { wname, dotype, key, header, lines, autoNumber ? QStringLiteral("true") : QStringLiteral("false"),
                                           khAutoNumber ? QStringLiteral("true") : QStringLiteral("false") });
    }
    // The column name is formatted into the SQL text, so only column names chosen by the tests
    // belong here.
    QString Header(qint64 id, const QString& column)
    {
        return Text(QStringLiteral("select %1 from maincheck where id=?").arg(column), { id });
    }
    QString Lines(qint64 id)
    {
        QStringList out;
        // Ordered by id so the output shows the order in which ids were handed out. For example,
        // with the counter at 100, three lines render as 101:…, 102:…, 103:….
        QSqlQuery q = Run(QStringLiteral("select id, checkid, goodsid, number from detailcheck where checkid=? order by id"), { id });
        while (q.next())
            out << QStringLiteral("%1:%2:%3:%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
        return out.join(' ');
    }
    // The class is set after the given fields are copied, so every customer made here is a retail
    // customer, whatever class the caller passed.
    qint64 Customer(const Fields& fields)
    {
        Fields f = fields;
        f.insert(QStringLiteral("class"), QStringLiteral("/零售客户"));
        return Insert(QStringLiteral("customer"), f);
    }
};

TEST_F(DocumentWriterTest, AddNumbersTheDocumentAndItsLines)
{
    // With the line counter at 100, the three lines should get 101, 102 and 103. The middle line's
    // typed id=^=77 is ignored and that line still gets 102.
    PutCounter(QStringLiteral("detailcheck"), 100);
    // This reads the number that automatic numbering should hand out next. It is read before the
    // save, because the save uses that number up.
    const QString number = NextNumber(QStringLiteral("单据"));
    const QString lines = QStringLiteral("goodsid=^=5|^|number=^=1&^&goodsid=^=6|^|number=^=2|^|id=^=77&^&goodsid=^=7|^|number=^=3");
    // The header's id 555 and its number "typed" are both overridden, because the sixth argument
    // asks for automatic numbering.
    const QString id = Save(QStringLiteral("进货单录入"), QStringLiteral("添加"), QString(),
                            QStringLiteral("id=^=555|^|number=^=typed|^|djtype=^=进货单|^|ifcheck=^=false"), lines, true);
    ASSERT_NE(id, QStringLiteral("false"));
    EXPECT_EQ(id, Counter(QStringLiteral("maincheck")));
    EXPECT_EQ(Header(id.toLongLong(), QStringLiteral("number")), number) << "the automatic number wins over the text";
    EXPECT_EQ(Lines(id.toLongLong()), QStringLiteral("101:%1:5:1 102:%1:6:2 103:%1:7:3").arg(id));
    // The counter moves by one per stored line, from 100 to 103.
    EXPECT_EQ(Counter(QStringLiteral("detailcheck")), QStringLiteral("103"));
    // The header never names ldsj, yet the writer fills it.
    EXPECT_FALSE(Header(id.toLongLong(), QStringLiteral("ldsj")).isEmpty());

    // Without automatic numbering the typed number stays; a trailing row
    // separator gives a last line with only its id and header id.
    const QString id2 = Save(QStringLiteral("进货单录入"), QStringLiteral("添加"), QString(),
                             QStringLiteral("number=^=typed|^|ifcheck=^=false"), QStringLiteral("goodsid=^=5&^&"));
    EXPECT_EQ(Header(id2.toLongLong(), QStringLiteral("number")), QStringLiteral("typed"));
    // Ids continue from 103. A line that names no quantity stores number 0, and the empty line
    // after the trailing separator stores neither goods nor quantity.
    EXPECT_EQ(Lines(id2.toLongLong()), QStringLiteral("104:%1:5:0 105:%1::0").arg(id2));
    // An action the writer does not know gets an empty reply.
    EXPECT_EQ(Save(QStringLiteral("进货单录入"), QStringLiteral("作废"), QString(), QString()), QString());
}

TEST_F(DocumentWriterTest, FailedAddLeavesNothingBehind)
{
    // A snapshot of the counters, to prove that a refused save neither takes an id nor advances a
    // document number.
    const QString before = Dump(QStringLiteral("systemset"));
    // A line value the column cannot take, and a window without tables.
    EXPECT_EQ(Save(kRetail, QStringLiteral("添加"), QString(), QStringLiteral("khname=^=新客户|^|sfmoney=^=5"),
                   QStringLiteral("goodsid=^=1&^&number=^=abc"), true, true),
              QStringLiteral("请输入数字。"));
    // A window name that maps to no tables is answered with "false" before anything is written.
    EXPECT_EQ(Save(QStringLiteral("不存在录入"), QStringLiteral("添加"), QString(), QStringLiteral("djtype=^=x")), QStringLiteral("false"));
    EXPECT_EQ(Dump(QStringLiteral("systemset")), before) << "no id and no number used up";
    EXPECT_EQ(Count(QStringLiteral("select count(*) from maincheck")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from detailcheck")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from customer")), 0);
}

// One save to try: the window, the action, the paid amount, and whether the header should end up
// naming the cash account.
struct CashCase {
    const char* wname;
    const char* dotype;
    const char* sfmoney;
    bool cash;
};

TEST_F(DocumentWriterTest, PaidSalesWithoutAccountTakeCash)
{
    // This looks up the id of the account named 现金, which the writer should put into subjectid
    // when a paid sale names no account.
    const qint64 cash = SubjectId(QStringLiteral("现金"));
    ASSERT_GT(cash, 0);
    const CashCase cases[] = {
        { "零售单录入", "添加", "100", true },
        { "批发单录入", "添加", "100", true },
        { "零售单录入", "添加", "0", false },
        { "进货单录入", "添加", "100", false },
        { "零售单录入", "修改", "100", false },
    };
    for (const CashCase& c : cases) {
        SCOPED_TRACE(std::string(c.wname) + c.dotype);
        const QString header = QStringLiteral("subjectid=^=0|^|ifcheck=^=false|^|sfmoney=^=") + QString::fromUtf8(c.sfmoney);
        QString id;
        // An add saves the header directly. A modify first adds a plain draft, forces its
        // subjectid back to 0, then saves the header as a change.
        if (QString::fromUtf8(c.dotype) == QStringLiteral("添加")) {
            id = Save(QString::fromUtf8(c.wname), QStringLiteral("添加"), QString(), header);
        } else {
            id = Save(QString::fromUtf8(c.wname), QStringLiteral("添加"), QString(), QStringLiteral("ifcheck=^=false"));
            Exec(QStringLiteral("update maincheck set subjectid=0 where id=?"), { id });
            EXPECT_EQ(Save(QString::fromUtf8(c.wname), QStringLiteral("修改"), id, header), id);
        }
        // Only an add in the retail or wholesale window with a nonzero amount gets cash. An amount
        // of 0, the purchase window or a modify all leave subjectid at 0.
        EXPECT_EQ(Header(id.toLongLong(), QStringLiteral("subjectid")).toLongLong(), c.cash ? cash : 0);
    }
}

TEST_F(DocumentWriterTest, ModifyReplacesLinesAndKeepsTheSettledAmount)
{
    for (const QString& wname : { kRetail, QStringLiteral("进货单录入") }) {
        SCOPED_TRACE(wname.toStdString());
        // The skje=10 sent with the add is dropped, which the next check confirms: a new document
        // starts with nothing settled.
        const QString id = Save(wname, QStringLiteral("添加"), QString(), QStringLiteral("ifcheck=^=false|^|skje=^=10|^|rq=^=2024-03-01"),
                                QStringLiteral("goodsid=^=1&^&goodsid=^=2"));
        EXPECT_EQ(Header(id.toLongLong(), QStringLiteral("skje")).toDouble(), 0) << "nothing is settled on a new document";
        // This stands in for a receipt that settled 10, written behind the writer's back.
        Exec(QStringLiteral("update maincheck set skje=10 where id=?"), { id }); // a receipt settled 10
        // Even spelled in capitals, the text's settled amount does not replace the stored 10. The
        // single line replaces both old lines.
        EXPECT_EQ(Save(wname, QStringLiteral("修改"), id, QStringLiteral("SKJE=^=99|^|zy=^=changed"), QStringLiteral("goodsid=^=3")), id);
        EXPECT_EQ(Header(id.toLongLong(), QStringLiteral("skje")).toDouble(), 10);
        EXPECT_EQ(Header(id.toLongLong(), QStringLiteral("zy")), QStringLiteral("changed"));
        EXPECT_EQ(Header(id.toLongLong(), QStringLiteral("rq")), QStringLiteral("2024-03-01")) << "columns the text does not name stay";
        EXPECT_EQ(Count(QStringLiteral("select count(*) from detailcheck where checkid=?"), { id }), 1);
        // Count takes the first column of the first row. This reads the goods id of the only
        // remaining line, which is 3.
        EXPECT_EQ(Count(QStringLiteral("select goodsid from detailcheck where checkid=?"), { id }), 3);
    }
    // A modify aimed at an id with no header is answered with a message rather than "false".
    EXPECT_EQ(Save(kRetail, QStringLiteral("修改"), QStringLiteral("424242"), QStringLiteral("zy=^=x")), QStringLiteral("此单据不存在。"));
}

TEST_F(DocumentWriterTest, AuditedDocumentsStayWhole)
{
    const QString id = Save(QStringLiteral("进货单录入"), QStringLiteral("添加"), QString(), QStringLiteral("ifcheck=^=false|^|zy=^=orig"),
                            QStringLiteral("goodsid=^=1&^&goodsid=^=2"));
    // The document is marked audited directly in the database. The three dumps below then prove
    // that neither the refused modify nor the refused delete touched any table.
    Exec(QStringLiteral("update maincheck set ifcheck='true' where id=?"), { id });
    const QString header = Dump(QStringLiteral("maincheck"));
    const QString lines = Dump(QStringLiteral("detailcheck"));
    const QString counters = Dump(QStringLiteral("systemset"));
    EXPECT_EQ(Save(QStringLiteral("进货单录入"), QStringLiteral("修改"), id, QStringLiteral("zy=^=new"), QStringLiteral("goodsid=^=9")),
              QStringLiteral("对不起，此单据已经审核，不允许修改。"));
    EXPECT_EQ(Save(QStringLiteral("进货单录入"), QStringLiteral("删除"), id, QString()), QStringLiteral("对不起，此单据已经审核，不允许删除。"));
    EXPECT_EQ(Dump(QStringLiteral("maincheck")), header);
    EXPECT_EQ(Dump(QStringLiteral("detailcheck")), lines);
    EXPECT_EQ(Dump(QStringLiteral("systemset")), counters);

    // A draft goes with its lines; an id that is not there is said to be so.
    const QString draft = Save(QStringLiteral("进货单录入"), QStringLiteral("添加"), QString(), QStringLiteral("ifcheck=^=false"), QStringLiteral("goodsid=^=1"));
    // A delete succeeds under a made-up window name, so deleting a draft does not depend on the
    // window.
    EXPECT_EQ(Save(QStringLiteral("随便"), QStringLiteral("删除"), draft, QString()), QStringLiteral("true"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from detailcheck where checkid=?"), { draft }), 0);
    EXPECT_EQ(Save(QStringLiteral("进货单录入"), QStringLiteral("删除"), QStringLiteral("999999"), QString()), QStringLiteral("此单据不存在。"));
    // A key that is not a number is answered with "false", while a numeric id that does not exist
    // gets the message on the line above.
    EXPECT_EQ(Save(QStringLiteral("进货单录入"), QStringLiteral("删除"), QStringLiteral("x"), QString()), QStringLiteral("false"));
}

// A transfer names two stores; one into the store it comes from is not
// stored, neither added nor made so by a change, and uses up no number.
TEST_F(DocumentWriterTest, ATransferIntoTheStoreItComesFromIsNotStored)
{
    struct Case {
        const char* wname;
        const char* stores; // the header's chstoreid and jhstoreid
        bool stored;
    } cases[] = {
        { "同价调拨单录入", "chstoreid=^=1|^|jhstoreid=^=1", false },
        { "变价调拨单录入", "chstoreid=^=2|^|jhstoreid=^=2", false },
        { "同价调拨单录入", "chstoreid=^=1|^|jhstoreid=^=2", true },
        { "变价调拨单录入", "chstoreid=^=0|^|jhstoreid=^=0", true }, // the audit asks for the stores
        { "报损单录入", "chstoreid=^=1|^|jhstoreid=^=1", true },
    };
    // Each case takes its own snapshots, so a refused case is compared with the state just before
    // it rather than with the start of the test.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wname) + " " + c.stores);
        const QString counters = Dump(QStringLiteral("systemset"));
        const int before = Count(QStringLiteral("select count(*) from maincheck"));
        // Automatic numbering is on, so a stored case uses up a number. A refused case must leave
        // the counters exactly as they were.
        const QString id = Save(QString::fromUtf8(c.wname), QStringLiteral("添加"), QString(),
                                QStringLiteral("ifcheck=^=false|^|") + QString::fromUtf8(c.stores), QStringLiteral("goodsid=^=1|^|number=^=1"), true);
        // The refusal message converts to 0, so a positive value means the document was stored.
        // The fifth window is not one of the two transfer windows, so it is stored even though
        // both of its stores are 1.
        EXPECT_EQ(id.toLongLong() > 0, c.stored) << id.toStdString();
        if (!c.stored) {
            EXPECT_EQ(id, QStringLiteral("收货仓库不能与发货仓库相同。"));
        }
        EXPECT_EQ(Count(QStringLiteral("select count(*) from maincheck")), before + (c.stored ? 1 : 0));
        if (!c.stored) {
            EXPECT_EQ(Dump(QStringLiteral("systemset")), counters);
        }
    }
    // A stored transfer changed into one: refused, the draft and its lines
    // stay as they were, a change that names only one store included.
    const QString draft = Save(QStringLiteral("同价调拨单录入"), QStringLiteral("添加"), QString(),
                               QStringLiteral("ifcheck=^=false|^|chstoreid=^=1|^|jhstoreid=^=2"), QStringLiteral("goodsid=^=1|^|number=^=1"));
    ASSERT_NE(draft, QStringLiteral("false"));
    const QString header = Dump(QStringLiteral("maincheck"));
    const QString lines = Dump(QStringLiteral("detailcheck"));
    // The second change names only jhstoreid=1. It is refused because the stored chstoreid is also
    // 1, so the check combines the change with the stored header.
    for (const char* change : { "chstoreid=^=2|^|jhstoreid=^=2", "jhstoreid=^=1" }) {
        EXPECT_EQ(Save(QStringLiteral("同价调拨单录入"), QStringLiteral("修改"), draft, QString::fromUtf8(change), QStringLiteral("goodsid=^=9")),
                  QStringLiteral("收货仓库不能与发货仓库相同。")) << change;
        EXPECT_EQ(Dump(QStringLiteral("maincheck")), header) << change;
        EXPECT_EQ(Dump(QStringLiteral("detailcheck")), lines) << change;
    }
}

TEST_F(DocumentWriterTest, RetailSaleWithANewNameCreatesTheCustomer)
{
    // The header's khnumber is empty and customer numbering is not asked for, yet the new customer
    // takes this next customer number.
    const QString number = NextNumber(QStringLiteral("零售客户"));
    const QString id = Save(kRetail, QStringLiteral("添加"), QString(),
                            QStringLiteral("customerid=^=0|^|khnumber=^=|^|khname=^=张三|^|ifcheck=^=false|^|khsj=^=13800000000|^|"
                                           "abc74=^=-2.50|^|abc75=^=|^|bj=^=note|^|khlb=^=/零售客户/2024"),
                            QString(), false, false);
    ASSERT_NE(id, QStringLiteral("false"));
    const qint64 customer = Header(id.toLongLong(), QStringLiteral("customerid")).toLongLong();
    ASSERT_GT(customer, 0);
    // The new customer's id is the one the customer counter now shows.
    EXPECT_EQ(QString::number(customer), Counter(QStringLiteral("customer")));
    QSqlQuery q = Run(QStringLiteral("select number, name, spelling, class, iffc, ifhf, bp, abc74, abc75, bj, ysmoney from customer where id=?"), { customer });
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), number);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("张三"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("ZS"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("/零售客户/2024"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("是"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("是"));
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("13800000000"));
    // The value is stored as text, so "-2.50" keeps its sign and both decimals.
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("-2.50"));
    EXPECT_TRUE(q.isNull(8)) << "a new customer takes only values that are set";
    EXPECT_TRUE(q.isNull(9)) << "bj is not copied to a new customer";
    EXPECT_EQ(q.value(10).toDouble(), 0);

    // A typed number is kept when the client does not ask for numbering; no
    // name, no customer; a wholesale sale never touches customers.
    const QString id2 = Save(QStringLiteral("零售订单录入"), QStringLiteral("添加"), QString(),
                             QStringLiteral("customerid=^=0|^|khnumber=^=K9|^|khname=^=李四|^|ifcheck=^=false"));
    // The retail order window also creates customers, and with numbering off the typed K9 becomes
    // the customer's number.
    EXPECT_EQ(Text(QStringLiteral("select number from customer where id=?"), { Header(id2.toLongLong(), QStringLiteral("customerid")) }), QStringLiteral("K9"));
    const qint64 customers = Count(QStringLiteral("select count(*) from customer"));
    // An empty name makes no customer, and the wholesale save on the next line makes none either.
    // The count taken before both stays the same.
    Save(kRetail, QStringLiteral("添加"), QString(), QStringLiteral("customerid=^=0|^|khname=^=|^|ifcheck=^=false"));
    Save(QStringLiteral("批发单录入"), QStringLiteral("添加"), QString(), QStringLiteral("customerid=^=0|^|khname=^=王五|^|ifcheck=^=false"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from customer")), customers);
    // Only a header without a customer (0) makes one; an id that names no
    // customer is refused.
    const QString id3 = Save(kRetail, QStringLiteral("添加"), QString(), QStringLiteral("customerid=^=-1|^|khname=^=钱七|^|ifcheck=^=false"));
    // customerid -1 is neither 0 nor an existing customer, so the whole save is refused and no
    // customer is created.
    EXPECT_EQ(id3, QStringLiteral("此往来客商不存在，请重新选择往来客商。"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from customer")), customers);
}

TEST_F(DocumentWriterTest, RetailSaleCopiesIntoAnExistingCustomer)
{
    const qint64 c = Customer({ { "number", "C1" }, { "name", QStringLiteral("赵六") }, { "bp", "139" }, { "abc74", "-1.00" },
                                { "bj", "old" }, { "ysmoney", 30 } });
    const QString header = QStringLiteral("customerid=^=%1|^|khnumber=^=C1|^|khname=^=赵六|^|ifcheck=^=false|^|khsj=^=|^|abc74=^=|^|bj=^=new").arg(c);
    const QString id = Save(kRetail, QStringLiteral("添加"), QString(), header);
    ASSERT_NE(id, QStringLiteral("false"));
    QSqlQuery q = Run(QStringLiteral("select bp, abc74, bj, spelling, ysmoney from customer where id=?"), { c });
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("139")) << "an empty khsj keeps the mobile";
    EXPECT_EQ(q.value(1).toString(), QString()) << "an empty prescription value clears the customer's";
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("new"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("ZL"));
    EXPECT_EQ(q.value(4).toDouble(), 30);

    // On modify bj is not copied; a header without the customer items never
    // blanks the customer's number and name.
    EXPECT_EQ(Save(kRetail, QStringLiteral("修改"), id, QStringLiteral("customerid=^=%1|^|bj=^=later").arg(c)), id);
    QSqlQuery after = Run(QStringLiteral("select bj, number, name from customer where id=?"), { c });
    ASSERT_TRUE(after.next());
    EXPECT_EQ(after.value(0).toString(), QStringLiteral("new"));
    EXPECT_EQ(after.value(1).toString(), QStringLiteral("C1"));
    EXPECT_EQ(after.value(2).toString(), QStringLiteral("赵六"));
}

TEST_F(DocumentWriterTest, AnOrderKeepsWhatWasDeliveredWhenItsLinesAreWrittenAgain)
{
    // The delivered quantity of 4 sent with a new order is not stored. The check below shows that
    // nothing has been delivered yet.
    const QString order = Save(QStringLiteral("销售订单录入"), QStringLiteral("添加"), QString(), QStringLiteral("djtype=^=销售订单"),
                               QStringLiteral("goodsid=^=1|^|number=^=5|^|sfnumberhj=^=4&^&goodsid=^=2|^|number=^=3"));
    ASSERT_NE(order, QStringLiteral("false"));
    EXPECT_EQ(Number(QStringLiteral("select total(sfnumberhj) from detailcheck where checkid=?"), { order }), 0) << "nothing delivered yet";
    // A sale delivered 3 of goods 1.
    Exec(QStringLiteral("update detailcheck set sfnumberhj=3 where checkid=? and goodsid=1"), { order });
    EXPECT_EQ(Save(QStringLiteral("销售订单录入"), QStringLiteral("修改"), order, QStringLiteral("zy=^=more"),
                   QStringLiteral("goodsid=^=2|^|number=^=3|^|sfnumberhj=^=3&^&goodsid=^=1|^|number=^=6|^|sfnumberhj=^=0&^&"
                                  "goodsid=^=1|^|number=^=1|^|sfnumberhj=^=1")),
              order);
    QStringList lines;
    QSqlQuery q = Run(QStringLiteral("select goodsid, number, sfnumberhj from detailcheck where checkid=? order by id"), { order });
    while (q.next())
        lines << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    // Delivered amounts come from the stored lines, not from the text. Goods 2 had 0 delivered and
    // keeps 0. The 3 delivered of goods 1 goes to the first new line for goods 1, and the second
    // goods 1 line gets 0 even though its text says 1.
    EXPECT_EQ(lines.join(' '), QStringLiteral("2:3:0 1:6:3 1:1:0"));
}

} // namespace
