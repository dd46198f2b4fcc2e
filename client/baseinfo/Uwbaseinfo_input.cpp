// The record editor's field input: the category, record and date choosers,
// the Enter walk that saves when it comes back to the first field, derived
// search codes and mobile numbers, the cost price of an opening loan and the
// composed full name of a goods item.
#include "Uwbaseinfo.h"

#include "baseinfologic.h"
#include "entry/Uwcheck.h"
#include "entry/doclines.h"
#include "pickers/Ucchoose.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/metadata.h"
#include "sqltext.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QTimer>

using DocLines::NumText;
using DocLines::ReadNumber;

namespace {

// The name of the property on each field control that holds its row's tag.
const char* const kTag = "tag";
const QString kChoice = QStringLiteral("选择");
const QString kTyped = QStringLiteral("手填");
const QString kDateChooser = QStringLiteral("日期选择");

// The tag of a field control, also from inside a combo box or date picker.
int TagOf(QWidget* w, QWidget* area)
{
    // Walks up the parents until it reaches the field area, so the inner edit of a combo box or
    // date picker finds the tag set on its outer widget. It returns -1 on a null widget or on
    // reaching the area without finding a tag.
    for (; w && w != area; w = w->parentWidget())
        if (w->property(kTag).isValid())
            return w->property(kTag).toInt();
    return -1;
}

QString TextOf(QWidget* w)
{
    // An editable combo's inner line edit matches this first cast. Any other child of a combo
    // reports the combo's current text. Every other widget gives an empty string.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* c = qobject_cast<QComboBox*>(w ? w->parentWidget() : nullptr))
        return c->currentText();
    return QString();
}

// Runs the tree chooser modally. ChosenPath is copied out even when nothing was picked, so callers
// act on the returned flag, not on the path.
bool PickTree(const QString& treeKind, QString* path, QWidget* parent)
{
    TFcchoose picker(parent);
    picker.TreeKind = treeKind;
    picker.exec();
    *path = picker.ChosenPath;
    return picker.Picked;
}

// A function-local static. It stays empty until SetTreePicker fills it, and while it is empty
// ChooseFieldValue falls back to the modal PickTree.
TFwbaseinfo::TreePicker& TreePickerRef()
{
    static TFwbaseinfo::TreePicker picker;
    return picker;
}

} // namespace

// Returns the picker that was installed before, so a caller can put it back afterwards.
TFwbaseinfo::TreePicker TFwbaseinfo::SetTreePicker(TreePicker picker) { return std::exchange(TreePickerRef(), std::move(picker)); }

// Returns false only when the control belongs to no row. Every other path counts the key as
// handled, even when the lookup keeps the focus where it is.
bool TFwbaseinfo::FieldEditKeyDown(QWidget* control)
{
    const int tag = TagOf(control, m_work);
    const WritesetRow* row = tag >= 0 ? RowOfTag(tag) : nullptr;
    if (!row)
        return false;
    if (row->xzname.isEmpty()) {
        ChooseFieldValue(tag, control);
    } else if (row->xzname == kDateChooser) {
        focusNextChild();
        focusNextChild();
    } else if (!TextOf(control).isEmpty()) {
        // A name typed into a linked field is looked up first; the walk
        // goes on only from a field that names its record.
        if (ResolveTypedLink(*row, qobject_cast<QLineEdit*>(control)) == LinkLookup::Stays)
            return true;
        focusNextChild();
        if (TagOf(QApplication::focusWidget(), m_work) == 1)
            SpeedButton1Click();
    } else {
        ChooseFieldValue(tag, control);
    }
    return true;
}

