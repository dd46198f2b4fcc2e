#include "documents/docreferences.h"

#include "cents.h"
#include "records/Urecord.h"
#include "records/wholetransaction.h"
#include "cards/cardlinks.h"
#include "records/doclinerules.h"
#include "numtext.h"
#include "storage/directrow.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <algorithm>
#include <cmath>

namespace {

// The kinds of reading handed from a document's save to its audit.
const QString CheckedKind = QStringLiteral("checked document");
const QString SpentKind = QStringLiteral("cards spent");

struct Reference {
    QString column;
    QString table;
    ReferenceKind kind;
    // An employee is named only by an id above 0 (what a processing record
    // writes onto its order); every other id other than 0 names a row.
    bool positiveOnly = false;
};

const QList<Reference>& HeaderReferences()
{
    static const QList<Reference> refs {
        { QStringLiteral("chstoreid"), QStringLiteral("store"), ReferenceKind::Store },
        { QStringLiteral("jhstoreid"), QStringLiteral("store"), ReferenceKind::Store },
        { QStringLiteral("jpstoreid"), QStringLiteral("store"), ReferenceKind::Store },
        { QStringLiteral("jjstoreid"), QStringLiteral("store"), ReferenceKind::Store },
        { QStringLiteral("customerid"), QStringLiteral("customer"), ReferenceKind::Counterpart },
        { QStringLiteral("jsrid"), QStringLiteral("customer"), ReferenceKind::Counterpart },
        { QStringLiteral("subjectid"), QStringLiteral("subject"), ReferenceKind::Subject },
        { QStringLiteral("jgsid"), QStringLiteral("employee"), ReferenceKind::Employee, true },
        { QStringLiteral("jyyid"), QStringLiteral("employee"), ReferenceKind::Employee, true },
    };
    return refs;
}

enum class Naming { Nothing, Row, Impossible };

// What a stored id names: nothing (none, 0, or for an employee an id below
// 1), the row of that id, or a row that cannot be there (a text or a
// fraction, which no id equals).
Naming NamingOf(const QVariant& v, bool positiveOnly, qint64* id)
{
    if (!v.isValid() || v.isNull())
        return Naming::Nothing;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        *id = v.toLongLong();
        return (positiveOnly ? *id > 0 : *id != 0) ? Naming::Row : Naming::Nothing;
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (positiveOnly ? !(d > 0) : d == 0)
            return Naming::Nothing;
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e18) {
            *id = static_cast<qint64>(d);
            return Naming::Row;
        }
        return Naming::Impossible;
    }
    default:
        // A text stands above every number: it names something, and nothing
        // there has it for an id.
        return Naming::Impossible;
    }
}

} // namespace

std::optional<MissingReference> FindMissingReference(const HeaderValue& header, const RowExists& exists, const QList<RuledLine>& lines)
{
    for (const Reference& r : HeaderReferences()) {
        qint64 id = 0;
        const Naming naming = NamingOf(header(r.column), r.positiveOnly, &id);
        if (naming == Naming::Impossible || (naming == Naming::Row && !exists(r.table, id)))
            return MissingReference { r.kind, r.column, id };
    }
    // The lines were read with the rows they name: each knows whether its
    // goods and its subject are there.
    for (const RuledLine& line : lines) {
        qint64 id = 0;
        const Naming naming = NamingOf(line.goodsid, false, &id);
        if (naming == Naming::Impossible || (naming == Naming::Row && !line.goodsFound))
            return MissingReference { ReferenceKind::Goods, QStringLiteral("goodsid"), id };
    }
    for (const RuledLine& line : lines) {
        qint64 id = 0;
        const Naming naming = NamingOf(line.subjectid, false, &id);
        if (naming == Naming::Impossible || (naming == Naming::Row && !line.subjectFound))
            return MissingReference { ReferenceKind::Subject, QStringLiteral("subjectid"), id };
    }
    return std::nullopt;
}

