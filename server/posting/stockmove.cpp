/*
 * Stock-row steps for the moving blocks: valuing a quantity at average cost, undoing an audit's
 * move on a row, and posting two subjects by one signed amount.
 */
#include "stockmove.h"

double ValueAtCost(PostingContext& ctx, const StockRow& row, double number)
{
    if (row.kcnumber != 0)
        return number * row.kcmoney / row.kcnumber;
    const auto goods = PostingRow(ctx, QStringLiteral("select jhprice from goods where id=?"), { row.goodsid });
    const double jhprice = goods ? Num(*goods, QStringLiteral("jhprice")) : 0;
    return jhprice > 0 ? number * jhprice : 0;
}

double TakeBackStock(PostingContext& ctx, StockRow& row, double quantity, double amount, bool fullForm)
{
    StockRow moved = row;
    moved.kcnumber = row.kcnumber - quantity;
    moved.kcmoney = row.kcmoney - amount;
    const StockProblem problem = CheckAfterMove(ctx, moved, fullForm);
    if (problem != StockProblem::None)
        throw PostingRefusal(StockProblemText(problem, GoodsName(ctx, row.goodsid)));
    double taken = amount;
    // A row of 3 units worth 30.01, less 3 units and 30.00, leaves 0.01, so 30.01 is taken and the
    // row is emptied.
    if (moved.kcnumber == 0) {
        taken += moved.kcmoney;
        moved.kcmoney = 0;
    }
    SaveStockRow(ctx, moved);
    row = moved;
    return taken;
}

void PostSubjectPairBySign(PostingContext& ctx, const QString& first, const QString& second, long double amount)
{
    PostSubjectBySign(ctx, first, amount);
    PostSubjectBySign(ctx, second, amount);
}
