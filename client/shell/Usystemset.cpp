/*
 * A modal dialog for editing metadata tables through four tabs: catalogue, forms, reports and
 * layouts. Each tab's controls live in m_pages[int(tab)]: an editable name box, a set-name box on
 * every tab but the catalogue, a RowGrid and action buttons. A grid is loaded only when a name is
 * opened. OpenRows checks the boxes, seeds the part through MetaEdit, sets the name columns that
 * new rows receive, and opens the grid on Meta() filtered by MetaEdit::Where. Any text change in a
 * box closes that tab's grid. Pending grid edits are posted before copy, paste and twin creation,
 * and when the dialog closes.
 */
#include "Usystemset.h"

#include "Udata.h"
#include "Uerror.h"
#include "metarequired.h"
#include "rowgrid.h"
#include "shell/prompts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

using MetaEdit::Tab;

namespace {

// The pick list for the flag-like columns, which store the literal text "true" or "false".
const QStringList kFlags = { QStringLiteral("true"), QStringLiteral("false") };

// Picker names offered in the xzname column of the Forms tab; ReportPickers below is the list for
// the Reports tab and differs from this one in both directions.
QStringList FormPickers()
{
    return { QStringLiteral("零售客户类别"), QStringLiteral("供货商类别"), QStringLiteral("批发客户类别"), QStringLiteral("商品类别"),
             QStringLiteral("科目类别"), QStringLiteral("分店仓库类别"), QStringLiteral("员工类别"), QStringLiteral("零售客户选择"),
             QStringLiteral("批发客户选择"), QStringLiteral("供货商选择"), QStringLiteral("商品选择"), QStringLiteral("分店仓库选择"),
             QStringLiteral("日期选择"), QStringLiteral("员工选择"), QStringLiteral("科目选择"), QStringLiteral("民族选择"),
             QStringLiteral("职业选择") };
}

QStringList ReportPickers()
{
    return { QStringLiteral("零售客户类别"), QStringLiteral("商品类别"), QStringLiteral("科目类别"), QStringLiteral("分店仓库类别"),
             QStringLiteral("员工类别"), QStringLiteral("零售客户选择"), QStringLiteral("批发客户选择"), QStringLiteral("供货商选择"),
             QStringLiteral("商品选择"), QStringLiteral("分店仓库选择"), QStringLiteral("日期选择"), QStringLiteral("员工选择"),
             QStringLiteral("科目选择"), QStringLiteral("单据类型选择") };
}

// Text and Number differ only in their pick list and in the last three members: Number has no
// picks, true in the fourth member and 60 in the last, where Text has 0.
GridColumn Text(const char* field, const char* title, QStringList picks = {})
{
    return { QString::fromUtf8(field), QString::fromUtf8(title), std::move(picks), false, false, 0 };
}
GridColumn Number(const char* field, const char* title)
{
    return { QString::fromUtf8(field), QString::fromUtf8(title), {}, true, false, 60 };
}

// The grid columns of each tab. Their field names are the columns the grid reads and writes once
// OpenRows opens MetaEdit::TableOf(tab).
QList<GridColumn> ColumnsOf(Tab tab)
{
    switch (tab) {
    case Tab::Catalogue:
        return { Text("cfname", "字段含义"),
                 Text("efname", "字段名称"),
                 Text("ftype", "字段类型", { QStringLiteral("字符型"), QStringLiteral("整型"), QStringLiteral("逻辑型"), QStringLiteral("实型"), QStringLiteral("自动加一型") }),
                 Number("fsize", "字段大小"),
                 Text("wkind", "录入方式", { QStringLiteral("手填"), QStringLiteral("选择") }),
                 Text("ifkey", "是否为主键", kFlags) };
    case Tab::Forms:
        return { Number("ord", "顺序"),
                 Text("etname", "表名"),
                 Text("cfname", "中文字段名"),
                 Text("efname", "字段名"),
                 Text("wkind", "录入方式", { QStringLiteral("手填"), QStringLiteral("选择") }),
                 Number("width", "宽度"),
                 Text("wobject", "录入控件", { QStringLiteral("edit"), QStringLiteral("dbedit"), QStringLiteral("dbcombobox"), QStringLiteral("dbmemo") }),
                 Text("xzname", "选择名", FormPickers()),
                 Text("site", "位置", { QStringLiteral("上"), QStringLiteral("下") }),
                 Number("lft", "左间距"),
                 Number("tp", "上间距"),
                 Number("height", "高度"),
                 Text("ifkey", "是否为关键字", kFlags),
                 Text("ifw", "是否录入", kFlags),
                 Text("readonly", "只读", kFlags),
                 Text("require", "必填", kFlags),
                 Text("ifcanw", "是否可改", kFlags),
                 Text("ifonly", "是否值唯一", kFlags),
                 Text("def", "默认值",
                      { QStringLiteral("上一次的值"), QStringLiteral("当前日期"), QStringLiteral("自动编号"), QStringLiteral("操作员"),
                        QStringLiteral("零售价"), QStringLiteral("批发价"), QStringLiteral("调拨价"), QStringLiteral("最近进价"),
                        QStringLiteral("售价3"), QStringLiteral("售价4") }),
                 Text("beg", "起始", kFlags),
                 Text("slist", "字符串列表"),
                 Text("xzparam", "选择参数"),
                 Text("idstring", "标识") };
    case Tab::Reports:
        return { Number("ord", "顺序"),
                 Text("etname", "表名"),
                 Text("efname", "字段名"),
                 Text("cfname", "字段含义"),
                 Text("ftype", "字段类型", { QStringLiteral("字符型"), QStringLiteral("数字型") }),
                 Text("xzname", "选择名", ReportPickers()),
                 Text("xzparam", "选择参数"),
                 Text("wobject", "录入控件", { QStringLiteral("edit"), QStringLiteral("checkbox"), QStringLiteral("radiobutton"), QStringLiteral("combobox") }),
                 Text("content", "内容"),
                 Number("width", "宽度"),
                 Number("lft", "左间距"),
                 Number("tp", "上间距"),
                 Text("ifr", "是否查询", kFlags),
                 Text("require", "是否必查", kFlags),
                 Text("ifcanw", "是否可改", kFlags),
                 Text("def", "默认值", { QStringLiteral("上一次的值"), QStringLiteral("当前日期") }),
                 Text("qstring", "查询字符串"),
                 Text("idstring", "标识") };
    case Tab::Layouts:
        return { Number("ord", "顺序"),
                 Text("cfname", "项目名称"),
                 Text("efname", "字段名"),
                 Text("ptype", "打印类型",
                      { QStringLiteral("名+值"), QStringLiteral("名+值+线"), QStringLiteral("名"), QStringLiteral("数据值"),
                        QStringLiteral("名+线"), QStringLiteral("名+框"), QStringLiteral("打印日期"), QStringLiteral("页号") }),
                 Text("content", "项目内容"),
                 Number("lft", "左间距"),
                 Number("tp", "上间距"),
                 Number("width", "宽度"),
                 Number("height", "高度"),
                 Text("ifp", "是否打印", kFlags),
                 Text("fontname", "字体名称"),
                 Number("fontsize", "字体大小"),
                 Text("pagesize", "页面大小"),
                 Text("way", "打印方向"),
                 Text("idstring", "标识字符串") };
    }
    // Reached only for a value outside the four tabs, which yields a grid with no columns.
    return {};
}

// The texts of a tab's messages: empty name when opening, empty name of
// the other actions, the question of 清空.
struct Texts {
    const char* openEmpty;
    // Empty for the catalogue. Its clear path returns before NeedName is called, and its page has
    // no copy or paste buttons.
    const char* actionEmpty;
    const char* clearAsk;
};

// Returns raw UTF-8 literals; every caller converts them with QString::fromUtf8.
Texts TextsOf(Tab tab)
{
    switch (tab) {
    case Tab::Catalogue: return { "请选择或输入表名。", "", "清空操作将清空本表的字段设置，是否真的清空？" };
    case Tab::Forms: return { "请选择或输入录入名称。", "请输入录入名称。", "清空操作将清空本录入的设置，是否真的清空？" };
    case Tab::Reports: return { "请选择或输入查询名称。", "请输入查询名称。", "清空操作将清空本查询的设置，是否真的清空？" };
    case Tab::Layouts: return { "请选择或输入打印名称。", "请输入打印名称。", "清空操作将清空本打印的设置，是否真的清空？" };
    }
    return {};
}

// Adds a typed name the list lacks and selects it. It does nothing for a null box, empty text or
// an exact match already in the list. Signals are blocked so the box's currentTextChanged handler
// does not close the grid that OpenRows is about to open.
void AddToList(QComboBox* box, const QString& text)
{
    if (box && !text.isEmpty() && box->findText(text, Qt::MatchExactly) < 0) {
        const QSignalBlocker block(box);
        box->addItem(text);
        box->setCurrentText(text);
    }
}

// Every metadata read and write in this dialog goes through this connection. Only CreateTwins also
// uses Dbywdata.
QSqlDatabase Meta() { return ::data->Dbsetdata; }

} // namespace

