// Stocktaking on "库存盘点": the stocktaking table made and cleared, counts
// typed one row or many at once, scanned by goods number and entered for
// lenses in the sphere-by-cylinder matrix.
#include "reports/actions/goodsstockactions.h"

#include "shell/Udialog.h"
#include "pickers/Ujpchoose.h"
#include "pickers/pickerlinks.h"
#include "reports/drill/actionsupport.h"
#include "reports/framework/Uquery.h"
#include "reports/framework/reportactions.h"
#include "shell/Uerror.h"
#include "numtext.h"
#include "sqltext.h"

#include <QHash>
#include <QMenu>
#include <QToolButton>
#include <cmath>

using namespace ReportConventions;
using namespace ActionSupport;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kCounted = QStringLiteral("√");
const QString kSnapshot = QStringLiteral("update storegoods set pdnumber=kcnumber,pdmoney=kcmoney");
const QString kClear = QStringLiteral("update storegoods set reallynumber=0,pdnumber=0,pdmoney=0,ifcheck=' '");

bool AllStores(TFquery& w) { return RowKey(w.Grid(), 1).isEmpty(); }

// Counts are taken against the stocktaking table: a row whose book stock
// was never copied into it (盘点数量 0 while the book holds stock) would
// give its whole count as a gain. The first such row among rows, read from
// the server; 0 when every row has its table.
int RowWithoutTable(TFquery& w, const QList<int>& rows)
{
    const StringMatrix& m = w.Grid();
    QStringList keys;
    QHash<QString, int> rowOfKey;
    for (int r : rows) {
        keys << RowKey(m, r);
        rowOfKey.insert(keys.last(), r);
    }
    int first = 0;
    for (const QString& sql : KeyedStatements(QStringLiteral("select id from storegoods where pdnumber=0 and kcnumber<>0"), keys, 300)) {
        Read(w, sql);
        for (int i = 0; i < w.ClientDataSet3.RecordCount(); ++i) {
            const int r = rowOfKey.value(w.ClientDataSet3.Text(i, QStringLiteral("id")));
            if (r > 0 && (first == 0 || r < first))
                first = r;
        }
    }
    w.ClientDataSet3.Close();
    return first;
}

// Refuses a count on rows without their stocktaking table, naming the
// first of them and what to do first.
bool TableReady(TFquery& w, const QList<int>& rows)
{
    const int row = RowWithoutTable(w, rows);
    if (row == 0)
        return true;
    const StringMatrix& m = w.Grid();
    const int nameCol = FindResultColumn(m, S("商品全名"));
    const QString name = nameCol > 0 ? m.Cell(nameCol, row) : QString();
    ShowMessage(S("【") + name + S("】尚未生成盘点表，不能录入实际数量。请先点击“生成盘点表”，再盘点。"));
    return false;
}

// The totals under the grid (库存数量, 盘点数量 and 实际数量合计) follow the
// cells an action wrote; the current row stays where it was.
void TotalsFollow(TFquery& w)
{
    const int row = w.StringGrid1->Row();
    w.ShowReportTotals();
    MakeCurrent(w, row);
}

// Making and clearing the stocktaking table differ in their statement, texts
// and the cells they write.
struct TableStep {
    QString statement;
    const char* scopeRefusal;
    const char* allQuestion;
    const char* allDone;
    const char* listQuestion;
    const char* listDone;
    std::function<void(StringMatrix& m, int row)> write;
};

void RunTableStep(TFquery& w, const TableStep& step)
{
    if (AllStores(w)) {
        if (!StoreScopeAllows(w, S(step.scopeRefusal)) || !AskYesNo(S(step.allQuestion), S("提示")))
            return;
        ExecuteStatement(w, step.statement);
        ShowMessage(S(step.allDone));
        return;
    }
    if (!AskYesNo(S(step.listQuestion), S("提示")))
        return;
    StringMatrix& m = w.Grid();
    ForRowsInChunks(w, step.statement, AllDataRows(m), [&](int r) { step.write(m, r); });
    TotalsFollow(w);
    ShowMessage(S(step.listDone));
}

void CreateStocktakeTable(TFquery& w, QWidget*)
{
    const StringMatrix& m = w.Grid();
    const int stock = FindResultColumn(m, S("库存数量")), snapshot = FindResultColumn(m, S("盘点数量"));
    RunTableStep(w, { kSnapshot, "对不起，您的分店权限范围不允许生成所有分店的盘点数据。", "是否生成所有分店的盘点数据？", "所有分店的盘点表已生成。",
                      "请确认是否生成当前所选分店的盘点数据？", "所选分店的盘点表已生成。",
                      [=](StringMatrix& g, int r) { SetCellIf(g, snapshot, r, stock > 0 ? g.Cell(stock, r) : QString()); } });
}

