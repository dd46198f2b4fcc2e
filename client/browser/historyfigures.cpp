/*
 * Reads reversed documents through batched selects, finds red-letter copies by grouping equal
 * documents and pairing them in id order, and flips a figure's sign as text.
 */
#include "historyfigures.h"

#include <QMap>
#include <algorithm>
#include <tuple>

namespace HistoryFigures {

QStringList ReversedSql(const QList<qint64>& ids)
{
    constexpr int kPerSelect = 400;
    QStringList out;
    for (qsizetype from = 0; from < ids.size(); from += kPerSelect) {
        QStringList listed;
        for (qsizetype i = from; i < std::min(ids.size(), from + kPerSelect); ++i)
            listed << QString::number(ids[i]);
        out << QStringLiteral("select id,djtype,number,rq,cjmoney,sfmoney from maincheck where ifrollback='true' and id in (") + listed.join(QLatin1Char(','))
                + QLatin1Char(')');
    }
    return out;
}

QSet<qint64> RedLetterCopies(const QList<Reversed>& docs)
{
    QMap<std::tuple<QString, QString, QString, QString, QString>, QList<qint64>> groups;
    for (const Reversed& d : docs)
        groups[{ d.type, d.number, d.date, d.amount, d.paid }] << d.id;
    QSet<qint64> copies;
    for (QList<qint64>& ids : groups) {
        std::sort(ids.begin(), ids.end());
        // Sorted ids 5, 9, 12, 20 in one group make 9 and 20 the copies; a group of one marks
        // nothing.
        for (qsizetype i = 1; i < ids.size(); i += 2)
            copies.insert(ids[i]);
    }
    return copies;
}

QString Negated(const QString& figure)
{
    const QString text = figure.trimmed();
    bool number = false;
    const double value = text.toDouble(&number);
    // A non-number or zero comes back untouched, spaces included; a number loses its surrounding
    // spaces.
    if (!number || value == 0)
        return figure;
    if (text.startsWith(QLatin1Char('-')))
        return text.mid(1);
    if (text.startsWith(QLatin1Char('+')))
        return QLatin1Char('-') + text.mid(1);
    return QLatin1Char('-') + text;
}

} // namespace HistoryFigures
