// The shipped report definitions, every one the seed holds: the rules the
// report window relies on, and their statements run against the template and
// against a small generated chain. The custom and by-class definitions are
// checked as far as their own tab composes them.
#include "reportcompose.h"

#include "../../bench/shopset_chain.h"

#include "datadir.h"
#include "schema.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <ostream>

// Texts in failure messages.
inline std::ostream& operator<<(std::ostream& out, const QString& text)
{
    // Converts through toStdString, so failure messages built from QString values reach the gtest
    // stream as UTF-8 bytes.
    return out << text.toStdString();
}

namespace {

using ReportCompose::Row;

// The report names of the seed files of report definitions, in file order.
QStringList SeedReports()
{
    // The files come back sorted by name (QDir::Name), so the list, and with it the r0, c0 and b0
    // test indices below, keeps the same order from run to run.
    QStringList names;
    // PQ_SOURCE_DIR is pasted in at compile time, so the seed is read from the source tree that
    // the build came from.
    QDir dir(QStringLiteral(PQ_SOURCE_DIR "/data/seed/local"));
    for (const QString& file : dir.entryList({ QStringLiteral("*-readset-reports.tsv"), QStringLiteral("*-readset-custom.tsv") },
                                             QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        // A file that cannot be opened is skipped without a failure and adds no names.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // Lines starting with '#' are skipped before the header check, so the first line that is
        // not a comment is taken as the header and dropped.
        bool header = true;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine());
            if (line.startsWith(QLatin1Char('#')))
                continue;
            if (header) {
                header = false;
                continue;
            }
            // The report name is the first tab-separated field. A definition spans many rows, so
            // the name is kept only the first time it appears, and lines whose first field is
            // empty add nothing.
            const QString name = line.section(QLatin1Char('\t'), 0, 0);
            if (!name.isEmpty() && !names.contains(name))
                names << name;
        }
    }
    return names;
}

// A report is classed by the ending of its name alone. Reports() tests these two before treating a
// name as a main report.
bool IsCustom(const QString& r) { return r.endsWith(QStringLiteral("自定义查询")); }
bool IsByClass(const QString& r) { return r.endsWith(QStringLiteral("按类查询")); }

// Any kind other than 0, 1 or 2 matches nothing and gives an empty list.
QStringList Reports(int kind) // 0 main, 1 custom, 2 by class
{
    QStringList out;
    for (const QString& r : SeedReports())
        if ((kind == 1 && IsCustom(r)) || (kind == 2 && IsByClass(r)) || (kind == 0 && !IsCustom(r) && !IsByClass(r)))
            out << r;
    return out;
}
// Computed during static initialization, before any test runs, because INSTANTIATE_TEST_SUITE_P at
// the end of the namespace takes its begin and end iterators.
const QStringList kReports = Reports(0);

// Captions a column rule computes, and the fields each reads by name.
const QMap<QString, QStringList> kComputed = {
    { "成本均价", { "kcsl", "kcje" } }, { "平均进价", { "jhsl", "jhje" } }, { "销售均价", { "xssl", "xsje" } },
    { "调拨均价", { "dbsl", "dbje" } }, { "不含税均价", { "bhssl", "bhsje" } }, { "毛利率(%)", { "xsml", "xsje" } },
    { "销售比重", {} }, { "毛利比重", {} }, { "进销差价", { "lsprice", "jhprice" } }, { "超期天数", { "ysrq" } },
    { "提成", { "xsje" } },
};

// Each of these reports has shared sales captions and fields appended in NeedsOf, on top of its
// own entry in the table, if it has one.
const QStringList kSalesFamily = { "商品销售查询", "客户销售查询", "职员销售查询", "仓库销售查询", "验光师销售查询",
                                   "配镜师销售查询", "加工师销售查询", "检验员销售查询", "供货商销售查询" };
// BoxesOnlyWhereTheyHaveAMeaning allows radio buttons only in these reports, and only on
// goods.jplx.
const QStringList kLensMatrices = { "镜片库存查询", "隐形眼镜库存查询", "镜片销售查询", "隐形眼镜销售查询", "镜片进货查询",
                                    "隐形眼镜进货查询", "镜片销售订单统计", "镜片进货订单统计" };

// What the totals, the actions and the other windows read of each report:
// captions of shown columns and names of result fields.
struct Needs {
    // Captions that must appear among the report's 查询结果 columns.
    QStringList captions;
    // Field names that must appear in the record of the statement composed and run on the chain.
    QStringList fields;
};

