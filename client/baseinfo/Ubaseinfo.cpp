/*
 * Runs the list window of one base kind. On its first show it reads the kind's table and visible
 * fields from local metadata, composes the list statement (scoped to the operator's range unless
 * the operator is the super user), lays out the grid, and fills it when the kind asks for that.
 * Adding and changing go to TFwbaseinfo through OpenWindow; afterwards only the touched row is
 * read back by id. Deleting calls the server method writeBaseinfo row by row and moves the later
 * rows up. Prints are looked up by name in a static table of list actions shared by every window.
 * The global Fbaseinfo points at the running window and is restored by the opener.
 */
#include "Ubaseinfo.h"
#include "baseinfologic.h"
#include "baselist.h"
#include "shell/Udialog.h"
#include "pickers/choosesql.h"
#include "pickers/pickerlinks.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/openers.h"
#include "shell/smsnamemark.h"
#include "sqltext.h"
#include "textfuncs.h"

#include <QApplication>
#include <QFrame>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>

using namespace BaseList;

namespace {

// kAdd and kModify are the actions passed to the editor and compared again in ReloadGridRow.
// kSuper is also the operator name used when there is no main window, and it turns off scoping in
// FormShow.
const QString kAdd = QStringLiteral("添加");
const QString kModify = QStringLiteral("修改");
const QString kSuper = QStringLiteral("超级用户");
const QString kAffairs = QStringLiteral("事务录入");
const QString kSalary = QStringLiteral("工资录入");
const QString kDeleteQuestion = QStringLiteral("数据删除后，将不可恢复，是否真的删除？");

// A row as the clerk knows it: its number and full name.
QString RowName(const StringMatrix& grid, int row)
{
    QString number, name;
    for (int c = 0; c < grid.ColCount(); ++c) {
        const QString caption = grid.Cell(c, 0);
        if (number.isEmpty() && caption.endsWith(QStringLiteral("编号")))
            number = grid.Cell(c, row);
        else if (name.isEmpty() && caption.endsWith(QStringLiteral("全名")))
            name = grid.Cell(c, row);
    }
    return QStringList { number, name }.join(QLatin1Char(' ')).trimmed();
}

// The refusals of a delete of several rows in one box: each text once,
// followed by the rows it kept.
QString RefusedRowsText(const QList<QPair<QString, QString>>& refused)
{
    // Groups rows by reply text in the order the replies first appear. Replies A, B, A for rows
    // r1, r2, r3 give "A\n未删除：r1、r3" and then "B\n未删除：r2".
    QStringList texts;
    QHash<QString, QStringList> rows;
    for (const auto& [reply, row] : refused) {
        if (!rows.contains(reply))
            texts.append(reply);
        rows[reply].append(row);
    }
    QStringList parts;
    for (const QString& text : texts)
        parts.append(text + QStringLiteral("\n未删除：") + rows.value(text).join(QStringLiteral("、")));
    return parts.join(QStringLiteral("\n"));
}

// A function-local static, so the table is built on first use no matter which file attaches to it
// first. It is shared by every TFbaseinfo.
QHash<QString, TFbaseinfo::ListAction>& ListActions()
{
    static QHash<QString, TFbaseinfo::ListAction> actions;
    return actions;
}

// Without a main window every right counts as held and nothing is checked.
bool Right(const QString& name) { return !Fmain || Fmain->CheckRight(name, true); }

QString OperatorName() { return Fmain ? Fmain->OperatorName : kSuper; }

} // namespace

// Attaching an empty function removes the name, so a button that tests for it in SetButtons
// becomes disabled.
void TFbaseinfo::AttachListAction(const QString& name, ListAction action)
{
    if (action)
        ListActions().insert(name, std::move(action));
    else
        ListActions().remove(name);
}

void TFbaseinfo::RunListAction(const QString& name)
{
    // A copy: the action may attach or remove actions while it runs.
    const ListAction action = ListActions().value(name);
    if (action)
        action(*this);
}

