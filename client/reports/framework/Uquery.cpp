/*
 * Implements TFquery, the query result dialog, with the readset access for report definitions. The
 * opener registered in RegisterReportOpeners sets ReportName, ReportParam and, when given, the
 * condition text, then runs exec. The first showEvent calls FormShow. It reads system settings and
 * the operator's rights into the form's fields, loads the class tree, builds the condition panel,
 * and applies the report's layout and parameter, which may run the query at once. Runs go through
 * SpeedButton1Click or Rerun, which choose a computed branch, a custom query or the standard
 * query. Closing drops the staged local tables and writes changed column widths back to readset.
 */
#include "Uquery.h"

#include "pickers/treetext.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "reports/framework/reportactions.h"
#include "reports/framework/reporttraits.h"
#include "shell/localstage.h"
#include "shell/openers.h"
#include "shell/rights.h"
#include "shell/screenfit.h"
#include "sqltext.h"
#include "textfuncs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese texts in this file compare correctly.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The settings connection that readset statements run against.
QSqlDatabase Settings() { return ::data->Dbsetdata; }

// Without Fmain the name is empty, so the super-user checks in FormShow fail.
QString OperatorName() { return Fmain ? Fmain->OperatorName : QString(); }

// A text-only tool button, 24 px high, at a fixed position; FormResize moves some of them later.
QToolButton* Button(QWidget* parent, const QString& name, const QString& caption, int x, int y, int w)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setGeometry(x, y, w, 24);
    return b;
}

// The reports of the condition-free summary reports read the cost right.
const QStringList& TodayOnlyReports()
{
    // The reports subject to the today-only sales right in FormShow; the super user is never
    // limited.
    static const QStringList names { S("商品销售查询"), S("销售流水帐查询"), S("单据帐户收款情况查询"), S("分店帐户收款情况查询") };
    return names;
}

} // namespace

// ---------------------------------------------------------------------------
// Definitions

QList<DefinitionRow> ReadDefinition(const QString& rname, const QString& setname, bool inUseOnly, bool captionedOnly, bool byOrd)
{
    // The q.value indexes below follow this select list's order, so a column added or moved here
    // must be matched there. The flags add filters: only rows in use, only rows with a caption,
    // and ordering by ord then rowid or by rowid alone. No matching rows give an empty list.
    QString sql = QStringLiteral("select rowid,rname,setname,ord,etname,efname,cfname,ftype,xzname,xzparam,wobject,content,width,lft,tp,"
                                 "ifr,require,ifcanw,def,qstring,idstring from readset where rname=? and setname=?");
    if (inUseOnly)
        sql += QStringLiteral(" and ifr='true'");
    if (captionedOnly)
        sql += QStringLiteral(" and cfname<>''");
    sql += byOrd ? QStringLiteral(" order by ord, rowid") : QStringLiteral(" order by rowid");
    QSqlQuery q = FormMetadata::RunLocal(Settings(), sql, { rname, setname });
    QList<DefinitionRow> rows;
    while (q.next()) {
        DefinitionRow d;
        d.rowid = q.value(0).toLongLong();
        ReadsetRow& r = d.row;
        r.rname = q.value(1).toString();
        r.setname = q.value(2).toString();
        r.ord = q.value(3).toInt();
        r.etname = q.value(4).toString();
        r.efname = q.value(5).toString();
        r.cfname = q.value(6).toString();
        r.ftype = q.value(7).toString();
        r.xzname = q.value(8).toString();
        r.xzparam = q.value(9).toString();
        r.wobject = q.value(10).toString();
        r.content = q.value(11).toString();
        r.width = q.value(12).toInt();
        r.lft = q.value(13).toInt();
        r.tp = q.value(14).toInt();
        r.ifr = q.value(15).toString();
        r.require = q.value(16).toString();
        r.ifcanw = q.value(17).toString();
        r.def = q.value(18).toString();
        r.qstring = q.value(19).toString();
        r.idstring = q.value(20).toString();
        rows.append(d);
    }
    return rows;
}

