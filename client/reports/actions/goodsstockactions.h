#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>

class TFquery;

// The actions of the goods and stock reports, registered in the report
// window's handler registry under their names.
void RegisterGoodsStockActions();

void RegisterStockLimitActions();  // 全部仓库上下限设置
void RegisterStocktakeActions();   // 库存盘点
void RegisterPriceActions();       // 商品价格查询, 库存查询, 销售成本查询
void RegisterServerDocActions();   // drafts and documents made by the server
void RegisterRowDetailActions();   // details opened from a row

// One scanned or typed goods number counted on "库存盘点": the first row of
// that number (any letter case) gets one more. A number no row has is
// counted nowhere; the answer is then the line that says so and names the
// code (and the goods, when it is one the list leaves out), empty otherwise.
QString CountScannedNumber(TFquery& window, const QString& number);

// The staged rows of the monthly equity comparison (id, yf, bymoney,
// ljmoney): "期初" with the opening balance, each closed month in the order
// given with its change and the balance running on, then "本月".
QList<QVariantList> EquityMonthRows(double opening, const QList<QPair<QString, double>>& months, double thisMonth, double thisBalance);