// Looks the report up in the table and then widens the sales family. For example, 商品销售查询 has no
// table entry, so it starts empty and ends with fields xssl, xsje, ml, number and name. 仓库销售查询
// gets only xssl, xsje and ml. 验光师销售查询 also gets name, because its name contains 师.
Needs NeedsOf(const QString& r)
{
    // Built once, on the first call. An empty caption or field list means that nothing is required
    // on that side.
    static const QMap<QString, Needs> table = {
        { "进货查询", { { "进货数量", "进货金额", "商品类别" }, { "id" } } },
        { "商品调价查询", { { "调价数量", "调价金额" }, {} } },
        { "同价调拨查询", { { "调拨数量", "调拨金额" }, {} } },
        { "报损查询", { { "报损数量", "报损金额" }, {} } },
        { "报溢查询", { { "报溢数量", "报溢金额" }, {} } },
        { "赠送查询", { { "赠送数量", "赠送金额" }, {} } },
        { "获赠查询", { { "获赠数量", "获赠金额" }, {} } },
        { "借进查询", { { "借进数量", "借进金额" }, {} } },
        { "借进商品查询", { { "借进数量", "借进金额", "客商全名", "商品全名", "商品编号", "商品品牌" }, {} } },
        { "借进还出查询", { { "还出数量", "还出金额" }, {} } },
        { "借进转进货查询", { { "进货数量", "进货金额" }, {} } },
        { "借出查询", { { "借出数量", "借出金额" }, {} } },
        { "借出商品查询", { { "借出数量", "借出金额", "客商全名", "商品全名", "商品编号", "商品品牌" }, {} } },
        { "借出还回查询", { { "还回数量", "还回金额" }, {} } },
        { "借转销售查询", { { "销售数量", "销售金额" }, {} } },
        { "销售日报查询", { { "销售数量", "销售金额", "销售毛利" }, {} } },
        { "销售月报查询", { { "月份", "销售数量", "销售金额", "销售成本", "销售毛利" }, { "rq", "xsnumber", "xsje", "xscb", "xsml" } } },
        { "品牌销售查询", { { "销售数量", "销售金额", "销售成本", "销售毛利" }, { "xssl", "xsje", "ml", "pm" } } },
        { "库存盘点", { { "库存数量", "盘点数量", "实际数量", "已盘点", "商品编号", "商品全名" },
                        { "storeid", "goodsid", "pdnumber", "reallynumber", "pdmoney" } } },
        { "调拨流水帐查询", { { "数量", "金额", "出库金额", "发货仓库", "收货仓库" }, {} } },
        { "拆装/生产查询", { { "入库数量", "入库金额", "出库数量", "出库金额" }, {} } },
        { "变价调拨查询", { { "调拨数量", "出库金额", "调拨金额", "调拨毛利" }, {} } },
        { "销售成本查询", { { "销售金额", "成交金额", "实收金额", "销售成本", "销售毛利" }, {} } },
        { "销售流水帐查询", { { "金额", "成交金额", "收付金额", "应收金额", "零售价", "折扣", "收款帐户" },
                              { "djtype", "cjmoney", "je", "sfmoney" } } },
        { "进货流水帐查询", { { "金额", "成交金额", "收付金额", "应付金额" }, { "djtype", "cjmoney", "je", "sfmoney" } } },
        { "库存查询", { { "库存数量", "成本均价", "库存金额" }, { "id", "jhprice", "lsprice", "price2", "dbprice" } } },
        { "品牌库存查询", { { "库存数量", "库存金额" }, {} } },
        { "进货订单统计", { { "订货数量", "到货数量", "未到货数量" }, { "customerid", "goodsid", "wdhsl", "price2" } } },
        { "销售订单统计", { { "订货数量", "给货数量", "未给货数量" }, { "customerid", "goodsid", "wghsl", "price2" } } },
        { "商品批号跟踪查询", { { "批号", "效期", "入库数量", "出库数量" },
                                { "rknumber", "cknumber", "jhstoreid", "chstoreid", "storeid" } } },
        { "镜架库存查询", { {}, { "xh", "color", "kcnumber" } } },
        { "镜片库存查询", { {}, { "qgd", "sgd", "kcnumber" } } },
        { "隐形眼镜库存查询", { {}, { "qgd", "sgd", "kcnumber" } } },
        { "镜片销售查询", { {}, { "qgd", "sgd", "xssl" } } },
        { "隐形眼镜销售查询", { {}, { "qgd", "sgd", "xssl" } } },
        { "镜片进货查询", { {}, { "qgd", "sgd", "jhsl" } } },
        { "隐形眼镜进货查询", { {}, { "qgd", "sgd", "jhsl" } } },
        { "镜片销售订单统计", { {}, { "qgd", "sgd", "dhsl", "wghsl" } } },
        { "镜片进货订单统计", { {}, { "qgd", "sgd", "dhsl", "wshsl" } } },
        { "库存上限报警", { { "商品编号", "商品全名", "库存数量" }, {} } },
        { "库存下限报警", { { "商品编号", "商品全名", "库存数量" }, {} } },
        { "全部仓库上下限设置", { { "库存上限", "库存下限" }, {} } },
        { "成本异常报警", { {}, { "storeid", "goodsid", "kcnumber", "jhprice" } } },
        { "商品价格查询", { { "零售价", "批发价", "售价3", "售价4", "调拨价", "最近进价", "建议零售价", "进销差价", "默认折扣",
                              "一级会员折扣", "七级会员折扣" },
                            {} } },
        { "加工检测记录查询", { { "单据编号" }, { "id" } } },
        { "经营历程查询", { {}, { "id", "ifrollback" } } },
        { "业务草稿查询", { {}, { "id", "djtype" } } },
        { "应收应付查询", { { "应收款", "应付款", "应收上限", "应付上限", "应收期限", "应付期限" }, { "id", "ysmoney", "yfmoney" } } },
        { "应收单据查询", { { "成交金额", "收款金额", "应收金额", "应收期限", "超期天数" }, { "id", "djid", "ysrq" } } },
        { "应付单据查询", { { "成交金额", "付款金额", "应付金额", "应付期限", "超期天数" }, { "id", "djid", "ysrq" } } },
        { "配镜记录查询", { { "客户编号", "客户全名", "手机号码", "收付金额" }, { "sfmoney", "djtype" } } },
        { "积分变化查询", { { "客户编号", "客户全名", "手机号码", "积分变化" }, { "jfchange", "jsrjfchange", "khid", "customerid" } } },
        { "客户备注记录查询", { { "客户全名" }, { "rq", "zt", "class", "jsr" } } },
        { "往来客商查询", { { "编号", "全名", "类别", "手机", "电话", "邮编", "通信地址", "联系人", "联系电话", "生日", "农历生日",
                              "会员级别", "消费金额", "积分", "配镜日期", "应收款", "应付款" },
                            { "id" } } },
        { "消费群查询", { { "全名", "手机", "消费金额", "积分" }, { "xfmoney", "jf" } } },
        { "客户职业统计", { { "人数" }, { "business", "number" } } },
        { "客户来店原因统计", { { "人数" }, { "whycome", "number" } } },
        { "供货商收款统计", { { "收款总数" }, { "sfmoney" } } },
        { "客户回款统计", { { "回款总数" }, { "sfmoney" } } },
        { "客户介绍人数查询", { { "介绍人编号", "介绍人姓名", "介绍人数合计", "成交金额合计", "实收金额合计" }, {} } },
        { "职员回款统计", { { "职员编号", "职员名称", "回款总数" }, { "name", "sfmoney" } } },
        { "职员提成查询", { { "职员编号", "职员名称", "销售金额", "提成" }, { "name", "xsje" } } },
        { "职员验光次数查询", { { "职员编号", "职员名称", "验光次数" }, { "name", "ygcs" } } },
        { "职员制镜数量查询", { { "职员编号", "职员名称", "制镜数量" }, { "name", "zjsl" } } },
        { "现金银行查询", { { "科目编号", "科目名称", "本月发生额", "累计余额" }, {} } },
        { "费用支出查询", { { "科目编号", "科目名称", "本月发生额", "累计余额" }, {} } },
        { "其它收入查询", { { "科目编号", "科目名称", "本月发生额", "累计余额" }, {} } },
        { "固定资产查询", { { "科目编号", "科目名称", "本月发生额", "累计余额" }, {} } },
        { "现金银行回款统计", { { "收款金额", "收款帐户" }, { "id" } } },
        { "职员工资查询", { { "部门", "应发工资", "应扣工资", "实发工资" }, { "id" } } },
        { "部门工资查询", { { "部门", "应发工资", "应扣工资", "实发工资" }, {} } },
        { "加工查询", { { "客户姓名", "客户手机" }, { "id", "djid" } } },
        { "配送查询", { { "客户姓名", "客户手机" }, { "id", "djid" } } },
        { "取镜查询", { { "客户姓名", "客户手机" }, { "id", "djid" } } },
        { "短信收发记录查询", { { "收发方式", "手机号码", "客户姓名", "内容" }, { "id", "customerid" } } },
        { "消息记录查询", { { "发送人", "接收人" }, { "id" } } },
        { "储值卡充值消费记录查询", { { "充值金额", "消费金额" }, {} } },
        { "事务查询", { { "提醒内容", "客户姓名", "客户手机" }, { "id", "customerid", "rq", "jsr", "ifwc" } } },
    };
    // value() gives an empty Needs for any report missing from the table, so a report outside both
    // the table and the sales family requires nothing.
    Needs n = table.value(r);
    if (kSalesFamily.contains(r)) {
        n.captions << "销售数量" << "销售金额" << "销售毛利" << "销售比重" << "毛利比重";
        n.fields << "xssl" << "xsje" << "ml";
        if (r == QStringLiteral("商品销售查询"))
            n.fields << "number" << "name";
        // 职员销售查询 has no 师 in its name, so it is named here on its own to get the name field as
        // well.
        if (r.contains(QStringLiteral("师")) || r == QStringLiteral("职员销售查询"))
            n.fields << "name";
    }
    return n;
}

