// The record picker's SQL and grid, without a window: the list query of
// each kind of chooser, the customer scope that no typed text or opener
// condition can widen, the pick, the grid cells and the statements of the
// picker's actions.
#include "pickers/choosesql.h"
#include "pickers/queryconditions.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// Base input of the goods chooser: five plain columns, with no condition, node or store.
ChooseListInput Goods()
{
    ChooseListInput in;
    in.mode = QStringLiteral("商品选择");
    in.selectExpressions = { QStringLiteral("id"), QStringLiteral("ifc"), QStringLiteral("number"), QStringLiteral("name"),
                             QStringLiteral("xzcs") };
    in.tableName = QStringLiteral("goods");
    return in;
}

// Customer chooser; scope lists customer classes separated by '|' and is empty by default.
ChooseListInput Customers(const QString& scope = {})
{
    ChooseListInput in;
    in.mode = QStringLiteral("零售客户选择");
    in.selectExpressions = { QStringLiteral("id"), QStringLiteral("number"), QStringLiteral("name"), QStringLiteral("class") };
    in.tableName = QStringLiteral("customer");
    in.customerScope = scope;
    return in;
}

struct ListCase {
    const char* what;
    ChooseListInput in;
    const char* sql;
    bool fillNow;
};

TEST(ChooseList, QueryOfEachKindOfChooser)
{
    // Takes the input by value, applies the change and returns the copy, so each case starts from
    // a fresh input.
    auto with = [](ChooseListInput in, auto change) {
        change(in);
        return in;
    };
    // Goods list nothing until a node or a condition comes. A condition is bracketed and ordered
    // by name, or by xzcs and then name. A store id turns the select into qualified goods columns
    // with storegoods.kcnumber just before xzcs. A left join keeps goods that have no stock row,
    // and hiding zero stock makes it an inner join with kcnumber<>0. Store 0 and the 查询选择 style
    // add no stock column. A store id that is no number is quoted whole, so its parentheses stay
    // inside the literal.
    const ListCase cases[] = {
        { "goods wait for a node or a condition", Goods(), "select id,ifc,number,name,xzcs from goods", false },
        { "goods with a condition, ordered by name",
          with(Goods(), [](auto& i) { i.extraCondition = QStringLiteral("goods.id=7"); }),
          "select id,ifc,number,name,xzcs from goods where (goods.id=7) order by name", true },
        { "pick-count order",
          with(Goods(), [](auto& i) { i.extraCondition = QStringLiteral("goods.id=7"); i.pickCountOrder = true; }),
          "select id,ifc,number,name,xzcs from goods where (goods.id=7) order by xzcs,name", true },
        { "stock of a store, zero stock listed",
          with(Goods(), [](auto& i) { i.stockStoreId = QStringLiteral("3"); }),
          "select goods.id,goods.ifc,goods.number,goods.name,storegoods.kcnumber,goods.xzcs from goods left join storegoods on "
          "(goods.id=storegoods.goodsid and storegoods.storeid=3)",
          false },
        { "stock of a store, zero stock hidden",
          with(Goods(), [](auto& i) { i.stockStoreId = QStringLiteral("3"); i.zeroStockHidden = true; }),
          "select goods.id,goods.ifc,goods.number,goods.name,storegoods.kcnumber,goods.xzcs from goods,storegoods where "
          "goods.id=storegoods.goodsid and storegoods.kcnumber<>0 and storegoods.storeid=3",
          false },
        { "stock after the shipped columns, the pick counter last",
          with(Goods(), [](auto& i) {
              i.stockStoreId = QStringLiteral("3");
              // The stock column goes after lsprice, the last shipped column before the pick
              // counter.
              i.selectExpressions = { QStringLiteral("id"), QStringLiteral("ifc"), QStringLiteral("number"), QStringLiteral("name"),
                                      QStringLiteral("unit"), QStringLiteral("lsprice"), QStringLiteral("xzcs") };
              i.selectCaptions = { QString(), QStringLiteral("选否"), QStringLiteral("商品编号"), QStringLiteral("商品全名"),
                                   QStringLiteral("单位"), QStringLiteral("零售价"), QStringLiteral("选择次数") };
          }),
          "select goods.id,goods.ifc,goods.number,goods.name,goods.unit,goods.lsprice,storegoods.kcnumber,goods.xzcs from goods "
          "left join storegoods on (goods.id=storegoods.goodsid and storegoods.storeid=3)",
          false },
        { "store 0 means no stock column",
          with(Goods(), [](auto& i) { i.stockStoreId = QStringLiteral("0"); }), "select id,ifc,number,name,xzcs from goods", false },
        { "single goods pick has no stock column",
          with(Goods(), [](auto& i) { i.stockStoreId = QStringLiteral("3"); i.pickStyle = QStringLiteral("查询选择"); }),
          "select id,ifc,number,name,xzcs from goods", false },
        { "a store id that is no number stays a literal",
          with(Goods(), [](auto& i) { i.stockStoreId = QStringLiteral("1) or (1=1"); }),
          "select goods.id,goods.ifc,goods.number,goods.name,storegoods.kcnumber,goods.xzcs from goods left join storegoods on "
          "(goods.id=storegoods.goodsid and storegoods.storeid='1) or (1=1')",
          false },
        { "customers in scope, the opener's or-condition bracketed",
          with(Customers(QStringLiteral("/零售客户/A|/批发客户")), [](auto& i) { i.extraCondition = QStringLiteral("id=1 or id=2"); }),
          "select id,number,name,class from customer where ((customer.class='/零售客户/A' or substr(customer.class,1,8)='/零售客户/A/') or (customer.class='/批发客户' or substr(customer.class,1,6)='/批发客户/')) and (id=1 or id=2) order by number,name",
          true },
        { "an itemindex condition neither filters nor fills",
          with(Customers(), [](auto& i) { i.extraCondition = QStringLiteral("itemindex=2"); }),
          "select id,number,name,class from customer", false },
        { "three-part select expressions select their first part",
          with(Customers(), [](auto& i) { i.selectExpressions = { QStringLiteral("id"), QStringLiteral("name,customerid,id") }; }),
          "select id,name from customer order by number,name", false },
    };
    for (const ListCase& c : cases) {
        // Each scope piece matches its class exactly, or as a prefix followed by '/'. '/零售客户/A/'
        // has 8 characters, hence substr(customer.class,1,8), and '/批发客户/' has 6. The opener's
        // or-condition is bracketed behind the scope. An itemindex condition adds nothing and
        // leaves the list unfilled. A three-part expression selects only its first part.
        const ChooseListSql out = ComposeChooseList(c.in);
        EXPECT_EQ(out.sql, QString::fromUtf8(c.sql)) << c.what;
        EXPECT_EQ(out.fillNow, c.fillNow) << c.what;
    }
}

