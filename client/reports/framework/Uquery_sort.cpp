// Sorting and ranking a result, the result column settings and the price
// basis of the stock report.
#include "Uquery.h"

#include "shell/Udialog.h"
#include "reports/framework/reportnumbers.h"
#include "reports/framework/reporttraits.h"
#include "reports/framework/resultsort.h"
#include "shell/Udata.h"
#include "shell/Umain.h"
#include "shell/metadata.h"
#include "shell/openers.h"
#include "shell/rights.h"

#include <QHash>
#include <QSqlQuery>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The readset rows edited here live in the settings database.
QSqlDatabase Settings() { return ::data->Dbsetdata; }

// The first "排序" row of the report takes the clause; a report without
// one gets it appended unless only an existing row may change.
void WriteSortRow(const QString& rname, const QString& clause, bool existingOnly)
{
    // Ordered by rowid, so the earliest "排序" row is the one rewritten; any later ones stay as they
    // are.
    QSqlQuery q = FormMetadata::RunLocal(Settings(), QStringLiteral("select rowid from readset where rname=? and setname=? order by rowid"),
                                         { rname, S("排序") });
    if (q.next()) {
        const qint64 rowid = q.value(0).toLongLong();
        // The select is finished before the update runs on the same database.
        q.finish();
        FormMetadata::RunLocal(Settings(), QStringLiteral("update readset set rname=?, setname=?, qstring=? where rowid=?"),
                               { rname, S("排序"), clause, rowid });
        return;
    }
    if (existingOnly)
        return;
    FormMetadata::RunLocal(Settings(), QStringLiteral("insert into readset (rname, setname, qstring) values (?, ?, ?)"),
                           { rname, S("排序"), clause });
}

// Each caption's result row gets the given ord. Captions not listed keep theirs, and a caption
// matching no row changes nothing.
void RenumberColumns(const QString& rname, const QList<QPair<QString, int>>& order)
{
    for (const auto& [caption, ord] : order)
        FormMetadata::RunLocal(Settings(), QStringLiteral("update readset set ord=? where rname=? and setname=? and cfname=?"),
                               { ord, rname, S("查询结果"), caption });
}

// Without a main window every right counts as granted.
bool Allowed(const QString& right)
{
    return !Fmain || Fmain->CheckRight(right, true);
}

} // namespace

void TFquery::SortResults(QWidget* sender)
{
    Q_UNUSED(sender);
    // A report and mode with no sort plan do nothing.
    const std::optional<ResultSort::Plan> plan = ResultSort::PlanOf(ReportName, QueryMode);
    if (!plan)
        return;
    const QStringList answers = AskDialog(plan->dialogMode, {}, this).results;
    // No answers leave the settings and the result as they are.
    if (answers.isEmpty())
        return;
    // Only reports with this trait take the reversed-documents choice from the answers.
    if (ReportTraitTable::Of(ReportName).reversedOnRequest)
        IncludeReversed = ResultSort::IncludesReversed(answers);
    // The new column order follows the first answer.
    RenumberColumns(plan->sortName, ResultSort::ColumnOrder(ReportName, answers.value(0)));
    const QString clause = ResultSort::OrderClause(ReportName, answers);
    // An empty clause leaves the stored sort row unchanged.
    if (!clause.isEmpty())
        WriteSortRow(plan->sortName, clause, plan->existingRowOnly);

    // RerunByMode reruns with true and Computed with false. Both forced kinds first switch
    // QueryMode to "常用一般查询", then ForcedComputed reruns with true and ForcedComputedBare with
    // false.
    switch (plan->after) {
    case ResultSort::After::RerunByMode:
        Rerun(true);
        break;
    case ResultSort::After::Computed:
        Rerun(false);
        break;
    case ResultSort::After::ForcedComputed:
    case ResultSort::After::ForcedComputedBare:
        QueryMode = S("常用一般查询");
        Rerun(plan->after == ResultSort::After::ForcedComputed);
        break;
    }
}