// Reports whose grid fill never skips a record by these captions.
const QStringList kSkipCaptions = { "商品全名", "客商全名", "职员名称", "仓库名称" };
// True when the grid fill would drop a record whose value under this caption is empty. 商品全名 does
// not count for the two ledgers or the batch-tracking report. For example, SkipsBy("库存查询", "商品全名")
// is true, SkipsBy("销售流水帐查询", "商品全名") is false, and any caption outside the four gives false.
bool SkipsBy(const QString& report, const QString& caption)
{
    if (caption == QStringLiteral("商品全名")
        && (report == QStringLiteral("销售流水帐查询") || report == QStringLiteral("进货流水帐查询")
            || report == QStringLiteral("商品批号跟踪查询")))
        return false;
    return kSkipCaptions.contains(caption);
}

// The fixture's databases are static, so every parameter of a suite shares one set-up.
// CustomDefinitions and ByClassDefinitions inherit both suite hooks, so each of the three suites
// rebuilds these same variables from scratch.
class ReportDefinitions : public ::testing::TestWithParam<QString> {
public:
    // The script and data directories are set before BuildDatabaseFile and EnsureTemplate are
    // called. Any failed ASSERT returns from this function early and leaves the remaining statics
    // closed, so the suite's tests then fail on their queries.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        SetScriptDir(QStringLiteral(PQ_SOURCE_DIR "/data"));
        SetDataDir(s_dir->path());
        QString error;
        ASSERT_TRUE(BuildDatabaseFile(QStringLiteral("local"), s_dir->filePath(QStringLiteral("local.db")), &error))
            << error.toStdString();
        ASSERT_TRUE(EnsureTemplate(&error)) << error.toStdString();
        const QString chain = s_dir->filePath(QStringLiteral("chain.db"));
        // The temporary directory is new, so no chain.db exists yet for QFile::copy to refuse.
        ASSERT_TRUE(QFile::copy(TemplatePath(), chain));
        // Making the copy owner-writable lets MakeChain write into it whatever mode the template
        // file has.
        QFile(chain).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Each connection gets its own name, so TearDownTestSuite can remove all three by name.
        s_local = OpenDatabaseFile(s_dir->filePath(QStringLiteral("local.db")), QStringLiteral("defs-local"), &error);
        s_template = OpenDatabaseFile(TemplatePath(), QStringLiteral("defs-template"), &error);
        s_chain = OpenDatabaseFile(chain, QStringLiteral("defs-chain"), &error);
        ASSERT_TRUE(s_local.isOpen() && s_template.isOpen() && s_chain.isOpen()) << error.toStdString();
        // Only the copy gets the generated data. The template stays as built and is where the
        // empty-condition statements are prepared.
        ShopSet::MakeChain(s_chain, ShopSet::ChainSize::Small());
    }
    static void TearDownTestSuite()
    {
        // The handles are released first, because QSqlDatabase::removeDatabase expects no live
        // QSqlDatabase object to still use the connection.
        s_local = s_template = s_chain = QSqlDatabase();
        for (const char* name : { "defs-local", "defs-template", "defs-chain" })
            QSqlDatabase::removeDatabase(QLatin1String(name));
        // Resetting both directories keeps this suite's paths from leaking into tests that run
        // after it. Deleting the QTemporaryDir removes its files.
        SetScriptDir(QString());
        SetDataDir(QString());
        delete s_dir;
        s_dir = nullptr;
    }