void ClearStocktakeTable(TFquery& w, QWidget*)
{
    const StringMatrix& m = w.Grid();
    const QList<int> cols = { FindResultColumn(m, S("实际数量")), FindResultColumn(m, S("已盘点")), FindResultColumn(m, S("盘点数量")) };
    RunTableStep(w, { kClear, "对不起，您的分店权限范围不允许清空所有分店的盘点数据。", "是否清空所有分店的盘点数据？", "所有分店的盘点数据已清空。",
                      "请确认是否清空当前所选分店的盘点数据？", "所选分店的盘点数据已清空。",
                      [=](StringMatrix& g, int r) {
                          for (int c : cols)
                              SetCellIf(g, c, r, QString());
                      } });
}

void InputCountedQuantity(TFquery& w, const QString& mode)
{
    RowRange range = SelectedRowRange(w);
    if (range.Single())
        range = { 1, w.Grid().RowCount() - 1 };
    const QString key = CurrentKey(w);
    if (key.isEmpty())
        return;
    StringMatrix& m = w.Grid();
    const int counted = FindResultColumn(m, S("实际数量")), mark = FindResultColumn(m, S("已盘点"));
    const int row = CurrentRow(w);
    if (!TableReady(w, mode == S("单个输入") ? QList<int> { row } : DataRows(m, range.first, range.last)))
        return;
    const DialogOutcome outcome = AskDialog(S("盘点数量"), { counted > 0 ? m.Cell(counted, row) : QString() }, &w);
    if (outcome.results.isEmpty())
        return;
    const QString value = StatementNumber(outcome.results.value(0));
    const QString head = QStringLiteral("update storegoods set reallynumber=") + value + QStringLiteral(",ifcheck='√'");
    const auto write = [&](int r) {
        SetCellIf(m, counted, r, value);
        SetCellIf(m, mark, r, kCounted);
    };
    if (mode == S("单个输入")) {
        ExecuteStatement(w, head + QStringLiteral(" where id=") + KeyLiteral(key));
        write(row);
        CellsChanged(w);
        TotalsFollow(w);
        MoveDown(w);
        return;
    }
    ForRowsInChunks(w, head, DataRows(m, range.first, range.last), write);
    TotalsFollow(w);
}

void ShowCountedQuantityMenu(TFquery& w, QWidget* sender)
{
    if (auto* button = qobject_cast<QToolButton*>(sender))
        button->setDown(false);
    QMenu menu(&w);
    QObject::connect(menu.addAction(S("单个输入")), &QAction::triggered, &w, [&w] { ReportActions::Run(QStringLiteral("N1Click"), w); });
    QObject::connect(menu.addAction(S("批量输入")), &QAction::triggered, &w, [&w] { ReportActions::Run(QStringLiteral("N2Click"), w); });
    const QPoint at = sender ? sender->mapToGlobal(QPoint(sender->width() / 2, 0)) : w.mapToGlobal(QPoint(0, 0));
    menu.exec(at);
}

// Scanning and the lens matrix count across the whole result: it needs rows,
// each with its stocktaking table.
bool NeedsRows(TFquery& w)
{
    if (AllStores(w)) {
        ShowMessage(S("请先查询出需要盘点的商品。"));
        return false;
    }
    return TableReady(w, AllDataRows(w.Grid()));
}

} // namespace

void CountScannedNumber(TFquery& w, const QString& number)
{
    StringMatrix& m = w.Grid();
    const int counted = FindResultColumn(m, S("实际数量")), mark = FindResultColumn(m, S("已盘点")),
              numberCol = FindResultColumn(m, S("商品编号"));
    const int row = FindRowByCell(m, numberCol, number);
    if (row == 0)
        return;
    MakeCurrent(w, row);
    ExecuteStatement(w, QStringLiteral("update storegoods set reallynumber=reallynumber+1,ifcheck='√' where id=") + KeyLiteral(RowKey(m, row)));
    if (counted > 0)
        m.SetCell(counted, row, GeneralNumber(TextNumber(m.Cell(counted, row)) + 1));
    SetCellIf(m, mark, row, kCounted);
    CellsChanged(w);
    TotalsFollow(w);
}

