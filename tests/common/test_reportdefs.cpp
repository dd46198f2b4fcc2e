// The shipped definitions of the goods and document reports: the rules the
// report window relies on, and their statements run against the template and
// against a small generated chain.
#include "reportcompose.h"

#include "../../bench/shopset_chain.h"

#include "datadir.h"
#include "schema.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <ostream>

// Texts in failure messages.
inline std::ostream& operator<<(std::ostream& out, const QString& text)
{
    return out << text.toStdString();
}

namespace {

using ReportCompose::Row;

const QStringList kReports = {
    "进货查询", "进货流水帐查询", "镜片进货查询", "隐形眼镜进货查询",
    "销售日报查询", "销售月报查询", "品牌销售查询", "镜片销售查询", "隐形眼镜销售查询", "商品销售查询", "客户销售查询",
    "职员销售查询", "仓库销售查询", "供货商销售查询", "验光师销售查询", "配镜师销售查询", "加工师销售查询", "检验员销售查询",
    "销售流水帐查询", "销售成本查询",
    "库存查询", "库存盘点", "品牌库存查询", "商品批号跟踪查询", "镜架库存查询", "镜片库存查询", "隐形眼镜库存查询",
    "库存上限报警", "库存下限报警", "全部仓库上下限设置", "成本异常报警",
    "报损查询", "报溢查询", "赠送查询", "获赠查询", "同价调拨查询", "变价调拨查询", "调拨流水帐查询", "商品调价查询",
    "拆装/生产查询", "加工检测记录查询",
    "借进商品查询", "借出商品查询", "借进查询", "借进还出查询", "借进转进货查询", "借出查询", "借出还回查询", "借转销售查询",
    "进货订单统计", "销售订单统计", "镜片进货订单统计", "镜片销售订单统计", "经营历程查询", "业务草稿查询",
    "商品价格查询",
};

// Captions a column rule computes, and the fields each reads by name.
const QMap<QString, QStringList> kComputed = {
    { "成本均价", { "kcsl", "kcje" } }, { "平均进价", { "jhsl", "jhje" } }, { "销售均价", { "xssl", "xsje" } },
    { "调拨均价", { "dbsl", "dbje" } }, { "不含税均价", { "bhssl", "bhsje" } }, { "毛利率(%)", { "xsml", "xsje" } },
    { "销售比重", {} }, { "毛利比重", {} }, { "进销差价", { "lsprice", "jhprice" } },
};

const QStringList kSalesFamily = { "商品销售查询", "客户销售查询", "职员销售查询", "仓库销售查询", "验光师销售查询",
                                   "配镜师销售查询", "加工师销售查询", "检验员销售查询", "供货商销售查询" };
const QStringList kLensMatrices = { "镜片库存查询", "隐形眼镜库存查询", "镜片销售查询", "隐形眼镜销售查询", "镜片进货查询",
                                    "隐形眼镜进货查询", "镜片销售订单统计", "镜片进货订单统计" };

// What the totals, the actions and the other windows read of each report:
// captions of shown columns and names of result fields.
struct Needs {
    QStringList captions;
    QStringList fields;
};

Needs NeedsOf(const QString& r)
{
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
    };
    Needs n = table.value(r);
    if (kSalesFamily.contains(r)) {
        n.captions << "销售数量" << "销售金额" << "销售毛利" << "销售比重" << "毛利比重";
        n.fields << "xssl" << "xsje" << "ml";
        if (r == QStringLiteral("商品销售查询"))
            n.fields << "number" << "name";
        if (r.contains(QStringLiteral("师")) || r == QStringLiteral("职员销售查询"))
            n.fields << "name";
    }
    return n;
}

// Reports whose grid fill never skips a record by these captions.
const QStringList kSkipCaptions = { "商品全名", "客商全名", "职员名称", "仓库名称" };
bool SkipsBy(const QString& report, const QString& caption)
{
    if (caption == QStringLiteral("商品全名")
        && (report == QStringLiteral("销售流水帐查询") || report == QStringLiteral("进货流水帐查询")
            || report == QStringLiteral("商品批号跟踪查询")))
        return false;
    return kSkipCaptions.contains(caption);
}