// Acts on wkind. Rows of 选择 open the category tree when xzname contains 类别, otherwise the record
// picker or the date picker. Rows of 手填 move the focus on and fill derived fields. Any other wkind
// does nothing.
void TFwbaseinfo::ChooseFieldValue(int tag, QWidget* control)
{
    const WritesetRow* found = RowOfTag(tag);
    if (!found)
        return;
    // A copy, because PickIntoField rewrites xzparam in the rows of Qgetset that found points
    // into.
    const WritesetRow row = *found;
    QWidget* edit = ControlOfOrd(tag);
    if (row.wkind == kChoice) {
        if (row.xzname.contains(QStringLiteral("类别"))) {
            QString path;
            const bool picked = TreePickerRef() ? TreePickerRef()(row.xzname, &path) : PickTree(row.xzname, &path, this);
            if (edit)
                edit->setFocus();
            if (picked)
                if (auto* e = qobject_cast<QLineEdit*>(edit))
                    e->setText(path);
            return;
        }
        if (row.xzname != kDateChooser) {
            if ((row.wobject != QStringLiteral("edit") && row.wobject != QStringLiteral("dbedit")) || !edit)
                return;
            PickIntoField(row, edit,
                          !row.xzparam.isEmpty() ? row.xzparam
                                                 : BaseInfo::ChooserConditionOf(row.xzname, FormMetadata::ReadsetTable(::data->Dbsetdata, row.xzname)));
            return;
        }
        // A date from the picker beside the field.
        auto* picker = qobject_cast<QDateEdit*>(control);
        if (!picker || !BufferOpen)
            return;
        // The date goes as yyyy-MM-dd text both to the visible edit and to the buffer field
        // efname.
        const QString text = picker->date().toString(QStringLiteral("yyyy-MM-dd"));
        if (auto* e = qobject_cast<QLineEdit*>(edit))
            e->setText(text);
        Qbaseinfo.SetText(row.efname, text);
        return;
    }
    if (row.wkind != kTyped)
        return;
    // The focus moves first so that the tag-1 check at the end sees the field that now has the
    // focus.
    focusNextChild();
    const bool customerKind = EntryKind == QStringLiteral("零售客户录入") || EntryKind == QStringLiteral("批发客户录入")
        || EntryKind == QStringLiteral("供货商录入");
    // The search code is rebuilt from name for goods and service full names, and for plain 全名 only
    // on customer and supplier kinds.
    if (row.cfname == QStringLiteral("商品全名") || row.cfname == QStringLiteral("服务项目全名")
        || (row.cfname == QStringLiteral("全名") && customerKind))
        SetFieldText(QStringLiteral("spelling"), BaseInfo::SearchCode(Qbaseinfo.Text(QStringLiteral("name"))));
    // An 11-character lxphone is copied into bp only while bp is empty. An 8-character number, or
    // a bp already filled, leaves bp alone.
    if (row.efname == QStringLiteral("lxphone") && Qbaseinfo.Text(QStringLiteral("lxphone")).size() == 11
        && Qbaseinfo.Text(QStringLiteral("bp")).isEmpty())
        SetFieldText(QStringLiteral("bp"), Qbaseinfo.Text(QStringLiteral("lxphone")));
    if (TagOf(QApplication::focusWidget(), m_work) == 1)
        SpeedButton1Click();
}

