#pragma once
// The business history's figures as the books have them. A reversal keeps
// the reversed document and adds its red-letter copy, both marked reversed
// and both holding the same amounts; the books count the copy against the
// document, so a print or a workbook of the list gives the copy's figures
// negative and a sum over a document and its reversal is 0.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace HistoryFigures {

// A reversed document of the list as the server keeps it.
struct Reversed {
    qint64 id = 0;
    QString type, number, date, amount, paid;
};

// The selects that read the reversed documents among ids, a few hundred
// ids a select.
QStringList ReversedSql(const QList<qint64>& ids);

// The red-letter copies among reversed documents: a copy has the type,
// number, date and amounts of the document it reverses and a later id.
// Within each group of the same type, number, date and amounts, in id
// order, every second one is a copy.
QSet<qint64> RedLetterCopies(const QList<Reversed>& docs);

// A figure's text negated: "350" -> "-350", "-12.5" -> "12.5"; empty and
// zero stay as they are.
QString Negated(const QString& figure);

} // namespace HistoryFigures
