/*
 * Checks one detail definition against the rules above by reading its condition rows, then its
 * result rows, then preparing the statement it composes. The lookup tables (staging layouts, the
 * aliases a computed caption reads, the captions and conditions read per detail name) supply what
 * each rule compares against, keyed by detail or caption name. Check collects the failures as it
 * goes and returns them; an empty list means every rule held. The statement is composed with a
 * condition that matches no row, so only whether it prepares is tested, either on local.db against
 * a readtemp table built from the staging layout, or on the database the detail runs on.
 */
#pragma once
// The rules every detail definition (readset rows of a detail the detail
// window shows) keeps: hidden key rows first, computed columns under the
// fixed captions with the aliases they read, the captions the totals and
// the actions read, staged columns that the opener's staging writes, and
// statements that prepare. Each broken rule is one line "detail: rule".
#include "reports/actions/detailgrid.h"
#include "reports/drill/comparison.h"
#include "reports/drill/ledgers.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace DetailCheck {

// Keeps the first space-separated word of each column definition, so "rq TEXT" gives "rq"; a
// definition without a space is kept whole.
inline QStringList ColumnNames(const QStringList& defs)
{
    QStringList names;
    for (const QString& d : defs)
        names << d.section(QLatin1Char(' '), 0, 0);
    return names;
}
inline QStringList StockLedger() { return ColumnNames(Ledger::StockColumns()); }
inline QStringList SubjectLedger() { return ColumnNames(Ledger::SubjectColumns()); }
inline QStringList AccountLedger() { return ColumnNames(Ledger::AccountColumns()); }
inline QStringList SubjectMonths() { return ColumnNames(Compare::SubjectColumns()); }

// The columns each staged detail's opener writes into readtemp.
inline const QHash<QString, QStringList>& StagingLayouts()
{
    // Built once, on the first call, so the ledger column lists are read from Ledger and Compare
    // at that moment; callers get a reference to the same table every time.
    static const QHash<QString, QStringList> layouts {
        { QStringLiteral("储值卡明细查询"),
          { "id", "rq", "number", "runner", "description", "zjmoney", "jsmoney", "ljmoney" } },
        // The drill-downs of the report window's rows.
        { QStringLiteral("库存明细查询"), StockLedger() },
        { QStringLiteral("品牌库存明细查询"), StockLedger() },
        { QStringLiteral("进销存变动表明细查询"), StockLedger() },
        { QStringLiteral("品牌进销存变动表明细查询"), StockLedger() },
        { QStringLiteral("现金银行明细查询"), SubjectLedger() },
        { QStringLiteral("费用支出明细查询"), SubjectLedger() },
        { QStringLiteral("其它收入明细查询"), SubjectLedger() },
        { QStringLiteral("固定资产明细查询"), SubjectLedger() },
        { QStringLiteral("经营情况明细查询"), SubjectLedger() },
        { QStringLiteral("资产负债表(树形表)明细查询"), SubjectLedger() },
        { QStringLiteral("应收明细查询"), AccountLedger() },
        { QStringLiteral("应付明细查询"), AccountLedger() },
        { QStringLiteral("职员签到明细查询"), { "id", "rq", "xq", "swsb", "swxb", "xwsb", "xwxb", "wssb", "wsxb" } },
        { QStringLiteral("现金银行每月比较查询"), SubjectMonths() },
        { QStringLiteral("费用支出每月比较查询"), SubjectMonths() },
        { QStringLiteral("其它收入每月比较查询"), SubjectMonths() },
        { QStringLiteral("固定资产每月比较查询"), SubjectMonths() },
        { QStringLiteral("经营情况每月比较查询"), SubjectMonths() },
        { QStringLiteral("资产负债表(树形表)每月比较查询"), SubjectMonths() },
        { QStringLiteral("商品销售每月比较查询"), { "id", "yf", "qsdate", "zzdate", "byxsnumber", "ljxsnumber", "byxsmoney", "ljxsmoney" } },
        { QStringLiteral("商品销售单品分析查询"), { "id", "fxxm", "qnhj" } },
        // The details the report actions stage.
        { QStringLiteral("商品分布查询"), { "id", "storename", "kcnumber", "cbjj", "kcmoney" } },
        { QStringLiteral("资产负债表(平衡表)每月比较查询"), { "id", "yf", "bymoney", "ljmoney" } },
        // The account statements.
        { QStringLiteral("应收对帐查询"), { "id", "rq", "djtype", "djnumber", "ddbh", "description", "goodsnumber", "goodsname", "number", "price", "je", "zjmoney", "jsmoney", "ljmoney" } },
        { QStringLiteral("应付对帐查询"), { "id", "rq", "djtype", "djnumber", "ddbh", "description", "goodsnumber", "goodsname", "number", "price", "je", "zjmoney", "jsmoney", "ljmoney" } },
        { QStringLiteral("应收对帐按类查询"), { "id", "rq", "djtype", "djnumber", "ddbh", "description", "goodsclass", "number", "price", "je", "zjmoney", "jsmoney", "ljmoney" } },
        { QStringLiteral("应付对帐按类查询"), { "id", "rq", "djtype", "djnumber", "ddbh", "description", "goodsclass", "number", "price", "je", "zjmoney", "jsmoney", "ljmoney" } },
    };
    return layouts;
}

