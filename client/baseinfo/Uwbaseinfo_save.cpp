// The record editor's save: rights, the field checks in their order, the
// duplicate and same-name questions, the values a kind derives, and the
// record text sent to the server's record writers.
#include "Uwbaseinfo.h"

#include "baseinfologic.h"
#include "changedfields.h"
#include "entry/Uwcheck.h"
#include "entry/doclines.h"
#include "entry/samenamecustomer.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/rights.h"
#include "sqltext.h"
#include "textfuncs.h"
#include "wire.h"

#include <QLineEdit>

using DocLines::NumText;
using DocLines::ReadNumber;

namespace {

const QString kAdd = QStringLiteral("添加");
const QString kModify = QStringLiteral("修改");
const QString kFailed = QStringLiteral("操作失败。");
const QString kRetail = QStringLiteral("零售客户录入");

using FormBinding::Op;

bool SameNumber(const QString& a, const QString& b)
{
    double x = 0, y = 0;
    const bool nx = ReadNumber(a.trimmed(), &x), ny = ReadNumber(b.trimmed(), &y);
    if (nx && ny)
        return x == y;
    return (a.trimmed().isEmpty() && ny && y == 0) || (b.trimmed().isEmpty() && nx && x == 0) || a == b;
}

} // namespace

bool TFwbaseinfo::TakesAutoNumber() const
{
    // Batch entry makes many records from one form: each takes its number.
    if (BatchEntryActive || AutoNumberField.isEmpty())
        return true;
    const QString number = Qbaseinfo.Text(AutoNumberField).trimmed();
    return number.isEmpty() || number == ProposedNumber;
}

