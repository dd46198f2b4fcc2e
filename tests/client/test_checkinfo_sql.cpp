// The statements of the document browser's lists, composed from the shipped
// definitions and run against real rows: each list with the super user and
// with restricted users, the type filter, the reversal filter and the sorts.
#include "clientfixture.h"

#include "browser/checkinfosql.h"
#include "schema.h"
#include "shell/metadata.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace CheckinfoSql;

namespace {

// One maincheck row as inserted. The flags are stored as the texts 'true' and 'false', and a store
// id of 0 matches none of the stores 1 to 3.
struct Doc {
    int id;
    const char* djtype;
    const char* rq;
    const char* ifcheck;
    const char* ifrollback;
    int chstore;
    int jhstore;
    const char* number;
};

// Stores 1 总店, 2 东门店, 3 O'Neil店. Documents carry a store or not.
const Doc kDocs[] = {
    { 1, "零售单", "2024-03-01", "false", "false", 1, 0, "LS-003" },
    { 2, "批发单", "2024-03-02", "false", "false", 2, 0, "PF-001" },
    { 3, "进货单", "2024-03-03", "false", "false", 0, 3, "JH-002" },
    { 4, "收款单", "2024-03-04", "false", "false", 0, 0, "SK-001" },
    { 5, "进货订单", "2024-03-01", "false", "false", 0, 1, "DD-001" },
    { 6, "零售单模板", "2024-03-01", "false", "false", 1, 0, "MB-001" },
    { 7, "零售单", "2024-02-10", "true", "false", 1, 0, "LS-001" },
    { 8, "批发单", "2024-02-11", "true", "true", 2, 0, "PF-000" },
    { 9, "进货单", "2024-02-12", "true", "false", 0, 2, "JH-001" },
    { 10, "零售单", "2024-01-05", "true", "false", 1, 0, "LS-000" },
    { 11, "销售订单", "2024-02-15", "true", "false", 1, 0, "XD-001" },
    { 12, "零售订单", "2024-02-16", "true", "false", 1, 0, "LD-001" },
    { 13, "进货订单", "2024-02-17", "true", "false", 0, 1, "JD-001" },
    { 14, "销售订单", "2024-02-18", "false", "false", 1, 0, "XD-002" },
    { 15, "零售订单", "2024-02-19", "false", "false", 1, 0, "LD-002" },
    { 16, "调拨单", "2024-03-05", "false", "false", 1, 2, "DB-001" },
};

class CheckinfoSqlTest : public ClientFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ClientFixture::SetUp());
        // Each test builds its own business database from the schema, so the rows inserted below
        // are all the documents the statements see.
        const QString file = m_dir.filePath(QStringLiteral("business.db"));
        QString error;
        ASSERT_TRUE(BuildDatabaseFile(QStringLiteral("business"), file, &error)) << error.toStdString();
        // The connection is named so that TearDown can remove it.
        m_db = OpenDatabaseFile(file, QStringLiteral("checkinfo-sql"), &error);
        ASSERT_TRUE(m_db.isOpen()) << error.toStdString();
        Exec("delete from maincheck");
        Exec("delete from store");
        // The quote in O'Neil is doubled inside the literal; Scope has to find this store by its
        // plain name.
        Exec("insert into store (id, name) values (1, '总店'), (2, '东门店'), (3, 'O''Neil店')");
        Exec("insert into customer (id, name) values (1, '明光镜架厂'), (2, '蓝天眼镜')");
        Exec("insert into employee (id, name) values (1, '王芳')");
        // customerid alternates with the id: odd ids get 2 and even ids get 1. ddbh is DD followed
        // by 100-id, so ordering by ddbh runs against the ids, with 9 giving DD91 and 7 giving
        // DD93.
        for (const Doc& d : kDocs) {
            QSqlQuery q(m_db);
            q.prepare(QStringLiteral("insert into maincheck (id,djtype,rq,ifcheck,ifrollback,chstoreid,jhstoreid,number,customerid,agentid,"
                                     "runner,ddbh) values (?,?,?,?,?,?,?,?,?,1,'王芳',?)"));
            for (const QVariant& v : QVariantList { d.id, QString::fromUtf8(d.djtype), QLatin1String(d.rq), QLatin1String(d.ifcheck),
                                                   QLatin1String(d.ifrollback), d.chstore, d.jhstore, QLatin1String(d.number),
                                                   d.id % 2 + 1, QStringLiteral("DD%1").arg(100 - d.id) })
                q.addBindValue(v);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        // A document whose store columns were never filled carries no store.
        Exec("insert into maincheck (id,djtype,rq,ifcheck,ifrollback,number) values (17,'付款单','2024-03-06','false','false','FK-001')");
    }
    void TearDown() override
    {
        // The handle is released before removeDatabase, which otherwise finds the connection still
        // in use.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("checkinfo-sql"));
        ClientFixture::TearDown();
    }
    // An ASSERT here ends only this helper, not the test, but the failure is still recorded.
    void Exec(const char* sql)
    {
        QSqlQuery q(m_db);
        ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql << q.lastError().text().toStdString();
    }

    // The operator's scope as the window reads it, from a userinfo row.
    OperatorScope Scope(const QString& stores, const QString& sell)
    {
        OperatorScope scope;
        scope.restricted = true;
        scope.sell = sell;
        // With an empty store list storeListed stays false, so no store filter applies and sell is
        // the only restriction.
        scope.storeListed = !stores.isEmpty();
        if (scope.storeListed) {
            // Names are resolved through StoreIdsSql, whose rows give the id first and the name
            // second. Names with no store are dropped and the rest keep the order of the list, so
            // 总店|西门店 gives only id 1.
            const QStringList names = stores.split(QLatin1Char('|'));
            QSqlQuery q(m_db);
            EXPECT_TRUE(q.exec(StoreIdsSql(names)));
            QHash<QString, qint64> ids;
            while (q.next())
                ids.insert(q.value(1).toString(), q.value(0).toLongLong());
            for (const QString& n : names)
                if (ids.contains(n))
                    scope.storeIds.append(ids.value(n));
        }
        return scope;
    }

    // The definitions come from the settings database ::data->Dbsetdata and the rows from m_db.
    // The dates span February, and a stored order is taken only for scoped modes and only from the
    // first sort row.
    Inputs For(const QString& mode)
    {
        QSqlDatabase local = ::data->Dbsetdata;
        Inputs in;
        in.mode = mode;
        in.startDate = QStringLiteral("2024-02-01");
        in.endDate = QStringLiteral("2024-02-29");
        const QString rname = DefinitionName(mode);
        in.results = FormMetadata::Readset(local, rname, QStringLiteral("查询结果"));
        in.tables = FormMetadata::Readset(local, rname, QStringLiteral("查询表名"));
        const QList<ReadsetRow> order = FormMetadata::Readset(local, rname, QStringLiteral("排序"));
        if (IsScoped(mode) && !order.isEmpty())
            in.storedOrder = order.first().qstring;
        return in;
    }

    // The ids the statement lists, in its order.
    QList<int> Ids(const QString& sql)
    {
        QSqlQuery q(m_db);
        // A failing statement records a failure and lists no ids.
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << " : " << q.lastError().text().toStdString();
        QList<int> ids;
        while (q.next())
            ids.append(q.value(0).toInt());
        return ids;
    }

    QSqlDatabase m_db;
};

