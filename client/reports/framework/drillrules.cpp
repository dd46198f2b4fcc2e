/*
 * Decides what a report row's drill does and how a detail opens from it. It picks the handler a
 * row runs, the family and detail name a report maps to, how the parent's conditions are carried
 * into the detail's condition rows, and the where part the detail runs with. DetailWhere starts
 * from the parent's lastWhere and layers family conditions and the row's key or class restriction
 * on it. CopyConditions renames class conditions to full-name ones, copies values through
 * ReportConventions, then puts class paths back. The number helpers format figures with at most 15
 * significant digits.
 */
#include "reports/framework/drillrules.h"

#include "reports/framework/reportconventions.h"
#include "reports/framework/reporttraits.h"

#include "sqltext.h"

#include <QHash>
#include <cmath>

namespace Drill {
namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

QStringList Names(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* n : names)
        out << S(n);
    return out;
}

// The text inside quotes, every ' doubled.
QString Inner(const QString& text)
{
    // The outer quotes are stripped so the text can sit inside a larger quoted pattern, as in
    // ClassMatch's like.
    QString q = SqlQuote(text);
    return q.mid(1, q.size() - 2);
}

} // namespace

QString IdLiteral(const QString& key)
{
    bool ok = false;
    // A key that parses as an integer after trimming is written bare, e.g. " 42 " gives 42; any
    // other key is quoted.
    const qlonglong id = key.trimmed().toLongLong(&ok);
    return ok ? QString::number(id) : SqlQuote(key);
}

// ---------------------------------------------------------------------------
// Row dispatch

RowAction DispatchFor(const QString& reportName)
{
    struct Step {
        QStringList reports;
        const char* handler;
        bool withSender;
    };
    // Steps are tried in order and the first list naming the report wins, so a name in two lists
    // takes the earlier step. e.g. 借进查询 appears only in the last list and gets an empty handler
    // name.
    static const QList<Step> steps {
        { Names({ "镜架库存查询", "镜片库存查询", "隐形眼镜库存查询", "镜片销售查询", "隐形眼镜销售查询", "镜片进货查询",
                  "隐形眼镜进货查询", "镜片销售订单统计", "镜片进货订单统计", "品牌销售查询", "职员提成查询", "销售日报查询",
                  "销售月报查询", "分店帐户收款情况查询", "储值卡充值消费记录查询" }),
          "", false },
        { Names({ "配镜记录查询", "积分变化查询", "应收单据查询", "应付单据查询", "加工检测记录查询", "加工查询", "配送查询",
                  "取镜查询", "商品批号跟踪查询" }),
          "OpenRowDocument", true },
        { Names({ "事务查询" }), "ModifyAffair", false },
        { Names({ "回访客户查询", "短信收发记录查询", "消息记录查询", "客户备注记录查询" }), "OpenRowRecord", false },
        { Names({ "现金银行回款统计" }), "OpenRowDocument", true },
        { Names({ "业务草稿查询" }), "ModifyRowDocument", false },
        { Names({ "职员应收应付款统计", "进货订单统计", "销售订单统计", "职员销售统计", "客户销售统计" }), "SortResults", true },
        { Names({ "客户职业统计", "客户来店原因统计" }), "ShowResultChart", false },
        { Names({ "全部仓库上下限设置" }), "SetTotalStockLimits", false },
        { Names({ "库存上限报警", "库存下限报警" }), "ShowGoodsDistribution", false },
        { Names({ "平均可销天数查询" }), "SortResults", true },
        { Names({ "库存盘点" }), "InputCountedQuantity", false },
        { Names({ "资产负债表(平衡表)查询" }), "CompareEquityMonthly", false },
        { Names({ "商品价格查询" }), "EditGoodsPrices", true },
        { Names({ "经营历程查询", "销售流水帐查询", "进货流水帐查询", "调拨流水帐查询", "单据帐户收款情况查询" }), "OpenRowDocument", true },
        { Names({ "往来客商查询", "消费群查询", "职员工资查询" }), "OpenRowRecord", false },
        { Names({ "部门工资查询", "商品销售分布查询", "成本异常报警", "品牌销售分布查询", "品牌库存分布查询", "借进查询", "借进还出查询",
                  "借进转进货查询", "借出查询", "借出还回查询", "借转销售查询", "商品库存分布查询" }),
          "", false },
    };
    for (const Step& s : steps)
        if (s.reports.contains(reportName))
            return { QString::fromUtf8(s.handler), s.withSender };
    // A report in no list opens the detail ledger, with the sender.
    return { QStringLiteral("OpenDetailLedger"), true };
}

