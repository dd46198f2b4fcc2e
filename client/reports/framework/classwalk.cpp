/*
 * Decides which column, if any, limits a report's ordinary run to a category on a tab, and builds
 * the filter on that column. It also derives the categories and row labels of one level of a
 * by-class walk. Categories lists each child path once, then adds a closing row that carries the
 * sibling paths in outside. IsRecordsRow and RecordsPath read those labels back from the grid, so
 * the labels written and the tests that read them must stay in step.
 */
#include "classwalk.h"

#include "reports/framework/reporttraits.h"
#include "sqltext.h"

#include <QSet>

namespace ClassWalk {

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The reports whose ordinary run the walk limits by goods category; the
// custom tab leaves out the three staff and store rankings.
bool LimitedByGoods(const QString& report, Tab tab)
{
    static const QSet<QString> both = [] {
        QSet<QString> s;
        for (const char* n : { "进货查询", "商品销售查询", "库存查询", "同价调拨查询", "变价调拨查询", "报损查询", "报溢查询", "赠送查询",
                               "获赠查询", "借进查询", "借进还出查询", "借进转进货查询", "借出查询", "借出还回查询", "借转商品销售查询",
                               "借转销售查询", "商品调价查询", "商品销售分布查询", "进销存变动表", "商品库存分布查询", "拆装/生产查询" })
            s.insert(QString::fromUtf8(n));
        return s;
    }();
    static const QSet<QString> commonOnly = [] {
        QSet<QString> s;
        for (const char* n : { "职员销售查询", "仓库销售查询", "验光师销售查询" })
            s.insert(QString::fromUtf8(n));
        return s;
    }();
    return both.contains(report) || (tab == Tab::Common && commonOnly.contains(report));
}

} // namespace

QString FilterColumn(const QString& report, Tab tab)
{
    // The goods check runs first, so a report limited by goods never reaches the customer-class
    // trait.
    if (LimitedByGoods(report, tab))
        return QStringLiteral("goods.class");
    if (ReportTraitTable::Of(report).byCustomerClass)
        return QStringLiteral("customer.class");
    return QString();
}

QString Filter(const QString& report, Tab tab, const QString& path)
{
    const QString column = FilterColumn(report, tab);
    // The leading blank lets the caller append the result straight after other text, e.g. column
    // goods.class gives " goods.class=" followed by the quoted path.
    return column.isEmpty() ? QString() : QLatin1Char(' ') + column + QLatin1Char('=') + SqlQuote(path);
}

QString ChildPath(const QString& nodePath, const QString& childText) { return nodePath + QLatin1Char('/') + childText; }

QString UnclassifiedLabel() { return S("未分类"); }

QList<Category> Categories(const QStringList& childTexts, const QString& nodePath)
{
    QList<Category> out;
    QStringList paths;
    for (const QString& text : childTexts) {
        const QString path = ChildPath(nodePath, text);
        if (paths.contains(path))
            continue; // a name the tree holds twice is one category
        paths << path;
        out.append({ path, text, false, {} });
    }
    // Under a node the closing row is exact and labelled with the node's path, which contains "/".
    // At the top it is the unclassified row with an empty path. It is left out when there are no
    // children, so an empty top level gives an empty list.
    if (!nodePath.isEmpty())
        out.append({ nodePath, nodePath, true, paths });
    else if (!paths.isEmpty())
        out.append({ QString(), UnclassifiedLabel(), false, paths });
    return out;
}

int CategoryColumn(const QStringList& captions)
{
    // Searches from the right so the last match wins, e.g. captions {编号, 商品类别, 客商类别} give 2.
    for (int c = int(captions.size()) - 1; c >= 0; --c)
        if (captions[c].contains(S("类别")))
            return c;
    return 1;
}

bool IsRecordsRow(const QString& label) { return label.contains(S("未分类")) || label.contains(QLatin1Char('/')); }

QString RecordsPath(const QString& label) { return label.contains(S("未分类")) ? QString() : label; }

int FindChild(const QStringList& childTexts, const QString& label) { return int(childTexts.indexOf(label)); }

} // namespace ClassWalk
