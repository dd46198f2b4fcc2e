// writeshcheck: a document saved and audited at once (the counter's sale
// confirmed as it is entered, a sale printed and audited) in one call and
// one write transaction. The save is writecheckinfo's and the audit is
// posting's own, each with its checks and its words; they run inside one
// joined transaction, so a refusal or a question of either step, a failure
// or a kill leaves the set as it was before the call: no draft stays
// behind an audit that did not go through.
#include "writers/Uwriters.h"

#include "posting/Uposting.h"
#include "postingreply.h"
#include "records/Urecord.h"
#include "records/wholetransaction.h"
#include "users/rights.h"

namespace {

const QString kAdd = QStringLiteral("添加");
const QString kModify = QStringLiteral("修改");

// What the clerk is told when the disk failed at the commit: the document
// is in the business history with its audit, or nowhere (never a draft).
const QString kAuditUnknown = QStringLiteral("不能确定此单据是否已经保存并审核入帐，请先在【经营历程】中查找此单据，找不到时再重新录入");

} // namespace

QString writeshcheck(Session& s, const QStringList& args)
{
    const QString dotype = Arg(args, 1);
    const QString djtype = Arg(args, 7);
    const QString pstring = Arg(args, 8);
    // Only a save (of a new document or over a draft) is audited with it.
    if (dotype != kAdd && dotype != kModify)
        return FailedReply;
    try {
        // The audit's right is known before anything is written: refused,
        // the call ends with the words the audit would have had.
        if (const QString refusal = PostingRightRefusal(s, djtype, AuditAction); !refusal.isEmpty())
            return refusal;
        JoinedTransaction whole(s.db);
        const QString saved = writecheckinfo(s, args.mid(0, 7));
        bool ok = false;
        const qint64 id = saved.trimmed().toLongLong(&ok);
        if (!ok || id <= 0)
            return saved; // the save's refusal; the whole transaction rolls back
        const QString posted = PostDocument(s, djtype, id, AuditAction, pstring, s.SessionUser, s.SessionDate);
        if (!PostingReplyText::IsPosted(posted))
            return posted; // refused or asked: nothing of the save stays
        // A step that rolled its part back and answered as if posted
        // leaves nothing either.
        if (!whole.Commit())
            return FailedReply;
        return SavedAndPostedText::Reply(id, posted);
    } catch (const CommitOutcomeUnknown&) {
        return CommitUnknownText(kAuditUnknown);
    } catch (const DiskError&) {
        return DiskFaultText(QStringLiteral("此单据没有保存"));
    } catch (const std::exception&) {
        return FailedReply;
    }
}
