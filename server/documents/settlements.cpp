/*
 * Checks a receipt or payment against the document it settles, and returns a refusal text or an
 * empty string. SettledDocumentRefusal always checks the counterpart, and checks reversal and
 * audit only for an audited settlement. SettlementWriterRefusal reads the stored document's type,
 * counterpart and settled id itself.
 */
#include "documents/settlements.h"

#include "records/Urecord.h"

#include <QSqlQuery>

bool IsSettlementType(const QString& djtype)
{
    return djtype == QStringLiteral("收款单") || djtype == QStringLiteral("付款单");
}

QString SettledDocumentRefusal(QSqlDatabase& db, qint64 customerid, qint64 settledId, bool audited)
{
    // With no settled document, or an id that finds no row, there is nothing to refuse.
    if (settledId == 0)
        return QString();
    QSqlQuery q = RunSql(db, QStringLiteral("select djtype, number, customerid, ifcheck, ifrollback from maincheck where id=?"), { settledId });
    if (!q.next())
        return QString();
    const QString named = QStringLiteral("所结算的") + q.value(0).toString() + QStringLiteral("【") + q.value(1).toString() + QStringLiteral("】");
    // A counterpart of 0 skips the comparison.
    if (customerid != 0 && q.value(2).toLongLong() != customerid)
        return named + QStringLiteral("不是本单往来客商的单据，请重新选择。");
    if (!audited)
        return QString();
    // Reversal is checked before the audit state, so a reversed document gets the reversal text
    // even when it was audited.
    if (q.value(4).toString() == QLatin1String("true"))
        return named + QStringLiteral("已经红字反冲，不能结算。");
    if (q.value(3).toString() != QLatin1String("true"))
        return named + QStringLiteral("尚未审核，请先审核再结算。");
    return QString();
}

QString SettlementWriterRefusal(QSqlDatabase& db, qint64 docId)
{
    // Read for every document a counter saves: through the statement cache.
    const QList<DirectRow> rows = ReadRows(db, QStringLiteral("select djtype, customerid, ysdjid from maincheck where id=?"), { docId });
    if (rows.isEmpty() || !IsSettlementType(rows.first().value(0).toString()))
        return QString();
    const qint64 customerid = rows.first().value(1).toLongLong();
    const qint64 settled = rows.first().value(2).toLongLong();
    // Passing false limits this check to a counterpart mismatch.
    return SettledDocumentRefusal(db, customerid, settled, false);
}
