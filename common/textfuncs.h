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