struct Case {
    const char* name;
    const char* mode;
    // A null stores leaves the default scope of Inputs; an empty text makes a restricted user with
    // no store list.
    const char* stores;   // nullptr: the super user
    const char* sell;
    const char* kind;
    bool showReversed;
    QList<int> ids;
};

TEST_F(CheckinfoSqlTest, EachListWithItsScope)
{
    // Drafts ignore the February range: ids 1 to 4, 16 and 17 are dated in March and come in date
    // order. The storeless 4 and 17 pass every store list. Document 3 needs O'Neil店, since only
    // its receiving store is set. Names that no store carries, the quoted one included, resolve to
    // no id and leave only the storeless documents. History keeps the audited documents of
    // February, 7 to 9. Of these, 8 is reversed, and store 2 catches 8 by its shipping store and 9
    // by its receiving store.
    const Case cases[] = {
        // Drafts, ordered by date (the shipped order).
        { "drafts, super user", "业务草稿", nullptr, "", "", true, { 1, 2, 3, 4, 16, 17 } },
        { "drafts, stores 总店 and 东门店", "业务草稿", "总店|东门店", "", "", true, { 1, 2, 4, 16, 17 } },
        { "drafts, a store no one has", "业务草稿", "总店|西门店", "", "", true, { 1, 4, 16, 17 } },
        { "drafts, only stores no one has", "业务草稿", "西门店", "", "", true, { 4, 17 } },
        { "drafts, a store name with a quote", "业务草稿", "O'Neil店", "", "", true, { 3, 4, 17 } },
        { "drafts, quote that would widen", "业务草稿", "x' or '1'='1", "", "", true, { 4, 17 } },
        { "drafts, retail only", "业务草稿", "", "零售", "", true, { 1, 3, 4, 16, 17 } },
        { "drafts, wholesale only", "业务草稿", "", "批发", "", true, { 2, 3, 4, 16, 17 } },
        { "drafts, one type", "业务草稿", nullptr, "", "进货单", true, { 3 } },
        { "drafts, a type with a quote", "业务草稿", nullptr, "", "进货单' or 'a'='a", true, {} },
        // History of February.
        { "history, super user", "经营历程", nullptr, "", "", true, { 7, 8, 9 } },
        { "history without reversed", "经营历程", nullptr, "", "", false, { 7, 9 } },
        { "history, store 东门店", "经营历程", "东门店", "", "", true, { 8, 9 } },
        { "history, retail only", "经营历程", "", "零售", "", true, { 7, 9 } },
        { "history, one type", "经营历程", nullptr, "", "零售单", true, { 7 } },
        // Templates and orders take no operator scope.
        { "templates", "业务模板", "西门店", "批发", "", true, { 6 } },
        { "open purchase orders", "未处理进货订单", "西门店", "", "", true, { 5 } },
        { "open sales orders", "未处理销售订单", "西门店", "零售", "", true, { 14 } },
        { "open retail orders", "未处理零售订单", "西门店", "批发", "", true, { 15 } },
        { "executed purchase orders", "已处理进货订单", nullptr, "", "", true, { 13 } },
        { "executed sales orders", "已处理销售订单", nullptr, "", "", true, { 11, 12 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Inputs in = For(QString::fromUtf8(c.mode));
        // Without stores the case keeps the default scope of Inputs, which stands for the super
        // user.
        if (c.stores)
            in.scope = Scope(QString::fromUtf8(c.stores), QString::fromUtf8(c.sell));
        in.kindFilter = QString::fromUtf8(c.kind);
        in.showReversed = c.showReversed;
        const Statement st = Compose(in);
        EXPECT_EQ(Ids(st.sql), c.ids) << st.sql.toStdString();
        // Only the lists of executed orders carry a base query, and OrderQuery extends that base.
        EXPECT_EQ(st.baseQuery.isEmpty(), !IsDoneOrders(in.mode));
    }
}

TEST_F(CheckinfoSqlTest, SortsAndTheOrderQuery)
{
    Inputs in = For(kDrafts);
    // Numbers sort as text: DB-001, FK-001, JH-002, LS-003, PF-001, SK-001 give 16, 17, 3, 1, 2,
    // 4.
    const QList<std::pair<QString, QList<int>>> sorts {
        { QStringLiteral("order by maincheck.id"), { 1, 2, 3, 4, 16, 17 } },
        { QStringLiteral("order by maincheck.number"), { 16, 17, 3, 1, 2, 4 } },
    };
    for (const auto& [order, ids] : sorts) {
        in.storedOrder = order;
        EXPECT_EQ(Ids(Compose(in).sql), ids) << order.toStdString();
    }
    Inputs history = For(kHistory);
    history.storedOrder = QStringLiteral("order by maincheck.ddbh");
    // Ordering by ddbh reverses the ids: DD91 for 9 comes before DD93 for 7.
    EXPECT_EQ(Ids(Compose(history).sql), (QList<int> { 9, 8, 7 }));
    // No stored order: no order clause.
    history.storedOrder.clear();
    EXPECT_FALSE(Compose(history).sql.contains(QStringLiteral("order by")));

    Inputs done = For(kDoneSalesOrders);
    const Statement st = Compose(done);
    // Customer 2 is 蓝天眼镜 and goes to the odd ids, so only 11 matches. The two conditions of the
    // next query are joined so that both must hold, which is true only for 12. An empty list keeps
    // both executed orders.
    EXPECT_EQ(Ids(OrderQuery(st.baseQuery, { QStringLiteral("customer.name like '%蓝天%'") })), (QList<int> { 11 }));
    EXPECT_EQ(Ids(OrderQuery(st.baseQuery, { QStringLiteral("maincheck.number like '%LD%'"), QStringLiteral("customer.name like '%明光%'") })),
              (QList<int> { 12 }));
    EXPECT_EQ(Ids(OrderQuery(st.baseQuery, {})), (QList<int> { 11, 12 }));
}

TEST_F(CheckinfoSqlTest, UnknownListAndSelectRules)
{
    Inputs in = For(QStringLiteral("全部单据"));
    // A mode with no definition composes an empty statement.
    EXPECT_TRUE(Compose(in).sql.isEmpty());
    ReadsetRow three, two;
    three.ifr = two.ifr = QStringLiteral("true");
    three.efname = QStringLiteral("maincheck.zy,摘要,text");
    two.efname = QStringLiteral("maincheck.zy,maincheck.description");
    // A three-part efname contributes its first part and a two-part one is kept whole, so the
    // select list gets three fields.
    EXPECT_EQ(SelectList({ three, two }), QStringLiteral("select maincheck.zy,maincheck.zy,maincheck.description"));
    // Every shipped definition follows the layout: hidden id first, no comma.
    for (const QString& mode : Modes()) {
        const QList<ReadsetRow> rows = FormMetadata::Readset(::data->Dbsetdata, DefinitionName(mode), QStringLiteral("查询结果"));
        ASSERT_FALSE(rows.isEmpty()) << mode.toStdString();
        EXPECT_EQ(rows.first().efname, QStringLiteral("maincheck.id"));
        EXPECT_LE(rows.first().ord, 0);
        for (const ReadsetRow& r : rows)
            EXPECT_FALSE(r.efname.contains(QLatin1Char(','))) << r.efname.toStdString();
    }
    // The quote in the user name is doubled.
    EXPECT_EQ(UserSql(QStringLiteral("O'Neil")), QStringLiteral("select * from userinfo where name='O''Neil'"));
}

} // namespace
