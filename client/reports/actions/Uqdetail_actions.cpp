// The actions of the detail window on its current row.
#include "Uqdetail.h"

#include "numtext.h"
#include "shell/Udialog.h"
#include "pickers/pickerlinks.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/openers.h"
#include "shell/rights.h"
#include "sqltext.h"

#include <QApplication>

using namespace Detail;

namespace {

const QString kHint = QStringLiteral("提示");

// A key of a row as an SQL integer.
QString KeyNumber(const QString& key) { return QString::number(key.toLongLong()); }

} // namespace

bool TFqdetail::MayOpenDocument(const QString& entry, const QString& key)
{
    // The right's name is the entry plus 权限. Retail and wholesale entries both need the
    // sales-entry right instead.
    QString right = entry + QStringLiteral("权限");
    if (right == QStringLiteral("零售单录入权限") || right == QStringLiteral("批发单录入权限"))
        right = QStringLiteral("销售单录入权限");
    if (!PickerCheckRight(right))
        return false;
    const QString op = PickerOperatorName();
    // The super user skips the sell check and the own-documents check.
    if (op == kSuperUser)
        return true;
    // userinfo.sell keeps a retail-only operator out of wholesale documents, and the reverse. Any
    // other value, or no userinfo row, allows both.
    if (entry == QStringLiteral("零售单录入") || entry == QStringLiteral("批发单录入")) {
        ClientDataSet2.Open(QStringLiteral("select * from userinfo where name=") + SqlQuote(op));
        const QString sell = ClientDataSet2.IsEmpty() ? QString() : ClientDataSet2.Text(0, QStringLiteral("sell"));
        if (sell == QStringLiteral("零售") && entry == QStringLiteral("批发单录入")) {
            ShowMessage(QStringLiteral("对不起，您没有批发的权限。"), kHint);
            return false;
        }
        if (sell == QStringLiteral("批发") && entry == QStringLiteral("零售单录入")) {
            ShowMessage(QStringLiteral("对不起，您没有零售的权限。"), kHint);
            return false;
        }
    }
    if (PickerCheckRight(QStringLiteral("只能查看自己录入的单据"), false)) {
        ClientDataSet2.Open(QStringLiteral("select runner from maincheck where id=") + KeyNumber(key));
        // A missing document gives an empty runner, which never equals the operator, so it is
        // refused.
        const QString runner = ClientDataSet2.IsEmpty() ? QString() : ClientDataSet2.Text(0, QStringLiteral("runner"));
        if (runner != op) {
            ShowMessage(QStringLiteral("对不起，您只能查看自己录入的单据。"), kHint);
            return false;
        }
    }
    return true;
}

void TFqdetail::OpenDetailDocument()
{
    const QString key = CurrentKey();
    if (key.isEmpty())
        return;
    // The right-most "单据名称" column whose cell names a document.
    const StringMatrix& m = StringGrid1->GridModel()->Matrix();
    const int row = StringGrid1->Row();
    QString entry;
    // The scan runs right to left and stops at the first 单据名称 cell that contains 单. That cell's
    // text plus 录入 names the entry.
    for (int c = m.ColCount() - 1; c >= 0 && entry.isEmpty(); --c)
        if (m.Cell(c, 0) == QStringLiteral("单据名称") && m.Cell(c, row).contains(QStringLiteral("单")))
            entry = m.Cell(c, row) + QStringLiteral("录入");
    if (entry.isEmpty()) {
        // The fallback is the document's djtype. With no maincheck row, the entry is just "录入".
        ClientDataSet2.Open(QStringLiteral("select * from maincheck where id=") + KeyNumber(key));
        entry = (ClientDataSet2.IsEmpty() ? QString() : ClientDataSet2.Text(0, QStringLiteral("djtype"))) + QStringLiteral("录入");
    }
    if (!MayOpenDocument(entry, key))
        return;
    WindowFields fields { { QStringLiteral("DocEntryName"), entry },
                          { QStringLiteral("DocId"), KeyNumber(key) },
                          { QStringLiteral("DocAction"), QStringLiteral("查看") } };
    OpenWindow(QStringLiteral("TFwcheck"), fields);
}

