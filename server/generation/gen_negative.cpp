// A purchase order for the shortfall of every stock row below zero.
#include "draftframe.h"

QString makejhdd_main(Session& s, const QStringList&)
{
    // Only stock rows below zero are read, in id order, before any transaction starts.
    const DraftSource source = DraftSource::Open(s.db, QStringLiteral("select * from storegoods where kcnumber<0 order by id"));
    // With no such row there is no draft at all, so no number is taken.
    if (source.IsEmpty())
        return kDraftFalse;
    DraftWriter writer(s);
    return InDraftTransaction(s.db, [&] {
        const QString number = DocumentNumber(s.db, NumberForm::Complete);
        const qint64 header = writer.CreateDraftHeader(QStringLiteral("进货订单"), number, {});
        // Each row gives its own line, and lines of the same goods are not merged.
        for (int r = 0; r < source.Size(); ++r) {
            // A kcnumber of -5 gives 5 as both number and sfnumber.
            const double shortfall = source.Number(r, QStringLiteral("kcnumber")) * -1;
            writer.AppendDraftLine(header, { { QStringLiteral("goodsid"), source.Id(r, QStringLiteral("goodsid")) },
                                             { QStringLiteral("number"), shortfall },
                                             { QStringLiteral("sfnumber"), shortfall } });
        }
        // The reply is the new draft header's id, as text.
        return QString::number(header);
    });
}