// ---------------------------------------------------------------------------
// Families and names

Family FamilyOf(const QString& reportName)
{
    static const QStringList loans = Names({ "借进商品查询", "借出商品查询" });
    static const QStringList stock = Names({ "库存查询", "进销存变动表", "品牌库存查询", "品牌进销存变动表" });
    static const QStringList subject = Names({ "现金银行查询", "经营情况查询", "费用支出查询", "其它收入查询", "固定资产查询", "资产负债表(树形表)查询" });
    static const QStringList account = Names({ "应收应付查询", "应收对帐", "应付对帐" });
    // Loans, stock, subject and account are matched by name before the attendance trait is asked;
    // anything unmatched is Filtered.
    if (loans.contains(reportName))
        return Family::Loans;
    if (stock.contains(reportName))
        return Family::Stock;
    if (subject.contains(reportName))
        return Family::Subject;
    if (account.contains(reportName))
        return Family::Account;
    if (ReportTraitTable::Of(reportName).attendance)
        return Family::Attendance;
    if (reportName == S("库存盘点"))
        return Family::Stocktake;
    return Family::Filtered;
}

QString DetailNameFor(const QString& reportName)
{
    if (ReportTraitTable::Of(reportName).attendance)
        return S("职员签到明细查询");
    if (reportName == S("库存盘点"))
        return S("盘盈盘亏");
    if (reportName == S("进销存变动表") || reportName == S("品牌进销存变动表"))
        return reportName + S("明细查询");
    // Other names drop their last two characters, e.g. 进货统计 gives 进货明细查询, while the two
    // stock-change tables above keep their whole name.
    return reportName.left(reportName.size() - 2) + S("明细查询");
}

QString AccountDetailName(const QString& customerClass)
{
    // Classes under /零售客户 or /批发客户 go to the receivable detail; every other class goes to the
    // payable one.
    if (customerClass.startsWith(S("/零售客户")) || customerClass.startsWith(S("/批发客户")))
        return S("应收明细查询");
    return S("应付明细查询");
}

QString ParentConditionSet(const QString& reportName, const QString& queryMode)
{
    // Only a query mode containing 自定义 switches to a custom condition set, e.g. 进货统计 gives 进货自定义查询
    // and 进销存变动表 gives 进销存变动表自定义查询.
    if (!queryMode.contains(S("自定义")))
        return reportName;
    const QString base = reportName == S("进销存变动表") ? reportName : reportName.left(reportName.size() - 2);
    return base + S("自定义查询");
}

QString ClassPath(const QStringList& nodeCaptionsFromRoot, const QString& classCell)
{
    QString path;
    for (const QString& caption : nodeCaptionsFromRoot)
        path += QLatin1Char('/') + caption;
    // The path always starts with "/", e.g. captions {镜架, 金属} and cell 全框 give /镜架/金属/全框, and no
    // captions give /全框.
    return path + QLatin1Char('/') + classCell;
}

QString KeyClassPath(const QString& rowKey)
{
    // mid(2) drops the first two characters of a key that holds 类别 anywhere, e.g. 类别/A gives /A.
    return rowKey.contains(S("类别")) ? rowKey.mid(2) : QString();
}

QString ClassMatch(const QString& column, const QString& path)
{
    // Matches the path exactly, or any value containing the path followed by "/". e.g. goods.class
    // and /A give (goods.class='/A' or goods.class like '%/A/%').
    return QStringLiteral("(%1='%2' or %1 like '%%2/%')").arg(column, Inner(path));
}

// ---------------------------------------------------------------------------
// Condition rows

namespace {
QString Pick(const RowValues& v, const QString& caption, bool* found, bool last)
{
    // With last set, the loop keeps going so the final matching header wins; otherwise it stops at
    // the first. A header with no cell at its index gives empty text through value().
    int at = -1;
    for (int c = 0; c < v.headers.size(); ++c)
        if (v.headers.at(c) == caption) {
            at = c;
            if (!last)
                break;
        }
    if (found)
        *found = at >= 0;
    return at >= 0 ? v.cells.value(at) : QString();
}
} // namespace

QString RowValues::Last(const QString& caption, bool* found) const { return Pick(*this, caption, found, true); }
QString RowValues::First(const QString& caption, bool* found) const { return Pick(*this, caption, found, false); }

