// The detail's query, its fill into the grid and the totals.
#include "Uqdetail.h"

#include "detailtotals.h"
#include "browser/framedfill.h"
#include "reports/framework/statuspanels.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/freedmemory.h"

#include <QLabel>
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
    frames.Finish();
    ReleaseFreedMemory();
    StringGrid1->ApplyLayout();
    StringGrid1->SetRow(current >= 1 && current < model->Matrix().RowCount() ? current : 1);
    ShowDetailTotals();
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
