/*
 * Checks a stored document before it is written or posted. FindMissingReference walks the header
 * references and then the line references. It answers the first id that names no row.
 * WriterRefusal turns that id into the clerk's text, then applies the goods-subject rule, the
 * quantity rule and the non-negative paid amount in that order, stopping at the first refusal.
 * CardSpendRefusal separately compares what stored-value cards paid on the document against the
 * deal before that spending.
 */
#include "docreferences.h"

#include "Urecord.h"
#include "cardlinks.h"
#include "doclinerules.h"
#include "numtext.h"

#include <QList>
#include <QPair>
#include <QSqlRecord>
#include <cmath>

namespace {

// One column that holds an id and the table whose id it must match; kind picks the text the writer
// shows when the row is missing.
struct Reference {
    const char* column;
    const char* table;
    ReferenceKind kind;
    // An employee is named only by an id above 0 (what a processing record
    // writes onto its order); every other id other than 0 names a row.
    bool positiveOnly = false;
};

// Checked in this order, so a document naming both a missing store and a missing customer is
// refused for the store.
const QList<Reference>& HeaderReferences()
{
    static const QList<Reference> refs {
        { "chstoreid", "store", ReferenceKind::Store },
        { "jhstoreid", "store", ReferenceKind::Store },
        { "jpstoreid", "store", ReferenceKind::Store },
        { "jjstoreid", "store", ReferenceKind::Store },
        { "customerid", "customer", ReferenceKind::Counterpart },
        { "jsrid", "customer", ReferenceKind::Counterpart },
        { "subjectid", "subject", ReferenceKind::Subject },
        { "jgsid", "employee", ReferenceKind::Employee, true },
        { "jyyid", "employee", ReferenceKind::Employee, true },
    };
    return refs;
}

const QList<Reference>& LineReferences()
{
    static const QList<Reference> refs {
        { "goodsid", "goods", ReferenceKind::Goods },
        { "subjectid", "subject", ReferenceKind::Subject },
    };
    return refs;
}

// The condition that the column names anything: a null counts as 0, so coalesce(m.chstoreid,0)<>0
// skips an empty store, and an employee column gets >0, which leaves negative ids unchecked.
QString Named(const Reference& r, const QString& alias)
{
    const QString value = QStringLiteral("coalesce(%1.%2,0)").arg(alias, QLatin1String(r.column));
    return value + (r.positiveOnly ? QStringLiteral(">0") : QStringLiteral("<>0"));
}

} // namespace

std::optional<MissingReference> FindMissingReference(const FirstInteger& first, qint64 docId)
{
    for (const Reference& r : HeaderReferences()) {
        const QString sql = QStringLiteral("select m.%1 from maincheck m where m.id=? and %2 "
                                           "and not exists (select 1 from %3 r where r.id=m.%1)")
                                .arg(QLatin1String(r.column), Named(r, QStringLiteral("m")), QLatin1String(r.table));
        // first answers the integer of the first row, if any; a row means this column's id matches
        // no row of its table.
        if (const auto id = first(sql, { docId }))
            return MissingReference { r.kind, QLatin1String(r.column), *id };
    }
    for (const Reference& r : LineReferences()) {
        // Lines are searched in their stored order (d.id), so the refusal names the earliest
        // offending line.
        const QString sql = QStringLiteral("select d.%1 from detailcheck d where d.checkid=? and %2 "
                                           "and not exists (select 1 from %3 r where r.id=d.%1) order by d.id limit 1")
                                .arg(QLatin1String(r.column), Named(r, QStringLiteral("d")), QLatin1String(r.table));
        if (const auto id = first(sql, { docId }))
            return MissingReference { r.kind, QLatin1String(r.column), *id };
    }
    return std::nullopt;
}

QString NonNegativePaidCaption(const QString& djtype)
{
    // What is paid now moves the account only when it is above 0, while the
    // counterpart takes the rest of the deal: a negative amount would leave
    // the books one-sided. The general expense, lend-to-sale and
    // borrow-to-purchase book a negative amount on their account.
    static const QList<QPair<QString, QString>> captions {
        { QStringLiteral("进货单"), QStringLiteral("实付金额") },
        { QStringLiteral("进货退货单"), QStringLiteral("实收金额") },
        { QStringLiteral("零售单"), QStringLiteral("实收金额") },
        { QStringLiteral("批发单"), QStringLiteral("实收金额") },
        { QStringLiteral("销售退货单"), QStringLiteral("实付金额") },
        { QStringLiteral("其它收入单"), QStringLiteral("实收金额") },
        { QStringLiteral("固定资产购置单"), QStringLiteral("实付金额") },
        { QStringLiteral("固定资产变卖单"), QStringLiteral("实收金额") },
    };
    for (const auto& c : captions)
        if (c.first == djtype)
            return c.second;
    return QString();
}

