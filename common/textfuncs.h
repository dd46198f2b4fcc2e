#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

// The common text functions both programs use.

// Cuts text at every occurrence of sep, left to right, keeping empty pieces
// (also a trailing one). An empty text gives no piece at all; a text without
// sep (or an empty sep) gives the whole text. The list is cleared first.
void SplitString(const QString& text, const QString& sep, QStringList& list);
QStringList SplitString(const QString& text, const QString& sep);

// Replaces every occurrence of before, searched left to right and
// case-sensitively; the inserted text is not searched again. A match never
// begins in the middle of a surrogate pair. An empty text or an empty before
// leaves the text as it is.
QString ReplaceAll(const QString& text, const QString& before, const QString& after);

// A money text with two decimals, cut and not rounded: "12" -> "12.00",
// "12.5" -> "12.50", "12.345" -> "12.34". A text that already has two
// decimals, ends in the point, is empty or holds more than one point is
// given back unchanged.
QString FormatMoney2(const QString& text);

// The number of characters an SMS of this text holds: every CR LF pair is
// dropped (a lone CR or LF counts), every other character counts once,
// a Chinese character and a surrogate pair included.
int SmsCharCount(const QString& text);

// Appends the SMS parts of text to list (which is not cleared first). CR LF
// pairs are dropped; with long SMS on the whole text is one part, otherwise
// it is cut into parts of 62 characters, the last part holding the rest.
// An empty text adds nothing.
void SplitSmsText(const QString& text, bool longSmsEnabled, QStringList& list);

// 1 for 1 January up to 365 or 366 for 31 December; 0 for an invalid date.
int DayOfYear(const QDate& date);

// The Chinese lunar date of a Gregorian date as lunar month * 100 + day,
// for example 1207 for day 7 of the 12th month; in a leap month the result
// is negative, month * 100 - day (-401 for day 1 of the leap 4th month).
// Dates outside the years 1901 to 2050 (and invalid dates) give 0.
int SolarToLunar(const QDate& date);

// The lunar month of a date as two digits and "-" ("04-"), the lunar day as
// two digits ("15"), and both together ("04-15"). A leap month is written
// like the ordinary month of the same number. Outside 1901 to 2050, where
// SolarToLunar gives 0, they are built from that 0: "00-", "00" and
// "00-00", a text that no real lunar date has.
QString LunarMonthText(const QDate& date);
QString LunarDayText(const QDate& date);
QString LunarDateText(const QDate& date);