void WriteDefinition(qint64 rowid, const QString& column, const QString& value)
{
    // The column name is put into the statement text, so only these listed columns are written;
    // any other name is ignored without error.
    static const QStringList writable { QStringLiteral("content"), QStringLiteral("etname"), QStringLiteral("xzparam"),
                                        QStringLiteral("width"), QStringLiteral("qstring") };
    if (!writable.contains(column))
        return;
    // width is stored as an integer; text that is not a number stores 0.
    FormMetadata::RunLocal(Settings(), QStringLiteral("update readset set %1=? where rowid=?").arg(column),
                           { column == QStringLiteral("width") ? QVariant(value.toInt()) : QVariant(value), rowid });
}

// ---------------------------------------------------------------------------
// The form

TFquery::TFquery(QWidget* parent)
    : QDialog(parent), ClientDataSet1(&::data->SocketConnection1, 1), ClientDataSet2(&::data->SocketConnection1, 2),
      ClientDataSet3(&::data->SocketConnection1, 3)
{
    setObjectName(QStringLiteral("Fquery"));
    setWindowTitle(S("查询结果"));
    BuildForm();
    // Runs after BuildForm, which makes StringGrid1 and the other widgets.
    InstallGridDrawing();
    // 780×560, or what a smaller screen has room for, centred on the screen
    // before the dialog is shown (a dialog sized later keeps the place it
    // took at its first size and runs off the screen's edge).
    PlaceInArea(this, QSize(780, 560), AvailableArea(this));
    // FormCreate
    IncludeReversed = true;
}

TFquery::~TFquery() = default;