protected:
    // GetParam is static in gtest's parameter interface, so this static helper reads the current
    // test's report. It is valid only while a parameterized test is running. byOrd is passed
    // straight through, and the condition checks pass false.
    static QList<Row> Rows(const QString& setname, bool byOrd = true)
    {
        return ReportCompose::Rows(s_local, GetParam(), setname, byOrd);
    }
    // Every condition filled: dates around the chain, a quote in every typed
    // value, the boxes as stored.
    static ReportCompose::Input Filled(QSqlDatabase business)
    {
        // Values are keyed by each condition's ord. Fixed pieces without a caption also reach the
        // last branch and get the quoted text.
        ReportCompose::Input in;
        in.business = business;
        for (const Row& r : Rows(QStringLiteral("查询条件"), false)) {
            if (r.cfname == QStringLiteral("起始日期"))
                in.values[r.ord] = QStringLiteral("2024-01-01");
            else if (r.cfname == QStringLiteral("终止日期"))
                in.values[r.ord] = QStringLiteral("2025-12-31");
            else if (r.cfname.startsWith(QStringLiteral("到期天数")))
                in.values[r.ord] = QStringLiteral("30");
            else
                in.values[r.ord] = QStringLiteral("A'S%' or '1'='1");
        }
        // Apostrophes in the store, class and operator scopes test the same escaping as the typed
        // values.
        in.scope.stores = { QStringLiteral("总店"), QStringLiteral("O'Neil") };
        in.scope.sell = QStringLiteral("零售");
        in.scope.classes = { QStringLiteral("零售"), QStringLiteral("O'Neil") };
        in.operatorName = QStringLiteral("O'Neil");
        return in;
    }
    // Uses EXPECT rather than ASSERT so that the failure and the statement are recorded and the
    // test carries on. A failed exec leaves an inactive query whose next() returns false, so later
    // loops read no rows.
    static QSqlQuery Run(QSqlDatabase db, const QString& sql)
    {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text() << "\n" << sql;
        return q;
    }

    // Owned through a raw pointer so that TearDownTestSuite decides when the directory, and its
    // files, go away.
    static QTemporaryDir* s_dir;
    static QSqlDatabase s_local, s_template, s_chain;
};

// Out-of-class definitions of the static members. Each starts closed or null until SetUpTestSuite
// runs.
QTemporaryDir* ReportDefinitions::s_dir = nullptr;
QSqlDatabase ReportDefinitions::s_local;
QSqlDatabase ReportDefinitions::s_template;
QSqlDatabase ReportDefinitions::s_chain;

TEST_P(ReportDefinitions, ColumnsComeHiddenFirstThenNumberedFromOne)
{
    // Read in ord order. The loop relies on that order to see the hidden columns before the shown
    // ones.
    const QList<Row> cols = Rows(QStringLiteral("查询结果"));
    ASSERT_FALSE(cols.isEmpty());
    // Counts the shown columns so far. For example, the ords hidden 0, hidden -1, shown 1, shown 2
    // pass, while a hidden column after shown 1, or a shown ord of 3 after 1, fails.
    int shown = 0;
    for (const Row& c : cols) {
        if (c.cfname.isEmpty()) {
            EXPECT_EQ(shown, 0) << "hidden column after a shown one: " << c.efname;
            EXPECT_LE(c.ord, 0) << c.efname;
        } else {
            EXPECT_EQ(c.ord, ++shown) << c.cfname;
            EXPECT_GT(c.width, 0) << c.cfname;
        }
        // A subselect's where only in reports whose statement has a where of
        // its own, so that no condition is joined to the subselect's.
        if (GetParam() != QStringLiteral("经营历程查询") && GetParam() != QStringLiteral("业务草稿查询")
            && GetParam() != QStringLiteral("储值卡充值消费记录查询"))
            EXPECT_FALSE(c.efname.contains(QStringLiteral("where"))) << c.efname;
    }
}

TEST_P(ReportDefinitions, ComputedColumnsSelectNothingAndOthersDo)
{
    for (const Row& c : Rows(QStringLiteral("查询结果"))) {
        // The check runs both ways: a truth- column needs a caption from kComputed, and a caption
        // from kComputed needs a truth- column.
        const bool truth = c.efname.contains(QStringLiteral("truth-"));
        EXPECT_EQ(truth, kComputed.contains(c.cfname)) << c.cfname << " " << c.efname;
    }
}

