/*
 * Converts between the stored name mark and the one a clerk reads by plain text replacement in
 * both directions, and rewrites one column of a fetched row set in place for display.
 */
#include "smsnamemark.h"

#include "textfuncs.h"
#include "wire.h"

namespace {

const QString kNameMark = QStringLiteral("<xm>");
const QString kNameMarkShown = QStringLiteral("<姓名>");

} // namespace

QString SmsTextShown(const QString& stored) { return ReplaceAll(stored, kNameMark, kNameMarkShown); }

QString SmsTextStored(const QString& typed) { return ReplaceAll(typed, kNameMarkShown, kNameMark); }

void ShowSmsTexts(Wire::RowSet& rows, const QString& column)
{
    const int c = rows.indexOf(column);
    if (c < 0)
        return;
    // Rows shorter than the column index and null cells are skipped, so a null stays null rather
    // than turning into text.
    for (QVariantList& row : rows.rows)
        if (c < row.size() && !row.at(c).isNull())
            row[c] = SmsTextShown(row.at(c).toString());
}
