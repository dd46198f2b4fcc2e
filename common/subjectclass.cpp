/*
 * Reads an account subject's class path, whose first segment is its root class, and builds SQL
 * conditions on such paths and on subject names. SubjectNature answers 1 for the roots that
 * GrowsWithDebits names and -1 for every other root.
 */
#include "subjectclass.h"

#include "sqltext.h"

QString SubjectRoot(const QString& classPath)
{
    QStringView path(classPath);
    if (path.startsWith(QLatin1Char('/')))
        path = path.mid(1);
    const qsizetype end = path.indexOf(QLatin1Char('/'));
    // A leading '/' is dropped first, so "/资产类/流动资产" and "资产类" both give "资产类". A path with no '/'
    // is its own root.
    return (end < 0 ? path : path.left(end)).toString();
}

bool GrowsWithDebits(const QString& classPath)
{
    const QString root = SubjectRoot(classPath);
    return root == QStringLiteral("资产类") || root == QStringLiteral("费用成本类");
}

int SubjectNature(const QString& classPath) { return GrowsWithDebits(classPath) ? 1 : -1; }

QString SubjectRootCondition(const QString& root, const QString& column)
{
    const QString path = QStringLiteral("/") + root;
    // The condition matches the root and everything below it, but not a sibling whose name merely
    // starts with the same text. Root 资产类 on column c gives (c='/资产类' or c like '/资产类/%').
    return QStringLiteral("(%1=%2 or %1 like %3)").arg(column, SqlQuote(path), SqlQuote(path + QStringLiteral("/%")));
}

const QStringList& GoodsValueSubjects()
{
    static const QStringList subjects { QStringLiteral("库存商品"), QStringLiteral("借出商品"), QStringLiteral("借进商品") };
    return subjects;
}

const QStringList& CounterpartSubjects()
{
    static const QStringList subjects { QStringLiteral("应收款"), QStringLiteral("应付款") };
    return subjects;
}

bool NamesSubject(const QString& name, const QStringList& subjects)
{
    // Names are compared without regard to case, and the first match answers true.
    for (const QString& s : subjects)
        if (name.compare(s, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString NotNamedCondition(const QStringList& subjects, const QString& column)
{
    QStringList quoted;
    for (const QString& s : subjects)
        quoted << SqlQuote(s);
    // Each name is quoted, so NotNamedCondition({"应收款","应付款"}, "name") gives name not in
    // ('应收款','应付款').
    return QStringLiteral("%1 not in (%2)").arg(column, quoted.join(QLatin1Char(',')));
}
