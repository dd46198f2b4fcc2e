// Order drafts from an order report: one sales or purchase order of the
// outstanding quantities of the first row's customer, every open row of that
// customer taken wherever the report's sort put it.
#include "draftframe.h"

namespace {

QString OrderFromQuery(Session& s, const QString& sql, const QString& djtype, const QString& quantity)
{
    DraftWriter writer(s);
    return InDraftTransaction(s.db, [&] {
        const QString number = DocumentNumber(s.db, NumberForm::Complete);
        // The source is read inside the transaction: a text that does not
        // run is a failure of the draft.
        const DraftSource source = DraftSource::Open(s.db, sql);
        const qint64 customer = source.IsEmpty() ? 0 : source.Id(0, QStringLiteral("customerid"));
        const qint64 header = writer.CreateDraftHeader(djtype, number,
                                                       { { QStringLiteral("customerid"), customer }, { QStringLiteral("sfmoney"), 0.0 } });
        for (int r = 0; r < source.Size(); ++r) {
            if (source.Id(r, QStringLiteral("customerid")) != customer)
                continue;
            writer.AppendDraftLine(header, { { QStringLiteral("goodsid"), source.Id(r, QStringLiteral("goodsid")) },
                                             { QStringLiteral("number"), 0.0 },
                                             { QStringLiteral("sfnumber"), source.Number(r, quantity) },
                                             { QStringLiteral("price"), source.Number(r, QStringLiteral("price2")) },
                                             { QStringLiteral("zk"), 1.0 },
                                             { QStringLiteral("je"), 0.0 } });
        }
        return QString::number(header);
    });
}

} // namespace

QString makexsdd_query(Session& s, const QStringList& args)
{
    return OrderFromQuery(s, Arg(args, 0), QStringLiteral("销售订单"), QStringLiteral("wghsl"));
}

QString makejhdd_query(Session& s, const QStringList& args)
{
    return OrderFromQuery(s, Arg(args, 0), QStringLiteral("进货订单"), QStringLiteral("wdhsl"));
}