TEST_P(ReportDefinitions, ConditionsHaveUniqueOrdsAndBracketTheirOrs)
{
    // Conditions are read unsorted (byOrd false), so duplicate ords are caught before any ordering
    // could hide them.
    QSet<int> ords;
    // Set at the first shown condition. From then on, a fixed piece may not open its own where,
    // since the conditions are joined onto the where that came before.
    bool shownSeen = false;
    for (const Row& r : Rows(QStringLiteral("查询条件"), false)) {
        EXPECT_NE(r.ord, 0) << r.cfname;
        EXPECT_FALSE(ords.contains(r.ord)) << "ord twice: " << r.ord;
        ords.insert(r.ord);
        // A row with a qstring is a fixed piece: it carries no caption, and any or inside it must
        // be in brackets so that it cannot loosen the conditions around it.
        if (!r.qstring.isEmpty()) {
            EXPECT_TRUE(r.cfname.isEmpty()) << r.qstring;
            EXPECT_FALSE(shownSeen && ReportCompose::HasOwnWhere(r.qstring)) << "the where part opens after a condition";
            EXPECT_FALSE(ReportCompose::HasBareOr(r.qstring)) << r.qstring;
            continue;
        }
        shownSeen = true;
        EXPECT_GT(r.ord, 0) << r.cfname;
        EXPECT_FALSE(r.cfname.isEmpty());
        EXPECT_TRUE(r.wobject == QStringLiteral("edit") || r.wobject == QStringLiteral("checkbox")
                    || r.wobject == QStringLiteral("radiobutton"))
            << r.wobject;
    }
    EXPECT_FALSE(ords.isEmpty());
}

TEST_P(ReportDefinitions, BoxesOnlyWhereTheyHaveAMeaning)
{
    const QString r = GetParam();
    // Each checkbox must fall under one of these report-specific rules; the final branch accepts
    // only the seeded box reports, with the box's content equal to its caption.
    for (const Row& c : Rows(QStringLiteral("查询条件"))) {
        if (c.wobject == QStringLiteral("checkbox")) {
            if (c.cfname == QStringLiteral("不显示库存为零的商品")) {
                EXPECT_TRUE(r == QStringLiteral("库存查询") || r == QStringLiteral("品牌库存查询") || r == QStringLiteral("库存盘点"));
            } else if (r == QStringLiteral("库存盘点")) {
                EXPECT_EQ(c.efname, QStringLiteral("storegoods.ifcheck"));
            } else if (r == QStringLiteral("应收单据查询") || r == QStringLiteral("应付单据查询")) {
                // r.left(2) takes 应收 or 应付, so 应收单据查询 must name its box 只显示超期应收单据.
                EXPECT_EQ(c.cfname, QStringLiteral("只显示超期") + r.left(2) + QStringLiteral("单据"));
            } else if (r == QStringLiteral("短信收发记录查询")) {
                EXPECT_EQ(c.efname, QStringLiteral("noteinout.way"));
                EXPECT_EQ(c.content, c.cfname);
            } else {
                EXPECT_TRUE(ReportCompose::SeededBoxReports().contains(r)) << c.cfname;
                EXPECT_EQ(c.efname, QStringLiteral("maincheck.djtype"));
                EXPECT_EQ(c.content, c.cfname);
            }
        }
        if (c.wobject == QStringLiteral("radiobutton")) {
            EXPECT_TRUE(kLensMatrices.contains(r)) << c.cfname;
            EXPECT_EQ(c.efname, QStringLiteral("goods.jplx"));
        }
    }
}

TEST_P(ReportDefinitions, CaptionsTheTotalsAndActionsReadArePresent)
{
    QStringList captions;
    for (const Row& c : Rows(QStringLiteral("查询结果")))
        captions << c.cfname;
    // Only presence is checked here; the position of a column is checked in the key-column test.
    for (const QString& wanted : NeedsOf(GetParam()).captions)
        EXPECT_TRUE(captions.contains(wanted)) << wanted;
    QStringList conditions;
    for (const Row& c : Rows(QStringLiteral("查询条件")))
        conditions << c.cfname;
    if (GetParam() == QStringLiteral("镜架库存查询"))
        EXPECT_TRUE(conditions.contains(QStringLiteral("品名")));
    // The customer sales report must offer both a number condition and a name condition on the
    // customer table.
    if (GetParam() == QStringLiteral("客户销售查询")) {
        bool number = false, name = false;
        for (const Row& c : Rows(QStringLiteral("查询条件"))) {
            number |= c.efname == QStringLiteral("customer.number");
            name |= c.efname == QStringLiteral("customer.name");
        }
        EXPECT_TRUE(number && name);
    }
}

TEST_P(ReportDefinitions, EmptyConditionsPrepareOnTheTemplate)
{
    // An Input left at its defaults, with only the business database set, means no condition is
    // filled and no scope is given.
    ReportCompose::Input in;
    in.business = s_template;
    const ReportCompose::Result c = ReportCompose::Composer(s_local, GetParam()).Compose(in);
    EXPECT_TRUE(c.faults.isEmpty()) << c.faults.join(QStringLiteral("; "));
    QSqlQuery q(s_template);
    // prepare checks the statement's syntax and the names it uses against the template's schema
    // without running it.
    EXPECT_TRUE(q.prepare(c.statement)) << q.lastError().text() << "\n" << c.statement;
}