void TFwbaseinfo::PickIntoField(const WritesetRow& row, QWidget* edit, const QString& condition)
{
    // Fwbaseinfo is set back to its value from before the pick, whatever the pick window left in
    // it.
    TFwbaseinfo* kept = Fwbaseinfo;
    TFwcheck::PickRequest req;
    req.mode = row.xzname;
    req.extraCondition = condition;
    req.pickStyle = QStringLiteral("查询选择");
    const TFwcheck::PickResult picked = TFwcheck::PickRecord(req);
    Fwbaseinfo = kept;
    if (!picked.picked || picked.rows.isEmpty())
        return;
    // The new condition is written both to writeset and to the matching rows of Qgetset, so the
    // stored setting and the loaded one agree.
    if (!picked.extraCondition.isEmpty()) {
        // The next pick of this field starts where this one ended.
        QSqlQuery q(::data->Dbsetdata);
        q.prepare(QStringLiteral("update writeset set xzparam=? where wname=? and setname='主表字段' and ord=?"));
        q.addBindValue(picked.extraCondition);
        q.addBindValue(EntryKind);
        q.addBindValue(row.ord);
        q.exec();
        for (WritesetRow& r : Qgetset)
            if (r.ord == row.ord)
                r.xzparam = picked.extraCondition;
    }
    const QHash<QString, QString>& rec = picked.rows.first();
    const QStringList names = row.efname.split(QLatin1Char(','));
    auto* e = qobject_cast<QLineEdit*>(edit);
    // A three-part efname "a,b,c" writes column c of the picked record into buffer field b and
    // shows column a in the edit. Columns are looked up in lower case.
    if (names.size() >= 3) {
        Qbaseinfo.SetText(names.at(1).trimmed(), rec.value(names.at(2).trimmed().toLower()));
        edit->setFocus();
        if (e)
            e->setText(rec.value(names.at(0).trimmed().toLower()));
    } else {
        const QString field = row.efname.trimmed();
        const QString value = rec.value(row.etname.trimmed().toLower());
        const QString current = Qbaseinfo.Text(field);
        // A single field takes column etname. Fields that CollectsValues accepts merge the new
        // value into what they already hold through CollectValue.
        SetFieldText(field, BaseInfo::CollectsValues(field) ? BaseInfo::CollectValue(current, value) : value);
        edit->setFocus();
    }
    focusNextChild();
}

// When a writable plain edit is left empty, the key field named second in efname is cleared, so no
// key stays behind a blank name. readonly must be exactly "false" for this to happen.
void TFwbaseinfo::ChooserEditExit(QWidget* control)
{
    const WritesetRow* row = RowOfTag(TagOf(control, m_work));
    auto* e = qobject_cast<QLineEdit*>(control);
    if (!row || !e || row->wobject != QStringLiteral("edit") || !e->text().isEmpty() || row->readonly != QStringLiteral("false"))
        return;
    const QStringList names = row->efname.split(QLatin1Char(','));
    if (names.size() >= 2 && BufferOpen)
        Qbaseinfo.SetText(names.at(1).trimmed(), QString());
}

void TFwbaseinfo::FillCostPrice(QLineEdit* edit)
{
    // Only an empty edit or one holding exactly "0" is filled; "0.00" is left as it is.
    if (!(edit->text().isEmpty() || edit->text() == QStringLiteral("0")))
        return;
    const QString goods = Qbaseinfo.Text(QStringLiteral("goodsid"));
    if (goods.isEmpty() || Qbaseinfo.Int(QStringLiteral("goodsid")) == 0)
        return;
    ClientDataSet1->Close();
    ClientDataSet1->Open(QStringLiteral("select jhprice from goods where id=") + SqlQuote(goods));
    // A goods id with no matching goods row, or a jhprice of 0, leaves the edit unchanged.
    const double price = ClientDataSet1->IsEmpty() ? 0 : ClientDataSet1->Value(0, QStringLiteral("jhprice")).toDouble();
    ClientDataSet1->Close();
    if (price != 0) {
        edit->setText(NumText(price));
        edit->selectAll();
    }
}

void TFwbaseinfo::ComposeGoodsFullName(QLineEdit* edit)
{
    const WritesetRow* row = RowOfTag(TagOf(edit, m_work));
    if (!row || row->cfname != QStringLiteral("商品全名") || !BufferOpen)
        return;
    // The composed name is a proposal: it stands selected whole, so that
    // what the clerk types replaces it instead of joining it; a name of
    // nothing keeps what was typed before.
    const QString composed = BaseInfo::GoodsFullName(EntryKind, Qbaseinfo);
    if (!composed.isEmpty())
        edit->setText(composed);
    edit->selectAll();
    // A click that brought the focus places the cursor after this: the
    // selection is made again once the click is through.
    QPointer<QLineEdit> guarded(edit);
    // The zero-delay timer runs after the pending events. The QPointer skips the call if the edit
    // was destroyed by then.
    QTimer::singleShot(0, edit, [guarded] {
        if (guarded && guarded->hasFocus())
            guarded->selectAll();
    });
}
