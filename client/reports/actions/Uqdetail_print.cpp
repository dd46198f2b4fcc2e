// Printing and charting what the detail window shows.
#include "Uqdetail.h"

#include "reports/framework/Uchart.h"
#include "reports/framework/detailprint.h"
#include "pickers/pickerlinks.h"
#include "printing/printlayout.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/openers.h"

#include <QLabel>
#include <QStatusBar>

using namespace Detail;

void TFqdetail::PrintDetail()
{
    // With no rows in the detail, nothing is printed.
    if (DetailData.Count() == 0)
        return;
    const StringMatrix& m = StringGrid1->GridModel()->Matrix();
    // The last fixed column holds the row numbers. Its cells mark data rows, and with no fixed
    // columns nothing is printed.
    const int numberCol = m.FixedCols - 1;
    if (numberCol < 0)
        return;
    PrintInput in;
    in.detailName = DetailName;
    for (const ReadsetRow& c : ReadDefinition(::data->Dbsetdata, DetailName).conditions)
        if (c.wobject == QLatin1String("edit") && !c.cfname.isEmpty())
            in.conditions << c;
    QList<int> shown;
    // Only columns to the right of the number column are printed, in shown order, and hidden ones
    // are skipped. shown, captions and figures stay parallel.
    for (int c : StringGrid1->ColumnsInShownOrder())
        if (c > numberCol && !StringGrid1->isColumnHidden(c)) {
            shown << c;
            in.captions << m.Cell(c, 0);
            in.figures << m.ColFigure(c);
        }
    // Rows end at the first empty number cell.
    for (int r = 1; r < m.RowCount() && !m.Cell(numberCol, r).isEmpty(); ++r) {
        QStringList line;
        for (int c : shown)
            line << m.Cell(c, r);
        in.lines << line;
    }
    in.totalsShown = HasTotals(DetailName); // the details whose status bar shows
    in.panels = StatusTexts();
    in.operatorName = PickerOperatorName();

    // The staged rows live as long as the print window.
    struct Staged {
        ~Staged() { Guarded([] { PrintLayout::DropTable(::data->Dbsetdata, PrintLayout::kPrintTemp); }); }
    };
    // Staged is created before PreparePrint, so the temporary table is dropped whenever
    // PrintDetail returns after staging.
    Staged staged;
    PreparePrint(::data->Dbsetdata, in);
    WindowFields print { { QStringLiteral("PrintName"), PrintName(DetailName) }, { QStringLiteral("PrintTable"), PrintLayout::kPrintTemp } };
    // Figure items are passed only when the status bar's totals are printed.
    if (in.totalsShown)
        print.set(QStringLiteral("FigureItems"), TotalItemIds(in.panels).join(QLatin1Char('\n')));
    OpenWindow(QStringLiteral("TFprintset"), print);
}

void TFqdetail::ShowDetailChart()
{
    ChartRequest request;
    request.dataSet = &DetailData;
    QString goodsName;
    // A later 商品全名 condition overrides an earlier one.
    for (const ReadsetRow& c : ReadDefinition(::data->Dbsetdata, DetailName).conditions)
        if (c.cfname == QStringLiteral("商品全名"))
            goodsName = c.content;
    if (DetailName == QStringLiteral("商品销售每月比较查询")) {
        request.labelField = QStringLiteral("yf");
        request.valueFields = { QStringLiteral("byxsnumber"), QStringLiteral("byxsmoney") };
        request.titles = { LastConditionValue + QStringLiteral("每月销售情况比较"), QStringLiteral("销售量"), QStringLiteral("销售额") };
    } else if (DetailName == kDistribution) {
        request.labelField = QStringLiteral("storename");
        request.valueFields = { QStringLiteral("kcnumber") };
        request.titles = { goodsName + QStringLiteral("库存分布图"), QStringLiteral("本月发生额") };
    } else {
        request.labelField = QStringLiteral("yf");
        request.valueFields = { QStringLiteral("bymoney") };
        request.titles = { LastConditionValue + QStringLiteral("每月发生额比较"), QStringLiteral("本月发生额") };
    }
    // There are two series for the monthly sales comparison and one otherwise.
    request.seriesCount = int(request.valueFields.size());

    if (DetailName != kDistribution) {
        ShowChart(request, this);
        return;
    }
    // The all-stores total row is not charted; the detail's statement is
    // put back afterwards. The condition goes before any group or order.
    const QString before = DetailData.CommandText();
    const bool local = DetailData.Local();
    const QString filter = QStringLiteral("storename not like '%全部仓库合计%'");
    // This search ignores case. "from s where g=5" gains " and storename not like …", and a text
    // without "where" gains " where …".
    const qsizetype where = ParentWhere.indexOf(QStringLiteral("where"), 0, Qt::CaseInsensitive);
    const QString parent = where >= 0 ? ParentWhere + QStringLiteral(" and ") + filter
                                      : ParentWhere + QStringLiteral(" where ") + filter;
    struct PutBack {
        DetailDataSet& set;
        QString sql;
        bool local;
        ~PutBack() { Guarded([this] { set.Open(sql, local); }); }
    };
    DetailData.Open(ComposeStatement(ReadDefinition(::data->Dbsetdata, DetailName), parent), local);
    // PutBack is created after the filtered Open. Its destructor reopens the saved statement, with
    // the same local flag, once ShowChart returns.
    PutBack back { DetailData, before, local };
    ShowChart(request, this);
}
