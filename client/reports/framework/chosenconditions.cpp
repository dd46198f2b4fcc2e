/*
 * Turns a report row's value into a condition matched whole, chosen by the row's column and
 * chooser name, or gives empty so the caller matches by part.
 */
#include "chosenconditions.h"

#include "classpaths.h"
#include "sqltext.h"

QString ChosenRecordCondition(const ReadsetRow& row, const QString& value, bool chosen)
{
    const QString& column = row.efname;
    // A look-up row ("name,maincheck.chstoreid,id") and an expression are
    // composed elsewhere.
    if (column.isEmpty() || column.contains(QLatin1Char(',')) || column.contains(QLatin1Char('(')))
        return QString();
    if (column == QStringLiteral("store.name"))
        return column + QLatin1Char('=') + SqlQuote(value);
    const QString& chooser = row.xzname;
    // Text not starting with "/" was typed, not chosen. Trailing "/" is trimmed, keeping a lone
    // "/", so "/镜片/" becomes "/镜片".
    if (chooser.contains(QStringLiteral("类别"))) {
        if (!value.startsWith(QLatin1Char('/')))
            return QString();
        QString path = value;
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        return PathWithinCondition(column, path);
    }
    // Only values picked from a chooser's list compare whole; date and document-type choosers are
    // excluded.
    if (!chosen || !chooser.endsWith(QStringLiteral("选择")) || chooser == QStringLiteral("日期选择")
        || chooser == QStringLiteral("单据类型选择"))
        return QString();
    return column + QLatin1Char('=') + SqlQuote(value);
}
