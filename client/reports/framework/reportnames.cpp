/*
 * Answers, by exact report name, which group a report belongs to and how the report window lays
 * itself out for it. Each predicate keeps a function-local static set of names, built once through
 * Set, and tests membership through In; ReadsCostRight also accepts any name that contains a fixed
 * substring. LayoutOf starts from an all-false Layout and walks its name rows in a fixed order,
 * each row only setting flags to true. A report found in several rows therefore ends with the
 * union of their flags. Stem drops the last two characters of a name, ready for the custom and
 * by-class suffixes.
 */
#include "reportnames.h"

#include <QSet>

namespace ReportNames {

namespace {

// Each literal is decoded as UTF-8, so the Chinese names compare equal to QStrings built
// elsewhere; a repeated name collapses into one entry.
QSet<QString> Set(std::initializer_list<const char*> names)
{
    QSet<QString> set;
    for (const char* n : names)
        set.insert(QString::fromUtf8(n));
    return set;
}

// Membership is exact and case-sensitive: a name with a stray space or a different case is not in
// the set.
bool In(const QSet<QString>& set, const QString& report) { return set.contains(report); }

} // namespace

bool IsComputed(const QString& report)
{
    // The set is built on the first call and kept for the program's life, so later calls only look
    // the name up.
    static const QSet<QString> names = Set({ "商品销售分布查询", "职员销售统计", "职员应收应付款统计", "客户销售统计", "进销存变动表",
                                             "商品库存分布查询", "经营情况查询", "资产负债表(树形表)查询", "资产负债表(平衡表)查询",
                                             "平均可销天数查询", "单据帐户收款情况查询", "分店帐户收款情况查询", "迟到早退查询",
                                             "回访客户查询", "应收对帐", "应付对帐", "品牌进销存变动表", "品牌销售分布查询",
                                             "品牌库存分布查询" });
    return In(names, report);
}

bool IsLensMatrix(const QString& report)
{
    static const QSet<QString> names = Set({ "镜片库存查询", "隐形眼镜库存查询", "镜片销售查询", "隐形眼镜销售查询", "镜片进货查询",
                                             "隐形眼镜进货查询", "镜片销售订单统计", "镜片进货订单统计" });
    return In(names, report);
}

// The frame matrix is a single name compared directly, and the lens names come from their own set;
// together they make up the matrix group.
bool IsMatrix(const QString& report) { return report == kFrameMatrix || IsLensMatrix(report); }

bool IsLocallySorted(const QString& report)
{
    static const QSet<QString> names = Set({ "商品销售查询", "客户销售查询", "职员销售查询", "仓库销售查询", "品牌销售查询",
                                             "验光师销售查询", "配镜师销售查询", "加工师销售查询", "检验员销售查询" });
    return In(names, report);
}

bool ReadsCostRight(const QString& report)
{
    static const QSet<QString> names = Set({ "库存查询", "销售成本查询", "客户销售统计", "职员销售统计", "变价调拨查询",
                                             "销售日报查询", "销售月报查询", "成本异常报警", "借进商品查询", "借出商品查询",
                                             "借进查询", "借出查询", "借进还出查询", "借出还回查询", "进货查询", "进销存变动表",
                                             "平均可销天数查询", "品牌库存查询", "品牌进销存变动表", "同价调拨查询",
                                             "调拨流水帐查询" });
    // Besides the listed names, any report whose name contains 销售查询 reads the right, so a sales
    // query of that naming counts without being listed.
    return In(names, report) || report.contains(QStringLiteral("销售查询"));
}

QString ClassTreeKind(const QString& report)
{
    // The menu calls the loan-to-sale report 借转销售查询; both names load the tree.
    static const QSet<QString> goods = Set({ "进货查询", "商品销售查询", "库存查询", "同价调拨查询", "变价调拨查询", "报损查询",
                                             "报溢查询", "赠送查询", "获赠查询", "借进查询", "借进还出查询", "借进转进货查询",
                                             "借出查询", "借出还回查询", "借转商品销售查询", "借转销售查询", "商品调价查询",
                                             "商品销售分布查询", "进销存变动表", "商品库存分布查询", "拆装/生产查询" });
    static const QSet<QString> subjects = Set({ "经营情况查询", "资产负债表(树形表)查询", "资产负债表(平衡表)查询" });
    // The three sets share no name, so the order of the tests decides nothing; a report in none of
    // them gets an empty string.
    if (In(goods, report))
        return QStringLiteral("商品类别");
    if (report == QStringLiteral("客户销售查询"))
        return QStringLiteral("客商类别");
    if (In(subjects, report))
        return QStringLiteral("科目类别");
    return QString();
}

bool ComparesExactly(const QString& report)
{
    static const QSet<QString> names = Set({ "镜片库存查询", "镜片销售查询", "镜片进货查询", "隐形眼镜库存查询", "隐形眼镜进货查询",
                                             "隐形眼镜销售查询", "镜架库存查询" });
    return In(names, report);
}

WholeMatch WageCondition(const QString& report, const QString& column)
{
    static const QSet<QString> names = Set({ "职员工资查询", "部门工资查询" });
    if (!In(names, report))
        return WholeMatch::None;
    // The column is trimmed and lower-cased first, so " PAY.NF " matches like pay.nf; the report
    // name must still match exactly.
    const QString c = column.trimmed().toLower();
    if (c == QStringLiteral("pay.nf") || c == QStringLiteral("pay.yf"))
        return WholeMatch::Number;
    if (c == QStringLiteral("pay.bm"))
        return WholeMatch::Text;
    return WholeMatch::None;
}

bool IsGoodsByClass(const QString& report)
{
    static const QSet<QString> names = Set({ "进货查询", "商品销售查询", "库存查询", "同价调拨查询", "变价调拨查询", "报损查询",
                                             "报溢查询", "赠送查询", "获赠查询", "借进查询", "借进还出查询", "借进转进货查询",
                                             "借出查询", "借出还回查询", "借转商品销售查询", "借转销售查询", "商品调价查询",
                                             "借进商品查询", "借出商品查询", "拆装/生产查询" });
    return In(names, report);
}

// qMax keeps the count from going negative, so a name of one or two characters gives "". For
// example, 商品销售查询 (six characters) gives 商品销售, and CustomReportName then makes 商品销售自定义查询.
QString Stem(const QString& report) { return report.left(qMax(0, int(report.size()) - 2)); }

Layout LayoutOf(const QString& report, const QString& reportParam, bool oneTraderOnly)
{
    Layout l;
    // Captures l by reference, so the flag lands on the layout that is returned.
    auto customOff = [&] { l.customTabOff = true; };
    static const QSet<QString> row1 = Set({ "镜架库存查询", "镜片库存查询", "隐形眼镜库存查询", "镜片销售查询", "隐形眼镜销售查询",
        "镜片进货查询", "隐形眼镜进货查询", "品牌销售查询", "屈光度销售查询", "散光度销售查询", "职员提成查询", "配镜记录查询",
        "职员验光次数查询", "职员制镜数量查询", "积分变化查询", "销售日报查询", "销售月报查询", "应收单据查询", "应付单据查询",
        "镜片销售订单统计", "镜片进货订单统计", "短信收发记录查询", "客户介绍人数查询", "消息记录查询", "品牌库存查询",
        "品牌进销存变动表", "客户备注记录查询", "验光师销售查询", "配镜师销售查询", "加工师销售查询", "检验员销售查询",
        "客户职业统计", "客户来店原因统计", "供货商销售查询", "储值卡充值消费记录查询" });
    static const QSet<QString> row2 = Set({ "迟到早退查询", "加工查询", "配送查询", "取镜查询", "回访客户查询", "品牌销售分布查询",
                                            "品牌库存分布查询" });
    static const QSet<QString> row3 = Set({ "现金银行查询", "费用支出查询", "其它收入查询", "固定资产查询" });
    static const QSet<QString> row5 = Set({ "商品销售分布查询", "商品库存分布查询" });
    static const QSet<QString> row9 = Set({ "借进商品查询", "借出商品查询", "职员销售查询", "仓库销售查询", "销售成本查询",
        "现金银行回款统计", "验光师销售查询", "配镜师销售查询", "加工师销售查询", "检验员销售查询", "销售流水帐查询" });
    static const QSet<QString> row10 = Set({ "进货订单统计", "销售订单统计", "经营历程查询", "业务草稿查询", "全部仓库上下限设置",
                                             "事务查询" });
    static const QSet<QString> row11 = Set({ "经营情况查询", "资产负债表(树形表)查询", "成本异常报警", "库存上限报警",
        "库存下限报警", "平均可销天数查询", "加工检测记录查询", "单据帐户收款情况查询", "分店帐户收款情况查询",
        "商品批号跟踪查询" });
    static const QSet<QString> row12 = Set({ "库存盘点", "消费群查询", "进货流水帐查询", "职员工资查询", "部门工资查询",
        "调拨流水帐查询", "职员销售统计", "职员应收应付款统计", "客户销售统计", "职员回款统计", "客户回款统计", "借进查询",
        "借进还出查询", "借进转进货查询", "借出查询", "借出还回查询", "借转销售查询", "供货商收款统计", "应收对帐", "应付对帐" });
    static const QSet<QString> row14 = Set({ "库存上限报警", "库存下限报警", "回访客户查询" });

    // No block ever sets a flag back to false, so a name in several rows keeps every flag those
    // rows set. For example, 回访客户查询 sits in row2 and row14 and ends with customTabOff, byClassOff,
    // totalsOff and run.
    if (In(row1, report)) {
        customOff();
        l.byClassOff = true;
    }
    if (In(row2, report)) {
        customOff();
        l.byClassOff = true;
        l.totalsOff = true;
    }
    if (In(row3, report)) {
        l.conditionsOff = true;
        l.run = true;
    }
    if (report == QStringLiteral("资产负债表(平衡表)查询")) {
        l.conditionsOff = true;
        l.totalsOff = true;
        l.run = true;
    }
    if (In(row5, report)) {
        l.totalsOff = true;
        customOff();
    }
    if (report == QStringLiteral("进销存变动表"))
        customOff();
    // The custom tab is active either way; oneTraderOnly only decides whether it also runs at
    // once.
    if (report == QStringLiteral("应收应付查询")) {
        l.commonTabOff = true;
        l.customByClassOff = true;
        l.customTabActive = true;
        if (!oneTraderOnly)
            l.runCustom = true;
    }
    if (report == QStringLiteral("商品价格查询")) {
        l.byClassOff = l.customByClassOff = l.totalsOff = true;
    }
    if (In(row9, report))
        l.byClassOff = l.customByClassOff = true;
    if (In(row10, report))
        l.byClassOff = l.customByClassOff = l.totalsOff = true;
    if (In(row11, report)) {
        customOff();
        l.byClassOff = l.totalsOff = true;
    }
    if (In(row12, report)) {
        customOff();
        l.byClassOff = true;
    }
    // A non-empty reportParam moves to the custom tab and turns the common tab off. An empty one
    // keeps the common tab and turns both by-class buttons off. popupMenu and totalsOff are set in
    // both cases.
    if (report == QStringLiteral("往来客商查询")) {
        l.popupMenu = true;
        l.totalsOff = true;
        if (!reportParam.isEmpty()) {
            l.commonTabOff = true;
            l.customByClassOff = true;
            l.customTabActive = true;
        } else {
            l.byClassOff = l.customByClassOff = true;
        }
    }
    if (In(row14, report))
        l.run = true;
    // Only the exact param 查询到期的事务 runs the custom tab; any other param, the empty one included,
    // runs the common query. This report is also in row10, which has already turned its by-class
    // buttons and totals off.
    if (report == QStringLiteral("事务查询")) {
        if (reportParam == QStringLiteral("查询到期的事务")) {
            l.customTabActive = true;
            l.runCustom = true;
        } else {
            l.run = true;
        }
    }
    return l;
}

bool ShowsRegionHint(const QString& report)
{
    // These are the seven frame and lens reports of the matrix group; a report not in the set gets
    // a caption without the hint.
    static const QSet<QString> names = Set({ "镜架库存查询", "镜片库存查询", "隐形眼镜库存查询", "镜片销售查询", "隐形眼镜销售查询",
                                             "镜片进货查询", "隐形眼镜进货查询" });
    return In(names, report);
}

} // namespace ReportNames