// Exit maps to reject(), and the done() override posts pending edits on every close path, accept
// or reject.
TFsystemset::TFsystemset(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fsystemset"));
    setWindowTitle(QStringLiteral("系统设置"));
    setModal(true);
    resize(624, 437);
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);
    BuildPage(Tab::Catalogue, QStringLiteral("数据库设置"));
    BuildPage(Tab::Forms, QStringLiteral("录入设置"));
    BuildPage(Tab::Reports, QStringLiteral("查询设置"));
    BuildPage(Tab::Layouts, QStringLiteral("打印设置"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    ExitButton = new QPushButton(QStringLiteral("退出"), this);
    ExitButton->setAutoDefault(false);
    bottom->addWidget(ExitButton);
    layout->addLayout(bottom);
    connect(ExitButton, &QPushButton::clicked, this, [this] { reject(); });
}

// Builds one tab and wires it. The lambdas capture p by reference into m_pages, which lives as
// long as the dialog. The text-changed handler reads p.Grid only when the signal fires, so it
// works even though it is connected before the grid exists.
void TFsystemset::BuildPage(Tab tab, const QString& caption)
{
    Page& p = m_pages[int(tab)];
    p.tab = tab;
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    auto combo = [&](const QString& label) {
        top->addWidget(new QLabel(label, page));
        auto* box = new QComboBox(page);
        box->setEditable(true);
        // With NoInsert, pressing Enter does not add the typed text to the list; only a successful
        // OpenRows adds it, through AddToList.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(150);
        // Routes Enter in this box to eventFilter, which opens the rows or completes the name.
        box->installEventFilter(this);
        top->addWidget(box);
        connect(box, &QComboBox::currentTextChanged, this, [&p] { p.Grid->CloseRows(); });
        return box;
    };
    // Indexed by int(tab), so the order must follow the enum's values, as m_pages does.
    static const char* nameLabels[] = { "表名", "录入名称", "查询名称", "打印名称" };
    p.NameBox = combo(QString::fromUtf8(nameLabels[int(tab)]));
    // The catalogue's SetBox stays null, and later code tests for that.
    if (tab != Tab::Catalogue)
        p.SetBox = combo(QStringLiteral("设置名称"));
    p.OpenButton = new QPushButton(QStringLiteral("打开(&O)"), page);
    p.OpenButton->setAutoDefault(false);
    top->addWidget(p.OpenButton);
    top->addStretch();
    v->addLayout(top);

    p.Grid = new RowGrid(page);
    p.Grid->setObjectName(QStringLiteral("Grid%1").arg(int(tab) + 1));
    p.Grid->SetColumns(ColumnsOf(tab));
    // The check receives a reader of the same row's other cells, so RequiredRowRefusal can judge a
    // field's new value against the rest of the row. Its result is passed back unchanged.
    p.Grid->SetCellCheck([tab](const RowGrid& grid, int row, const QString& field, const QString& value) {
        return MetaEdit::RequiredRowRefusal(tab, [&](const QString& column) { return grid.Text(row, column); }, field, value);
    });
    v->addWidget(p.Grid);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& text) {
        auto* b = new QPushButton(text, page);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    p.AddButton = button(QStringLiteral("添加"));
    p.InsertButton = button(QStringLiteral("插入"));
    p.DeleteButton = button(QStringLiteral("删除"));
    p.ClearButton = button(QStringLiteral("清空"));
    if (tab == Tab::Catalogue) {
        p.CreateButton = button(QStringLiteral("创建数据库..."));
    } else {
        p.CopyButton = button(QStringLiteral("复制"));
        p.PasteButton = button(QStringLiteral("粘贴"));
        // Stays disabled until CopyRows has filled p.copied, so a paste always has a copy behind
        // it.
        p.PasteButton->setEnabled(false);
    }
    buttons->addStretch();
    v->addLayout(buttons);
    PageControl1->addTab(page, caption);

    // Skips null buttons: Copy and Paste on the catalogue, Create on the other tabs. Every action
    // runs inside Guarded. The tab is captured by value.
    auto on = [this](QPushButton* b, auto fn) {
        if (b)
            connect(b, &QPushButton::clicked, this, [fn] { Guarded(fn); });
    };
    on(p.OpenButton, [this, tab] { OpenRows(tab); });
    on(p.AddButton, [this, tab] { AddRow(tab); });
    on(p.InsertButton, [this, tab] { InsertRow(tab); });
    on(p.DeleteButton, [this, tab] { DeleteRow(tab); });
    on(p.ClearButton, [this, tab] { ClearRows(tab); });
    on(p.CopyButton, [this, tab] { CopyRows(tab); });
    on(p.PasteButton, [this, tab] { PasteRows(tab); });
    on(p.CreateButton, [this] { CreateTwins(); });
}

// Runs on every show, not only the first. Each showing re-centres the dialog on its screen and
// reloads all name lists.
void TFsystemset::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* s = screen())
        move(s->geometry().center() - rect().center());
    Guarded([this] { FillSelectors(); });
}