// Both button pages are built here. SetButtons later shows page 0 or the salary page 1 according
// to ListKind.
TFbaseinfo::TFbaseinfo(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("基本信息"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    resize(790, 441);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Notebook1 = new QStackedWidget(Panel1);
    auto* basePage = new QWidget;
    auto* payPage = new QWidget;
    Notebook1->addWidget(basePage);
    Notebook1->addWidget(payPage);
    // The buttons are flat, placed at fixed x offsets and take no focus. Clicking one therefore
    // leaves keyboard focus where it was, for example on the grid, which keyPressEvent needs for
    // Return to mean 修改.
    auto button = [](QWidget* page, const QString& text, int left, int width) {
        auto* b = new QPushButton(text, page);
        b->setFlat(true);
        b->setGeometry(left, 2, width, 25);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    SpeedButton1 = button(basePage, QStringLiteral("添加(&I)"), 2, 68);
    SpeedButton2 = button(basePage, QStringLiteral("修改(&E)"), 70, 68);
    SpeedButton3 = button(basePage, QStringLiteral("删除(&D)"), 138, 68);
    SpeedButton8 = button(basePage, QStringLiteral("查询(&Q)"), 206, 68);
    SpeedButton4 = button(basePage, QStringLiteral("设置(&S)"), 274, 68);
    SpeedButton5 = button(basePage, QStringLiteral("打印(&P)"), 342, 68);
    SpeedButton7 = button(basePage, QStringLiteral("打印信封(&X)"), 410, 94);
    SpeedButton17 = button(basePage, QStringLiteral("批量修改(&Z)"), 504, 95);
    SpeedButton16 = button(basePage, QStringLiteral("短信群发(&F)"), 599, 95);
    SpeedButton6 = button(basePage, QStringLiteral("退出(&C)"), 694, 70);
    SpeedButton9 = button(payPage, QStringLiteral("添加(&I)"), 2, 70);
    SpeedButton10 = button(payPage, QStringLiteral("修改(&E)"), 72, 70);
    SpeedButton11 = button(payPage, QStringLiteral("删除(&D)"), 142, 70);
    SpeedButton12 = button(payPage, QStringLiteral("设置(&S)"), 212, 70);
    SpeedButton14 = button(payPage, QStringLiteral("打印工资表(&B)"), 282, 105);
    SpeedButton15 = button(payPage, QStringLiteral("打印工资条(&T)"), 387, 105);
    SpeedButton13 = button(payPage, QStringLiteral("退出(&C)"), 527, 70);

    Panel2 = new QFrame(Panel1);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StringGrid1 = new TStringGrid(Panel2);
    StringGrid1->horizontalHeader()->setSectionsMovable(false);

    // Every click handler runs inside Guarded; the lambda keeps its own copy of fn.
    auto on = [this](QPushButton* b, std::function<void()> fn) {
        connect(b, &QPushButton::clicked, this, [fn] { Guarded(fn); });
    };
    on(SpeedButton1, [this] { SpeedButton1Click(); });
    on(SpeedButton2, [this] { SpeedButton2Click(); });
    on(SpeedButton3, [this] { SpeedButton3Click(); });
    on(SpeedButton4, [this] { SpeedButton4Click(); });
    on(SpeedButton7, [this] { SpeedButton7Click(); });
    on(SpeedButton8, [this] { SpeedButton8Click(); });
    on(SpeedButton16, [this] { SendGroupSms(); });
    on(SpeedButton17, [this] { SpeedButton17Click(); });
    on(SpeedButton6, [this] { close(); });
    on(SpeedButton9, [this] { SpeedButton9Click(); });
    on(SpeedButton10, [this] { SpeedButton10Click(); });
    on(SpeedButton11, [this] { SpeedButton11Click(); });
    on(SpeedButton12, [this] { SpeedButton12Click(); });
    on(SpeedButton13, [this] { close(); });
    on(SpeedButton5, [this] { SpeedButton5Click(); });
    on(SpeedButton14, [this] { SpeedButton14Click(); });
    on(SpeedButton15, [this] { SpeedButton15Click(); });
    // A double click on a row acts like 修改 for the current row.
    connect(StringGrid1, &QAbstractItemView::doubleClicked, this, [this] { Guarded([this] { SpeedButton2Click(); }); });

    // Without the global data module both datasets get a null link. ClientDataSet1 carries the
    // list statements and ClientDataSet2 the short lookups of settings and single records.
    WireClient* link = ::data ? &::data->SocketConnection1 : nullptr;
    ClientDataSet1 = std::make_unique<ClientDataSet>(link, 1);
    ClientDataSet2 = std::make_unique<ClientDataSet>(link, 2);
}

// Clears the global only while it still points here, so destroying this window cannot null a newer
// window that took its place.
TFbaseinfo::~TFbaseinfo()
{
    if (Fbaseinfo == this)
        Fbaseinfo = nullptr;
}

// ---------------------------------------------------------------- grid access

int TFbaseinfo::CurrentRow() const { return StringGrid1->Row(); }

// Rows are numbered from 1 for data, because row 0 holds the captions, while the model counts from
// 0; so grid row 1 is model row 0. Rows out of range are ignored. The cursor goes to the first
// visible column: if columns 0 and 1 are hidden, it goes to column 2.
void TFbaseinfo::SetCurrentRow(int row)
{
    if (row < 1 || row >= StringGrid1->Matrix().RowCount())
        return;
    QItemSelectionModel* s = StringGrid1->selectionModel();
    int col = 0;
    while (col < StringGrid1->GridModel()->columnCount() && StringGrid1->isColumnHidden(col))
        ++col;
    s->setCurrentIndex(StringGrid1->GridModel()->index(row - 1, col), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Selected model rows 3, 4 and 5 give a top of 4 here and a bottom of 6 in SelectionBottom. With
// nothing selected, both fall back to the current row.
int TFbaseinfo::SelectionTop() const
{
    int top = 0;
    for (const QModelIndex& i : StringGrid1->selectionModel()->selectedRows())
        if (top == 0 || i.row() + 1 < top)
            top = i.row() + 1;
    return top ? top : CurrentRow();
}

int TFbaseinfo::SelectionBottom() const
{
    int bottom = 0;
    for (const QModelIndex& i : StringGrid1->selectionModel()->selectedRows())
        bottom = qMax(bottom, i.row() + 1);
    return bottom ? bottom : CurrentRow();
}

// The model is told the cells changed and then the viewport is repainted, because the matrix is
// written directly rather than through the model.
void TFbaseinfo::GridChanged()
{
    StringGrid1->GridModel()->CellsChanged();
    StringGrid1->viewport()->update();
}

// ---------------------------------------------------------------- opening

void TFbaseinfo::showEvent(QShowEvent* event)
{
    // FormShow runs only on the first show, after Qt's own handling. Fbaseinfo is set here as
    // well, so the window is global even when it is shown without the opener.
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        Fbaseinfo = this;
        Guarded([this] { FormShow(); });
    }
}

// Escape closes the window. Return or Enter while the grid has focus changes the current row. Any
// other key goes to QDialog.
void TFbaseinfo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && StringGrid1->hasFocus()) {
        Guarded([this] { SpeedButton2Click(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

// Reads the operator's own userinfo row and returns the given column as the scope text for
// ComposeList.
QString TFbaseinfo::ReadScope(const QString& column)
{
    ClientDataSet2->Open(QStringLiteral("select * from userinfo where name=") + SqlQuote(OperatorName()));
    const QString scope = ClientDataSet2->Text(0, column);
    ClientDataSet2->Close();
    return scope;
}

// Builds one select column for each visible field, in Qgetset order. ListColumn gets the table's
// catalogue columns to resolve each field against.
QStringList TFbaseinfo::SelectColumns() const
{
    QStringList tableColumns;
    for (const DatabasesetRow& c : FormMetadata::Catalogue(::data->Dbsetdata, ListTable))
        tableColumns << c.efname;
    QStringList columns;
    for (const WritesetRow& r : Qgetset)
        columns << ListColumn(r.efname, tableColumns, ListTable, r.etname);
    return columns;
}

// Takes the visible page, the title and each button's state from the kind's KindInfo, so it must
// run after ListKind and the pay fields are set.
void TFbaseinfo::SetButtons()
{
    const KindInfo info = Kind(ListKind);
    const bool salary = ListKind == kSalary;
    Notebook1->setCurrentIndex(salary ? 1 : 0);
    setWindowTitle(Caption(ListKind, CustomerContext, PayYear, PayMonth));
    // A print is offered while it is attached and the window it prints
    // through is there.
    const QString printWindow = QStringLiteral("TFprintset");
    // A print button is enabled only if its action is attached and the window it prints through
    // has an opener. Labels print through TFtmprintset; every other print goes through TFprintset.
    auto attached = [&printWindow](const QString& name, const QString& window = QString()) {
        return ListActions().contains(name) && HasWindowOpener(window.isEmpty() ? printWindow : window);
    };
    SpeedButton5->setEnabled(attached(QStringLiteral("打印")));
    SpeedButton14->setEnabled(attached(QStringLiteral("打印工资表")));
    SpeedButton15->setEnabled(attached(QStringLiteral("打印工资条")));
    SpeedButton7->setVisible(info.side != SideButton::Hidden);
    SpeedButton7->setText(QStringLiteral("打印信封(&X)"));
    SpeedButton7->setEnabled(false);
    switch (info.side) {
    case SideButton::Envelope:
        SpeedButton7->setEnabled(attached(QStringLiteral("打印信封")));
        break;
    case SideButton::Label:
        SpeedButton7->setText(QStringLiteral("打印标签(&B)"));
        SpeedButton7->setEnabled(attached(QStringLiteral("打印标签"), QStringLiteral("TFtmprintset")));
        break;
    case SideButton::Sort:
        SpeedButton7->setText(QStringLiteral("排序(&X)"));
        SpeedButton7->setEnabled(true);
        break;
    default:
        break;
    }
    SpeedButton8->setVisible(info.queryShown);
    SpeedButton16->setVisible(info.groupSms);
    // When the kind asks for it, group SMS takes the side button's place at x 410; otherwise it
    // sits at 599.
    SpeedButton16->move(info.smsAtSideButton ? 410 : 599, SpeedButton16->y());
    SpeedButton17->setVisible(info.batchModify);
    // Contiguous selection is what lets DeleteSelection take a block of rows.
    if (info.multiRow)
        StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
}

void TFbaseinfo::FormShow()
{
    LastGoodsQuery.clear();
    // If the large-font setting row is missing, the grid uses the normal font.
    ClientDataSet2->Open(QStringLiteral("select * from systemset where mkey='其它配置' and name='操作界面使用大字体'"));
    const bool large = !ClientDataSet2->IsEmpty() && ClientDataSet2->Text(0, QStringLiteral("f_value")) == QLatin1String("true");
    ClientDataSet2->Close();
    StringGrid1->SetLargeFont(large);

    // Screens wider than 799 pixels get a width of 780; narrower ones get their width less 10.
    // Height works the same way: 560, or the height less 40. So 1024×768 gives 780×560, and
    // 640×480 gives 630×440. The window is then centred. Without a primary screen, 1024×768 is
    // assumed.
    const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
    int w = screen.width() - 10, h = screen.height() - 40;
    if (screen.width() > 799)
        w = 780;
    if (screen.height() > 599)
        h = 560;
    resize(w, h);
    Panel1->setGeometry(0, 0, w, h);
    Notebook1->setGeometry(0, 0, w, 29);
    Panel2->setGeometry(5, 32, w - 10, h - 42);
    StringGrid1->setGeometry(2, 2, Panel2->width() - 4, Panel2->height() - 4);
    move(screen.x() + (screen.width() - w) / 2, screen.y() + (screen.height() - h) / 2);

    SetButtons();
    // The table and the visible fields are read again on every opening. Only rows whose ifw is
    // 'true' are kept.
    ListTable = FormMetadata::WritesetTable(::data->Dbsetdata, ListKind, QStringLiteral("主表名"));
    Qgetset.clear();
    for (const WritesetRow& r : FormMetadata::Writeset(::data->Dbsetdata, ListKind, QStringLiteral("主表字段")))
        if (r.ifw == QLatin1String("true"))
            Qgetset << r;

    ListInput in;
    in.listKind = ListKind;
    in.columns = SelectColumns();
    in.table = ListTable;
    in.customerContext = CustomerContext;
    in.operatorName = OperatorName();
    in.payYear = PayYear;
    in.payMonth = PayMonth;
    const QString scopeColumn = ScopeColumn(ListKind);
    // The super user, and any kind without a scope column, get an empty scope.
    if (in.operatorName != kSuper && !scopeColumn.isEmpty())
        in.scope = ReadScope(scopeColumn);
    const ListSql sql = ComposeList(in);
    ListBaseSql = sql.base;
    Qbaseinfo = sql.open;

    QList<FieldColumn> columns;
    // Only fields with ord above 0 become grid columns, each with its caption and width.
    for (const WritesetRow& r : Qgetset)
        if (r.ord > 0)
            columns << FieldColumn { r.cfname, r.width };
    StringGrid1->GridModel()->BeginReset();
    LayOut(Grid(), columns);
    WidenToCaptions(Grid());
    StringGrid1->GridModel()->EndReset();
    StringGrid1->ApplyLayout();
    // Kinds that do not fill at opening wait for a query. Their statement is still kept in
    // Qbaseinfo.
    if (Kind(ListKind).fillAtOpen)
        RunList(Qbaseinfo);
    SetCurrentRow(1);
}

// A column is at least as wide as its caption: a field's width is the
// editor's, which may be narrower than the caption over the list's column
// ("轴向(右)" over an axis of three digits).
void TFbaseinfo::WidenToCaptions(StringMatrix& m) const
{
    const QHeaderView* header = StringGrid1->horizontalHeader();
    // The caption allowance is two header margins plus 2 pixels; a margin of 4 gives 10. Fixed and
    // hidden columns keep their widths.
    const int chrome = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 2;
    for (int c = m.FixedCols; c < m.ColCount(); ++c)
        if (!m.ColHidden(c))
            m.SetColWidth(c, qMax(m.ColWidth(c), header->fontMetrics().horizontalAdvance(m.Cell(c, 0)) + chrome));
}

// The rows as the list shows them: an SMS template's name mark by its name.
Wire::RowSet TFbaseinfo::ShownRows(const Wire::RowSet& stored) const
{
    Wire::RowSet rows = stored;
    // Only 短信录入 rewrites its content column for display; other kinds are returned unchanged.
    if (ListKind == QStringLiteral("短信录入"))
        ShowSmsTexts(rows, QStringLiteral("content"));
    return rows;
}

QList<bool> TFbaseinfo::FloatingColumns(const Wire::RowSet& rows) const
{
    QList<bool> floating;
    for (const Wire::Column& c : rows.columns)
        floating << (c.type == Wire::ColumnType::Float);
    return floating;
}

void TFbaseinfo::FillListGrid(const Wire::RowSet& stored)
{
    const Wire::RowSet rows = ShownRows(stored);
    StringMatrix& m = Grid();
    const QList<bool> floating = FloatingColumns(rows);
    StringGrid1->GridModel()->BeginReset();
    MarkFigureColumns(m, rows.columns);
    // The matrix only grows here. RunList clears the rows before filling, so rows left from an
    // earlier fill are emptied rather than removed.
    if (m.RowCount() < rows.rows.size() + 1) {
        m.Reserve(int(rows.rows.size()) + 1);
        m.SetRowCount(int(rows.rows.size()) + 1);
    }
    for (int r = 0; r < rows.rows.size(); ++r)
        FillRow(m, r + 1, rows.rows[r], floating);
    StringGrid1->GridModel()->EndReset();
}

// Runs a list statement and fills the grid anew; on an error the grid keeps
// its rows.
void TFbaseinfo::RunList(const QString& sql)
{
    // Open comes before the grid is cleared and before Qbaseinfo changes, so a failing statement
    // leaves both as they were.
    ClientDataSet1->Open(sql);
    Qbaseinfo = sql;
    StringGrid1->GridModel()->BeginReset();
    ClearRows(Grid());
    StringGrid1->GridModel()->EndReset();
    FillListGrid(ClientDataSet1->Rows());
    ClientDataSet1->Close();
    SetCurrentRow(1);
}

// For an add, a target row is made and selected first. If no row results (0), nothing is read.
void TFbaseinfo::ReloadGridRow(qint64 id, const QString& action)
{
    StringMatrix& m = Grid();
    int row = CurrentRow();
    if (action == kAdd) {
        StringGrid1->GridModel()->BeginReset();
        row = AddTargetRow(m);
        StringGrid1->GridModel()->EndReset();
        SetCurrentRow(row);
    }
    if (row < 1)
        return;
    // The field settings are read again, so the row is selected with the current visible fields.
    ListTable = FormMetadata::WritesetTable(::data->Dbsetdata, ListKind, QStringLiteral("主表名"));
    Qgetset.clear();
    for (const WritesetRow& r : FormMetadata::Writeset(::data->Dbsetdata, ListKind, QStringLiteral("主表字段")))
        if (r.ifw == QLatin1String("true"))
            Qgetset << r;
    ClientDataSet2->Open(RecordSql(SelectColumns(), ListTable, QString::number(id)));
    // An id that returns no record leaves the row's cells as they were.
    if (!ClientDataSet2->IsEmpty()) {
        const Wire::RowSet shown = ShownRows(ClientDataSet2->Rows());
        MarkFigureColumns(m, shown.columns);
        FillRow(m, row, shown.rows.first(), FloatingColumns(shown));
    }
    ClientDataSet2->Close();
    GridChanged();
}

// ---------------------------------------------------------------- add, modify, delete

bool TFbaseinfo::OpenEditor(const QString& action, const QString& id, bool withContext, qint64* savedId)
{
    // Kind and action go in. The editor writes RecordId and RecordSaved back into the same fields.
    // A salary add also carries the year and month of the list.
    WindowFields fields { { QStringLiteral("EntryKind"), ListKind }, { QStringLiteral("EntryAction"), action } };
    if (!id.isEmpty())
        fields.set(QStringLiteral("RecordId"), id);
    if (withContext)
        fields.set(QStringLiteral("CustomerContext"), CustomerContext);
    if (ListKind == kSalary && action == kAdd) {
        fields.set(QStringLiteral("PayYear"), PayYear);
        fields.set(QStringLiteral("PayMonth"), PayMonth);
    }
    // When the window cannot be opened, savedId is left untouched and nothing is reloaded.
    if (!OpenWindow(QStringLiteral("TFwbaseinfo"), fields))
        return false;
    *savedId = fields.value(QStringLiteral("RecordId")).toLongLong();
    return fields.value(QStringLiteral("RecordSaved")) == QLatin1String("true");
}

void TFbaseinfo::SpeedButton1Click()
{
    // On the salary kind, 添加 goes to the salary page's add.
    if (ListKind == kSalary) {
        SpeedButton9Click();
        return;
    }
    if (ListKind == kAffairs && !Right(QStringLiteral("事务录入权限")))
        return;
    // A new account's name is typed; the subject kinds keep it read-only
    // when a record is changed.
    if (SubjectKind(ListKind))
        FormMetadata::RunLocal(::data->Dbsetdata,
                               QStringLiteral("update writeset set readonly='false' where wname=? and setname='主表字段' and efname='name'"),
                               { ListKind });
    // Medical records, notes and affairs pass the customer context to the editor when a record is
    // added.
    const bool context = ListKind == QStringLiteral("客户病历录入") || ListKind == QStringLiteral("客户备注录入") || ListKind == kAffairs;
    qint64 id = 0;
    if (OpenEditor(kAdd, QString(), context, &id))
        ReloadGridRow(id, kAdd);
}

bool TFbaseinfo::EditAllowed(const QString& id)
{
    // A card with a positive ljmoney cannot be changed once the opening stage is over. A missing
    // stage setting counts as still in the opening stage.
    if (ListKind == QStringLiteral("储值卡录入")) {
        ClientDataSet2->Open(QStringLiteral("select * from card where id=") + SqlIdText(id));
        const double balance = ClientDataSet2->Value(0, QStringLiteral("ljmoney")).toDouble();
        ClientDataSet2->Close();
        // While the books are set up the owner corrects a card's opening
        // money (its balance moves with it); afterwards money comes and goes
        // by top-ups and spends only.
        ClientDataSet2->Open(QStringLiteral("select f_value from systemset where mkey='期初建帐' and name='是否为期初建帐阶段'"));
        const bool openingStage = ClientDataSet2->IsEmpty() || ClientDataSet2->Text(0, QStringLiteral("f_value")) == QStringLiteral("true");
        ClientDataSet2->Close();
        if (balance > 0 && !openingStage) {
            ShowMessage(QStringLiteral("此储值卡的余额不为零，不允许修改。"));
            return false;
        }
    }
    // A subject whose name SystemSubject accepts cannot be changed.
    if (SubjectKind(ListKind)) {
        ClientDataSet2->Open(QStringLiteral("select * from subject where id=") + SqlIdText(id));
        const QString name = ClientDataSet2->Text(0, QStringLiteral("name"));
        ClientDataSet2->Close();
        if (SystemSubject(name)) {
            ShowMessage(QStringLiteral("此科目为系统科目，不允许修改。"));
            return false;
        }
    }
    return true;
}

void TFbaseinfo::SpeedButton2Click()
{
    if (ListKind == kSalary) {
        SpeedButton10Click();
        return;
    }
    if (ListKind == kAffairs && !Right(QStringLiteral("事务录入权限")))
        return;
    // Row 0 holds captions, so when there is no current row the id read here is a caption, and the
    // row check below rejects it.
    const QString id = Grid().Cell(0, CurrentRow());
    if (CurrentRow() < 1 || id.isEmpty() || !EditAllowed(id))
        return;
    const bool context = ListKind == QStringLiteral("客户备注录入") || ListKind == kAffairs;
    qint64 saved = 0;
    // The row is reloaded by the id the editor returns, not by the id it was given.
    if (OpenEditor(kModify, id, context, &saved))
        ReloadGridRow(saved, kModify);
}

void TFbaseinfo::DeleteOne(int row)
{
    // Only the reply "true" deletes the row from the grid; any other reply is shown as it stands
    // and the row stays.
    const QString reply = ::data->Call(QStringLiteral("writeBaseinfo"), { ListKind, QStringLiteral("删除"), Grid().Cell(0, row), QString(), QString() });
    if (reply != QLatin1String("true")) {
        ShowMessage(reply);
        return;
    }
    MoveRowsUp(Grid(), row);
    GridChanged();
}

void TFbaseinfo::DeleteSelection()
{
    // After a deletion the later rows move up, so r stays where it is and bottom shrinks by one; a
    // refused row moves r on. For rows 3 to 5 with row 4 refused: 3 is deleted (bottom 4), the old
    // row 4 is refused (r 4), and the old row 5 is deleted (bottom 3), which ends the loop.
    int bottom = SelectionBottom();
    int r = SelectionTop();
    QList<QPair<QString, QString>> refused; // reply, the row it refused
    while (r <= bottom && r < Grid().RowCount()) {
        const QString id = Grid().Cell(0, r);
        // The first row with an empty id ends the walk, even inside the selection.
        if (id.isEmpty())
            break;
        // Each row is made current as it is sent, so the cursor follows the deletion.
        SetCurrentRow(r);
        const QString reply = ::data->Call(QStringLiteral("writeBaseinfo"), { ListKind, QStringLiteral("删除"), id, QString(), QString() });
        if (reply != QLatin1String("true")) {
            refused.append({ reply, RowName(Grid(), r) });
            ++r;
            continue;
        }
        MoveRowsUp(Grid(), r);
        GridChanged();
        --bottom;
    }
    if (!refused.isEmpty())
        ShowMessage(RefusedRowsText(refused));
}

void TFbaseinfo::SpeedButton3Click()
{
    // Only these kinds need a delete right; the other kinds delete without a check.
    static const QHash<QString, QString> rights {
        { kAffairs, QStringLiteral("事务删除权限") },
        { QStringLiteral("零售客户录入"), QStringLiteral("零售客户删除权限") },
        { QStringLiteral("客户备注录入"), QStringLiteral("客户备注删除权限") },
    };
    if (rights.contains(ListKind) && !Right(rights.value(ListKind)))
        return;
    const int row = CurrentRow();
    if (row < 1 || Grid().Cell(0, row).isEmpty())
        return;
    if (!AskYesNo(kDeleteQuestion))
        return;
    // The question is asked once. Kinds that allow several rows then delete the whole selection,
    // which starts from its top rather than from the current row.
    if (MultiDeleteKind(ListKind))
        DeleteSelection();
    else
        DeleteOne(row);
}

void TFbaseinfo::SpeedButton4Click()
{
    // After the right check, 设置 runs the same handler as the salary page's 设置.
    if (!Right(QStringLiteral("基本信息录入设置权限")))
        return;
    SpeedButton12Click();
}

void TFbaseinfo::SpeedButton5Click() { RunListAction(QStringLiteral("打印")); }

void TFbaseinfo::SpeedButton14Click() { RunListAction(QStringLiteral("打印工资表")); }

void TFbaseinfo::SpeedButton15Click() { RunListAction(QStringLiteral("打印工资条")); }

void TFbaseinfo::SpeedButton7Click()
{
    // Dispatches on the same side kind that SetButtons used for the button's text and state.
    switch (Kind(ListKind).side) {
    case SideButton::Sort:
        SortList();
        break;
    case SideButton::Envelope:
        RunListAction(QStringLiteral("打印信封"));
        break;
    case SideButton::Label:
        RunListAction(QStringLiteral("打印标签"));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- query and sort

void TFbaseinfo::SpeedButton8Click()
{
    const KindInfo info = Kind(ListKind);
    // Kinds without a query mode ignore the button.
    if (info.queryMode.isEmpty())
        return;
    const DialogOutcome outcome = AskDialog(info.queryMode, {}, this);
    if (!outcome.accepted)
        return;
    // Each query is applied to ListBaseSql, not to the last statement, so queries replace one
    // another instead of stacking.
    const QString sql = QuerySql(ListKind, ListBaseSql, outcome.results);
    RunList(sql);
    // For goods kinds, the statement last queried is kept in LastGoodsQuery.
    if (BaseInfo::IsGoodsKind(ListKind))
        LastGoodsQuery = sql;
}

void TFbaseinfo::SortList()
{
    const QString mode = SortDialogMode(ListKind);
    if (mode.isEmpty())
        return;
    // The first two results are passed to SortSql. No results, or an empty statement, leave the
    // list as it is.
    const DialogOutcome outcome = AskDialog(mode, {}, this);
    if (outcome.results.isEmpty())
        return;
    const QString sql = SortSql(ListKind, ListBaseSql, outcome.results.value(0), outcome.results.value(1));
    if (!sql.isEmpty())
        RunList(sql);
}

// ---------------------------------------------------------------- opener

void RegisterBaseListOpeners()
{
    // The prints are attached before any window opens. The previous Fbaseinfo is kept and restored
    // after the modal run, and the window is deleted as soon as exec returns.
    AttachBaseListPrints();
    RegisterWindowOpener(QStringLiteral("TFbaseinfo"), [](WindowFields& fields) {
        BaseListSeam* kept = Fbaseinfo;
        auto* window = new TFbaseinfo(Fmain);
        Fbaseinfo = window;
        window->ListKind = fields.value(QStringLiteral("ListKind"));
        window->CustomerContext = fields.value(QStringLiteral("CustomerContext"));
        window->PayYear = fields.value(QStringLiteral("PayYear"));
        window->PayMonth = fields.value(QStringLiteral("PayMonth"));
        window->exec();
        delete window;
        Fbaseinfo = kept;
    });
}
