// The choosers of the header fields: the record picker, the category tree,
// the date, and in 查看 the record or document a field links to.
#include "Uwcheck.h"

#include "formbinding.h"
#include "pickers/choosesql.h"
#include "pickers/pickerlinks.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/openers.h"
#include "sqltext.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>

using FormBinding::EntryIn;
using FormBinding::Triple;

namespace {

const char* const kTag = "tag";
const QString kTrue = QStringLiteral("true");

// Lists the four sale entry windows. After a pick, only these windows send a customer chooser's
// pick down the customer path, which covers the limit warning and the discount.
bool SaleWindow(const QString& entry) { return EntryIn(entry, { u"零售单录入", u"零售订单录入", u"批发单录入", u"销售订单录入" }); }

} // namespace

// Outside 查看 the button acts as the field's chooser. In 查看 it opens what the field's key points
// at, and only when the field shows text and the key column holds a value.
void TFwcheck::OpenFieldLink(QWidget* button)
{
    if (!button || !button->property(kTag).isValid())
        return;
    const int ord = button->property(kTag).toInt();
    if (DocAction != QStringLiteral("查看")) {
        SelectHeaderField(ord, button);
        return;
    }
    const WritesetRow* row = HeaderRowOfOrd(ord);
    if (!row || FormBinding::ControlText(ControlOfOrd(ord)).isEmpty())
        return;
    // The parts are display column, key column and source column, as in the record picker below. A
    // field without a key column has nothing to open.
    const QStringList parts = Triple(row->efname);
    if (parts.size() < 2)
        return;
    const QString key = Qmcheck.Text(parts.at(1));
    if (key.isEmpty())
        return;
    // Text that toLongLong cannot read becomes "0", so the opened window gets id 0.
    const QString id = QString::number(key.toLongLong());
    if (DocHeader::IsCustomerChooserName(row->xzname)) {
        // ClientDataSet4 is opened only long enough to read the customer's class, and is closed
        // again before any window opens.
        ClientDataSet4->Close();
        ClientDataSet4->Open(QStringLiteral("select * from customer where id=") + id);
        const QString cls = ClientDataSet4->IsEmpty() ? QString() : ClientDataSet4->Text(0, QStringLiteral("class"));
        ClientDataSet4->Close();
        // A customer of none of the three kinds has no record window.
        const QString kind = CustomerKindOfClass(cls, false);
        if (!kind.isEmpty())
            OpenRecordEditor(kind + QStringLiteral("录入"), QStringLiteral("查看"), id, QString());
    } else if (row->xzname == QStringLiteral("员工选择")) {
        OpenRecordEditor(QStringLiteral("员工录入"), QStringLiteral("查看"), id, QString());
    } else if (row->xzname == QStringLiteral("应收单据选择")) {
        OpenDocumentWindow(QStringLiteral("批发单录入"), QStringLiteral("查看"), id);
    } else if (row->xzname == QStringLiteral("配镜单据选择")) {
        // A spectacle document is opened by the header's pjdid, not by the field's own key.
        OpenDocumentWindow(QStringLiteral("零售单录入"), QStringLiteral("查看"), QString::number(Qmcheck.Int(QStringLiteral("pjdid"))));
    }
}

