// Hostile record texts over the wire: what a clerk's client could send
// besides what the windows make. Each text is refused with nothing changed,
// or what it says about posting is ignored; the books hold together after
// every one, and the documents it saved post as any other.
#include "bookinvariants.h"
#include "salesclerk.h"
#include "serverfixture.h"

#include <QSqlRecord>

namespace {

// The database every direct query and statement in this file uses.
const QString kDb = QStringLiteral("deroziv");
// The out-of-range reply. The posting and opening tests compare against it directly, while the
// case table spells the same text out.
const QString kRange = QStringLiteral("金额或数量超出范围。");

// A cash sale of one frame (goods 1, opening cost 4) at 9.5, and its line.
const QString kHead = QStringLiteral("djtype=^=零售单|^|rq=^=2024-03-01|^|chstoreid=^=1|^|customerid=^=0|^|cjmoney=^=9.5|^|"
                                     "sfmoney=^=9.5|^|subjectid=^=1");
// One frame at 9.5 with discount factor 1, so the line amount equals the header's cjmoney and
// sfmoney of 9.5.
const QString kLine = QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=9.5|^|je=^=9.5|^|zk=^=1");

// Ids the seed gives: a draft sale settled by 2 already (and a second one,
// 2, stored as reversed by an earlier save), a retail and a wholesale
// customer, a card, an ordinary subject and the frame's stock row.
constexpr int kDraft = 1;
// Customer 甲, seeded as retail. The receivable case renames it and sends balances that must not be
// stored.
constexpr int kRetail = 1;
// Customer 乙, seeded as wholesale with jf 5. Its record editor may set points but not ysmoney.
constexpr int kWholesale = 2;
// Card K1, seeded at 100. The card-balance case must leave it at 100.
constexpr int kCard = 1;
// The subject whose balances the base writer is sent. It comes from SalesShopSql, not from this
// file's seed.
constexpr int kSubject = 25;
// The storegoods row of the frame that the opening-stock cases modify.
constexpr int kStock = 1;

// One hostile call. The loop checks the reply and then either the after query or an unchanged
// Books.
struct Hostile {
    // The trace label.
    const char* what;
    // The wire method; the loop compares it to tell writebegininfo and writecheckinfo cases apart.
    const char* method;
    QStringList args;
    // The reply: a text, or "<id>" for a new row's id, "<key>" for the key.
    const char* reply;
    // What the call left, "%1" standing for the id it answered; nullptr:
    // nothing at all changed.
    const char* after = nullptr;
    // The single value the after query must return, compared as a string.
    const char* expected = nullptr;
};

// Seeds a sales shop with posted-state rows that the hostile texts try to change. Each test
// connects one client as the super user.
class HostileTextsOverWire : public ServerFixture {
protected:
    // Adds to the SalesShopSql seed two customers with points, amount spent and purchases but zero
    // balances, a card of 100, and two drafts for the modify cases.
    void beforeStart() override
    {
        QString error;
        ASSERT_TRUE(EnsureServerSetDb(&error)) << error.toStdString();
        for (const QString& sql : SalesShopSql())
            Exec(kDb, sql);
        Exec(kDb, QStringLiteral("insert into customer (id, number, name, class, jf, xfmoney, gmcs, ysmoney, yfmoney, qcysmoney) values "
                                 "(1, 'L1', '甲', '/零售客户', 5, 50, 1, 0, 0, 0), (2, 'P1', '乙', '/批发客户', 5, 50, 1, 0, 0, 0)"));
        // Card K1 opens and stands at 100. The card writer cases must leave ljmoney at 100.
        Exec(kDb, QStringLiteral("insert into card (id, number, qcmoney, ljmoney) values (1, 'K1', 100, 100)"));
        // Draft 1 stores skje 2. The modify case sends skje=50 and expects 2.0 back, so the stored
        // value and not the text decides it.
        Exec(kDb, QStringLiteral("insert into maincheck (id, djtype, rq, ifcheck, ifrollback, chstoreid, customerid, cjmoney, sfmoney, "
                                 "subjectid, skje, increase, decrease) values (1, '零售单', '2024-03-01', 'false', 'false', 1, 0, 9.5, 9.5, 1, 2, 0, 0)"));
        // Draft 1's only line. The modify case expects one line afterwards, so the line is
        // replaced, not appended.
        Exec(kDb, QStringLiteral("insert into detailcheck (id, checkid, goodsid, number, price, je, zk) values (1, 1, 1, 1, 9.5, 9.5, 1)"));
        // A draft an earlier save stored as reversed from its text.
        Exec(kDb, QStringLiteral("insert into maincheck (id, djtype, rq, ifcheck, ifrollback, chstoreid, customerid, cjmoney, sfmoney, "
                                 "subjectid, skje, increase, decrease) values (2, '零售单', '2024-03-01', 'false', 'true', 1, 0, 9.5, 9.5, 1, 0, 0, 0)"));
        // The id counters for customer and maincheck are set to 2, the highest seeded id, so a
        // writer's next id does not land on a seeded row.
        Exec(kDb, QStringLiteral("update systemset set f_value='2' where mkey='标识' and name in ('customer','maincheck')"));
        // The same for card and detailcheck, whose seeded ids stop at 1.
        Exec(kDb, QStringLiteral("update systemset set f_value='1' where mkey='标识' and name in ('card','detailcheck')"));
    }