const QStringList& HeaderReferenceColumns()
{
    static const QStringList columns = [] {
        QStringList c;
        for (const Reference& r : HeaderReferences())
            c << r.column;
        return c;
    }();
    return columns;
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

QString WriterRefusal(QSqlDatabase& db, qint64 docId)
{
    // The header with what the rules read of it, its lines with theirs,
    // each read once.
    static const QString headerSql = QStringLiteral("select m.djtype, m.sfmoney, s.name, m.cjmoney, m.") + HeaderReferenceColumns().join(QStringLiteral(", m."))
        + QStringLiteral(" from maincheck m left join subject s on s.id=m.subjectid where m.id=?");
    QString djtype, headerSubject;
    double paid = 0, deal = 0;
    QHash<QString, QVariant> header;
    for (const DirectRow& h : ReadRows(db, headerSql, { docId })) {
        djtype = h.value(0).toString();
        paid = h.value(1).toDouble();
        headerSubject = h.value(2).toString();
        deal = h.value(3).toDouble();
        for (qsizetype i = 0; i < HeaderReferenceColumns().size(); ++i)
            header.insert(HeaderReferenceColumns().at(i), h.value(int(4 + i)));
    }
    const QList<RuledLine> lines = ReadRuledLines(
        [&db](const QString& sql, const QVariantList& values) { return ReadRows(db, sql, values); }, docId);
    QHash<QString, bool> found;
    const auto missing = FindMissingReference(
        [&header](const QString& column) { return header.value(column); },
        [&db, &found](const QString& table, qint64 id) {
            const bool there = !ReadRows(db, QStringLiteral("select 1 from ") + table + QStringLiteral(" where id=?"), { id }).isEmpty();
            found.insert(table + QLatin1Char('\n') + QString::number(id), there);
            return there;
        },
        lines);
    if (missing)
        return WriterReferenceText(missing->kind);
    if (JoinedTransaction::Holds(db))
        JoinedTransaction::Hand(db, CheckedKind, docId, CheckedDocument { lines, found, headerSubject });
    if (header.isEmpty())
        return QString();
    if (const QString refusal = GoodsValueSubjectRefusal(headerSubject, lines, GoodsValueSubjects()); !refusal.isEmpty())
        return refusal;
    if (const QString refusal = CounterpartSubjectRefusal(headerSubject, lines); !refusal.isEmpty())
        return refusal;
    if (const QString refusal = GoodsQuantityRefusal(djtype, lines); !refusal.isEmpty())
        return refusal;
    if (const QString refusal = SelfTransferRefusal(djtype, header.value(QStringLiteral("subjectid")).toLongLong(), headerSubject, lines); !refusal.isEmpty())
        return refusal;
    if (const QString refusal = LineDiscountRefusal(djtype, lines); !refusal.isEmpty())
        return refusal;
    if (const QString refusal = DocumentTotalRefusal(djtype, lines); !refusal.isEmpty())
        return refusal;
    if (const QString refusal = HeaderMoneyRefusal(deal, paid); !refusal.isEmpty())
        return refusal;
    const QString caption = NonNegativePaidCaption(djtype);
    if (!caption.isEmpty() && paid < 0)
        return NegativePaidText(caption);
    return QString();
}

std::optional<CheckedDocument> CheckedBySave(const QSqlDatabase& db, qint64 docId)
{
    const std::any handed = JoinedTransaction::Handed(db, CheckedKind, docId);
    if (const CheckedDocument* checked = std::any_cast<CheckedDocument>(&handed))
        return *checked;
    return std::nullopt;
}

QString CardSpendRefusal(QSqlDatabase& db, qint64 docId, double deal, double paid)
{
    if (!HasCardMoveLinks(db))
        return QString();
    // What the document's cards spent, read once for the save and the audit
    // of a document saved and audited at once.
    double spent = 0;
    const std::any handed = JoinedTransaction::Handed(db, SpentKind, docId);
    if (const double* given = std::any_cast<double>(&handed)) {
        spent = *given;
    } else {
        QSqlQuery spends = RunSql(db, QStringLiteral("select total(jsmoney) - total(zjmoney) from cardinout where checkid=?"), { docId });
        spent = spends.next() ? spends.value(0).toDouble() : 0;
        if (JoinedTransaction::Holds(db))
            JoinedTransaction::Hand(db, SpentKind, docId, spent);
    }
    if (spent <= 0)
        return QString();
    const double before = deal + spent;
    if (std::llround(spent * 100) > std::llround(before * 100))
        return QStringLiteral("此单储值卡抵扣的金额【%1】大于抵扣前的成交金额【%2】。").arg(NumberText(spent), NumberText(before));
    QSqlQuery lines = RunSql(db, QStringLiteral("select total(je) from detailcheck where checkid=?"), { docId });
    const double goods = lines.next() ? lines.value(0).toDouble() : 0;
    if (std::llround(spent * 100) > std::llround(goods * 100))
        return QStringLiteral("此单储值卡抵扣的金额【%1】大于此单商品的金额合计【%2】。").arg(NumberText(spent), NumberText(goods));
    // The cash received pays the rest: a card spend on top of a deal paid
    // in cash already takes the customer's money twice.
    if (std::llround(paid * 100) > std::llround(deal * 100))
        return QStringLiteral("此单储值卡抵扣的金额【%1】大于此单尚未支付的金额【%2】。")
            .arg(NumberText(spent), NumberText(std::max(0.0, HalfUpCents(before - paid))));
    return QString();
}