namespace {

void BarcodeStocktake(TFquery& w, QWidget*)
{
    if (!NeedsRows(w))
        return;
    if (FindResultColumn(w.Grid(), S("商品编号")) == 0)
        return;
    for (;;) {
        const DialogOutcome outcome = AskDialog(S("条码盘点"), {}, &w);
        if (outcome.results.isEmpty())
            return;
        CountScannedNumber(w, outcome.results.value(0).trimmed());
    }
}

// The matrix index of a power stored without sign: quarter diopters, the
// fraction dropped.
int PowerIndex(const QString& power) { return int(std::trunc(TextNumber(power) / 0.25 + 1e-9)); }

struct HiddenCount {
    bool taken = false;
    QString why; // what kept it out
};

// Writes the count q of the lens goodsId into its row of the stocktaking
// store's table, where the list shows no row of it.
HiddenCount CountHiddenLens(TFquery& w, const QString& goodsId, const QString& q)
{
    Read(w, QStringLiteral("select sg.id, sg.kcnumber, sg.pdnumber from storegoods sg join store s on s.id=sg.storeid where s.name=")
                + SqlQuote(w.StocktakeStore) + QStringLiteral(" and sg.goodsid=") + KeyLiteral(goodsId));
    if (w.ClientDataSet3.IsEmpty())
        return { false, S("（此镜片在【%1】没有库存记录，请先录入期初或进货）").arg(w.StocktakeStore) };
    const QString id = w.ClientDataSet3.Text(0, QStringLiteral("id"));
    const bool noTable = TextNumber(w.ClientDataSet3.Text(0, QStringLiteral("pdnumber"))) == 0
        && TextNumber(w.ClientDataSet3.Text(0, QStringLiteral("kcnumber"))) != 0;
    w.ClientDataSet3.Close();
    if (noTable)
        return { false, S("（尚未生成盘点表）") };
    ExecuteStatement(w, QStringLiteral("update storegoods set reallynumber=") + q + QStringLiteral(",ifcheck='√' where id=") + KeyLiteral(id));
    return { true, QString() };
}

void LensStocktake(TFquery& w, QWidget*)
{
    if (!NeedsRows(w))
        return;
    StringMatrix& m = w.Grid();
    const int counted = FindResultColumn(m, S("实际数量")), mark = FindResultColumn(m, S("已盘点")),
              nameCol = FindResultColumn(m, S("商品全名"));
    const JpOutcome outcome = AskLensMatrix({ S("镜片盘点"), {}, w.StocktakeStore }, &w);
    if (!outcome.accepted)
        return;
    QStringList taken, untaken;
    for (const Jp::Pick& lens : outcome.picks) {
        const QString cell = QString::number(PowerIndex(lens.goods.value(QStringLiteral("qgd")))) + QLatin1Char('*')
            + QString::number(PowerIndex(lens.goods.value(QStringLiteral("sgd"))));
        const QString q = StatementNumber(Jp::LineValue(outcome.cellValues, cell).section(QLatin1Char('*'), 0, 0));
        const QString name = lens.goods.value(QStringLiteral("name"));
        const int row = FindRowByCell(m, nameCol, name);
        if (row == 0) {
            // A lens the list does not show (its stock is 0, or another
            // condition left it out) is counted all the same, in its row of
            // the store's stocktaking table.
            const HiddenCount hidden = CountHiddenLens(w, lens.goods.value(QStringLiteral("id")), q);
            (hidden.taken ? taken : untaken) << S("【%1】%2").arg(name, q) + hidden.why;
            continue;
        }
        MakeCurrent(w, row);
        ExecuteStatement(w, QStringLiteral("update storegoods set reallynumber=") + q + QStringLiteral(",ifcheck='√' where id=")
                                + KeyLiteral(RowKey(m, row)));
        SetCellIf(m, counted, row, q);
        SetCellIf(m, mark, row, kCounted);
        CellsChanged(w);
    }
    TotalsFollow(w);
    QString text;
    if (!taken.isEmpty())
        text += S("以下镜片不在当前的盘点列表中，实际数量已记入盘点表（重新查询即可看到）：\r") + taken.join(QLatin1Char('\r'));
    if (!untaken.isEmpty())
        text += (text.isEmpty() ? QString() : S("\r\r")) + S("以下镜片的实际数量未能记入：\r") + untaken.join(QLatin1Char('\r'));
    if (!text.isEmpty())
        ShowMessage(text);
}

} // namespace

void RegisterStocktakeActions()
{
    ReportActions::Register(QStringLiteral("CreateStocktakeTable"), CreateStocktakeTable);
    ReportActions::Register(QStringLiteral("ClearStocktakeTable"), ClearStocktakeTable);
    ReportActions::Register(QStringLiteral("ShowCountedQuantityMenu"), ShowCountedQuantityMenu);
    const auto single = [](TFquery& w, QWidget*) { InputCountedQuantity(w, S("单个输入")); };
    ReportActions::Register(QStringLiteral("N1Click"), single);
    ReportActions::Register(QStringLiteral("InputCountedQuantity"), single);
    ReportActions::Register(QStringLiteral("N2Click"), [](TFquery& w, QWidget*) { InputCountedQuantity(w, S("批量输入")); });
    ReportActions::Register(QStringLiteral("BarcodeStocktake"), BarcodeStocktake);
    ReportActions::Register(QStringLiteral("LensStocktake"), LensStocktake);
}