TEST(ChooseList, FixedListsAndOrders)
{
    ChooseListInput in;
    in.selectExpressions = { QStringLiteral("id"), QStringLiteral("number") };
    struct Case {
        const char* mode;
        const char* table;
        const char* param;
        const char* sql;
    };
    // Fixed lists carry a condition and an order per mode. The receivable and payable lists take
    // chooseParam as the customer id, here 12, and list only audited, unreversed documents whose
    // cjmoney exceeds skje.
    const Case cases[] = {
        { "应收单据选择", "maincheck", "12",
          "select id,number from maincheck where (customerid=12 and (djtype='批发单' or djtype='零售单' or "
          "djtype='借转销售单') and ifcheck='true' and ifrollback='false' and cjmoney>skje) order by rq,id" },
        { "应付单据选择", "maincheck", "12",
          "select id,number from maincheck where (customerid=12 and (djtype='进货单' or djtype='借进转进货单') and "
          "ifcheck='true' and ifrollback='false' and cjmoney>skje) order by rq,id" },
        { "配镜单据选择", "maincheck", "", "select id,number from maincheck where (djtype='零售单' and ifcheck='false') order by rq,id" },
        { "颜色选择", "systemparam", "", "select id,number from systemparam order by id" },
        { "操作员选择", "userinfo", "", "select id,number from userinfo order by number,id" },
        { "短信选择", "note", "", "select id,number from note order by number" },
        { "分店仓库选择", "store", "", "select id,number from store order by number,name" },
        { "相同客户选择", "customer", "", "select id,number from customer" },
    };
    // One input is reused across cases; each case sets mode, table and param, the only fields that
    // vary here.
    for (const Case& c : cases) {
        in.mode = QString::fromUtf8(c.mode);
        in.tableName = QString::fromUtf8(c.table);
        in.chooseParam = QString::fromUtf8(c.param);
        EXPECT_EQ(ComposeChooseList(in).sql, QString::fromUtf8(c.sql)) << c.mode;
    }
}