// The name a select item gives its column: "x as name", "t.name", "name".
inline QString ColumnName(const QString& efname)
{
    // A trailing "as name" wins, case-insensitive; otherwise the text after the last dot. Both are
    // lowered: "sum(je) AS Total" gives "total", "t.Name" gives "name".
    static const QRegularExpression as(QStringLiteral("\\s+as\\s+(\\w+)\\s*$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = as.match(efname);
    if (m.hasMatch())
        return m.captured(1).toLower();
    return efname.section(QLatin1Char('.'), -1).trimmed().toLower();
}

// The fields a computed caption reads.
inline QStringList AliasesOf(const QString& caption)
{
    if (caption == QStringLiteral("平均进价"))
        return { "jhje", "jhsl" };
    if (caption == QStringLiteral("成本均价"))
        return { "kcmoney", "kcnumber" };
    if (caption == QStringLiteral("盘点均价"))
        return { "pdmoney", "pdnumber" };
    if (caption == QStringLiteral("实际金额"))
        return { "pdmoney", "pdnumber", "reallynumber" };
    if (caption == QStringLiteral("盈亏金额"))
        return { "pdmoney", "pdnumber", "yknumber" };
    if (caption == QStringLiteral("应收余额") || caption == QStringLiteral("应付余额"))
        return { "sfmoney" };
    // Any caption starting with 累计 and ending in 额 reads je, so "累计金额" reads je while "累计数量" reads
    // sl.
    if (caption.startsWith(QStringLiteral("累计")))
        return caption.endsWith(QStringLiteral("额")) || caption.endsWith(QStringLiteral("金额")) ? QStringList { "je" } : QStringList { "sl" };
    // Any other caption reads no field, so the alias check in Check has nothing to demand of it.
    return {};
}

// The captions the totals and the actions of a detail read.
inline QStringList CaptionsRead(const QString& name)
{
    if (name == QStringLiteral("应收明细查询") || name == QStringLiteral("应收对帐查询"))
        return { "应收增加", "应收减少" };
    if (name == QStringLiteral("应付明细查询") || name == QStringLiteral("应付对帐查询"))
        return { "应付增加", "应付减少" };
    if (name == QStringLiteral("现金银行明细查询") || name == QStringLiteral("经营情况明细查询") || name == QStringLiteral("资产负债表(树形表)明细查询"))
        return { "增加金额", "减少金额" };
    if (name == QStringLiteral("库存明细查询") || name == QStringLiteral("品牌库存明细查询") || name == QStringLiteral("进销存变动表明细查询")
        || name == QStringLiteral("品牌进销存变动表明细查询"))
        return { "入库数量", "出库数量", "入库金额", "出库金额" };
    if (name == Detail::kStocktake)
        return { "盈亏数量" };
    if (name == QStringLiteral("单仓库上下限设置"))
        return { "库存上限", "库存下限" };
    if (name == Detail::kDistribution)
        return { "成本均价", "库存数量", "库存金额" };
    // Details not named here need no particular caption among their results.
    return {};
}

// The condition captions an opener fills and the window reads.
inline QStringList ConditionsRead(const QString& name)
{
    if (name == QStringLiteral("应收单据明细查询") || name == QStringLiteral("应付单据明细查询"))
        return { "成交金额" };
    if (name == Detail::kDistribution)
        return { "商品全名" };
    return {};
}

// Every broken rule of one detail; business: the template account set,
// local: the client's local.db (where the staging is made).
inline QStringList Check(const Detail::Definition& d, QSqlDatabase business, QSqlDatabase local)
{
    QStringList broken;
    // Every failure is prefixed with the definition's name, so lines from many details can be
    // pooled and still traced.
    auto fail = [&](const QString& rule) { broken << d.name + QStringLiteral(": ") + rule; };

    // Only condition rows shown as an edit need a caption; rows of any other kind may leave it
    // empty.
    for (const ReadsetRow& c : d.conditions)
        if (c.wobject == QLatin1String("edit") && c.cfname.isEmpty())
            fail(QStringLiteral("condition row %1 shown without a caption").arg(c.ord));
    // A caption the window reads counts as present only on an edit row; the same caption on
    // another kind of row does not satisfy it.
    for (const QString& caption : ConditionsRead(d.name)) {
        bool found = false;
        for (const ReadsetRow& c : d.conditions)
            found = found || (c.cfname == caption && c.wobject == QLatin1String("edit"));
        if (!found)
            fail(QStringLiteral("no condition \"%1\"").arg(caption));
    }

    QSet<QString> selected;
    QStringList captions;
    bool captionSeen = false;
    // Rows with an empty caption are hidden keys: each must come before every shown row, have an
    // ord of 0 or below, and not be computed.
    for (const ReadsetRow& r : d.results) {
        if (r.cfname.isEmpty()) {
            if (captionSeen)
                fail(QStringLiteral("hidden key row \"%1\" after a shown column").arg(r.efname));
            if (r.ord > 0)
                fail(QStringLiteral("hidden key row \"%1\" with ord %2 above 0").arg(r.efname).arg(r.ord));
            if (Detail::IsComputedRow(r))
                fail(QStringLiteral("hidden key row \"%1\" is computed").arg(r.efname));
        } else {
            captionSeen = true;
            captions << r.cfname;
        }
        // A computed row and a computed caption must go together; either one alone is reported,
        // with the wording matching which side is missing.
        const bool computedRow = Detail::IsComputedRow(r);
        const bool computedCaption = !r.cfname.isEmpty() && Detail::IsComputedCaption(d.name, r.cfname);
        if (computedRow && !computedCaption)
            fail(QStringLiteral("\"%1\" selects nothing but is no computed caption").arg(r.cfname));
        if (computedCaption && !computedRow)
            fail(QStringLiteral("computed \"%1\" selects \"%2\" (needs truth- in efname)").arg(r.cfname, r.efname));
        // Only rows that really select something add their column name to the set the alias and
        // field checks look in.
        if (!computedRow)
            selected << ColumnName(r.efname);
    }
    if (!captionSeen)
        fail(QStringLiteral("no shown result column"));
    // A detail counts as staged when its first table is readtemp, in any letter case.
    const bool staged = !d.tables.isEmpty() && d.tables.first().etname.compare(QStringLiteral("readtemp"), Qt::CaseInsensitive) == 0;
    // For this one detail every column of its staging layout counts as selected, and the check
    // that each selected row is staged is skipped for it.
    const bool selectAll = d.name == QStringLiteral("商品销售单品分析查询");
    if (selectAll && StagingLayouts().contains(d.name))
        for (const QString& c : StagingLayouts().value(d.name))
            selected << c;
    // Runs after the whole result loop, so an alias selected by a row below the computed one still
    // counts.
    for (const ReadsetRow& r : d.results)
        if (!r.cfname.isEmpty() && Detail::IsComputedCaption(d.name, r.cfname))
            for (const QString& alias : AliasesOf(r.cfname))
                if (!selected.contains(alias))
                    fail(QStringLiteral("computed \"%1\" reads %2, which is not selected").arg(r.cfname, alias));
    for (const QString& caption : CaptionsRead(d.name))
        if (!captions.contains(caption))
            fail(QStringLiteral("no column \"%1\"").arg(caption));
    // The stocktake detail must select the five fields listed and must have no order rows.
    if (d.name == Detail::kStocktake) {
        for (const char* field : { "storeid", "goodsid", "pdnumber", "reallynumber", "pdmoney" })
            if (!selected.contains(QString::fromLatin1(field)))
                fail(QStringLiteral("does not select %1").arg(QLatin1String(field)));
        if (!d.order.isEmpty())
            fail(QStringLiteral("has a \"排序\" row"));
    }
    if ((d.name == QStringLiteral("职员回款详情") || d.name == QStringLiteral("客户回款详情")) && !selected.contains(QStringLiteral("sfmoney")))
        fail(QStringLiteral("does not select sfmoney"));

    // The statement.
    const QString sql = Detail::ComposeStatement(d, QStringLiteral("where 1=0"));
    if (sql.isEmpty())
        return broken;
    if (staged) {
        // Without a layout there are no columns to build readtemp from, so the statement check
        // stops here.
        if (!StagingLayouts().contains(d.name)) {
            fail(QStringLiteral("staged in readtemp, but no staging layout is known"));
            return broken;
        }
        const QStringList columns = StagingLayouts().value(d.name);
        // Each row that selects a column must name one the opener writes, or it would read a
        // column readtemp never has.
        for (const ReadsetRow& r : d.results)
            if (!Detail::IsComputedRow(r) && !selectAll && !columns.contains(ColumnName(r.efname)))
                fail(QStringLiteral("\"%1\" is not staged").arg(r.efname));
        QSqlQuery q(local);
        // Drops any readtemp left over, then creates one with the layout's columns as TEXT, so the
        // statement's column names resolve when it prepares.
        q.exec(QStringLiteral("drop table if exists readtemp"));
        QStringList defs;
        for (const QString& c : columns)
            defs << c + QStringLiteral(" TEXT");
        q.exec(QStringLiteral("create table readtemp (") + defs.join(QLatin1Char(',')) + QLatin1Char(')'));
        if (!q.prepare(sql))
            fail(QStringLiteral("statement does not prepare on the staging: ") + q.lastError().text());
        // Releases the prepared statement before the readtemp it names is dropped, leaving
        // local.db without the table afterwards.
        q.finish();
        q.exec(QStringLiteral("drop table if exists readtemp"));
        return broken;
    }
    // Unstaged details prepare on local.db when they run locally, otherwise on the template
    // account set.
    QSqlQuery q(Detail::RunsLocally(d) ? local : business);
    if (!q.prepare(sql))
        fail(QStringLiteral("statement does not prepare: ") + q.lastError().text());
    return broken;
}

} // namespace DetailCheck
