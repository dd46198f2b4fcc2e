/*
 * Builds the statement text and the staged lines for the monthly comparison and the single-goods
 * analysis, without touching any widget. Statements are put together from shared pieces:
 * kSalesSums or kDailyTotals as the select list, SalesTypes and kAudited as filters, and Span or
 * DaySpan for the inclusive date range. The subject functions turn a key into a filter through
 * SubjectScope, while the goods functions take a goods id or a class path. Daily answers are
 * passed to FoldIntoPeriods, and the per-period figures it returns feed AnalysisRows. AnalysisRows
 * pairs its thirteen rows one to one with the labels from AnalysisRowLabels.
 */
#include "reports/drill/comparison.h"

#include "reports/framework/drillrules.h"
#include "sqltext.h"

#include <functional>

namespace Compare {
namespace {
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The aliases hjxsnumber, hjxsmoney and hjxsml are the field names callers read back;
// AnalysisStatement strips the leading "select " from this text so it can put rq in front.
const QString kSalesSums = QStringLiteral("select sum(detailcheck.number) as hjxsnumber,sum(detailcheck.je) as hjxsmoney,sum(detailcheck.ml) as hjxsml");
// Keeps only lines of audited checks that are not rolled back; it begins with " and " so it can
// follow any where part.
const QString kAudited = QStringLiteral(" and maincheck.ifcheck='true' and maincheck.ifrollback='false'");

// Both bounds are inclusive, each quoted through SqlQuote; the column here is the unqualified rq.
QString Span(const QString& from, const QString& to)
{
    return QStringLiteral(" and rq>=") + SqlQuote(from) + QStringLiteral(" and rq<=") + SqlQuote(to);
}

// The same inclusive range with the column qualified as maincheck.rq, used by the per-day
// statements that also select maincheck.rq.
QString DaySpan(const QString& from, const QString& to)
{
    return QStringLiteral(" and maincheck.rq>=") + SqlQuote(from) + QStringLiteral(" and maincheck.rq<=") + SqlQuote(to);
}

// A day's sums; total() types every part of a split select alike.
const QString kDailyTotals = QStringLiteral("select maincheck.rq as rq,total(detailcheck.number) as hjxsnumber,total(detailcheck.je) as hjxsmoney,"
                                            "total(detailcheck.ml) as hjxsml");

// The exact key "利润" matches by name. A key containing "类别" matches by class through
// Drill::ClassMatch, on the path Drill::KeyClassPath takes from it. Any other key is an id. The
// name test comes first, so "利润" is never read as an id.
QString SubjectScope(const QString& key)
{
    if (key == S("利润"))
        return QStringLiteral("subject.name='利润'");
    if (key.contains(S("类别")))
        return Drill::ClassMatch(QStringLiteral("subject.class"), Drill::KeyClassPath(key));
    return QStringLiteral("subject.id=") + Drill::IdLiteral(key);
}
} // namespace

// The column is qualified with maincheck, so every statement using this filter needs maincheck in
// its from list.
QString SalesTypes() { return S("maincheck.djtype in ('零售单','批发单','销售退货单','借转销售单')"); }

QString SubjectSums(const QString& key)
{
    // Answers one row of totals over every subject in the scope, so a class key sums several
    // subjects.
    return QStringLiteral("select sum(qcmoney) as qcmoney,sum(bymoney) as bymoney,sum(ljmoney) as ljmoney from subject where ") + SubjectScope(key);
}

QString SubjectPeriods(const QString& key)
{
    // Groups per month record so each closed period gives one row, ordered by its earliest qsdate
    // and then by id rather than by yf.
    return QStringLiteral("select monthtable.yf,min(monthtable.qsdate) as qsdate,sum(submonth.bymoney) as bymoney from submonth,monthtable,subject"
                          " where submonth.monthid=monthtable.id and submonth.subjectid=subject.id and ")
           + SubjectScope(key) + QStringLiteral(" group by monthtable.id,monthtable.yf order by qsdate,monthtable.id");
}

QStringList SubjectColumns() { return { "id INTEGER", "yf TEXT", "bymoney REAL", "ljmoney REAL" }; }

// Builds the lines in SubjectColumns order with the id left empty. The running balance starts at
// the opening and adds each period's bymoney, so an opening of 100 with periods of 20 and -5 gives
// 100, 120 and 115. The 本月 line shows the accumulated figure passed in, not the running total.
QList<QVariantList> SubjectLines(double opening, const Ledger::Rows& periods, double currentAmount, double accumulated)
{
    QList<QVariantList> out;
    out.append({ QVariant(), S("期初"), QVariant(), opening });
    double running = opening;
    for (const QVariantMap& p : periods) {
        const double amount = Ledger::Num(p.value("bymoney"));
        running += amount;
        out.append({ QVariant(), p.value("yf"), amount, running });
    }
    out.append({ QVariant(), S("本月"), currentAmount, accumulated });
    return out;
}

// In class mode the key goes straight to Drill::ClassMatch as a class path; otherwise it is a
// single goods id.
QString GoodsPeriodSales(bool classMode, const QString& key, const QString& from, const QString& to)
{
    return kSalesSums
           + QStringLiteral(" from maincheck,detailcheck,goods where maincheck.id=detailcheck.checkid and detailcheck.goodsid=goods.id and ")
           + SalesTypes() + Span(from, to) + kAudited
           + (classMode ? QStringLiteral(" and ") + Drill::ClassMatch(QStringLiteral("goods.class"), key)
                        : QStringLiteral(" and detailcheck.goodsid=") + Drill::IdLiteral(key));
}

QStringList GoodsColumns()
{
    return { "id INTEGER", "yf TEXT", "qsdate TEXT", "zzdate TEXT", "byxsnumber REAL", "ljxsnumber REAL", "byxsmoney REAL", "ljxsmoney REAL" };
}

// Picks one of three scopes: the goods id, every goods, or goodsClass matched exactly rather than
// through ClassMatch. Any scope other than the two named ones falls to the class branch. With
// daily set, the head becomes "select maincheck.rq as rq," followed by kSalesSums minus its first
// 7 characters ("select "), and the answer is grouped by maincheck.rq.
QString AnalysisStatement(const QString& scope, const QString& goodsId, const QString& goodsClass, const QString& from, const QString& to, bool daily)
{
    const QString head = daily ? QStringLiteral("select maincheck.rq as rq,") + kSalesSums.mid(7) : kSalesSums;
    const QString tail = kAudited + (daily ? QStringLiteral(" group by maincheck.rq") : QString());
    const QString lines = QStringLiteral(" where maincheck.id=detailcheck.checkid and ") + SalesTypes() + Span(from, to);
    if (scope == S("本商品"))
        return head + QStringLiteral(" from maincheck,detailcheck") + lines + QStringLiteral(" and detailcheck.goodsid=") + Drill::IdLiteral(goodsId) + tail;
    if (scope == S("全部商品"))
        return head + QStringLiteral(" from maincheck,detailcheck") + lines + tail;
    return head + QStringLiteral(" from maincheck,detailcheck,goods") + lines + QStringLiteral(" and goods.id=detailcheck.goodsid and goods.class=")
           + SqlQuote(goodsClass) + tail;
}

QString AllDaily(const QString& from, const QString& to)
{
    return kDailyTotals + QStringLiteral(" from maincheck,detailcheck where maincheck.id=detailcheck.checkid and ") + SalesTypes() + DaySpan(from, to)
           + kAudited + QStringLiteral(" group by maincheck.rq");
}

QString ClassDaily(const QString& goodsClass, const QString& from, const QString& to)
{
    // The class's goods reach their lines through the goods index, without
    // the lines of the others.
    return kDailyTotals + QStringLiteral(" from maincheck,detailcheck where detailcheck.goodsid in (select id from goods where class=") + SqlQuote(goodsClass)
           + QStringLiteral(") and maincheck.id=detailcheck.checkid and ") + SalesTypes() + DaySpan(from, to) + kAudited
           + QStringLiteral(" group by maincheck.rq");
}

// Each output slot starts at zero. Every day is added to each period whose from and to range holds
// it, compared as strings, so day strings and bounds must share a format that sorts in date order.
// Days outside all periods are dropped, and a day inside two overlapping periods counts in both.
QList<Figures> FoldIntoPeriods(const QList<QPair<QString, Figures>>& days, const QList<Period>& periods)
{
    QList<Figures> out(periods.size());
    for (const auto& [rq, f] : days)
        for (int i = 0; i < periods.size(); ++i)
            if (rq >= periods.at(i).from && rq <= periods.at(i).to) {
                out[i].number += f.number;
                out[i].money += f.money;
                out[i].margin += f.margin;
            }
    return out;
}

// Gives value as a percentage of base, or 0 when base is zero; Share(25, 200) gives 12.5.
double Share(double value, double base) { return base != 0 ? value / base * 100 : 0; }

QStringList AnalysisRowLabels()
{
    return { S("销售数量"), S("销售金额"), S("销售毛利"), S("销售毛利率(%)"), S("当月销售量占全年销售量的百分比(%)"),
             S("当月销售额占全年销售额的百分比(%)"), S("当月销售毛利占全年销售毛利的百分比(%)"), S("销售数量占本类商品的百分比(%)"),
             S("销售金额占本类商品的百分比(%)"), S("销售毛利占本类商品的百分比(%)"), S("销售数量占全部商品的百分比(%)"),
             S("销售金额占全部商品的百分比(%)"), S("销售毛利占全部商品的百分比(%)") };
}

QList<QVariantList> AnalysisRows(const QList<PeriodFigures>& periods, bool hasClass, bool canSeeCost)
{
    // Totals the item, all-goods and class figures over every period to give the whole-year
    // column.
    Figures item, all, cls;
    for (const PeriodFigures& p : periods) {
        for (auto [sum, part] : { std::pair<Figures*, const Figures*> { &item, &p.item }, { &all, &p.all }, { &cls, &p.cls } }) {
            sum->number += part->number;
            sum->money += part->money;
            sum->margin += part->margin;
        }
    }
    using Cell = std::function<QVariant(const PeriodFigures&)>;
    // Pairs each row's whole-year value with a function that gives its cell for one period.
    struct RowRule {
        QVariant whole;
        Cell cell;
    };
    const QVariant none;
    // With no class the item stands for its whole class, so every class share reads 100.
    auto classShare = [hasClass](double v, double base) { return hasClass ? Share(v, base) : 100.0; };
    // The order of these rules must match AnalysisRowLabels, which is read by the same index.
    // Without canSeeCost, the whole-year margin and margin rate read 0. The three month-of-year
    // rows have no whole-year value; they divide each period by the item's yearly total, so 30
    // pieces out of 120 gives 25.
    const QList<RowRule> rules {
        { item.number, [](const PeriodFigures& p) { return QVariant(p.item.number); } },
        { item.money, [](const PeriodFigures& p) { return QVariant(p.item.money); } },
        { canSeeCost ? item.margin : 0.0, [](const PeriodFigures& p) { return QVariant(p.item.margin); } },
        { canSeeCost ? Share(item.margin, item.money) : 0.0, [](const PeriodFigures& p) { return QVariant(Share(p.item.margin, p.item.money)); } },
        { none, [item](const PeriodFigures& p) { return QVariant(Share(p.item.number, item.number)); } },
        { none, [item](const PeriodFigures& p) { return QVariant(Share(p.item.money, item.money)); } },
        { none, [item](const PeriodFigures& p) { return QVariant(Share(p.item.margin, item.margin)); } },
        { classShare(item.number, cls.number), [classShare](const PeriodFigures& p) { return QVariant(classShare(p.item.number, p.cls.number)); } },
        { classShare(item.money, cls.money), [classShare](const PeriodFigures& p) { return QVariant(classShare(p.item.money, p.cls.money)); } },
        { classShare(item.margin, cls.margin), [classShare](const PeriodFigures& p) { return QVariant(classShare(p.item.margin, p.cls.margin)); } },
        { Share(item.number, all.number), [](const PeriodFigures& p) { return QVariant(Share(p.item.number, p.all.number)); } },
        { Share(item.money, all.money), [](const PeriodFigures& p) { return QVariant(Share(p.item.money, p.all.money)); } },
        { Share(item.margin, all.margin), [](const PeriodFigures& p) { return QVariant(Share(p.item.margin, p.all.margin)); } },
    };
    const QStringList labels = AnalysisRowLabels();
    QList<QVariantList> out;
    for (int i = 0; i < rules.size(); ++i) {
        // Each row holds an empty id, the label and the whole-year value, then one cell per period
        // in input order.
        QVariantList row { QVariant(), labels.at(i), rules.at(i).whole };
        for (const PeriodFigures& p : periods)
            row.append(rules.at(i).cell(p));
        out.append(row);
    }
    return out;
}

} // namespace Compare