TEST_P(ReportDefinitions, RunsOnTheChainWithTheFieldsItsReadersNeed)
{
    ReportCompose::Input in;
    in.business = s_chain;
    const ReportCompose::Result c = ReportCompose::Composer(s_local, GetParam()).Compose(in);
    // Runs the report with no condition filled, so the generated chain should give rows for every
    // report outside mayBeEmpty.
    QSqlQuery q = Run(s_chain, c.statement);
    const QSqlRecord rec = q.record();
    QStringList fields;
    for (int i = 0; i < rec.count(); ++i)
        fields << rec.fieldName(i);
    for (const QString& f : NeedsOf(GetParam()).fields)
        EXPECT_TRUE(fields.contains(f)) << f << " in " << fields.join(QLatin1Char(','));
    const QList<Row> cols = Rows(QStringLiteral("查询结果"));
    // Every computed column reads its input fields by name from the record, so each field listed
    // in kComputed must be selected.
    for (const Row& col : cols)
        for (const QString& f : kComputed.value(col.cfname))
            EXPECT_TRUE(fields.contains(f)) << col.cfname << " reads " << f;
    // Reports in LocallySorted need field names that are unique within the record; the set's size
    // equals the list's size only when no name repeats.
    if (ReportCompose::LocallySorted().contains(GetParam()))
        EXPECT_EQ(QSet<QString>(fields.begin(), fields.end()).size(), fields.size()) << "the staged copy needs unique names";
    // the price basis reads the four prices from the hidden columns 1 to 4
    if (GetParam() == QStringLiteral("库存查询"))
        EXPECT_EQ(fields.mid(1, 4), QStringList({ "jhprice", "lsprice", "price2", "dbprice" }));
    // the grid maps fields by position: the shown columns that skip empty
    // records must never see one
    QList<int> skipping;
    // Counts only the columns that select something, so that it matches the field's position in
    // the record, hidden columns included. For example, hidden id, shown 商品全名, computed 销售比重 and
    // shown 客商全名 make skipping {1, 2}.
    int field = 0;
    for (const Row& col : cols) {
        if (col.efname.contains(QStringLiteral("truth-")))
            continue;
        if (SkipsBy(GetParam(), col.cfname))
            skipping << field;
        ++field;
    }
    int rows = 0;
    while (q.next()) {
        ++rows;
        for (int f : skipping)
            EXPECT_FALSE(q.value(f).toString().isEmpty()) << "record " << rows << " would be skipped";
    }
    // The chain has no notes, affairs, messages, salaries, cards, SMS or
    // spectacles in waiting; the report window's walk has them.
    static const QStringList mayBeEmpty = { "库存上限报警", "库存下限报警", "成本异常报警", "业务草稿查询", "借进转进货查询", "借转销售查询",
                                            "镜片进货订单统计", "镜片销售订单统计", "销售订单统计", "进货订单统计",
                                            "应付单据查询", "积分变化查询", "客户备注记录查询", "客户介绍人数查询", "职员提成查询",
                                            "职员验光次数查询", "职员制镜数量查询", "费用支出查询", "其它收入查询", "固定资产查询",
                                            "职员工资查询", "部门工资查询", "加工查询", "配送查询", "取镜查询", "短信收发记录查询",
                                            "消息记录查询", "储值卡充值消费记录查询", "事务查询", "供货商收款统计", "消费群查询",
                                            "客户职业统计", "客户来店原因统计" };
    // Every other report must return at least one record from the generated chain.
    if (!mayBeEmpty.contains(GetParam()))
        EXPECT_GT(rows, 0) << c.statement;
}

TEST_P(ReportDefinitions, FilledConditionsAndScopesStayOneStatement)
{
    // Every condition is filled and every scope is set, and all of it must still compose without
    // faults into a single statement that runs.
    const ReportCompose::Result c = ReportCompose::Composer(s_local, GetParam()).Compose(Filled(s_chain));
    EXPECT_TRUE(c.faults.isEmpty()) << c.faults.join(QStringLiteral("; "));
    QSqlQuery q = Run(s_chain, c.statement);
    int rows = 0;
    while (q.next())
        ++rows;
    // every typed value is a quoted text that matches nothing
    const QList<Row> conds = Rows(QStringLiteral("查询条件"));
    // Only an edit condition that is neither a date nor a due-days value gets the quoted text, and
    // that text matches no record.
    const bool typed = std::any_of(conds.begin(), conds.end(), [](const Row& r) {
        return r.wobject == QStringLiteral("edit") && !r.cfname.contains(QStringLiteral("日期"))
            && !r.cfname.startsWith(QStringLiteral("到期天数"));
    });
    // Reports without such a condition may still return rows: dates and day counts alone do not
    // rule records out.
    if (typed)
        EXPECT_EQ(rows, 0) << c.statement;
}