TEST(ChooseList, TreeFilterAndQueryKeepTheBaseAndTheirOrders)
{
    const QString base = QStringLiteral("select id,ifc,number,name,xzcs from goods");
    // The node text is compared with class as a whole; with the pick-count order xzcs comes before
    // the mode's own order.
    EXPECT_EQ(ChooseTreeFilterSql(base, QStringLiteral("/镜片/A"), QStringLiteral("商品选择"), false),
              base + QStringLiteral(" where (class='/镜片/A') order by number,name"));
    EXPECT_EQ(ChooseTreeFilterSql(base, QStringLiteral("/镜片/A"), QStringLiteral("商品选择"), true),
              base + QStringLiteral(" where (class='/镜片/A') order by xzcs,number,name"));
    // The quote in the node text is doubled, and the note chooser orders by number alone.
    EXPECT_EQ(ChooseTreeFilterSql(QStringLiteral("select id from note"), QStringLiteral("/生日'祝福"), QStringLiteral("短信选择"), false),
              QStringLiteral("select id from note where (class='/生日''祝福') order by number"));

    const QStringList two = { QStringLiteral("goods.name like '%a%'"), QStringLiteral("goods.ghs like '%b%'") };
    // Each typed condition is bracketed and joined with and; with no conditions, only the order is
    // added.
    EXPECT_EQ(ChooseQuerySql(base, two, QStringLiteral("商品选择")),
              base + QStringLiteral(" where (goods.name like '%a%') and (goods.ghs like '%b%') order by number,name"));
    EXPECT_EQ(ChooseQuerySql(base, {}, QStringLiteral("商品选择")), base + QStringLiteral(" order by number,name"));
    // Each mode maps to the query dialog it opens; 员工选择 has none and gets an empty text.
    EXPECT_EQ(ChooseQueryDialogMode(QStringLiteral("供货商选择")), QStringLiteral("客商查询"));
    EXPECT_EQ(ChooseQueryDialogMode(QStringLiteral("事务模板选择")), QStringLiteral("事务模板查询"));
    EXPECT_TRUE(ChooseQueryDialogMode(QStringLiteral("员工选择")).isEmpty());
}

// A restricted operator's list runs against real rows: whatever is typed
// into the query dialog, given by the opener or stands in a node's text, no
// customer outside the scope comes back.
class ScopeRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own in-memory SQLite connection under a unique name, and TearDown
        // removes it.
        m_name = QUuid::createUuid().toString();
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(m_db.open());
        Exec("create table customer (id INTEGER, number TEXT, name TEXT, spelling TEXT, class TEXT, jf REAL, xfmoney REAL, "
             "bp TEXT, hykh TEXT, lxphone TEXT, txaddress TEXT, pjrq TEXT)");
        // Under the scope /零售客户/A|/批发客户 only 1 and 3 belong: /零售客户/B is a sibling class and /供货商
        // another kind.
        Exec("insert into customer (id, number, name, spelling, class, jf) values "
             "(1, 'K1', '张三', 'ZS', '/零售客户/A', 10), (2, 'K2', '李四', 'Ls', '/零售客户/B', 20), "
             "(3, 'K3', '王五', 'WW', '/批发客户', 30), (4, 'K4', '赵六', 'ZL', '/供货商', 40)");
    }
    void TearDown() override
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    void Exec(const char* sql)
    {
        QSqlQuery q(m_db);
        ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << q.lastError().text().toStdString();
    }
    // The ids a select returns; -1 alone when it fails.
    QList<int> Ids(const QString& sql)
    {
        QSqlQuery q(m_db);
        // { -1 } tells a failed select apart from one that returns nothing.
        if (!q.exec(sql))
            return { -1 };
        QList<int> ids;
        while (q.next())
            ids.append(q.value(0).toInt());
        return ids;
    }

    QSqlDatabase m_db;
    QString m_name;
};

