// Every detail definition shipped in local.db keeps the detail window's
// rules; the check names the detail and the rule a definition breaks.
#include "clientfixture.h"
#include "detailcheck.h"

#include <QSqlQuery>

namespace {

// Each test builds a fresh business database file from the "business" template in the fixture's
// directory and opens it as its own named SQLite connection. The definitions themselves are read
// from ::data->Dbsetdata, and their statements are checked against this file.
class DetailDefinitions : public ClientFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ClientFixture::SetUp());
        const QString file = m_dir.filePath(QStringLiteral("template.db"));
        QString error;
        ASSERT_TRUE(BuildDatabaseFile(QStringLiteral("business"), file, &error)) << error.toStdString();
        // This connection name must match the one that TearDown removes.
        m_business = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("detail-template"));
        m_business.setDatabaseName(file);
        ASSERT_TRUE(m_business.open());
    }
    void TearDown() override
    {
        // The handle is closed and released before removeDatabase, because Qt reports a connection
        // that is still referenced by a QSqlDatabase object as still in use.
        m_business.close();
        m_business = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("detail-template"));
        ClientFixture::TearDown();
    }
    // This returns one line per broken rule, or an empty list when the definition keeps them all.
    QStringList CheckOne(const QString& name)
    {
        return DetailCheck::Check(Detail::ReadDefinition(::data->Dbsetdata, name), m_business, ::data->Dbsetdata);
    }
    // Replaces the detail's rows: setname, ord, efname, cfname, etname.
    void Define(const QString& name, const QList<QStringList>& rows)
    {
        // A sixth entry, if given, goes to wobject. QStringList::value binds an empty string for
        // any missing entry, and an empty ord becomes 0 through toInt. Every inserted row gets ifr
        // 'true'.
        QSqlQuery q(::data->Dbsetdata);
        q.prepare(QStringLiteral("delete from readset where rname=?"));
        q.addBindValue(name);
        ASSERT_TRUE(q.exec());
        // The statement is prepared again for each row, and the values are bound in the same order
        // as the placeholders.
        for (const QStringList& r : rows) {
            q.prepare(QStringLiteral("insert into readset (rname, setname, ord, efname, cfname, etname, wobject, ifr) values (?, ?, ?, ?, ?, ?, ?, 'true')"));
            for (const QVariant& v : QVariantList { name, r.value(0), r.value(1).toInt(), r.value(2), r.value(3), r.value(4), r.value(5) })
                q.addBindValue(v);
            ASSERT_TRUE(q.exec());
        }
    }
    QSqlDatabase m_business;
};

} // namespace

// Only names that Detail::KnownDetailNames lists are checked; readset may hold other rows. The
// non-empty expectation stops the test passing with nothing checked, and the broken lines of every
// detail are gathered so that one run reports them all.
TEST_F(DetailDefinitions, EveryShippedDetailKeepsTheRules)
{
    QSqlQuery q(::data->Dbsetdata);
    ASSERT_TRUE(q.exec(QStringLiteral("select distinct rname from readset")));
    QStringList names;
    while (q.next())
        if (Detail::KnownDetailNames().contains(q.value(0).toString()))
            names << q.value(0).toString();
    // This releases the active query before CheckOne runs its own queries on the same connection.
    q.finish();
    EXPECT_FALSE(names.isEmpty());
    QStringList broken;
    for (const QString& name : names)
        broken += CheckOne(name);
    EXPECT_TRUE(broken.isEmpty()) << broken.join(QLatin1Char('\n')).toStdString();
}

// Each case writes a definition that breaks one rule and expects a reported line that starts with
// that rule's text, so the checker may add detail after it. Several cases reuse 进货明细查询; Define
// deletes the old rows first, so each case checks only its own rows.
TEST_F(DetailDefinitions, TheCheckNamesTheDetailAndTheRule)
{
    const QString T = QStringLiteral("查询表名"), R = QStringLiteral("查询结果"), C = QStringLiteral("查询条件");
    const struct {
        const char* name;
        QList<QStringList> rows;
        const char* rule;
    } cases[] = {
        { "进货明细查询", { { T, "0", "", "", "maincheck" }, { R, "1", "maincheck.rq", "日期" }, { R, "2", "maincheck.id", "" } },
          "进货明细查询: hidden key row \"maincheck.id\" after a shown column" },
        { "进货明细查询", { { T, "0", "", "", "maincheck" }, { R, "1", "maincheck.id", "" }, { R, "2", "maincheck.rq", "日期" } },
          "进货明细查询: hidden key row \"maincheck.id\" with ord 1 above 0" },
        { "进货明细查询", { { T, "0", "", "", "maincheck" }, { R, "0", "maincheck.id", "" }, { R, "1", "maincheck.cjmoney", "平均进价" } },
          "进货明细查询: computed \"平均进价\" selects \"maincheck.cjmoney\" (needs truth- in efname)" },
        { "进货明细查询", { { T, "0", "", "", "maincheck" }, { R, "0", "maincheck.id", "" }, { R, "1", "truth-pj", "平均进价" } },
          "进货明细查询: computed \"平均进价\" reads jhje, which is not selected" },
        { "进货明细查询", { { T, "0", "", "", "maincheck" }, { R, "0", "maincheck.id", "" }, { R, "1", "truth-x", "单价" } },
          "进货明细查询: \"单价\" selects nothing but is no computed caption" },
        { "进货明细查询", { { T, "0", "", "", "maincheck" }, { R, "0", "maincheck.id", "" }, { R, "1", "maincheck.nosuch", "日期" } },
          "进货明细查询: statement does not prepare" },
        { "库存明细查询", { { T, "0", "", "", "readtemp" }, { R, "0", "id", "" }, { R, "1", "rknumber", "入库数量" } },
          "库存明细查询: no column \"出库数量\"" },
        { "储值卡明细查询", { { T, "0", "", "", "readtemp" }, { R, "0", "readtemp.id", "" }, { R, "1", "readtemp.balance", "余额" } },
          "储值卡明细查询: \"readtemp.balance\" is not staged" },
        { "应收单据明细查询", { { T, "0", "", "", "maincheck" }, { R, "0", "maincheck.id", "" }, { R, "1", "maincheck.sfmoney", "回款" } },
          "应收单据明细查询: no condition \"成交金额\"" },
        { "盘盈盘亏", { { T, "0", "", "", "storegoods" }, { R, "0", "storegoods.id", "" }, { R, "1", "storegoods.pdnumber", "盈亏数量" } },
          "盘盈盘亏: does not select reallynumber" },
        { "客户回款详情", { { T, "0", "", "", "maincheck" }, { R, "0", "maincheck.id", "" }, { R, "1", "maincheck.number", "单据编号" } },
          "客户回款详情: does not select sfmoney" },
        { "商品分布查询", { { T, "0", "", "", "readtemp" }, { R, "0", "goodsid", "" }, { C, "1", "", "商品全名", "", "edit" } },
          "商品分布查询: \"goodsid\" is not staged" },
    };
    // A missing rule is reported together with every line the check did produce.
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        Define(name, c.rows);
        const QStringList broken = CheckOne(name);
        bool found = false;
        for (const QString& line : broken)
            found = found || line.startsWith(QString::fromUtf8(c.rule));
        EXPECT_TRUE(found) << c.rule << "\n got: " << broken.join(QLatin1Char('\n')).toStdString();
    }
}
