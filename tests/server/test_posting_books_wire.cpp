// Documents the books cannot take, through a real server: the document writer
// refuses to store them, and posting refuses to audit them when they were
// stored all the same (before the writer refused them); the books balance
// after each.
#include "bookinvariants.h"
#include "documentwirefixture.h"

namespace {

// The account set that every helper call in this file reads and writes.
const QString Db = QStringLiteral("deroziv");

using docwire::Items;

class BooksOverWire : public DocumentWireFixture {
protected:
    // Past the opening stage, in a month from 2024-01-01: the store 1 of
    // every new account set holding 10 units of one goods item worth 50, a
    // retail customer (1), a wholesale customer (2), a supplier (3), an
    // expense (103) and a bank account (104), and a spectacle order to
    // process (1).
    void beforeStart() override
    {
        // Stocks the one goods item with 10 units worth 50, which the cases' lines sell from.
        ASSERT_NO_FATAL_FAILURE(SeedCareProduct(Db, 10, 50));
        // Document 1, unaudited and not reversed; the processing case refers to it as pjdid 1.
        Exec(Db, QStringLiteral("insert into maincheck (id, djtype, rq, ifcheck, ifrollback) values (1, '零售单', '2024-03-01', 'false', 'false')"));
        Exec(Db, QStringLiteral("update systemset set f_value='1' where mkey='标识' and name in ('goods','storegoods','maincheck','monthtable')"));
    }

    // Sends shcheck with the document type, its id, the audit action and an empty last argument.
    // The reply text is "true" when the document is audited, and the refusal text otherwise.
    static QString Audit(WireClient& client, const QString& type, qint64 id)
    {
        return client.call(QStringLiteral("shcheck"), { type, QString::number(id), QStringLiteral("审核"), QString() });
    }
    // Everything posting moves.
    static QStringList Books()
    {
        // A snapshot of stock, subject and customer figures and of two counts as text lines, so
        // comparing two snapshots shows whether anything moved. ifnull keeps a customer's line
        // from becoming null when one of its amounts is null.
        QStringList out;
        Direct(Db, [&](QSqlDatabase& d) {
            out += books::Rows(d, QStringLiteral("select 'stock ' || id || ' ' || kcnumber || ' ' || kcmoney from storegoods order by id"));
            out += books::Rows(d, QStringLiteral("select 'subject ' || id || ' ' || ljmoney || ' ' || bymoney from subject order by id"));
            out += books::Rows(d, QStringLiteral("select 'customer ' || id || ' ' || ifnull(ysmoney,0) || ' ' || ifnull(yfmoney,0) || ' ' || "
                                                 "ifnull(xfmoney,0) || ' ' || ifnull(jf,0) from customer order by id"));
            // Journal lines and audited documents are counted, not listed.
            out += books::Rows(d, QStringLiteral("select 'journal ' || count(*) from subchange"));
            out += books::Rows(d, QStringLiteral("select 'audited ' || count(*) from maincheck where ifcheck='true'"));
        });
        return out;
    }
    // The books agree with themselves: every subject moved by its journal,
    // debits equal credits in every document's journal.
    static QStringList Faults()
    {
        QStringList faults;
        // Empty when neither check finds a fault.
        Direct(Db, [&](QSqlDatabase& d) { faults = books::SubjectFaults(d) + books::BalanceFaults(d); });
        return faults;
    }
};

// One document line keyed by goodsOrSubject (goodsid or subjectid), with its quantity and amount
// as text; for example -1 and -100 become "-1" and "-100". zk is always 1.
Items L(const char* goodsOrSubject, const QString& id, double number, double je)
{
    return { { QString::fromLatin1(goodsOrSubject), id }, { QStringLiteral("number"), QString::number(number) },
        { QStringLiteral("je"), QString::number(je) }, { QStringLiteral("zk"), QStringLiteral("1") } };
}

} // namespace

