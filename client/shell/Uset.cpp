/*
 * Runs the field layout window: a check list of the items a form or report part can offer on the
 * left and, on the right, a grid over the working table "settemp" that holds the checked items
 * with their order, sizes, positions and defaults. The opener sets SetKind, SetName and
 * SetTablePart or SetQueryPart before showing it, because the first show calls FormShow, which
 * reads the part rows and fills the list and working table. Checking or unchecking an item adds or
 * removes its working row through ItemChanged. Save checks the required items, then lets
 * FieldLayout::Save write the layout, and every close ends in done, which resets the working
 * table.
 */
#include "Uset.h"

#include "Udata.h"
#include "Uerror.h"
#include "fieldlayout.h"
#include "metadata.h"
#include "rowgrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Every step of this window works on the data module's Dbsetdata connection, so the working table
// and the part rows are read and written there.
QSqlDatabase Settings() { return ::data->Dbsetdata; }

// The choices of the default-value column for a form; a report part gets only the first two of
// them.
const QStringList kFormDefaults = { QStringLiteral("上一次的值"), QStringLiteral("当前日期"), QStringLiteral("自动编号"),
                                    QStringLiteral("操作员"),     QStringLiteral("零售价"),   QStringLiteral("批发价"),
                                    QStringLiteral("调拨价"),     QStringLiteral("最近进价"), QStringLiteral("售价3"),
                                    QStringLiteral("售价4") };

} // namespace

// Only the widgets are built here; nothing is read until the first show, because the opener sets
// SetKind, SetName and the part after construction.
TFset::TFset(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fset"));
    setWindowTitle(QStringLiteral("设置"));
    setModal(true);
    resize(700, 500);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto* layout = new QVBoxLayout(this);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(Splitter1);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    Label1 = new QLabel(QStringLiteral("[可选项目]："), left);
    CheckListBox1 = new QListWidget(left);
    leftLayout->addWidget(Label1);
    leftLayout->addWidget(CheckListBox1);
    auto* right = new QWidget(Splitter1);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    Label2 = new QLabel(QStringLiteral("[被选项目]："), right);
    DBGrid1 = new RowGrid(right);
    // Rows of this grid come only from the check list, so Enter is told not to append one.
    DBGrid1->SetAppendOnEnter(false);
    DBGrid1->verticalHeader()->hide();
    rightLayout->addWidget(Label2);
    rightLayout->addWidget(DBGrid1);
    Splitter1->addWidget(left);
    Splitter1->addWidget(right);
    Splitter1->setSizes({ 180, 520 });
    layout->addWidget(Splitter1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto button = [&](const QString& text) {
        auto* b = new QPushButton(text, this);
        // Without autoDefault off, Enter pressed while editing the grid would press the first
        // button and save the window.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    BitBtn1 = button(QStringLiteral("确定(&O)"));
    BitBtn2 = button(QStringLiteral("取消(&C)"));
    BitBtn3 = button(QStringLiteral("全选(&A)"));
    BitBtn4 = button(QStringLiteral("全清(&E)"));
    layout->addLayout(buttons);

    // Each button action except Cancel runs inside Guarded, the same wrapper showEvent and done
    // use.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Guarded([this] { Save(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { Guarded([this] { SelectAll(); }); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { Guarded([this] { ClearAll(); }); });
    // m_filling is set while FormShow clears and fills the list; each new item and check state
    // raises itemChanged, and without the flag the fill would add or remove working rows a second
    // time.
    connect(CheckListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_filling)
            Guarded([this, item] { ItemChanged(item); });
    });
}

// The kind of rows read: a form goes by its table part, a report by its query part.
QString TFset::RowKind() const { return FieldLayout::RowKind(SetKind, SetTablePart, SetQueryPart); }

void TFset::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent runs on every show, so the window is centred and filled only the first time.
    if (m_shown)
        return;
    m_shown = true;
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    Guarded([this] { FormShow(); });
}

