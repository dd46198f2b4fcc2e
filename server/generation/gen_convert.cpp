// Documents from orders, templates and transfers: a purchase from a purchase
// order, a sale or a purchase order from a sales order, a document from a
// template, a template from a document and a transfer from a document.
// Whatever the source's state, the new document is an unaudited draft.
#include "draftframe.h"

#include "numtext.h"

#include "documents/orderlinks.h"

namespace {

// The source header as a copy; no columns when no document has the id.
DraftFields SourceHeader(QSqlDatabase& db, qint64 id)
{
    const DraftSource header = DraftSource::Open(db, QStringLiteral("select * from maincheck where id=?"), { id });
    return header.IsEmpty() ? DraftFields() : header.Row(0);
}

DraftSource SourceLines(QSqlDatabase& db, qint64 id)
{
    return DraftSource::Open(db, QStringLiteral("select * from detailcheck where checkid=? order by id"), { id });
}

QString Text(const DraftFields& row, const QString& name) { return row.Value(name).toString(); }

// The order lines with a quantity taken over (sfnumber above 0), copied with
// that quantity and its amount; a sale's amount takes the line's discount.
// Each names the order line it was made from, and is counted there.
void CopyTakenLines(DraftWriter& writer, qint64 source, qint64 id, bool discounted)
{
    const DraftSource lines = SourceLines(writer.Db(), source);
    for (int r = 0; r < lines.Size(); ++r) {
        const double taken = lines.Number(r, QStringLiteral("sfnumber"));
        if (!(taken > 0))
            continue;
        DraftFields line = lines.Row(r);
        const qint64 key = lines.Id(r, QStringLiteral("ddhid"));
        line.Set(QStringLiteral("ddhid"), key != 0 ? key : lines.Id(r, QStringLiteral("id")));
        line.Set(QStringLiteral("sfnumberhj"), 0.0);
        line.Set(QStringLiteral("number"), taken);
        line.Set(QStringLiteral("je"), lines.Number(r, QStringLiteral("price")) * taken * (discounted ? lines.Number(r, QStringLiteral("zk")) : 1.0));
        writer.AppendDraftLine(id, line);
    }
}

// The header of a document converted from an order carries its lines'
// total, as a document saved from its window does: audited unopened it
// books what opening it would.
void TotalFromLines(DraftWriter& writer, qint64 id)
{
    RunSql(writer.Db(), QStringLiteral("update maincheck set cjmoney=(select total(je) from detailcheck where checkid=?) where id=?"), { id, id });
}

// What an order prepaid was paid when it was ordered: the document it
// becomes starts with nothing paid, and says what was prepaid.
void NotePrepaid(DraftFields& header)
{
    const double prepaid = DraftNumber(header.Value(QStringLiteral("sfmoney")));
    header.Set(QStringLiteral("sfmoney"), 0.0);
    if (prepaid != 0)
        header.Set(QStringLiteral("description"), QStringLiteral("订货时已预付") + NumberText(prepaid) + QStringLiteral("元。"));
}

// A template, and a document made from one, start with nothing received:
// the receipts of the document it was made from settled that one.
void NothingReceived(DraftFields& header) { header.Set(QStringLiteral("skje"), 0.0); }

// A template, and a document made from one, execute no order: the order the
// source executed counted the source's deliveries, not theirs.
void NoOrder(DraftFields& header)
{
    header.Set(QStringLiteral("ddbh"), QVariant());
    header.Set(QStringLiteral("ddid"), QVariant());
}

// The lines of a template, or of a document made from one, copied with
// nothing delivered on them and naming no order line.
void CopyPatternLines(DraftWriter& writer, qint64 source, qint64 id)
{
    const DraftSource lines = SourceLines(writer.Db(), source);
    for (int r = 0; r < lines.Size(); ++r) {
        DraftFields line = lines.Row(r);
        line.Set(QStringLiteral("sfnumberhj"), 0.0);
        line.Set(QStringLiteral("ddhid"), QVariant());
        writer.AppendDraftLine(id, line);
    }
}

// Number first: the lookup-only number is taken (and stays taken), then the
// draft is written in its transaction.
QString NumberFirst(Session& s, const std::function<QString(const QString& number)>& body)
{
    const QString number = DocumentNumberFirst(s.db, NumberForm::LookupOnly);
    return InDraftTransaction(s.db, [&] { return body(number); });
}

} // namespace

QString makejhd_checkinfo(Session& s, const QStringList& args)
{
    DraftWriter writer(s);
    return InDraftTransaction(s.db, [&] {
        const QString number = DocumentNumber(s.db, NumberForm::Complete);
        const qint64 source = KeyValue(Arg(args, 0));
        DraftFields header = SourceHeader(s.db, source);
        const QVariant orderNumber = header.Value(QStringLiteral("number"));
        NotePrepaid(header);
        header.Set(QStringLiteral("ddbh"), orderNumber);
        if (header.Value(QStringLiteral("id")).isValid())
            header.Set(QStringLiteral("ddid"), source);
        const qint64 id = writer.CreateDraftHeader(QStringLiteral("进货单"), number, header);
        CopyTakenLines(writer, source, id, false);
        TotalFromLines(writer, id);
        return QString::number(id);
    });
}