void TFqdetail::ShowDetailColumnSettings()
{
    if (!PickerCheckRight(QStringLiteral("查询结果设置权限")))
        return;
    WindowFields fields { { QStringLiteral("SetKind"), QStringLiteral("查询") },
                          { QStringLiteral("SetName"), DetailName },
                          { QStringLiteral("SetQueryPart"), QStringLiteral("查询结果") } };
    OpenWindow(QStringLiteral("TFset"), fields);
    // The settings window reports back through fields. Only "true" triggers a rebuild and a
    // re-query.
    if (fields.value(QStringLiteral("SettingsSaved")) != QLatin1String("true"))
        return;
    BuildGridColumns();
    RunDetailQuery();
    // The new columns are the ones shown; closing writes only what the user
    // changes from here on.
    ShownWidthSum = StringGrid1->TotalWidth();
    m_shownOrder = StringGrid1->ColumnsInShownOrder();
}

void TFqdetail::DrillDetailFurther()
{
    const QString key = CurrentKey();
    if (key.isEmpty())
        return;
    // The last two characters are dropped and 明细查询 is appended: 职员回款详情 becomes 职员回款明细查询.
    const QString further = DetailName.left(DetailName.size() - 2) + QStringLiteral("明细查询");
    const QSqlDatabase db = ::data->Dbsetdata;
    const QString conditions = QStringLiteral("select rowid,cfname,content from readset where rname=? and setname='查询条件' and ifr='true' order by ord, rowid");
    QList<QPair<QString, QString>> own;
    {
        QSqlQuery q = FormMetadata::RunLocal(db, conditions, { DetailName });
        while (q.next())
            own.append({ q.value(1).toString(), q.value(2).toString() });
    }
    QList<QPair<qint64, QString>> targets;
    {
        QSqlQuery q = FormMetadata::RunLocal(db, conditions, { further });
        while (q.next())
            targets.append({ q.value(0).toLongLong(), q.value(1).toString() });
    }
    const StringMatrix& m = StringGrid1->GridModel()->Matrix();
    const int row = StringGrid1->Row();
    // Each flagged condition of the further detail takes the value of this detail's condition with
    // the same caption. Failing that, it takes the current row's cell under that caption.
    for (const auto& [rowid, cfname] : targets) {
        bool found = false;
        QString content;
        for (const auto& [name, value] : own) {
            if (name.compare(cfname, Qt::CaseInsensitive) == 0) {
                found = true;
                content = value;
                break;
            }
        }
        if (!found) {
            // The row's cell under that caption; an empty one stops here,
            // with what was copied so far kept.
            const int c = ColumnOf(m, cfname);
            content = c >= 0 ? m.Cell(c, row) : QString();
            if (content.isEmpty())
                return;
        }
        // These values are written into the further detail's own readset rows, where it reads them
        // as its conditions.
        FormMetadata::RunLocal(db, QStringLiteral("update readset set content=? where rowid=?"), { content, rowid });
    }
    // Only the text from the first lowercase "where" is kept. For example, "from x where a=1" with
    // key 17 gives "where a=1 and employee.id=17". Without a "where", the result starts with "
    // and".
    const qsizetype where = ParentWhere.indexOf(QStringLiteral("where"));
    QString parent = where >= 0 ? ParentWhere.mid(where) : QString();
    parent += DetailName == QStringLiteral("职员回款详情") ? QStringLiteral(" and customer.id=") : QStringLiteral(" and employee.id=");
    parent += KeyNumber(key);
    WindowFields fields { { QStringLiteral("DetailName"), further }, { QStringLiteral("ParentWhere"), parent } };
    OpenWindow(QStringLiteral("TFqdetail"), fields);
}

void TFqdetail::SortDetail()
{
    const DialogOutcome outcome = AskDialog(QStringLiteral("职员客户回款详情"), {}, this);
    if (outcome.results.isEmpty())
        return;
    // Only 从大到小排行 sorts descending; any other first answer sorts ascending.
    QString order = QStringLiteral("order by sfmoney");
    if (outcome.results.first() == QStringLiteral("从大到小排行"))
        order += QStringLiteral(" desc");
    const QSqlDatabase db = ::data->Dbsetdata;
    QSqlQuery q = FormMetadata::RunLocal(db, QStringLiteral("select rowid from readset where rname=? and setname='排序'"), { DetailName });
    // The detail's 排序 row is updated if one exists, otherwise inserted. The query is finished
    // before the next statement runs on the same database.
    if (q.next()) {
        const qint64 rowid = q.value(0).toLongLong();
        q.finish();
        FormMetadata::RunLocal(db, QStringLiteral("update readset set qstring=? where rowid=?"), { order, rowid });
    } else {
        q.finish();
        FormMetadata::RunLocal(db, QStringLiteral("insert into readset (rname, setname, qstring) values (?, '排序', ?)"), { DetailName, order });
    }
    RunDetailQuery();
}

