// Details opened from a report row: the payment returns of an employee or
// customer, the stock of a goods item in every store, the owner's equity
// month by month and where a goods item or class was bought from.
#include "reports/actions/goodsstockactions.h"

#include "pickers/choosesql.h"
#include "reports/drill/actionsupport.h"
#include "reports/drill/drilldowns.h"
#include "reports/framework/Uquery.h"
#include "reports/framework/reportactions.h"
#include "shell/localstage.h"
#include "subjectclass.h"

using namespace ReportConventions;
using namespace ActionSupport;

namespace {

// Four report actions, registered by name in RegisterRowDetailActions, each open a detail report
// from the current row. Most first check that the row has a key or a filled fixed cell, and that
// the query mode allows the action. They then carry the report's conditions into the detail
// report's stored condition set and open the detail with a where clause. Two of them fill the
// local readtemp table for the detail to read. EquityMonthRows is the pure part of the equity
// comparison: it builds the staged rows from the balances that CompareEquityMonthly reads.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Only query modes whose text contains "一般" allow the payment-return and distribution details.
bool General(const TFquery& w) { return w.QueryMode.contains(S("一般")); }

void ShowPaymentReturnDetail(TFquery& w, QWidget*)
{
    const QString key = CurrentKey(w);
    if (key.isEmpty() || !General(w))
        return;
    QString detail, tail;
    if (w.ReportName == S("职员回款统计")) {
        detail = S("职员回款详情");
        // The tail adds the joins the detail needs and ends with the column that the row's key,
        // added as a literal, is compared to.
        tail = QStringLiteral(" and maincheck.sfmoney>0 and maincheck.customerid=customer.id and employee.id=");
    } else if (w.ReportName == S("客户回款统计")) {
        detail = S("客户回款详情");
        tail = QStringLiteral(" and maincheck.sfmoney>0 and maincheck.agentid=employee.id and customer.id=");
    } else {
        return;
    }
    // A false result from the carry stops the action before the detail opens.
    if (!CarryConditionsToDetail(w, detail, CarryClear | CarryCopy | CarryStop))
        return;
    // WherePart keeps the parent's own filter, and the tail narrows it to the selected person.
    OpenDetail(detail, WherePart(w.LastWhere) + tail + KeyLiteral(key));
}

void ShowGoodsDistribution(TFquery& w, QWidget*)
{
    const QString key = CurrentKey(w);
    if (key.isEmpty() || !General(w))
        return;
    const QString detail = S("商品分布查询");
    // The parent's price mode is passed on as the detail's 价格方式 condition.
    if (!CarryConditionsToDetail(w, detail, CarryClear | CarryStop | CarryFirstOnly, { { S("价格方式"), w.PriceMode } }))
        return;
    StageStockDistribution(w.ClientDataSet3, key);
    // Drop's destructor removes readtemp when the function leaves, including when OpenDetail
    // throws.
    struct Drop {
        ~Drop() { DropLocalTable(LocalStageDb(), QStringLiteral("readtemp")); }
    } drop;
    OpenDetail(detail, QString(), w.PriceMode);
}

} // namespace

// The rows of the monthly equity comparison: the opening balance, one row
// per closed month running on from it, and the current month.
QList<QVariantList> EquityMonthRows(double opening, const QList<QPair<QString, double>>& months, double thisMonth, double thisBalance)
{
    QList<QVariantList> rows;
    // A null double leaves the opening row's change column empty, and each row's id is a null
    // integer.
    const QVariant none(QMetaType(QMetaType::Double));
    rows.append({ QVariant(QMetaType(QMetaType::LongLong)), S("期初"), none, opening });
    double running = opening;
    for (const auto& [name, change] : months) {
        // Each month's change adds to the balance. Opening 100 with changes 20 and -5 gives
        // balances 100, 120 and 115, followed by the current-month row with the values passed in.
        running += change;
        rows.append({ QVariant(QMetaType(QMetaType::LongLong)), name, change, running });
    }
    rows.append({ QVariant(QMetaType(QMetaType::LongLong)), S("本月"), thisMonth, thisBalance });
    return rows;
}