QString makexsd_checkinfo(Session& s, const QStringList& args)
{
    DraftWriter writer(s);
    return NumberFirst(s, [&](const QString& number) {
        const qint64 source = KeyValue(Arg(args, 0));
        DraftFields header = SourceHeader(s.db, source);
        const QString orderType = Text(header, QStringLiteral("djtype"));
        QString djtype = header.Value(QStringLiteral("djtype")).isNull() ? QString() : orderType;
        if (orderType == QStringLiteral("销售订单"))
            djtype = QStringLiteral("批发单");
        else if (orderType == QStringLiteral("零售订单"))
            djtype = QStringLiteral("零售单");
        const QVariant orderNumber = header.Value(QStringLiteral("number"));
        NotePrepaid(header);
        header.Set(QStringLiteral("ddbh"), orderNumber);
        if (header.Value(QStringLiteral("id")).isValid())
            header.Set(QStringLiteral("ddid"), source);
        const qint64 id = writer.CreateDraftHeader(djtype, number, header);
        CopyTakenLines(writer, source, id, true);
        TotalFromLines(writer, id);
        return QString::number(id);
    });
}

QString xsddtojhdd_checkinfo(Session& s, const QStringList& args)
{
    DraftWriter writer(s);
    return NumberFirst(s, [&](const QString& number) {
        const qint64 source = KeyValue(Arg(args, 0));
        const qint64 id = writer.CreateDraftHeader(QStringLiteral("进货订单"), number, {});
        const QHash<qint64, double> prices = GoodsList(
            s.db, QStringLiteral("select id,jhprice from goods where id in (select goodsid from detailcheck where checkid=?)"), { source });
        const DraftSource lines = SourceLines(s.db, source);
        for (int r = 0; r < lines.Size(); ++r) {
            const qint64 goods = lines.Id(r, QStringLiteral("goodsid"));
            const double quantity = lines.Number(r, QStringLiteral("number"));
            DraftFields line { { QStringLiteral("goodsid"), goods },
                               { QStringLiteral("number"), quantity },
                               { QStringLiteral("sfnumber"), quantity } };
            if (prices.contains(goods)) {
                line.Set(QStringLiteral("price"), prices.value(goods));
                line.Set(QStringLiteral("je"), prices.value(goods) * quantity);
            }
            writer.AppendDraftLine(id, line);
        }
        OrderLinks::KeyOrderLines(s.db, QStringLiteral("进货订单"), id);
        return QString::number(id);
    });
}

QString makeywdj_checkinfo(Session& s, const QStringList& args)
{
    DraftWriter writer(s);
    return NumberFirst(s, [&](const QString& number) {
        const qint64 source = KeyValue(Arg(args, 0));
        DraftFields header = SourceHeader(s.db, source);
        // The template's type less its last two characters ("模板").
        QString djtype = header.Value(QStringLiteral("djtype")).isNull() ? QString() : Text(header, QStringLiteral("djtype"));
        djtype.chop(2);
        header.Set(QStringLiteral("increase"), 0.0);
        header.Set(QStringLiteral("decrease"), 0.0);
        NothingReceived(header);
        NoOrder(header);
        const qint64 id = writer.CreateDraftHeader(djtype, number, header);
        CopyPatternLines(writer, source, id);
        OrderLinks::KeyOrderLines(s.db, djtype, id);
        return QString::number(id);
    });
}

QString makemb_query(Session& s, const QStringList& args)
{
    DraftWriter writer(s);
    return InDraftTransaction(s.db, [&] {
        // The template keeps the document's number and date.
        const qint64 id = NextId(s.db, QStringLiteral("maincheck"));
        const qint64 source = KeyValue(Arg(args, 0));
        DraftFields header = SourceHeader(s.db, source);
        header.Set(QStringLiteral("id"), id);
        header.Set(QStringLiteral("djtype"), Text(header, QStringLiteral("djtype")) + QStringLiteral("模板"));
        header.Set(QStringLiteral("ifcheck"), QStringLiteral("false"));
        header.Set(QStringLiteral("ifrollback"), QString(""));
        header.Set(QStringLiteral("description"), QString(""));
        NothingReceived(header);
        NoOrder(header);
        writer.Insert(QStringLiteral("maincheck"), header);
        CopyPatternLines(writer, source, id);
        return QStringLiteral("当前单据的业务模板已经生成，您可以到业务模板里查看。");
    });
}

QString copydj(Session& s, const QStringList& args)
{
    const QString type = Arg(args, 1);
    const bool samePrice = type == QStringLiteral("同价调拨单");
    const bool newPrice = type == QStringLiteral("变价调拨单");
    // A copy of no stored document would be an empty draft: nothing is
    // made and no number is taken.
    bool isKey = false;
    const qint64 source = Arg(args, 0).trimmed().toLongLong(&isKey);
    if (!isKey || DraftSource::Open(s.db, QStringLiteral("select id from maincheck where id=?"), { source }).IsEmpty())
        return kDraftFalse;
    DraftWriter writer(s);
    return NumberFirst(s, [&](const QString& number) {
        DraftFields fields;
        if (samePrice || newPrice) {
            // The new transfer gives out from the store the source received in.
            fields.Set(QStringLiteral("chstoreid"), DraftId(SourceHeader(s.db, source).Value(QStringLiteral("jhstoreid"))));
        }
        const qint64 id = writer.CreateDraftHeader(samePrice || newPrice ? type : QString(), number, fields);
        QHash<qint64, double> prices;
        if (newPrice)
            prices = GoodsList(s.db, QStringLiteral("select id,dbprice from goods where id in (select goodsid from detailcheck where checkid=?)"),
                               { source });
        const DraftSource lines = SourceLines(s.db, source);
        for (int r = 0; r < lines.Size(); ++r) {
            const qint64 goods = lines.Id(r, QStringLiteral("goodsid"));
            const double quantity = lines.Number(r, QStringLiteral("number"));
            const double price = prices.value(goods, 0.0);
            writer.AppendDraftLine(id, { { QStringLiteral("goodsid"), goods },
                                         { QStringLiteral("number"), quantity },
                                         { QStringLiteral("price"), price },
                                         { QStringLiteral("je"), price * quantity } });
        }
        return QString::number(id);
    });
}
