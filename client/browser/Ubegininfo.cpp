/*
 * Opening-balance dialog. OpeningMode, set by the opener before exec, names the writeset
 * definitions, and OpeningKind selects the buttons, the queries, the computed cost column and the
 * status-bar totals. On first show it reads the large-font and direct-amount settings, takes the
 * first store, lays out the grid from the writeset field rows and fills the kinds loaded at
 * opening. Queries and store changes open ClientDataSet1 and copy its rows into the grid through
 * FillOpeningRows, then rebuild the totals. On close, changed column widths are written back to
 * the writeset. Every handler runs inside Guarded.
 */
#include "browser/Ubegininfo.h"

#include "shell/Udialog.h"
#include "pickers/pickerlinks.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/metadata.h"
#include "shell/openers.h"
#include "numtext.h"
#include "sqltext.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Opening;

// Set by the constructor; the destructor clears it only while it still points at that window.
TFbegininfo* Fbegininfo = nullptr;

namespace {
const QString kRowNumberCaption = QStringLiteral("行号");
const QString kSuperUser = QStringLiteral("超级用户");

QSqlDatabase Settings() { return ::data->Dbsetdata; }

// The fields of a computed cost: money and quantity of the record.
QPair<QString, QString> CostFields(Kind kind)
{
    if (kind == Kind::Stock)
        return { QStringLiteral("qckcmoney"), QStringLiteral("qckcnumber") };
    if (kind == Kind::BorrowedIn)
        return { QStringLiteral("qcjjmoney"), QStringLiteral("qcjjnumber") };
    return { QStringLiteral("qcjcmoney"), QStringLiteral("qcjcnumber") };
}
} // namespace

