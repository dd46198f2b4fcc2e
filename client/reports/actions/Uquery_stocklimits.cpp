// Stock limits on "全部仓库上下限设置": the total limits of a goods item over
// all stores (goods) one row or many at once, and the limits per store
// (storegoods) for many goods at once or, per goods item, in the detail
// window "单仓库上下限设置".
#include "reports/actions/goodsstockactions.h"

#include "shell/Udialog.h"
#include "reports/drill/actionsupport.h"
#include "reports/framework/Uquery.h"
#include "reports/framework/reportactions.h"
#include "shell/Uerror.h"
#include "sqltext.h"

using namespace ReportConventions;
using namespace ActionSupport;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// These captions are used both to read the current limits into the dialog and to find the cells
// written back.
const QString kUpper = QStringLiteral("库存上限");
const QString kLower = QStringLiteral("库存下限");

// The current row's limits in column order, an empty first or second "0".
QStringList LimitInputs(TFquery& w)
{
    const StringMatrix& m = w.Grid();
    const int row = CurrentRow(w);
    QStringList inputs;
    // Captions are read from header row 0, starting at column 1. Each match adds one input in
    // column order, so a grid that shows 库存下限 first offers the lower limit first.
    for (int c = 1; c < m.ColCount(); ++c)
        if (m.Cell(c, 0) == kUpper || m.Cell(c, 0) == kLower)
            inputs << m.Cell(c, row);
    // Padding keeps two inputs for the dialog. With no limit columns the result is {"0","0"}; an
    // empty upper cell becomes "0".
    while (inputs.size() < 2)
        inputs << QString();
    for (int i = 0; i < 2; ++i)
        if (inputs.at(i).isEmpty())
            inputs[i] = QStringLiteral("0");
    return inputs;
}

QString TotalLimitsHead(const QString& upper, const QString& lower)
{
    // Returns the head without a where clause. Callers append the key of one row, or
    // ForRowsInChunks appends its own keys. Both values must already be statement numbers.
    return QStringLiteral("update goods set uplimit=") + upper + QStringLiteral(",downlimit=") + lower;
}

void SetTotalStockLimits(TFquery& w, QWidget*)
{
    const QString key = CurrentKey(w);
    if (key.isEmpty())
        return;
    const DialogOutcome outcome = AskDialog(S("设置库存上下限"), LimitInputs(w), &w);
    if (outcome.results.size() < 2)
        return;
    // The converted numbers go both into the statement and into the cells, so the grid shows what
    // was written.
    const QString upper = StatementNumber(outcome.results.at(0)), lower = StatementNumber(outcome.results.at(1));
    ExecuteStatement(w, TotalLimitsHead(upper, lower) + QStringLiteral(" where id=") + KeyLiteral(key));
    StringMatrix& m = w.Grid();
    const int row = CurrentRow(w);
    // Every column with the caption is updated, not only the first one found.
    for (int c : ColumnsCaptioned(m, kUpper))
        m.SetCell(c, row, upper);
    for (int c : ColumnsCaptioned(m, kLower))
        m.SetCell(c, row, lower);
    CellsChanged(w);
    MoveDown(w);
}

void BatchTotalStockLimits(TFquery& w, QWidget*)
{
    const RowRange range = SelectedRowRange(w);
    // A single-row selection is refused, because this action is for several rows at once.
    if (range.Single()) {
        ShowMessage(S("请先按住SHIFT键，用鼠标选择多行商品后再进行此项操作。"));
        return;
    }
    const DialogOutcome outcome = AskDialog(S("设置库存上下限"), LimitInputs(w), &w);
    if (outcome.results.size() < 2)
        return;
    const QString upper = StatementNumber(outcome.results.at(0)), lower = StatementNumber(outcome.results.at(1));
    StringMatrix& m = w.Grid();
    // Only the first column of each caption is found here; SetCellIf receives it together with
    // each row that ForRowsInChunks writes.
    const int upperCol = FindResultColumn(m, kUpper), lowerCol = FindResultColumn(m, kLower);
    ForRowsInChunks(w, TotalLimitsHead(upper, lower), DataRows(m, range.first, range.last), [&](int r) {
        SetCellIf(m, upperCol, r, upper);
        SetCellIf(m, lowerCol, r, lower);
    });
}

void BatchStoreStockLimits(TFquery& w, QWidget*)
{
    const RowRange range = SelectedRowRange(w);
    if (range.Single()) {
        ShowMessage(S("请先按住Shift键，然后用鼠标选择多行商品后再进行此项操作。"));
        return;
    }
    const DialogOutcome outcome = AskDialog(S("设置单个仓库上下限"), LimitInputs(w), &w);
    // Three results are expected: the store name, then the upper limit, then the lower limit. A
    // shorter answer means the dialog was left.
    if (outcome.results.size() < 3)
        return;
    Read(w, QStringLiteral("select * from store where name=") + SqlQuote(outcome.results.at(0)));
    const QString storeId = w.ClientDataSet3.Text(0, QStringLiteral("id"));
    // A store that is not there would set no row and still say it did.
    if (storeId.isEmpty()) {
        ShowMessage(S("请选择分店仓库。"));
        return;
    }
    // The head already carries a where clause for the store; goods are matched through the goodsid
    // key column passed below, not through id.
    const QString head = QStringLiteral("update storegoods set uplimit=") + StatementNumber(outcome.results.at(1)) + QStringLiteral(",downlimit=")
        + StatementNumber(outcome.results.at(2)) + QStringLiteral(" where storeid=") + KeyLiteral(storeId);
    // The grid shows the total limits only: nothing to write.
    ForRowsInChunks(w, head, DataRows(w.Grid(), range.first, range.last), [](int) {}, QStringLiteral("goodsid"));
    ShowMessage(S("单个仓库上下限批量设置完毕。"));
}

void SetStoreStockLimits(TFquery& w, QWidget*)
{
    const QString key = CurrentKey(w);
    if (key.isEmpty())
        return;
    const QString detail = S("单仓库上下限设置");
    // The report's conditions are copied into the detail. The detail's filter joins store and pins
    // goodsid to the current row's key.
    CarryConditionsToDetail(w, detail, CarryCopy);
    OpenDetail(detail, QStringLiteral("where storeid=store.id and goodsid=") + KeyLiteral(key), QString(), key);
    // The report is rerun after OpenDetail returns.
    RerunReport(w, RerunVariant::GeneralModes, true, false);
}

} // namespace

void RegisterStockLimitActions()
{
    ReportActions::Register(QStringLiteral("SetStoreStockLimits"), SetStoreStockLimits);
    ReportActions::Register(QStringLiteral("SetTotalStockLimits"), SetTotalStockLimits);
    ReportActions::Register(QStringLiteral("BatchTotalStockLimits"), BatchTotalStockLimits);
    ReportActions::Register(QStringLiteral("BatchStoreStockLimits"), BatchStoreStockLimits);
}
