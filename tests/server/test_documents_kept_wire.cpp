// What the documents stand on, kept through a real server: goods that a
// document or draft names are not deleted, and a document without a date
// is neither stored nor audited.
#include "bookinvariants.h"
#include "documentwirefixture.h"

namespace {

const QString Db = QStringLiteral("deroziv");

class DocumentsKeptOverWire : public DocumentWireFixture {
protected:
    // Store 1 with 10 of goods 1 (a frame at 30) and nothing of goods 2-4;
    // a service item 5; the counterparts; a month open from 2024-01-01.
    void beforeStart() override
    {
        QString error;
        ASSERT_TRUE(EnsureServerSetDb(&error)) << error.toStdString();
        PastOpeningStage(Db);
        for (int g = 1; g <= 4; ++g)
            Exec(Db, QStringLiteral("insert into goods (id, number, name, class, jhprice) values (?, ?, ?, '/镜架', 30)"),
                 { g, QStringLiteral("G%1").arg(g), QStringLiteral("镜架%1").arg(g) });
        Exec(Db, QStringLiteral("insert into goods (id, number, name, class) values (5, 'S5', '验光', '/服务项目')"));
        Exec(Db, QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) values "
                                "(1, 1, 1, 10, 300, 10, 300), (2, 1, 2, 0, 0, 0, 0), (3, 1, 3, 0, 0, 0, 0), (4, 1, 4, 0, 0, 0, 0)"));
        SeedCounterparts(Db);
        Exec(Db, QStringLiteral("update systemset set f_value='10' where mkey='标识' and name in ('goods','storegoods')"));
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentWireFixture::SetUp());
        m_client = LoggedIn();
    }
    QString Audit(const QString& type, const QString& id)
    {
        return m_client->call(QStringLiteral("shcheck"), { type, id, QStringLiteral("审核"), QStringLiteral("yes") });
    }
    QString Delete(const QString& wname, int id)
    {
        return m_client->call(QStringLiteral("writeBaseinfo"), { wname, QStringLiteral("删除"), QString::number(id), QString(), QString() });
    }
    static qint64 Count(const QString& sql) { return One(Db, sql).toLongLong(); }
    // Everything posting moves.
    static QStringList Books()
    {
        QStringList out;
        Direct(Db, [&](QSqlDatabase& d) {
            out += books::Rows(d, QStringLiteral("select 'stock ' || id || ' ' || kcnumber || ' ' || kcmoney from storegoods order by id"));
            out += books::Rows(d, QStringLiteral("select 'subject ' || id || ' ' || ljmoney from subject order by id"));
            out += books::Rows(d, QStringLiteral("select 'customer ' || id || ' ' || ifnull(ysmoney,0) || ' ' || ifnull(yfmoney,0) from customer order by id"));
            out += books::Rows(d, QStringLiteral("select 'journal ' || count(*) from subchange"));
        });
        return out;
    }

    std::unique_ptr<WireClient> m_client;
};

} // namespace

// A frame bought and sold (stock 0), a frame in a draft only and a service
// sold stay, with the message; a frame no document names goes.
TEST_F(DocumentsKeptOverWire, GoodsNamedByADocumentOrDraftAreNotDeleted)
{
    const QString bought = Save(*m_client, QStringLiteral("进货单"), { { "jhstoreid", "1" }, { "customerid", "3" }, { "cjmoney", "60" }, { "sfmoney", "0" } },
                                { { { "goodsid", "2" }, { "number", "2" }, { "price", "30" }, { "je", "60" } } });
    ASSERT_EQ(Audit(QStringLiteral("进货单"), bought), QStringLiteral("true"));
    const QString sold = Save(*m_client, QStringLiteral("零售单"),
                              { { "chstoreid", "1" }, { "customerid", "0" }, { "subjectid", "0" }, { "cjmoney", "215" }, { "sfmoney", "215" } },
                              { { { "goodsid", "2" }, { "number", "2" }, { "price", "95" }, { "je", "190" }, { "zk", "1" } },
                                { { "goodsid", "5" }, { "number", "1" }, { "price", "25" }, { "je", "25" }, { "zk", "1" } } });
    ASSERT_EQ(Audit(QStringLiteral("零售单"), sold), QStringLiteral("true"));
    const QString draft = Save(*m_client, QStringLiteral("报溢单"), { { "jhstoreid", "1" } },
                               { { { "goodsid", "3" }, { "number", "1" }, { "price", "30" }, { "je", "30" } } });
    ASSERT_GT(draft.toLongLong(), 0) << draft.toStdString();
    ASSERT_EQ(One(Db, QStringLiteral("select kcnumber from storegoods where goodsid=2")).toDouble(), 0);

    const QString refusal = QStringLiteral("此商品已有单据或业务草稿，不允许删除。");
    const struct {
        const char* what;
        const char* wname;
        int goods;
        QString reply;
    } cases[] = {
        { "bought and sold, stock 0", "镜架录入", 2, refusal },
        { "in a draft only", "镜架录入", 3, refusal },
        { "a service sold", "服务项目录入", 5, refusal },
        { "named by nothing", "镜架录入", 4, QStringLiteral("true") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Delete(QString::fromUtf8(c.wname), c.goods), c.reply);
        const bool kept = c.reply == refusal;
        EXPECT_EQ(Count(QStringLiteral("select count(*) from goods where id=%1").arg(c.goods)), kept ? 1 : 0);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from storegoods where goodsid=%1").arg(c.goods)), kept && c.goods != 5 ? 1 : 0);
    }
    // The sales still add up to their documents.
    EXPECT_EQ(One(Db, QStringLiteral("select total(l.je) from detailcheck l join goods g on g.id=l.goodsid where l.checkid=%1").arg(sold)).toDouble(), 215);
}