namespace {

void CompareEquityMonthly(TFquery& w, QWidget*)
{
    if (w.ReportName != S("资产负债表(平衡表)查询"))
        return;
    // Restricts subject.class to subjects under the 所有者权益类 root. The same condition is used by the
    // two reads that follow.
    const QString equity = SubjectRootCondition(S("所有者权益类"), QStringLiteral("subject.class"));
    Read(w, QStringLiteral("select sum(qcmoney) as qcmoney,sum(bymoney) as bymoney,sum(ljmoney) as ljmoney from subject where ") + equity);
    const double opening = w.ClientDataSet3.Value(0, QStringLiteral("qcmoney")).toDouble();
    // The closed months in calendar order, whatever they are called.
    Read(w, QStringLiteral("select monthtable.yf,monthtable.qsdate,sum(submonth.bymoney) as bymoney from submonth,monthtable,subject "
                           "where submonth.monthid=monthtable.id and submonth.subjectid=subject.id and ")
                + equity + QStringLiteral(" group by monthtable.id,monthtable.yf,monthtable.qsdate order by monthtable.qsdate,monthtable.id"));
    QList<QPair<QString, double>> months;
    for (int r = 0; r < w.ClientDataSet3.RecordCount(); ++r)
        months.append({ w.ClientDataSet3.Text(r, QStringLiteral("yf")), w.ClientDataSet3.Value(r, QStringLiteral("bymoney")).toDouble() });
    // Row 0 holds assets and row 1 liabilities; column 0 is bymoney and column 1 is ljmoney. The
    // current month's equity is taken as assets minus liabilities.
    double sums[2][2] = {};
    const QString roots[] = { S("资产类"), S("负债类") };
    for (int i = 0; i < 2; ++i) {
        Read(w, QStringLiteral("select sum(bymoney) as bymoney,sum(ljmoney) as ljmoney from subject where ") + SubjectRootCondition(roots[i]));
        sums[i][0] = w.ClientDataSet3.Value(0, QStringLiteral("bymoney")).toDouble();
        sums[i][1] = w.ClientDataSet3.Value(0, QStringLiteral("ljmoney")).toDouble();
    }
    // Drops the last two characters of the report name: "资产负债表(平衡表)查询" becomes "资产负债表(平衡表)每月比较查询".
    const QString detail = w.ReportName.left(w.ReportName.size() - 2) + S("每月比较查询");
    QList<Drill::ConditionRow> conditions = Drill::ReadConditions(detail);
    Drill::SetCondition(conditions, S("科目类别"), S("/所有者权益类"));
    Drill::WriteConditions(detail, conditions);
    // The balance computed by EquityMonthRows is stored in the ljmoney column.
    StageLocalTable(LocalStageDb(), QStringLiteral("readtemp"),
                    { QStringLiteral("id INTEGER"), QStringLiteral("yf TEXT"), QStringLiteral("bymoney REAL"), QStringLiteral("ljmoney REAL") },
                    EquityMonthRows(opening, months, sums[0][0] - sums[1][0], sums[0][1] - sums[1][1]));
    OpenDetail(detail, QString());
}

void ShowPurchaseChannels(TFquery& w, QWidget*)
{
    StringMatrix& m = w.Grid();
    const int row = CurrentRow(w);
    // Only a data row whose last fixed column is filled can be drilled.
    if (row < 1 || m.FixedCols < 1 || m.Cell(m.FixedCols - 1, row).isEmpty())
        return;
    const bool byClass = w.QueryMode.contains(S("按类"));
    const Drill::RowValues values = Drill::CurrentRow(w);
    QString classHeader, classPath;
    // The first header containing 类别 marks the class column. In by-class mode its cell is turned
    // into a full path using the node captions.
    for (int c = 0; c < values.headers.size(); ++c)
        if (values.headers.at(c).contains(S("类别"))) {
            classHeader = values.headers.at(c);
            if (byClass)
                classPath = Drill::ClassPath(Drill::NodeCaptions(w), values.cells.value(c));
            break;
        }
    const QString detail = S("进货渠道查询");
    QList<Drill::ConditionRow> stored = Drill::ReadConditions(detail);
    // The stored set is first brought back to full-name form, whichever form it was last written
    // in. Then, only in by-class mode, the side named by the class header is switched back to
    // class form.
    Drill::RenameCondition(stored, S("商品类别"), S("商品全名"));
    Drill::RenameCondition(stored, S("客商类别"), S("客商全名"));
    if (byClass) {
        if (classHeader.contains(S("商品")))
            Drill::RenameCondition(stored, S("商品全名"), S("商品类别"));
        if (classHeader.contains(S("客商")))
            Drill::RenameCondition(stored, S("客商全名"), S("客商类别"));
    }
    CarryInput in;
    for (const Drill::ConditionRow& r : Drill::ReadConditions(Drill::ParentConditionSet(w.ReportName, w.QueryMode)))
        in.parentRows.append({ r.cfname, r.content });
    in.headers = values.headers;
    in.cells = values.cells;
    QList<DetailCondition> rows;
    for (const Drill::ConditionRow& r : stored)
        rows.append({ r.cfname, r.content });
    // The carry works on a copy of the rows. Its contents are copied back by index, which relies
    // on rows keeping the order of stored.
    const bool done = ReportConventions::CarryConditionsToDetail(rows, in, CarryClear | CarryCopy | CarryStop);
    for (int i = 0; i < stored.size(); ++i)
        stored[i].content = rows.at(i).content;
    const QString key = RowKey(m, row);
    // A row key mentioning 类别 turns the subject condition into a class condition. Its value is the
    // key without its first two characters.
    if (done && key.contains(S("类别"))) {
        Drill::RenameCondition(stored, S("科目全名"), S("科目类别"));
        Drill::SetCondition(stored, S("科目类别"), key.mid(2));
    }
    if (done && byClass) {
        Drill::SetCondition(stored, S("商品类别"), classPath);
        Drill::SetCondition(stored, S("客商类别"), classPath);
    }
    // The set is written even when the carry failed, so the renames are kept for next time.
    Drill::WriteConditions(detail, stored);
    if (!done)
        return;
    Drill::WhereInput where;
    where.reportName = w.ReportName;
    where.lastWhere = w.LastWhere;
    where.generalMode = !byClass;
    where.rowKey = key;
    where.classPath = classPath;
    OpenDetail(detail, Drill::DetailWhere(where));
}

} // namespace

void RegisterRowDetailActions()
{
    ReportActions::Register(QStringLiteral("ShowPaymentReturnDetail"), ShowPaymentReturnDetail);
    ReportActions::Register(QStringLiteral("ShowGoodsDistribution"), ShowGoodsDistribution);
    ReportActions::Register(QStringLiteral("CompareEquityMonthly"), CompareEquityMonthly);
    ReportActions::Register(QStringLiteral("ShowPurchaseChannels"), ShowPurchaseChannels);
}
