// Receipt and payment drafts: an empty settlement document that refers to
// the receivable or payable document it settles, for that document's
// counterpart.
#include "draftframe.h"

namespace {

QString SettlementDraft(Session& s, const QString& key, const QString& djtype)
{
    // The number is taken first and stays taken when the draft fails.
    const QString number = DocumentNumberFirst(s.db, NumberForm::Complete);
    DraftWriter writer(s);
    return InDraftTransaction(s.db, [&] {
        const qint64 source = KeyValue(key);
        DraftFields fields { { QStringLiteral("ysdjid"), source } };
        QSqlQuery q = RunSql(s.db, QStringLiteral("select customerid from maincheck where id=?"), { source });
        fields.Set(QStringLiteral("customerid"), q.next() ? DraftId(q.value(0)) : 0);
        return QString::number(writer.CreateDraftHeader(djtype, number, fields));
    });
}

} // namespace

QString makeskd_query(Session& s, const QStringList& args)
{
    return SettlementDraft(s, Arg(args, 0), QStringLiteral("收款单"));
}

QString makefkd_query(Session& s, const QStringList& args)
{
    return SettlementDraft(s, Arg(args, 0), QStringLiteral("付款单"));
}