void TFquery::BuildForm()
{
    // The condition tabs take a fixed 160 px, the grid takes all remaining height (stretch 1), and
    // the bottom panel and the two status bars follow below it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setFixedHeight(160);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, S("常用查询"));
    PageControl1->addTab(TabSheet2, S("自定义查询"));
    layout->addWidget(PageControl1);

    ScrollBox1 = new QScrollArea(TabSheet1);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(0, 0, 600, 126);
    // ScrollContents keeps its own size, so a condition panel larger than the box scrolls instead
    // of being squeezed.
    ScrollBox1->setWidgetResizable(false);
    ScrollContents = new QWidget;
    ScrollContents->resize(600, 120);
    ScrollBox1->setWidget(ScrollContents);
    SpeedButton1 = Button(TabSheet1, QStringLiteral("SpeedButton1"), S("查询(&Q)"), 700, 4, 90);
    SpeedButton7 = Button(TabSheet1, QStringLiteral("SpeedButton7"), S("按类查询(&T)"), 700, 32, 90);
    SpeedButton19 = Button(TabSheet1, QStringLiteral("SpeedButton19"), S("条件设置(&S)"), 700, 60, 90);
    SpeedButton3 = Button(TabSheet1, QStringLiteral("SpeedButton3"), S("条件重置(&R)"), 700, 88, 90);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { Guarded([this] { SpeedButton1Click(); }); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { Guarded([this] { SpeedButton3Click(); }); });
    connect(SpeedButton19, &QToolButton::clicked, this, [this] { Guarded([this] { SpeedButton19Click(); }); });
    // Condition settings need the TFset window, so the button works only when an opener for it is
    // registered.
    SpeedButton19->setEnabled(HasWindowOpener(QStringLiteral("TFset")));

    // The custom tab (its handlers in Uquery_custom.cpp).
    RadioButton1 = new QRadioButton(S("并且"), TabSheet2);
    RadioButton1->setGeometry(8, 5, 50, 20);
    RadioButton1->setChecked(true);
    RadioButton1->setEnabled(false);
    RadioButton2 = new QRadioButton(S("或者"), TabSheet2);
    RadioButton2->setGeometry(8, 27, 50, 20);
    RadioButton2->setEnabled(false);
    CheckBox1 = new QCheckBox(QStringLiteral("("), TabSheet2);
    CheckBox1->setGeometry(60, 23, 29, 20);
    Label1 = new QLabel(S("查询项目："), TabSheet2);
    Label1->move(92, 6);
    ComboBox1 = new QComboBox(TabSheet2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(92, 22, 120, 22);
    Label2 = new QLabel(S("条件："), TabSheet2);
    Label2->move(216, 6);
    ComboBox2 = new QComboBox(TabSheet2);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setGeometry(216, 22, 100, 22);
    for (const char* op : { "小于", "小于等于", "等于", "不等于", "大于等于", "大于", "包含", "不包含", "为空", "不为空" })
        ComboBox2->addItem(S(op));
    Label3 = new QLabel(S("值："), TabSheet2);
    Label3->move(320, 6);
    CheckBox2 = new QCheckBox(QStringLiteral(")"), TabSheet2);
    // Right-to-left puts the box after its ")" text.
    CheckBox2->setLayoutDirection(Qt::RightToLeft);
    CheckBox2->setGeometry(400, 23, 25, 20);
    SpeedButton4 = Button(TabSheet2, QStringLiteral("SpeedButton4"), S("添加条件(&A)"), 520, 20, 76);
    Memo1 = new QPlainTextEdit(TabSheet2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 52, 452, 74);
    SpeedButton6 = Button(TabSheet2, QStringLiteral("SpeedButton6"), S("查询(&Q)"), 469, 53, 52);
    SpeedButton5 = Button(TabSheet2, QStringLiteral("SpeedButton5"), S("重置(&R)"), 469, 79, 52);
    SpeedButton8 = Button(TabSheet2, QStringLiteral("SpeedButton8"), S("设置(&S)"), 469, 104, 52);
    SpeedButton12 = Button(TabSheet2, QStringLiteral("SpeedButton12"), S("按类查询(&T)"), 524, 53, 75);
    SpeedButton2 = Button(TabSheet2, QStringLiteral("SpeedButton2"), S("保存条件(&B)"), 524, 79, 75);
    SpeedButton13 = Button(TabSheet2, QStringLiteral("SpeedButton13"), S("装入条件(&O)"), 524, 104, 75);
    SpeedButton8->setEnabled(HasWindowOpener(QStringLiteral("TFset")));
    Bevel1 = new QFrame(TabSheet2);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setGeometry(8, 48, 600, 2);

    StringGrid1 = new TStringGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    layout->addWidget(StringGrid1, 1);
    AttachRowDispatch(*this);

    auto* bottom = new QWidget(this);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(2, 2, 2, 2);
    Panel2 = new QWidget(bottom);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setMinimumHeight(34);
    row->addWidget(Panel2, 1);
    ProgressLabel = new QLabel(bottom);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    row->addWidget(ProgressLabel);
    layout->addWidget(bottom);

    StatusBar2 = new QStatusBar(this);
    StatusBar2->setObjectName(QStringLiteral("StatusBar2"));
    StatusBar2->setSizeGripEnabled(false);
    layout->addWidget(StatusBar2);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    ClassTree = new QTreeWidget(this);
    // Hidden; it holds the class tree loaded in FormShow.
    ClassTree->setVisible(false);
    WireCustomTab();
    WireClassWalk();
}

void TFquery::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs once, on the first show, after the opener has set the fields.
    if (!m_shown) {
        m_shown = true;
        Guarded([this] { FormShow(); });
    }
}

void TFquery::closeEvent(QCloseEvent* event)
{
    Guarded([this] { FormClose(); });
    QDialog::closeEvent(event);
}

void TFquery::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Enter in a condition edit is the panel's (PanelEditKeyDown), not the
    // dialog's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

void TFquery::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TFquery::FormResize()
{
    // Example: a 786 px tab control gives w = 780, so a 90 px button moves to x 687 and ScrollBox1
    // gets 687 - 0 - 5 = 682 px.
    const int w = PageControl1->width() - 6;
    int left = w;
    for (QToolButton* b : { SpeedButton1, SpeedButton7, SpeedButton19, SpeedButton3 }) {
        b->move(w - b->width() - 3, b->y());
        left = b->x();
    }
    // Before the tab sheet has a height, 126 px is used.
    ScrollBox1->setGeometry(0, 0, qMax(50, left - ScrollBox1->x() - 5), TabSheet1->height() > 0 ? TabSheet1->height() : 126);
    SpeedButton4->move(CheckBox2->x() + 70, SpeedButton4->y());
    SpeedButton12->move(w - SpeedButton12->width() - 3, SpeedButton12->y());
    // SpeedButton6 stands just left of SpeedButton12 with a 2 px gap, and the memo ends 5 px
    // before it.
    SpeedButton6->move(w - SpeedButton6->width() - SpeedButton12->width() - 5, SpeedButton6->y());
    SpeedButton5->move(SpeedButton6->x(), SpeedButton5->y());
    SpeedButton8->move(SpeedButton6->x(), SpeedButton8->y());
    SpeedButton2->move(SpeedButton12->x(), SpeedButton2->y());
    SpeedButton13->move(SpeedButton12->x(), SpeedButton13->y());
    Memo1->resize(qMax(50, SpeedButton6->x() - Memo1->x() - 5), Memo1->height());
    Bevel1->resize(qMax(10, w - Bevel1->x() - 3), Bevel1->height());
}

