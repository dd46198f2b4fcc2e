/*
 * Builds a report-window fixture on DocumentFixture: SetUp seeds a second store, a second goods
 * with stock in both stores and a retail customer, then writes the sales and stock report
 * definitions as readset rows in the local settings database. Row, Local and LocalOne work on
 * m_module->Dbsetdata, while Insert writes to m_business. Sell and Post store a draft maincheck
 * with its detailcheck lines, raise the 标识 counters of both tables to their highest ids, then have
 * the server audit it through shcheck with 审核. ColumnOf, At and Column read the report grid by the
 * caption in its row 0. ReportActionFixture adds the report handlers, the window openers and a
 * question presenter that records each question and answers from answers.
 */
#pragma once
// The report window against a real server: small report definitions
// written into the client's local readset the way shipped ones are, a shop
// with goods in two stores, and documents audited through the server.
#include "documentfixture.h"

#include "reports/framework/Uquery.h"
#include "pickers/pickerlinks.h"
#include "reports/framework/reportactions.h"
#include "shell/openers.h"
#include "shell/rights.h"
#include "registry/registry.h"

#include <QLabel>
#include <QSqlError>
#include <QStatusBar>
#include <QVariantMap>

class ReportFixture : public DocumentFixture {
protected:
    void SetUp() override
    {
        // Stops SetUp at once when the base fixture already failed fatally, so nothing is seeded
        // onto a half-built database.
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        OneFrameShop();
        // Goods 2 is stocked in store 1 (20 pieces, 400) and store 2 (5 pieces, 100), so the stock
        // report's grouping by goods folds both rows into one line: 25 pieces worth 500.
        Exec(QStringLiteral("insert into store (id, number, name) values (2, '02', '分店')"));
        Exec(QStringLiteral("insert into goods (id, number, name, unit, class, jhprice, lsprice, price2, dbprice) "
                            "values (2, 'G002', '镜片B', '片', '/镜片', 20, 80, 60, 30)"));
        Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (2, 1, 2, 20, 400), (3, 2, 2, 5, 100)"));
        // Keeps each 标识 counter equal to the highest id written straight into its table:
        // storegoods 3, store and goods 2, customer 1.
        Exec(QStringLiteral("update systemset set f_value='3' where mkey='标识' and name='storegoods'"));
        Exec(QStringLiteral("update systemset set f_value='2' where mkey='标识' and name in ('store','goods')"));
        Exec(QStringLiteral("update systemset set f_value='false' where mkey='期初建帐'"));
        Exec(QStringLiteral("insert into customer (id, number, name, class) values (1, 'C001', '零售客户', '/零售客户')"));
        Exec(QStringLiteral("update systemset set f_value='1' where mkey='标识' and name='customer'"));
        // Leaves one period, 本月, starting 2024-01-01; the default date of Sell and Post,
        // 2024-03-01, lies inside it.
        Exec(QStringLiteral("delete from monthtable"));
        Exec(QStringLiteral("insert into monthtable (yf, qsdate) values ('本月', '2024-01-01')"));
        // The cash subject's id, used as subjectid of every document Sell and Post store; it is 0
        // when no subject is named 现金.
        m_cash = One(QStringLiteral("select id from subject where name='现金'")).toLongLong();
        // Removes earlier rows under these two names, so the definitions below are the only ones
        // for them.
        Local(QStringLiteral("delete from readset where rname in ('商品销售查询','库存查询')"));
        DefineSalesReport();
        DefineStockReport();
    }