ConditionRow* FindCondition(QList<ConditionRow>& rows, const QString& cfname)
{
    // Names compare case-insensitively. Only the first match is returned here, while SetCondition
    // and RenameCondition change every match.
    for (ConditionRow& r : rows)
        if (r.cfname.compare(cfname, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

void SetCondition(QList<ConditionRow>& rows, const QString& cfname, const QString& content)
{
    for (ConditionRow& r : rows)
        if (r.cfname.compare(cfname, Qt::CaseInsensitive) == 0) {
            r.content = content;
            // changed marks the row for the caller; every row CopyConditions handles ends up
            // marked.
            r.changed = true;
        }
}

void RenameCondition(QList<ConditionRow>& rows, const QString& from, const QString& to)
{
    for (ConditionRow& r : rows)
        if (r.cfname.compare(from, Qt::CaseInsensitive) == 0) {
            r.cfname = to;
            r.changed = true;
        }
}

QString CopyConditions(QList<ConditionRow>& rows, const CopyInput& in)
{
    // Class conditions become their full-name forms first, so the rows carried below are keyed by
    // full names. In class mode the goods or trader row is named back to its class form, chosen by
    // the class header's text.
    RenameCondition(rows, S("商品类别"), S("商品全名"));
    RenameCondition(rows, S("客商类别"), S("客商全名"));
    RenameCondition(rows, S("科目类别"), S("科目全名"));
    if (in.classMode) {
        if (in.classHeader.contains(S("商品")))
            RenameCondition(rows, S("商品全名"), S("商品类别"));
        if (in.classHeader.contains(S("客商")))
            RenameCondition(rows, S("客商全名"), S("客商类别"));
    }
    QString store;
    // The store is read from the parent's 分店仓库 row before the carry, which runs with CarryClear. A
    // parent without that row leaves the store empty.
    for (const ConditionRow& r : rows)
        if (r.cfname == S("分店仓库"))
            for (const auto& [cfname, content] : in.parentRows)
                if (cfname.compare(r.cfname, Qt::CaseInsensitive) == 0) {
                    store = content;
                    break;
                }
    QList<ReportConventions::DetailCondition> carried;
    for (const ConditionRow& r : rows)
        carried.append({ r.cfname, r.content });
    ReportConventions::CarryConditionsToDetail(carried, { in.parentRows, in.row.headers, in.row.cells, {} },
                                               ReportConventions::CarryClear | ReportConventions::CarryCopy);
    // carried holds one entry per row in the same order, so each value is copied back by index.
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].content = carried.at(i).content;
        rows[i].changed = true;
    }
    // A row key naming a category turns the subject condition into its class form, holding the
    // key's path.
    if (in.rowKey.contains(S("类别"))) {
        RenameCondition(rows, S("科目全名"), S("科目类别"));
        SetCondition(rows, S("科目类别"), KeyClassPath(in.rowKey));
    }
    if (in.classMode) {
        // Both class conditions take the class path; a name no row has is left alone by
        // SetCondition.
        SetCondition(rows, S("商品类别"), in.classPath);
        SetCondition(rows, S("客商类别"), in.classPath);
    }
    return store;
}

// ---------------------------------------------------------------------------
// Where parts

QString FromWhere(const QString& statement)
{
    // The first occurrence of the lowercase text "where" starts the result; a statement without it
    // gives empty.
    const int at = statement.indexOf(QStringLiteral("where"));
    return at < 0 ? QString() : statement.mid(at);
}

QString KeyRestriction(const QString& reportName, bool generalMode, bool hasWhere, const QString& rowKey, const QString& classPath)
{
    static const QStringList goodsReports = Names({ "进货查询", "商品销售查询", "同价调拨查询", "变价调拨查询", "报损查询", "报溢查询", "赠送查询",
                                                    "获赠查询", "借进查询", "借进还出查询", "借进转进货查询", "借出查询", "借出还回查询",
                                                    "借转商品销售查询", "商品调价查询", "拆装/生产查询" });
    static const QStringList employeeReports = Names({ "职员销售查询", "验光师销售查询", "职员验光次数查询", "职员制镜数量查询", "配镜师销售查询",
                                                       "加工师销售查询", "检验员销售查询" });
    // hasWhere picks the connector, e.g. 进货查询 in general mode with no where and key 7 gives "
    // where goods.id=7".
    const QString join = hasWhere ? QStringLiteral(" and ") : QStringLiteral(" where ");
    auto byId = [&](const char* column) { return join + QLatin1String(column) + QLatin1Char('=') + IdLiteral(rowKey); };
    if (goodsReports.contains(reportName))
        return generalMode ? byId("goods.id") : join + ClassMatch(QStringLiteral("goods.class"), classPath);
    const ReportTraits& traits = ReportTraitTable::Of(reportName);
    if (traits.byCustomerClass)
        return generalMode ? byId("customer.id") : join + ClassMatch(QStringLiteral("customer.class"), classPath);
    if (!generalMode)
        return QString();
    // The supplier report restricts on goods.ghs with the key always quoted, never as a bare id.
    if (reportName == S("供货商销售查询"))
        return join + QStringLiteral("goods.ghs=") + SqlQuote(rowKey);
    if (employeeReports.contains(reportName))
        return byId("employee.id");
    if (traits.rowKeyColumn)
        return byId(traits.rowKeyColumn);
    return QString();
}

QString DetailWhere(const WhereInput& in)
{
    const QString& r = in.reportName;
    const Family family = FamilyOf(r);
    // These families get no where part from here.
    if (family == Family::Attendance || family == Family::Stock || family == Family::Subject || family == Family::Account)
        return QString();
    QString where = FromWhere(in.lastWhere);
    // When the parent statement has "left", the where part starts there instead, and the first
    // "right" after it becomes "left". e.g. "left join a … right join b" gives "left join a … left
    // join b".
    const int left = in.lastWhere.indexOf(QStringLiteral("left"));
    if (left >= 0) {
        where = in.lastWhere.mid(left);
        const int right = where.indexOf(QStringLiteral("right"));
        if (right >= 0)
            where.replace(right, 5, QStringLiteral("left"));
    }
    if (family == Family::Stocktake)
        where = FromWhere(in.lastWhere) + QStringLiteral(" and ifcheck='√' and reallynumber<>pdnumber order by goods.name");
    if (r == S("职员回款统计"))
        where += QStringLiteral(" and maincheck.sfmoney>0 and maincheck.customerid=customer.id and employee.id=") + IdLiteral(in.rowKey);
    if (r == S("客户回款统计") || r == S("供货商收款统计"))
        where += QStringLiteral(" and maincheck.sfmoney>0 and customer.id=") + IdLiteral(in.rowKey);
    if (family == Family::Loans) {
        // The loan families rebuild the where part from scratch, from the row's customer and
        // goods, the loan document kinds and the period. Nothing of the parent's where survives.
        const QString types = r == S("借进商品查询") ? S(" and (djtype='借进单' or djtype='借进还出单' or djtype='借进转进货单')")
                                                      : S(" and (djtype='借出单' or djtype='借出还回单' or djtype='借转销售单')");
        where = QStringLiteral("where maincheck.id=detailcheck.checkid and detailcheck.goodsid=goods.id and maincheck.customerid=customer.id")
                + QStringLiteral(" and customer.name=") + SqlQuote(in.customerName) + QStringLiteral(" and goods.name=") + SqlQuote(in.goodsName)
                + types + QStringLiteral(" and rq>=") + SqlQuote(in.start) + QStringLiteral(" and rq<=") + SqlQuote(in.end)
                + QStringLiteral(" and ifcheck='true' and ifrollback='false'");
    }
    where += KeyRestriction(r, in.generalMode, where.contains(QStringLiteral("where")), in.rowKey, in.classPath);
    // The receivable and payable document reports replace everything built so far. Their where
    // matches the document itself, or any document whose ysdjid names it.
    if (r == S("应收单据查询") || r == S("应付单据查询")) {
        const QString d = IdLiteral(in.documentId);
        const QString types = r == S("应收单据查询")
                                  ? S("(maincheck.djtype='批发单' or maincheck.djtype='收款单' or maincheck.djtype='零售单' or maincheck.djtype='借转销售单')")
                                  : S("(maincheck.djtype='进货单' or maincheck.djtype='付款单' or maincheck.djtype='借进转进货单')");
        where = QStringLiteral(" where maincheck.ifcheck='true' and maincheck.ifrollback='false' and ") + types + QStringLiteral(" and (maincheck.ysdjid=")
                + d + QStringLiteral(" or maincheck.id=") + d + QLatin1Char(')');
    }
    return where;
}

// ---------------------------------------------------------------------------
// Numbers

QString ShortFloat(double value)
{
    // -0.0 also compares equal to 0, so it prints as 0.
    if (value == 0)
        return QStringLiteral("0");
    // With 'g' and 15 significant digits, trailing zeros drop, e.g. 2.5 gives 2.5 and 0.1+0.2
    // gives 0.3.
    return QString::number(value, 'g', 15);
}

QString CutTwo(double value)
{
    // Truncates toward zero at two decimals. The 1e-9 nudge away from zero keeps 1.15, whose
    // product lands just below 115, from losing a cent. e.g. 1.239 gives 1.23 and -1.239 gives
    // -1.23.
    return ShortFloat(std::trunc(value * 100 + (value >= 0 ? 1e-9 : -1e-9)) / 100);
}

} // namespace Drill