void TFquery::ShowProgress(const QString& text)
{
    ProgressLabel->setText(text);
    // Painted at once so the text shows before a synchronous query keeps the event loop from
    // painting.
    ProgressLabel->repaint();
}

// ---------------------------------------------------------------------------
// FormShow

void TFquery::FormShow()
{
    const QString op = OperatorName();
    const bool super = op == kSuperUser;
    // Rights go through Fmain; without it only the super user has any right.
    auto right = [&](const QString& name, bool message) { return Fmain ? Fmain->CheckRight(name, message) : super; };

    if (ReportTraitTable::Of(ReportName).oneTraderRight)
        OneTraderOnly = right(S("一次只能查询一个客商的应收应付"), false) && !super;

    ClientDataSet2.Open(QStringLiteral("select * from systemset where mkey='其它配置'"));
    // Any settings row naming the large font with "true" enlarges the condition panel and the
    // grid.
    for (int r = 0; r < ClientDataSet2.RecordCount(); ++r)
        if (ClientDataSet2.Text(r, QStringLiteral("name")) == S("操作界面使用大字体") && ClientDataSet2.Text(r, QStringLiteral("f_value")) == QLatin1String("true")) {
            QFont f = ScrollBox1->font();
            f.setPointSize(12);
            ScrollBox1->setFont(f);
            StringGrid1->SetLargeFont(true);
            LargeFont = QStringLiteral("true");
        }
    ClientDataSet2.Open(QStringLiteral("select * from systemset where mkey='查询配置'"));
    // The defaults are set before reading, and only an f_value of "true" changes them.
    ShowZeroBalance = true;
    StatementByClass = QStringLiteral("false");
    for (int r = 0; r < ClientDataSet2.RecordCount(); ++r) {
        const QString name = ClientDataSet2.Text(r, QStringLiteral("name"));
        const bool on = ClientDataSet2.Text(r, QStringLiteral("f_value")) == QLatin1String("true");
        if (name == S("不显示应收应付为零的单据") && on)
            ShowZeroBalance = false;
        if (name == S("往来对帐中按商品类别显示对帐明细") && on)
            StatementByClass = QStringLiteral("true");
    }
    // The cost right is checked, with its message, only for reports that read it; every other
    // report sees no cost.
    CanSeeCost = ReportNames::ReadsCostRight(ReportName) ? right(kCostRight, true) : false;
    TodayOnlySales = TodayOnlyReports().contains(ReportName) && !super && right(S("只能查询当天的商品销售"), false);
    SingleCustomerOnly = ReportTraitTable::Of(ReportName).singleCustomerRight && !super
        && right(S("只能查询单个客户的配镜记录"), false);
    if (ReportTraitTable::Of(ReportName).receivablesRights) {
        CanSeeReceivables = right(S("应收查询权限"), false);
        CanSeePayables = right(S("应付查询权限"), false);
    }

    const QString treeKind = ReportNames::ClassTreeKind(ReportName);
    ClassTree->clear();
    // The tree comes from the t_blob row named by the report's kind, quoted with SqlQuote; it
    // stays empty when the report has no kind or the row is missing.
    if (!treeKind.isEmpty()) {
        ClientDataSet2.Open(QStringLiteral("select * from t_blob where f_name=") + SqlQuote(treeKind));
        if (!ClientDataSet2.IsEmpty())
            LoadTreeText(ClassTree, ClientDataSet2.Text(0, QStringLiteral("f_value")));
    }
    // ClientDataSet2 served three statements here and is closed after the last one.
    ClientDataSet2.Close();

    // Each show starts as a common general query, with no class filter and the average-cost price
    // mode, before the panel is built.
    QueryMode = S("常用一般查询");
    ClassFilter.clear();
    PriceMode = S("成本均价");
    BuildConditionPanel();
    PageControl1->setCurrentWidget(TabSheet1);
    if (ReportNames::ShowsRegionHint(ReportName))
        setWindowTitle(windowTitle() + ReportNames::kRegionHint);
    StatusBar2->setVisible(ReportName == S("进销存变动表"));
    // The layout depends on OneTraderOnly, so it has to come after the rights are read.
    const ReportNames::Layout layout = ReportNames::LayoutOf(ReportName, ReportParam, OneTraderOnly);
    ApplyLayout(layout);
    ApplyReportParam();
    if (layout.run)
        SpeedButton1Click();
    if (layout.runCustom)
        Guarded([this] { SpeedButton6Click(); });
    // Recorded after any first run, so SaveWidths writes only when the user later changes the
    // widths.
    GridWidthSum = StringGrid1->TotalWidth();
}