// Where the actions and the totals find a row's record: the hidden key
// columns in order (their field names), and so whether column 1 is the row
// number.
TEST_P(ReportDefinitions, KeyColumnsWhereTheActionsReadThem)
{
    // The field names that the hidden columns must have, in order. Reports outside this map are
    // not checked.
    static const QMap<QString, QStringList> keys = {
        { "应收应付查询", { "id" } },
        { "应收单据查询", { "id", "djid" } },
        { "应付单据查询", { "id", "djid" } },
        { "配镜记录查询", { "id", "djtype", "sfmoney" } },
        { "积分变化查询", { "id", "khid", "customerid", "jsrjfchange" } },
        { "客户备注记录查询", { "id" } },
        { "往来客商查询", { "id" } },
        { "消费群查询", { "id" } },
        { "职员回款统计", { "id" } },
        { "职员提成查询", { "id" } },
        { "职员验光次数查询", { "id" } },
        { "职员制镜数量查询", { "id" } },
        { "现金银行查询", { "id" } },
        { "现金银行回款统计", { "id" } },
        { "职员工资查询", { "id" } },
        { "加工查询", { "id", "djid" } },
        { "配送查询", { "id", "djid" } },
        { "取镜查询", { "id", "djid" } },
        { "短信收发记录查询", { "id", "customerid" } },
        { "消息记录查询", { "id" } },
        { "事务查询", { "id", "customerid" } },
    };
    if (!keys.contains(GetParam()))
        return; // no action reads its keys by place
    ReportCompose::Input in;
    in.business = s_chain;
    const ReportCompose::Result c = ReportCompose::Composer(s_local, GetParam()).Compose(in);
    QSqlQuery q = Run(s_chain, c.statement);
    // The hidden columns come first (checked by ColumnsComeHiddenFirstThenNumberedFromOne), so the
    // k-th hidden column is field k. For example, 配镜记录查询 must give fields 0 to 2 named id, djtype
    // and sfmoney.
    QStringList hidden;
    for (const Row& col : Rows(QStringLiteral("查询结果")))
        if (col.cfname.isEmpty())
            hidden << q.record().fieldName(int(hidden.size()));
    EXPECT_EQ(hidden, keys.value(GetParam()));
    // the second key of the document lists is the document id again
    if (keys.value(GetParam()).contains(QStringLiteral("djid")))
        while (q.next())
            EXPECT_EQ(q.value(0), q.value(1));
}

// The report names are Chinese, so each test is named by its index instead, as r0, r1 and so on,
// because gtest test names may contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shipped, ReportDefinitions, ::testing::ValuesIn(kReports.begin(), kReports.end()),
    [](const ::testing::TestParamInfo<QString>& info) { return "r" + std::to_string(info.index); });

// Uses its own temporary directory and connection, so it runs apart from the fixture's shared
// databases.
TEST(ReportDefinitionList, EveryReportShipsItsRowsOnce)
{
    QTemporaryDir dir;
    SetScriptDir(QStringLiteral(PQ_SOURCE_DIR "/data"));
    SetDataDir(dir.path());
    QString error;
    const QString path = dir.filePath(QStringLiteral("local.db"));
    ASSERT_TRUE(BuildDatabaseFile(QStringLiteral("local"), path, &error)) << error.toStdString();
    {
        // The inner block lets db and each query go out of scope before removeDatabase is called
        // on this connection.
        QSqlDatabase db = OpenDatabaseFile(path, QStringLiteral("defs-list"), &error);
        for (const QString& r : kReports) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select setname, count(*) from readset where rname=? group by setname"));
            q.addBindValue(r);
            q.exec();
            QMap<QString, int> sets;
            while (q.next())
                sets[q.value(0).toString()] = q.value(1).toInt();
            // Every main report needs rows for conditions, result columns and tables. It may have
            // at most one 分组 row, and exactly one 排序 row except 镜架库存查询, which has none.
            EXPECT_GT(sets.value(QStringLiteral("查询条件")), 0) << r;
            EXPECT_GT(sets.value(QStringLiteral("查询结果")), 0) << r;
            EXPECT_GT(sets.value(QStringLiteral("查询表名")), 0) << r;
            EXPECT_LE(sets.value(QStringLiteral("分组")), 1) << r;
            EXPECT_EQ(sets.value(QStringLiteral("排序")), r == QStringLiteral("镜架库存查询") ? 0 : 1) << r;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("defs-list"));
    SetScriptDir(QString());
    SetDataDir(QString());
}

// The order parts the sort dialogs write name fields of the sorted result or
// columns of its tables; each runs after the report's own statement.
TEST(ReportDefinitionSorts, DialogKeysRunOnTheResult)
{
    struct Sort {
        const char* report;
        const char* order;
    };
    // The texts that the sort dialogs write: plain result field names, and table-qualified columns
    // such as customer.name.
    static const Sort sorts[] = {
        { "事务查询", "order by rq" }, { "事务查询", "order by jsr desc" }, { "事务查询", "order by ifwc,rq" },
        { "客户备注记录查询", "order by rq" }, { "客户备注记录查询", "order by zt" }, { "客户备注记录查询", "order by class desc" },
        { "客户备注记录查询", "order by jsr" },
        { "应收应付查询", "order by ysmoney desc" }, { "应收应付查询", "order by yfmoney" },
        { "进货订单统计", "order by customer.name" }, { "进货订单统计", "order by goods.name" },
        { "销售订单统计", "order by customer.name" }, { "销售订单统计", "order by goods.name" },
        { "借进商品查询", "order by customer.name,goods.name" }, { "借出商品查询", "order by goods.name,customer.name" },
        { "往来客商查询", "order by customer.birthday" }, { "往来客商查询", "order by customer.jf desc" },
        { "消费群查询", "order by customer.pjrq" }, { "消费群查询", "order by customer.xfmoney desc" },
        { "职员回款统计", "order by sfmoney desc" }, { "客户回款统计", "order by sfmoney" }, { "供货商收款统计", "order by sfmoney" },
    };
    QTemporaryDir dir;
    SetScriptDir(QStringLiteral(PQ_SOURCE_DIR "/data"));
    SetDataDir(dir.path());
    QString error;
    ASSERT_TRUE(BuildDatabaseFile(QStringLiteral("local"), dir.filePath(QStringLiteral("local.db")), &error)) << error.toStdString();
    ASSERT_TRUE(EnsureTemplate(&error)) << error.toStdString();
    {
        QSqlDatabase local = OpenDatabaseFile(dir.filePath(QStringLiteral("local.db")), QStringLiteral("defs-sorts"), &error);
        QSqlDatabase business = OpenDatabaseFile(TemplatePath(), QStringLiteral("defs-sorts-template"), &error);
        // Each entry overwrites the 排序 row of its report in the local copy before composing.
        // Entries for the same report simply replace one another, and each compose sees only the
        // latest text.
        for (const Sort& sort : sorts) {
            QSqlQuery set(local);
            set.prepare(QStringLiteral("update readset set qstring=? where rname=? and setname='排序'"));
            set.addBindValue(QString::fromUtf8(sort.order));
            set.addBindValue(QString::fromUtf8(sort.report));
            ASSERT_TRUE(set.exec());
            ReportCompose::Input in;
            in.business = business;
            const QString st = ReportCompose::Composer(local, QString::fromUtf8(sort.report)).Compose(in).statement;
            // The order part must close the composed statement exactly as written, so it is
            // appended after the report's own statement.
            EXPECT_TRUE(st.endsWith(QString::fromUtf8(sort.order))) << st;
            QSqlQuery q(business);
            // Prepared, not run, on the template, which is enough to resolve the field and column
            // names that the order part uses.
            EXPECT_TRUE(q.prepare(st)) << q.lastError().text() << "\n" << st;
        }
    }
    for (const char* name : { "defs-sorts", "defs-sorts-template" })
        QSqlDatabase::removeDatabase(QLatin1String(name));
    SetScriptDir(QString());
    SetDataDir(QString());
}

