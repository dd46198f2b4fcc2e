// Prices and discounts on "商品价格查询" (one goods item or many at once,
// set or scaled), the price basis of the stock values of "库存查询" and the
// basis of the gross profit of "销售成本查询".
#include "reports/actions/goodsstockactions.h"

#include "cents.h"
#include "numtext.h"
#include "shell/Udialog.h"
#include "reports/drill/actionsupport.h"
#include "reports/framework/Uquery.h"
#include "reports/framework/reportactions.h"
#include "reports/framework/reportnumbers.h"
#include "reports/framework/resultgrid.h"

using namespace ReportConventions;
using namespace ActionSupport;

namespace {

// Turns the UTF-8 literals of the tables below into QString.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The seven prices: goods column and result caption, in dialog order.
struct PriceColumn {
    const char* column;
    const char* caption;
};
// Index i is the dialog's input i and the column PriceSet writes. ScaleGoodsPrices uses only the
// first six, so jylsprice is never scaled.
constexpr PriceColumn kPrices[] = { { "lsprice", "零售价" }, { "price2", "批发价" }, { "price3", "售价3" }, { "price4", "售价4" },
                                    { "dbprice", "调拨价" }, { "jhprice", "最近进价" }, { "jylsprice", "建议零售价" } };
// Index 0 matches goods field lszk and index i matches lszk{i}, which is the order DiscountInputs
// and DiscountSet use.
constexpr const char* kDiscounts[] = { "默认折扣", "一级会员折扣", "二级会员折扣", "三级会员折扣",
                                       "四级会员折扣", "五级会员折扣", "六级会员折扣", "七级会员折扣" };

// The rows an action over the selection writes: every data row for a
// one-row selection, else the selected rows.
QList<int> RowsConcerned(TFquery& w, const RowRange& range)
{
    // A single-row selection stands for the whole list.
    return range.Single() ? AllDataRows(w.Grid()) : DataRows(w.Grid(), range.first, range.last);
}

QStringList PriceInputs(TFquery& w)
{
    const StringMatrix& m = w.Grid();
    const int row = CurrentRow(w);
    QStringList inputs;
    for (const PriceColumn& p : kPrices) {
        const int c = FindResultColumn(m, S(p.caption));
        // A missing column gives "0", so the dialog has seven inputs whatever columns are shown.
        inputs << (c > 0 ? m.Cell(c, row) : QStringLiteral("0"));
    }
    return inputs;
}

// "进销差价" = retail minus last purchase price, where the three columns exist.
void WriteMargin(StringMatrix& m, int row)
{
    const int retail = FindResultColumn(m, S("零售价")), purchase = FindResultColumn(m, S("最近进价")), margin = FindResultColumn(m, S("进销差价"));
    // For example, 零售价 12.5 and 最近进价 8 write 4.5; nothing is written unless all three columns are
    // found.
    if (retail > 0 && purchase > 0 && margin > 0)
        m.SetCell(margin, row, GeneralNumber(TextNumber(m.Cell(retail, row)) - TextNumber(m.Cell(purchase, row))));
}

void WritePrices(StringMatrix& m, int row, const QStringList& values)
{
    for (int i = 0; i < 7; ++i)
        SetCellIf(m, FindResultColumn(m, S(kPrices[i].caption)), row, values.value(i));
    WriteMargin(m, row);
}

// changed: which of the seven the statement writes (all when empty).
QString PriceSet(const QStringList& values, const QList<bool>& changed = {})
{
    QStringList parts;
    // A missing entry in changed counts as false. Each value is inserted as StatementNumber
    // produced it.
    for (int i = 0; i < 7; ++i)
        if (changed.isEmpty() || changed.value(i))
            parts << QLatin1String(kPrices[i].column) + QLatin1Char('=') + values.value(i);
    return QStringLiteral("update goods set ") + parts.join(QLatin1Char(','));
}

QStringList Numbers(const QStringList& typed)
{
    QStringList values;
    for (const QString& t : typed)
        values << StatementNumber(t);
    return values;
}

void EditGoodsPrices(TFquery& w, QWidget*)
{
    const QString key = CurrentKey(w);
    if (key.isEmpty())
        return;
    const DialogOutcome outcome = AskDialog(S("修改商品价格"), PriceInputs(w), &w);
    // With fewer than seven results nothing is written, but MoveDown still runs, so repeated edits
    // walk down the list.
    if (outcome.results.size() >= 7) {
        const QStringList values = Numbers(outcome.results);
        ExecuteStatement(w, PriceSet(values) + QStringLiteral(" where id=") + KeyLiteral(key));
        WritePrices(w.Grid(), CurrentRow(w), values);
        CellsChanged(w);
    }
    MoveDown(w);
}

void SetGoodsPrices(TFquery& w, QWidget*)
{
    if (CurrentKey(w).isEmpty())
        return;
    const RowRange range = SelectedRowRange(w);
    const QStringList inputs = PriceInputs(w);
    const DialogOutcome outcome = AskDialog(S("修改商品价格"), inputs, &w);
    if (outcome.results.size() < 7)
        return;
    // Only the prices the user changed are given to every goods: a field
    // left as the current row showed it changes nothing.
    const QStringList values = Numbers(outcome.results), shown = Numbers(inputs);
    QList<bool> changed;
    for (int i = 0; i < 7; ++i)
        changed << (values.value(i).toDouble() != shown.value(i).toDouble());
    // When nothing changed, no statement runs and the grid is left as it was.
    if (!changed.contains(true))
        return;
    // The where clause comes from the selection and the last query's where, applied to goods.
    ExecuteStatement(w, PriceSet(values, changed) + SelectionWhere(w.Grid(), range, w.LastWhere, QStringLiteral("goods")));
    StringMatrix& m = w.Grid();
    for (int r : RowsConcerned(w, range)) {
        for (int i = 0; i < 7; ++i)
            if (changed.at(i))
                SetCellIf(m, FindResultColumn(m, S(kPrices[i].caption)), r, values.value(i));
        WriteMargin(m, r);
    }
    CellsChanged(w);
}

void ScaleGoodsPrices(TFquery& w, QWidget*)
{
    if (CurrentKey(w).isEmpty())
        return;
    const RowRange range = SelectedRowRange(w);
    // Six factors, each starting at 1; a factor of 1 leaves that price as it is.
    const DialogOutcome outcome = AskDialog(S("修改商品折扣"), QStringList(6, QStringLiteral("1")), &w);
    if (outcome.results.size() < 6)
        return;
    const QStringList f = Numbers(outcome.results);
    // A scaled price is money: rounded to the cent, a half cent away from
    // zero (the nudge of a billionth makes the decimal 18.905, held a hair
    // below it, round up as its decimal does), as the grid shows it.
    QStringList parts;
    for (int i = 0; i < 6; ++i)
        parts << QStringLiteral("%1=round(%1*%2+((%1*%2>=0)*2-1)*1e-9,2)").arg(QLatin1String(kPrices[i].column), f.at(i));
    ExecuteStatement(w, QStringLiteral("update goods set ") + parts.join(QLatin1Char(','))
                            + SelectionWhere(w.Grid(), range, w.LastWhere, QStringLiteral("goods")));
    StringMatrix& m = w.Grid();
    for (int r : RowsConcerned(w, range)) {
        for (int i = 0; i < 6; ++i) {
            const int c = FindResultColumn(m, S(kPrices[i].caption));
            if (c > 0)
                m.SetCell(c, r, GeneralNumber(HalfUpCents(TextNumber(m.Cell(c, r)) * f.at(i).toDouble())));
        }
        WriteMargin(m, r);
    }
    CellsChanged(w);
}

QStringList DiscountInputs(TFquery& w, const QString& key)
{
    // Read fills ClientDataSet3, giving eight inputs: lszk, then lszk1 to lszk7.
    Read(w, QStringLiteral("select * from goods where id=") + KeyLiteral(key));
    QStringList inputs { w.ClientDataSet3.Text(0, QStringLiteral("lszk")) };
    for (int i = 1; i <= 7; ++i)
        inputs << w.ClientDataSet3.Text(0, QStringLiteral("lszk%1").arg(i));
    return inputs;
}

QString DiscountSet(const QStringList& d)
{
    // Needs eight values; both callers check for at least eight results first.
    QString sql = QStringLiteral("update goods set lszk=") + d.at(0);
    for (int i = 1; i <= 7; ++i)
        sql += QStringLiteral(",lszk%1=").arg(i) + d.at(i);
    return sql;
}

void WriteDiscounts(StringMatrix& m, int row, const QStringList& d)
{
    for (int i = 0; i < 8; ++i)
        for (int c : ColumnsCaptioned(m, S(kDiscounts[i])))
            m.SetCell(c, row, d.at(i));
}

void EditMemberDiscounts(TFquery& w, QWidget*)
{
    const QString key = CurrentKey(w);
    if (key.isEmpty())
        return;
    const DialogOutcome outcome = AskDialog(S("修改零售折扣"), DiscountInputs(w, key), &w);
    if (outcome.results.size() >= 8) {
        const QStringList d = Numbers(outcome.results);
        ExecuteStatement(w, DiscountSet(d) + QStringLiteral(" where id=") + KeyLiteral(key));
        WriteDiscounts(w.Grid(), CurrentRow(w), d);
        CellsChanged(w);
    }
    // The cursor moves down whether or not the dialog was confirmed.
    MoveDown(w);
}

void SetMemberDiscounts(TFquery& w, QWidget*)
{
    const QString key = CurrentKey(w);
    if (key.isEmpty())
        return;
    const RowRange range = SelectedRowRange(w);
    // The dialog starts from the current row's discounts, and all eight are written to every goods
    // concerned. SetGoodsPrices, by contrast, writes only the prices that changed.
    const DialogOutcome outcome = AskDialog(S("修改零售折扣"), DiscountInputs(w, key), &w);
    if (outcome.results.size() < 8)
        return;
    const QStringList d = Numbers(outcome.results);
    ExecuteStatement(w, DiscountSet(d) + SelectionWhere(w.Grid(), range, w.LastWhere, QStringLiteral("goods")));
    for (int r : RowsConcerned(w, range))
        WriteDiscounts(w.Grid(), r, d);
    CellsChanged(w);
}

void ChangeStockPriceBasis(TFquery& w, QWidget*)
{
    const DialogOutcome outcome = AskDialog(S("价格方式"), {}, &w);
    if (outcome.results.isEmpty())
        return;
    const QString basis = outcome.results.at(0);
    // Choosing the basis already in use does nothing.
    if (basis == w.PriceMode)
        return;
    // 成本均价 reruns the query through SpeedButton1Click; every other basis is repriced in place.
    if (basis == S("成本均价")) {
        w.PriceMode = basis;
        w.SpeedButton1Click();
        return;
    }
    // Every basis prices each row from the goods' stored price (the grid's
    // cells show it cut), the amount rounded to the cent once: as the same
    // basis shows after 查询.
    w.PriceMode = basis;
    w.RepriceStock();
    w.ShowReportTotals();
}

void ChangeProfitBasis(TFquery& w, QWidget*)
{
    const DialogOutcome outcome = AskDialog(S("毛利方式"), {}, &w);
    if (outcome.results.isEmpty())
        return;
    const QString basis = outcome.results.at(0);
    StringMatrix& m = w.Grid();
    // 按成交金额计算毛利 uses 成交金额, 按实收金额计算毛利 uses 实收金额, and any other choice uses 销售金额.
    const int amountCol = FindResultColumn(m, basis == S("按成交金额计算毛利")   ? S("成交金额")
                                                  : basis == S("按实收金额计算毛利") ? S("实收金额")
                                                                                     : S("销售金额"));
    const int costCol = FindResultColumn(m, S("销售成本")), profitCol = FindResultColumn(m, S("销售毛利"));
    // The rate follows the basis the profit is reckoned on.
    const int rateCol = FindResultColumn(m, S("毛利率(%)"));
    // Without the cost right, profit, cost and rate are masked in every row below the captions;
    // the branch that computes them uses AllDataRows instead.
    if (!w.CanSeeCost) {
        for (int r = 1; r < m.RowCount(); ++r) {
            SetCellIf(m, profitCol, r, ResultGrid::kMask);
            SetCellIf(m, costCol, r, ResultGrid::kMask);
            SetCellIf(m, rateCol, r, ResultGrid::kMask);
        }
    } else {
        for (int r : AllDataRows(m)) {
            bool okAmount = false, okCost = false;
            // A missing column or text that does not parse leaves ok false, and both profit and
            // rate are then cleared.
            const double amount = amountCol > 0 ? m.Cell(amountCol, r).trimmed().toDouble(&okAmount) : 0;
            const double cost = costCol > 0 ? m.Cell(costCol, r).trimmed().toDouble(&okCost) : 0;
            SetCellIf(m, profitCol, r, okAmount && okCost ? GeneralNumber(amount - cost) : QString());
            if (okAmount && okCost)
                SetCellIf(m, rateCol, r, amount == 0 ? QStringLiteral("0") : ReportNumbers::Money(static_cast<long double>(amount - cost) / amount * 100));
            else
                SetCellIf(m, rateCol, r, QString());
        }
    }
    CellsChanged(w);
    // Totals are recomputed from the rewritten cells.
    w.ShowReportTotals();
}

} // namespace

// Binds each price action name to its handler through ReportActions::Register.
void RegisterPriceActions()
{
    ReportActions::Register(QStringLiteral("EditGoodsPrices"), EditGoodsPrices);
    ReportActions::Register(QStringLiteral("SetGoodsPrices"), SetGoodsPrices);
    ReportActions::Register(QStringLiteral("ScaleGoodsPrices"), ScaleGoodsPrices);
    ReportActions::Register(QStringLiteral("EditMemberDiscounts"), EditMemberDiscounts);
    ReportActions::Register(QStringLiteral("SetMemberDiscounts"), SetMemberDiscounts);
    ReportActions::Register(QStringLiteral("ChangeStockPriceBasis"), ChangeStockPriceBasis);
    ReportActions::Register(QStringLiteral("ChangeProfitBasis"), ChangeProfitBasis);
}
