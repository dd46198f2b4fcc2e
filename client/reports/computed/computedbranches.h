#pragma once
#include <QString>

class TFquery;

// The branches of the computed reports, one function per family; mode is
// "一般查询" or "按类查询".
void StockMoveReport(TFquery& w, const QString& mode);      // 进销存变动表
void BrandStockMoveReport(TFquery& w, const QString& mode); // 品牌进销存变动表
void SalesDistributionReport(TFquery& w, const QString& mode); // 商品销售分布查询, 品牌销售分布查询
void StockDistributionReport(TFquery& w, const QString& mode); // 商品库存分布查询, 品牌库存分布查询
void ReceiptsReport(TFquery& w, const QString& mode);       // 单据帐户收款情况查询, 分店帐户收款情况查询
void SalesStatisticsReport(TFquery& w, const QString& mode); // 职员销售统计, 客户销售统计
void EmployeeDueReport(TFquery& w, const QString& mode);    // 职员应收应付款统计
