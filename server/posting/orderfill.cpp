#include "orderfill.h"

#include "primitives.h"

#include "records/Urecord.h"

#include "cents.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// Quantities are compared and cut in thousandths, amounts shared out in
// cents, both as integers: no binary residue reaches a line or an order.
struct OrderLine {
    qint64 goods = 0;
    qint64 key = 0;
    std::int64_t owed = 0; // thousandths
};

std::int64_t Cents(double amount) { return std::llround(HalfUpCents(amount) * 100); }

// The share of amount (in cents) that part of whole (thousandths) takes,
// to the cent, a half cent away from zero.
std::int64_t ShareOf(std::int64_t amount, std::int64_t part, std::int64_t whole)
{
    const __int128 product = static_cast<__int128>(amount) * part;
    __int128 q = product / whole;
    const __int128 r = product % whole;
    if ((r < 0 ? -r : r) * 2 >= whole)
        q += product < 0 ? -1 : 1;
    return static_cast<std::int64_t>(q);
}

} // namespace

void FillOrderLines(PostingContext& ctx, qint64 orderId)
{
    if (orderId == 0 || ctx.dotype != AuditAction)
        return;
    QList<OrderLine> order;
    QHash<qint64, int> byKey;
    for (const DirectRow& r : PostingRows(ctx,
             QStringLiteral("select goodsid, number, sfnumberhj, coalesce(ddhid,id) as hkey from detailcheck where checkid=? order by id"),
             { orderId })) {
        byKey.insert(Int(r, QStringLiteral("hkey")), int(order.size()));
        order.append({ Int(r, QStringLiteral("goodsid")), Int(r, QStringLiteral("hkey")),
            QuantityThousandths(Num(r, QStringLiteral("number"))) - QuantityThousandths(Num(r, QStringLiteral("sfnumberhj"))) });
    }
    if (order.isEmpty())
        return;
    const QList<DirectRow> lines = PostingRows(ctx, QStringLiteral("select * from detailcheck where checkid=? order by id"), { ctx.id });
    // The lines that name their order line take theirs first.
    QList<const DirectRow*> unlinked;
    for (const DirectRow& line : lines) {
        const auto at = byKey.constFind(Int(line, QStringLiteral("ddhid")));
        if (at != byKey.constEnd() && order[*at].goods == Int(line, QStringLiteral("goodsid")))
            order[*at].owed -= QuantityThousandths(Num(line, QStringLiteral("number")));
        else
            unlinked.append(&line);
    }
    static const QStringList shared { QStringLiteral("je"), QStringLiteral("jf"), QStringLiteral("tax"), QStringLiteral("untaxje") };
    for (const DirectRow* line : unlinked) {
        const std::int64_t number = QuantityThousandths(Num(*line, QStringLiteral("number")));
        if (number <= 0)
            continue;
        QList<QPair<int, std::int64_t>> pieces; // order line, quantity in thousandths
        std::int64_t rest = number;
        for (int i = 0; i < order.size() && rest > 0; ++i) {
            if (order[i].goods != Int(*line, QStringLiteral("goodsid")) || order[i].owed <= 0)
                continue;
            const std::int64_t take = std::min(rest, order[i].owed);
            pieces.append({ i, take });
            order[i].owed -= take;
            rest -= take;
        }
        if (pieces.isEmpty())
            continue;
        pieces.last().second += rest;
        const qint64 lineId = Int(*line, QStringLiteral("id"));
        if (pieces.size() == 1) {
            UpdateLine(ctx, lineId, { { QStringLiteral("ddhid"), order[pieces.first().first].key } });
            continue;
        }
        // The first piece stays on the line; the others are new lines after
        // it, copies of it but for their share.
        QHash<QString, std::int64_t> left;
        for (const QString& c : shared)
            left.insert(c, Cents(Num(*line, c)));
        for (int p = 0; p < pieces.size(); ++p) {
            const bool last = p == pieces.size() - 1;
            QList<QPair<QString, QVariant>> fields { { QStringLiteral("number"), ThousandthsQuantity(pieces[p].second) },
                { QStringLiteral("ddhid"), order[pieces[p].first].key } };
            // The last piece takes what the others left, so the pieces add
            // up to the line.
            for (const QString& c : shared) {
                const std::int64_t share = last ? left.value(c) : ShareOf(Cents(Num(*line, c)), pieces[p].second, number);
                left[c] -= share;
                fields.append({ c, static_cast<double>(share) / 100 });
            }
            if (p == 0) {
                UpdateLine(ctx, lineId, fields);
                continue;
            }
            const qint64 id = NextId(ctx.db, QStringLiteral("detailcheck"));
            QStringList columns, marks;
            QVariantList values;
            for (int i = 0; i < line->count(); ++i) {
                columns << line->fieldName(i);
                marks << QStringLiteral("?");
                values << (line->fieldName(i).compare(QStringLiteral("id"), Qt::CaseInsensitive) == 0 ? QVariant(id) : line->value(i));
            }
            PostingExec(ctx, QStringLiteral("insert into detailcheck (") + columns.join(QLatin1Char(',')) + QStringLiteral(") values (")
                    + marks.join(QLatin1Char(',')) + QStringLiteral(")"),
                values);
            UpdateLine(ctx, id, fields);
        }
    }
}
