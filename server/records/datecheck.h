#pragma once
#include <QString>

// The dates a client writes into a record: a document or record date is
// empty or a real "yyyy-MM-dd" date; a birthday (khsr, birthday) may also
// be "MM-dd"; the lunar birthday nlsr is checked by its form only (a lunar
// month has 30 days, so 02-30 is a real lunar date). Other columns take any
// text.
bool IsDateColumn(const QString& column);
// Whether text may be stored in column (always true for other columns).
bool IsAcceptableDate(const QString& column, const QString& text);
// Throws DateTextError naming the column when text may not be stored in it.
void CheckDateText(const QString& column, const QString& text);
// How an entry window asks for the date of a column: the form of a
// birthday, or that of any other date.
QString DateFormText(const QString& column);