TEST_F(ScopeRows, TypedFiltersStayInsideTheOperatorsScope)
{
    const ChooseListSql list = ComposeChooseList(Customers(QStringLiteral("/零售客户/A|/批发客户")));
    // The scope alone gives customers 1 and 3.
    EXPECT_EQ(Ids(list.baseSql + QStringLiteral(" order by id")), (QList<int> { 1, 3 }));

    // Texts with quotes, comment marks, wildcards and parentheses go into each query field;
    // whatever a field makes of them, any id other than 1 and 3 fails the test.
    const char* typed[] = { "' or 1=1 --", "x' or customer.class like '%", "%", "1) or (1=1" };
    for (const char* text : typed) {
        for (const char* field : { "edit1", "edit2", "edit3", "edit9", "edit6" }) {
            const QStringList conditions
                = QueryConditions(QStringLiteral("客商查询"), { { QString::fromLatin1(field), QString::fromUtf8(text) } });
            // Each single field makes exactly one condition.
            ASSERT_EQ(conditions.size(), 1);
            const QList<int> ids = Ids(ChooseQuerySql(list.baseSql, conditions, QStringLiteral("零售客户选择")));
            for (int id : ids)
                EXPECT_TRUE(id == 1 || id == 3) << field << " " << text << " gave " << id;
        }
    }
    // A tree node whose text holds a quote, and an opener's or-condition.
    for (const int id : Ids(ChooseTreeFilterSql(list.baseSql, QStringLiteral("/x' or '1'='1"), QStringLiteral("零售客户选择"), false)))
        ADD_FAILURE() << "the node filter widened the scope: " << id;
    ChooseListInput in = Customers(QStringLiteral("/零售客户/A|/批发客户"));
    // The opener's condition stays inside its brackets behind the scope, so the two customers in
    // scope come back and no others.
    in.extraCondition = QStringLiteral("1=1 or 1=1");
    EXPECT_EQ(Ids(ComposeChooseList(in).sql), (QList<int> { 1, 3 }));
}

TEST_F(ScopeRows, AnEmptyPieceOfTheScopeOpensNoOtherCustomer)
{
    // A leading, trailing or doubled '|' leaves an empty piece, which matches no class, so only
    // customer 1 comes back.
    for (const char* scope : { "/零售客户/A|", "|/零售客户/A", "/零售客户/A||" })
        EXPECT_EQ(Ids(ComposeChooseList(Customers(QString::fromUtf8(scope))).baseSql + QStringLiteral(" order by id")),
            (QList<int> { 1 }))
            << scope;
}

TEST_F(ScopeRows, QueryConditionsFindWhatWasTyped)
{
    // This base has no scope, so the typed conditions alone decide the rows.
    const QString base = ComposeChooseList(Customers()).baseSql;
    auto run = [&](const QHash<QString, QString>& fields) {
        return Ids(ChooseQuerySql(base, QueryConditions(QStringLiteral("客商查询"), fields), QStringLiteral("零售客户选择")));
    };
    // The spelling matches exactly, all upper or all lower case.
    EXPECT_EQ(run({ { QStringLiteral("edit9"), QStringLiteral("zS") } }), (QList<int> { 1 }));
    EXPECT_EQ(run({ { QStringLiteral("edit9"), QStringLiteral("ls") } }), (QList<int> {})); // stored as Ls
    EXPECT_EQ(run({ { QStringLiteral("edit9"), QStringLiteral("z") } }), (QList<int> {}));
    // The bounds 15 and 30 take the jf values 20 and 30, so the upper bound is inclusive.
    EXPECT_EQ(run({ { QStringLiteral("edit6"), QStringLiteral("15") }, { QStringLiteral("edit7"), QStringLiteral("30") } }),
              (QList<int> { 2, 3 }));
    // A class text takes every class that starts with it.
    EXPECT_EQ(run({ { QStringLiteral("edit3"), QStringLiteral("/零售客户") } }), (QList<int> { 1, 2 }));
    // A bound that is no number is compared as a literal: no error, no row.
    EXPECT_EQ(run({ { QStringLiteral("edit6"), QStringLiteral("abc") } }), (QList<int> {}));
}