void TFset::FormShow()
{
    // Set here as well, so a direct call to FormShow is not repeated when the window is then
    // shown.
    m_shown = true;
    QSqlDatabase db = Settings();
    FieldLayout::ResetWork(db);
    m_filling = true;
    CheckListBox1->clear();
    m_filling = false;
    const bool form = FieldLayout::IsForm(SetKind);
    if (form) {
        // A form keeps in PartTable the table behind its part: the detail table's name for "细表",
        // the main table's name otherwise.
        PartTable = FormMetadata::WritesetTable(db, SetName, SetTablePart == QStringLiteral("细表") ? QStringLiteral("细表名") : QStringLiteral("主表名"));
        // When the form's user fields cannot be restored, filling stops: the list stays empty and
        // the grid is never opened.
        if (!FieldLayout::RestoreUserFields(db, SetName, SetTablePart))
            return;
    }
    m_filling = true;
    // Each part row becomes a checkable item, checked when it is in use; every used row is also
    // copied into the working table, so the grid opens with exactly the checked items.
    for (const FieldLayout::PartRow& r : FieldLayout::PartRows(db, SetKind, SetName, RowKind())) {
        auto* item = new QListWidgetItem(r.cfname, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(r.used ? Qt::Checked : Qt::Unchecked);
        if (r.used)
            FieldLayout::AppendWork(db, r);
    }
    m_filling = false;

    // Each column gives the field, its caption, a list of choices (empty for free entry), two
    // flags and a width in pixels.
    QList<GridColumn> columns = {
        { QStringLiteral("ord"), QStringLiteral("顺序"), {}, true, true, 40 },
        { QStringLiteral("cfname"), QStringLiteral("项目名称"), {}, false, false, 165 },
        { QStringLiteral("width"), QStringLiteral("宽度"), {}, true, false, 70 },
        { QStringLiteral("def"), QStringLiteral("默认值"),
          form ? kFormDefaults : QStringList { QStringLiteral("上一次的值"), QStringLiteral("当前日期") }, false, false, 100 },
        { QStringLiteral("lft"), QStringLiteral("左间距"), {}, true, false, 70 },
        { QStringLiteral("tp"), QStringLiteral("上间距"), {}, true, false, 70 },
    };
    // Only forms place fields by height and choose where the cursor starts ("是" or "否").
    if (form) {
        columns.append({ QStringLiteral("height"), QStringLiteral("高度"), {}, true, false, 70 });
        columns.append({ QStringLiteral("beg"), QStringLiteral("光标起始"), { QStringLiteral("是"), QStringLiteral("否") }, false, false, 70 });
    }
    DBGrid1->SetColumns(columns);
    // Rows with the same ord keep the order they were added in, through rowid.
    DBGrid1->Open(db, QStringLiteral("settemp"), QString(), QStringLiteral("ord, rowid"));
}

// Posts any edit pending in the grid first; the reload at the end would otherwise lose it. The
// item is matched to its part row by caption, case ignored, and only the first match acts; with no
// match the grid is just reloaded.
void TFset::ItemChanged(QListWidgetItem* item)
{
    QSqlDatabase db = Settings();
    DBGrid1->PostPending();
    const QList<FieldLayout::PartRow> rows = FieldLayout::PartRows(db, SetKind, SetName, RowKind());
    for (const FieldLayout::PartRow& r : rows) {
        if (r.cfname.compare(item->text(), Qt::CaseInsensitive) != 0)
            continue;
        if (item->checkState() == Qt::Checked)
            FieldLayout::AppendWork(db, r);
        else
            FieldLayout::RemoveWork(db, r.idstring);
        break;
    }
    DBGrid1->Reload();
}

// Each item whose state changes goes through ItemChanged, so checking all adds one working row per
// item that was unchecked.
void TFset::SelectAll()
{
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() != Qt::Checked)
            CheckListBox1->item(i)->setCheckState(Qt::Checked);
}

// Likewise, each item that was not unchecked loses its working row through ItemChanged.
void TFset::ClearAll()
{
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() != Qt::Unchecked)
            CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
}

// The pending grid edit is posted before the check, so the required items are compared with the
// working rows as the user left them.
void TFset::Save()
{
    QSqlDatabase db = Settings();
    DBGrid1->PostPending();
    const QString missing = FieldLayout::MissingRequired(FieldLayout::PartRows(db, SetKind, SetName, RowKind()), FieldLayout::Work(db));
    if (!missing.isEmpty()) {
        ShowMessage(missing + QStringLiteral("为必选项目，请选中。"), kInfoCaption);
        return;
    }
    // Only Saved closes the window as accepted; a duplicate caption keeps it open for the user to
    // rename.
    switch (FieldLayout::Save(db, SetKind, SetName, RowKind())) {
    case FieldLayout::SaveResult::DuplicateCaption:
        ShowMessage(QStringLiteral("项目名称不能相同，请修改。"), kInfoCaption);
        return;
    case FieldLayout::SaveResult::Failed:
        // A form's window stays open to try again; a report's closes.
        if (FieldLayout::IsForm(SetKind))
            return;
        reject();
        return;
    case FieldLayout::SaveResult::Saved:
        // Tells the opener the layout changed and its window must be rebuilt.
        SetChanged = true;
        accept();
        return;
    }
}

// Every way of closing (OK, Cancel, Esc, a failed report save) passes here; the grid lets go of
// its rows before the working table they show is reset.
void TFset::done(int result)
{
    DBGrid1->CloseRows();
    Guarded([] { FieldLayout::ResetWork(Settings()); });
    QDialog::done(result);
}
