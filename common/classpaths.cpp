/*
 * Class paths are slash-separated texts such as "/a/b"; a path lies within a class when it equals
 * the class path or continues it after a slash. The same test is provided for paths in memory and
 * as SQL text, and a "|"-separated scope becomes an OR of such SQL tests. The file also checks
 * class names, maps each class blob name to the table columns that hold its paths, and rewrites
 * paths after classes are moved.
 */
#include "classpaths.h"

#include "sqltext.h"

bool PathWithin(const QString& path, const QString& classPath)
{
    if (classPath.isEmpty())
        return false;
    if (path == classPath)
        return true;
    // The slash test after the prefix keeps "/ab" from counting as within "/a".
    return path.size() > classPath.size() && path.startsWith(classPath) && path.at(classPath.size()) == QLatin1Char('/');
}

QString PathWithinCondition(const QString& column, const QString& classPath)
{
    // Example: column c and path "/a" give (c='/a' or substr(c,1,3)='/a/'), with the values quoted
    // by SqlQuote; the length is counted in characters, as substr counts them.
    const QString below = classPath + QLatin1Char('/');
    return QStringLiteral("(%1=%2 or substr(%1,1,%3)=%4)")
        .arg(column, SqlQuote(classPath), QString::number(below.size()), SqlQuote(below));
}

QString ClassScopeCondition(const QString& column, const QString& scope)
{
    QStringList terms;
    // Example: " a/ | /b/c// | " gives terms for "/a" and "/b/c"; blank parts are skipped, so an
    // empty scope gives an empty condition.
    for (QString part : scope.split(QLatin1Char('|'))) {
        part = part.trimmed();
        while (part.endsWith(QLatin1Char('/')))
            part.chop(1);
        if (part.isEmpty())
            continue;
        if (!part.startsWith(QLatin1Char('/')))
            part.prepend(QLatin1Char('/'));
        terms.append(PathWithinCondition(column, part));
    }
    return terms.join(QStringLiteral(" or "));
}

QString ClassNameRefusal(const QString& name)
{
    // Blankness is tested first, so a name made only of spaces is refused as empty rather than as
    // padded.
    if (name.trimmed().isEmpty())
        return QStringLiteral("类别名称不能为空。");
    if (name != name.trimmed())
        return QStringLiteral("类别名称的前后不能有空格：%1").arg(name);
    if (name.contains(QLatin1Char('/')))
        return QStringLiteral("类别名称中不能含有“/”：%1").arg(name);
    return QString();
}

QList<ClassColumn> ClassColumnsOf(const QString& blobName)
{
    // Customer classes are referenced from three places, and userinfo.customer is the only one
    // flagged as a list.
    if (blobName == QStringLiteral("客商类别"))
        return { { QStringLiteral("customer"), QStringLiteral("class") },
                 { QStringLiteral("maincheck"), QStringLiteral("khlb") },
                 { QStringLiteral("userinfo"), QStringLiteral("customer"), true } };
    if (blobName == QStringLiteral("商品类别"))
        return { { QStringLiteral("goods"), QStringLiteral("class") } };
    if (blobName == QStringLiteral("科目类别"))
        return { { QStringLiteral("subject"), QStringLiteral("class") } };
    if (blobName == QStringLiteral("职员类别"))
        return { { QStringLiteral("employee"), QStringLiteral("class") } };
    if (blobName == QStringLiteral("客户备注类别"))
        return { { QStringLiteral("customerbz"), QStringLiteral("class") } };
    if (blobName == QStringLiteral("短信类别"))
        return { { QStringLiteral("note"), QStringLiteral("class") } };
    if (blobName == QStringLiteral("事务类别"))
        return { { QStringLiteral("workmb"), QStringLiteral("class") }, { QStringLiteral("customersw"), QStringLiteral("class") } };
    return {};
}

QList<ClassColumn> ClassRecordColumnsOf(const QString& blobName)
{
    QList<ClassColumn> records;
    // List columns and maincheck are left out, which leaves only the class columns of record
    // tables.
    for (const ClassColumn& c : ClassColumnsOf(blobName))
        if (!c.list && c.table != QStringLiteral("maincheck"))
            records.append(c);
    return records;
}

QString MovedPath(const QString& path, const QHash<QString, QString>& moves)
{
    QString best;
    // The longest matching key wins, so the most specific move applies: with moves "/a" to "/x"
    // and "/a/b" to "/y", the path "/a/b/c" becomes "/y/c".
    for (auto it = moves.constBegin(); it != moves.constEnd(); ++it)
        if (it.key().size() > best.size() && PathWithin(path, it.key()))
            best = it.key();
    if (best.isEmpty())
        return path;
    return moves.value(best) + path.mid(best.size());
}
