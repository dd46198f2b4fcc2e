// The actions that change opening values: the edit of a row in every mode,
// the batch edit of stock rows, the barcode scan, the lens matrix entry and
// the borrowed rows. Each change is one writebegininfo call per row; the
// row then shows the values entered.
#include "browser/Ubegininfo.h"

#include "shell/Udialog.h"
#include "pickers/Ujpchoose.h"
#include "pickers/pickerlinks.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/openers.h"
#include "numtext.h"
#include "sqltext.h"

#include <QHash>
#include <QItemSelectionModel>
#include <stdexcept>

using namespace Opening;

namespace {
// Shown when no store is selected, because the grid then holds the totals of all stores rather
// than one store's row.
const QString kNoStore = QStringLiteral("现为全部仓库合计值，请先选中某一仓库，再进行修改。");
const QString kFailed = QStringLiteral("操作失败。");
const QString kQuantity = QStringLiteral("期初数量");
const QString kCost = QStringLiteral("期初成本价");
const QString kAmount = QStringLiteral("期初金额");

enum class Outcome { Done, Cancelled, Failed };

// A cell as a dialog input: its number in the shortest form; an empty cell
// shows "0" from then on.
double CellValue(TFbegininfo& w, const QString& caption, int row)
{
    // A blank cell is set to "0" only when the grid has that column, so the dialog and the grid
    // show the same number; text that TextNumber rejects throws instead of reaching the dialog.
    if (w.ColumnOf(caption) >= 0 && w.Cell(caption, row).trimmed().isEmpty())
        w.SetCell(caption, row, QStringLiteral("0"));
    bool ok = true;
    const double v = TextNumber(w.Cell(caption, row), &ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid floating point value").arg(w.Cell(caption, row)).toStdString());
    return v;
}

// Runs the modal dialog of the given mode; callers treat empty Results as a cancel.
QStringList Ask(QWidget* parent, const QString& mode, const QStringList& inputs)
{
    TFdialog dialog(parent);
    dialog.DialogMode = mode;
    dialog.Inputs = inputs;
    RunDialog(dialog);
    return dialog.Results;
}
} // namespace

bool TFbegininfo::Write(const QString& key, const QString& pstring)
{
    // The arguments are the mode, the action, the row key, an empty slot and the pipe-joined
    // values; only the reply "true" counts as success.
    const QString reply = ::data->Call(QStringLiteral("writebegininfo"), { OpeningMode, QStringLiteral("修改"), key, QString(), pstring });
    if (reply == QLatin1String("true"))
        return true;
    // A refusal the server words itself (a value beyond what the books
    // hold) is shown as it stands.
    ShowMessage(reply.isEmpty() || reply == QLatin1String("false") ? kFailed : reply);
    return false;
}

void TFbegininfo::FinishRow(int row)
{
    ShowOpeningTotals();
    // Moves the cursor to the next row unless this is the grid's last row; with 10 grid rows, row
    // 9 stays on 9.
    const int last = StringGrid1->GridModel()->Matrix().RowCount() - 1;
    StringGrid1->SetRow(row < last ? row + 1 : row);
}

QStringList TFbegininfo::AskStockValues(int row)
{
    const double q0 = CellValue(*this, kQuantity, row);
    double p0 = CellValue(*this, kCost, row);
    // An empty or zero cost proposes the price last typed in this window.
    if (p0 == 0)
        p0 = LastOpeningPrice;
    const QStringList results = Ask(this, QStringLiteral("期初库存商品"), { Shortest(q0), Shortest(p0), DirectAmount });
    // In direct-amount mode the second result is an amount, not a price, so it is not remembered
    // as one.
    if (!results.isEmpty() && DirectAmount != QLatin1String("true"))
        LastOpeningPrice = TextNumber(results.value(1));
    return results;
}

bool TFbegininfo::WriteStockRow(int row, const QString& quantity, const QString& value)
{
    // The grid changes only after the server accepts the write; on refusal the row keeps its old
    // values.
    if (!Write(Key(row), PipeText({ quantity, value, DirectAmount })))
        return false;
    // An empty quantity leaves the row's own.
    const double q = TextNumber(quantity.isEmpty() ? Cell(kQuantity, row) : quantity);
    // FinishStock works out the cells to show; an empty quantity from it leaves the quantity cell
    // untouched.
    const StockFinish f = FinishStock(!quantity.isEmpty(), q, TextNumber(value), DirectAmount == QLatin1String("true"));
    if (!f.quantity.isEmpty())
        SetCell(kQuantity, row, f.quantity);
    SetCell(kCost, row, f.cost);
    SetCell(kAmount, row, f.amount);
    FinishRow(row);
    return true;
}

bool TFbegininfo::EditStockRow(int row, bool* failed)
{
    *failed = false;
    // Returns false only on cancel (failed stays false); true means a write was tried, and failed
    // tells whether it was refused.
    const QStringList results = AskStockValues(row);
    if (results.isEmpty())
        return false;
    *failed = !WriteStockRow(row, results.value(0), results.value(1));
    return true;
}

void TFbegininfo::EditPairRow(int row)
{
    const Kind kind = OpeningKind();
    struct Spec {
        QString dialog, first, second;
    };
    // Receivables/payables and spending/points take two values; any other kind, such as cash and
    // bank, takes one amount and sends it unpiped.
    const Spec spec = kind == Kind::Debts      ? Spec { QStringLiteral("期初应收应付款"), QStringLiteral("期初应收款"), QStringLiteral("期初应付款") }
                      : kind == Kind::Spending ? Spec { QStringLiteral("期初客户消费金额"), QStringLiteral("期初消费金额"), QStringLiteral("期初消费积分") }
                                               : Spec { QStringLiteral("其它科目期初"), kAmount, QString() };
    QStringList inputs { Shortest(CellValue(*this, spec.first, row)) };
    if (!spec.second.isEmpty())
        inputs << Shortest(CellValue(*this, spec.second, row));
    // Read before the dialog, because the class decides which column shows the result.
    const QString cls = Cell(QStringLiteral("客商类别"), row);
    const QStringList results = Ask(this, spec.dialog, inputs);
    if (results.isEmpty())
        return;
    if (!Write(Key(row), spec.second.isEmpty() ? results.value(0) : PipeText({ results.value(0), results.value(1) })))
        return;
    const double a = TextNumber(results.value(0)), b = TextNumber(results.value(1));
    // Rows whose class names neither a supplier nor a customer are not redrawn. For a customer
    // entered as 100 receivable and 30 payable, the receivable cell shows 70 and the payable cell
    // is left as it was.
    if (kind == Kind::Debts) {
        // The server keeps the difference on the customer's side of the books.
        if (cls.contains(QStringLiteral("供货商")))
            SetCell(spec.second, row, Shortest(b - a));
        else if (cls.contains(QStringLiteral("客户")))
            SetCell(spec.first, row, Shortest(a - b));
    } else {
        SetCell(spec.first, row, Shortest(a));
        if (!spec.second.isEmpty())
            SetCell(spec.second, row, Shortest(b));
    }
    FinishRow(row);
}

void TFbegininfo::EditOpeningValue()
{
    const int row = StringGrid1->Row();
    switch (OpeningKind()) {
    case Kind::Stock: {
        if (CurrentStoreId.isEmpty()) {
            ShowMessage(kNoStore);
            return;
        }
        // Rows without a key, such as blank rows, are not editable.
        if (Key(row).isEmpty())
            return;
        bool failed = false;
        // A refusal has already been shown by Write, so the result is not needed here.
        EditStockRow(row, &failed);
        return;
    }
    case Kind::Debts:
    case Kind::Spending:
    case Kind::Subject:
        if (!Key(row).isEmpty())
            EditPairRow(row);
        return;
    case Kind::BorrowedIn:
    case Kind::LentOut: {
        const QString key = Key(row);
        if (key.isEmpty())
            return;
        WindowFields fields { { QStringLiteral("EntryKind"), OpeningMode }, { QStringLiteral("EntryAction"), QStringLiteral("修改") },
                              { QStringLiteral("RecordId"), key } };
        // The change is made in the TFwbaseinfo window; the rows are then read back from the
        // database rather than patched in the grid.
        OpenWindow(QStringLiteral("TFwbaseinfo"), fields);
        ReloadBorrowed(false);
        const int last = StringGrid1->GridModel()->Matrix().RowCount() - 1;
        StringGrid1->SetRow(row < last ? row + 1 : row);
        ShowOpeningTotals();
        return;
    }
    case Kind::Unknown:
        return;
    }
}

void TFbegininfo::BatchEditOpeningStock()
{
    if (CurrentStoreId.isEmpty()) {
        ShowMessage(kNoStore);
        return;
    }
    // Selection indexes are one lower than the grid rows used by Key and SetRow. Selecting index
    // rows 2 to 5 gives top 3 and bottom 6.
    int top = -1, bottom = -1;
    for (const QModelIndex& i : StringGrid1->selectionModel()->selectedIndexes()) {
        const int row = i.row() + 1;
        top = top < 0 ? row : qMin(top, row);
        bottom = qMax(bottom, row);
    }
    // None or one selected row is refused; two or more rows are required.
    if (top < 0 || top == bottom) {
        ShowMessage(QStringLiteral("请先按住SHIFT键，用鼠标选择多行商品后再进行此项操作。"));
        return;
    }
    StringGrid1->SetRow(top);
    if (Key(top).isEmpty())
        return;
    // One dialog, filled from the top row, supplies the values written to every selected row.
    const QStringList results = AskStockValues(top);
    if (results.isEmpty())
        return;
    // Stops at the first row without a key or the first refused write; rows written before it keep
    // their new values.
    for (int row = top; row <= bottom; ++row)
        if (Key(row).isEmpty() || !WriteStockRow(row, results.value(0), results.value(1)))
            break;
}

void TFbegininfo::ScanOpeningBarcode()
{
    if (CurrentStoreId.isEmpty()) {
        ShowMessage(QStringLiteral("请先选中某一仓库，再进行扫描。"));
        return;
    }
    const QList<WritesetRow> fields = FieldRows(true);
    // Scans repeat until the scan is empty, the goods are not found or a write is refused;
    // cancelling the stock dialog only moves on to the next scan.
    for (;;) {
        const QStringList scanned = Ask(this, QStringLiteral("期初条码扫描"), {});
        if (scanned.isEmpty() || scanned.value(0).isEmpty())
            return;
        // The scanned text becomes the query condition, replacing the previous one.
        OpeningQueryCondition = QStringLiteral(" and ") + scanned.value(0);
        ClientDataSet1.Open(ScanSql(CurrentStoreId, OpeningQueryCondition));
        if (ClientDataSet1.IsEmpty()) {
            ShowMessage(QStringLiteral("对不起，此商品不存在。"));
            return;
        }
        // The grid then holds only the matching rows, so the goods found are always edited as row
        // 1.
        FillOpeningRows(fields, Fill::Later);
        ShowOpeningTotals();
        StringGrid1->SetRow(1);
        bool failed = false;
        EditStockRow(1, &failed);
        if (failed)
            return;
    }
}

void TFbegininfo::EnterLensOpeningStock()
{
    if (CurrentStoreId.isEmpty()) {
        ShowMessage(kNoStore);
        return;
    }
    const QString store = SqlNumber(CurrentStoreId.toDouble());
    ClientDataSet1.Open(QStringLiteral("select name from store where id=") + store);
    const QString storeName = ClientDataSet1.IsEmpty() ? QString() : ClientDataSet1.Text(0, QStringLiteral("name"));
    ClientDataSet1.Open(QStringLiteral("select id,goodsid from storegoods where storeid=") + store);
    // The writes are keyed by the store's stock row, not by the goods id.
    QHash<QString, QString> stockRows; // goodsid -> storegoods.id
    for (int r = 0; r < ClientDataSet1.RecordCount(); ++r)
        stockRows.insert(ClientDataSet1.Text(r, QStringLiteral("goodsid")), ClientDataSet1.Text(r, QStringLiteral("id")));
    ClientDataSet1.Close();
    const JpOutcome lens = AskLensMatrix({ Jp::kOpening, {}, storeName }, this);
    if (!lens.accepted)
        return;
    for (const Jp::Pick& pick : lens.picks) {
        // Matrix cells are addressed from 1, and a cell holds "quantity*cost"; a missing cost is
        // sent as "0", always as a price rather than an amount.
        const QString cell = Jp::LineValue(lens.cellValues, Jp::CellKey(pick.sphereIndex + 1, pick.cylinderIndex + 1));
        const QStringList parts = cell.split(QLatin1Char('*'));
        const QString stockId = stockRows.value(pick.goods.value(QStringLiteral("id")));
        // Goods with no stock row in this store are skipped without a message.
        if (stockId.isEmpty())
            continue;
        // The first refusal ends the entry; lens rows written before it stay written.
        if (!Write(stockId, PipeText({ parts.value(0), parts.value(1, QStringLiteral("0")), QStringLiteral("false") })))
            return;
    }
    StringGridModel* model = StringGrid1->GridModel();
    StringMatrix& m = model->Matrix();
    // The header row 0 stays; the data rows are emptied instead of reloaded, so the new values
    // appear only after a new query.
    for (int r = 1; r < m.RowCount(); ++r)
        m.ClearRow(r);
    model->CellsChanged();
}

void TFbegininfo::ReloadBorrowed(bool afterAdd)
{
    // All field rows, not just the used ones, are laid out for the borrowed modes.
    const QList<WritesetRow> fields = FieldRows(false);
    ClientDataSet1.Open(BorrowedSql(OpeningKind(), afterAdd));
    LayoutOpeningColumns(fields);
    FillOpeningRows(fields, Fill::Later);
}

void TFbegininfo::AddBorrowedOpening()
{
    WindowFields fields { { QStringLiteral("EntryKind"), OpeningMode }, { QStringLiteral("EntryAction"), QStringLiteral("添加") } };
    OpenWindow(QStringLiteral("TFwbaseinfo"), fields);
    ReloadBorrowed(true);
    // Puts the cursor on the last filled row when there is one.
    if (const int filled = FilledRows())
        StringGrid1->SetRow(filled);
    ShowOpeningTotals();
}

void TFbegininfo::DeleteBorrowedOpening()
{
    const int row = StringGrid1->Row();
    const QString key = Key(row);
    if (key.isEmpty())
        return;
    if (!AskYesNo(QStringLiteral("数据删除后，将不可恢复，是否真的删除？"), kConfirmCaption))
        return;
    const QString id = SqlNumber(key.toDouble());
    ClientDataSet1.Open(QStringLiteral("select * from goodsinout where id=") + id);
    if (ClientDataSet1.IsEmpty()) {
        ShowMessage(QStringLiteral("此数据已被删除。"));
        return;
    }
    // A row is kept while any of its four borrowed or lent quantities is nonzero.
    for (const char* field : { "qcjjnumber", "qcjcnumber", "jjnumber", "jcnumber" }) {
        if (ClientDataSet1.Value(0, QString::fromLatin1(field)).toDouble() != 0) {
            ShowMessage(QStringLiteral("此商品的借进数量或借出数量不为零，不能被删除。"));
            return;
        }
    }
    ClientDataSet1.CommandText = QStringLiteral("delete from goodsinout where id=") + id;
    ClientDataSet1.Execute();
    StringGridModel* model = StringGrid1->GridModel();
    StringMatrix& m = model->Matrix();
    // Shifts the rows below up one place and renumbers them. With rows 1 to 4 filled and row 2
    // deleted, rows 3 and 4 become 2 and 3, and row 4 is cleared when the empty row 5 is reached.
    for (int r = row; r + 1 < m.RowCount(); ++r) {
        if (m.Cell(0, r + 1).isEmpty()) {
            m.ClearRow(r);
            break;
        }
        m.CopyRow(r + 1, r);
        m.SetCell(1, r, QString::number(r));
    }
    // Covers a grid with no empty row below the deleted one, where the loop ends without clearing
    // anything.
    m.ClearRow(m.RowCount() - 1);
    model->CellsChanged();
}