TEST(ChoosePick, SelectOfTheResultSet)
{
    const QString goods = QStringLiteral("商品选择"), none;
    // A single pick selects the current id, and so does the 查询选择 style whatever is ticked.
    EXPECT_EQ(ChoosePickSql(QStringLiteral("员工选择"), QStringLiteral("employee"), none, QStringLiteral("5"), {}, none, none),
              QStringLiteral("select * from employee where id=5"));
    EXPECT_EQ(ChoosePickSql(goods, QStringLiteral("goods"), QStringLiteral("查询选择"), QStringLiteral("5"), { QStringLiteral("9") }, none, none),
              QStringLiteral("select * from goods where id=5"));
    // A multi pick joins the ticked ids with or and orders by goods.name; with nothing ticked
    // there is no statement.
    EXPECT_EQ(ChoosePickSql(goods, QStringLiteral("goods"), none, QStringLiteral("5"), { QStringLiteral("9"), QStringLiteral("2") }, none, none),
              QStringLiteral("select * from goods where id=9 or id=2 order by goods.name"));
    EXPECT_TRUE(ChoosePickSql(goods, QStringLiteral("goods"), none, QStringLiteral("5"), {}, none, none).isEmpty());
    // Distinct-value pickers extend their base with the picked text, quote doubled: by and when
    // the base has a where, by where otherwise.
    EXPECT_EQ(ChoosePickSql(QStringLiteral("品名选择"), QStringLiteral("goods"), none, QStringLiteral("1"), {},
                            QStringLiteral("select distinct pm from goods where ( pm<>'')"), QStringLiteral("依视'路")),
              QStringLiteral("select distinct pm from goods where ( pm<>'') and (pm='依视''路')"));
    EXPECT_EQ(ChoosePickSql(QStringLiteral("折射率选择"), QStringLiteral("goods"), none, QStringLiteral("1"), {},
                            QStringLiteral("select distinct zsl from goods"), QStringLiteral("1.56")),
              QStringLiteral("select distinct zsl from goods where (zsl='1.56')"));
    // true takes one off the pick counter and false adds one.
    EXPECT_EQ(PickCounterSql(QStringLiteral("4"), true), QStringLiteral("update goods set xzcs=xzcs-1 where id=4"));
    EXPECT_EQ(PickCounterSql(QStringLiteral("4"), false), QStringLiteral("update goods set xzcs=xzcs+1 where id=4"));
}

// Builds a row set from literal columns and rows for the grid and stock helpers.
Wire::RowSet Rows(std::initializer_list<Wire::Column> columns, std::initializer_list<QVariantList> rows)
{
    Wire::RowSet set;
    set.columns = columns;
    set.rows = rows;
    return set;
}

TEST(ChooseGrid, CellsByPositionWithTicksAndCutDecimals)
{
    using T = Wire::ColumnType;
    // The stock query: id, ifc, number, name, kcnumber, xzcs under the goods
    // columns and the stock column.
    const Wire::RowSet rows = Rows({ { "id", T::Integer }, { "ifc", T::Text }, { "number", T::Text }, { "name", T::Text },
                                     { "kcnumber", T::Float }, { "xzcs", T::Integer } },
                                   { { 7, QStringLiteral("x"), QStringLiteral("G7"), QStringLiteral("镜片A"), 3.999, -2 },
                                     { 8, QVariant(), QStringLiteral("G8"), QStringLiteral("镜片B"), QVariant(), 0 },
                                     { 9, QVariant(), QStringLiteral("G9"), QStringLiteral("镜片C"), 12.3, 0 } });
    const QStringList headers = { QString(), QStringLiteral("行号"), QStringLiteral("选否"), QStringLiteral("商品编号"),
                                  QStringLiteral("商品全名"), QStringLiteral("库存余量") };
    // The ticks come from the id list 9 and 7, not from ifc: row 7 is ticked with an ifc of x, row
    // 9 with a null, and row 8 is not ticked. There is one cell per header: id, row number from 1,
    // tick, number, name and stock. The stock is cut like any float, 3.999 to 3.99, a null stock
    // gives an empty cell, and xzcs gets no cell.
    const QList<QStringList> cells = ChooseGridRows(rows, 1, headers, { QStringLiteral("9"), QStringLiteral("7") });
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[0], (QStringList { "7", "1", "  √", "G7", QStringLiteral("镜片A"), "3.99" }));
    EXPECT_EQ(cells[1], (QStringList { "8", "2", "", "G8", QStringLiteral("镜片B"), "" }));
    EXPECT_EQ(cells[2], (QStringList { "9", "3", "  √", "G9", QStringLiteral("镜片C"), "12.3" }));

    // With no rows, one blank row as wide as the headers remains.
    const QList<QStringList> none = ChooseGridRows(Rows({ { "id", T::Integer } }, {}), 1, headers, {});
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0], QStringList(headers.size()));

    EXPECT_EQ(GridText(-0.129, T::Float), QStringLiteral("-0.12"));
    // A whole float drops its decimals, and a text column is never cut.
    EXPECT_EQ(GridText(20, T::Float), QStringLiteral("20"));
    EXPECT_EQ(GridText(QStringLiteral("3.999"), T::Text), QStringLiteral("3.999"));
}

TEST(ChooseGrid, PricesWithoutGaps)
{
    using T = Wire::ColumnType;
    const Wire::RowSet goods = Rows({ { "id", T::Integer }, { "lsprice", T::Float }, { "price2", T::Float }, { "price3", T::Float },
                                      { "price4", T::Float } },
                                    { { 1, 100.0, 90.555, QVariant(), 0.0 } });
    // The picked price goes into a document: it is listed whole, not cut.
    EXPECT_EQ(PriceChoices(goods), (QStringList { "100", "90.555", "0" }));
}

