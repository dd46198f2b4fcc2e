/*
 * Hosts a modal document browser that stacks one button strip per list above a grid and fills the
 * grid for the list named by BrowseMode. The first show runs FormShow, which reads the large-font
 * setting and picks the strip. It then builds the statement from readset definitions in the local
 * settings database, plus a stored sort order and the operator's sales and store scope, and
 * streams the rows into the grid. The sort and query buttons write their choice back or rerun a
 * statement, then reload. Closing writes changed column widths back into the same definitions.
 */
#include "Ucheckinfo.h"

#include "browser/Ubegininfo.h"
#include "browser/checkinfosql.h"
#include "shell/Udialog.h"
#include "pickers/pickerlinks.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/freedmemory.h"
#include "shell/metadata.h"
#include "shell/openers.h"
#include "shell/rights.h"
#include "shell/screenfit.h"
#include "sqltext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace CheckinfoSql;

namespace {
// The local database that the readset definitions are read from and written to, as opposed to the
// server reached through ClientDataSet1 and ClientDataSet2.
QSqlDatabase Settings() { return ::data->Dbsetdata; }

// Turns a failed local statement into a LocalDbError carrying the driver's text, so the callers
// here never check exec's result and the error leaves through them.
void ExecLocal(QSqlQuery& q)
{
    if (!q.exec())
        throw LocalDbError(q.lastError().text());
}
} // namespace