// Two datasets on the same connection, ids 1 and 2. Panel1 holds the buttons, the grid takes the
// spare height, and the status bar holds one label per total. Double-click and Return both edit
// the opening value.
TFbegininfo::TFbegininfo(QWidget* parent)
    : QDialog(parent), ClientDataSet1(&::data->SocketConnection1, 1), ClientDataSet2(&::data->SocketConnection1, 2)
{
    setObjectName(QStringLiteral("Fbegininfo"));
    setWindowTitle(QStringLiteral("期初建帐"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(32);
    layout->addWidget(Panel1);
    StringGrid1 = new TStringGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    layout->addWidget(StringGrid1, 1);
    StatusBar1 = new QFrame(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    new QHBoxLayout(StatusBar1);
    StatusBar1->layout()->setContentsMargins(2, 1, 2, 1);
    layout->addWidget(StatusBar1);
    connect(StringGrid1, &QAbstractItemView::doubleClicked, this, [this] { Guarded([this] { EditOpeningValue(); }); });
    StringGrid1->installEventFilter(this);
    Fbegininfo = this;
}

TFbegininfo::~TFbegininfo()
{
    if (Fbegininfo == this)
        Fbegininfo = nullptr;
}

// Matches the whole caption with its accelerator, e.g. "打印(&P)"; nullptr when no such button was
// made for the kind.
QToolButton* TFbegininfo::Button(const QString& caption) const
{
    for (QToolButton* b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TFbegininfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs on the first show only, so hiding and showing again keeps the grid.
    // OpeningMode must be set before that first show.
    if (!m_loaded) {
        m_loaded = true;
        Guarded([this] { FormShow(); });
    }
}

void TFbegininfo::closeEvent(QCloseEvent* event)
{
    Guarded([this] { FormClose(); });
    QDialog::closeEvent(event);
}

void TFbegininfo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFbegininfo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return or Enter in the grid edits the current value and Escape closes; both are consumed
        // so the grid does not handle them. Other keys pass on.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] { EditOpeningValue(); });
            return true;
        }
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// With onlyUsed, only rows whose ifw flag is on are kept. The stable sort keeps writeset order
// among rows with equal ord.
QList<WritesetRow> TFbegininfo::FieldRows(bool onlyUsed) const
{
    QList<WritesetRow> rows;
    for (const WritesetRow& r : FormMetadata::Writeset(Settings(), OpeningMode, QStringLiteral("主表字段")))
        if (!onlyUsed || FlagOn(r.ifw))
            rows << r;
    std::stable_sort(rows.begin(), rows.end(), [](const WritesetRow& a, const WritesetRow& b) { return a.ord < b.ord; });
    return rows;
}

void TFbegininfo::FormShow()
{
    ClientDataSet1.Open(QStringLiteral("select * from systemset where mkey='其它配置' and name='操作界面使用大字体'"));
    // Large font only when the setting's value is exactly "true".
    StringGrid1->SetLargeFont(!ClientDataSet1.IsEmpty() && ClientDataSet1.Text(0, QStringLiteral("f_value")) == QLatin1String("true"));
    // DirectAmount, as the text "true" or "false", is set only for stock openings.
    if (OpeningKind() == Kind::Stock) {
        DirectAmount = QStringLiteral("false");
        ClientDataSet1.Open(QStringLiteral("select * from systemset where mkey='其它配置' and name='期初库存录入时直接录入库存金额'"));
        if (!ClientDataSet1.IsEmpty() && ClientDataSet1.Text(0, QStringLiteral("f_value")) == QLatin1String("true"))
            DirectAmount = QStringLiteral("true");
    }
    // The first store row becomes current; with no store the id stays empty and stock queries run
    // without a store.
    ClientDataSet1.Open(QStringLiteral("select * from store"));
    if (ClientDataSet1.IsEmpty())
        SetStore(QString(), QString());
    else
        SetStore(ClientDataSet1.Text(0, QStringLiteral("id")), ClientDataSet1.Text(0, QStringLiteral("name")));
    ClientDataSet1.Close();
    // Clears the query state, so a store change before the first query only changes the title.
    OpeningQueried = false;
    OpeningQueryCondition.clear();
    BuildOpeningGrid();
    ShowOpeningTotals();
    // Width baseline that FormClose compares against to decide whether widths are saved.
    OpeningWidthTotal = StringGrid1->TotalWidth();
}

void TFbegininfo::SetStore(const QString& id, const QString& name)
{
    CurrentStoreId = id;
    // The stock caption holds the store name; for other kinds BuildOpeningGrid then replaces the
    // title with the mode caption.
    setWindowTitle(StockCaption(name));
}

void TFbegininfo::BuildOpeningGrid()
{
    // Screens wider than 799 get width 780, else width - 10; taller than 599 get height 560, else
    // height - 40; the window is centred. E.g. 1920x1080 gives 780x560, and 640x480 gives 630x440.
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QSize s = screen->size();
        int w = s.width() - 10, h = s.height() - 40;
        if (s.width() > 799)
            w = 780;
        if (s.height() > 599)
            h = 560;
        resize(w, h);
        move(screen->geometry().center() - rect().center());
    }
    const QString table = FormMetadata::WritesetTable(Settings(), OpeningMode, QStringLiteral("主表名"));
    const QList<WritesetRow> fields = FieldRows(false);
    LayoutOpeningColumns(fields);
    const Kind kind = OpeningKind();
    // Only subject, borrowed-in and lent-out openings are filled at opening; stock, debts and
    // spending stay empty until a query.
    if (kind == Kind::Subject || kind == Kind::BorrowedIn || kind == Kind::LentOut) {
        ClientDataSet1.Open(kind == Kind::Subject ? SubjectSql(OpeningMode, table, fields) : BorrowedSql(kind));
        FillOpeningRows(fields, Fill::First);
    }
    ShowOpeningTotals();
    MakeButtons();
    if (kind != Kind::Stock)
        setWindowTitle(ModeCaption(OpeningMode));
}

void TFbegininfo::MakeButtons()
{
    // Old buttons are deleted first, so a rebuild for another kind leaves no stray buttons.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    using F = TFbegininfo;
    struct B {
        const char* caption;
        int width;
        void (TFbegininfo::*handler)();
    };
    QList<B> buttons;
    // quit has no handler and is connected to close below.
    const B edit { "修改期初(&E)", 95, &F::EditOpeningValue }, query { "查询(&Q)", 75, &F::QueryOpeningRows },
        print { "打印(&P)", 75, &F::PrintOpeningGrid }, quit { "退出(&C)", 75, nullptr };
    switch (OpeningKind()) {
    case Kind::Stock:
        buttons = { { "选择仓库(&C)", 95, &F::ChooseOpeningStore }, query, edit, { "批量修改(&L)", 95, &F::BatchEditOpeningStock },
                    { "镜片期初(&J)", 95, &F::EnterLensOpeningStock }, { "条码扫描(&T)", 95, &F::ScanOpeningBarcode }, print, quit };
        break;
    case Kind::Debts:
    case Kind::Spending:
        buttons = { edit, query, print, quit };
        break;
    case Kind::Subject:
        buttons = { edit, print, quit };
        break;
    case Kind::BorrowedIn:
    case Kind::LentOut:
        buttons = { { "添加(&I)", 75, &F::AddBorrowedOpening }, { "修改(&E)", 75, &F::EditOpeningValue },
                    { "删除(&D)", 75, &F::DeleteBorrowedOpening }, print, quit };
        break;
    case Kind::Unknown:
        buttons = { quit };
        break;
    }
    // Buttons are placed left to right from x = 5, each after the previous one's width.
    int left = 5;
    for (const B& b : buttons) {
        auto* button = new QToolButton(Panel1);
        button->setText(QString::fromUtf8(b.caption));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setGeometry(left, 5, b.width, 22);
        button->show();
        left += b.width;
        if (b.handler) {
            const auto handler = b.handler;
            connect(button, &QToolButton::clicked, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        } else {
            connect(button, &QToolButton::clicked, this, &QDialog::close);
        }
        m_buttons << button;
    }
    if (QToolButton* p = Button(QStringLiteral("打印(&P)")))
        p->setEnabled(PrintAvailable());
    // The borrowed rows are entered in the record editor.
    const bool editor = HasWindowOpener(QStringLiteral("TFwbaseinfo"));
    // Only borrowed kinds have buttons captioned 添加(&I) and 修改(&E). The 修改期初(&E) of other kinds
    // stays enabled.
    for (const char* caption : { "添加(&I)", "修改(&E)" })
        if (QToolButton* b = Button(QString::fromUtf8(caption)))
            b->setEnabled(editor);
}

// The grid is rebuilt from nothing: column 0 is the hidden id with width 0, column 1 is 行号 with
// width 43, then one column per field row with ord above 0 in the given order. FixedCols is 0
// while columns are added and 2 after, with 17 rows.
void TFbegininfo::LayoutOpeningColumns(const QList<WritesetRow>& fields)
{
    StringGridModel* model = StringGrid1->GridModel();
    StringMatrix& m = model->Matrix();
    model->BeginReset();
    m.FixedCols = 0;
    m.SetColCount(0);
    m.SetRowCount(1);
    m.SetColCount(2);
    m.SetColHidden(0, true);
    m.SetColWidth(0, 0);
    m.SetColWidth(1, 43);
    m.SetCell(1, 0, kRowNumberCaption);
    for (const WritesetRow& r : fields) {
        if (r.ord <= 0)
            continue;
        const int c = m.ColCount();
        m.SetColCount(c + 1);
        m.SetColWidth(c, r.width);
        m.SetCell(c, 0, r.cfname);
    }
    m.FixedCols = 2;
    m.SetRowCount(17);
    model->EndReset();
    StringGrid1->ApplyLayout();
}

// Grid column c from 2 takes the next record field f, except the computed column, which uses no
// field. When keyed, field 0 is the key for column 0 and data starts at field 1. E.g. a keyed
// record (id, a, b) with columns 2 and 3 gives a and b. The field rows argument is unused.
void TFbegininfo::FillOpeningRows(const QList<WritesetRow>&, Fill fill, bool keyed)
{
    m_lastFill = fill;
    StringGridModel* model = StringGrid1->GridModel();
    StringMatrix& m = model->Matrix();
    const Wire::RowSet& rows = ClientDataSet1.Rows();
    const int records = int(rows.rows.size());
    const QString computed = ComputedCaption(OpeningKind());
    const auto [moneyField, quantityField] = CostFields(OpeningKind());
    int moneyAt = -1, quantityAt = -1;
    QList<bool> floating;
    for (int i = 0; i < rows.columns.size(); ++i) {
        floating << (rows.columns[i].type == Wire::ColumnType::Float);
        if (rows.columns[i].name.compare(moneyField, Qt::CaseInsensitive) == 0)
            moneyAt = i;
        if (rows.columns[i].name.compare(quantityField, Qt::CaseInsensitive) == 0)
            quantityAt = i;
    }
    // The computed column is the last one captioned ComputedCaption; none when the kind has no
    // caption.
    int computedCol = -1;
    for (int c = 2; c < m.ColCount(); ++c)
        if (!computed.isEmpty() && m.Cell(c, 0) == computed)
            computedCol = c;
    model->BeginReset();
    m.SetRowCount(1);
    // records + 1 rows because row 0 holds captions, with at least 17: 30 records give 31 rows, 5
    // records give 17.
    m.Reserve(qMax(17, records + 1));
    m.SetRowCount(qMax(17, records + 1));
    const int first = keyed ? 1 : 0;
    for (int r = 0; r < records; ++r) {
        const QVariantList& rec = rows.rows[r];
        const int row = r + 1;
        m.SetCell(1, row, QString::number(row));
        if (keyed)
            m.SetCell(0, row, FieldText(rec.value(0), floating.value(0), Fill::Later));
        for (int f = first, c = 2; c < m.ColCount(); ++c) {
            if (c == computedCol) {
                // Money and quantity come from the answer's columns matched by name,
                // case-insensitively. A missing column counts as 0.
                const double money = moneyAt >= 0 ? rec.value(moneyAt).toDouble() : 0;
                const double quantity = quantityAt >= 0 ? rec.value(quantityAt).toDouble() : 0;
                m.SetCell(c, row, CostText(money, quantity, fill));
                continue;
            }
            // A record shorter than the columns leaves the remaining cells unwritten.
            if (f < rec.size())
                m.SetCell(c, row, FieldText(rec.value(f), floating.value(f), fill));
            ++f;
        }
    }
    model->EndReset();
    StringGrid1->ApplyLayout();
    StringGrid1->SetRow(1);
}

// The first column captioned so, searching from column 2; -1 when none.
int TFbegininfo::ColumnOf(const QString& caption) const
{
    const StringMatrix& m = StringGrid1->GridModel()->Matrix();
    for (int c = 2; c < m.ColCount(); ++c)
        if (m.Cell(c, 0) == caption)
            return c;
    return -1;
}

QString TFbegininfo::Cell(const QString& caption, int row) const
{
    const int c = ColumnOf(caption);
    return c < 0 ? QString() : StringGrid1->GridModel()->Matrix().Cell(c, row);
}

void TFbegininfo::SetCell(const QString& caption, int row, const QString& text)
{
    const int c = ColumnOf(caption);
    if (c >= 0)
        StringGrid1->GridModel()->Matrix().SetCell(c, row, text);
}

// Row 0 is the caption row, so it and negative rows have no key.
QString TFbegininfo::Key(int row) const { return row > 0 ? StringGrid1->GridModel()->Matrix().Cell(0, row) : QString(); }

// Counts consecutive numbered rows from row 1; the first row without a number ends the count.
int TFbegininfo::FilledRows() const
{
    const StringMatrix& m = StringGrid1->GridModel()->Matrix();
    int n = 0;
    while (n + 1 < m.RowCount() && !m.Cell(1, n + 1).isEmpty())
        ++n;
    return n;
}

// The labels are rebuilt on each call. Each panel sums its column over every row below the
// captions, and a panel whose column is not shown gets the sum 0.
void TFbegininfo::ShowOpeningTotals()
{
    qDeleteAll(Panels);
    Panels.clear();
    const StringMatrix& m = StringGrid1->GridModel()->Matrix();
    for (const TotalPanel& panel : TotalPanels(OpeningKind())) {
        double sum = 0;
        const int c = ColumnOf(panel.caption);
        if (c >= 0)
            for (int r = 1; r < m.RowCount(); ++r)
                sum += TextNumber(m.Cell(c, r));
        auto* label = new QLabel(PanelText(panel, sum), StatusBar1);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        StatusBar1->layout()->addWidget(label);
        static_cast<QHBoxLayout*>(StatusBar1->layout())->setStretchFactor(label, 1);
        Panels << label;
    }
    StringGrid1->GridModel()->CellsChanged();
}

// The super user, and a user with no store list, get an empty scope. Otherwise the user's store
// list is matched against every store's id and name. ClientDataSet1 is reopened and closed here,
// so callers compute the scope before opening their own statement.
QString TFbegininfo::OpeningStoreScope()
{
    const QString op = PickerOperatorName();
    if (op == kSuperUser)
        return QString();
    ClientDataSet2.Open(UserSql(op));
    const QString listed = ClientDataSet2.IsEmpty() ? QString() : ClientDataSet2.Text(0, QStringLiteral("store"));
    ClientDataSet2.Close();
    if (listed.isEmpty())
        return QString();
    ClientDataSet1.Open(QStringLiteral("select * from store"));
    QList<QPair<QString, QString>> stores;
    for (int r = 0; r < ClientDataSet1.RecordCount(); ++r)
        stores.append({ ClientDataSet1.Text(r, QStringLiteral("id")), ClientDataSet1.Text(r, QStringLiteral("name")) });
    ClientDataSet1.Close();
    return StoreScope(listed, stores);
}

void TFbegininfo::ChooseOpeningStore()
{
    const WindowFields pick = PickRecord(QStringLiteral("分店仓库选择"));
    const QString id = pick.value(QStringLiteral("ResultSet.id"));
    // An empty pick changes nothing.
    if (id.isEmpty())
        return;
    SetStore(id, pick.value(QStringLiteral("ResultSet.name")));
    // Requeries only after a stock query has run, using its saved condition, so the grid shows the
    // same goods for the new store.
    if (!OpeningQueried)
        return;
    const QString scope = OpeningStoreScope();
    ClientDataSet1.Open(StoreChangeSql(CurrentStoreId, scope, OpeningQueryCondition));
    const QList<WritesetRow> fields = FieldRows(true);
    LayoutOpeningColumns(fields);
    FillOpeningRows(fields, Fill::StoreChange);
    ShowOpeningTotals();
}

void TFbegininfo::QueryOpeningRows()
{
    const Kind kind = OpeningKind();
    TFdialog dialog(this);
    // Stock openings query goods; every other kind queries customers.
    dialog.DialogMode = kind == Kind::Stock ? QStringLiteral("商品查询") : QStringLiteral("客商查询");
    RunDialog(dialog);
    if (!dialog.Accepted)
        return;
    const QList<WritesetRow> fields = FieldRows(true);
    if (kind == Kind::Stock) {
        // The condition is kept for later store changes. The key column and the store scope are
        // used only while a store is chosen.
        OpeningQueried = true;
        OpeningQueryCondition = JoinConditions(dialog.Results);
        const QString scope = CurrentStoreId.isEmpty() ? QString() : OpeningStoreScope();
        ClientDataSet1.Open(StockQuerySql(CurrentStoreId, OpeningQueryCondition, scope));
        LayoutOpeningColumns(fields);
        FillOpeningRows(fields, Fill::Later, !CurrentStoreId.isEmpty());
    } else {
        ClientDataSet1.Open(CustomerSql(kind == Kind::Spending, fields, dialog.Results));
        LayoutOpeningColumns(fields);
        FillOpeningRows(fields, Fill::Later);
    }
    ShowOpeningTotals();
}

void TFbegininfo::FormClose()
{
    // Nothing is written when the grid's total width equals the width recorded at show or at the
    // last save.
    if (StringGrid1->TotalWidth() == OpeningWidthTotal)
        return;
    QSqlQuery rows = FormMetadata::RunLocal(Settings(),
                                            QStringLiteral("select rowid,cfname from writeset where wname=? and setname='主表字段' and ord>0"),
                                            { OpeningMode });
    QList<QPair<qint64, QString>> defs;
    while (rows.next())
        defs.append({ rows.value(0).toLongLong(), rows.value(1).toString() });
    // The select is finished before the updates run on the same settings database.
    rows.finish();
    const StringMatrix& m = StringGrid1->GridModel()->Matrix();
    // Each grid column's width goes to the first writeset field row of this mode whose caption
    // matches case-insensitively.
    for (int c = 2; c < m.ColCount(); ++c) {
        for (const auto& [rowid, caption] : defs) {
            if (caption.compare(m.Cell(c, 0), Qt::CaseInsensitive) != 0)
                continue;
            FormMetadata::RunLocal(Settings(), QStringLiteral("update writeset set width=? where rowid=?"), { m.ColWidth(c), rowid });
            break;
        }
    }
    OpeningWidthTotal = StringGrid1->TotalWidth();
}

void RegisterOpeningOpener()
{
    // The dialog is modal on the active window, and OpeningMode is set before exec so FormShow
    // sees it. The stack object's destructor clears Fbegininfo on return.
    RegisterWindowOpener(QStringLiteral("TFbegininfo"), [](WindowFields& fields) {
        TFbegininfo window(QApplication::activeWindow());
        window.OpeningMode = fields.value(QStringLiteral("OpeningMode"));
        window.exec();
    });
}