class ReportDefinitions : public ::testing::TestWithParam<QString> {
public:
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
        ASSERT_TRUE(QFile::copy(TemplatePath(), chain));
        QFile(chain).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        s_local = OpenDatabaseFile(s_dir->filePath(QStringLiteral("local.db")), QStringLiteral("defs-local"), &error);
        s_template = OpenDatabaseFile(TemplatePath(), QStringLiteral("defs-template"), &error);
        s_chain = OpenDatabaseFile(chain, QStringLiteral("defs-chain"), &error);
        ASSERT_TRUE(s_local.isOpen() && s_template.isOpen() && s_chain.isOpen()) << error.toStdString();
        ShopSet::MakeChain(s_chain, ShopSet::ChainSize::Small());
    }
    static void TearDownTestSuite()
    {
        s_local = s_template = s_chain = QSqlDatabase();
        for (const char* name : { "defs-local", "defs-template", "defs-chain" })
            QSqlDatabase::removeDatabase(QLatin1String(name));
        SetScriptDir(QString());
        SetDataDir(QString());
        delete s_dir;
        s_dir = nullptr;
    }

protected:
    static QList<Row> Rows(const QString& setname, bool byOrd = true)
    {
        return ReportCompose::Rows(s_local, GetParam(), setname, byOrd);
    }
    // Every condition filled: dates around the chain, a quote in every typed
    // value, the boxes as stored.
    static ReportCompose::Input Filled(QSqlDatabase business)
    {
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
        in.scope.stores = { QStringLiteral("总店"), QStringLiteral("O'Neil") };
        in.scope.sell = QStringLiteral("零售");
        return in;
    }
    static QSqlQuery Run(QSqlDatabase db, const QString& sql)
    {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text() << "\n" << sql;
        return q;
    }

    static QTemporaryDir* s_dir;
    static QSqlDatabase s_local, s_template, s_chain;
};

QTemporaryDir* ReportDefinitions::s_dir = nullptr;
QSqlDatabase ReportDefinitions::s_local;
QSqlDatabase ReportDefinitions::s_template;
QSqlDatabase ReportDefinitions::s_chain;

TEST_P(ReportDefinitions, ColumnsComeHiddenFirstThenNumberedFromOne)
{
    const QList<Row> cols = Rows(QStringLiteral("查询结果"));
    ASSERT_FALSE(cols.isEmpty());
    int shown = 0;
    for (const Row& c : cols) {
        if (c.cfname.isEmpty()) {
            EXPECT_EQ(shown, 0) << "hidden column after a shown one: " << c.efname;
            EXPECT_LE(c.ord, 0) << c.efname;
        } else {
            EXPECT_EQ(c.ord, ++shown) << c.cfname;
            EXPECT_GT(c.width, 0) << c.cfname;
        }
        if (GetParam() != QStringLiteral("经营历程查询") && GetParam() != QStringLiteral("业务草稿查询"))
            EXPECT_FALSE(c.efname.contains(QStringLiteral("where"))) << c.efname;
    }
}

TEST_P(ReportDefinitions, ComputedColumnsSelectNothingAndOthersDo)
{
    for (const Row& c : Rows(QStringLiteral("查询结果"))) {
        const bool truth = c.efname.contains(QStringLiteral("truth-"));
        EXPECT_EQ(truth, kComputed.contains(c.cfname)) << c.cfname << " " << c.efname;
    }
}

