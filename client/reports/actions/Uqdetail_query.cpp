// The detail's query, its fill into the grid and the totals.
#include "Uqdetail.h"

#include "detailtotals.h"
#include "reports/framework/statuspanels.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/freedmemory.h"

#include <QLabel>
#include <QStatusBar>

using namespace Detail;

void TFqdetail::RunDetailQuery()
{
    m_definition = ReadDefinition(::data->Dbsetdata, DetailName);
    const QString sql = ComposeStatement(m_definition, ParentWhere);
    if (sql.isEmpty()) {
        ShowMessage(kChooseResults, QStringLiteral("提示"));
        return;
    }
    DetailData.Open(sql, RunsLocally(m_definition));

    StringGridModel* model = StringGrid1->GridModel();
    const int current = StringGrid1->Row();
    model->BeginReset();
    FillGrid(model->Matrix(), DetailData.Rows(), { DetailName, DetailCanSeeCost, DetailOpeningAmount });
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
    model->EndReset();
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
    for (const TotalPanel& p : DetailTotals(DetailName, StringGrid1->GridModel()->Matrix(), width()))
        shown.append({ p.text, qMax(0, p.width) });
    PanelsOf(StatusBar1)->SetPanels(shown, false);
}
