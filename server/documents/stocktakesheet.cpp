/*
 * Undoes, on the stocktaking sheet, what a gain or loss draft made from it took. It reads the
 * header and returns unless the note marks such a draft. It takes the incoming store for a gain
 * and the outgoing store for a loss. The lines are copied out and their query finished before any
 * update runs.
 */
#include "documents/stocktakesheet.h"

#include "records/Urecord.h"

#include <QSqlQuery>

namespace StocktakeSheet {

void PutBackDifference(QSqlDatabase& db, qint64 docId)
{
    QSqlQuery h = RunSql(db, QStringLiteral("select djtype, description, jhstoreid, chstoreid from maincheck where id=?"), { docId });
    if (!h.next() || h.value(1).toString() != DraftNote)
        return;
    const bool gain = h.value(0).toString() == QStringLiteral("报溢单");
    if (!gain && h.value(0).toString() != QStringLiteral("报损单"))
        return;
    const qint64 store = (gain ? h.value(2) : h.value(3)).toLongLong();
    h.finish();
    QSqlQuery lines = RunSql(db, QStringLiteral("select goodsid, number, price from detailcheck where checkid=? order by id"), { docId });
    QList<QVariantList> rows;
    while (lines.next())
        rows.append({ lines.value(0), lines.value(1), lines.value(2) });
    lines.finish();
    for (const QVariantList& l : rows) {
        // The count was taken as the book: the book goes back by the line,
        // where the sheet still holds that count.
        const double difference = gain ? l.at(1).toDouble() : -l.at(1).toDouble();
        // The SET uses the old pdnumber for both columns. For example, a loss line of 3 at price 2
        // on a row with book and count both 10 gives difference -3, so pdnumber becomes 13 and
        // pdmoney 26; a row whose count differs from its book is left alone.
        RunSql(db,
            QStringLiteral("update storegoods set pdnumber=pdnumber-?, pdmoney=(pdnumber-?)*? "
                           "where storeid=? and goodsid=? and abs(pdnumber-reallynumber)<1e-9"),
            { difference, difference, l.at(2), store, l.at(0) });
    }
}

} // namespace StocktakeSheet