// 零售单 and 批发单 sent without a date (the window set not to ask for it)
// take the business date of the session and are booked in its month; one
// stored without a date (by an older writer) is not audited, and nothing
// moves.
TEST_F(DocumentsKeptOverWire, ADocumentWithoutADateIsNeitherStoredNorAuditedUndated)
{
    const QList<QPair<QString, QString>> sales {
        { QStringLiteral("零售单"), QStringLiteral("chstoreid=^=1|^|customerid=^=1|^|subjectid=^=0|^|cjmoney=^=150|^|sfmoney=^=0") },
        { QStringLiteral("批发单"), QStringLiteral("chstoreid=^=1|^|customerid=^=2|^|subjectid=^=0|^|cjmoney=^=150|^|sfmoney=^=0") },
    };
    const QString lines = QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=150|^|je=^=150|^|zk=^=1");
    for (const auto& [type, header] : sales) {
        SCOPED_TRACE(type.toStdString());
        for (const QString& date : { QStringLiteral("|^|rq=^="), QString() }) {
            const QString id = m_client->call(QStringLiteral("writecheckinfo"),
                { type + QStringLiteral("录入"), QStringLiteral("添加"), QString(),
                  QStringLiteral("djtype=^=") + type + QStringLiteral("|^|ifcheck=^=false|^|ifrollback=^=false|^|") + header + date, lines,
                  QStringLiteral("true"), QStringLiteral("false") });
            ASSERT_GT(id.toLongLong(), 0) << id.toStdString();
            EXPECT_EQ(One(Db, QStringLiteral("select rq from maincheck where id=?"), { id }).toString(), QStringLiteral("2024-03-01"));
            EXPECT_EQ(Audit(type, id), QStringLiteral("true"));
        }
    }
    EXPECT_EQ(One(Db, QStringLiteral("select kcnumber from storegoods where id=1")).toDouble(), 6);

    // Stored undated as a writer that did not refuse it would have.
    const QStringList before = Books();
    for (const auto& [type, header] : sales) {
        SCOPED_TRACE(type.toStdString());
        const qint64 id = Store(type, { { "chstoreid", "1" }, { "customerid", type == QStringLiteral("批发单") ? "2" : "1" },
                                        { "cjmoney", "300" }, { "sfmoney", "0" } },
                                { { { "goodsid", "1" }, { "number", "2" }, { "price", "150" }, { "je", "300" }, { "zk", "1" } } });
        for (const char* undated : { "", "2024-3-1" }) {
            Exec(Db, QStringLiteral("update maincheck set rq=? where id=?"), { QString::fromUtf8(undated), id });
            EXPECT_EQ(Audit(type, QString::number(id)), QStringLiteral("本单据没有有效的日期，不能进行审核，请录入单据的日期后再审核。")) << undated;
            EXPECT_EQ(One(Db, QStringLiteral("select ifcheck from maincheck where id=?"), { id }).toString(), QStringLiteral("false"));
        }
    }
    EXPECT_EQ(Books(), before);
    Direct(Db, [&](QSqlDatabase& d) { EXPECT_EQ(books::SubjectFaults(d) + books::BalanceFaults(d), QStringList()); });
}