    // A readset row: rname, setname, ord, caption, efname and the rest by name.
    void Row(const QString& rname, const char* setname, int ord, const char* caption, const char* efname, const QVariantMap& more = {})
    {
        // Every row gets ifr true and width 70 unless more names the same key; QVariantMap::insert
        // replaces it, so {width, 120} gives 120.
        QVariantMap v { { "rname", rname }, { "setname", QString::fromUtf8(setname) }, { "ord", ord },
                        { "cfname", QString::fromUtf8(caption) }, { "efname", QString::fromUtf8(efname) }, { "ifr", QStringLiteral("true") },
                        { "width", 70 } };
        for (auto it = more.begin(); it != more.end(); ++it)
            v.insert(it.key(), it.value());
        QStringList names, marks;
        // Names and values are both taken in the map's key order, so each column lines up with its
        // bound value.
        for (auto it = v.begin(); it != v.end(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
        }
        QSqlQuery q(m_module->Dbsetdata);
        q.prepare(QStringLiteral("insert into readset (%1) values (%2)").arg(names.join(','), marks.join(',')));
        for (const QVariant& value : v)
            q.addBindValue(value);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    void Local(const QString& sql)
    {
        QSqlQuery q(m_module->Dbsetdata);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    // An empty string both when the query fails and when it returns no row, so a caller cannot
    // tell these from an empty value.
    QString LocalOne(const QString& sql)
    {
        QSqlQuery q(m_module->Dbsetdata);
        if (!q.exec(sql) || !q.next())
            return QString();
        return q.value(0).toString();
    }

    void DefineSalesReport()
    {
        const QString r = QString::fromUtf8("商品销售查询");
        for (const char* t : { "maincheck", "detailcheck", "goods", "store" })
            Row(r, "查询表名", 0, "", "", { { "etname", QString::fromUtf8(t) } });
        // The condition row with ord -1 carries the joins and keeps only audited documents that
        // are not rolled back.
        Row(r, "查询条件", -1, "", "", { { "qstring", QStringLiteral("where maincheck.id=detailcheck.checkid and detailcheck.goodsid=goods.id "
                                                                      "and maincheck.chstoreid=store.id and maincheck.ifcheck='true' "
                                                                      "and maincheck.ifrollback='false'") } });
        Row(r, "查询条件", 1, "起始日期", "maincheck.rq", { { "wobject", "edit" }, { "xzname", QString::fromUtf8("日期选择") }, { "def", QString::fromUtf8("上一次的值") }, { "width", 80 } });
        Row(r, "查询条件", 2, "终止日期", "maincheck.rq", { { "wobject", "edit" }, { "xzname", QString::fromUtf8("日期选择") }, { "def", QString::fromUtf8("当前日期") }, { "width", 80 } });
        Row(r, "查询条件", 3, "商品全名", "goods.name", { { "wobject", "edit" }, { "xzname", QString::fromUtf8("商品选择") }, { "width", 120 } });
        // Both checkboxes test the same field, maincheck.djtype; each carries its document type as
        // its content.
        Row(r, "查询条件", 4, "零售单", "maincheck.djtype", { { "wobject", "checkbox" }, { "content", QString::fromUtf8("零售单") }, { "def", QString::fromUtf8("上一次的值") }, { "etname", "true" }, { "width", 70 } });
        Row(r, "查询条件", 5, "销售退货单", "maincheck.djtype", { { "wobject", "checkbox" }, { "content", QString::fromUtf8("销售退货单") }, { "def", QString::fromUtf8("上一次的值") }, { "etname", "true" }, { "width", 90 } });
        // A return's lines carry its quantity and amount negative: the sums
        // net the returns off the sales.
        Row(r, "查询结果", -1, "", "goods.id");
        Row(r, "查询结果", 0, "", "sum(detailcheck.ml) as ml");
        Row(r, "查询结果", 1, "商品编号", "goods.number");
        Row(r, "查询结果", 2, "商品全名", "goods.name", { { "width", 120 } });
        Row(r, "查询结果", 3, "销售数量", "sum(detailcheck.number) as xssl");
        Row(r, "查询结果", 4, "销售金额", "sum(detailcheck.je) as xsje");
        Row(r, "查询结果", 5, "销售均价", "truth-xsjj");
        Row(r, "查询结果", 6, "销售毛利", "sum(detailcheck.ml) as xsml");
        Row(r, "查询结果", 7, "毛利率(%)", "truth-mll");
        Row(r, "查询结果", 8, "销售比重", "truth-xsbz");
        // Groups per goods, so a sale and a return of the same goods end up on one line.
        Row(r, "分组", 0, "", "", { { "qstring", QStringLiteral("group by goods.id,goods.number,goods.name") } });
        Row(r, "排序", 0, "", "", { { "qstring", QStringLiteral("order by xsje desc") } });
    }

    void DefineStockReport()
    {
        const QString r = QString::fromUtf8("库存查询");
        for (const char* t : { "storegoods", "goods", "store" })
            Row(r, "查询表名", 0, "", "", { { "etname", QString::fromUtf8(t) } });
        // The stock report has no date condition; its lines come from storegoods as it stands.
        Row(r, "查询条件", -1, "", "", { { "qstring", QStringLiteral("where storegoods.goodsid=goods.id and storegoods.storeid=store.id") } });
        Row(r, "查询条件", 1, "商品全名", "goods.name", { { "wobject", "edit" }, { "xzname", QString::fromUtf8("商品选择") }, { "width", 120 } });
        Row(r, "查询条件", 2, "分店仓库", "store.name", { { "wobject", "edit" }, { "xzname", QString::fromUtf8("分店仓库选择") }, { "width", 80 } });
        Row(r, "查询条件", 3, "不显示库存为零的商品", "storegoods.kcnumber", { { "wobject", "checkbox" }, { "width", 160 } });
        Row(r, "查询结果", -4, "", "goods.id");
        Row(r, "查询结果", -3, "", "goods.jhprice");
        Row(r, "查询结果", -2, "", "goods.lsprice");
        Row(r, "查询结果", -1, "", "goods.price2");
        Row(r, "查询结果", 0, "", "goods.dbprice");
        Row(r, "查询结果", 1, "商品编号", "goods.number");
        Row(r, "查询结果", 2, "商品全名", "goods.name", { { "width", 120 } });
        Row(r, "查询结果", 3, "库存数量", "sum(storegoods.kcnumber) as kcsl");
        Row(r, "查询结果", 4, "成本均价", "truth-cbjj");
        Row(r, "查询结果", 5, "库存金额", "sum(storegoods.kcmoney) as kcje");
        Row(r, "分组", 0, "", "", { { "qstring", QStringLiteral("group by goods.id,goods.number,goods.name,goods.jhprice,goods.lsprice,goods.price2,goods.dbprice") } });
        Row(r, "排序", 0, "", "", { { "qstring", QStringLiteral("order by goods.number") } });
    }

    // Writes to the business database; a failed insert is recorded with EXPECT so the test goes
    // on, and the id returned is then 0.
    qint64 Insert(const char* table, const QVariantMap& fields)
    {
        QStringList names, marks;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
        }
        QSqlQuery q(m_business);
        q.prepare(QStringLiteral("insert into %1 (%2) values (%3)").arg(QLatin1String(table), names.join(','), marks.join(',')));
        for (const QVariant& v : fields)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.lastInsertId().toLongLong();
    }

    // A sale (or a return) of lines (goods id, quantity, price) from store 1,
    // audited through the server. A return is stored as its window stores
    // it: the lines' quantities and amounts negative, the refund positive.
    void Sell(const QString& type, const QList<std::tuple<int, double, double>>& lines, const QString& rq = QStringLiteral("2024-03-01"))
    {
        // A return flips the sign of the lines only: selling back (2, 3, 80) stores number -3 and
        // je -240, while cjmoney and sfmoney stay 240.
        const double sign = type == QStringLiteral("销售退货单") ? -1 : 1;
        double total = 0;
        for (const auto& [g, n, p] : lines)
            total += n * p;
        const qint64 id = Insert("maincheck", { { "djtype", type }, { "rq", rq }, { "ifcheck", QStringLiteral("false") },
                                                { "ifrollback", QStringLiteral("false") }, { "chstoreid", 1 }, { "jhstoreid", 1 }, { "customerid", 1 }, { "cjmoney", total },
                                                { "sfmoney", total }, { "subjectid", m_cash }, { "runner", QStringLiteral("超级用户") },
                                                { "number", QStringLiteral("N%1").arg(++m_number) } });
        // zk is set to 1 on every line.
        for (const auto& [g, n, p] : lines)
            Insert("detailcheck", { { "checkid", id }, { "goodsid", g }, { "number", sign * n }, { "price", p }, { "je", sign * n * p }, { "zk", 1 } });
        // The counters are raised after the lines are in, so they cover the ids just written.
        for (const char* table : { "maincheck", "detailcheck" })
            Exec(QStringLiteral("update systemset set f_value=(select max(id) from %1) where mkey='标识' and name='%1'").arg(QLatin1String(table)));
        // ASSERT here ends the calling test when the audit fails; Post records the failure with
        // EXPECT instead and still returns the id.
        ASSERT_EQ(m_module->Call(QStringLiteral("shcheck"), { type, QString::number(id), QStringLiteral("审核"), QString() }), QStringLiteral("true"));
    }

    // A document of type with header fields over the defaults (store 1, cash,
    // 超级用户) and its lines, stored as a draft and audited through the
    // server; its id.
    qint64 Post(const QString& type, const QVariantMap& header, const QList<QVariantMap>& lines,
                const QString& rq = QStringLiteral("2024-03-01"))
    {
        // Unlike Sell there is no customerid default; header entries replace these defaults key by
        // key.
        QVariantMap h { { "djtype", type }, { "rq", rq }, { "ifcheck", QStringLiteral("false") }, { "ifrollback", QStringLiteral("false") },
                        { "chstoreid", 1 }, { "jhstoreid", 1 }, { "subjectid", m_cash }, { "runner", QStringLiteral("超级用户") },
                        { "number", QStringLiteral("D%1").arg(++m_number) } };
        for (auto it = header.begin(); it != header.end(); ++it)
            h.insert(it.key(), it.value());
        const qint64 id = Insert("maincheck", h);
        // Each line is copied, so adding checkid leaves the caller's list as it was.
        for (QVariantMap line : lines) {
            line.insert(QStringLiteral("checkid"), id);
            Insert("detailcheck", line);
        }
        for (const char* table : { "maincheck", "detailcheck" })
            Exec(QStringLiteral("update systemset set f_value=(select ifnull(max(id),0) from %1) where mkey='标识' and name='%1'")
                     .arg(QLatin1String(table)));
        EXPECT_EQ(m_module->Call(QStringLiteral("shcheck"), { type, QString::number(id), QStringLiteral("审核"), QString() }), QStringLiteral("true"))
            << type.toStdString();
        return id;
    }

    // A user with rights (names) and a userinfo row (store scope).
    void UseUser(const QString& name, const QStringList& rights, const QString& store = QString())
    {
        // The user row is written before the rights, since each userright row needs its id.
        const qint64 user = Insert("userinfo", { { "name", name }, { "store", store } });
        for (const QString& r : rights) {
            const QVariant right = One(QStringLiteral("select id from rightinfo where name='%1'").arg(r));
            // A right name missing from rightinfo fails the test right away, naming the right.
            ASSERT_TRUE(right.isValid()) << r.toStdString();
            Insert("userright", { { "userid", user }, { "rightid", right }, { "ifhave", QStringLiteral("true") } });
        }
        // From here on the main window acts as this user.
        m_main->OperatorName = name;
    }

    // Compares captions in row 0 and keeps the last match, so a repeated caption yields its
    // rightmost column; -1 when none matches.
    static int ColumnOf(TFquery& w, const QString& caption)
    {
        int found = -1;
        for (int c = 0; c < w.Grid().ColCount(); ++c)
            if (w.Grid().Cell(c, 0) == caption)
                found = c;
        return found;
    }
    static QString At(TFquery& w, const char* caption, int row) { return w.Grid().Cell(ColumnOf(w, QString::fromUtf8(caption)), row); }
    // The cells of a column from row 1 down to the first empty one.
    static QStringList Column(TFquery& w, const char* caption)
    {
        QStringList cells;
        const int c = ColumnOf(w, QString::fromUtf8(caption));
        // Starts below the caption row and stops at the first empty cell or the grid's last row.
        for (int r = 1; r < w.Grid().RowCount() && !w.Grid().Cell(c, r).isEmpty(); ++r)
            cells << w.Grid().Cell(c, r);
        return cells;
    }
    static QStringList Panels(QStatusBar* bar)
    {
        QStringList texts;
        // Only labels named "panel" are taken, in the order findChildren returns them.
        for (QLabel* l : bar->findChildren<QLabel*>(QStringLiteral("panel")))
            texts << l->text();
        return texts;
    }

    qint64 m_cash = 0;
    // One counter for both N and D numbers, so documents in a test never share a number: a Sell
    // then a Post give N1 and D2.
    int m_number = 0;
};

// Report actions run against the fixture: the handlers and the real window
// openers registered, the Yes/No questions recorded and answered from
// answers (Yes when it is empty).
class ReportActionFixture : public ReportFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportFixture::SetUp());
        // Handlers are registered after the base SetUp, so they work against the seeded shop and
        // reports.
        RegisterReportHandlers();
        RegisterAllWindowOpeners(); // the openers put back afterwards are the real ones
        // The presenter ignores its second argument; the one it replaces is kept in m_question and
        // put back in TearDown.
        m_question = SetQuestionPresenter([this](const QString& text, const QString&) {
            questions << text;
            return answers.isEmpty() ? true : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        SetQuestionPresenter(m_question);
        ReportFixture::TearDown();
    }

    // Consumed front first, one per question; once empty every question is answered Yes.
    QList<bool> answers;
    QStringList questions;

private:
    QuestionPresenter m_question;
};