// Both data sets go over the one socket connection under the numbers 1 and 2.
TFcheckinfo::TFcheckinfo(QWidget* parent)
    : QDialog(parent), ClientDataSet1(&::data->SocketConnection1, 1), ClientDataSet2(&::data->SocketConnection1, 2)
{
    setObjectName(QStringLiteral("Fcheckinfo"));
    setWindowTitle(QStringLiteral("单据信息"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    layout->addWidget(Notebook1);
    StringGrid1 = new TStringGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    layout->addWidget(StringGrid1, 1);
    BuildPages();
    connect(StringGrid1, &QAbstractItemView::doubleClicked, this, [this] { Guarded([this] { StringGrid1DblClick(); }); });
    // The filter lets Enter and Return on the grid act like a double-click; see eventFilter.
    StringGrid1->installEventFilter(this);
    // History lists start with reversed documents shown; only the history sort dialog turns this
    // off.
    ShowReversed = true;
    // 780×560, or what a smaller screen has room for, centred on the screen
    // before the dialog is shown.
    PlaceInArea(this, QSize(780, 560), AvailableArea(this));
}

TFcheckinfo::~TFcheckinfo() = default;

// A null handler connects nothing here; exit buttons are wired to close by their caption at the
// end of BuildPages.
QToolButton* TFcheckinfo::AddButton(QWidget* page, const QString& name, const QString& caption, void (TFcheckinfo::*handler)())
{
    auto* b = new QToolButton(page);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setMinimumHeight(28);
    page->layout()->addWidget(b);
    if (handler)
        connect(b, &QToolButton::clicked, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    // Buttons of the same handler on different pages keep the first name.
    if (!m_buttons.contains(name))
        m_buttons.insert(name, b);
    return b;
}

// Page object names must match the names FormShow looks up by mode. Handlers shared across pages
// (ModifyOrder, DeleteOrder, MarkExecuted, PrintList) tell the lists apart by BrowseMode, not by
// which page was clicked.
void TFcheckinfo::BuildPages()
{
    auto page = [this](const QString& name) {
        auto* w = new QWidget(Notebook1);
        w->setObjectName(name);
        auto* row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        Notebook1->addWidget(w);
        return w;
    };
    using F = TFcheckinfo;
    // A null member pointer, so AddButton leaves these exit buttons unconnected.
    auto quit = static_cast<void (TFcheckinfo::*)()>(nullptr);

    QWidget* unchecked = page(QStringLiteral("unchecked"));
    AddButton(unchecked, QStringLiteral("SpeedButton2"), QStringLiteral("修改(&E)"), &F::SpeedButton2Click);
    AddButton(unchecked, QStringLiteral("SpeedButton3"), QStringLiteral("删除(&D)"), &F::SpeedButton3Click);
    AddButton(unchecked, QStringLiteral("SpeedButton4"), QStringLiteral("全部审核(&A)"), &F::SpeedButton4Click);
    AddButton(unchecked, QStringLiteral("SpeedButton30"), QStringLiteral("排序(&X)"), &F::SpeedButton30Click);
    AddButton(unchecked, QStringLiteral("SpeedButton5"), QStringLiteral("打印(&P)"), &F::PrintList);
    AddButton(unchecked, QStringLiteral("SpeedButton6"), QStringLiteral("退出(&Q)"), quit);

    QWidget* checkmb = page(QStringLiteral("checkmb"));
    AddButton(checkmb, QStringLiteral("SpeedButton22"), QStringLiteral("修改(&E)"), &F::SpeedButton22Click);
    AddButton(checkmb, QStringLiteral("SpeedButton23"), QStringLiteral("删除(&D)"), &F::SpeedButton23Click);
    AddButton(checkmb, QStringLiteral("SpeedButton24"), QStringLiteral("生成业务单据(&C)"), &F::SpeedButton24Click);
    AddButton(checkmb, QStringLiteral("SpeedButton26"), QStringLiteral("退出(&Q)"), quit);

    QWidget* checked = page(QStringLiteral("checked"));
    AddButton(checked, QStringLiteral("SpeedButton7"), QStringLiteral("查看凭证(&S)"), &F::SpeedButton7Click);
    AddButton(checked, QStringLiteral("SpeedButton8"), QStringLiteral("红字反冲(&F)"), &F::SpeedButton8Click);
    AddButton(checked, QStringLiteral("SpeedButton28"), QStringLiteral("修改单据(&E)"), &F::SpeedButton28Click);
    AddButton(checked, QStringLiteral("SpeedButton27"), QStringLiteral("生成模板(&M)"), &F::SpeedButton27Click);
    AddButton(checked, QStringLiteral("SpeedButton29"), QStringLiteral("排序(&X)"), &F::SpeedButton29Click);
    AddButton(checked, QStringLiteral("SpeedButton9"), QStringLiteral("打印(&P)"), &F::PrintList);
    AddButton(checked, QStringLiteral("SpeedButton1"), QStringLiteral("退出(&Q)"), quit);

    QWidget* jhdd = page(QStringLiteral("jhdd"));
    AddButton(jhdd, QStringLiteral("SpeedButton10"), QStringLiteral("修改(&E)"), &F::ModifyOrder);
    AddButton(jhdd, QStringLiteral("SpeedButton18"), QStringLiteral("删除(&D)"), &F::DeleteOrder);
    AddButton(jhdd, QStringLiteral("SpeedButton11"), QStringLiteral("生成进货单(&S)"), &F::SpeedButton11Click);
    AddButton(jhdd, QStringLiteral("SpeedButton12"), QStringLiteral("标记为已执行(&B)"), &F::MarkExecuted);
    AddButton(jhdd, QStringLiteral("SpeedButton20"), QStringLiteral("打印(&P)"), &F::PrintList);
    AddButton(jhdd, QStringLiteral("SpeedButton13"), QStringLiteral("退出(&Q)"), quit);

    QWidget* xsdd = page(QStringLiteral("xsdd"));
    AddButton(xsdd, QStringLiteral("SpeedButton14"), QStringLiteral("修改(&E)"), &F::ModifyOrder);
    AddButton(xsdd, QStringLiteral("SpeedButton19"), QStringLiteral("删除(&D)"), &F::DeleteOrder);
    AddButton(xsdd, QStringLiteral("SpeedButton15"), QStringLiteral("生成销售单(&S)"), &F::SpeedButton15Click);
    AddButton(xsdd, QStringLiteral("SpeedButton34"), QStringLiteral("生成进货订单(&A)"), &F::SpeedButton34Click);
    AddButton(xsdd, QStringLiteral("SpeedButton16"), QStringLiteral("标记为已执行(&B)"), &F::MarkExecuted);
    AddButton(xsdd, QStringLiteral("SpeedButton21"), QStringLiteral("打印(&P)"), &F::PrintList);
    AddButton(xsdd, QStringLiteral("SpeedButton17"), QStringLiteral("退出(&Q)"), quit);

    QWidget* ycldd = page(QStringLiteral("ycldd"));
    AddButton(ycldd, QStringLiteral("SpeedButton25"), QStringLiteral("查看订单(&S)"), &F::SpeedButton25Click);
    AddButton(ycldd, QStringLiteral("SpeedButton31"), QStringLiteral("打印(&P)"), &F::PrintList);
    AddButton(ycldd, QStringLiteral("SpeedButton33"), QStringLiteral("查询(&Q)"), &F::SpeedButton33Click);
    AddButton(ycldd, QStringLiteral("SpeedButton32"), QStringLiteral("退出(&Q)"), quit);

    // Wiring goes by exact caption. "退出(&Q)" on every page gets close, while "查询(&Q)" on the ycldd
    // page shares the accelerator but not the text, so it keeps its own handler.
    for (int i = 0; i < Notebook1->count(); ++i) {
        QWidget* w = Notebook1->widget(i);
        static_cast<QHBoxLayout*>(w->layout())->addStretch(1);
        for (QToolButton* b : w->findChildren<QToolButton*>()) {
            if (b->text() == QStringLiteral("退出(&Q)"))
                connect(b, &QToolButton::clicked, this, &QDialog::close);
        }
    }
    // The strip keeps a fixed height, so resizing the dialog only grows the grid, which was added
    // with stretch 1.
    Notebook1->setFixedHeight(32);
}

QToolButton* TFcheckinfo::Button(const QString& name) const
{
    return m_buttons.value(name);
}

// The list loads on the first show only; later reloads come from explicit FormShow calls such as
// the sort buttons and the batch audit.
void TFcheckinfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        Guarded([this] { FormShow(); });
    }
}

// Column widths are written on every close, including Escape and the exit buttons, before the base
// handler finishes the close.
void TFcheckinfo::closeEvent(QCloseEvent* event)
{
    Guarded([this] { FormClose(); });
    QDialog::closeEvent(event);
}

void TFcheckinfo::keyPressEvent(QKeyEvent* event)
{
    // Escape goes through close() so closeEvent, and with it FormClose, runs instead of the base
    // class's own Escape handling.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFcheckinfo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true consumes the key, so Enter opens the current row instead of reaching the
        // dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] { StringGrid1DblClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reads the qstring of the first 排序 row for rname, such as "order by maincheck.rq" as written by
// SaveSortChoice.
QString TFcheckinfo::StoredOrder(const QString& rname) const
{
    const QList<ReadsetRow> rows = FormMetadata::Readset(Settings(), rname, QStringLiteral("排序"));
    return rows.isEmpty() ? QString() : rows.first().qstring;
}

void TFcheckinfo::FormShow()
{
    // Large font.
    bool large = false;
    // Every 其它配置 row is scanned and the last row with the matching name wins. The name compares
    // case-insensitively, but f_value must be exactly "true".
    ClientDataSet2.Open(QStringLiteral("select * from systemset where mkey='其它配置'"));
    for (int r = 0; r < ClientDataSet2.RecordCount(); ++r)
        if (ClientDataSet2.Text(r, QStringLiteral("name")).compare(QStringLiteral("操作界面使用大字体"), Qt::CaseInsensitive) == 0)
            large = ClientDataSet2.Text(r, QStringLiteral("f_value")) == QLatin1String("true");
    StringGrid1->SetLargeFont(large);

    // When IsMode rejects BrowseMode, only the font is applied and the grid keeps what it had.
    if (!IsMode(BrowseMode))
        return;
    setWindowTitle(Caption(BrowseMode));
    // Two open-order modes share the xsdd strip and both executed-order modes share ycldd.
    static const QHash<QString, QString> pages {
        { kDrafts, QStringLiteral("unchecked") }, { kTemplates, QStringLiteral("checkmb") },
        { kHistory, QStringLiteral("checked") }, { kOpenPurchaseOrders, QStringLiteral("jhdd") },
        { kOpenSalesOrders, QStringLiteral("xsdd") }, { kOpenRetailOrders, QStringLiteral("xsdd") },
        { kDonePurchaseOrders, QStringLiteral("ycldd") }, { kDoneSalesOrders, QStringLiteral("ycldd") },
    };
    if (QWidget* page = Notebook1->findChild<QWidget*>(pages.value(BrowseMode)))
        Notebook1->setCurrentWidget(page);
    // The five print buttons, one per list that prints, follow PrintAvailable on every load.
    for (const QString& name : { QStringLiteral("SpeedButton5"), QStringLiteral("SpeedButton9"), QStringLiteral("SpeedButton20"),
                                 QStringLiteral("SpeedButton21"), QStringLiteral("SpeedButton31") })
        if (QToolButton* b = Button(name))
            b->setEnabled(PrintAvailable());

    Inputs in;
    in.mode = BrowseMode;
    in.startDate = StartDate;
    in.endDate = EndDate;
    in.kindFilter = DocKindFilter;
    in.showReversed = ShowReversed;
    const QString rname = DefinitionName(BrowseMode);
    QList<ReadsetRow> results;
    // Only definitions with their ifr flag on become columns. The same list goes to OpenRows and
    // is kept in m_results, so the order query can rerun under identical columns.
    for (const ReadsetRow& row : FormMetadata::Readset(Settings(), rname, QStringLiteral("查询结果")))
        if (FlagOn(row.ifr))
            results.append(row);
    in.results = results;
    in.tables = FormMetadata::Readset(Settings(), rname, QStringLiteral("查询表名"));
    // Only scoped modes take a stored order and an operator scope. The super user, or an operator
    // with no row from UserSql, leaves the scope unrestricted.
    if (IsScoped(BrowseMode)) {
        in.storedOrder = StoredOrder(rname);
        const QString op = PickerOperatorName();
        if (op != kSuperUser) {
            ClientDataSet2.Open(UserSql(op));
            if (!ClientDataSet2.IsEmpty()) {
                in.scope.restricted = true;
                in.scope.sell = ClientDataSet2.Text(0, QStringLiteral("sell"));
                const QString stores = ClientDataSet2.Text(0, QStringLiteral("store"));
                if (!stores.isEmpty()) {
                    in.scope.storeListed = true;
                    // Store names are separated by '|' and resolved by name. For "A|B" where only
                    // A has a row, storeIds gets A's id alone, in listed order.
                    const QStringList names = stores.split(QLatin1Char('|'));
                    ClientDataSet2.Open(StoreIdsSql(names));
                    for (const QString& name : names) {
                        const int r = ClientDataSet2.Locate(QStringLiteral("name"), name);
                        if (r >= 0)
                            in.scope.storeIds.append(ClientDataSet2.Value(r, QStringLiteral("id")).toLongLong());
                    }
                }
            }
        }
    }
    const Statement st = Compose(in);
    // Only executed-order lists keep the base statement, which SpeedButton33Click narrows with the
    // query dialog's answers.
    if (IsDoneOrders(BrowseMode))
        BaseQuery = st.baseQuery;
    OpenRows(st.sql, results);
    m_results = results;
    ReleaseFreedMemory();
    // FormClose compares against this total to decide whether any widths are written.
    ShownWidthTotal = StringGrid1->TotalWidth();
}

QString TFcheckinfo::CurrentDocId() const
{
    const int row = StringGrid1->Row();
    // Row 0 of the matrix holds captions and column 0 the document id, so no id exists without a
    // data row selected.
    return row > 0 ? StringGrid1->GridModel()->Matrix().Cell(0, row) : QString();
}

// Matches captions in row 0 exactly, starting at column from, and returns the first match or -1.
int TFcheckinfo::ColumnOf(const QString& caption, int from) const
{
    const StringMatrix& m = StringGrid1->GridModel()->Matrix();
    for (int c = from; c < m.ColCount(); ++c)
        if (m.Cell(c, 0) == caption)
            return c;
    return -1;
}

QString TFcheckinfo::CurrentCell(const QString& caption) const
{
    // Starts at column 1 so the id column is never matched by caption.
    const int c = ColumnOf(caption, 1);
    const int row = StringGrid1->Row();
    return c >= 0 && row > 0 ? StringGrid1->GridModel()->Matrix().Cell(c, row) : QString();
}

QString TFcheckinfo::CurrentDocType()
{
    // Uses the listed 单据名称 column when the list has one, otherwise fetches maincheck.djtype for
    // the current id from the server.
    if (ColumnOf(QStringLiteral("单据名称"), 1) >= 0)
        return CurrentCell(QStringLiteral("单据名称"));
    const QString id = CurrentDocId();
    if (id.isEmpty())
        return QString();
    return LookUp(QStringLiteral("select * from maincheck where id=") + SqlNumber(id.toDouble()), QStringLiteral("djtype"));
}

void TFcheckinfo::StringGrid1DblClick()
{
    // The double-click runs the list's view or modify action; any other mode does nothing.
    if (BrowseMode == kDrafts)
        SpeedButton2Click();
    else if (BrowseMode == kTemplates)
        SpeedButton22Click();
    else if (BrowseMode == kHistory)
        SpeedButton7Click();
    else if (BrowseMode == kOpenPurchaseOrders || BrowseMode == kOpenSalesOrders || BrowseMode == kOpenRetailOrders)
        ModifyOrder();
    else if (IsDoneOrders(BrowseMode))
        SpeedButton25Click();
}

void TFcheckinfo::SaveSortChoice(const QString& rname, const QString& order)
{
    QSqlQuery q(Settings());
    // Only the first 排序 row of rname is changed; with none, nothing is written and no error is
    // raised.
    q.prepare(QStringLiteral("update readset set qstring=? where rowid=(select rowid from readset where rname=? and setname='排序' limit 1)"));
    q.addBindValue(order);
    q.addBindValue(rname);
    ExecLocal(q);
}

void TFcheckinfo::SpeedButton30Click()
{
    TFdialog dialog(this);
    dialog.DialogMode = QStringLiteral("草稿排序");
    RunDialog(dialog);
    // An empty result means the dialog was cancelled. An unrecognised choice still reloads but
    // stores nothing.
    if (dialog.Results.isEmpty())
        return;
    static const QHash<QString, QString> orders {
        { QStringLiteral("按单据录入顺序排序"), QStringLiteral("order by maincheck.id") },
        { QStringLiteral("按单据日期排序"), QStringLiteral("order by maincheck.rq") },
        { QStringLiteral("按单据编号排序"), QStringLiteral("order by maincheck.number") },
    };
    if (orders.contains(dialog.Results[0]))
        SaveSortChoice(QStringLiteral("业务草稿查询"), orders.value(dialog.Results[0]));
    FormShow();
}

void TFcheckinfo::SpeedButton29Click()
{
    TFdialog dialog(this);
    dialog.DialogMode = QStringLiteral("单据排序");
    RunDialog(dialog);
    if (dialog.Results.isEmpty())
        return;
    static const QHash<QString, QString> orders {
        { QStringLiteral("按单据录入顺序排序"), QStringLiteral("order by maincheck.id") },
        { QStringLiteral("按单据日期排序"), QStringLiteral("order by maincheck.rq") },
        { QStringLiteral("按单据编号排序"), QStringLiteral("order by maincheck.number") },
        { QStringLiteral("按订单编号排序"), QStringLiteral("order by maincheck.ddbh") },
    };
    if (orders.contains(dialog.Results[0]))
        SaveSortChoice(QStringLiteral("经营历程查询"), orders.value(dialog.Results[0]));
    // A missing second answer yields "", which counts as shown; only the literal "false" hides
    // reversed documents.
    ShowReversed = dialog.Results.value(1) != QLatin1String("false");
    FormShow();
}

void TFcheckinfo::SpeedButton33Click()
{
    TFdialog dialog(this);
    dialog.DialogMode = QStringLiteral("订单查询");
    RunDialog(dialog);
    if (!dialog.Accepted)
        return;
    // Reruns with the columns loaded by the last FormShow instead of reading the definitions
    // again.
    OpenRows(OrderQuery(BaseQuery, dialog.Results), m_results);
}

void TFcheckinfo::FormClose()
{
    // Only the total width is compared. Widening one column by 20 and narrowing another by 20
    // leaves the total equal, so nothing is written.
    if (StringGrid1->TotalWidth() == ShownWidthTotal)
        return;
    // Executed-order lists never write widths back.
    static const QStringList kept { kDrafts, kTemplates, kHistory, kOpenPurchaseOrders, kOpenSalesOrders, kOpenRetailOrders };
    if (!kept.contains(BrowseMode))
        return;
    const QString rname = DefinitionName(BrowseMode);
    QSqlQuery rows(Settings());
    // Definitions are read in ord order. Each grid column from FixedCols on is matched
    // case-insensitively to the first definition of the same caption, and only that row's width is
    // updated.
    rows.prepare(QStringLiteral("select rowid,cfname from readset where rname=? and setname='查询结果' order by ord"));
    rows.addBindValue(rname);
    ExecLocal(rows);
    QList<QPair<qint64, QString>> defs;
    while (rows.next())
        defs.append({ rows.value(0).toLongLong(), rows.value(1).toString() });
    const StringMatrix& m = StringGrid1->GridModel()->Matrix();
    for (int c = m.FixedCols; c < m.ColCount(); ++c) {
        const QString caption = m.Cell(c, 0);
        for (const auto& def : defs) {
            if (def.second.compare(caption, Qt::CaseInsensitive) != 0)
                continue;
            QSqlQuery q(Settings());
            q.prepare(QStringLiteral("update readset set width=? where rowid=?"));
            q.addBindValue(m.ColWidth(c));
            q.addBindValue(def.first);
            ExecLocal(q);
            break;
        }
    }
    // Resetting the baseline means a later close writes nothing unless the widths change again.
    ShownWidthTotal = StringGrid1->TotalWidth();
}

void RegisterBrowserOpeners()
{
    RegisterOpeningOpener();
    // The window is built on the stack over the active window and run modally with exec. The four
    // fields are only read from, never written back.
    RegisterWindowOpener(QStringLiteral("TFcheckinfo"), [](WindowFields& fields) {
        TFcheckinfo window(QApplication::activeWindow());
        window.BrowseMode = fields.value(QStringLiteral("BrowseMode"));
        window.StartDate = fields.value(QStringLiteral("StartDate"));
        window.EndDate = fields.value(QStringLiteral("EndDate"));
        window.DocKindFilter = fields.value(QStringLiteral("DocKindFilter"));
        window.exec();
    });
}