    // After the base SetUp, a fatal failure there ends SetUp before a client is made for a server
    // that may not be running.
    void SetUp() override
    {
        // The base SetUp runs first; the client is connected only after it.
        ServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The client is kept in m_client for all calls of the test.
        m_client = Connect();
        // setparam must answer with a text starting with the database name, or every call after it
        // would test nothing.
        ASSERT_TRUE(m_client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") }).startsWith(kDb));
    }

    // The reply, or the error a refused call answers.
    QString Call(const QString& method, const QStringList& args)
    {
        // A ServerError is turned into its text, so a refusal and a normal reply compare the same
        // way in the cases.
        try {
            return m_client->call(method, args);
        } catch (const ServerError& e) {
            return e.text();
        }
    }

    // Every row of the tables a writer or posting can touch.
    static QString Books()
    {
        // Dumps every row of the listed tables, ordered by id, as table|cell|cell… lines. Any
        // insert, update or delete in them changes the text.
        QStringList out;
        Direct(kDb, [&](QSqlDatabase& d) {
            // Systemset is included, so counters and the opening flag are compared too. This is
            // why the loop restores the flag before comparing.
            for (const char* table : { "maincheck", "detailcheck", "storegoods", "subject", "subchange", "customer", "customerbl", "card",
                     "cardinout", "goods", "goodsinout", "systemset" }) {
                // Select * with the record's column count takes every column as it stands, with no
                // list to keep in step with the schema.
                QSqlQuery q = RunTestSql(d, QStringLiteral("select * from %1 order by id").arg(QLatin1String(table)));
                while (q.next()) {
                    QStringList cells { QLatin1String(table) };
                    for (int i = 0; i < q.record().count(); ++i)
                        cells << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
                    out << cells.join(QLatin1Char('|'));
                }
            }
        });
        // Rows are joined with newlines into one comparable string.
        return out.join(QLatin1Char('\n'));
    }

    // Stock = opening + moves, subjects = journal, debits = credits, one
    // id per row, a sound file.
    static QStringList Faults()
    {
        // An empty list means all five checks found nothing.
        QStringList faults;
        Direct(kDb, [&](QSqlDatabase& d) {
            // The five checks run on one direct connection and are concatenated in a fixed order.
            faults = books::StockFaults(d) + books::SubjectFaults(d) + books::BalanceFaults(d) + books::NumberingFaults(d)
                + books::IntegrityFaults(d);
        });
        return faults;
    }

    // Set in SetUp and used by Call. It is empty if the server did not start.
    std::unique_ptr<WireClient> m_client;
};

// The writecheckinfo argument list, always through the retail entry window, with the two trailing
// "false" arguments. The key sits at index 2, which "<key>" cases read back.
QStringList Save(const QString& dotype, const QString& key, const QString& head, const QString& lines)
{
    return { QStringLiteral("零售单录入"), dotype, key, head, lines, QStringLiteral("false"), QStringLiteral("false") };
}
// An add sends an empty key. The reply is the new document's id.
QStringList Add(const QString& head, const QString& lines = kLine) { return Save(QStringLiteral("添加"), QString(), head, lines); }
// A modify of draft 1, whose key is its id as a string.
QStringList ModifyDraft(const QString& head, const QString& lines = kLine)
{
    return Save(QStringLiteral("修改"), QString::number(kDraft), head, lines);
}
// A key of 0 becomes an empty argument, as base-writer adds send. Any other key is sent as its
// number.
QStringList Base(const char* wname, const QString& dotype, int key, const QString& text)
{
    // As in Save, the key is the third element, so c.args.value(2) finds it.
    return { QString::fromUtf8(wname), dotype, key ? QString::number(key) : QString(), text, QStringLiteral("false") };
}
// The opening writer's list. The key is always numeric, even 0 for adds, and pstring carries the
// figures.
QStringList Begin(const char* wname, const QString& dotype, int key, const QString& data1, const QString& pstring = QString())
{
    return { QString::fromUtf8(wname), dotype, QString::number(key), data1, pstring };
}

// The action words shared by the Base and Begin cases.
const QString kAddText = QStringLiteral("添加");
const QString kModifyText = QStringLiteral("修改");

} // namespace

// Each hostile text either leaves the books as they were or is stored without the posting state it
// claims. Every document it stored must still post and reverse.
TEST_F(HostileTextsOverWire, EachTextIsRefusedOrItsPostingStateIgnored)
{
    // Method names shared by the case table.
    const char* check = "writecheckinfo";
    const char* base = "writeBaseinfo";
    const char* begin = "writebegininfo";
    // Cases with an after query are taken but have their posted fields ignored. Those without one
    // must change nothing at all.
    const Hostile cases[] = {
        // Posting state in a new document: the writer decides it.
        { "audited in the text", check, Add(kHead + QStringLiteral("|^|ifcheck=^=true")), "<id>",
          "select ifcheck||'|'||ifrollback from maincheck where id=%1", "false|false" },
        { "reversed in the text", check, Add(kHead + QStringLiteral("|^|IFROLLBACK=^=true")), "<id>",
          "select ifcheck||'|'||ifrollback from maincheck where id=%1", "false|false" },
        { "posted amounts in the header", check,
          Add(kHead + QStringLiteral("|^|increase=^=500|^|decrease=^=7|^|skje=^=9.5|^|jfchange=^=80|^|jsrjfchange=^=3")), "<id>",
          "select increase||'|'||decrease||'|'||skje||'|'||jfchange||'|'||jsrjfchange from maincheck where id=%1", "0.0|0.0|0.0|0.0|0.0" },
        { "posted amounts in a line", check,
          Add(kHead, kLine + QStringLiteral("|^|cknumber=^=1|^|ckmoney=^=4|^|ml=^=5.5|^|rknumber=^=2|^|jsmoney=^=3|^|sfnumberhj=^=1")),
          "<id>",
          "select (total(cknumber)+total(ckmoney)+total(ml)+total(rknumber)+total(jsmoney)+total(sfnumberhj))||'|'||count(*) "
          "from detailcheck where checkid=%1",
          "0.0|1" },
        { "a note that ends its item", check, Add(kHead + QStringLiteral("|^|description=^=见|^|ifcheck=^=true")), "<id>",
          "select description||'|'||ifcheck from maincheck where id=%1", "见|false" },
        { "a draft made audited by its modify", check, ModifyDraft(kHead + QStringLiteral("|^|ifcheck=^=true|^|skje=^=50")), "<key>",
          "select ifcheck||'|'||skje||'|'||(select count(*) from detailcheck where checkid=%1) from maincheck where id=%1", "false|2.0|1" },
        { "a draft saved as reversed before, modified", check,
          Save(QStringLiteral("修改"), QStringLiteral("2"), kHead + QStringLiteral("|^|ifrollback=^=true"), kLine), "<key>",
          "select ifcheck||'|'||ifrollback from maincheck where id=%1", "false|false" },
        // Texts that were not cut where they were made.
        { "a value holding the name separator", check, Add(kHead + QStringLiteral("|^|description=^=a=^=b")), "false" },
        { "an item without its separator", check, Add(kHead + QStringLiteral("|^|ifcheck")), "false" },
        { "an empty item", check, Add(kHead + QStringLiteral("|^||^|zy=^=x")), "false" },
        { "an item without a name", check, Add(kHead + QStringLiteral("|^|=^=1")), "false" },
        { "a name that is no column", check, Add(kHead + QStringLiteral("|^|foo=^=1")), "false" },
        { "a line item without its separator", check, Add(kHead, kLine + QStringLiteral("|^|number")), "false" },
        { "a line name that is no column", check, Add(kHead, kLine + QStringLiteral("|^|khname=^=x")), "false" },
        { "a modify with a broken line", check, ModifyDraft(kHead, kLine + QStringLiteral("|^|je=^=1=^=2")), "false" },
        // Figures the books cannot hold.
        { "a line amount of 1e308", check, Add(kHead, QStringLiteral("goodsid=^=1|^|number=^=1|^|je=^=1e308")), "金额或数量超出范围。" },
        { "a line quantity of 1e14", check, Add(kHead, QStringLiteral("goodsid=^=1|^|number=^=1e14|^|je=^=1")), "金额或数量超出范围。" },
        { "a paid amount of -1e14", check, Add(kHead + QStringLiteral("|^|sfmoney=^=-1e14")), "金额或数量超出范围。" },
        { "an amount that is not a number", check, Add(kHead + QStringLiteral("|^|cjmoney=^=abc")), "请输入数字。" },
        { "an amount of infinity", check, Add(kHead + QStringLiteral("|^|cjmoney=^=inf")), "金额或数量超出范围。" },
        { "a draft modified to 1e308", check, ModifyDraft(kHead, QStringLiteral("goodsid=^=1|^|number=^=1|^|je=^=1e308")),
          "金额或数量超出范围。" },
        // The opening writer.
        { "opening stock of 1e308 units' worth", begin, Begin("期初库存商品录入", kModifyText, kStock, QString(), "1e308|40|false"),
          "金额或数量超出范围。" },
        { "opening stock of a row that is not there", begin, Begin("期初库存商品录入", kModifyText, 999999, QString(), "5|40|false"),
          "false" },
        { "opening cash of a subject that is not there", begin, Begin("现金银行期初录入", kModifyText, 999999, QString(), "5"), "false" },
        { "opening spending of a customer who is not there", begin, Begin("期初客户消费金额录入", kModifyText, 999999, QString(), "1|2"),
          "false" },
        { "opening cash of 1e14", begin, Begin("现金银行期初录入", kModifyText, 1, QString(), "1e14"), "金额或数量超出范围。" },
        { "a document through the opening writer", begin, Begin("零售单录入", kAddText, 0, kHead), "对不起，没有“零售单录入”这个录入窗口，不能保存。" },
        { "a borrowed quantity of 1e14", begin,
          Begin("期初借进商品录入", kAddText, 0, QStringLiteral("customerid=^=2|^|goodsid=^=1|^|qcjjnumber=^=1e14|^|qcjjmoney=^=1")),
          "金额或数量超出范围。" },
        // The base writer.
        { "a document through the base writer", base, Base("零售单录入", kAddText, 0, kHead), "对不起，没有“零售单录入”这个录入窗口，不能保存。" },
        { "a stock row through the base writer", base, Base("期初库存商品录入", kModifyText, kStock, QStringLiteral("kcnumber=^=5")),
          "期初数据只能在“期初库存商品录入”窗口中录入。" },
        { "a customer's receivable", base, Base("零售客户录入", kModifyText, kRetail, QStringLiteral("name=^=甲二|^|ysmoney=^=500|^|qcysmoney=^=500")),
          "<key>", "select name||'|'||ysmoney||'|'||qcysmoney from customer where id=%1", "甲二|0.0|0.0" },
        { "a new customer with balances", base,
          Base("零售客户录入", kAddText, 0, QStringLiteral("name=^=丙|^|class=^=/零售客户|^|ysmoney=^=500|^|yfmoney=^=3|^|qcjf=^=9")), "<id>",
          "select ysmoney||'|'||yfmoney||'|'||qcjf from customer where id=%1", "0.0|0.0|0.0" },
        // A wholesale customer's points, amount spent and purchases are the
        // record editor's to set; the balances stay the postings'.
        { "a wholesale customer's points", base,
          Base("批发客户录入", kModifyText, kWholesale, QStringLiteral("jf=^=80|^|xfmoney=^=9|^|gmcs=^=7|^|ysmoney=^=500")), "<key>",
          "select jf||'|'||xfmoney||'|'||gmcs||'|'||ysmoney from customer where id=%1", "80.0|9.0|7.0|0.0" },
        { "a subject's balance", base, Base("科目录入", kModifyText, kSubject, QStringLiteral("ljmoney=^=1000|^|bymoney=^=1000")), "<key>",
          "select ljmoney||'|'||bymoney from subject where id=%1", "0.0|0.0" },
        { "a new subject with a balance", base,
          Base("科目录入", kAddText, 0, QStringLiteral("name=^=测试|^|class=^=/资产类|^|qcmoney=^=0|^|ljmoney=^=999|^|bymoney=^=5")), "<id>",
          "select ljmoney||'|'||bymoney from subject where id=%1", "0.0|0.0" },
        { "a card's balance", base, Base("储值卡录入", kModifyText, kCard, QStringLiteral("ljmoney=^=1000")), "<key>",
          "select ljmoney from card where id=%1", "100" },
        { "a new card with another balance", base,
          Base("储值卡录入", kAddText, 0, QStringLiteral("number=^=K2|^|qcmoney=^=50|^|ljmoney=^=5000")), "<id>",
          "select qcmoney||'|'||ljmoney from card where id=%1", "50.0|50.0" },
        { "a retail price of 1e14", base, Base("镜架录入", kModifyText, 1, QStringLiteral("lsprice=^=1e14")), "金额或数量超出范围。" },
        { "a customer's name holding the separator", base, Base("零售客户录入", kModifyText, kRetail, QStringLiteral("name=^=a=^=b")),
          "false" },
        // Cards.
        { "a top-up of 1e308", "cardinout", { QStringLiteral("充值|K1|1e308|") }, "金额或数量超出范围。" },
        { "a charge of nan", "cardinout", { QStringLiteral("消费|K1|nan|") }, "金额或数量超出范围。" },
        { "a top-up past what the books hold", "cardinout", { QStringLiteral("充值|K1|9999999999990|") }, "金额或数量超出范围。" },
    };
    // Ids of documents the checked writer stored, later audited and one reversed.
    QStringList saved;
    // Each case runs against the state the previous ones left, so a case that changed anything
    // would also show in later checks.
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        // Books is taken before the opening flag is set, so the flag itself never appears as a
        // change.
        const QString before = Books();
        // The opening figures are written in the opening stage only (as a
        // year end leaves the set); the set trades otherwise.
        const bool opening = QString::fromUtf8(c.method) == QStringLiteral("writebegininfo");
        // The flag is set only for writebegininfo cases and put back right after the call, so
        // Books compares equal when the call wrote nothing.
        if (opening)
            Exec(kDb, QStringLiteral("update systemset set f_value='true' where mkey='期初建帐'"));
        // Refusals come back as their text through Call.
        const QString reply = Call(QString::fromUtf8(c.method), c.args);
        if (opening)
            Exec(kDb, QStringLiteral("update systemset set f_value='false' where mkey='期初建帐'"));
        const QString expected = QString::fromUtf8(c.reply);
        // "<id>" cases must answer a positive id. Its value is not known in advance.
        if (expected == QLatin1String("<id>")) {
            EXPECT_GT(reply.toLongLong(), 0) << reply.toStdString();
        } else if (expected == QLatin1String("<key>")) {
            // "<key>" cases must answer the key they were sent, the third argument.
            EXPECT_EQ(reply, c.args.value(2));
        } else {
            EXPECT_EQ(reply, expected);
        }
        if (c.after) {
            // A modify is checked under its key and an add under the id it answered, substituted
            // for %1.
            const QString id = expected == QLatin1String("<key>") ? c.args.value(2) : reply;
            EXPECT_EQ(One(kDb, QString::fromUtf8(c.after).arg(id)).toString(), QString::fromUtf8(c.expected));
            // Only documents are collected for posting. Base-writer rows with an after query are
            // checked but not posted.
            if (QString::fromUtf8(c.method) == QLatin1String("writecheckinfo"))
                saved << id;
        } else {
            // A case without an after query must leave every row of every listed table unchanged.
            EXPECT_EQ(Books(), before) << "nothing changes";
        }
        // Checked after every case, so a stored row that breaks stock, subjects or numbering is
        // caught by the case that made it.
        const QStringList faults = Faults();
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }

    // The documents saved post as any other: audited once, reversed once.
    saved.removeDuplicates();
    // Fewer than seven would mean a document case was refused or answered some other id.
    ASSERT_EQ(saved.size(), 7);
    for (const QString& id : saved) {
        SCOPED_TRACE(id.toStdString());
        // Each document is audited and must answer "true". It also has to write at least one
        // subchange row, so audit did not skip it.
        EXPECT_EQ(Call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), id, QStringLiteral("审核"), QStringLiteral("yes") }),
                  QStringLiteral("true"));
        EXPECT_GT(One(kDb, QStringLiteral("select count(*) from subchange where checkid=?"), { id }).toInt(), 0);
    }
    // Reversing the first saved document checks that a document stored from a hostile text also
    // reverses.
    EXPECT_EQ(Call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), saved.first(), QStringLiteral("反冲"), QString() }),
              QStringLiteral("true"));
    const QStringList faults = Faults();
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    // Seven cash sales of 9.5 are audited and one is reversed, so cash stands at 6 × 9.5 = 57.
    EXPECT_EQ(One(kDb, QStringLiteral("select ljmoney from subject where name='现金'")).toDouble(), 6 * 9.5);
}

// Range checks at posting: rows that never went through the writer, and a total that would pass
// the limit.
TEST_F(HostileTextsOverWire, PostingRefusesFiguresTheBooksCannotHold)
{
    // Audits one retail document by id and returns its reply or refusal text.
    const auto audit = [this](int id) {
        return Call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), QString::number(id), QStringLiteral("审核"), QStringLiteral("yes") });
    };
    // Two sales at 1e308 that came past the writer (an older file, an
    // import): neither makes the cash infinite.
    for (int id : { 50, 51 }) {
        // Inserted straight into the file with amounts of 1e308, so only the posting check can
        // stop them.
        Exec(kDb, QStringLiteral("insert into maincheck (id, djtype, rq, ifcheck, ifrollback, chstoreid, customerid, cjmoney, sfmoney, "
                                 "subjectid, skje) values (?, '零售单', '2024-03-01', 'false', 'false', 1, 0, 1e308, 1e308, 1, 0)"),
             { id });
        Exec(kDb, QStringLiteral("insert into detailcheck (id, checkid, goodsid, number, price, je, zk) values (?, ?, 1, 1, 1e308, 1e308, 1)"),
             { id, id });
    }
    const QString before = Books();
    // Both refused by the same check. Neither audit may leave a partial posting behind.
    EXPECT_EQ(audit(50), kRange);
    EXPECT_EQ(audit(51), kRange);
    // Nothing moved after either refusal, so the first refusal left no half-posted state for the
    // second to add to.
    EXPECT_EQ(Books(), before);

    // Two sales the books can each hold; the second would take the cash past
    // what they hold, so it stays a draft and nothing of it moves.
    QStringList ids;
    // Each 6e12 sale is taken by the writer. Together they make 1.2e13 in cash, which the comment
    // above says is past what the books hold.
    for (int i = 0; i < 2; ++i)
        ids << Call(QStringLiteral("writecheckinfo"),
                    Add(QStringLiteral("djtype=^=零售单|^|rq=^=2024-03-01|^|chstoreid=^=1|^|customerid=^=0|^|cjmoney=^=6e12|^|sfmoney=^=6e12|^|"
                                       "subjectid=^=1"),
                        QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=6e12|^|je=^=6e12|^|zk=^=1")));
    // Both must be stored as drafts before the audits mean anything.
    ASSERT_GT(ids.at(0).toLongLong(), 0);
    ASSERT_GT(ids.at(1).toLongLong(), 0);
    EXPECT_EQ(audit(ids.at(0).toInt()), QStringLiteral("true"));
    // The baseline after the first posting, against which the refused second one is compared.
    const QString posted = Books();
    EXPECT_EQ(audit(ids.at(1).toInt()), kRange);
    // The refused second audit changes no row, the sale's own included.
    EXPECT_EQ(Books(), posted);
    // Cash holds the first sale alone: 6e12, not 1.2e13.
    EXPECT_EQ(One(kDb, QStringLiteral("select ljmoney from subject where name='现金'")).toDouble(), 6e12);
    const QStringList faults = Faults();
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_F(HostileTextsOverWire, OpeningStockRefusedAtInfinityStaysRepairable)
{
    // Sends the opening writer a pstring for the frame's stock row. Its first two fields are
    // quantity and unit cost, as 5 at 40 giving 200 shows below.
    const auto stock = [this](const QString& pstring) {
        return Call(QStringLiteral("writebegininfo"), Begin("期初库存商品录入", kModifyText, kStock, QString(), pstring));
    };
    // Openings are set in the opening stage.
    Exec(kDb, QStringLiteral("update systemset set f_value='true' where mkey='期初建帐'"));
    // Baseline for the three refused calls.
    const QString before = Books();
    // 1e308 and nan both answer the range text.
    EXPECT_EQ(stock(QStringLiteral("1e308|40|false")), kRange);
    EXPECT_EQ(stock(QStringLiteral("nan|40|true")), kRange);
    // A non-number answers plain "false".
    EXPECT_EQ(stock(QStringLiteral("x|40|true")), QStringLiteral("false"));
    // None of the three refusals touched the row, so it can still be set.
    EXPECT_EQ(Books(), before);
    // The same row then takes a sound figure.
    EXPECT_EQ(stock(QStringLiteral("5|40|false")), QStringLiteral("true"));
    // Opening and current quantity and money all read 5 and 200 (5 × 40).
    EXPECT_EQ(One(kDb, QStringLiteral("select qckcnumber||'|'||qckcmoney||'|'||kcnumber||'|'||kcmoney from storegoods where id=?"), { kStock })
                  .toString(),
              QStringLiteral("5.0|200.0|5.0|200.0"));
    // The stock subject moved by the change (from 400,000 down to 200), and
    // the opening capital follows the opening assets.
    EXPECT_EQ(One(kDb, QStringLiteral("select qcmoney||'|'||ljmoney from subject where name='库存商品'")).toString(),
              QStringLiteral("-399800.0|-399800.0"));
    // Opening capital equals the stock subject's qcmoney, −399800, which is 200 − 400000.
    EXPECT_EQ(One(kDb, QStringLiteral("select qcmoney from subject where name='期初资本'")).toDouble(), -399800);
}
