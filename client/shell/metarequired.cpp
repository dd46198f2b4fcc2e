/*
 * Decides whether one cell edit in the metadata editor's Forms or Reports tab would leave a
 * required row out of use, and returns the refusal text, or empty when the edit may go through;
 * only edits to the in-use column or a required column are judged.
 */
#include "metarequired.h"

#include "metadata.h"

namespace MetaEdit {

QString RequiredRowRefusal(Tab tab, const std::function<QString(const QString& column)>& cell, const QString& field, const QString& value)
{
    if (tab != Tab::Forms && tab != Tab::Reports)
        return QString();
    const bool form = tab == Tab::Forms;
    const QString usedColumn = form ? QStringLiteral("ifw") : QStringLiteral("ifr");
    QStringList requiredColumns { QStringLiteral("require") };
    if (form)
        requiredColumns << QStringLiteral("ifkey");
    if (field != usedColumn && !requiredColumns.contains(field))
        return QString();
    // Shows the row as it would be after the edit: the edited column takes the trimmed new value,
    // and the other columns come from cell.
    const auto after = [&](const QString& column) { return column == field ? value.trimmed() : cell(column); };
    bool required = false;
    for (const QString& column : requiredColumns)
        required = required || FlagOn(after(column));
    // Example: on the Forms tab, ifw set to "false" on a row whose require is "true" makes
    // required true with ifw off, so the first message is returned.
    if (!required || FlagOn(after(usedColumn)))
        return QString();
    QString caption = cell(QStringLiteral("cfname"));
    if (caption.isEmpty())
        caption = cell(QStringLiteral("efname"));
    const QString leftOut = form ? QStringLiteral("不录入") : QStringLiteral("不查询");
    if (field == usedColumn)
        return caption + QStringLiteral("为必选项目，不能设为") + leftOut + QStringLiteral("。");
    return caption + leftOut + QStringLiteral("，不能设为必选项目。");
}

} // namespace MetaEdit
