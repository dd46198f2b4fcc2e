/*
 * Builds the custom tab's text and statements: the memo line for one condition, the full select of
 * a custom run with its lastWhere split off, the statement of each by-class category, and the
 * condition files in GB18030. The lastWhere that Compose returns is what ClassStatement later
 * extends, so category statements keep the run's own filters instead of rebuilding them.
 */
#include "customquery.h"

#include "reportnames.h"
#include "reports/framework/reporttraits.h"
#include "sqltext.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace CustomQuery {

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

const QStringList& Operators()
{
    static const QStringList ops { S("小于"), S("小于等于"), S("等于"), S("不等于"), S("大于等于"), S("大于"),
                                   S("包含"), S("不包含"), S("为空"), S("不为空") };
    return ops;
}

bool TakesNoValue(const QString& op) { return op == S("为空") || op == S("不为空"); }

QString ConditionText(const Condition& c)
{
    QString text;
    // Only the first condition has no connector; every later one opens with [或者] or [并且].
    if (!c.first)
        text += c.orConnector ? S(" [或者] ") : S(" [并且] ");
    if (c.open)
        text += QLatin1Char('(');
    text += c.caption + QStringLiteral(" [") + c.op + QStringLiteral("] ");
    // e.g. caption 商品全名, op 包含, ftype 字符型 and value 镜架 give "商品全名 [包含] '镜架'". A 为空 condition ends
    // right after the bracketed operator.
    if (!TakesNoValue(c.op))
        text += c.ftype == S("字符型") ? QLatin1Char('\'') + c.value + QLatin1Char('\'') : c.value;
    if (c.close)
        text += QLatin1Char(')');
    return text;
}

Result Compose(const Input& in)
{
    using StandardQuery::Joiner;
    QString st = QStringLiteral("select ") + in.selectList + QStringLiteral(" from ") + in.tables.join(QLatin1Char(','));
    for (const QString& piece : in.fixedPieces)
        st += QLatin1Char(' ') + piece;
    // The translated conditions open a bracket that also holds the class
    // filter and the reversed-documents filter; their own "or"s stay inside
    // a bracket of their own, so those filters hold for every row.
    const bool bracket = !in.where.isEmpty();
    if (bracket)
        st += Joiner(st) + QStringLiteral("((") + in.where + QLatin1Char(')');
    if (!in.classFilter.isEmpty())
        st += Joiner(st) + in.classFilter;
    if (ReportTraitTable::Of(in.report).reversedOnRequest && !in.includeReversed)
        st += Joiner(st) + QStringLiteral("maincheck.ifrollback='false'");
    if (bracket)
        st += QLatin1Char(')');
    // Scope fragments are applied to the whole statement built so far, and only for a user who is
    // not a super user and whose scope has been loaded.
    if (!in.superUser && in.scope.loaded)
        st = StandardQuery::ScopeFragments(in.report, st, in.scope);
    // The business-date condition comes after the scope and outside the bracket.
    if (in.todayOnlySales)
        st += Joiner(st) + QStringLiteral("maincheck.rq=") + SqlQuote(in.businessDate);
    Result out;
    // lastWhere is cut before group, having and order, so a category statement can append its own
    // group and having parts.
    out.lastWhere = st;
    if (!in.groupPart.isEmpty())
        st += QLatin1Char(' ') + in.groupPart;
    if (!in.having.isEmpty())
        st += QStringLiteral(" having ") + in.having;
    // The rankings sort their staged copy instead.
    if (!in.orderPart.isEmpty() && !ReportNames::IsLocallySorted(in.report))
        st += QLatin1Char(' ') + in.orderPart;
    out.statement = st;
    return out;
}

QString ClassGroupPart(const QString& report, const QString& lastWhere, bool exact)
{
    // Customer-class reports group the exact node row by maincheck.ifcheck only when lastWhere has
    // no "where"; every other case groups by maincheck.ifrollback.
    if (ReportTraitTable::Of(report).byCustomerClass)
        return exact && !lastWhere.contains(QStringLiteral("where")) ? QStringLiteral(" group by maincheck.ifcheck")
                                                                     : QStringLiteral(" group by maincheck.ifrollback");
    if (!ReportNames::IsGoodsByClass(report))
        return QString();
    // Stock rows belong to no document: the sums over the category's rows
    // without a group part are its one row.
    if (ReportTraitTable::Of(report).stockRows)
        return QString();
    return QStringLiteral(" group by maincheck.ifrollback");
}

QString ClassStatement(const QString& report, const QString& lastWhere, const QString& path, bool exact, const QString& having,
                       const QStringList& outside)
{
    QString st = StandardQuery::ClassStatement(report, lastWhere, path, exact, outside);
    // Only 客户销售查询 and goods-by-class reports get a group and having part; any other report returns
    // the base class statement unchanged.
    if (report != S("客户销售查询") && !ReportNames::IsGoodsByClass(report))
        return st;
    st += ClassGroupPart(report, lastWhere, exact);
    if (!having.isEmpty())
        st += QStringLiteral(" having ") + having;
    return st;
}

QString ConditionFileName(const QString& chosen)
{
    // A name holding ".sql" anywhere is left as it is, e.g. "a.sql.bak".
    return chosen.contains(QStringLiteral(".sql")) ? chosen : chosen + QStringLiteral(".sql");
}

bool WriteConditionFile(const QString& path, const QString& text)
{
    QStringEncoder encode("GB18030");
    const QByteArray bytes = encode(text);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a write that
    // fails leaves any earlier file in place; the result is commit's.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

bool ReadConditionFile(const QString& path, QString* text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The whole file is decoded at once; once the file opens, the result is true whatever the
    // bytes decode to.
    QStringDecoder decode("GB18030");
    *text = decode(file.readAll());
    return true;
}

} // namespace CustomQuery