void TFsystemset::FillSelectors()
{
    for (Page& p : m_pages) {
        // The boxes are refilled with signals blocked, so the grid is closed once, explicitly,
        // below.
        for (QComboBox* box : { p.NameBox, p.SetBox }) {
            if (!box)
                continue;
            const QSignalBlocker block(box);
            box->clear();
            box->addItems(box == p.NameBox ? MetaEdit::Names(Meta(), p.tab) : MetaEdit::SetNames(Meta(), p.tab));
            // No entry is preselected, so the user must pick or type a name before anything opens.
            box->setCurrentIndex(-1);
            box->setEditText(QString());
        }
        p.Grid->CloseRows();
    }
}

// Enter in a tab's last box (the set box, or the name box on the catalogue) opens the rows. Enter
// in a name box that has a set box after it selects the first entry containing the typed text. For
// example, typing part of a name selects the first list entry that includes it. Empty text matches
// the first entry. Both cases consume the key.
bool TFsystemset::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            for (Page& p : m_pages) {
                // This test comes first, so on the catalogue Enter in the name box opens the rows
                // rather than completing the name.
                QComboBox* last = p.SetBox ? p.SetBox : p.NameBox;
                if (watched == last) {
                    Guarded([&] { OpenRows(p.tab); });
                    return true;
                }
                if (watched == p.NameBox && p.SetBox) {
                    // Enter in the name: the first name that holds the typed text.
                    const QString typed = p.NameBox->currentText();
                    for (int i = 0; i < p.NameBox->count(); ++i)
                        if (p.NameBox->itemText(i).contains(typed)) {
                            p.NameBox->setCurrentIndex(i);
                            break;
                        }
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A missing name, or a missing set where a set box exists, shows the tab's message, closes the
// grid and focuses the box at fault. Otherwise the names are added to the lists and the grid opens
// on the matching rows.
void TFsystemset::OpenRows(Tab tab)
{
    Page& p = m_pages[int(tab)];
    const Texts texts = TextsOf(tab);
    const QString name = p.NameBox->currentText();
    const QString set = p.SetBox ? p.SetBox->currentText() : QString();
    auto refuse = [&](const QString& text, QComboBox* box) {
        ShowMessage(text, kInfoCaption);
        p.Grid->CloseRows();
        box->setFocus();
    };
    if (name.isEmpty())
        return refuse(QString::fromUtf8(texts.openEmpty), p.NameBox);
    if (p.SetBox && set.isEmpty())
        return refuse(QStringLiteral("请选择或输入设置名称。"), p.SetBox);
    AddToList(p.NameBox, name);
    // Layouts has a set box, but a newly typed set name is not added to its list.
    if (tab == Tab::Forms || tab == Tab::Reports)
        AddToList(p.SetBox, set);
    // Runs before Open, so the grid reads whatever this writes.
    MetaEdit::SeedEmptyPart(Meta(), tab, name, set);
    // Rows added in the grid are stamped with the opened name and, on tabs with a set box, with
    // setname as well.
    QList<QPair<QString, QString>> names = { { MetaEdit::NameColumn(tab), name } };
    if (p.SetBox)
        names.append({ QStringLiteral("setname"), set });
    p.Grid->SetNewRowValues(names);
    p.Grid->Open(Meta(), MetaEdit::TableOf(tab), MetaEdit::Where(tab, name, set));
    p.Grid->setFocus();
    if (p.Grid->rowCount() > 0)
        p.Grid->setCurrentCell(0, 0);
}

// The catalogue only appends when the grid already holds a row. The other tabs need only an open
// grid, even one that is empty.
void TFsystemset::AddRow(Tab tab)
{
    Page& p = m_pages[int(tab)];
    if (tab == Tab::Catalogue ? p.Grid->rowCount() > 0 : p.Grid->IsOpen())
        p.Grid->AppendRow();
    p.Grid->setFocus();
}

void TFsystemset::InsertRow(Tab tab)
{
    Page& p = m_pages[int(tab)];
    // Catalogue and Reports require existing rows to insert; Forms and Layouts need only an open
    // grid.
    const bool rowsNeeded = tab == Tab::Catalogue || tab == Tab::Reports;
    if (rowsNeeded ? p.Grid->rowCount() > 0 : p.Grid->IsOpen())
        p.Grid->InsertRow();
    p.Grid->setFocus();
}

void TFsystemset::DeleteRow(Tab tab)
{
    Page& p = m_pages[int(tab)];
    // Does nothing on an empty grid or when no row is current; otherwise a confirmation is
    // required.
    if (p.Grid->rowCount() == 0 || p.Grid->currentRow() < 0)
        return;
    if (AskYesNo(QStringLiteral("数据删除后将不可恢复，是否真的删除？"), kConfirmCaption))
        p.Grid->DeleteCurrent();
}

// Checks only the name box; the set box may be empty.
bool TFsystemset::NeedName(Page& p, const QString& text)
{
    if (!p.NameBox->currentText().isEmpty())
        return true;
    ShowMessage(text, kInfoCaption);
    return false;
}

// The catalogue clear skips the name check, removes the cleared name from the list and blanks the
// box. The other tabs require a name. Forms and Reports then blank both boxes, while Layouts keeps
// them.
void TFsystemset::ClearRows(Tab tab)
{
    Page& p = m_pages[int(tab)];
    const Texts texts = TextsOf(tab);
    const QString name = p.NameBox->currentText();
    const QString set = p.SetBox ? p.SetBox->currentText() : QString();
    if (tab == Tab::Catalogue) {
        if (!AskYesNo(QString::fromUtf8(texts.clearAsk), kConfirmCaption))
            return;
        // The grid is closed before the rows behind it are cleared.
        p.Grid->CloseRows();
        MetaEdit::Clear(Meta(), tab, name, QString());
        // Blocked so that removing and blanking the entry does not run the text-changed handler a
        // second time.
        const QSignalBlocker block(p.NameBox);
        const int at = p.NameBox->findText(name, Qt::MatchExactly);
        if (at >= 0)
            p.NameBox->removeItem(at);
        p.NameBox->setCurrentIndex(-1);
        p.NameBox->setEditText(QString());
        return;
    }
    if (!NeedName(p, QString::fromUtf8(texts.actionEmpty)))
        return;
    if (!AskYesNo(QString::fromUtf8(texts.clearAsk), kConfirmCaption))
        return;
    p.Grid->CloseRows();
    MetaEdit::Clear(Meta(), tab, name, set);
    if (tab != Tab::Layouts) {
        p.NameBox->setCurrentIndex(-1);
        p.NameBox->setEditText(QString());
        p.SetBox->setCurrentIndex(-1);
        p.SetBox->setEditText(QString());
    }
}

// Posting first makes the copy include unsaved grid edits. This dereferences SetBox and
// PasteButton, so it is meant only for tabs other than the catalogue.
void TFsystemset::CopyRows(Tab tab)
{
    Page& p = m_pages[int(tab)];
    if (!NeedName(p, QString::fromUtf8(TextsOf(tab).actionEmpty)))
        return;
    p.Grid->PostPending();
    p.copied = MetaEdit::Copy(Meta(), tab, p.NameBox->currentText(), p.SetBox->currentText());
    p.PasteButton->setEnabled(true);
}

// After the paste overwrites the stored rows, the grid stays closed; the user must open the name
// again to see the result.
void TFsystemset::PasteRows(Tab tab)
{
    Page& p = m_pages[int(tab)];
    if (!NeedName(p, QString::fromUtf8(TextsOf(tab).actionEmpty)))
        return;
    if (!AskYesNo(QStringLiteral("粘贴后将覆盖以前的设置，是否真的粘贴？"), kConfirmCaption))
        return;
    p.Grid->PostPending();
    p.Grid->CloseRows();
    MetaEdit::Paste(Meta(), tab, p.NameBox->currentText(), p.SetBox->currentText(), p.copied);
}

// Builds twin tables for every name in the first page's name list: the loaded names plus any added
// by OpenRows. Grids are posted first. The dialog is disabled during the call and re-enabled
// whatever the result.
void TFsystemset::CreateTwins()
{
    if (!AskYesNo(QStringLiteral("创建数据库将用新创建的数据库表覆盖以前的数据库表，是否真的创建？"), kConfirmCaption))
        return;
    PostAll();
    QStringList tables;
    const QComboBox* box = m_pages[0].NameBox;
    for (int i = 0; i < box->count(); ++i)
        tables << box->itemText(i);
    setEnabled(false);
    const bool ok = MetaEdit::CreateTwinTables(::data->Dbsetdata, ::data->Dbywdata, tables);
    if (ok)
        ShowMessage(QStringLiteral("数据库创建完成。"), kInfoCaption);
    else
        ShowMessage(QStringLiteral("创建数据库失败，请检查数据库设置，确认正确后，再创建一次."), kInfoCaption);
    setEnabled(true);
}

void TFsystemset::PostAll()
{
    for (Page& p : m_pages)
        p.Grid->PostPending();
}

// QDialog routes accept, reject, Escape and the window's close button through done, so pending
// edits are posted on every way out.
void TFsystemset::done(int result)
{
    Guarded([this] { PostAll(); });
    QDialog::done(result);
}