// The checks run in a fixed order: read-only, category tree, date, data-aware chooser,
// hand-filled, typed customer number, record picker. The sender may be the tool button, the date
// picker or the editor itself on Enter.
void TFwcheck::SelectHeaderField(int ord, QWidget* sender)
{
    const WritesetRow* found = HeaderRowOfOrd(ord);
    if (!found)
        return;
    const WritesetRow row = *found; // the rows may be reread by a rebuild
    QWidget* editor = ControlOfOrd(ord);
    // A tool button means the clerk asked to choose, so even a filled field opens its picker.
    // Enter in a filled field only moves focus on.
    const bool byButton = qobject_cast<QToolButton*>(sender) != nullptr;
    const QString xz = row.xzname;

    // Read-only fields walk on; the customer category still opens.
    if (row.readonly == kTrue && xz != QStringLiteral("日期选择") && xz != QStringLiteral("零售客户类别")) {
        FocusMovesOn();
        return;
    }
    // A category from the tree.
    if (xz.contains(QStringLiteral("类别"))) {
        // TFcchoose reads TreeKind from fields and writes back Picked and ChosenPath, which are
        // read below once the window closes.
        WindowFields fields { { QStringLiteral("TreeKind"), xz } };
        const bool opened = OpenWindow(QStringLiteral("TFcchoose"), fields);
        if (editor)
            editor->setFocus();
        if (opened && fields.value(QStringLiteral("Picked")) == kTrue) {
            const QString path = fields.value(QStringLiteral("ChosenPath"));
            if (auto* e = qobject_cast<QLineEdit*>(editor))
                e->setText(path);
            // A data-aware field also stores the path in the header data. A plain edit only shows
            // it.
            if (row.wobject == QStringLiteral("dbedit"))
                SetHeaderText(row.efname, path);
        }
        FocusMovesOn();
        return;
    }
    // A date from the picker beside the field.
    if (xz == QStringLiteral("日期选择")) {
        // Only a QDateEdit sender carries a date; Enter in the text editor of a date field does
        // nothing here. A field the header data lacks gets focus back instead of a value.
        if (auto* picker = qobject_cast<QDateEdit*>(sender)) {
            const QString text = picker->date().toString(QStringLiteral("yyyy-MM-dd"));
            if (auto* e = qobject_cast<QLineEdit*>(editor))
                e->setText(text);
            if (Qmcheck.Has(row.efname))
                Qmcheck.SetText(row.efname, text);
            else if (editor)
                editor->setFocus();
        }
        return;
    }
    // A data-aware chooser: the button always opens, Enter in a filled
    // field walks on.
    if (row.wobject == QStringLiteral("dbedit") && row.wkind == QStringLiteral("选择")) {
        if (!FormBinding::ControlText(editor).isEmpty() && !byButton) {
            FocusMovesOn();
            return;
        }
        PickRequest req;
        req.extraCondition = row.xzparam;
        req.mode = xz;
        const PickResult res = PickRecord(req);
        // Only a one-part efname is written, taking the picked column named like the field's table
        // in lower case. A picker closed without a row still moves focus on.
        if (res.picked && !res.rows.isEmpty() && Triple(row.efname).size() == 1) {
            SetHeaderText(row.efname, res.rows.first().value(row.etname.toLower()));
            if (editor)
                editor->setFocus();
        }
        FocusMovesOn();
        return;
    }
    // A hand-filled field walks on; an 11-character phone is the mobile too.
    if (row.wobject != QStringLiteral("edit") && row.wkind == QStringLiteral("手填")) {
        FocusMovesOn();
        // Example: khdh "13800000000" has 11 characters and khsj is empty, so khsj takes the same
        // text. A khsj already filled is kept.
        if (row.efname == QStringLiteral("khdh") && Qmcheck.Text(QStringLiteral("khdh")).size() == 11
            && Qmcheck.Text(QStringLiteral("khsj")).isEmpty())
            SetHeaderText(QStringLiteral("khsj"), Qmcheck.Text(QStringLiteral("khdh")));
        return;
    }
    // From here on only plain edits are handled; any other widget kind ends the call without
    // moving focus.
    if (row.wobject != QStringLiteral("edit"))
        return;

    const QString typed = byButton ? QString() : FormBinding::ControlText(sender);
    // A typed customer number.
    if ((row.cfname == QStringLiteral("客户编号") || row.cfname == QStringLiteral("客商编号")) && !typed.isEmpty()) {
        LoadDiscountConfiguration();
        QString sql = QStringLiteral("select * from customer where number=") + SqlQuote(typed);
        const QString scope = CustomerScope();
        if (!scope.isEmpty())
            sql += QStringLiteral(" and (") + scope + QStringLiteral(")");
        ClientDataSet5->Close();
        ClientDataSet5->Open(sql);
        if (ClientDataSet5->RecordCount() == 1) {
            CustomerLookupPath(CustomerPath::TypedNumber, DocHeader::RowTexts(ClientDataSet5->Rows(), 0), &row, editor);
            FocusMovesOn();
            return;
        }
    }

    // The record picker.
    const QStringList parts = Triple(row.efname);
    const QString display = parts.value(0), keyColumn = parts.value(1), source = parts.value(2);
    const QString shown = FormBinding::ControlText(editor);
    const QString key = Qmcheck.Text(keyColumn);
    // A stored key other than "0" together with shown text means a choice already stands. Enter
    // then walks on and the picker stays shut.
    if (!key.isEmpty() && key != QStringLiteral("0") && !shown.isEmpty() && !byButton) {
        FocusMovesOn();
        return;
    }
    PickRequest req;
    if (!row.xzparam.isEmpty())
        req.extraCondition = row.xzparam;
    // Only text the clerk typed filters the list: a field that still shows a chosen
    // or proposed record (its key stands; typing clears it) offers every record.
    // A retail sale's customer keeps its key while typed over, so its text filters.
    const bool keptWhileTyped = keyColumn.compare(QStringLiteral("customerid"), Qt::CaseInsensitive) == 0
        && EntryIn(DocEntryName, { u"零售单录入", u"零售订单录入" });
    const bool chosen = !keptWhileTyped && !key.isEmpty() && key != QStringLiteral("0");
    const QString filter = chosen ? QString() : DocHeader::TypedPickerFilter(xz, display, shown);
    if (!filter.isEmpty())
        req.extraCondition = filter;
    req.mode = xz;
    // A retail sale whose parameters were applied asks the picker for notedit mode.
    if (DocEntryName == QStringLiteral("零售单录入") && DocParamsApplied == QStringLiteral("ok"))
        req.chooseParam = QStringLiteral("notedit");
    // Receivable and payable document pickers list one customer's documents. With customerid 0 the
    // clerk is told to choose the unit first, and no picker opens.
    if (xz == QStringLiteral("应收单据选择") || xz == QStringLiteral("应付单据选择")) {
        const qint64 customer = Qmcheck.Int(QStringLiteral("customerid"));
        if (customer == 0) {
            ShowMessage(xz == QStringLiteral("应收单据选择") ? QStringLiteral("请先选择付款单位。") : QStringLiteral("请先选择收款单位。"));
            return;
        }
        req.chooseParam = QString::number(customer);
    }
    const PickResult res = PickRecord(req);
    if (!res.picked || res.rows.isEmpty())
        return;
    const QHash<QString, QString>& picked = res.rows.first();
    // An efname containing jsrid marks the introducer field. It takes the introducer path even
    // outside sale windows.
    const bool introducer = row.efname.contains(QStringLiteral("jsrid"));
    if (introducer)
        CustomerLookupPath(CustomerPath::PickedIntroducer, picked, &row, editor);
    else if (SaleWindow(DocEntryName) && DocHeader::IsCustomerChooserName(xz))
        CustomerLookupPath(CustomerPath::PickedCustomer, picked, &row, editor);
    // Copies the processor, inspector and prescription columns of the picked spectacle document
    // into the inspection's header. Copying stops at the first field the header lacks, and later
    // fields in the list are not copied either.
    if (DocEntryName == QStringLiteral("加工检测单录入") && xz == QStringLiteral("配镜单据选择")) {
        QStringList taken { QStringLiteral("jgsid"), QStringLiteral("jyyid") };
        for (int n : { 74, 75, 76, 77, 78, 79, 82, 83, 84, 85 })
            taken << QStringLiteral("ABC%1").arg(n);
        taken << QStringLiteral("radd") << QStringLiteral("ztj");
        for (int n = 142; n <= 145; ++n)
            taken << QStringLiteral("ABC%1").arg(n);
        for (const QString& f : taken) {
            if (!Qmcheck.Has(f))
                break;
            Qmcheck.SetText(f, picked.value(f.toLower()));
        }
    }
    // The tree node of the pick is where the next pick of the field opens.
    if (!res.extraCondition.isEmpty())
        RememberPickerNode(QStringLiteral("主表字段"), row.ord, res.extraCondition);
    // role keeps a customer pick from overwriting the introducer's editors, and the other way
    // round, in the loop below.
    QString role;
    if (EntryIn(DocEntryName, { u"零售单录入", u"零售订单录入" })) {
        if (row.efname.contains(QStringLiteral("customerid")))
            role = QStringLiteral("客户");
        if (introducer)
            role = QStringLiteral("介绍人");
    }
    // The key column takes the picked row's source column, and the editor shows its display
    // column, both looked up in lower case.
    Qmcheck.SetText(keyColumn, picked.value(source.toLower()));
    if (auto* e = qobject_cast<QLineEdit*>(editor))
        e->setText(picked.value(display.toLower()));
    // The other editors over the same table follow the pick; two stores or
    // two employees of one document, and a customer and his introducer, are
    // kept apart.
    const QString table = row.etname.toLower();
    // Store and employee tables are left out, so a pick never fills a second store or employee
    // field of the same document.
    if (table != QStringLiteral("store") && table != QStringLiteral("employee")) {
        for (const WritesetRow& r : Qgetset) {
            if (r.ord == row.ord || r.etname.toLower() != table || r.wobject != QStringLiteral("edit"))
                continue;
            if ((role == QStringLiteral("客户") && r.efname.contains(QStringLiteral("jsrid")))
                || (role == QStringLiteral("介绍人") && r.efname.contains(QStringLiteral("customerid"))))
                continue;
            if (auto* e = qobject_cast<QLineEdit*>(ControlOfOrd(r.ord)))
                e->setText(picked.value(Triple(r.efname).value(0).toLower()));
        }
    }
    RefreshBound();
    FocusMovesOn();
}