void TFquery::ShowResultColumnSettings()
{
    if (!Allowed(S("查询结果设置权限")))
        return;
    QString name = ReportName;
    // Both by-class modes use the by-class name, except "进销存变动表", which appends "按类查询" to itself.
    // Custom general mode uses the custom name, and every other mode the report name.
    if (QueryMode == S("常用按类查询") || QueryMode == S("自定义按类查询"))
        name = ReportName == S("进销存变动表") ? ReportName + S("按类查询") : ReportNames::ByClassReportName(ReportName);
    else if (QueryMode == S("自定义一般查询"))
        name = ReportNames::CustomReportName(ReportName);
    WindowFields fields { { QStringLiteral("SetKind"), S("查询") }, { QStringLiteral("SetName"), name },
                          { QStringLiteral("SetQueryPart"), S("查询结果") } };
    // Nothing changes unless the window opened and the settings were saved.
    if (!OpenWindow(QStringLiteral("TFset"), fields) || fields.value(QStringLiteral("SettingsSaved")) != QLatin1String("true"))
        return;
    Rerun(false);
    // Repricing follows the rerun only in common general mode, for reports with the trait, when
    // the price mode is not the cost average.
    if (QueryMode == S("常用一般查询") && ReportTraitTable::Of(ReportName).repricedByPriceMode && PriceMode != S("成本均价"))
        RepriceStock();
    ShowReportTotals();
}

// Columns are found by their header captions in row 0; when several price captions are present,
// the right-most wins. Without a price column nothing changes.
void TFquery::RepriceStock()
{
    StringMatrix& m = Grid();
    int priceCol = -1, qtyCol = -1, amountCol = -1;
    static const QStringList bases { S("成本均价"), S("进货价"), S("零售价"), S("批发价"), S("调拨价") };
    for (int c = 0; c < m.ColCount(); ++c) {
        const QString cap = m.Cell(c, 0);
        if (bases.contains(cap))
            priceCol = c;
        else if (cap == S("库存数量"))
            qtyCol = c;
        else if (cap == S("库存金额"))
            amountCol = c;
    }
    if (priceCol < 0)
        return;
    // Wholesale is the goods' second price.
    const QString field = PriceMode == S("进货价") ? QStringLiteral("jhprice")
        : PriceMode == S("零售价")                 ? QStringLiteral("lsprice")
        : PriceMode == S("批发价")                 ? QStringLiteral("price2")
                                                   : QStringLiteral("dbprice");
    // Cost-like prices stay hidden from a user without the cost right, as
    // the query shows them.
    const bool masked = !CanSeeCost && (PriceMode == S("进货价") || PriceMode == S("调拨价"));
    // Prices are keyed by the goods id as text; a null price becomes an empty string.
    QHash<QString, QString> prices;
    if (!masked) {
        ClientDataSet2.Open(QStringLiteral("select id,") + field + QStringLiteral(" from goods"));
        prices.reserve(ClientDataSet2.RecordCount());
        for (int r = 0; r < ClientDataSet2.RecordCount(); ++r) {
            const QVariant v = ClientDataSet2.Value(r, field);
            prices.insert(ClientDataSet2.Text(r, QStringLiteral("id")), v.isNull() ? QString() : ReportNumbers::Shortest(v.toDouble()));
        }
        ClientDataSet2.Close();
    }
    StringGrid1->GridModel()->BeginReset();
    // Rows run from 1 until the first empty column-0 cell, which holds the goods id matched
    // against goods.id.
    for (int r = 1; r < m.RowCount() && !m.Cell(0, r).isEmpty(); ++r) {
        if (masked) {
            m.SetCell(priceCol, r, ResultGrid::kMask);
            if (amountCol >= 0)
                m.SetCell(amountCol, r, ResultGrid::kMask);
            continue;
        }
        const auto found = prices.constFind(m.Cell(0, r));
        // Goods missing from the table keep their old price and amount.
        if (found == prices.constEnd())
            continue;
        m.SetCell(priceCol, r, *found);
        const QString qty = qtyCol >= 0 ? m.Cell(qtyCol, r) : QString();
        if (qty.isEmpty() || amountCol < 0)
            continue;
        long double p = 0, q = 0;
        if (ReportNumbers::ReadNumber(*found, &p) && ReportNumbers::ReadNumber(qty, &q)) {
            // A stored exact quantity takes precedence over the displayed text.
            if (double exact = 0; m.Exact(qtyCol, r, &exact))
                q = exact;
            // The stored price times the quantity, rounded to the cent once;
            // the totals add the whole product.
            m.SetCell(amountCol, r, ReportNumbers::Shortest(ReportNumbers::RoundCents(p * q)));
            // The unrounded product is kept as the exact value for the totals. Example: price
            // 1.005 and quantity 3 show a cent-rounded amount while 3.015 stays exact.
            m.SetExact(amountCol, r, double(p * q));
        } else
            m.SetCell(amountCol, r, QString());
    }
    // The price column's header then names the chosen price mode.
    m.SetCell(priceCol, 0, PriceMode);
    StringGrid1->GridModel()->EndReset();
    StringGrid1->ApplyLayout();
}
