// Saving a document: the checks before the save, the header and its lines
// as texts, and the server's answer.
#include "Uwcheck.h"
#include "shell/countercall.h"

#include "docsave.h"
#include "encodings.h"
#include "formbinding.h"
#include "loadeddraft.h"
#include "numtext.h"
#include "postingreply.h"
#include "samenamecustomer.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/rights.h"
#include "sqltext.h"
#include "tablegrid.h"
#include "textfuncs.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <algorithm>

using DocLines::NumText;

namespace {

const QString kAdd = QStringLiteral("添加");
const QString kModify = QStringLiteral("修改");
const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");
const QString kSuper = QStringLiteral("超级用户");
const QString kFailed = QStringLiteral("操作失败。");

using FormBinding::EntryIn;
using FormBinding::IsTriple;
using FormBinding::Op;
using FormBinding::Triple;

bool DocRight(ClientDataSet& ds, const QString& right, bool message) { return CheckRightOn(ds, Op(), right, message); }

} // namespace

// m_keepTyped is true only while focus moves and is restored afterwards. The method always returns
// false, so callers can write return RefuseAt(...).
bool TFwcheck::RefuseAt(const QString& text, QWidget* focus)
{
    ShowMessage(text);
    if (focus) {
        const QScopedValueRollback<bool> keep(m_keepTyped, true);
        focus->setFocus();
    }
    return false;
}

// Used after a line refusal, where the grid cell and its focus are already set.
bool TFwcheck::RollbackRefusal(const QString& text)
{
    ShowMessage(text);
    return false;
}

// The super user skips every scope. For anyone else, empty store or subject lists in userinfo mean
// no limit of that kind.
bool TFwcheck::ScopeChecks(QStringList* scopedSubjects, bool* collectLines)
{
    *collectLines = false;
    if (Op() == kSuper)
        return true;
    ClientDataSet4->Close();
    ClientDataSet4->Open(QStringLiteral("select * from userinfo where name=") + SqlQuote(Op()));
    const QString stores = ClientDataSet4->IsEmpty() ? QString() : ClientDataSet4->Text(0, QStringLiteral("store"));
    const QString subjects = ClientDataSet4->IsEmpty() ? QString() : ClientDataSet4->Text(0, QStringLiteral("subject"));
    if (!stores.isEmpty()) {
        ClientDataSet4->Close();
        ClientDataSet4->Open(QStringLiteral("select * from store where") + DocSave::NameCondition(SplitString(stores, QStringLiteral("|"))));
        // A store is in scope when its id is among the store rows just opened.
        auto scoped = [this](qint64 id) { return ClientDataSet4->Locate(QStringLiteral("id"), QString::number(id)) >= 0; };
        const qint64 in = Qmcheck.Int(QStringLiteral("jhstoreid")), out = Qmcheck.Int(QStringLiteral("chstoreid"));
        const bool transfer = EntryIn(DocEntryName, { u"同价调拨单录入", u"变价调拨单录入" });
        bool ok = true;
        // Outside transfers, every nonzero store must be in scope. A transfer needs only one of
        // its nonzero stores in scope: with in = 3 allowed and out = 7 not, it passes. With both
        // zero it passes too.
        if (!transfer) {
            if (in != 0 && !scoped(in))
                ok = false;
            if (out != 0 && !scoped(out))
                ok = false;
        } else if ((in != 0 || out != 0) && !((in != 0 && scoped(in)) || (out != 0 && scoped(out)))) {
            ok = false;
        }
        if (!ok)
            return RefuseAt(QStringLiteral("对不起，您的分店权限范围不允许您保存此单据，请重新选择分店仓库。"));
    }
    // These two entries skip the header account check, though the first of them still collects the
    // allowed subjects below.
    if (!subjects.isEmpty() && !EntryIn(DocEntryName, { u"待摊费用发生单录入", u"待摊费用摊销单录入" })) {
        ClientDataSet4->Close();
        ClientDataSet4->Open(QStringLiteral("select * from subject where") + DocSave::NameCondition(SplitString(subjects, QStringLiteral("|"))));
        for (int r = 0; r < ClientDataSet4->RecordCount(); ++r)
            scopedSubjects->append(ClientDataSet4->Text(r, QStringLiteral("id")));
        const qint64 s = Qmcheck.Int(QStringLiteral("subjectid"));
        if (s != 0 && !scopedSubjects->contains(QString::number(s)))
            return RefuseAt(QStringLiteral("对不起，您的帐户权限范围不允许您保存此单据，请重新选择收付款帐户。"));
    }
    // For these entries the accounts on the lines are checked later as well. The allowed list is
    // filled here if the block above did not fill it.
    if (!subjects.isEmpty() && EntryIn(DocEntryName, { u"收款单录入", u"付款单录入", u"提现/存现/转帐单录入", u"待摊费用发生单录入" })) {
        if (scopedSubjects->isEmpty()) {
            ClientDataSet4->Close();
            ClientDataSet4->Open(QStringLiteral("select * from subject where") + DocSave::NameCondition(SplitString(subjects, QStringLiteral("|"))));
            for (int r = 0; r < ClientDataSet4->RecordCount(); ++r)
                scopedSubjects->append(ClientDataSet4->Text(r, QStringLiteral("id")));
        }
        *collectLines = true;
    }
    return true;
}

