// The record editor's customer fields filled from the keyboard: a name
// typed over a chosen customer drops the choice, Enter looks the typed text
// up (one customer fills the field, several open the picker on them, none
// is said), and the save refuses a text that names no customer.
#include "Uwbaseinfo.h"

#include "baseinfologic.h"
#include "entry/formbinding.h"
#include "pickers/choosesql.h"
#include "shell/Uerror.h"
#include "shell/rights.h"
#include "sqltext.h"

#include <QLineEdit>

namespace {

const QString kChoice = QStringLiteral("选择");

} // namespace

bool TFwbaseinfo::IsTypedLink(const WritesetRow& r) const
{
    return r.wkind == kChoice && r.wobject == QStringLiteral("edit") && FormBinding::Triple(r.efname).size() == 3
        && IsCustomerChooser(r.xzname);
}

void TFwbaseinfo::WatchTypedLink(QLineEdit* edit, const WritesetRow& r)
{
    if (!IsTypedLink(r) || r.readonly == QStringLiteral("true"))
        return;
    const QString key = FormBinding::Triple(r.efname).at(1);
    // What was chosen no longer stands once the clerk types over it.
    connect(edit, &QLineEdit::textEdited, this, [this, key] {
        if (BufferOpen)
            Qbaseinfo.SetText(key, QString());
    });
}

QString TFwbaseinfo::OperatorCustomerScope()
{
    if (FormBinding::Op() == kSuperUser)
        return QString();
    ClientDataSet2->Close();
    ClientDataSet2->Open(QStringLiteral("select customer from userinfo where name=") + SqlQuote(FormBinding::Op()));
    const QString scope = ClientDataSet2->IsEmpty() ? QString() : ClientDataSet2->Text(0, QStringLiteral("customer"));
    ClientDataSet2->Close();
    return CustomerScopeCondition(scope);
}

TFwbaseinfo::LinkLookup TFwbaseinfo::ResolveTypedLink(const WritesetRow& field, QLineEdit* edit)
{
    if (!edit || !BufferOpen || UnresolvedLink(field).isEmpty())
        return LinkLookup::Walk;
    const WritesetRow r = field; // a pick rewrites the rows
    const QStringList names = FormBinding::Triple(r.efname);
    const QString typed = edit->text();
    ClientDataSet1->Close();
    ClientDataSet1->Open(BaseInfo::TypedCustomerSql(typed, OperatorCustomerScope()));
    const int found = ClientDataSet1->RecordCount();
    QString key, shown;
    if (found == 1) {
        key = ClientDataSet1->Text(0, names.at(2));
        shown = ClientDataSet1->Text(0, names.at(0));
    }
    ClientDataSet1->Close();
    if (found == 1) {
        Qbaseinfo.SetText(names.at(1), key);
        edit->setText(shown);
        return LinkLookup::Walk;
    }
    if (found == 0) {
        ShowMessage(BaseInfo::UnresolvedLinkRefusal(r.cfname, typed));
        edit->setFocus();
        edit->selectAll();
        return LinkLookup::Stays;
    }
    // The picker lists the customers the text may mean.
    PickIntoField(r, edit, BaseInfo::TypedCustomerCondition(typed));
    return LinkLookup::Stays;
}

QString TFwbaseinfo::UnresolvedLink(const WritesetRow& r) const
{
    if (!IsTypedLink(r))
        return QString();
    const auto* edit = qobject_cast<const QLineEdit*>(ControlOfOrd(r.ord));
    if (!edit || edit->text().isEmpty())
        return QString();
    const QString key = FormBinding::Triple(r.efname).at(1);
    const QString stored = Qbaseinfo.Text(key).trimmed();
    if (!stored.isEmpty() && stored != QStringLiteral("0"))
        return QString();
    return BaseInfo::UnresolvedLinkRefusal(r.cfname, edit->text());
}
