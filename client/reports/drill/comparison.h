#pragma once
#include "reports/drill/ledgers.h"

#include <QString>
#include <QStringList>

// The month-by-month comparison and the single-goods analysis, free of
// widgets: their statements and the lines they stage.
namespace Compare {

// The sales types, by name (orders are never sales).
QString SalesTypes();

// ---- subjects: key is a subject id, "类别" + a class path, or "利润"
QString SubjectSums(const QString& key);
// The closed periods of the subject, in calendar order.
QString SubjectPeriods(const QString& key);
QStringList SubjectColumns();
// 期初, one line per closed period with its running balance, then 本月
// with the current amount and accumulated amount given.
QList<QVariantList> SubjectLines(double opening, const Ledger::Rows& periods, double currentAmount, double accumulated);

// ---- goods sales: key a goods id, or the class path in class mode
QString GoodsPeriodSales(bool classMode, const QString& key, const QString& from, const QString& to);
QStringList GoodsColumns();

// ---- single-goods analysis
struct Figures {
    double number = 0, money = 0, margin = 0;
};
struct PeriodFigures {
    QString label;
    Figures item, all, cls;
};
// The item ("本商品"), all goods ("全部商品") or the item's own class
// ("本类商品") over one period; daily: the same per day (field rq), to be
// folded into the periods on the client.
QString AnalysisStatement(const QString& scope, const QString& goodsId, const QString& goodsClass, const QString& from, const QString& to,
                          bool daily = false);
// All goods, and the goods of one class, per day (field rq).
QString AllDaily(const QString& from, const QString& to);
QString ClassDaily(const QString& goodsClass, const QString& from, const QString& to);
struct Period {
    QString label, from, to;
};
// Each day's figures added to every period that holds the day.
QList<Figures> FoldIntoPeriods(const QList<QPair<QString, Figures>>& days, const QList<Period>& periods);
// The thirteen rows: fxxm, qnhj and one cell per period (id left empty).
QList<QVariantList> AnalysisRows(const QList<PeriodFigures>& periods, bool hasClass, bool canSeeCost);
QStringList AnalysisRowLabels();

double Share(double value, double base);

} // namespace Compare