TEST_P(ReportDefinitions, ConditionsHaveUniqueOrdsAndBracketTheirOrs)
{
    QSet<int> ords;
    bool shownSeen = false;
    for (const Row& r : Rows(QStringLiteral("查询条件"), false)) {
        EXPECT_NE(r.ord, 0) << r.cfname;
        EXPECT_FALSE(ords.contains(r.ord)) << "ord twice: " << r.ord;
        ords.insert(r.ord);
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
    for (const Row& c : Rows(QStringLiteral("查询条件"))) {
        if (c.wobject == QStringLiteral("checkbox")) {
            if (c.cfname == QStringLiteral("不显示库存为零的商品")) {
                EXPECT_TRUE(r == QStringLiteral("库存查询") || r == QStringLiteral("品牌库存查询") || r == QStringLiteral("库存盘点"));
            } else if (r == QStringLiteral("库存盘点")) {
                EXPECT_EQ(c.efname, QStringLiteral("storegoods.ifcheck"));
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
    for (const QString& wanted : NeedsOf(GetParam()).captions)
        EXPECT_TRUE(captions.contains(wanted)) << wanted;
    QStringList conditions;
    for (const Row& c : Rows(QStringLiteral("查询条件")))
        conditions << c.cfname;
    if (GetParam() == QStringLiteral("镜架库存查询"))
        EXPECT_TRUE(conditions.contains(QStringLiteral("品名")));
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
    ReportCompose::Input in;
    in.business = s_template;
    const ReportCompose::Result c = ReportCompose::Composer(s_local, GetParam()).Compose(in);
    EXPECT_TRUE(c.faults.isEmpty()) << c.faults.join(QStringLiteral("; "));
    QSqlQuery q(s_template);
    EXPECT_TRUE(q.prepare(c.statement)) << q.lastError().text() << "\n" << c.statement;
}

TEST_P(ReportDefinitions, RunsOnTheChainWithTheFieldsItsReadersNeed)
{
    ReportCompose::Input in;
    in.business = s_chain;
    const ReportCompose::Result c = ReportCompose::Composer(s_local, GetParam()).Compose(in);
    QSqlQuery q = Run(s_chain, c.statement);
    const QSqlRecord rec = q.record();
    QStringList fields;
    for (int i = 0; i < rec.count(); ++i)
        fields << rec.fieldName(i);
    for (const QString& f : NeedsOf(GetParam()).fields)
        EXPECT_TRUE(fields.contains(f)) << f << " in " << fields.join(QLatin1Char(','));
    const QList<Row> cols = Rows(QStringLiteral("查询结果"));
    for (const Row& col : cols)
        for (const QString& f : kComputed.value(col.cfname))
            EXPECT_TRUE(fields.contains(f)) << col.cfname << " reads " << f;
    if (ReportCompose::LocallySorted().contains(GetParam()))
        EXPECT_EQ(QSet<QString>(fields.begin(), fields.end()).size(), fields.size()) << "the staged copy needs unique names";
    // the price basis reads the four prices from the hidden columns 1 to 4
    if (GetParam() == QStringLiteral("库存查询"))
        EXPECT_EQ(fields.mid(1, 4), QStringList({ "jhprice", "lsprice", "price2", "dbprice" }));
    // the grid maps fields by position: the shown columns that skip empty
    // records must never see one
    QList<int> skipping;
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
    static const QStringList mayBeEmpty = { "库存上限报警", "库存下限报警", "成本异常报警", "业务草稿查询", "借进转进货查询", "借转销售查询",
                                            "镜片进货订单统计", "镜片销售订单统计", "销售订单统计", "进货订单统计" };
    if (!mayBeEmpty.contains(GetParam()))
        EXPECT_GT(rows, 0) << c.statement;
}

TEST_P(ReportDefinitions, FilledConditionsAndScopesStayOneStatement)
{
    const ReportCompose::Result c = ReportCompose::Composer(s_local, GetParam()).Compose(Filled(s_chain));
    EXPECT_TRUE(c.faults.isEmpty()) << c.faults.join(QStringLiteral("; "));
    QSqlQuery q = Run(s_chain, c.statement);
    int rows = 0;
    while (q.next())
        ++rows;
    // every typed value is a quoted text that matches nothing
    const QList<Row> conds = Rows(QStringLiteral("查询条件"));
    const bool typed = std::any_of(conds.begin(), conds.end(), [](const Row& r) {
        return r.wobject == QStringLiteral("edit") && !r.cfname.contains(QStringLiteral("日期"))
            && !r.cfname.startsWith(QStringLiteral("到期天数"));
    });
    if (typed)
        EXPECT_EQ(rows, 0) << c.statement;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ReportDefinitions, ::testing::ValuesIn(kReports.begin(), kReports.end()),
    [](const ::testing::TestParamInfo<QString>& info) { return "r" + std::to_string(info.index); });

TEST(ReportDefinitionList, EveryReportShipsItsRowsOnce)
{
    QTemporaryDir dir;
    SetScriptDir(QStringLiteral(PQ_SOURCE_DIR "/data"));
    SetDataDir(dir.path());
    QString error;
    const QString path = dir.filePath(QStringLiteral("local.db"));
    ASSERT_TRUE(BuildDatabaseFile(QStringLiteral("local"), path, &error)) << error.toStdString();
    {
        QSqlDatabase db = OpenDatabaseFile(path, QStringLiteral("defs-list"), &error);
        for (const QString& r : kReports) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select setname, count(*) from readset where rname=? group by setname"));
            q.addBindValue(r);
            q.exec();
            QMap<QString, int> sets;
            while (q.next())
                sets[q.value(0).toString()] = q.value(1).toInt();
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

} // namespace