bool TFwcheck::SaveDocument()
{
    // 1. Own documents only.
    if (DocAction == kModify && DocRight(*ClientDataSet4, QStringLiteral("只能修改和删除自己录入的单据"), false) && Op() != kSuper
        && Qmcheck.Text(QStringLiteral("runner")) != Op())
        return RefuseAt(QStringLiteral("对不起，您只能修改自己录入的单据。"));
    // 2.-5.
    CustomerDisplay(QByteArray("\x0c", 1));
    // Without header editing or an active header buffer, the save fails without a message.
    if (!HeaderEditing || !Qmcheck.Active())
        return false;
    if (DocEntryName == QStringLiteral("加工检测单录入"))
        LinkedDocPending = 0;
    Panel1->setFocus();
    // 6. The operator's scope.
    QStringList scopedSubjects;
    bool collectLines = false;
    if (!ScopeChecks(&scopedSubjects, &collectLines))
        return false;
    // 7.-8.
    if (DocEntryName == QStringLiteral("零售单录入") && RetailAgentRequired == kTrue && Qmcheck.Int(QStringLiteral("agentid")) == 0)
        return RefuseAt(QStringLiteral("请录入本单的经手人。"));
    if (EntryIn(DocEntryName, { u"同价调拨单录入", u"变价调拨单录入" }) && TransferPartiesRequired == kTrue) {
        if (Qmcheck.Int(QStringLiteral("kgyid")) == 0)
            return RefuseAt(QStringLiteral("请录入本单的发货人。"));
        if (Qmcheck.Int(QStringLiteral("llyid")) == 0)
            return RefuseAt(QStringLiteral("请录入本单的收货人。"));
    }
    // A transfer moves goods from one store into another.
    if (EntryIn(DocEntryName, { u"同价调拨单录入", u"变价调拨单录入" }) && Qmcheck.Int(QStringLiteral("jhstoreid")) != 0
        && Qmcheck.Int(QStringLiteral("jhstoreid")) == Qmcheck.Int(QStringLiteral("chstoreid"))) {
        // Focus goes to the receiving-store control found by its field; if there is none, the
        // refusal is shown without moving focus.
        QWidget* receiving = nullptr;
        for (const WritesetRow& r : Qgetset)
            if (r.efname == QStringLiteral("name,jhstoreid,id"))
                receiving = ControlOfOrd(r.ord);
        return RefuseAt(QStringLiteral("收货仓库不能与发货仓库相同。"), receiving);
    }
    // 9. Required fields, dates and numbers.
    for (const WritesetRow& r : Qgetset) {
        // A chosen-record field is checked under its stored middle part: "name,jhstoreid,id"
        // checks jhstoreid.
        const QString stored = IsTriple(r) ? Triple(r.efname).at(1) : r.efname;
        if (r.require == kTrue && Qmcheck.Text(stored).isEmpty())
            return RefuseAt(QStringLiteral("请输入") + r.cfname, ControlOfOrd(r.ord));
        if (r.xzname == QStringLiteral("日期选择")) {
            const QString refusal = DocSave::DateFieldRefusal(r.efname, Qmcheck.Text(r.efname));
            if (!refusal.isEmpty())
                return RefuseAt(refusal, ControlOfOrd(r.ord));
        }
        const QString notNumber = DocSave::HeaderNumberRefusal(r, Qmcheck);
        if (!notNumber.isEmpty())
            return RefuseAt(notNumber, ControlOfOrd(r.ord));
    }
    // 10.-11.
    const bool lowestDiscount = EntryIn(DocEntryName, { u"零售单录入", u"零售订单录入", u"销售订单录入", u"批发单录入" });
    // Any action other than add or modify passes the checks and returns true without storing
    // anything.
    if (DocAction != kAdd && DocAction != kModify)
        return true;
    // 12. The retail customer.
    QLineEdit* khnumber = NamedEdit(QStringLiteral("khnumber"));
    QLineEdit* khname = NamedEdit(QStringLiteral("khname"));
    QLineEdit* card = NamedEdit(QStringLiteral("hykh"));
    if (EntryIn(DocEntryName, { u"零售单录入", u"零售订单录入" })) {
        const qint64 customer = Qmcheck.Int(QStringLiteral("customerid"));
        if (customer == 0 && khname && !khname->text().isEmpty()) {
            const SameNameCustomer::Answer same = SameNameCustomer::Ask(*ClientDataSet4, khname->text());
            if (same.refused)
                return false;
            if (!same.picked.isEmpty()) {
                const QHash<QString, QString>& c = same.picked;
                Qmcheck.SetText(QStringLiteral("customerid"), c.value(QStringLiteral("id")));
                if (Qmcheck.Text(QStringLiteral("hykh")).isEmpty())
                    SetHeaderText(QStringLiteral("hykh"), c.value(QStringLiteral("hykh")));
                if (khnumber)
                    khnumber->setText(c.value(QStringLiteral("number")));
            }
        }
        const qint64 id = Qmcheck.Int(QStringLiteral("customerid"));
        // The customer number must be unique among other customers. A new customer has id 0, so
        // every existing customer counts.
        if ((id > 0 || !AutoCustomerNumber) && khnumber) {
            ClientDataSet4->Close();
            ClientDataSet4->Open(QStringLiteral("select number from customer where number=") + SqlQuote(khnumber->text()) + QStringLiteral(" and id<>")
                + QString::number(id));
            if (!ClientDataSet4->IsEmpty()) {
                ShowMessage(QStringLiteral("已存在编号为【") + khnumber->text() + QStringLiteral("】的客户，请重新输入客户编号。"), kConfirmCaption);
                return false;
            }
        }
        if (card && !card->text().isEmpty()) {
            ClientDataSet4->Close();
            ClientDataSet4->Open(QStringLiteral("select hykh,number,name from customer where hykh=") + SqlQuote(card->text())
                + QStringLiteral(" and id<>") + QString::number(id));
            // The card's holder is named, so that the clerk can tell a
            // card typed wrong from a customer entered twice.
            if (!ClientDataSet4->IsEmpty())
                return RefuseAt(QStringLiteral("已存在会员卡号为【") + card->text() + QStringLiteral("】的客户：") + ClientDataSet4->Text(0, QStringLiteral("name"))
                        + QStringLiteral("（编号") + ClientDataSet4->Text(0, QStringLiteral("number")) + QStringLiteral("）。"),
                    card);
        }
        const QString cls = Qmcheck.Text(QStringLiteral("khlb"));
        // The class text must start with this path.
        if (!cls.isEmpty() && !cls.startsWith(QStringLiteral("/零售客户")))
            return RefuseAt(QStringLiteral("类别必需包含[/零售客户]"));
        const struct {
            const char* given;
            const char* needed;
            const char16_t* text;
        } eyes[] = { { "abc76", "abc78", u"请录入左眼的轴向。" }, { "abc77", "abc79", u"请录入右眼的轴向。" },
            { "abc142", "abc144", u"请录入右眼的基底。" }, { "abc143", "abc145", u"请录入左眼的基底。" } };
        // Each pair needs its second field whenever the first is filled in.
        for (const auto& e : eyes)
            if (!Qmcheck.Text(QLatin1String(e.given)).isEmpty() && Qmcheck.Text(QLatin1String(e.needed)).isEmpty())
                return RefuseAt(QString::fromUtf16(e.text));
    }

    // 13. Header preparation; from here a failure is the save's failure.
    const DocSave::RecordBuffer kept = Qmcheck;
    auto fail = [&](const QString& text) {
        Qmcheck = kept;
        ShowMessage(text);
        return false;
    };
    try {
        // A new document is given its id and type and starts unaudited and not reversed.
        if (DocAction == kAdd) {
            Qmcheck.SetText(QStringLiteral("id"), QString::number(DocId));
            Qmcheck.SetText(QStringLiteral("djtype"), DocLines::DocTypeOf(DocEntryName));
            Qmcheck.SetText(QStringLiteral("ifcheck"), kFalse);
            Qmcheck.SetText(QStringLiteral("ifrollback"), kFalse);
        }
        const QLabel* hjmoney = TotalLabel(QStringLiteral("hjmoney"));
        if (hjmoney) {
            bool shown = false;
            for (const WritesetRow& r : Qgetset)
                shown = shown || r.efname.compare(QStringLiteral("cjmoney"), Qt::CaseInsensitive) == 0;
            // cjmoney takes the total amount when it is empty or when no header field shows it.
            if (Qmcheck.Text(QStringLiteral("cjmoney")).isEmpty() || !shown)
                Qmcheck.SetText(QStringLiteral("cjmoney"), hjmoney->text());
        }
        // With skmoney 100 and zbmoney 20, sfmoney becomes 80. A zero skmoney leaves sfmoney as
        // typed.
        if (Qmcheck.Number(QStringLiteral("skmoney")) != 0)
            Qmcheck.SetText(QStringLiteral("sfmoney"), NumText(Qmcheck.Number(QStringLiteral("skmoney")) - Qmcheck.Number(QStringLiteral("zbmoney"))));
        // 14. Voucher balance.
        if (DocEntryName.contains(QStringLiteral("会计凭证"))) {
            const QLabel* d = TotalLabel(QStringLiteral("jfhj"));
            const QLabel* c = TotalLabel(QStringLiteral("dfhj"));
            // The debit and credit totals are compared as label texts; a missing label counts as
            // empty.
            if ((d ? d->text() : QString()) != (c ? c->text() : QString()))
                return RefuseAt(QStringLiteral("借方合计与贷方合计不等，请检查。"));
        }
        // 15. Lines.
        QTableWidget* grid = Grid();
        QStringList rows;
        QStringList lineSubjects;
        // Without a detail table, the catalogue of detailcheck is used.
        const QList<DatabasesetRow> lineFields = FormMetadata::Catalogue(::data->Dbsetdata, DetailTable.isEmpty() ? QStringLiteral("detailcheck") : DetailTable);
        const bool dismantle = DocEntryName == QStringLiteral("拆装/生产单录入");
        if (grid) {
            DocSave::LinesInput in;
            in.entryName = DocEntryName;
            in.detailRows = Qgetset1;
            in.roles = Roles;
            in.lineFields = lineFields;
            in.checkLowestDiscount = lowestDiscount;
            in.orderLineBalances = OrderLineBalances;
            in.sptype = dismantle ? QStringLiteral("原材料") : QString();
            const DocSave::LinesResult lines = DocSave::ComposeLines(TableGrid(grid), in);
            if (lines.conversionError)
                return fail(kFailed);
            if (!lines.ok) {
                Qmcheck = kept;
                // Refusal rows are 1-based. With no column given, focus goes to at least column 2:
                // row 3 with the current column 1 selects cell (2, 2).
                if (lines.refusal.row > 0)
                    grid->setCurrentCell(lines.refusal.row - 1, lines.refusal.col > 0 ? lines.refusal.col : std::max(grid->currentColumn(), 2));
                grid->setFocus();
                return RollbackRefusal(lines.refusal.text);
            }
            rows = lines.rows;
            lineSubjects = lines.lineSubjects;
        }
        // 16. Accounts of the lines.
        if (collectLines) {
            // Every nonzero account on a line must be among the operator's allowed subjects.
            for (const QString& s : lineSubjects)
                if (TextNumber(s) != 0 && !scopedSubjects.contains(QString::number(qint64(TextNumber(s)))))
                    return RefuseAt(QStringLiteral("对不起，您的帐户权限范围不允许您保存此单据，请重新选择收付款帐户。"));
        }
        // 17. Products of a dismantling document.
        if (QTableWidget* products = dismantle ? Grid(true) : nullptr) {
            DocSave::LinesInput in;
            in.entryName = DocEntryName;
            in.detailRows = Qgetset1;
            in.roles = Roles;
            in.lineFields = lineFields;
            in.sptype = QStringLiteral("成品");
            in.productGrid = true;
            const DocSave::LinesResult lines = DocSave::ComposeLines(TableGrid(products), in);
            if (lines.conversionError)
                return fail(kFailed);
            if (!lines.ok) {
                Qmcheck = kept;
                products->setCurrentCell(lines.refusal.row - 1, lines.refusal.col);
                products->setFocus();
                return RollbackRefusal(lines.refusal.text);
            }
            rows += lines.rows;
        }
        // 18. Header completion.
        QString bad;
        // A number the header cannot normalise fails the save and restores the header.
        if (!DocSave::NormaliseNumbers(Qmcheck, false, &bad))
            return fail(kFailed);
        // A description is built only when the header has none.
        if (Qmcheck.Text(QStringLiteral("description")).isEmpty()) {
            auto controlText = [this](const QString& efname) -> QString {
                for (const WritesetRow& r : Qgetset)
                    if (r.efname == efname)
                        if (auto* e = qobject_cast<QLineEdit*>(ControlOfOrd(r.ord)))
                            return e->text();
                return QString();
            };
            DocSave::DescriptionParts p;
            p.C = controlText(QStringLiteral("name,customerid,id"));
            p.A = controlText(QStringLiteral("name,agentid,id"));
            p.S1 = controlText(QStringLiteral("name,chstoreid,id"));
            p.S2 = controlText(QStringLiteral("name,jhstoreid,id"));
            p.K = controlText(QStringLiteral("name,subjectid,id"));
            p.R = controlText(QStringLiteral("number,pjdid,id"));
            if (grid) {
                if (const WritesetRow* g = DocLines::RowOfField(Qgetset1, QStringLiteral("name,goodsid,id")))
                    p.G = CellText(grid, g->ord + 1, 1);
                if (const WritesetRow* s = DocLines::RowOfField(Qgetset1, QStringLiteral("name,subjectid,id")))
                    p.G = CellText(grid, s->ord + 1, 1);
            }
            if (const QLabel* l = TotalLabel(QStringLiteral("hjnumber")))
                p.N = l->text();
            if (const QLabel* l = TotalLabel(QStringLiteral("hjmoney")))
                p.M = l->text();
            Qmcheck.SetText(QStringLiteral("description"), DocSave::BuildDocumentDescription(DocEntryName, p));
        }
        // The runner becomes the saving operator, after the own-documents check above has read the
        // previous runner.
        Qmcheck.SetText(QStringLiteral("runner"), Op());
        // 19. The header text.
        QString data1 = DocSave::RecordTextOf(Qmcheck);
        if (khnumber)
            data1 += RecordText::ItemSep + RecordText::Join({ { QStringLiteral("khnumber"), khnumber->text() } });
        if (khname)
            data1 += RecordText::ItemSep + RecordText::Join({ { QStringLiteral("khname"), khname->text() } });
        // The card moves of the window become the document's in the save.
        if (const QString mark = CardMarkItem(); !mark.isEmpty())
            data1 += RecordText::ItemSep + mark;
        // What the window loaded: the server refuses a save over a draft
        // changed since, and gives the customer only what was typed here.
        data1 += LoadedDraft::Items(*this);
        // 20. The server stores it (and audits it in the same call when
        // the window's audit asked for that).
        QString reply;
        // Both calls take the same arguments; the combined call adds the audit's type and answer.
        const QStringList save { DocEntryName, DocAction, QString::number(DocId), data1, rows.join(DetailRowsText::RowSep),
            BoolText(AutoDocNumber), BoolText(AutoCustomerNumber) };
        try {
            if (m_auditInSave) {
                // sent is set before the call, so the caller knows the request went out even if
                // the reply is a refusal.
                m_auditInSave->sent = true;
                reply = CounterCall(QStringLiteral("writeshcheck"), save + QStringList { m_auditInSave->type, m_auditInSave->answer });
            } else {
                reply = CounterCall(QStringLiteral("writecheckinfo"), save);
            }
        } catch (const LinkError&) {
            Qmcheck = kept;
            if (m_auditInSave)
                SaveAuditLinkLost();
            else
                SaveLinkLost();
            throw; // the link message, and the program ends
        }
        bool ok = false;
        qint64 id = 0;
        if (m_auditInSave) {
            // Refused or asked as a whole: nothing was stored, the window
            // stays as it was and the audit's caller words the reply.
            if (!SavedAndPostedText::Read(reply, &id, &m_auditInSave->reply)) {
                Qmcheck = kept;
                m_auditInSave->reply = reply == kFalse || reply.isEmpty() ? kFailed : reply;
                return false;
            }
            ok = true;
        } else {
            // A plain save replies with the new id as a number.
            id = reply.toLongLong(&ok);
        }
        // A refusal the server words itself (an amount or quantity beyond
        // what the books hold) is shown as it stands.
        if (reply == kFalse || !ok || id <= 0)
            return fail(!ok && !reply.isEmpty() && reply != kFalse ? reply : kFailed);
        // The prepared header stays: printing and the derived documents read
        // its runner, amounts and description after the save.
        if (Fwcheck)
            Fwcheck->DocId = id;
        else
            DocId = id;
        CardMovesSaved();
        // The draft as this save left it is what the window holds now.
        LoadedDraft::ReadLineIds(*this, id);
        LoadedDraft::BaselineFromHeader(*this);
        return true;
    } catch (const LinkError&) {
        Qmcheck = kept;
        throw; // the link message, and the program ends
    } catch (const std::exception&) {
        // A reply that is not a number, a failed read: the save failed.
        return fail(kFailed);
    }
}