void TFqdetail::SetDetailStoreLimits()
{
    const QString key = CurrentKey();
    if (key.isEmpty())
        return;
    const DialogOutcome outcome
        = AskDialog(QStringLiteral("设置库存上下限"), { CurrentCell(QStringLiteral("库存上限")), CurrentCell(QStringLiteral("库存下限")) }, this);
    // Both values are needed; a cancelled or short answer changes nothing.
    if (outcome.results.size() < 2)
        return;
    // The typed text passes through TextNumber and NumberText before going into the SQL. The grid
    // shows the text as it was typed.
    const QString upper = NumberText(TextNumber(outcome.results[0]));
    const QString lower = NumberText(TextNumber(outcome.results[1]));
    ClientDataSet2.CommandText = QStringLiteral("update storegoods set uplimit=") + upper + QStringLiteral(",downlimit=") + lower
        + QStringLiteral(" where id=") + KeyNumber(key);
    ClientDataSet2.Execute();
    StringGridModel* model = StringGrid1->GridModel();
    StringMatrix& m = model->Matrix();
    const int row = StringGrid1->Row();
    m.SetCell(ColumnOf(m, QStringLiteral("库存上限")), row, outcome.results[0]);
    m.SetCell(ColumnOf(m, QStringLiteral("库存下限")), row, outcome.results[1]);
    // The views are notified once, after both cells are set.
    model->CellsChanged();
    // On to the next row of the list, so limits go in row after row.
    if (row + 1 < m.RowCount() && !m.Cell(0, row + 1).isEmpty())
        StringGrid1->SetRow(row + 1);
}

void TFqdetail::SetDetailGoodsLimits()
{
    if (!AskYesNo(QStringLiteral("请确认是否把各分仓库商品的上下限合计值作为商品全部仓库的上下限值？"), QStringLiteral("确认")))
        return;
    const StringMatrix& m = StringGrid1->GridModel()->Matrix();
    const int upperCol = ColumnOf(m, QStringLiteral("库存上限"));
    const int lowerCol = ColumnOf(m, QStringLiteral("库存下限"));
    long double upper = 0, lower = 0;
    // Data rows from 1 are summed, and empty cells are skipped. The sums go to the goods whose id
    // is DetailKey.
    for (int r = 1; r < m.RowCount(); ++r) {
        if (!m.Cell(upperCol, r).isEmpty())
            upper += TextNumber(m.Cell(upperCol, r));
        if (!m.Cell(lowerCol, r).isEmpty())
            lower += TextNumber(m.Cell(lowerCol, r));
    }
    ClientDataSet2.CommandText = QStringLiteral("update goods set uplimit=") + NumberText(upper) + QStringLiteral(",downlimit=")
        + NumberText(lower) + QStringLiteral(" where id=") + KeyNumber(DetailKey);
    ClientDataSet2.Execute();
    ShowMessage(QStringLiteral("设置完毕。"), kHint);
}

void TFqdetail::OpenCustomerCard()
{
    const QString key = CurrentKey();
    if (key.isEmpty())
        return;
    ClientDataSet2.Open(QStringLiteral("select * from customer where id=") + KeyNumber(key));
    const QString kind = ClientDataSet2.IsEmpty() ? QString() : ClientDataSet2.Text(0, QStringLiteral("class"));
    QString entry;
    if (kind.contains(QStringLiteral("零售客户")))
        entry = QStringLiteral("零售客户录入");
    if (kind.contains(QStringLiteral("批发客户")))
        entry = QStringLiteral("批发客户录入");
    if (kind.contains(QStringLiteral("供货商")))
        entry = QStringLiteral("供货商录入");
    WindowFields fields { { QStringLiteral("EntryKind"), entry },
                          { QStringLiteral("EntryAction"), QStringLiteral("查看") },
                          { QStringLiteral("RecordId"), KeyNumber(key) } };
    OpenWindow(QStringLiteral("TFwbaseinfo"), fields);
}

void TFqdetail::RunAutoStockTakeAdjust()
{
    if (!AskYesNo(QStringLiteral("系统将根据本仓库的盘点情况自动生成报损单，报溢单。请确认是否真的进行自动盘盈盘亏？"), QStringLiteral("确认")))
        return;
    // The server gets the statement that produced the current rows. A reply of "false" stops here;
    // any other reply is shown after the list is re-queried.
    const QString reply = ::data->Call(QStringLiteral("pypk_qdetail"), { ClientDataSet1.CommandText });
    if (reply == QLatin1String("false"))
        return;
    // The list shows what is left to settle once the drafts took their rows.
    RunDetailQuery();
    ShowMessage(reply, kHint);
}
