// A sale audited as it is entered (审核入帐 on a new or changed sale, a print
// that audits, the counter's sale): saved and audited by one call. A save
// refused leaves nothing stored and the window as it was; an audit refused
// after a save that went through leaves the sale stored as a draft.
#include "Uwcheck.h"

#include "doclines.h"
#include "formbinding.h"
#include "lineamounts.h"
#include "replywait.h"
#include "shell/Uerror.h"
#include "shell/rights.h"

#include <QScopedValueRollback>

bool TFwcheck::AuditsWithSave() const
{
    return FormBinding::EntryIn(DocEntryName, { u"零售单录入", u"批发单录入" }) && DocAction != QStringLiteral("查看");
}

QString TFwcheck::SaveAndAudit(const QString& type, bool* messages, bool* refused, bool* sent, bool* drafted)
{
    *messages = true;
    *refused = false;
    *sent = false;
    *drafted = false;
    // A goods line whose amount is not its quantity × price × discount is
    // named and asked first, as the audit of a stored draft asks it; a No
    // keeps the sale a draft, as the save before a separate audit did.
    const QString amounts = LineAmounts::QuestionOf(type, PricedLinesShown());
    if (!amounts.isEmpty() && Ask(amounts) != 1) {
        *messages = false;
        *sent = *drafted = SaveDocument();
        return amounts;
    }
    AuditInSave audit { type, QString(), QString(), false, false };
    auto call = [&](const QString& answer) {
        audit.answer = answer;
        audit.sent = false;
        audit.byAudit = false;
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
    // Only the audit said no: the sale is stored as a draft, as the save
    // before a separate audit stored it, so that it can be put right or
    // audited by someone who may. A draft the save now refuses is not
    // stored, and the save's words are the ones shown.
    auto keepDraft = [&]() {
        if (!audit.byAudit || reply == QStringLiteral("true"))
            return;
        if (SaveDocument())
            *drafted = true;
        else
            *messages = false;
    };
    auto ask = [&]() {
        if (Ask(reply) == 1) {
            reply = call(QStringLiteral("yes"));
            if (!audit.sent)
                *messages = false;
        } else {
            *messages = false;
        }
    };
    AuditQuestions(reply, ask, messages, refused);
    keepDraft();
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

QList<LineAmounts::PricedLine> TFwcheck::PricedLinesShown()
{
    QList<LineAmounts::PricedLine> lines;
    QTableWidget* grid = Grid();
    const WritesetRow* goods = DocLines::RowOfField(Qgetset1, QStringLiteral("name,goodsid,id"));
    if (!grid || !goods || Roles.QtyCol <= 0 || Roles.PriceCol <= 0 || Roles.AmountCol <= 0)
        return lines;
    for (int row = 1; row <= LastRow(grid); ++row) {
        const QString name = CellText(grid, goods->ord + 1, row);
        if (name.trimmed().isEmpty())
            continue;
        auto number = [&](int col, double none) {
            double value = none;
            if (col > 0 && !CellText(grid, col, row).trimmed().isEmpty() && !DocLines::ReadNumber(CellText(grid, col, row), &value))
                value = none;
            return value;
        };
        lines.append({ row, name, number(Roles.QtyCol, 0), number(Roles.PriceCol, 0), number(Roles.DiscountCol, 1), number(Roles.AmountCol, 0) });
    }
    return lines;
}