TEST(ChooseActions, KindsStatementsAndStock)
{
    // For goods the node kind 镜片 is kept, while A or an empty kind falls back to 商品. The supplier
    // chooser takes the kind it is given, and the employee chooser gives 员工 even for the node 店员.
    EXPECT_EQ(ChooseAddKind(QStringLiteral("商品选择"), {}, QStringLiteral("镜片")), QStringLiteral("镜片"));
    EXPECT_EQ(ChooseAddKind(QStringLiteral("商品选择"), {}, QStringLiteral("A")), QStringLiteral("商品"));
    EXPECT_EQ(ChooseAddKind(QStringLiteral("商品选择"), {}, {}), QStringLiteral("商品"));
    EXPECT_EQ(ChooseAddKind(QStringLiteral("供货商选择"), QStringLiteral("批发客户"), QStringLiteral("2012")), QStringLiteral("批发客户"));
    EXPECT_EQ(ChooseAddKind(QStringLiteral("员工选择"), {}, QStringLiteral("店员")), QStringLiteral("员工"));

    // The kind is read from the class. A class without a leading '/' gives none, unless the second
    // argument is false.
    EXPECT_EQ(CustomerKindOfClass(QStringLiteral("/零售客户/2012-08")), QStringLiteral("零售客户"));
    EXPECT_EQ(CustomerKindOfClass(QStringLiteral("/供货商/零售客户")), QStringLiteral("供货商")); // the later test wins
    EXPECT_EQ(CustomerKindOfClass(QStringLiteral("零售客户")), QString());
    EXPECT_EQ(CustomerKindOfClass(QStringLiteral("零售客户"), false), QStringLiteral("零售客户"));

    // Deleting joins all the ids into one statement with or.
    EXPECT_EQ(DictionaryDeleteSql({ QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6") }),
              QStringLiteral("delete from systemparam where id=4 or id=5 or id=6"));
    // Moving swaps ids 4 and 3 through a parked -1, in three updates that never hold one id twice.
    EXPECT_EQ(DictionaryMoveSql(QStringLiteral("4"), QStringLiteral("3")),
              (QStringList { "update systemparam set id=-1 where id=4", "update systemparam set id=4 where id=3",
                             "update systemparam set id=3 where id=-1" }));

    using T = Wire::ColumnType;
    const Wire::RowSet stock = Rows({ { "goodsid", T::Integer }, { "storename", T::Text }, { "kcnumber", T::Float }, { "kcmoney", T::Float } },
                                    { { 5, QStringLiteral("总店"), 3.0, 20.0 }, { 5, QStringLiteral("一分店"), 0.0, 0.0 },
                                      { 5, QStringLiteral("二分店"), 1.0, 0.29 } });
    // Each store's cbjj is kcmoney over kcnumber, cut to two decimals: 20/3 gives 6.66, 0.29/1
    // gives 0.29, and zero stock gives no cbjj. A total row follows with goodsId 5, kcnumber 4,
    // kcmoney 20.29 and a cbjj of 20.29/4 = 5.0725, cut to 5.07.
    const QList<StockShare> shares = StockDistribution(stock);
    ASSERT_EQ(shares.size(), 4);
    EXPECT_TRUE(shares[0].hasCbjj);
    EXPECT_DOUBLE_EQ(shares[0].cbjj, 6.66);
    EXPECT_FALSE(shares[1].hasCbjj);
    EXPECT_DOUBLE_EQ(shares[2].cbjj, 0.29);
    EXPECT_EQ(shares[3].storeName, QStringLiteral("全部仓库合计："));
    EXPECT_EQ(shares[3].goodsId, 5);
    EXPECT_DOUBLE_EQ(shares[3].kcnumber, 4.0);
    EXPECT_DOUBLE_EQ(shares[3].kcmoney, 20.29);
    EXPECT_DOUBLE_EQ(shares[3].cbjj, 5.07);

    // With no rows only the total row remains, with goodsId 0 and no cbjj.
    const QList<StockShare> empty = StockDistribution(Rows({ { "goodsid", T::Integer } }, {}));
    ASSERT_EQ(empty.size(), 1);
    EXPECT_EQ(empty[0].goodsId, 0);
    EXPECT_FALSE(empty[0].hasCbjj);
}

} // namespace
