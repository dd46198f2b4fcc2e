// The steps the actions of the document browser share.
#include "Ucheckinfo.h"

#include "pickers/pickerlinks.h"
#include "postingreply.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/openers.h"
#include "shell/rights.h"
#include "sqltext.h"

// Retail and wholesale documents share the sales rights: ("批发单", "录入权限") gives "销售单录入权限".
QString DocRightName(const QString& type, const QString& suffix)
{
    if (type == QStringLiteral("零售单") || type == QStringLiteral("批发单"))
        return QStringLiteral("销售单") + suffix;
    return type + suffix;
}

// Gives the named field of the first record, or empty when there is none. It reuses
// ClientDataSet2, so whatever that dataset held before is replaced.
QString TFcheckinfo::LookUp(const QString& sql, const QString& field)
{
    ClientDataSet2.Open(sql);
    return ClientDataSet2.IsEmpty() ? QString() : ClientDataSet2.Text(0, field);
}

void TFcheckinfo::RefreshKeepRow()
{
    // The row is read before FormShow reloads, and set again only if 1 ≤ row < RowCount.
    const int row = StringGrid1->Row();
    FormShow();
    if (row >= 1 && row < StringGrid1->GridModel()->Matrix().RowCount())
        StringGrid1->SetRow(row);
}

// Removes the row in place without a reload. Each later row moves up one and gets its new number,
// until a row with an empty key is reached; the row above that one is cleared. For example, with
// rows 1–3 filled and row 2 current, row 3 moves to 2 as number 2, then row 4 is empty, so row 3
// is cleared. The last grid row is always cleared.
void TFcheckinfo::RemoveCurrentRow()
{
    StringGridModel* model = StringGrid1->GridModel();
    StringMatrix& m = model->Matrix();
    const int current = StringGrid1->Row();
    if (current < 1)
        return;
    const int rowNumberCol = m.FixedCols - 1;
    for (int r = current; r <= m.RowCount() - 2; ++r) {
        if (m.Cell(0, r + 1).isEmpty()) {
            m.ClearRow(r);
            break;
        }
        m.CopyRow(r + 1, r);
        m.SetCell(rowNumberCol, r, QString::number(r));
    }
    m.ClearRow(m.RowCount() - 1);
    model->CellsChanged();
}

bool TFcheckinfo::CheckSellScope(const QString& entry)
{
    // The super user passes every check; so does any entry other than retail or wholesale.
    if (PickerOperatorName() == kSuperUser)
        return true;
    if (entry != QStringLiteral("零售单录入") && entry != QStringLiteral("批发单录入"))
        return true;
    const QString sell = LookUp(QStringLiteral("select * from userinfo where name=") + SqlQuote(PickerOperatorName()), QStringLiteral("sell"));
    // A sell value of "零售" refuses wholesale, "批发" refuses retail, and any other value allows
    // both.
    if (sell == QStringLiteral("零售") && entry == QStringLiteral("批发单录入")) {
        ShowMessage(QStringLiteral("对不起，您没有批发的权限。"));
        return false;
    }
    if (sell == QStringLiteral("批发") && entry == QStringLiteral("零售单录入")) {
        ShowMessage(QStringLiteral("对不起，您没有零售的权限。"));
        return false;
    }
    return true;
}

bool TFcheckinfo::CheckOwnDocument(const QString& restriction, const QString& refusal)
{
    // Only an operator who holds the restriction right, and is not the super user, is limited to
    // documents whose runner is that operator.
    if (!PickerCheckRight(restriction, false) || PickerOperatorName() == kSuperUser)
        return true;
    const QString runner = LookUp(QStringLiteral("select runner from maincheck where id=") + SqlNumber(CurrentDocId().toDouble()),
                                  QStringLiteral("runner"));
    if (runner != PickerOperatorName()) {
        ShowMessage(refusal);
        return false;
    }
    return true;
}

// The fields go both ways: the window reads the entry, action and numeric id, and writes back
// DocSaved and LinkedDocPending. A window that does not open gives false, and linked is left as it
// was.
bool TFcheckinfo::OpenDocument(const QString& entry, const QString& action, const QString& id, qint64* linked)
{
    WindowFields fields { { QStringLiteral("DocEntryName"), entry },
                          { QStringLiteral("DocAction"), action },
                          { QStringLiteral("DocId"), QString::number(id.toLongLong()) } };
    if (!OpenWindow(QStringLiteral("TFwcheck"), fields))
        return false;
    // An absent or non-numeric LinkedDocPending gives 0.
    if (linked)
        *linked = fields.value(QStringLiteral("LinkedDocPending")).toLongLong();
    return fields.value(QStringLiteral("DocSaved")) == QLatin1String("true");
}

void TFcheckinfo::DeleteListed(const QString& question, const QString& id)
{
    if (!AskYesNo(question))
        return;
    const QString reply = ::data->Call(QStringLiteral("writecheckinfo"),
                                       { QString(), QStringLiteral("删除"), QString::number(id.toLongLong()), QString(), QString(), QString(), QString() });
    QString notes;
    // Only a posted reply, or the missing-document reply, removes the row locally without a
    // reload; the reply's notes are kept for later.
    if (!PostingReplyText::IsPosted(reply, &notes) && reply != PostingReplyText::MissingDocument) {
        // Audited or executed meanwhile, or a card it topped up has spent the
        // money: the list shows what is there now.
        ShowMessage(reply == QLatin1String("false") ? QStringLiteral("操作失败。") : reply);
        RefreshKeepRow();
        return;
    }
    RemoveCurrentRow();
    // What the draft had spent from or put on a card went back with it.
    if (!notes.isEmpty())
        ShowMessage(notes);
}
