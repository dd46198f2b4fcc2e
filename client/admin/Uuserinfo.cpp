/*
 * Lists the account set's users in a grid whose columns, captions and widths come from the local
 * writeset rows of 用户信息录入, and runs each user action through a server call. Every action reads the
 * selected user's id from hidden column 0 through CurrentId, and FormShow rebuilds the grid after
 * add, delete, password and copy. ClientDataSet1 is shared: FormShow fills it with the list, while
 * LoadUser refills it with a single userinfo row before the password and scope dialogs. Column
 * widths go back to writeset whenever the dialog closes.
 */
#include "Uuserinfo.h"
#include "Uqxdefine.h"

#include "shell/Udialog.h"
#include "pickers/pickerlinks.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/openers.h"
#include "encodings.h"
#include "sqltext.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// kEntry names the metadata rows. kSuperUserId is the id that cannot be deleted and is given no
// rights or scopes editing.
const QString kEntry = QStringLiteral("用户信息录入");
const QString kSuperUserId = QStringLiteral("1");

// The employee picked in the employee picker; false when none was.
bool PickEmployee(WindowFields* fields)
{
    *fields = { { QStringLiteral("ChooseMode"), QStringLiteral("员工选择") }, { QStringLiteral("Caption"), QStringLiteral("员工选择") } };
    // The map is reset before the picker opens, so a Picked value left from an earlier pick cannot
    // count. The picker writes Picked and the ResultSet fields into it.
    OpenWindow(QStringLiteral("TFchoose"), *fields);
    return fields->value(QStringLiteral("Picked")) == QLatin1String("true");
}

// Runs a statement on the local Dbsetdata database, binding the values by position in list order.
// The executed query is returned so callers can step through its rows.
QSqlQuery Local(const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(::data->Dbsetdata);
    q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    q.exec();
    return q;
}
} // namespace

// Cuts the fraction to two digits without rounding: "12.3456" gives "12.34". Texts with no dot or
// more than one dot, such as "5" or "1.2.3", pass unchanged.
QString UserListNumber(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 2)
        return text;
    return parts[0] + QLatin1Char('.') + parts[1].left(2);
}

// ClientDataSet1 runs over the shared socket connection. Every toolbar action runs inside Guarded,
// and autoDefault is off so no button becomes the default one that Enter would press.
TFuserinfo::TFuserinfo(QWidget* parent) : QDialog(parent), ClientDataSet1(&::data->SocketConnection1, 4)
{
    setObjectName(QStringLiteral("Fuserinfo"));
    setWindowTitle(QStringLiteral("用户信息"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto button = [&](const QString& caption, void (TFuserinfo::*action)()) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        b->setFlat(true);
        connect(b, &QPushButton::clicked, this, [this, action] { Guarded([this, action] { (this->*action)(); }); });
        bar->addWidget(b);
        return b;
    };
    SpeedButton1 = button(QStringLiteral("添加(&I)"), &TFuserinfo::AddUser);
    SpeedButton3 = button(QStringLiteral("删除(&D)"), &TFuserinfo::DeleteUser);
    SpeedButton5 = button(QStringLiteral("密码(&M)"), &TFuserinfo::EditPassword);
    SpeedButton7 = button(QStringLiteral("权限(&Q)"), &TFuserinfo::EditRights);
    SpeedButton2 = button(QStringLiteral("权限范围(&F)"), &TFuserinfo::EditScopes);
    SpeedButton4 = button(QStringLiteral("复制权限"), &TFuserinfo::CopyRights);
    SpeedButton6 = new QPushButton(QStringLiteral("退出(&C)"), this);
    SpeedButton6->setFlat(true);
    SpeedButton6->setAutoDefault(false);
    connect(SpeedButton6, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(SpeedButton6);
    bar->addStretch();
    layout->addLayout(bar);
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(17);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    layout->addWidget(StringGrid1);
    // A double-click and Enter on the grid (see keyPressEvent) both open the password dialog for
    // the current row.
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { Guarded([this] { EditPassword(); }); });
    resize(820, 480);
}

void TFuserinfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Guarded([this] { FormShow(); });
}