// The custom definitions: the custom tab selects their columns from their
// tables through their fixed pieces, with its group and order parts.
class CustomDefinitions : public ReportDefinitions { };

TEST_P(CustomDefinitions, FixedPartsRunOnTheChain)
{
    // The statement is built here the way the custom tab builds it: the columns that select
    // something, the tables joined by commas, then the fixed pieces, then the first 分组 and 排序
    // rows.
    QStringList select, tables;
    for (const Row& c : Rows(QStringLiteral("查询结果")))
        if (!c.efname.contains(QStringLiteral("truth-")))
            select << c.efname;
    for (const Row& t : ReportCompose::Rows(s_local, GetParam(), QStringLiteral("查询表名"), false))
        tables << t.etname;
    // A custom definition with no 查询表名 row has no tables of its own to check here.
    if (tables.isEmpty())
        GTEST_SKIP() << "shares the document browser's statement";
    ASSERT_FALSE(select.isEmpty());
    QString st = QStringLiteral("select ") + select.join(QLatin1Char(',')) + QStringLiteral(" from ") + tables.join(QLatin1Char(','));
    for (const Row& r : Rows(QStringLiteral("查询条件"), false))
        if (!r.qstring.isEmpty())
            st += QStringLiteral(" ") + r.qstring;
    for (const char* part : { "分组", "排序" }) {
        const QList<Row> rows = ReportCompose::Rows(s_local, GetParam(), QString::fromUtf8(part), false);
        if (!rows.isEmpty())
            st += QStringLiteral(" ") + rows.first().qstring;
    }
    // Only that the statement runs is checked. The rows it returns are not examined.
    Run(s_chain, st);
}

// The by-class definitions: a label column the fill writes the class into,
// and figures summed over the standard report's tables and fixed pieces.
class ByClassDefinitions : public ReportDefinitions { };

TEST_P(ByClassDefinitions, LabelColumnAndFiguresOverTheReportsTables)
{
    // Drops the four-character 按类查询 ending and appends 查询, so 商品销售按类查询 would map to 商品销售查询.
    const QString main = GetParam().chopped(4) + QStringLiteral("查询");
    bool label = false;
    QStringList select;
    for (const Row& c : Rows(QStringLiteral("查询结果"))) {
        // The label is a computed column whose caption contains 类别. It selects nothing, because
        // the fill writes the class into it.
        label |= c.cfname.contains(QStringLiteral("类别")) && c.efname.contains(QStringLiteral("truth-"));
        if (!c.efname.contains(QStringLiteral("truth-")))
            select << c.efname;
    }
    EXPECT_TRUE(label);
    QStringList tables;
    // Tables and fixed pieces come from the main report, not from the by-class definition.
    for (const Row& t : ReportCompose::Rows(s_local, main, QStringLiteral("查询表名"), false))
        tables << t.etname;
    ASSERT_FALSE(tables.isEmpty()) << main;
    QString st = QStringLiteral("select ") + select.join(QLatin1Char(',')) + QStringLiteral(" from ") + tables.join(QLatin1Char(','));
    for (const Row& r : ReportCompose::Rows(s_local, main, QStringLiteral("查询条件"), false))
        if (!r.qstring.isEmpty())
            st += QStringLiteral(" ") + r.qstring;
    // No group or order part is added, so only whether the summed figures run over the main
    // report's tables is checked.
    Run(s_chain, st);
}

// Defined after the fixtures but before their instantiations. Definitions within one file are
// initialized in order, so both lists are filled before ValuesIn reads them.
const QStringList kCustom = Reports(1);
const QStringList kByClass = Reports(2);
// Lets an empty kCustom or kByClass leave its suite without parameters, instead of gtest reporting
// the suite as uninstantiated.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CustomDefinitions);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ByClassDefinitions);
// The prefixes c and b keep the index-based names of the custom and by-class tests apart from the
// main reports' r names.
INSTANTIATE_TEST_SUITE_P(Shipped, CustomDefinitions, ::testing::ValuesIn(kCustom.begin(), kCustom.end()),
    [](const ::testing::TestParamInfo<QString>& info) { return "c" + std::to_string(info.index); });
INSTANTIATE_TEST_SUITE_P(Shipped, ByClassDefinitions, ::testing::ValuesIn(kByClass.begin(), kByClass.end()),
    [](const ::testing::TestParamInfo<QString>& info) { return "b" + std::to_string(info.index); });

} // namespace