// Writes the condition to the writeset table and to the matching rows in memory, so the next pick
// in this window opens there without rereading. 主表字段 selects the header rows, and any other set
// name selects the line rows.
void TFwcheck::RememberPickerNode(const QString& setname, int ord, const QString& condition)
{
    QSqlQuery q(::data->Dbsetdata);
    q.prepare(QStringLiteral("update writeset set xzparam=? where wname=? and setname=? and ord=?"));
    q.addBindValue(condition);
    q.addBindValue(DocEntryName);
    q.addBindValue(setname);
    q.addBindValue(ord);
    q.exec();
    for (WritesetRow& r : setname == QStringLiteral("主表字段") ? Qgetset : Qgetset1)
        if (r.ord == ord)
            r.xzparam = condition;
}

// Typing over a chosen record clears its key, so that Enter searches for the typed text instead of
// keeping the old choice.
void TFwcheck::HeaderEditTyped(QWidget* sender)
{
    if (DocAction == QStringLiteral("查看") || !sender || !sender->property(kTag).isValid())
        return;
    const WritesetRow* row = HeaderRowOfOrd(sender->property(kTag).toInt());
    if (!row || row->wobject != QStringLiteral("edit"))
        return;
    const QString key = Triple(row->efname).value(1);
    // The number and name of a retail sale's customer are that customer's
    // own data, which the save keeps with the chosen customer.
    if (key.isEmpty() || (key.compare(QStringLiteral("customerid"), Qt::CaseInsensitive) == 0
                             && EntryIn(DocEntryName, { u"零售单录入", u"零售订单录入" })))
        return;
    // What was chosen no longer stands: Enter looks the typed text up.
    Qmcheck.SetText(key, QString());
}

// Only editable edits, whose readonly is exactly "false", are handled. Leaving such a field empty
// clears its key, so no hidden choice outlives the cleared text.
void TFwcheck::HeaderEditExit(QWidget* sender)
{
    if (DocAction == QStringLiteral("查看") || !sender || !sender->property(kTag).isValid())
        return;
    const WritesetRow* row = HeaderRowOfOrd(sender->property(kTag).toInt());
    if (!row || row->wobject != QStringLiteral("edit") || row->readonly != QStringLiteral("false"))
        return;
    if (!FormBinding::ControlText(sender).isEmpty())
        return;
    const QString key = Triple(row->efname).value(1);
    if (!key.isEmpty())
        Qmcheck.SetText(key, QString());
}
