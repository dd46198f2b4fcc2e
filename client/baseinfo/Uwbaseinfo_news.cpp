// The record editor as a message reader (上一条, 下一条, 回复; every message
// shown is reported read) and the one-record print of the kinds that print.
#include "Uwbaseinfo.h"

#include "baseinfologic.h"
#include "entry/formbinding.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/openers.h"
#include "shell/rights.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>

using DocLines::NumText;
using DocLines::ReadNumber;

namespace {

// The first message of the select that is addressed to the operator; 0
// when there is none.
qint64 FirstForOperator(ClientDataSet& ds, const QString& sql)
{
    // Scans in the order the SQL gives and stops at the first row whose jsr AddressedTo accepts
    // for the operator. The ORDER BY of the caller decides which message counts as first.
    ds.Close();
    ds.Open(sql);
    qint64 found = 0;
    for (int i = 0; i < ds.RecordCount() && found == 0; ++i)
        if (BaseInfo::AddressedTo(ds.Text(i, QStringLiteral("jsr")), FormBinding::Op()))
            found = ds.Text(i, QStringLiteral("id")).toLongLong();
    ds.Close();
    return found;
}

} // namespace

// Relabels the four buttons, enables the first three, and reports the current RecordId to
// updatenewsid.
void TFwbaseinfo::SetUpMessageView()
{
    m_messageView = true;
    SpeedButton1->setText(QStringLiteral("上一条(&U)"));
    SpeedButton2->setText(QStringLiteral("下一条(&D)"));
    SpeedButton3->setText(QStringLiteral("回复(&H)"));
    SpeedButton4->setText(QStringLiteral("退出(&Q)"));
    for (QPushButton* b : { SpeedButton1, SpeedButton2, SpeedButton3 })
        b->setEnabled(true);
    ::data->Call(QStringLiteral("updatenewsid"), { QString::number(RecordId) });
}

void TFwbaseinfo::ShowMessageOf(qint64 id)
{
    RecordId = id;
    Rebuild();
}

void TFwbaseinfo::PreviousMessage()
{
    SpeedButton2->setEnabled(true);
    // Looks back from the current id over ids above 0, nearest first.
    const qint64 found = FirstForOperator(*ClientDataSet1, QStringLiteral("select id, jsr from news where id<") + QString::number(RecordId)
                                                               + QStringLiteral(" and id>0 order by id desc"));
    if (found != 0)
        ShowMessageOf(found);
    // Nothing before it for the operator: the first of his messages.
    if (found <= 1)
        SpeedButton1->setEnabled(false);
}

void TFwbaseinfo::NextMessage()
{
    SpeedButton1->setEnabled(true);
    ClientDataSet1->Close();
    // The newest message id comes from systemset. When that row is missing it is 0, and the range
    // id<=0 then finds nothing after a positive id.
    ClientDataSet1->Open(QStringLiteral("select f_value from systemset where mkey='标识' and name='news'"));
    const qint64 newest = ClientDataSet1->IsEmpty() ? 0 : ClientDataSet1->Text(0, QStringLiteral("f_value")).toLongLong();
    ClientDataSet1->Close();
    const qint64 found = FirstForOperator(*ClientDataSet1, QStringLiteral("select id, jsr from news where id>") + QString::number(RecordId)
                                                               + QStringLiteral(" and id<=") + QString::number(newest) + QStringLiteral(" order by id"));
    if (found != 0)
        ShowMessageOf(found);
    // With newest 40, finding 40 disables the button, since nothing can follow it; finding nothing
    // disables it too.
    if (found == 0 || found >= newest)
        SpeedButton2->setEnabled(false);
}

void TFwbaseinfo::ReplyMessage()
{
    if (m_fieldAreaEmpty)
        return;
    if (!CheckRightOn(*ClientDataSet3, FormBinding::Op(), QStringLiteral("消息发布权限"), true))
        return;
    // The reply opens a new 消息录入 window in add mode, with the message's sender fsr as
    // CustomerContext.
    WindowFields fields { { QStringLiteral("EntryKind"), QStringLiteral("消息录入") },
                          { QStringLiteral("EntryAction"), QStringLiteral("添加") },
                          { QStringLiteral("CustomerContext"), Qbaseinfo.Text(QStringLiteral("fsr")) } };
    OpenWindow(QStringLiteral("TFwbaseinfo"), fields);
}

void TFwbaseinfo::PrintRecord()
{
    if (m_fieldAreaEmpty)
        return;
    const QString layout = BaseInfo::RecordPrintName(EntryKind);
    QList<BaseInfo::PrintField> fields;
    QStringList figures; // the fields of number columns (prices, balances)
    // Each row that has a control becomes one print field. Rows whose single buffer field holds a
    // float or an integer are also listed by caption as figures.
    for (const WritesetRow& r : Qgetset) {
        QWidget* w = ControlOfOrd(r.ord);
        if (!w)
            continue;
        BaseInfo::PrintField f;
        f.ord = r.ord;
        f.cfname = r.cfname;
        if (!r.efname.contains(QLatin1Char(',')) && (Qbaseinfo.IsFloat(r.efname) || Qbaseinfo.IsInteger(r.efname)))
            figures << r.cfname;
        if (auto* e = qobject_cast<QLineEdit*>(w))
            f.content = e->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            f.content = c->currentText();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            f.content = m->toPlainText();
            f.memo = true;
        } else if (qobject_cast<QLabel*>(w))
            f.picture = true;
        fields.append(f);
    }
    QSqlDatabase db = ::data->Dbsetdata;
    const QList<PrintsetRow> section = FormMetadata::Printset(db, layout, QStringLiteral("上部"));
    const BaseInfo::RecordPrintRows updated = BaseInfo::UpdateRecordPrintRows(layout, section, fields);
    // The section is written back whole: the rows the print owns changed,
    // the rest as the user left them.
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("delete from printset where pname=? and setname='上部'"));
    q.addBindValue(layout);
    bool ok = q.exec();
    for (const PrintsetRow& r : updated.rows) {
        if (!ok)
            break;
        q.prepare(QStringLiteral("insert into printset (pname, setname, ord, cfname, efname, ptype, content, lft, tp, width, height, ifp, "
                                 "fontname, fontsize, fontstyle, pagesize, way, idstring) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (const QVariant& v : QVariantList { r.pname, r.setname, r.ord, r.cfname, r.efname, r.ptype, r.content, r.lft, r.tp, r.width,
                                                r.height, r.ifp, r.fontname, r.fontsize, r.fontstyle, r.pagesize, r.way, r.idstring })
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok) {
        db.rollback();
        ShowMessage(QStringLiteral("操作失败。"));
        return;
    }
    db.commit();
    // The memo lines are passed joined by newlines only when the updated rows contain a memo;
    // otherwise PrintMemo is empty.
    WindowFields print { { QStringLiteral("PrintName"), layout },
                         { QStringLiteral("PrintTable"), QString() },
                         { QStringLiteral("PrintMemo"), updated.hasMemo ? updated.memoLines.join(QLatin1Char('\n')) : QString() },
                         { QStringLiteral("FigureItems"), figures.join(QLatin1Char('\n')) } };
    OpenWindow(QStringLiteral("TFprintset"), print);
}