bool TFwbaseinfo::SaveRecord()
{
    // 1.
    if (!BufferOpen)
        return false;
    const QString k = EntryKind;
    // 2., 3.
    if (k == QStringLiteral("客户备注录入") && !CheckRightOn(*ClientDataSet3, Op(), QStringLiteral("客户备注修改权限"), true))
        return false;
    if (k == QStringLiteral("事务录入") && !CheckRightOn(*ClientDataSet3, Op(), QStringLiteral("事务录入权限"), true))
        return false;
    // 4. the retail customer's number preview, read again (a number the
    // user typed stays)
    if (k == kRetail && EntryAction == kAdd && HasAutoNumber && TakesAutoNumber()) {
        ClientDataSet2->Close();
        ClientDataSet2->Open(QStringLiteral("select f_value from systemset where mkey='自动编号配置' and name=")
                             + SqlQuote(BaseInfo::CounterRowName(k)));
        AutoNumberCounter = ClientDataSet2->IsEmpty() ? 0 : ClientDataSet2->Text(0, QStringLiteral("f_value")).toLongLong();
        ClientDataSet2->Close();
        ProposeFreeNumber();
        SetFieldText(QStringLiteral("number"), ProposedNumber);
    }
    // 6. the salary scope
    if (k == QStringLiteral("工资录入") && Op() != kSuperUser) {
        ClientDataSet2->Close();
        ClientDataSet2->Open(QStringLiteral("select store from userinfo where name=") + SqlQuote(Op()));
        const QString stores = ClientDataSet2->IsEmpty() ? QString() : ClientDataSet2->Text(0, QStringLiteral("store"));
        ClientDataSet2->Close();
        if (!stores.isEmpty() && !SplitString(stores, QStringLiteral("|")).contains(Qbaseinfo.Text(QStringLiteral("bm"))))
            return Refuse(QStringLiteral("对不起，您的分店权限范围不允许您保存此工资数据，请重新选择所属部门。"));
    }
    // 7. required fields and dates; a customer field's text names its
    // customer
    for (const WritesetRow& r : Qgetset) {
        QString refusal = UnresolvedLink(r);
        if (refusal.isEmpty())
            refusal = BaseInfo::RequiredRefusal(r, Qbaseinfo);
        if (refusal.isEmpty())
            refusal = BaseInfo::DateRefusal(r, Qbaseinfo);
        if (!refusal.isEmpty())
            return Refuse(refusal, r.ord);
    }
    // 8. duplicates
    const BaseInfo::DuplicateConditions dup = BaseInfo::BuildDuplicateConditions(k, Qgetset, Qbaseinfo);
    for (const QString& condition : { dup.key, dup.unique }) {
        if (condition.isEmpty())
            continue;
        // Any other record that matches is a duplicate, not only the first
        // one found (a changed record matches itself by its other fields).
        ClientDataSet2->Close();
        ClientDataSet2->Open(QStringLiteral("select id from ") + SqlIdent(EntryTable) + QStringLiteral(" where (") + condition
                             + QStringLiteral(") and id<>") + QString::number(RecordId));
        const bool other = !ClientDataSet2->IsEmpty();
        ClientDataSet2->Close();
        if (other) {
            if (!BatchEntryActive)
                ShowMessage(BaseInfo::DuplicateMessage(k));
            return false;
        }
    }
    // A number typed over the proposal belongs to no other record of the
    // table, for every kind that numbers its records (goods check their
    // numbers above already).
    if (EntryAction == kAdd && HasAutoNumber && !TakesAutoNumber()) {
        ClientDataSet2->Close();
        ClientDataSet2->Open(QStringLiteral("select id from ") + SqlIdent(EntryTable) + QStringLiteral(" where ") + SqlIdent(AutoNumberField)
                             + QLatin1Char('=') + SqlQuote(Qbaseinfo.Text(AutoNumberField).trimmed()));
        const bool taken = !ClientDataSet2->IsEmpty();
        ClientDataSet2->Close();
        if (taken) {
            if (!BatchEntryActive)
                ShowMessage(BaseInfo::DuplicateMessage(k));
            return false;
        }
    }
    // 9. a retail customer of the same name
    m_sameNameId = 0;
    if (k == kRetail && EntryAction == kAdd) {
        const QString name = Qbaseinfo.Text(QStringLiteral("name"));
        TFwbaseinfo* kept = Fwbaseinfo;
        const SameNameCustomer::Answer same = SameNameCustomer::Ask(*ClientDataSet2, name);
        Fwbaseinfo = kept;
        if (same.refused)
            return false;
        if (!same.picked.isEmpty()) {
            const QHash<QString, QString>& row = same.picked;
            m_sameNameId = row.value(QStringLiteral("id")).toLongLong();
            SetFieldText(QStringLiteral("number"), row.value(QStringLiteral("number")));
            if (Qbaseinfo.Text(QStringLiteral("hykh")).isEmpty())
                SetFieldText(QStringLiteral("hykh"), row.value(QStringLiteral("hykh")));
        }
    }
    // 10., 11.
    if (k == QStringLiteral("事务录入") && Qbaseinfo.Text(QStringLiteral("ifwc")) != QStringLiteral("是")
        && Qbaseinfo.Text(QStringLiteral("ifwc")) != QStringLiteral("否"))
        return Refuse(QStringLiteral("请录入是否已处理。"));
    if (k == kRetail) {
        const QString refusal = BaseInfo::PrescriptionRefusal(Qbaseinfo);
        if (!refusal.isEmpty())
            return Refuse(refusal);
    }
    // 12. to 15. categories and powers
    const QString cls = QStringLiteral("class");
    if (BaseInfo::IsLensKind(k)) {
        const QString refusal = BaseInfo::LensPowerRefusal(Qbaseinfo.Text(QStringLiteral("qgd")), Qbaseinfo.Text(QStringLiteral("sgd")));
        if (!refusal.isEmpty())
            return Refuse(refusal);
    }
    if (Qbaseinfo.Has(cls) && Qbaseinfo.Text(cls).isEmpty() && !BaseInfo::DefaultClass(k).isEmpty())
        SetFieldText(cls, BaseInfo::DefaultClass(k));
    if (Qbaseinfo.Has(cls)) {
        const QString refusal = BaseInfo::CategoryRefusal(k, Qbaseinfo.Text(cls));
        if (!refusal.isEmpty())
            return Refuse(refusal);
    }
    // 16. remaining defaults
    if (Qbaseinfo.Has(cls) && Qbaseinfo.Text(cls).isEmpty())
        SetFieldText(cls, QStringLiteral("/其它"));
    if (k == QStringLiteral("分店仓库录入"))
        SetFieldText(cls, QStringLiteral("1"));
    if (EntryTable.compare(QStringLiteral("systemparam"), Qt::CaseInsensitive) == 0) {
        SetFieldText(QStringLiteral("mkey"), QStringLiteral("数据字典"));
        SetFieldText(QStringLiteral("pname"), BaseInfo::KindName(k));
    }
    // 17.
    if (k == kRetail && EntryAction == kModify && !CheckRightOn(*ClientDataSet3, Op(), QStringLiteral("零售客户修改权限"), true))
        return false;
    // 18. what follows changes the buffer only for the text it sends: the
    // user's values come back whatever happens.
    const DocSave::RecordBuffer typed = Qbaseinfo;
    auto rollback = [this, &typed] { Qbaseinfo = typed; };
    if (EntryAction == kAdd)
        Qbaseinfo.SetText(QStringLiteral("id"), QStringLiteral("0"));
    // 20. opening loans
    if (BaseInfo::IsOpeningLoanKind(k)) {
        auto* cbdj = qobject_cast<QLineEdit*>(NamedControl(QStringLiteral("cbdj")));
        bool focusCost = false;
        const QString refusal
            = BaseInfo::ApplyOpeningLoan(k, Qbaseinfo, cbdj ? cbdj->text() : QString(), OpeningQtyBefore, OpeningMoneyBefore, &focusCost);
        if (!refusal.isEmpty()) {
            rollback();
            ShowMessage(refusal);
            if (focusCost && cbdj)
                cbdj->setFocus();
            return false;
        }
    }
    // 21. salary sums; a new card starts with its opening amount to spend
    if (k == QStringLiteral("工资录入"))
        BaseInfo::ApplySalarySums(Qbaseinfo);
    if (k == QStringLiteral("储值卡录入") && EntryAction == kAdd)
        Qbaseinfo.SetText(QStringLiteral("ljmoney"), Qbaseinfo.Text(QStringLiteral("qcmoney")));
    // 22. empty numbers are 0
    QString badField;
    if (!DocSave::NormaliseNumbers(Qbaseinfo, false, &badField)) {
        rollback();
        for (const WritesetRow& r : Qgetset)
            if (BaseInfo::StoredField(r).compare(badField, Qt::CaseInsensitive) == 0)
                return Refuse(QStringLiteral("请输入数字。"), r.ord);
        return Refuse(QStringLiteral("请输入数字。"));
    }
    // 23. the record text: the columns postings move are sent only when the
    // user changed them (a same-name save keeps the picked customer's).
    QSet<QString> leftOut;
    for (const QString& c : BaseInfo::PostingOwnedColumns(EntryTable)) {
        if (m_sameNameId != 0 || (EntryAction == kModify && SameNumber(Qbaseinfo.Text(c), m_loaded.value(c))))
            leftOut.insert(c);
    }
    // A record changed in place sends only the fields its clerk changed,
    // each with the value it was loaded with: the server keeps what other
    // clerks saved in the other fields and refuses the save when one of
    // these fields was changed meanwhile.
    const bool changesOnly = EntryAction == kModify && m_sameNameId == 0 && !BaseInfo::IsOpeningLoanKind(k);
    QString text;
    if (changesOnly) {
        const BaseInfo::ChangedFields changed = BaseInfo::FieldsChangedSinceLoad(Qbaseinfo, m_loaded, leftOut);
        text = BaseInfo::RecordTextWithout(Qbaseinfo, leftOut + changed.unchanged) + changed.loadedItems;
    } else {
        text = BaseInfo::RecordTextWithout(Qbaseinfo, leftOut);
    }
    // 24. the server
    QString reply;
    bool called = true;
    try {
        if (BaseInfo::IsOpeningLoanKind(k))
            reply = ::data->Call(QStringLiteral("writebegininfo"),
                                 { k, EntryAction, EntryAction == kAdd ? QStringLiteral("0") : QString::number(RecordId), text, QString() });
        else if (m_sameNameId != 0)
            reply = ::data->Call(QStringLiteral("writeBaseinfo"), { k, kModify, QString::number(m_sameNameId), text, QStringLiteral("false") });
        else
            reply = ::data->Call(QStringLiteral("writeBaseinfo"),
                                 { k, EntryAction, EntryAction == kAdd ? QStringLiteral("0") : QString::number(RecordId), text,
                                   HasAutoNumber && TakesAutoNumber() ? QStringLiteral("true") : QStringLiteral("false") });
    } catch (const ServerError&) {
        called = false;
    }
    bool ok = false;
    const qint64 id = reply.trimmed().toLongLong(&ok);
    rollback();
    if (called && ok && reply != QStringLiteral("false")) {
        // 25.
        BufferOpen = false;
        RecordId = id;
        return true;
    }
    // 26. A refusal text of the writer (an opening loan's, an amount beyond
    // what the books hold) is shown as it stands.
    if (called && !ok && !reply.isEmpty() && reply != QStringLiteral("false"))
        ShowMessage(reply);
    else
        ShowMessage(kFailed);
    return false;
}