void TFquery::ApplyLayout(const ReportNames::Layout& l)
{
    if (l.customTabOff) {
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), false);
        PageControl1->setCurrentWidget(TabSheet1);
    }
    if (l.commonTabOff) {
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheet1), false);
        PageControl1->setCurrentWidget(TabSheet2);
        SpeedButton12->setEnabled(false);
    }
    if (l.byClassOff)
        SpeedButton7->setEnabled(false);
    if (l.customByClassOff)
        SpeedButton12->setEnabled(false);
    if (l.totalsOff)
        StatusBar1->setVisible(false);
    if (l.conditionsOff)
        PageControl1->setVisible(false);
    if (l.customTabActive)
        PageControl1->setCurrentWidget(TabSheet2);
}

// Fills the condition edits from ReportParam and runs the query. Example: for a one-customer
// report, "a|^|b|^|c" puts a, b and c under 客户编号, 客户全名 and 手机号码 in turn. Extra items are ignored,
// missing ones leave their edits alone, and a caption with no edit is skipped.
void TFquery::ApplyReportParam()
{
    if (ReportParam.isEmpty())
        return;
    QStringList items;
    QStringList captions;
    if (ReportTraitTable::Of(ReportName).oneCustomer) {
        items = SplitString(ReportParam, QStringLiteral("|^|"));
        captions = { S("客户编号"), S("客户全名"), S("手机号码") };
    } else if (const QList<const char*>& named = ReportTraitTable::Of(ReportName).paramCaptions; !named.isEmpty()) {
        items = SplitString(ReportParam, QStringLiteral(":"));
        for (const char* caption : named)
            captions << S(caption);
    } else if (ReportName == S("应收单据查询") && ReportParam == S("查询当前应收单据")) {
        SpeedButton1Click();
        return;
    } else {
        // The customer reminders run the condition text their opener loaded.
        if (ReportParam == S("查询今天生日的客户") || ReportParam == S("查询今天需复查的客户") || ReportParam == S("查询需提醒的批发客户")
            || ReportParam == S("查询需提醒的供货商"))
            SpeedButton6Click();
        return;
    }
    for (int i = 0; i < captions.size() && i < items.size(); ++i)
        if (QLineEdit* edit = EditAfterLabel(captions[i]))
            edit->setText(items[i]);
    SpeedButton1Click();
}

// ---------------------------------------------------------------------------
// The query button and the rerun

void TFquery::BuildComputedReport(const QString& mode)
{
    // The computed reports register their branches, one per report name; a
    // report whose branch is not built yet shows nothing.
    if (const ReportActions::ComputedBranch* found = ReportActions::FindComputed(ReportName)) {
        // The branch is copied, so the call does not rely on the registry entry staying in place
        // while it runs.
        const ReportActions::ComputedBranch branch = *found;
        branch(*this, mode);
    }
}

