// The actions of the order lists and of the business templates.
#include "Ucheckinfo.h"

#include "browser/checkinfosql.h"
#include "pickers/pickerlinks.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"

using namespace CheckinfoSql;

namespace {
// Shown when a conversion call answers "false" instead of the new document's id.
const QString kFailed = QStringLiteral("操作失败。");
const QString kModify = QStringLiteral("修改");

// The id goes through a number and back before it is pasted into SQL or a call, so "0042" becomes
// "42" and text that is not a number becomes "0".
QString IdText(const QString& id) { return QString::number(id.toLongLong()); }
// The document type of a template: its name without "模板".
QString TemplateType(const QString& name) { return name.left(qMax(0, int(name.size()) - 2)); }
} // namespace

// The entry window is chosen by BrowseMode: retail and sales orders have their own, and every
// other mode falls back to purchase order entry.
void TFcheckinfo::ModifyOrder()
{
    const QString id = CurrentDocId();
    if (id.isEmpty())
        return;
    QString entry = QStringLiteral("进货订单录入");
    if (BrowseMode == kOpenRetailOrders)
        entry = QStringLiteral("零售订单录入");
    else if (BrowseMode == kOpenSalesOrders)
        entry = QStringLiteral("销售订单录入");
    // OpenDocument is true only when the entry window reports the document saved, so a cancelled
    // edit leaves the list and its row as they were.
    if (OpenDocument(entry, kModify, id))
        RefreshKeepRow();
}

void TFcheckinfo::DeleteOrder()
{
    const QString id = CurrentDocId();
    if (id.isEmpty())
        return;
    // LookUp answers empty when the document is gone, so a vanished order is not refused here;
    // DeleteListed then treats the missing-document reply as a deletion.
    if (LookUp(QStringLiteral("select ifcheck from maincheck where id=") + IdText(id), QStringLiteral("ifcheck")) == QLatin1String("true")) {
        ShowMessage(QStringLiteral("对不起，此单据已经执行，不允许删除。"));
        return;
    }
    DeleteListed(QStringLiteral("单据删除后，将不可恢复，是否真的删除？"), id);
}

void TFcheckinfo::MarkExecuted()
{
    const QString id = CurrentDocId();
    if (id.isEmpty())
        return;
    // The row is taken before FormShow reloads the grid, so the same position can be selected
    // again afterwards.
    const int row = StringGrid1->Row();
    if (!AskYesNo(QStringLiteral("是否真的将当前订单标记为已执行？")))
        return;
    ClientDataSet2.CommandText = QStringLiteral("update maincheck set ifcheck='true' where id=") + IdText(id);
    ClientDataSet2.Execute();
    FormShow();
    const int rows = StringGrid1->GridModel()->Matrix().RowCount();
    // The row is clamped to the reloaded grid: row 20 with 18 rows after the reload selects row
    // 17.
    StringGrid1->SetRow(row < rows ? row : rows - 1);
}

// Shared by the three conversions. It asks first, then calls the server method with the numeric
// id. The reply "false" means failure, and any other reply is taken as the new document's id and
// opened for modification. The list itself is not reloaded.
void TFcheckinfo::ConvertAndOpen(const QString& question, const QString& method, const QString& entry)
{
    const QString id = CurrentDocId();
    if (id.isEmpty())
        return;
    if (!AskYesNo(question))
        return;
    const QString reply = ::data->Call(method, { IdText(id) });
    if (reply == QLatin1String("false")) {
        ShowMessage(kFailed);
        return;
    }
    OpenDocument(entry, kModify, reply);
}

void TFcheckinfo::SpeedButton11Click()
{
    // The purchase made from the order is a purchase: it needs its right.
    if (!PickerCheckRight(QStringLiteral("进货单录入权限"), true))
        return;
    // The purchase right is checked before the question is asked, so an operator without it is
    // never asked.
    ConvertAndOpen(QStringLiteral("是否真的根据当前订单的收货数量生成一张进货单？"), QStringLiteral("makejhd_checkinfo"), QStringLiteral("进货单录入"));
}

void TFcheckinfo::SpeedButton15Click()
{
    // Retail orders become retail documents; sales orders, and any other mode, become wholesale
    // documents.
    ConvertAndOpen(QStringLiteral("是否真的根据当前订单的发货数量生成一张销售单？"), QStringLiteral("makexsd_checkinfo"), BrowseMode == kOpenRetailOrders ? QStringLiteral("零售单录入") : QStringLiteral("批发单录入"));
}

void TFcheckinfo::SpeedButton34Click()
{
    ConvertAndOpen(QStringLiteral("是否真的根据当前的销售订单生成一张进货订单？"), QStringLiteral("xsddtojhdd_checkinfo"), QStringLiteral("进货订单录入"));
}

// Opens the current document read-only. For executed sales orders, the stored djtype picks retail
// or sales order entry; every other mode, executed purchase orders included, uses purchase order
// entry.
void TFcheckinfo::SpeedButton25Click()
{
    const QString id = CurrentDocId();
    if (id.isEmpty())
        return;
    QString entry = QStringLiteral("进货订单录入");
    if (BrowseMode == kDoneSalesOrders) {
        const QString type = LookUp(QStringLiteral("select * from maincheck where id=") + IdText(id), QStringLiteral("djtype"));
        // A missing document gives an empty type here, which opens sales order entry.
        entry = type == QStringLiteral("零售订单") ? QStringLiteral("零售订单录入") : QStringLiteral("销售订单录入");
    }
    OpenDocument(entry, QStringLiteral("查看"), id);
}

void TFcheckinfo::SpeedButton22Click()
{
    const QString id = CurrentDocId();
    if (id.isEmpty())
        return;
    const int row = StringGrid1->Row();
    // The entry is the template's type plus "录入": a template named "进货单模板" opens "进货单录入".
    const QString entry = TemplateType(CurrentCell(QStringLiteral("模板名称"))) + QStringLiteral("录入");
    OpenDocument(entry, kModify, id);
    // The list is reloaded whether or not the template was saved; the old row is selected again
    // only if it still lies inside the grid.
    FormShow();
    if (row >= 1 && row < StringGrid1->GridModel()->Matrix().RowCount())
        StringGrid1->SetRow(row);
}

void TFcheckinfo::SpeedButton23Click()
{
    const QString id = CurrentDocId();
    if (id.isEmpty())
        return;
    DeleteListed(QStringLiteral("模板删除后，将不可恢复，是否真的删除？"), id);
}

void TFcheckinfo::SpeedButton24Click()
{
    const QString type = TemplateType(CurrentCell(QStringLiteral("模板名称")));
    // The right is checked for the template's document type, and retail and wholesale share the
    // sales right, before any id is read.
    if (!PickerCheckRight(DocRightName(type, QStringLiteral("录入权限")), true))
        return;
    const QString id = CurrentDocId();
    if (id.isEmpty())
        return;
    if (!AskYesNo(QStringLiteral("是否真的根据当前模板生成一张业务单据？")))
        return;
    const QString reply = ::data->Call(QStringLiteral("makeywdj_checkinfo"), { IdText(id) });
    // Unlike ConvertAndOpen, a "false" reply here returns without a message.
    if (reply == QLatin1String("false"))
        return;
    OpenDocument(type + QStringLiteral("录入"), kModify, reply);
}