QString NegativePaidText(const QString& caption) { return caption + QStringLiteral("不能为负数。"); }

QString WriterReferenceText(ReferenceKind kind)
{
    switch (kind) {
    case ReferenceKind::Store:
        return QStringLiteral("此分店仓库不存在，请重新选择分店仓库。");
    case ReferenceKind::Counterpart:
        return QStringLiteral("此往来客商不存在，请重新选择往来客商。");
    case ReferenceKind::Subject:
        return QStringLiteral("此科目不存在，请重新选择科目。");
    case ReferenceKind::Goods:
        return QStringLiteral("此商品不存在，请重新选择商品。");
    case ReferenceKind::Employee:
        return QStringLiteral("此员工不存在，请重新选择员工。");
    }
    return QString();
}

// Answers the first refusal in the order missing reference, goods-value subject, goods quantity,
// negative paid amount; empty when the header row is absent or nothing is refused.
QString WriterRefusal(QSqlDatabase& db, qint64 docId)
{
    const auto missing = FindMissingReference(
        [&db](const QString& sql, const QVariantList& values) -> std::optional<qint64> {
            QSqlQuery q = RunSql(db, sql, values);
            if (!q.next())
                return std::nullopt;
            return q.value(0).toLongLong();
        },
        docId);
    if (missing)
        return WriterReferenceText(missing->kind);
    // The left join keeps the header row when its subject names no row, giving an empty subject
    // name.
    QSqlQuery q = RunSql(db,
        QStringLiteral("select m.djtype, m.sfmoney, s.name from maincheck m left join subject s on s.id=m.subjectid where m.id=?"), { docId });
    if (!q.next())
        return QString();
    const QString djtype = q.value(0).toString(), headerSubject = q.value(2).toString();
    const double paid = q.value(1).toDouble();
    // The header values are copied out and the query finished before the line query runs on the
    // same connection.
    q.finish();
    const QList<RuledLine> lines = ReadRuledLines(
        [&db](const QString& sql, const QVariantList& values) {
            QList<QSqlRecord> out;
            QSqlQuery rows = RunSql(db, sql, values);
            while (rows.next())
                out.append(rows.record());
            return out;
        },
        docId);
    if (const QString refusal = GoodsValueSubjectRefusal(headerSubject, lines, GoodsValueSubjects()); !refusal.isEmpty())
        return refusal;
    if (const QString refusal = GoodsQuantityRefusal(djtype, lines); !refusal.isEmpty())
        return refusal;
    const QString caption = NonNegativePaidCaption(djtype);
    // Only the kinds listed in NonNegativePaidCaption are held to this; for any other kind the
    // caption is empty and a negative paid amount passes.
    if (!caption.isEmpty() && paid < 0)
        return NegativePaidText(caption);
    return QString();
}

QString CardSpendRefusal(QSqlDatabase& db, qint64 docId, double deal)
{
    // When HasCardMoveLinks answers false, nothing is checked.
    if (!HasCardMoveLinks(db))
        return QString();
    QSqlQuery spends = RunSql(db, QStringLiteral("select total(jsmoney) - total(zjmoney) from cardinout where checkid=?"), { docId });
    const double spent = spends.next() ? spends.value(0).toDouble() : 0;
    if (spent <= 0)
        return QString();
    // deal is the amount after the card deduction, so adding back the net spend gives the amount
    // before it. Compared in whole cents: deal 30 and spent 50 give before 80, and 5000<=8000
    // passes; deal -10 and spent 50 give before 40, and 5000>4000 is refused, so the refusal comes
    // exactly when deal is below 0 by at least a cent.
    const double before = deal + spent;
    if (std::llround(spent * 100) <= std::llround(before * 100))
        return QString();
    return QStringLiteral("此单储值卡抵扣的金额【%1】大于抵扣前的成交金额【%2】。").arg(NumberText(spent), NumberText(before));
}
