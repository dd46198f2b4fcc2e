// The detail's query, its fill into the grid and the totals.
#include "Uqdetail.h"

#include "detailtotals.h"
#include "reports/framework/reportconventions.h"
#include "browser/framedfill.h"
#include "reports/framework/statuspanels.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/freedmemory.h"

#include <QLabel>
#include <QSet>
#include <QStatusBar>

#include <memory>

using namespace Detail;

void TFqdetail::RunDetailQuery()
{
    m_definition = ReadDefinition(::data->Dbsetdata, DetailName);
    const QString sql = ComposeStatement(m_definition, ParentWhere);
    if (sql.isEmpty()) {
        ShowMessage(kChooseResults, QStringLiteral("提示"));
        return;
    }
    StringGridModel* model = StringGrid1->GridModel();
    const int current = StringGrid1->Row();
    // The grid keeps its rows until the first part arrives (a statement the
    // server refuses leaves it as it was).
    std::unique_ptr<GridFill> fill;
    FramedFill frames(model, RedrawMs, [&] {
        StringGrid1->repaint();
        if (RowsDrawn)
            RowsDrawn(fill ? fill->Filled() : 0);
    });
    DetailData.OpenStreamed(sql, RunsLocally(m_definition), [&](const Wire::RowSet& part) {
        frames.BeginFrame();
        if (!fill) {
            fill = std::make_unique<GridFill>(model->Matrix(), FillOptions { DetailName, DetailCanSeeCost, DetailOpeningAmount });
            fill->SetColumns(part.columns);
        }
        fill->Add(part.rows);
        frames.EndFrame();
    });
    // What is done with the whole list goes in as one frame more.
    frames.BeginFrame();
    if (DetailName == kDistribution && !DetailPriceMode.isEmpty() && DetailPriceMode != kCostBasis) {
        QString column;
        bool costOnly = false;
        QHash<qint64, GoodsPrices> goods;
        if (PriceModeColumn(DetailPriceMode, &column, &costOnly)) {
            ClientDataSet2.Open(QStringLiteral("select * from goods"));
            for (int r = 0; r < ClientDataSet2.RecordCount(); ++r) {
                auto num = [&](const char* f) { return ClientDataSet2.Value(r, QString::fromLatin1(f)).toDouble(); };
                goods.insert(ClientDataSet2.Value(r, QStringLiteral("id")).toLongLong(),
                             { num("jhprice"), num("lsprice"), num("price2"), num("dbprice") });
            }
        }
        ApplyDistributionPrices(model->Matrix(), DetailPriceMode, DetailCanSeeCost, goods);
    }
    if (DetailName == kStocktakeDifferences)
        MarkMovedSinceSheet(model->Matrix());
    frames.Finish();
    ReleaseFreedMemory();
    StringGrid1->ApplyLayout();
    StringGrid1->SetRow(current >= 1 && current < model->Matrix().RowCount() ? current : 1);
    ShowDetailTotals();
}

// A difference of goods whose stock moved after the stocktaking sheet was
// made is not turned into a draft by 自动盘盈盘亏 (the count cannot be told
// to be before or after the move): its name says so, so that the list never
// shows it as a plain gain or loss.
void TFqdetail::MarkMovedSinceSheet(StringMatrix& m)
{
    const int name = ReportConventions::FindResultColumn(m, QStringLiteral("商品全名"));
    if (name <= 0 || m.RowCount() < 2)
        return;
    ClientDataSet2.Close();
    ClientDataSet2.Open(QStringLiteral("select id from storegoods where reallynumber<>pdnumber and kcnumber<>pdnumber"));
    QSet<QString> moved;
    for (int i = 0; i < ClientDataSet2.RecordCount(); ++i)
        moved.insert(ClientDataSet2.Text(i, QStringLiteral("id")));
    ClientDataSet2.Close();
    for (int r = 1; r < m.RowCount(); ++r) {
        const QString key = ReportConventions::RowKey(m, r);
        if (!key.isEmpty() && moved.contains(key) && !m.Cell(name, r).endsWith(kMovedSinceSheetMark))
            m.SetCell(name, r, m.Cell(name, r) + kMovedSinceSheetMark);
    }
}

void TFqdetail::ShowDetailTotals()
{
    if (!HasTotals(DetailName))
        return;
    // The bar spans the window: the panels take their widths from the
    // window's, which they never widen.
    QList<StatusPanels::Panel> shown;
    for (const TotalPanel& p : DetailTotals(DetailName, StringGrid1->GridModel()->Matrix(), width(), !DetailCanSeeCost))
        shown.append({ p.text, qMax(0, p.width) });
    PanelsOf(StatusBar1)->SetPanels(shown, false);
}
