// Barcode labels for the goods of a document's lines.
#include "Uwcheck.h"

#include "printing/goodslabels.h"
#include "printing/printlayout.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/openers.h"
#include "sqltext.h"

#include <QTableWidget>

namespace {

// The last column of the grid with the caption; 0 when none.
int LastColumnOf(const QTableWidget* grid, const QString& caption)
{
    // Column 0 is never checked, and a later match overwrites an earlier one, so the rightmost
    // column with the caption wins: captions matching at columns 3 and 7 give 7. Callers read 0 as
    // "no such column" and test for > 0.
    int found = 0;
    for (int c = 1; c < grid->columnCount(); ++c)
        if (const QTableWidgetItem* h = grid->horizontalHeaderItem(c); h && h->text() == caption)
            found = c;
    return found;
}

QString CellOf(const QTableWidget* grid, int row, int col)
{
    // A negative column or a missing item gives an empty string, so callers treat an absent cell
    // like an empty one.
    const QTableWidgetItem* it = col >= 0 ? grid->item(row, col) : nullptr;
    return it ? it->text() : QString();
}

} // namespace

void TFwcheck::PrintDocumentLabels()
{
    QTableWidget* grid = Grid();
    if (!grid)
        return;
    // 1. The agent.
    QString agent;
    const QString agentId = Qmcheck.Text(QStringLiteral("agentid"));
    // An empty agent id or "0" means no agent, and the agent name stays empty for the label items.
    if (!agentId.isEmpty() && agentId != QStringLiteral("0")) {
        // ClientDataSet4 serves the agent lookup, the renumbering hooks and the goods query in
        // turn, so it is closed before each new use.
        ClientDataSet4->Close();
        ClientDataSet4->Open(QStringLiteral("select * from employee where id=") + SqlQuote(agentId));
        if (!ClientDataSet4->IsEmpty())
            agent = ClientDataSet4->Text(0, QStringLiteral("name"));
        ClientDataSet4->Close();
    }
    // 2.-3. The current line and the columns.
    const int current = grid->currentRow();
    // Column 0 of a line holds its goods id. Without a current line that has one, nothing is
    // staged or printed.
    if (current < 0 || CellOf(grid, current, 0).isEmpty()) {
        ShowMessage(QStringLiteral("请先选中一行商品。"));
        return;
    }
    const int numberCol = LastColumnOf(grid, QStringLiteral("商品编号"));
    const int qtyCol = LastColumnOf(grid, QStringLiteral("数量"));

    // 4. Renumbering, asked twice; only over the goods number column.
    if (Ask(GoodsLabels::kAskBarcode) == 1 && Ask(GoodsLabels::kAskAgain) == 1 && grid->rowCount() > 0 && numberCol > 0) {
        // Renumbering runs only after both questions are answered with 1 and a goods number column
        // exists. It sees every line, including lines with an empty id.
        QList<GoodsLabels::PassRow> rows;
        for (int r = 0; r < grid->rowCount(); ++r)
            rows << GoodsLabels::PassRow { CellOf(grid, r, 0), CellOf(grid, r, numberCol) };
        const GoodsLabels::PassResult result = GoodsLabels::Renumber(rows, GoodsLabels::ServerHooks(*ClientDataSet4, [&](int row, const QString& number) {
            // The hook's row index reaches SetCellText raised by one, the same way the line walk
            // passes its rows.
            SetCellText(grid, numberCol, row + 1, number);
        }));
        // On failure the cursor goes to the failing row in the number column and the message is
        // shown, and labels are not staged.
        if (!result.ok) {
            grid->setCurrentCell(result.row, numberCol);
            ShowMessage(result.message);
            return;
        }
    }

    // 5.-6. The goods of the lines, staged with their label counts.
    QStringList ids;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (const QString id = CellOf(grid, r, 0); !id.isEmpty())
            ids << id;
    // The ids are joined with "or", so ids A and B give one where clause with two id tests. The
    // current line's id was checked above, so the list is never empty and the where clause is
    // always present.
    QString sql = QStringLiteral("select * from goods");
    for (int i = 0; i < ids.size(); ++i)
        sql += (i == 0 ? QStringLiteral(" where id=") : QStringLiteral(" or id=")) + SqlQuote(ids.at(i));
    ClientDataSet4->Close();
    ClientDataSet4->Open(sql);
    const Wire::RowSet& goods = ClientDataSet4->Rows();
    QStringList fields, figures;
    for (const auto& column : goods.columns) {
        fields << column.name;
        if (Wire::IsFigure(column.type))
            figures << column.name;
    }
    // The quantity field "sl" comes last and counts as a figure. The row loop copies every field
    // but that last one, then appends the quantity.
    fields << QStringLiteral("sl");
    figures << QStringLiteral("sl");
    QList<QStringList> staged;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QString id = CellOf(grid, r, 0);
        // A line whose goods is not found is skipped. Two lines of the same goods give two staged
        // rows.
        const int found = id.isEmpty() ? -1 : ClientDataSet4->Locate(QStringLiteral("id"), id);
        if (found < 0)
            continue;
        QStringList row;
        for (int c = 0; c + 1 < fields.size(); ++c)
            row << ClientDataSet4->Text(found, fields.at(c));
        const QString qty = qtyCol > 0 ? CellOf(grid, r, qtyCol) : QString();
        // With no quantity column, or an empty quantity, the line asks for 1 label.
        row << (qty.isEmpty() ? QStringLiteral("1") : qty);
        staged << row;
    }
    QSqlDatabase db = ::data->Dbsetdata;
    PrintLayout::StageRows(db, PrintLayout::kPrintTemp, fields, staged, 200, figures);
    PrintLayout::StagedTable drop(db);

    // 7.-8. The current goods fills the label items.
    QHash<QString, QString> current_goods;
    const int at = ClientDataSet4->Locate(QStringLiteral("id"), CellOf(grid, current, 0));
    if (at >= 0)
        for (const auto& column : goods.columns)
            current_goods.insert(column.name.toLower(), ClientDataSet4->Text(at, column.name));
    // goods refers to ClientDataSet4's rows, so it is read only before this Close.
    ClientDataSet4->Close();
    GoodsLabels::UpdateLabelItems(db, GoodsLabels::DocumentFields(), current_goods, agent);

    // 9. The label window.
    const QString number = numberCol > 0 ? CellOf(grid, current, numberCol) : current_goods.value(QStringLiteral("number"));
    WindowFields window { { QStringLiteral("LabelPrintName"), GoodsLabels::kLayout },
                          { QStringLiteral("LabelTitle"), QStringLiteral("进货标签打印") },
                          { QStringLiteral("BarcodeLength"), QString::number(number.size()) },
                          { QStringLiteral("LabelDocSet"), PrintLayout::kPrintTemp } };
    OpenWindow(QStringLiteral("TFtmprintset"), window);
}
