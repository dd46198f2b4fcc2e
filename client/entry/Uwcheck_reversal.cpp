// The red-letter reversal of the document shown: the rights and the
// questions before it, the server's posting, and what the window does with
// its answer.
#include "Uwcheck.h"

#include "formbinding.h"
#include "postingreply.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/rights.h"

namespace {

const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");
const QString kSuper = QStringLiteral("超级用户");

using FormBinding::Op;

// Every right is checked for the current operator on the shared dataset; message chooses whether a
// refusal is shown.
bool DocRight(ClientDataSet& ds, const QString& right, bool message) { return CheckRightOn(ds, Op(), right, message); }

} // namespace

void TFwcheck::ReverseClick()
{
    // Entries whose name contains 订单 are never reversed, and nothing happens without a loaded
    // runtime.
    if (DocEntryName.contains(QStringLiteral("订单")) || m_runtime.isEmpty())
        return;
    const QString type = DocLines::DocTypeOf(DocEntryName);
    // Reversal needs both the audit right of this document type and the reversal right, each
    // reported when it is missing.
    if (!DocRight(*ClientDataSet4, DocRightName(type, QStringLiteral("审核权限")), true))
        return;
    if (!DocRight(*ClientDataSet4, QStringLiteral("红字反冲权限"), true))
        return;
    // Only a document that is audited and not yet reversed can be reversed.
    if (Qmcheck.Text(QStringLiteral("ifrollback")) == kTrue) {
        ShowMessage(QStringLiteral("此单据已经被冲帐，不能再进行反冲。"));
        return;
    }
    if (Qmcheck.Text(QStringLiteral("ifcheck")) == kFalse) {
        ShowMessage(QStringLiteral("此单据还没有审核，不能再进行反冲。"));
        return;
    }
    // The own-documents right is checked silently. When it applies, anyone but the super user must
    // be the runner stored on the header.
    if (DocRight(*ClientDataSet4, QStringLiteral("只能修改和删除自己录入的单据"), false) && Op() != kSuper
        && Qmcheck.Text(QStringLiteral("runner")) != Op()) {
        ShowMessage(QStringLiteral("对不起，您只能反冲自己审核的单据。"));
        return;
    }
    // Two confirmations are needed, and each must answer 1.
    if (Ask(QStringLiteral("红字反冲将反算此张单据，是否真的反冲？")) != 1)
        return;
    if (Ask(QStringLiteral("请再次确认是否真的反冲？")) != 1)
        return;
    // The server posts the reversal. The call passes the type, the id, the action text and an
    // empty fourth argument.
    const QString reply = ::data->Call(QStringLiteral("shcheck"), { type, QString::number(DocId), QStringLiteral("反冲"), QString() });
    QString notes;
    // Once the reversal is posted the window closes. Otherwise the raw reply is shown and the
    // window stays open.
    if (PostingReplyText::IsPosted(reply, &notes)) {
        DocSaved = true;
        if (!notes.isEmpty())
            ShowMessage(notes); // what the reversal gave back, or could not
        close();
        return;
    }
    ShowMessage(reply);
}