void TFuserinfo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && StringGrid1->hasFocus()) {
        Guarded([this] { EditPassword(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

// done runs on accept, reject and Escape alike, so the widths are saved however the dialog closes.
void TFuserinfo::done(int result)
{
    Guarded([this] { SaveWidths(); });
    QDialog::done(result);
}

QString TFuserinfo::CurrentId() const
{
    const int row = StringGrid1->currentRow();
    if (row < 0 || !StringGrid1->item(row, 0))
        return QString();
    return StringGrid1->item(row, 0)->text();
}

void TFuserinfo::FormShow()
{
    QStringList fields, captions;
    QList<int> widths;
    // Only fields with ifw 'true' are taken, in ord order, and field i keeps its caption and width
    // at index i.
    QSqlQuery f = Local(QStringLiteral("select efname, cfname, width from writeset where wname=? and setname='主表字段' and ifw='true' order by ord"), { kEntry });
    while (f.next()) {
        fields << f.value(0).toString();
        captions << f.value(1).toString();
        widths << f.value(2).toInt();
    }
    QStringList tables;
    QSqlQuery t = Local(QStringLiteral("select etname from writeset where wname=? and setname='主表名'"), { kEntry });
    while (t.next())
        tables << t.value(0).toString();
    // Without fields or a table name there is nothing to query, and the grid keeps what it showed.
    if (fields.isEmpty() || tables.isEmpty())
        return;
    ClientDataSet1.Open(QStringLiteral("select ") + fields.join(QLatin1Char(',')) + QStringLiteral(" from ") + tables.join(QLatin1Char(',')) +
                        QStringLiteral(" order by number,id"));

    // The current row is remembered before the clear, so the selection survives a rebuild while
    // that row still exists.
    const int keepRow = StringGrid1->currentRow();
    StringGrid1->clear();
    QStringList headers { QString(), QStringLiteral("行号") };
    // Maps grid columns to record fields. Column 0 is field 0 (the hidden id), column 1 is the row
    // number (-1, no field), and each captioned field follows. For example, captions {"", "编号",
    // "", "姓名"} fill columns 2 and 3 from fields 1 and 3.
    QList<int> columnFields { 0, -1 };
    for (int i = 0; i < captions.size(); ++i)
        if (!captions[i].isEmpty()) {
            headers << captions[i];
            columnFields << i;
        }
    StringGrid1->setColumnCount(int(headers.size()));
    StringGrid1->setHorizontalHeaderLabels(headers);
    StringGrid1->setColumnHidden(0, true);
    StringGrid1->setColumnWidth(1, 43);
    for (int c = 2; c < headers.size(); ++c)
        StringGrid1->setColumnWidth(c, widths.value(columnFields[c]));
    const int records = ClientDataSet1.RecordCount();
    // At least 16 rows are shown even for a short list. Rows past the records stay empty, and
    // CurrentId returns "" for them.
    StringGrid1->setRowCount(qMax(16, records));
    const Wire::RowSet& rows = ClientDataSet1.Rows();
    for (int r = 0; r < records; ++r) {
        auto cell = [&](int column, const QString& text) { StringGrid1->setItem(r, column, new QTableWidgetItem(text)); };
        cell(0, rows.rows[r].value(0).toString());
        cell(1, QString::number(r + 1));
        for (int c = 2; c < headers.size(); ++c) {
            const QVariant v = rows.rows[r].value(columnFields[c]);
            // Only Double values go through UserListNumber; values of every other type show their
            // text as is.
            cell(c, v.typeId() == QMetaType::Double ? UserListNumber(v.toString()) : v.toString());
        }
    }
    if (keepRow >= 0 && keepRow < records)
        StringGrid1->setCurrentCell(keepRow, 1);
}

void TFuserinfo::AddUser()
{
    WindowFields fields;
    if (!PickEmployee(&fields))
        return;
    // The new user is sent as number|name of the picked employee.
    WriteUser(QStringLiteral("添加"), fields.value(QStringLiteral("ResultSet.number")) + QLatin1Char('|') + fields.value(QStringLiteral("ResultSet.name")));
}

void TFuserinfo::WriteUser(const QString& dotype, const QString& pstring)
{
    const QString reply = ::data->Call(QStringLiteral("writeuserinfo"), { dotype, pstring });
    if (reply == QLatin1String("true"))
        FormShow();
    else
        ShowMessage(reply);
}

bool TFuserinfo::LoadUser(const QString& id)
{
    ClientDataSet1.Open(QStringLiteral("select * from userinfo where id=") + SqlQuote(id));
    // Returns false when the id no longer has a row; callers then stop without a call.
    return !ClientDataSet1.IsEmpty();
}

void TFuserinfo::DeleteUser()
{
    const QString id = CurrentId();
    if (id.isEmpty())
        return;
    if (id == kSuperUserId) {
        ShowMessage(QStringLiteral("超级用户不能被删除。"));
        return;
    }
    if (!AskYesNo(QStringLiteral("用户删除后，将不可恢复，是否真的删除？"), QStringLiteral("确认")))
        return;
    WriteUser(QStringLiteral("删除"), id);
}

void TFuserinfo::EditPassword()
{
    const QString id = CurrentId();
    if (id.isEmpty())
        return;
    if (!LoadUser(id))
        return;
    // No one reads a password back: the field starts empty, and left empty
    // it keeps the user's password.
    const DialogOutcome outcome = AskDialog(QStringLiteral("用户密码"), { ClientDataSet1.Text(0, QStringLiteral("name")), QString() }, this);
    // Fewer than two results means the dialog was cancelled. The list is rebuilt anyway, because
    // LoadUser replaced it in ClientDataSet1.
    if (outcome.results.size() < 2) {
        FormShow();
        return;
    }
    // The server keeps names unique (login, rights and scopes find a user
    // by name) and the password as its digest.
    const QString reply = ::data->Call(QStringLiteral("userpassword"), { id, outcome.results.at(0), outcome.results.at(1) });
    if (reply != QLatin1String("true"))
        ShowMessage(reply);
    FormShow();
}

void TFuserinfo::EditRights()
{
    const QString id = CurrentId();
    if (id.isEmpty())
        return;
    if (id == kSuperUserId) {
        ShowMessage(QStringLiteral("超级用户具有所有的权限。"));
        return;
    }
    TFqxdefine editor(this);
    editor.RightsUserId = id.toLongLong();
    editor.exec();
}

void TFuserinfo::EditScopes()
{
    const QString id = CurrentId();
    if (id.isEmpty())
        return;
    if (id == kSuperUserId) {
        ShowMessage(QStringLiteral("超级用户具有所有的权限。"));
        return;
    }
    if (!LoadUser(id))
        return;
    QStringList inputs;
    for (const char* f : { "store", "sell", "customer", "subject" })
        inputs << ClientDataSet1.Text(0, QLatin1String(f));
    const DialogOutcome outcome = AskDialog(QStringLiteral("权限范围"), inputs, this);
    // On cancel this returns without a rebuild, so ClientDataSet1 still holds only this user's
    // row.
    if (outcome.results.size() < 4)
        return;
    // The row is loaded again after the dialog so the update applies to a current record. If the
    // user is gone by then, nothing is written.
    if (!LoadUser(id))
        return;
    const QStringList& r = outcome.results;
    Wire::ApplyRow row;
    row.kind = Wire::ApplyRow::Update;
    row.key = id.toLongLong();
    row.values = { { QStringLiteral("store"), r[0] }, { QStringLiteral("sell"), r[1] }, { QStringLiteral("customer"), r[2] }, { QStringLiteral("subject"), r[3] } };
    ::data->SocketConnection1.apply(ClientDataSet1.Provider(), QStringLiteral("userinfo"), QStringLiteral("id"), { row });
    const int current = StringGrid1->currentRow();
    // The grid is patched instead of rebuilt: columns 4 to 7 receive store, customer, sell and
    // subject in that order. Columns the layout lacks are skipped.
    const QList<QPair<int, QString>> cells = { { 4, r[0] }, { 5, r[2] }, { 6, r[1] }, { 7, r[3] } };
    for (const auto& [column, text] : cells)
        if (column < StringGrid1->columnCount())
            StringGrid1->setItem(current, column, new QTableWidgetItem(text));
}

void TFuserinfo::CopyRights()
{
    if (!AskYesNo(QStringLiteral("复制权限将把另一个用户的权限复制给当前选中的用户，是否真的需要复制？"), QStringLiteral("确认")))
        return;
    WindowFields fields;
    if (!PickEmployee(&fields))
        return;
    const int row = StringGrid1->currentRow();
    // The target user is named by the text in grid column 3, not by id. With no current row, the
    // call goes with an empty target.
    const QString target = row >= 0 && StringGrid1->item(row, 3) ? StringGrid1->item(row, 3)->text() : QString();
    const QString reply = ::data->Call(QStringLiteral("copyqx"), { fields.value(QStringLiteral("ResultSet.name")), target });
    if (reply == QLatin1String("true")) {
        FormShow();
        ShowMessage(QStringLiteral("权限复制完成。"));
    } else {
        ShowMessage(QStringLiteral("权限复制失败。"));
    }
}

void TFuserinfo::SaveWidths()
{
    // Column 1 has a fixed width and is never saved. Columns with empty headers are skipped, and
    // each width is matched to its metadata row by caption.
    for (int c = 2; c < StringGrid1->columnCount(); ++c) {
        const QTableWidgetItem* header = StringGrid1->horizontalHeaderItem(c);
        if (!header || header->text().isEmpty())
            continue;
        Local(QStringLiteral("update writeset set width=? where wname=? and setname='主表字段' and cfname=?"),
              { StringGrid1->columnWidth(c), kEntry, header->text() });
    }
}