TEST_F(BooksOverWire, ImpossibleDocumentsAreRefusedAndTheBooksBalance)
{
    auto client = LoggedIn();
    // Books that hold something: a wholesale sale on credit.
    const QString sale = Save(*client, QStringLiteral("批发单"),
        { { QStringLiteral("chstoreid"), QStringLiteral("1") }, { QStringLiteral("customerid"), QStringLiteral("2") },
            { QStringLiteral("cjmoney"), QStringLiteral("30") }, { QStringLiteral("sfmoney"), QStringLiteral("0") } },
        { L("goodsid", QStringLiteral("1"), 2, 30) });
    // A wholesale sale of 2 units for 30 to customer 2, with nothing paid. It is audited first so
    // that the stock, customer and subject figures the cases compare are not all at their starting
    // values.
    ASSERT_EQ(Audit(*client, QStringLiteral("批发单"), sale.toLongLong()), QStringLiteral("true"));

    const QString goods = QStringLiteral("goodsid");
    // The shipping-store header that many cases extend.
    const Items store1 { { QStringLiteral("chstoreid"), QStringLiteral("1") } };
    // An empty writer means the document writer stores the draft and only the audit refuses;
    // otherwise both refuse, the writer with its own text.
    const struct {
        const char* what;
        QString type;
        Items header;
        QList<Items> lines;
        QString writer;  // the writer's refusal; empty: it stores the draft
        QString posting; // the audit's refusal
    } cases[] = {
        { "wholesale sale paid −5", QStringLiteral("批发单"),
            store1 + Items { { "customerid", "2" }, { "cjmoney", "100" }, { "sfmoney", "-5" }, { "subjectid", "1" } },
            { L("goodsid", "1", 1, 100) }, QStringLiteral("实收金额不能为负数。"), QStringLiteral("实收金额不能为负数。") },
        { "purchase paid −5", QStringLiteral("进货单"),
            Items { { "jhstoreid", "1" }, { "customerid", "3" }, { "cjmoney", "100" }, { "sfmoney", "-5" }, { "subjectid", "1" } },
            { L("goodsid", "1", 1, 100) }, QStringLiteral("实付金额不能为负数。"), QStringLiteral("实付金额不能为负数。") },
        { "sales return paid −5", QStringLiteral("销售退货单"),
            Items { { "jhstoreid", "1" }, { "customerid", "1" }, { "cjmoney", "100" }, { "sfmoney", "-5" }, { "subjectid", "1" } },
            { L("goodsid", "1", -1, -100) }, QStringLiteral("实付金额不能为负数。"), QStringLiteral("实付金额不能为负数。") },
        { "purchase return paid −5", QStringLiteral("进货退货单"),
            store1 + Items { { "customerid", "3" }, { "cjmoney", "100" }, { "sfmoney", "-5" }, { "subjectid", "1" } },
            { L("goodsid", "1", -1, -100) }, QStringLiteral("实收金额不能为负数。"), QStringLiteral("实收金额不能为负数。") },
        { "other income received −20", QStringLiteral("其它收入单"),
            Items { { "customerid", "2" }, { "sfmoney", "-20" }, { "subjectid", "104" } }, { L("subjectid", "103", 0, 100) },
            QStringLiteral("实收金额不能为负数。"), QStringLiteral("实收金额不能为负数。") },
        { "fixed asset bought for −20", QStringLiteral("固定资产购置单"),
            Items { { "customerid", "3" }, { "sfmoney", "-20" }, { "subjectid", "104" } }, { L("subjectid", "104", 0, 100) },
            QStringLiteral("实付金额不能为负数。"), QStringLiteral("实付金额不能为负数。") },
        { "receipt into a subject that does not exist", QStringLiteral("收款单"), Items { { "customerid", "2" } },
            { L("subjectid", "999999", 0, 100) }, QStringLiteral("此科目不存在，请重新选择科目。"),
            QStringLiteral("此科目尚未录入，请先录入再审核。") },
        { "receipt into no subject", QStringLiteral("收款单"), Items { { "customerid", "2" } }, { L("subjectid", "0", 0, 100) }, QString(),
            QStringLiteral("请录入收款帐户。") },
        { "cash expense on a subject that does not exist", QStringLiteral("现金费用单"), Items {},
            { L("subjectid", "999999", 0, 100) }, QStringLiteral("此科目不存在，请重新选择科目。"),
            QStringLiteral("此科目尚未录入，请先录入再审核。") },
        { "cash expense on no subject", QStringLiteral("现金费用单"), Items {}, { L("subjectid", "0", 0, 100) }, QString(),
            QStringLiteral("请录入费用项目。") },
        { "retail sale from a store that does not exist", QStringLiteral("零售单"),
            Items { { "chstoreid", "999999" }, { "cjmoney", "100" }, { "sfmoney", "100" }, { "subjectid", "1" } },
            { L("goodsid", "1", 1, 100) }, QStringLiteral("此分店仓库不存在，请重新选择分店仓库。"),
            QStringLiteral("此分店仓库尚未录入，请先录入再审核。") },
        { "retail sale to a customer that does not exist", QStringLiteral("零售单"),
            store1 + Items { { "customerid", "999999" }, { "cjmoney", "100" }, { "sfmoney", "100" }, { "subjectid", "1" } },
            { L("goodsid", "1", 1, 100) }, QStringLiteral("此往来客商不存在，请重新选择往来客商。"),
            QStringLiteral("此往来客商尚未录入，请先录入再审核。") },
        { "retail sale of goods that do not exist", QStringLiteral("零售单"),
            store1 + Items { { "cjmoney", "100" }, { "sfmoney", "100" }, { "subjectid", "1" } }, { L("goodsid", "999999", 1, 100) },
            QStringLiteral("此商品不存在，请重新选择商品。"),
            QStringLiteral("有些商品尚未在商品信息中录入，请先在商品信息里录入再审核。\n商品信息中没有的商品：第1行（商品标识999999）") },
        { "retail sale paid into an account that does not exist", QStringLiteral("零售单"),
            store1 + Items { { "cjmoney", "100" }, { "sfmoney", "100" }, { "subjectid", "999999" } }, { L("goodsid", "1", 1, 100) },
            QStringLiteral("此科目不存在，请重新选择科目。"), QStringLiteral("此科目尚未录入，请先录入再审核。") },
        { "retail sale from a store stored as text", QStringLiteral("零售单"),
            Items { { "chstoreid", "总店" }, { "cjmoney", "100" }, { "sfmoney", "100" }, { "subjectid", "1" } }, { L("goodsid", "1", 1, 100) },
            QStringLiteral("请输入数字。"), QStringLiteral("请录入发货仓库。") },
        { "wholesale sale to a customer stored as text", QStringLiteral("批发单"),
            store1 + Items { { "customerid", "张三" }, { "cjmoney", "100" }, { "sfmoney", "0" }, { "subjectid", "1" } }, { L("goodsid", "1", 1, 100) },
            QStringLiteral("请输入数字。"), QStringLiteral("此往来客商尚未录入，请先录入再审核。") },
        { "retail sale of goods stored as text", QStringLiteral("零售单"),
            store1 + Items { { "cjmoney", "100" }, { "sfmoney", "100" }, { "subjectid", "1" } }, { L("goodsid", "镜片", 1, 100) },
            QStringLiteral("请输入数字。"), QStringLiteral("有些商品尚未在商品信息中录入，请先在商品信息里录入再审核。\n商品信息中没有的商品：第1行（商品标识镜片）") },
        { "processed by an employee who does not exist", QStringLiteral("加工检测单"),
            Items { { "pjdid", "1" }, { "jgsid", "999999" } }, {}, QStringLiteral("此员工不存在，请重新选择员工。"),
            QStringLiteral("此员工尚未录入，请先录入再审核。") },
        { "a transfer between accounts of a total below 0", QStringLiteral("提现/存现/转帐单"), Items { { "subjectid", "1" } },
            { L("subjectid", "104", 0, -100) }, QString(), QStringLiteral("此单据记帐的借方合计与贷方合计不等，不能审核。") },
    };
    // Each case starts from the books as the previous case left them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = Books();
        // The document count before the save, used to show that a refused save stores nothing.
        const qint64 documents = One(Db, QStringLiteral("select count(*) from maincheck")).toLongLong();
        const QString saved = Save(*client, c.type, c.header, c.lines);
        qint64 id = 0;
        // The draft was stored, so Save's reply is its id.
        if (c.writer.isEmpty()) {
            id = saved.toLongLong();
            ASSERT_GT(id, 0) << saved.toStdString();
        } else {
            EXPECT_EQ(saved, c.writer);
            EXPECT_EQ(One(Db, QStringLiteral("select count(*) from maincheck")).toLongLong(), documents) << "nothing stored";
            // Store writes the same document into the set directly, without the writer, so the
            // audit below still has a document to refuse.
            id = Store(c.type, c.header, c.lines);
        }
        // Whether the writer stored it or not, the audit must refuse with the posting text. It
        // must also leave ifcheck 'false', move nothing and leave the books consistent.
        EXPECT_EQ(Audit(*client, c.type, id), c.posting);
        EXPECT_EQ(One(Db, QStringLiteral("select ifcheck from maincheck where id=?"), { id }).toString(), QStringLiteral("false"));
        EXPECT_EQ(Books(), before);
        EXPECT_EQ(Faults(), QStringList());
    }

    // A general expense paid −20 is one the books take: the account grows by
    // what comes back, the supplier is owed the rest.
    const QString expense = Save(*client, QStringLiteral("一般费用单"),
        { { QStringLiteral("customerid"), QStringLiteral("3") }, { QStringLiteral("sfmoney"), QStringLiteral("-20") },
            { QStringLiteral("subjectid"), QStringLiteral("104") } },
        { L("subjectid", QStringLiteral("103"), 0, 10) });
    // Audited, unlike the negative payments above; the books must still agree afterwards.
    EXPECT_EQ(Audit(*client, QStringLiteral("一般费用单"), expense.toLongLong()), QStringLiteral("true"));
    EXPECT_EQ(Faults(), QStringList());
}