void TFquery::SpeedButton1Click()
{
    // The action bar is rebuilt for every run.
    ClearActionBar();
    BuildActionBar(5, 5, QString());
    // A class condition set for this run (the hand-over of a leaf class)
    // holds for it alone, also when the run throws.
    struct ClearAfterRun {
        QString& filter;
        ~ClearAfterRun() { filter.clear(); }
    } clearAfterRun { ClassFilter };
    RunBusy([this] {
        // Set inside the run so a later Rerun repeats it as a common query.
        QueryMode = S("常用一般查询");
        ShowProgress(S("正在查询……"));
        if (ReportNames::IsComputed(ReportName))
            BuildComputedReport(S("一般查询"));
        else
            RunStandardQuery(S("一般查询"));
        // Only reports with that trait are repriced, and only when the price mode is not the
        // average cost.
        if (ReportTraitTable::Of(ReportName).repricedByPriceMode && PriceMode != S("成本均价"))
            RepriceStock();
        ShowReportTotals();
    });
}

void TFquery::Rerun(bool showTotals)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    try {
        // Any mode containing 按类查询 reruns by class. Example: 自定义按类查询 runs the custom query in
        // class mode.
        const QString mode = QueryMode.contains(S("按类查询")) ? S("按类查询") : S("一般查询");
        if (ReportNames::IsComputed(ReportName))
            BuildComputedReport(mode);
        else if (QueryMode.startsWith(S("自定义")))
            RunCustomQuery(mode);
        else
            RunStandardQuery(mode);
        if (showTotals)
            ShowReportTotals();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        setEnabled(true);
        throw;
    }
    QApplication::restoreOverrideCursor();
    setEnabled(true);
}

// ---------------------------------------------------------------------------
// Closing

void TFquery::FormClose()
{
    // Matrix reports keep their staged tables, and their widths are not saved.
    if (ReportNames::IsMatrix(ReportName))
        return;
    for (const char* table : { "temptable", "readtemp" }) {
        // Each table is dropped on its own, so a failure with temptable still lets readtemp go.
        try {
            DropLocalTable(LocalStageDb(), QString::fromUtf8(table));
        } catch (...) {
            // A staged table that cannot go is left for the next run.
        }
    }
    SaveWidths();
}

void TFquery::SaveWidths()
{
    // Writes only when the grid's total width differs from the one recorded after the last run or
    // save.
    if (StringGrid1->TotalWidth() == GridWidthSum)
        return;
    // Widths go to the definition of the mode that built the grid: the custom or by-class report
    // name when one of those modes ran.
    QString rname = ReportName;
    if (QueryMode.contains(S("自定义一般查询")))
        rname = ReportNames::CustomReportName(ReportName);
    else if (QueryMode.contains(S("按类查询")))
        rname = ReportNames::ByClassReportName(ReportName);
    const QList<DefinitionRow> rows = ReadDefinition(rname, S("查询结果"), false, false, true);
    const StringMatrix& m = StringGrid1->Matrix();
    // Each column after the fixed ones is matched to the first definition whose cfname equals its
    // header, ignoring case; columns with no match are skipped.
    for (int c = m.FixedCols; c < m.ColCount(); ++c) {
        const QString caption = m.Cell(c, 0);
        for (const DefinitionRow& d : rows)
            if (d.row.cfname.compare(caption, Qt::CaseInsensitive) == 0) {
                WriteDefinition(d.rowid, QStringLiteral("width"), QString::number(m.ColWidth(c)));
                break;
            }
    }
    GridWidthSum = StringGrid1->TotalWidth();
}

// ---------------------------------------------------------------------------

void RegisterReportOpeners()
{
    RegisterWindowOpener(QStringLiteral("TFquery"), [](WindowFields& fields) {
        // The dialog lives on the stack for the modal exec and is freed when the opener returns.
        TFquery window(QApplication::activeWindow());
        window.ReportName = fields.value(QStringLiteral("ReportName"));
        window.ReportParam = fields.value(QStringLiteral("ReportParam"));
        // Set before exec, so a custom run started from FormShow reads this condition text.
        if (fields.contains(QStringLiteral("Memo1")))
            window.Memo1->setPlainText(fields.value(QStringLiteral("Memo1")));
        window.exec();
    });
}
