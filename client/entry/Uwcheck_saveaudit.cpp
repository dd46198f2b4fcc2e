// A sale audited as it is entered (审核入帐 on a new or changed sale, a print
// that audits, the counter's sale): saved and audited by one call, so a
// refusal or a question leaves nothing stored and the window as it was.
#include "Uwcheck.h"

#include "formbinding.h"
#include "replywait.h"
#include "shell/Uerror.h"
#include "shell/rights.h"

#include <QScopedValueRollback>

bool TFwcheck::AuditsWithSave() const
{
    return FormBinding::EntryIn(DocEntryName, { u"零售单录入", u"批发单录入" }) && DocAction != QStringLiteral("查看");
}

QString TFwcheck::SaveAndAudit(const QString& type, bool* messages, bool* refused, bool* sent)
{
    *messages = true;
    *refused = false;
    *sent = false;
    AuditInSave audit { type, QString(), QString(), false };
    auto call = [&](const QString& answer) {
        audit.answer = answer;
        audit.sent = false;
        audit.reply.clear();
        const QScopedValueRollback<AuditInSave*> with(m_auditInSave, &audit);
        if (SaveDocument())
            return audit.reply;
        *sent = *sent || audit.sent;
        // The window refused the save itself and said why.
        return audit.sent ? audit.reply : QString();
    };
    QString reply = call(QString());
    if (!audit.sent) {
        *messages = false;
        return reply;
    }
    *sent = true;
    auto ask = [&]() {
        if (Ask(reply) == 1) {
            reply = call(QStringLiteral("yes"));
            if (!audit.sent)
                *messages = false;
        } else {
            *messages = false;
        }
    };
    if (reply.contains(QStringLiteral("的应收款已经超过其应收上限，是否继续发货"))) {
        if (!CheckRightOn(*ClientDataSet4, FormBinding::Op(), QStringLiteral("允许审核有超额应收款的批发单"), false)) {
            ShowMessage(QStringLiteral("对不起，您不能审核有超额应收款的批发单。"));
            *refused = true;
            return reply;
        }
        ask();
    }
    if (*messages && reply.contains(QStringLiteral("的销售价低于成本价，是否继续审核")))
        ask();
    if (*messages && reply.contains(QStringLiteral("本单据审核后，就意味着您已经进入了正轨")))
        ask();
    return reply;
}

void TFwcheck::SaveAuditLinkLost()
{
    if (!ReplyWait::RequestSent())
        return; // nothing reached the server: the link message says why
    if (CardMark != 0)
        CardMarkSent = true;
    ShowMessage(kSaveAuditOutcomeUnknownText);
}