// What no entry window sends is answered in the window's words, and a
// document that is not there is said to be missing; nothing changes.
TEST_F(BooksOverWire, InputTheWindowWouldRefuseAndMissingDocumentsAreNamed)
{
    auto client = LoggedIn();
    // Replies are compared in full, so these texts must match the server's word for word.
    const QString dateForm = QStringLiteral("日期的格式应为'xxxx-xx-xx',例如：'2000-01-01'。");
    const QString birthdayForm = QStringLiteral("生日的格式应为'xxxx-xx-xx'或'xx-xx',例如：'2000-01-01'或'01-01'。");
    const QString numberText = QStringLiteral("请输入数字。");
    const QString missing = QStringLiteral("此单据不存在。");
    // A header with store 1 and customer 2, and one line of 1 unit for 10; each case changes one
    // field of these or calls a method directly.
    const Items sale { { QStringLiteral("chstoreid"), QStringLiteral("1") }, { QStringLiteral("customerid"), QStringLiteral("2") } };
    const Items line = L("goodsid", QStringLiteral("1"), 1, 10);
    // Both lambdas capture client by reference and only run when a case runs.
    auto save = [&](const QString& type, const Items& header, const QList<Items>& lines) {
        return Save(*client, type, header, lines);
    };
    auto call = [&](const QString& method, const QStringList& args) { return client->call(method, args); };
    // Each case sends one request and expects its exact reply. The refused dates are February 30th
    // and 13-01 in the short birthday form. The missing document is id 999999 for delete, audit
    // and reversal.
    const struct {
        const char* what;
        std::function<QString()> run;
        QString reply;
    } cases[] = {
        { "an amount that is text", [&] { return save(QStringLiteral("批发单"), sale + Items { { "cjmoney", "一百" } }, { line }); }, numberText },
        { "a quantity that is text", [&] { return save(QStringLiteral("批发单"), sale, { line + Items { { "number", "1件" } } }); }, numberText },
        { "a store that is text", [&] { return save(QStringLiteral("批发单"), Items { { "chstoreid", "总店" } }, { line }); }, numberText },
        { "a date that is no date", [&] { return save(QStringLiteral("批发单"), sale + Items { { "rq", "2024-02-30" } }, { line }); }, dateForm },
        { "a birthday that is no date", [&] { return save(QStringLiteral("零售单"), sale + Items { { "khsr", "13-01" } }, { line }); },
            birthdayForm },
        { "deleting a document that is not there",
            [&] { return call(QStringLiteral("writecheckinfo"), { QStringLiteral("批发单录入"), QStringLiteral("删除"), QStringLiteral("999999"),
                                                                  QString(), QString(), QStringLiteral("false"), QStringLiteral("false") }); },
            missing },
        { "auditing a document that is not there",
            [&] { return call(QStringLiteral("shcheck"), { QStringLiteral("批发单"), QStringLiteral("999999"), QStringLiteral("审核"), QString() }); },
            missing },
        { "reversing a document that is not there",
            [&] { return call(QStringLiteral("shcheck"), { QStringLiteral("批发单"), QStringLiteral("999999"), QStringLiteral("反冲"), QString() }); },
            missing },
    };
    // One snapshot taken before all cases. Every case is compared with it, so a change made by one
    // case also fails every later case.
    const QStringList before = Books();
    const qint64 documents = One(Db, QStringLiteral("select count(*) from maincheck")).toLongLong();
    const qint64 lines = One(Db, QStringLiteral("select count(*) from detailcheck")).toLongLong();
    // The books, the document count and the line count must all stay as they were.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.run(), c.reply);
        EXPECT_EQ(Books(), before);
        EXPECT_EQ(One(Db, QStringLiteral("select count(*) from maincheck")).toLongLong(), documents);
        EXPECT_EQ(One(Db, QStringLiteral("select count(*) from detailcheck")).toLongLong(), lines);
    }
}
