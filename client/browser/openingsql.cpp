/*
 * Builds the opening-balance window's select texts and number texts as stateless functions. A mode
 * maps to a Kind, which picks its selects, computed column and total panels; the stock selects
 * share one single-store select and order and take the operator's store scope through StoreScope
 * and WithScope. Number texts go through Shortest, with the Fill stage deciding whether floating
 * values are cut, rounded or kept whole.
 */
#include "browser/openingsql.h"

#include "sqltext.h"
#include "subjectclass.h"

#include <cmath>

namespace Opening {

namespace {
const QString kStockSelect = QStringLiteral(
    "select storegoods.id,number,name,qckcnumber,qckcmoney from goods,storegoods where goods.id=storegoods.goodsid and storeid=");
const QString kStockOrder = QStringLiteral(" order by goods.number,goods.name");
} // namespace

Kind KindOf(const QString& mode)
{
    if (mode == kStock)
        return Kind::Stock;
    if (mode == kDebts)
        return Kind::Debts;
    if (mode == kSpending)
        return Kind::Spending;
    // The three subject modes share one kind; SubjectSql tells them apart by the mode itself.
    if (mode == kCash || mode == kAssets || mode == kPrepaid)
        return Kind::Subject;
    if (mode == kBorrowedIn)
        return Kind::BorrowedIn;
    if (mode == kLentOut)
        return Kind::LentOut;
    return Kind::Unknown;
}

const QStringList& Modes()
{
    static const QStringList modes = { kStock, kDebts, kSpending, kCash, kAssets, kPrepaid, kBorrowedIn, kLentOut };
    return modes;
}

QString StockCaption(const QString& storeName)
{
    return QStringLiteral("期初库存商品   →   【") + (storeName.isEmpty() ? QStringLiteral("全部仓库") : storeName) + QStringLiteral("】");
}

// Drops the last two characters, so "期初库存商品录入" loses "录入"; qMin stops a string shorter than two
// from being chopped past its start.
QString ModeCaption(const QString& mode) { return mode.chopped(qMin<qsizetype>(2, mode.size())); }

QString PrintName(const QString& mode) { return ModeCaption(mode) + QStringLiteral("打印"); }

QString FieldExpression(const QString& efname)
{
    const QStringList parts = efname.split(QLatin1Char(','));
    // Only exactly three parts count: "name,customerid,id" gives "name", while "a,b" or a plain
    // column stays whole.
    return parts.size() == 3 ? parts.first() : efname;
}

QString SubjectSql(const QString& mode, const QString& table, const QList<WritesetRow>& fields)
{
    QStringList columns;
    for (const WritesetRow& r : fields)
        columns << FieldExpression(r.efname);
    QString sql = QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + table;
    // Any mode other than cash and assets falls to the prepaid filter.
    if (mode == kCash)
        sql += QStringLiteral(" where (name='现金' or class like '%/资产类/银行存款%')");
    else if (mode == kAssets)
        sql += QStringLiteral(" where class like '%/资产类/固定资产%'");
    else
        sql += QStringLiteral(" where class like '%/资产类/待摊费用%'");
    // The subjects only goods or the counterparts' balances move get their
    // openings with the stock, the loans and the counterparts.
    return sql + QStringLiteral(" and ") + NotNamedCondition(GoodsValueSubjects() + CounterpartSubjects());
}

QString BorrowedSql(Kind kind, bool afterAdd)
{
    const bool in = kind == Kind::BorrowedIn;
    QString sql = in ? QStringLiteral("select goodsinout.id,customer.name,goods.name,qcjjnumber,qcjjmoney from goodsinout,customer,goods "
                                      "where goodsinout.customerid=customer.id and goodsinout.goodsid=goods.id and qcjjnumber>=0")
                     : QStringLiteral("select goodsinout.id,customer.name,goods.name,qcjcnumber,qcjcmoney from goodsinout,customer,goods "
                                      "where goodsinout.customerid=customer.id and goodsinout.goodsid=goods.id and qcjcnumber>=0");
    // After an addition the borrowed-in list drops rows with a positive lent-out quantity, and the
    // lent-out list drops those with a positive borrowed-in quantity.
    if (afterAdd)
        sql += in ? QStringLiteral(" and (not qcjcnumber>0)") : QStringLiteral(" and (not qcjjnumber>0)");
    return sql + QStringLiteral(" order by customer.name,goods.name");
}

QString StockQuerySql(const QString& storeId, const QString& conditions, const QString& scope)
{
    // With no store the quantities and amounts are summed per goods over all stores, and no scope
    // is applied.
    if (storeId.isEmpty())
        return QStringLiteral("select number,name,sum(qckcnumber) as qckcnumber,sum(qckcmoney) as qckcmoney from goods,storegoods "
                              "where goods.id=storegoods.goodsid")
            + conditions + QStringLiteral(" group by goods.id,goods.number,goods.name order by goods.name");
    return WithScope(kStockSelect + SqlNumber(storeId.toDouble()) + conditions, scope) + kStockOrder;
}

QString StoreChangeSql(const QString& storeId, const QString& scope, const QString& conditions)
{
    return WithScope(kStockSelect + SqlNumber(storeId.toDouble()), scope) + conditions + kStockOrder;
}

QString ScanSql(const QString& storeId, const QString& conditions)
{
    return kStockSelect + SqlNumber(storeId.toDouble()) + conditions + kStockOrder;
}

QString CustomerSql(bool spending, const QList<WritesetRow>& fields, const QStringList& conditions)
{
    QStringList columns;
    for (const WritesetRow& r : fields)
        columns << r.efname;
    QString sql = QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from customer");
    // The spending mode reads only customers whose class contains "客户"; each condition then joins
    // with " and" once the text holds "where", else opens the where clause.
    if (spending)
        sql += QStringLiteral("  where class like '%客户%'");
    for (const QString& c : conditions)
        sql += (sql.contains(QStringLiteral("where")) ? QStringLiteral(" and ") : QStringLiteral(" where ")) + c;
    return sql + QStringLiteral(" order by number,name");
}

QString JoinConditions(const QStringList& conditions)
{
    QString out;
    for (const QString& c : conditions)
        out += QStringLiteral(" and ") + c;
    return out;
}

QString StoreScope(const QString& userStores, const QList<QPair<QString, QString>>& stores)
{
    // A user without a store list gets no scope, so every store's stock shows.
    if (userStores.isEmpty())
        return QString();
    QStringList ids;
    // "A|b" against stores (1,"a") and (2,"B") gives " (storeid=1 or storeid=2)"; each name takes
    // the first store it matches.
    for (const QString& name : userStores.split(QLatin1Char('|'))) {
        for (const auto& [id, storeName] : stores) {
            if (storeName.compare(name, Qt::CaseInsensitive) == 0) {
                ids << QStringLiteral("storeid=") + SqlNumber(id.toDouble());
                break;
            }
        }
    }
    if (ids.isEmpty())
        return QStringLiteral(" (1=0)");
    return QStringLiteral(" (") + ids.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

QString WithScope(const QString& sql, const QString& scope)
{
    if (scope.isEmpty())
        return sql;
    // The test is on the text: any occurrence of "where" in the select makes the scope join with "
    // and".
    return sql + (sql.contains(QStringLiteral("where")) ? QStringLiteral(" and") : QStringLiteral(" where")) + scope;
}

QString UserSql(const QString& operatorName)
{
    return QStringLiteral("select * from userinfo where name=") + SqlQuote(operatorName);
}

double RoundCents(double value)
{
    // Half to even on the decimal text, so 0.125 -> 0.12 and 0.135 -> 0.14.
    const QString text = QString::number(value * 100, 'f', 6);
    // Printing with six decimals and reading back drops binary noise in the product, so a true
    // half reaches the tie test as 0.5.
    const double scaled = text.toDouble();
    double whole = std::floor(scaled);
    const double rest = scaled - whole;
    // 2.6789 gives 267.89, whose rest 0.89 rounds up to 268, so 2.68; a tie moves up only from an
    // odd whole.
    if (rest > 0.5 + 1e-7 || (std::fabs(rest - 0.5) <= 1e-7 && std::fmod(whole, 2) != 0))
        whole += 1;
    return whole / 100;
}

QString Shortest(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    QString text = QString::number(value, 'g', 15);
    // Very small or large values come out of 'g' in exponent form; they are rewritten fixed and
    // trimmed, so 1e-07 becomes "0.0000001" and 1e+20 "100000000000000000000".
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        text = QString::number(value, 'f', 15);
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    return text;
}

QString FieldText(const QVariant& value, bool floating, Fill fill)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // A non-floating field whose value is not a double keeps its own text; a double value is
    // formatted even when the field is not floating.
    if (!floating && value.typeId() != QMetaType::Double)
        return value.toString();
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    const QString text = Shortest(v);
    // Later fills keep the full shortest text; the first and store-change fills cut after two
    // decimals without rounding, so "3.14159" shows "3.14" and "2.5" stays "2.5".
    if (fill == Fill::Later)
        return text;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? text : text.left(dot + 3);
}

QString CostText(double money, double quantity, Fill fill)
{
    // A zero quantity yields "0" instead of dividing.
    if (quantity == 0)
        return QStringLiteral("0");
    const double cost = money / quantity;
    // 10 over 3 gives "3.33333333333333" in the first fill and "3.33" in the others.
    return Shortest(fill == Fill::First ? cost : RoundCents(cost));
}

QString ComputedCaption(Kind kind)
{
    if (kind == Kind::Stock)
        return QStringLiteral("期初成本价");
    if (kind == Kind::BorrowedIn || kind == Kind::LentOut)
        return QStringLiteral("成本单价");
    return QString();
}

QList<TotalPanel> TotalPanels(Kind kind)
{
    const auto p = [](const char* label, const char* caption) { return TotalPanel { QString::fromUtf8(label), QString::fromUtf8(caption) }; };
    // Debts and spending sum two columns each, the subject modes one, and an unknown kind none.
    switch (kind) {
    case Kind::Stock:
        return { p("     合计期初库存数量：", "期初数量"), p("     合计期初库存金额：", "期初金额") };
    case Kind::Debts:
        return { p("     合计期初应收款：", "期初应收款"), p("     合计期初应付款：", "期初应付款") };
    case Kind::Spending:
        return { p("     期初消费金额合计：", "期初消费金额"), p("     期初消费积分合计：", "期初消费积分") };
    case Kind::Subject:
        return { p("     合计期初金额：", "期初金额") };
    case Kind::BorrowedIn:
        return { p("     合计期初借进数量：", "借进数量"), p("     合计期初借进金额：", "借进金额") };
    case Kind::LentOut:
        return { p("     合计期初借出数量：", "借出数量"), p("     合计期初借出金额：", "借出金额") };
    case Kind::Unknown:
        break;
    }
    return {};
}

QString PanelText(const TotalPanel& panel, double sum) { return panel.label + Shortest(sum); }

StockFinish FinishStock(bool quantityTyped, double q, double v, bool directAmount)
{
    StockFinish f;
    if (quantityTyped)
        f.quantity = Shortest(q);
    // With directAmount v is the amount and the cost is derived; otherwise v is the unit cost. For
    // q=4, v=10: direct gives cost 2.5 and amount 10, else cost 10 and amount 40.
    if (directAmount) {
        f.cost = q == 0 ? QStringLiteral("0") : Shortest(RoundCents(v / q));
        f.amount = Shortest(v);
    } else {
        f.cost = Shortest(v);
        f.amount = Shortest(q * v);
    }
    return f;
}

QString PipeText(const QStringList& items) { return items.join(QLatin1Char('|')); }

} // namespace Opening
