#pragma once
// The customer's name mark in an SMS text: texts keep it as "<xm>", a clerk
// reads it as "<姓名>" and may type either.
#include <QString>

namespace Wire {
struct RowSet;
}

// The text as a clerk reads it: each "<xm>" shown as "<姓名>".
QString SmsTextShown(const QString& stored);
// The text as it is kept: each "<姓名>" (or "<xm>" typed as it is) as "<xm>".
QString SmsTextStored(const QString& typed);
// The rows with the texts of their column `column` (any case) as a clerk
// reads them; rows without that column stay as they are.
void ShowSmsTexts(Wire::RowSet& rows, const QString& column);
