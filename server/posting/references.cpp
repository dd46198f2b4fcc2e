#include "references.h"

#include "finance_steps.h"
#include "primitives.h"

#include "records/doclinerules.h"
#include "documents/docreferences.h"

namespace {

// The receivable and payable adjustments that name their counterpart a
// "往来单位" when it is missing; every other audit a "往来客商".
QString CounterpartText(const QString& djtype)
{
    static const QStringList units { QStringLiteral("应收款减少单"), QStringLiteral("应收款增加单"), QStringLiteral("应付款增加单") };
    return units.contains(djtype) ? CounterpartUnitMissingText : CounterpartMissingText;
}

QString PostingReferenceText(const PostingContext& ctx, ReferenceKind kind)
{
    switch (kind) {
    case ReferenceKind::Store:
        return QStringLiteral("此分店仓库尚未录入，请先录入再审核。");
    case ReferenceKind::Counterpart:
        return CounterpartText(ctx.djtype);
    case ReferenceKind::Subject:
        return MissingSubjectText;
    case ReferenceKind::Goods:
        return MissingStockText;
    case ReferenceKind::Employee:
        return QStringLiteral("此员工尚未录入，请先录入再审核。");
    }
    return FailedReply;
}

// The goods refusal names the lines whose goods item is not there, by the
// id they store: nothing else of the item is known here.
QString MissingGoodsText(const QList<RuledLine>& lines)
{
    QStringList named;
    for (int i = 0; i < lines.size(); ++i) {
        const QVariant& goods = lines.at(i).goodsid;
        if (lines.at(i).goodsFound || goods.isNull() || goods.toString().trimmed().isEmpty() || goods.toString().trimmed() == QLatin1String("0"))
            continue;
        named << QStringLiteral("第%1行（商品标识%2）").arg(i + 1).arg(goods.toString().trimmed());
    }
    if (named.isEmpty())
        return MissingStockText;
    return MissingStockText + QStringLiteral("\n商品信息中没有的商品：") + named.join(QStringLiteral("、"));
}

} // namespace

void RefuseUnbookableDocument(PostingContext& ctx)
{
    // The header as the call read it, the lines with the rows they name,
    // the account with its name (its one probe).
    static const QStringList loanSubjects { QStringLiteral("借出商品"), QStringLiteral("借进商品") };
    // A document the call has just saved comes with what its save read.
    const std::optional<CheckedDocument> checked = CheckedBySave(ctx.db, ctx.id);
    const QList<RuledLine> lines = checked ? checked->lines
                                           : ReadRuledLines([&ctx](const QString& sql, const QVariantList& values) { return PostingRows(ctx, sql, values); }, ctx.id);
    const auto foundBySave = [&checked](const QString& table, qint64 id) -> std::optional<bool> {
        if (!checked)
            return std::nullopt;
        const auto it = checked->found.constFind(table + QLatin1Char('\n') + QString::number(id));
        return it == checked->found.constEnd() ? std::nullopt : std::optional<bool>(*it);
    };
    const qint64 accountId = Int(ctx.header, QStringLiteral("subjectid"));
    std::optional<QString> account;
    if (accountId != 0) {
        if (const auto there = foundBySave(QStringLiteral("subject"), accountId)) {
            if (*there)
                account = checked->accountName;
        } else if (const auto row = PostingRow(ctx, QStringLiteral("select name from subject where id=?"), { accountId })) {
            account = Txt(*row, QStringLiteral("name"));
        }
    }
    const auto missing = FindMissingReference(
        [&ctx](const QString& column) { return Field(ctx.header, column); },
        [&](const QString& table, qint64 id) {
            if (table == QLatin1String("subject") && id == accountId)
                return account.has_value();
            if (const auto there = foundBySave(table, id))
                return *there;
            return PostingRow(ctx, QStringLiteral("select 1 from ") + table + QStringLiteral(" where id=?"), { id }).has_value();
        },
        lines);
    if (missing)
        throw PostingRefusal(missing->kind == ReferenceKind::Goods ? MissingGoodsText(lines) : PostingReferenceText(ctx, missing->kind));

    // The net before the commit holds "库存商品" to the stock rows; the
    // subjects of the goods on loan have no such net, so a line naming one
    // is refused here.
    const QString accountName = account.value_or(QString());
    if (const QString refusal = GoodsValueSubjectRefusal(accountName, lines, loanSubjects); !refusal.isEmpty())
        throw PostingRefusal(refusal);
    if (const QString refusal = CounterpartSubjectRefusal(accountName, lines); !refusal.isEmpty())
        throw PostingRefusal(refusal);
    if (const QString refusal = GoodsQuantityRefusal(ctx.djtype, lines); !refusal.isEmpty())
        throw PostingRefusal(refusal);
    if (const QString refusal = SelfTransferRefusal(ctx.djtype, accountId, accountName, lines); !refusal.isEmpty())
        throw PostingRefusal(refusal);
    if (const QString refusal = LineDiscountRefusal(ctx.djtype, lines); !refusal.isEmpty())
        throw PostingRefusal(refusal);
    if (const QString refusal = DocumentTotalRefusal(ctx.djtype, lines); !refusal.isEmpty())
        throw PostingRefusal(refusal);
    if (const QString refusal = HeaderMoneyRefusal(Num(ctx.header, QStringLiteral("cjmoney")), Num(ctx.header, QStringLiteral("sfmoney")));
        !refusal.isEmpty())
        throw PostingRefusal(refusal);

    const QString caption = NonNegativePaidCaption(ctx.djtype);
    if (!caption.isEmpty() && Num(ctx.header, QStringLiteral("sfmoney")) < 0)
        throw PostingRefusal(NegativePaidText(caption));
    if (const QString refusal = CardSpendRefusal(ctx.db, ctx.id, Num(ctx.header, QStringLiteral("cjmoney")), Num(ctx.header, QStringLiteral("sfmoney"))); !refusal.isEmpty())
        throw PostingRefusal(refusal);
}

void RequireLineSubjects(const QList<DirectRow>& lines, const QString& noSubjectText)
{
    for (const DirectRow& line : lines)
        if (Int(line, QStringLiteral("subjectid")) == 0)
            throw PostingRefusal(noSubjectText);
}
