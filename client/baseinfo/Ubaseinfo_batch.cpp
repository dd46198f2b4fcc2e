// Batch modify of the selected goods or customers and the group SMS of the
// list window.
#include "Ubaseinfo.h"
#include "baseinfologic.h"
#include "baselist.h"
#include "shell/Udialog.h"
#include "pickers/choosesql.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/bulksms.h"

#include <QApplication>

using namespace BaseList;

namespace {

// Message shown by both batch modifies when the selection covers only one row. Neither of them
// then writes anything.
const QString kFewRows = QStringLiteral("请先按住Shift键，用鼠标选择多行商品后再进行此项操作。");

// Marks the grid changed and paints pending updates without taking user input. Each row's new
// cells appear while the loop runs on, and clicks or keys wait until it ends.
void Repaint(TFbaseinfo& w)
{
    w.GridChanged();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// Goods kinds go to GoodsBatch and customer kinds to CustomerBatch. Any other ListKind does
// nothing.
void TFbaseinfo::SpeedButton17Click()
{
    if (BaseInfo::IsGoodsKind(ListKind))
        GoodsBatch();
    else if (CustomerKind(ListKind))
        CustomerBatch();
}

void TFbaseinfo::GoodsBatch()
{
    const int top = SelectionTop(), bottom = SelectionBottom();
    // A single-row selection such as top 3, bottom 3 is refused with kFewRows.
    if (top == bottom) {
        ShowMessage(kFewRows);
        return;
    }
    // The dialog's results are read by position: 0–2 are pm, zsl and mcqk, and 3–9 fill the seven
    // columns of itemColumns in order.
    const DialogOutcome outcome = AskDialog(QStringLiteral("商品批量修改"), {}, this);
    if (!outcome.accepted)
        return;
    const QStringList items = outcome.results;
    // The part of the change shared by every row is built once, before the loop. GoodsBatchRow
    // then combines it with each row's id and old values.
    const QString common = GoodsBatchCommon(items);
    StringMatrix& m = Grid();
    // put() below writes only when a column index is above 0. A caption ColumnOf does not find,
    // and column 0 with the id, are never written.
    const int cPm = ColumnOf(m, { QStringLiteral("品名") }), cZsl = ColumnOf(m, { QStringLiteral("折射率") }),
              cMcqk = ColumnOf(m, { QStringLiteral("膜层情况") }), cName = ColumnOf(m, { QStringLiteral("商品全名") });
    const QList<int> itemColumns { ColumnOf(m, { QStringLiteral("计量单位") }), ColumnOf(m, { QStringLiteral("供货商") }),
                                   ColumnOf(m, { QStringLiteral("每消费100所对应的积分") }), ColumnOf(m, { QStringLiteral("提成比率(0.00)") }),
                                   ColumnOf(m, { QStringLiteral("提成金额") }), ColumnOf(m, { QStringLiteral("是否参与打折") }),
                                   ColumnOf(m, { QStringLiteral("类别") }) };
    // The old pm, zsl, mcqk and name are fetched, one query per row, only when one of the first
    // three items is given. Otherwise GoodsBatchRow receives empty strings.
    const bool readsOld = !items.value(0).isEmpty() || !items.value(1).isEmpty() || !items.value(2).isEmpty();
    // The loop stops at the grid's end or at the first row with an empty id. Selected rows after a
    // blank row are left untouched.
    for (int r = top; r <= bottom && r < m.RowCount(); ++r) {
        const QString id = m.Cell(0, r);
        if (id.isEmpty())
            break;
        QString pm, zsl, mcqk, name;
        if (readsOld) {
            ClientDataSet2->Open(QStringLiteral("select pm,zsl,mcqk,name from goods where id=") + SqlIdText(id));
            pm = ClientDataSet2->Text(0, QStringLiteral("pm"));
            zsl = ClientDataSet2->Text(0, QStringLiteral("zsl"));
            mcqk = ClientDataSet2->Text(0, QStringLiteral("mcqk"));
            name = ClientDataSet2->Text(0, QStringLiteral("name"));
            ClientDataSet2->Close();
        }
        // An empty change.sql means this row needs no write. The row is still made current and
        // repainted below.
        const GoodsRowChange change = GoodsBatchRow(common, items, id, pm, zsl, mcqk, name);
        if (!change.sql.isEmpty()) {
            ClientDataSet1->CommandText = change.sql;
            bool written = true;
            try {
                ClientDataSet1->Execute();
            } catch (...) {
                // A row the server refuses keeps its cells; the others go on.
                written = false;
            }
            // A failed write leaves the grid cells as they were. The row is still shown, then the
            // loop goes on to the next one.
            if (!written) {
                ClientDataSet1->Close();
                SetCurrentRow(r);
                Repaint(*this);
                continue;
            }
            auto put = [&m, r](int col, const QString& text) {
                if (col > 0)
                    m.SetCell(col, r, text);
            };
            // The flags tell which of the first three fields the row's SQL changed. Cells change
            // only after Execute succeeded.
            if (change.pm)
                put(cPm, items.value(0));
            if (change.zsl)
                put(cZsl, items.value(1));
            if (change.mcqk)
                put(cMcqk, items.value(2));
            // Items 3..9 map to itemColumns[0..6]. For example, item 5 goes to itemColumns[2], the
            // points column. An empty item leaves its cell unchanged.
            for (int i = 3; i <= 9; ++i)
                if (!items.value(i).isEmpty())
                    put(itemColumns[i - 3], items.value(i));
            if (!change.newName.isEmpty())
                put(cName, change.newName);
        }
        SetCurrentRow(r);
        Repaint(*this);
    }
}

void TFbaseinfo::CustomerBatch()
{
    const int top = SelectionTop(), bottom = SelectionBottom();
    if (top == bottom) {
        ShowMessage(kFewRows);
        return;
    }
    const DialogOutcome outcome = AskDialog(QStringLiteral("客商批量修改"), {}, this);
    if (!outcome.accepted)
        return;
    // Only the first result, the new class, is used.
    const QString cls = outcome.results.value(0);
    // Checked before any row is touched. A non-empty refusal text is shown and nothing is written.
    const QString refusal = CustomerBatchRefusal(ListKind, cls);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return;
    }
    StringMatrix& m = Grid();
    const int column = ColumnOf(m, { QStringLiteral("类别") });
    for (int r = top; r <= bottom && r < m.RowCount(); ++r) {
        const QString id = m.Cell(0, r);
        if (id.isEmpty())
            break;
        ClientDataSet1->CommandText = CustomerBatchSql(cls, id);
        // Unlike GoodsBatch, Execute is not wrapped here, so a throw from it ends the whole loop.
        // Rows already done keep their new class.
        ClientDataSet1->Execute();
        if (column > 0)
            m.SetCell(column, r, cls);
        SetCurrentRow(r);
        Repaint(*this);
    }
}

void TFbaseinfo::SendGroupSms()
{
    // The right is checked only when the main window exists.
    if (Fmain && !Fmain->CheckRight(QStringLiteral("短信管理权限"), true))
        return;
    const int current = CurrentRow();
    StringMatrix& m = Grid();
    // There must be a current data row (row 0 holds the captions) with an id in column 0.
    if (current < 1 || m.Cell(0, current).isEmpty())
        return;
    // A single-row selection widens to every row from there to the grid's end. For example, top 5
    // in a 20-row grid sends to rows 5..19.
    int top = SelectionTop(), bottom = SelectionBottom();
    if (top == bottom)
        bottom = m.RowCount() - 1;
    // The phone column is required; each call lists the captions that column may carry. The name
    // column is optional, and a missing one sends an empty name.
    const int phone = ColumnOf(m, { QStringLiteral("手机"), QStringLiteral("手机号码"), QStringLiteral("客户手机") });
    const int name = ColumnOf(m, { QStringLiteral("全名"), QStringLiteral("接收人"), QStringLiteral("客户姓名") });
    if (phone < 0) {
        ShowMessage(QStringLiteral("请先在显示设置中选中手机项目。"));
        return;
    }
    // The account is read before the text dialog but is checked only after it. An unusable account
    // still shows the dialog, and the registration message appears afterwards.
    const SmsAccount account = ::data->ReadSmsAccount();
    // The proposed text is the 一般短信 row of the 短信管理 settings group. It is empty when that row is
    // missing.
    ClientDataSet2->Open(QStringLiteral("select * from systemset where mkey='短信管理'"));
    const int general = ClientDataSet2->Locate(QStringLiteral("name"), QStringLiteral("一般短信"));
    const QString proposed = general < 0 ? QString() : ClientDataSet2->Text(general, QStringLiteral("f_value"));
    ClientDataSet2->Close();
    const DialogOutcome outcome = AskDialog(QStringLiteral("短信群发内容"), { proposed }, this);
    // Cancellation is decided by an empty results list, not by the accepted flag.
    if (outcome.results.isEmpty())
        return;
    if (!account.usable()) {
        ShowMessage(QStringLiteral("请先注册用户。"));
        return;
    }
    BulkSmsRun run;
    // run.rows holds every data row, not just the selection. Grid row r becomes index r-1, so
    // first and last are shifted by one: top 5 becomes index 4.
    for (int r = 1; r < m.RowCount(); ++r)
        run.rows << SmsRecipientRow { m.Cell(0, r), m.Cell(phone, r), name < 0 ? QString() : m.Cell(name, r) };
    run.first = top - 1;
    run.last = bottom - 1;
    run.text = outcome.results.value(0);
    run.account = account;
    // Only the employee list sends without logging the record id.
    run.logRecordId = ListKind != QStringLiteral("员工录入");
    // Maps a sent index back to its grid row, e.g. index 4 to row 5.
    run.onRow = [this](int index) { SetCurrentRow(index + 1); };
    const BulkSmsCounts counts = SendBulkSms(run);
    // The text is remembered after sending, whatever the counts are.
    RememberSmsText(run.text);
    ShowMessage(BulkSmsCountsText(counts));
}
