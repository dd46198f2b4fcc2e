/*
 * Runs the record picker: ChooseMode selects the readset columns, the category tree and the list
 * query, and the grid shows the listed rows with the record id in column 0. Selecting a tree node
 * narrows the list by the node's path; picking a row opens the pick query into ResultSet and
 * accepts. The same buttons change meaning by mode: tick and untick for goods multi-pick, modify
 * and delete for customers and the dictionary, up and down for the dictionary. FormShow builds
 * everything and runs again after an add or modify; done saves changed column widths.
 */
#include "Uchoose.h"
#include "shell/screenfit.h"

#include "choosesql.h"
#include "pickerlinks.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/localstage.h"
#include "shell/metadata.h"
#include "shell/smsnamemark.h"
#include "sqltext.h"
#include "treetext.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Added to the caption once, after seven blanks.
const QString kHint = QStringLiteral("【提示：按下左右箭头可以收缩和伸展类别节点。】");
const QString kGoods = QStringLiteral("商品选择");
// Written into the 选否 column of a ticked goods row.
const QString kTick = QStringLiteral("  √");
const QString kStockColumn = QStringLiteral("库存余量");

QString Kind(const QString& mode)
{
    return ChooserKind(mode);
}

// A failing local query throws LocalDbError with the driver's text, so the rest of the caller is
// skipped.
void LocalExec(QSqlQuery& q)
{
    if (!q.exec())
        throw LocalDbError(q.lastError().text());
}

} // namespace

TFchoose::TFchoose(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fchoose"));
    if (::data) {
        // Dataset 1 holds the list shown in the grid; dataset 2 serves single lookups and updates.
        // Without a data module neither is made.
        ClientDataSet1 = std::make_unique<ClientDataSet>(&::data->SocketConnection1, 1);
        ClientDataSet2 = std::make_unique<ClientDataSet>(&::data->SocketConnection1, 2);
    }

    auto button = [this](const char* name, const QString& caption, void (TFchoose::*handler)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFlat(true);
        connect(b, &QPushButton::clicked, this, [this, handler] { Run([&] { (this->*handler)(); }); });
        return b;
    };
    SpeedButton4 = button("SpeedButton4", QStringLiteral("选中(&O)"), &TFchoose::SpeedButton4Click);
    SpeedButton2 = button("SpeedButton2", QStringLiteral("添加(&I)"), &TFchoose::SpeedButton2Click);
    SpeedButton1 = button("SpeedButton1", QStringLiteral("选(&X)"), &TFchoose::SpeedButton1Click);
    SpeedButton5 = button("SpeedButton5", QStringLiteral("不选(&U)"), &TFchoose::SpeedButton5Click);
    SpeedButton8 = button("SpeedButton8", QStringLiteral("查询(&Q)"), &TFchoose::SpeedButton8Click);
    SpeedButton6 = button("SpeedButton6", QStringLiteral("详细资料(&S)"), &TFchoose::SpeedButton6Click);
    SpeedButton7 = button("SpeedButton7", QStringLiteral("库存分布(&F)"), &TFchoose::SpeedButton7Click);
    SpeedButton9 = button("SpeedButton9", QStringLiteral("全选(&A)"), &TFchoose::SpeedButton9Click);
    SpeedButton10 = button("SpeedButton10", QStringLiteral("全清(&E)"), &TFchoose::SpeedButton10Click);
    SpeedButton3 = button("SpeedButton3", QStringLiteral("退出(&C)"), &TFchoose::SpeedButton3Click);
    // 全选 and 全清 are shown only in goods multi-pick mode.
    SpeedButton9->hide();
    SpeedButton10->hide();

    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    for (QPushButton* b : { SpeedButton4, SpeedButton2, SpeedButton1, SpeedButton5, SpeedButton8, SpeedButton6, SpeedButton7,
                            SpeedButton9, SpeedButton10, SpeedButton3 })
        bar->addWidget(b);
    bar->addStretch(1);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->installEventFilter(this);
    connect(TreeView1, &QTreeWidget::itemSelectionChanged, this, [this] {
        // While FormShow fills the tree, selection changes do not reopen the list.
        if (!m_filling)
            Run([this] { TreeView1Change(); });
    });

    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Contiguous rows can be selected; the dictionary delete takes every selected row.
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setSectionsMovable(false);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->setWordWrap(false);
    StringGrid1->installEventFilter(this);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { Run([this] { StringGrid1DblClick(); }); });

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->addWidget(TreeView1);
    Splitter1->addWidget(StringGrid1);
    Splitter1->setChildrenCollapsible(true);
    // The grid takes any extra width.
    Splitter1->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addWidget(Splitter1, 1);
}

TFchoose::~TFchoose() = default;

void TFchoose::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs on the first show only; m_caption keeps the title set before showing, the base
    // for every caption FormShow builds.
    if (m_shown)
        return;
    m_shown = true;
    m_caption = windowTitle();
    Run([this] { FormShow(); });
}

bool TFchoose::IsDictionary() const
{
    // The data dictionary lists systemparam rows.
    return TableName == QStringLiteral("systemparam");
}

bool TFchoose::IsGoodsMulti() const
{
    return GoodsMultiPick(ChooseMode, PickStyle);
}

void TFchoose::FormShow()
{
    // Without the local definitions the window closes itself; the reject is queued because the
    // dialog is still being shown.
    if (!DefinitionFound()) {
        ShowMessage(kLocalTablesBrokenText);
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    // Tree changes made while the window builds itself list nothing.
    struct Filling {
        bool& flag;
        // Sets m_filling for the rest of FormShow and clears it on every return, the early price
        // return included.
        explicit Filling(bool& f) : flag(f) { flag = true; }
        ~Filling() { flag = false; }
    } filling(m_filling);
    // 1. The options of the business settings.
    ClientDataSet1->Open(QStringLiteral("select * from systemset where mkey='其它配置'"));
    auto option = [this](const QString& name) {
        // An option counts only when its row exists and its value is the text true.
        const int r = ClientDataSet1->Locate(QStringLiteral("name"), name);
        return r >= 0 && ClientDataSet1->Text(r, QStringLiteral("f_value")) == QStringLiteral("true");
    };
    const bool bigFont = option(QStringLiteral("操作界面使用大字体"));
    // Goods with zero stock stay listed for purchases.
    const bool zeroHidden = option(QStringLiteral("选择商品时不显示库存数量为零的商品")) && ChooseParam != QStringLiteral("进货");
    // Kept as the text true or false; TreeView1Change compares it back.
    PickCountOrder = option(QStringLiteral("录单选商品时将商品按被选次数排序")) ? QStringLiteral("true") : QStringLiteral("false");
    if (bigFont) {
        QFont font = StringGrid1->font();
        font.setPointSize(12);
        StringGrid1->setFont(font);
        TreeView1->setFont(font);
        StringGrid1->verticalHeader()->setDefaultSectionSize(22);
    }

    // 2. Size and place.
    {
        const QRect area = AvailableArea(this);
        // E.g. an area of 1024×768 gives 780×560; an area of 640×480 gives 636×440.
        int w = area.width() - 4, h = area.height() - 40;
        if (area.width() >= 800)
            w = 780;
        if (area.height() >= 600)
            h = 560;
        PlaceInArea(this, QSize(w, h), area);
    }

    // 3.
    SpeedButton5->setEnabled(false);
    // Untick, tick and stock distribution start off; step 8 turns them on by mode.
    SpeedButton1->setEnabled(false);
    SpeedButton7->setEnabled(false);

    // 4. The prices of one goods item.
    if (ChooseMode == QStringLiteral("价格选择")) {
        // Price mode lists only the prices of GoodsId and skips the tree and the list query.
        ShowPrices();
        return;
    }

    // 5. Buttons by mode; the windows that are not in this client stay off.
    const QString& m = ChooseMode;
    // Add and query depend on which windows this client has; the modes below turn them off
    // further.
    bool add = RecordEditorAvailable(), details = true, query = QueryDialogAvailable();
    if (m == QStringLiteral("科目选择")) {
        add = false;
        query = false;
    } else if (m == QStringLiteral("操作员选择") || IsLensAttributeChooser(m)) {
        add = false;
        details = false;
    } else if (m == QStringLiteral("应收单据选择") || m == QStringLiteral("应付单据选择") || m == QStringLiteral("配镜单据选择")
               || m == QStringLiteral("相同客户选择")) {
        add = false;
        query = false;
    }
    // Document lists show details in the document window; the others in the record editor.
    if (m == QStringLiteral("应收单据选择") || m == QStringLiteral("应付单据选择") || m == QStringLiteral("配镜单据选择"))
        details = details && DocumentWindowAvailable();
    else
        details = details && RecordEditorAvailable();
    SpeedButton2->setEnabled(add);
    SpeedButton6->setEnabled(details);
    // Query also needs a query-dialog mode for this chooser.
    SpeedButton8->setEnabled(query && !ChooseQueryDialogMode(m).isEmpty());

    // 6. The tree.
    TreeView1->clear();
    const QString treeName = ChooserTreeName(m);
    if (!treeName.isEmpty()) {
        // A missing tree row leaves the tree empty, which later hides it.
        ClientDataSet2->Open(QStringLiteral("select * from t_blob where f_name=") + SqlQuote(treeName));
        if (!ClientDataSet2->IsEmpty()) {
            QString error;
            if (!LoadTreeText(TreeView1, ClientDataSet2->Text(0, QStringLiteral("f_value")), &error))
                ShowMessage(QStringLiteral("类别树的内容有错，不能载入。") + error);
        }
        ClientDataSet2->Close();
    }
    // Without the stock right the store id is cleared before the column layout reads it.
    if (m == kGoods && !PickerCheckRight(QStringLiteral("库存查询权限"), false))
        StockStoreId.clear();

    // 7. Columns from the readset rows.
    QSqlDatabase meta = ::data->Dbsetdata;
    TableName = FormMetadata::ReadsetTable(meta, m);
    const QList<ReadsetRow> rows = FormMetadata::Readset(meta, m, QStringLiteral("查询结果"));
    // Readset rows without a caption become hidden columns at the left, counted in m_hidden;
    // column 0 is read as the record id throughout.
    m_hidden = 0;
    for (const ReadsetRow& r : rows)
        if (r.cfname.isEmpty())
            ++m_hidden;
    const bool stock = GoodsStockMode(m, PickStyle, StockStoreId);
    m_headers.clear();
    QList<int> widths;
    for (int i = 0; i < m_hidden; ++i) {
        m_headers.append(QString());
        widths.append(-1);
    }
    // The row number column sits right after the hidden ones, at index m_hidden.
    m_headers.append(QStringLiteral("行号"));
    widths.append(37);
    for (const ReadsetRow& r : rows) {
        // The pick count is not shown as a column.
        if (r.cfname.isEmpty() || r.cfname == QStringLiteral("选择次数"))
            continue;
        m_headers.append(r.cfname);
        widths.append(r.width);
    }
    // E.g. two uncaptioned rows, captions 编号 and 名称, and stock: headers are two empty, 行号, 编号, 名称,
    // 库存余量, widths -1, -1, 37, w1, w2, 57.
    if (stock) {
        m_headers.append(kStockColumn);
        widths.append(57);
    }
    StringGrid1->clear();
    StringGrid1->setColumnCount(int(m_headers.size()));
    StringGrid1->setHorizontalHeaderLabels(m_headers);
    int visible = 0;
    for (int c = 0; c < int(widths.size()); ++c) {
        // Width -1 marks a hidden column; visible sums the rest.
        StringGrid1->setColumnHidden(c, widths[c] < 0);
        if (widths[c] >= 0) {
            StringGrid1->setColumnWidth(c, widths[c]);
            visible += widths[c];
        }
    }
    StringGrid1->setRowCount(1);
    // E.g. a width of 780 with visible columns 500 wide gives a tree of 233; visible columns of
    // 700 give 33, raised to 160.
    const int treeWidth = qMax(160, width() - visible - 47);

    // 8. Buttons of the goods multi-pick, the data-dictionary and customer lists.
    SpeedButton1->setText(QStringLiteral("选(&X)"));
    SpeedButton5->setText(QStringLiteral("不选(&U)"));
    SpeedButton8->setText(QStringLiteral("查询(&Q)"));
    SpeedButton6->setText(QStringLiteral("详细资料(&S)"));
    SpeedButton1->setIcon({});
    SpeedButton5->setIcon({});
    SpeedButton8->setIcon({});
    SpeedButton6->setIcon({});
    if (IsGoodsMulti()) {
        SpeedButton1->setEnabled(true);
        SpeedButton5->setEnabled(true);
        SpeedButton7->setEnabled(DetailWindowAvailable());
        SpeedButton9->show();
        SpeedButton10->show();
    } else if (IsDictionary()) {
        const bool editor = RecordEditorAvailable();
        SpeedButton1->setEnabled(editor);
        SpeedButton5->setEnabled(true);
        SpeedButton1->setText(QStringLiteral("修改(&E)"));
        SpeedButton5->setText(QStringLiteral("删除(&D)"));
        SpeedButton8->setText(QStringLiteral("上移(&U)"));
        SpeedButton6->setText(QStringLiteral("下移(&N)"));
        SpeedButton8->setEnabled(true);
        SpeedButton6->setEnabled(true);
        SpeedButton8->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
        SpeedButton6->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
        SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        SpeedButton5->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    } else if (IsCustomerChooser(m)) {
        SpeedButton1->setEnabled(RecordEditorAvailable());
        SpeedButton5->setEnabled(true);
        SpeedButton1->setText(QStringLiteral("修改(&E)"));
        SpeedButton5->setText(QStringLiteral("删除(&D)"));
    }
    // notedit turns modify and delete off whatever the mode.
    if (ChooseParam == QStringLiteral("notedit")) {
        SpeedButton1->setEnabled(false);
        SpeedButton5->setEnabled(false);
    }

    // 9 to 14. The list query.
    ChooseListInput in;
    in.mode = m;
    for (const ReadsetRow& r : rows) {
        in.selectExpressions.append(r.efname);
        in.selectCaptions.append(r.cfname);
    }
    in.tableName = TableName;
    in.pickStyle = PickStyle;
    in.stockStoreId = StockStoreId;
    in.zeroStockHidden = zeroHidden;
    in.pickCountOrder = PickCountOrder == QStringLiteral("true");
    // Operators other than the super user see only the customers given by the customer field of
    // their userinfo row.
    if (IsCustomerChooser(m)) {
        const QString op = PickerOperatorName();
        if (op != QStringLiteral("超级用户")) {
            ClientDataSet2->Open(QStringLiteral("select * from userinfo where name=") + SqlQuote(op));
            if (!ClientDataSet2->IsEmpty())
                in.customerScope = ClientDataSet2->Text(0, QStringLiteral("customer"));
            ClientDataSet2->Close();
        }
    }
    in.extraCondition = ExtraCondition;
    in.chooseParam = ChooseParam;
    // An ExtraCondition other than a node index counts as a filter from outside the tree.
    m_outsideCondition = !ExtraCondition.isEmpty() && !ExtraCondition.contains(QStringLiteral("itemindex="));
    const ChooseListSql list = ComposeChooseList(in);
    // BaseSql is kept so that node selections and queries filter from it, not from the current
    // list.
    BaseSql = list.baseSql;
    ClientDataSet1->Close();
    ClientDataSet1->CommandText = list.sql;
    // A list the server refuses is told and stays empty; the window is
    // built all the same.
    if (list.fillNow)
        Run([this] { ClientDataSet1->Open(); });
    // When fillNow is false the dataset stays closed and the grid is filled empty.
    FillChooseGrid();

    // 15. Node images: a closed folder, an open one while selected.
    QIcon icon;
    icon.addPixmap(style()->standardPixmap(QStyle::SP_DirClosedIcon), QIcon::Normal);
    icon.addPixmap(style()->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected);
    const QList<QTreeWidgetItem*> nodes = TreeItemsInOrder(TreeView1);
    for (QTreeWidgetItem* node : nodes)
        node->setIcon(0, icon);
    // Cleared here, before preselection, so that selecting the node below does run TreeView1Change
    // and narrows the list.
    m_filling = false;

    // 16. Preselection of a node.
    const bool noPreselect = IsCustomerChooser(m) || m == kGoods || m == QStringLiteral("事务模板选择");
    const bool itemIndex = ExtraCondition.contains(QStringLiteral("itemindex="));
    if (!nodes.isEmpty() && itemIndex && !noPreselect) {
        bool ok = false;
        // E.g. itemindex=3: the text after the first = is 3, so the fourth node in tree order is
        // selected with its ancestors expanded. SpeedButton4Click leaves this form in
        // ExtraCondition after a pick.
        const int n = ExtraCondition.mid(ExtraCondition.indexOf(QLatin1Char('=')) + 1).trimmed().toInt(&ok);
        if (ok && n >= 0 && n < nodes.size()) {
            for (QTreeWidgetItem* p = nodes[n]->parent(); p; p = p->parent())
                p->setExpanded(true);
            TreeView1->setCurrentItem(nodes[n]);
            TreeView1->scrollToItem(nodes[n]);
        }
    }

    // 17. Tree shown or hidden.
    const bool hideTree = nodes.isEmpty() || m == QStringLiteral("分店仓库选择") || m == QStringLiteral("相同客户选择")
        || (m == QStringLiteral("科目选择") && !ExtraCondition.isEmpty() && !itemIndex)
        || m == QStringLiteral("应收单据选择") || m == QStringLiteral("应付单据选择");
    // Hidden when there are no nodes, for lists that do not use the tree, and for accounts
    // filtered from outside.
    TreeView1->setVisible(!hideTree);
    if (!hideTree)
        Splitter1->setSizes({ treeWidth, qMax(100, width() - treeWidth) });

    // 18. Caption, with the hint once.
    ColumnWidthSum = WidthSum();
    QString caption = IsCustomerChooser(m) ? QStringLiteral("往来客商选择")
                                           : (m_caption.isEmpty() ? QStringLiteral("选择") : m_caption);
    if (!caption.contains(kHint))
        caption += QString(7, QLatin1Char(' ')) + kHint;
    setWindowTitle(caption);
    // With a first listed row the grid takes the focus on it; otherwise the tree does, when shown.
    if (RowCount() > 0 && !Cell(1, 0).isEmpty()) {
        StringGrid1->setFocus();
        SetCurrentRow(1);
    } else if (!hideTree) {
        TreeView1->setFocus();
    }
}

// Price mode: the tree is hidden, add, details and query are off, and the grid lists the goods'
// price choices in two columns.
void TFchoose::ShowPrices()
{
    TreeView1->hide();
    SpeedButton2->setEnabled(false);
    SpeedButton6->setEnabled(false);
    SpeedButton8->setEnabled(false);
    m_hidden = 0;
    m_headers = { QStringLiteral("行号"), QStringLiteral("价格") };
    StringGrid1->clear();
    StringGrid1->setColumnCount(2);
    StringGrid1->setHorizontalHeaderLabels(m_headers);
    StringGrid1->setColumnWidth(0, 37);
    StringGrid1->setColumnWidth(1, 170);
    ClientDataSet2->Open(QStringLiteral("select * from goods where id=") + SqlIdText(GoodsId));
    const QStringList prices = PriceChoices(ClientDataSet2->Rows());
    ClientDataSet2->Close();
    // At least one row, so an empty price list still has a grid row.
    StringGrid1->setRowCount(qMax(1, int(prices.size())));
    for (int i = 0; i < prices.size(); ++i) {
        // Column 0 carries the number, so the pick's empty-id check passes and SpeedButton4Click
        // takes the price from column 1.
        SetCell(i + 1, 0, QString::number(i + 1));
        SetCell(i + 1, 1, prices[i]);
    }
    ColumnWidthSum = WidthSum();
    QString caption = m_caption.isEmpty() ? QStringLiteral("选择") : m_caption;
    if (!caption.contains(kHint))
        caption += QString(7, QLatin1Char(' ')) + kHint;
    setWindowTitle(caption);
    StringGrid1->setFocus();
    SetCurrentRow(1);
}

QTreeWidgetItem* TFchoose::SelectedNode() const
{
    const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
    // Only the first selected item counts.
    return selected.isEmpty() ? nullptr : selected.first();
}

void TFchoose::TreeView1Change()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node)
        return;
    // A node selection replaces any outside filter.
    m_outsideCondition = false;
    // The list is BaseSql narrowed by the node's path, ordered by pick count when that option is
    // on.
    OpenList(ChooseTreeFilterSql(BaseSql, ClassPath(node), ChooseMode, PickCountOrder == QStringLiteral("true")));
}

// Replaces the list query and refills; the current row is not kept.
void TFchoose::OpenList(const QString& sql)
{
    ClientDataSet1->Close();
    ClientDataSet1->Open(sql);
    FillChooseGrid();
}

// Reruns the current list query so the grid matches the server after a delete.
void TFchoose::ReopenList(int keepRow)
{
    const QString sql = ClientDataSet1->CommandText;
    ClientDataSet1->Close();
    ClientDataSet1->Open(sql);
    FillChooseGrid();
    // The kept row is clamped to the new count, e.g. row 9 after the list shrinks to 7 rows
    // becomes 7.
    SetCurrentRow(qMin(keepRow, RowCount()));
}

void TFchoose::FillChooseGrid()
{
    // A closed dataset fills no rows.
    Wire::RowSet shown = ClientDataSet1->Active() ? ClientDataSet1->Rows() : Wire::RowSet();
    if (ChooseMode == QStringLiteral("短信选择"))
        ShowSmsTexts(shown, QStringLiteral("content"));
    // ChooseGridRows is given the hidden count, headers and PickedIds and returns one string list
    // per grid row.
    const QList<QStringList> rows = ChooseGridRows(shown, m_hidden, m_headers, PickedIds);
    StringGrid1->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            SetCell(r + 1, c, rows[r][c]);
}

int TFchoose::RowCount() const
{
    return StringGrid1->rowCount();
}

int TFchoose::CurrentRow() const
{
    // Rows count from 1 here: grid row 0 is row 1, and no current row gives 0.
    return StringGrid1->currentRow() + 1;
}

void TFchoose::SetCurrentRow(int row)
{
    // The current cell goes to the 行号 column, clamped to the last column, e.g. m_hidden 2 puts it
    // in column 2.
    if (row >= 1 && row <= RowCount())
        StringGrid1->setCurrentCell(row - 1, qMin(m_hidden, StringGrid1->columnCount() - 1));
}

QString TFchoose::Cell(int row, int column) const
{
    // A missing cell reads as empty, as do row 0 and column -1.
    const QTableWidgetItem* item = StringGrid1->item(row - 1, column);
    return item ? item->text() : QString();
}

void TFchoose::SetCell(int row, int column, const QString& text)
{
    QTableWidgetItem* item = StringGrid1->item(row - 1, column);
    // Cells are created on their first write.
    if (!item) {
        item = new QTableWidgetItem;
        StringGrid1->setItem(row - 1, column, item);
    }
    item->setText(text);
}

int TFchoose::ColumnCount() const
{
    return StringGrid1->columnCount();
}

QString TFchoose::Header(int column) const
{
    // A column out of range gives an empty string.
    return m_headers.value(column);
}

int TFchoose::WidthSum() const
{
    int sum = 0;
    for (int c = 0; c < StringGrid1->columnCount(); ++c)
        if (!StringGrid1->isColumnHidden(c))
            sum += StringGrid1->columnWidth(c);
    return sum;
}

// ---- goods ticks

void TFchoose::RunPickCounter(const QString& id, bool ticked)
{
    // The counter only orders the list: a failed update leaves the tick.
    try {
        ClientDataSet2->Close();
        ClientDataSet2->CommandText = PickCounterSql(id, ticked);
        ClientDataSet2->Execute();
    } catch (const std::exception&) {
    }
}

// Ticks one row: its id joins PickedIds, the tick cell is marked and the pick counter is raised.
void TFchoose::TickRow(int row)
{
    const QString id = Cell(row, 0);
    // Empty rows, an empty list and ids already ticked do nothing, so 全选 counts each id once.
    if (id.isEmpty() || ClientDataSet1->IsEmpty() || PickedIds.contains(id))
        return;
    PickedIds.append(id);
    // The tick column is found by its caption; without one only PickedIds records the tick.
    const int ticks = int(m_headers.indexOf(QStringLiteral("选否")));
    if (ticks >= 0)
        SetCell(row, ticks, kTick);
    RunPickCounter(id, true);
}

void TFchoose::UntickRow(int row)
{
    const QString id = Cell(row, 0);
    if (id.isEmpty() || ClientDataSet1->IsEmpty())
        return;
    // The counter is lowered only for an id that was ticked; the cell is cleared either way.
    if (PickedIds.removeAll(id) > 0)
        RunPickCounter(id, false);
    const int ticks = int(m_headers.indexOf(QStringLiteral("选否")));
    if (ticks >= 0)
        SetCell(row, ticks, QString());
}

void TFchoose::Tick()
{
    TickRow(CurrentRow());
}

void TFchoose::Untick()
{
    UntickRow(CurrentRow());
}

void TFchoose::SpeedButton1Click()
{
    // 选 ticks in goods multi-pick and modifies for customers and the dictionary; other modes
    // ignore it.
    if (IsGoodsMulti())
        Tick();
    else if (IsCustomerChooser(ChooseMode) || IsDictionary())
        ModifyRecord();
}

void TFchoose::SpeedButton5Click()
{
    if (IsGoodsMulti())
        Untick();
    else if (IsCustomerChooser(ChooseMode) || IsDictionary())
        DeleteRecords();
}

void TFchoose::SpeedButton9Click()
{
    // Ticks every row; TickRow skips rows already ticked or empty.
    for (int r = 1; r <= RowCount(); ++r)
        TickRow(r);
}

void TFchoose::SpeedButton10Click()
{
    for (int r = 1; r <= RowCount(); ++r)
        UntickRow(r);
}

// ---- picking

void TFchoose::SpeedButton4Click()
{
    const int row = CurrentRow();
    // Rows without an id, such as the empty row of an empty list, cannot be picked.
    if (row < 1 || Cell(row, 0).isEmpty())
        return;
    if (ChooseMode == QStringLiteral("价格选择")) {
        // Column 1 holds the price text.
        PickedPrice = Cell(row, 1);
        ExtraCondition.clear();
        Picked = true;
        accept();
        return;
    }
    // The pick query is built from the row id, the ticked ids, the current list query and column
    // 1; an empty query means nothing to pick.
    const QString sql = ChoosePickSql(ChooseMode, TableName, PickStyle, Cell(row, 0), PickedIds, ClientDataSet1->CommandText,
                                      Cell(row, 1));
    if (sql.isEmpty())
        return;
    auto result = std::make_unique<ClientDataSet>(&::data->SocketConnection1, 1);
    result->Open(sql);
    if (result->IsEmpty())
        return;
    // ResultSet changes only when the pick returns rows; otherwise the window stays open.
    ResultSet = std::move(result);
    ExtraCondition.clear();
    if (QTreeWidgetItem* node = SelectedNode())
        ExtraCondition = QStringLiteral("itemindex=") + QString::number(TreeItemsInOrder(TreeView1).indexOf(node));
    Picked = true;
    accept();
}

void TFchoose::StringGrid1DblClick()
{
    if (IsGoodsMulti()) {
        const int ticks = int(m_headers.indexOf(QStringLiteral("选否")));
        // A row with an empty tick cell is ticked, a ticked one is unticked.
        if (Cell(CurrentRow(), ticks).isEmpty())
            Tick();
        else
            Untick();
        return;
    }
    SpeedButton4Click();
}

void TFchoose::SpeedButton3Click()
{
    reject();
}

// ---- actions on the listed records

void TFchoose::SpeedButton2Click()
{
    // Adds a record of the list's kind, or of the selected root's kind for customers, then
    // rebuilds the window.
    if (!RecordEditorAvailable())
        return;
    QTreeWidgetItem* node = SelectedNode();
    QString root;
    if (IsCustomerChooser(ChooseMode)) {
        if (!node) {
            ShowMessage(QStringLiteral("请先选中'零售客户','批发客户','供货商'中的一种,再进行添加。"));
            return;
        }
        QTreeWidgetItem* top = node;
        while (top->parent())
            top = top->parent();
        // Customers are added under the kind named by the selected node's root.
        root = top->text(0);
    }
    const QString kind = ChooseAddKind(ChooseMode, root, node ? node->text(0) : QString());
    if (ChooseMode == kGoods) {
        if (!PickerCheckRight(QStringLiteral("商品录入权限")))
            return;
    } else if (IsCustomerChooser(ChooseMode) || ChooseMode == QStringLiteral("员工选择")) {
        if (!PickerCheckRight(kind + QStringLiteral("录入权限")))
            return;
    }
    const RecordEditorResult result = OpenRecordEditor(kind + QStringLiteral("录入"), QStringLiteral("添加"), QString(), QString());
    if (result.saved)
        ExtraCondition = (ChooseMode == kGoods ? QStringLiteral("goods.id=") : QStringLiteral("id=")) + SqlIdText(result.recordId);
    // The window is rebuilt even when nothing was saved.
    FormShow();
}

void TFchoose::ModifyRecord()
{
    const int row = CurrentRow();
    const QString id = Cell(row, 0);
    if (id.isEmpty() || !RecordEditorAvailable())
        return;
    if (IsCustomerChooser(ChooseMode)) {
        ClientDataSet2->Open(QStringLiteral("select * from customer where id=") + SqlIdText(id));
        // The editor and its right follow the customer's class, not the list's kind.
        const QString kind = CustomerKindOfClass(ClientDataSet2->Text(0, QStringLiteral("class")));
        ClientDataSet2->Close();
        if (!PickerCheckRight(kind + QStringLiteral("录入权限")))
            return;
        const RecordEditorResult result
            = OpenRecordEditor(kind + QStringLiteral("录入"), QStringLiteral("修改"), id, QStringLiteral("选择"));
        if (result.saved) {
            ExtraCondition = QStringLiteral("id=") + SqlIdText(result.recordId);
            FormShow();
        }
        return;
    }
    if (ClientDataSet1->IsEmpty())
        return;
    const RecordEditorResult result = OpenRecordEditor(Kind(ChooseMode) + QStringLiteral("录入"), QStringLiteral("修改"), id, QString());
    if (result.saved) {
        FormShow();
        // The modified row stays current, clamped to the rebuilt list.
        SetCurrentRow(qMin(row, RowCount()));
    }
}

// Dictionary rows are deleted together by their ids; a customer is deleted one at a time through
// the server's writer after right and balance checks.
void TFchoose::DeleteRecords()
{
    const int row = CurrentRow();
    if (Cell(row, 0).isEmpty())
        return;
    const QString question = QStringLiteral("数据删除后，将不可恢复，是否真的删除？");
    if (IsDictionary()) {
        if (!ClientDataSet1->IsEmpty() && AskYesNo(question)) {
            QList<int> rows;
            // Selected grid rows turned into 1-based rows; with no selection the current row is
            // used.
            for (const QTableWidgetSelectionRange& range : StringGrid1->selectedRanges())
                for (int r = range.topRow(); r <= range.bottomRow(); ++r)
                    rows.append(r + 1);
            if (rows.isEmpty())
                rows.append(row);
            std::sort(rows.begin(), rows.end());
            QStringList ids;
            for (int r : rows) {
                const QString id = Cell(r, 0);
                // Collection stops at the first row without an id.
                if (id.isEmpty())
                    break;
                ids.append(id);
            }
            if (!ids.isEmpty()) {
                ClientDataSet2->Close();
                ClientDataSet2->CommandText = DictionaryDeleteSql(ids);
                ClientDataSet2->Execute();
                ReopenList(row);
                return;
            }
        }
        // A declined or empty delete only refills the grid.
        FillChooseGrid();
        SetCurrentRow(qMin(row, RowCount()));
        return;
    }
    // Customers and suppliers.
    if (ClientDataSet1->IsEmpty() || !AskYesNo(question)) {
        ReopenList(row);
        return;
    }
    const QString id = Cell(row, 0);
    ClientDataSet2->Open(QStringLiteral("select * from customer where id=") + SqlIdText(id));
    if (ClientDataSet2->IsEmpty()) {
        ClientDataSet2->Close();
        ReopenList(row);
        return;
    }
    const QString kind = CustomerKindOfClass(ClientDataSet2->Text(0, QStringLiteral("class")));
    if (!PickerCheckRight(kind + QStringLiteral("录入权限")))
        return;
    if (kind == QStringLiteral("零售客户") && !PickerCheckRight(QStringLiteral("零售客户删除权限")))
        return;
    bool zero = true;
    // Opening and current receivables and payables must all be zero.
    for (const char* field : { "qcysmoney", "qcyfmoney", "ysmoney", "yfmoney" })
        zero = zero && ClientDataSet2->Value(0, QString::fromLatin1(field)).toDouble() == 0;
    ClientDataSet2->Close();
    if (!zero) {
        ShowMessage(QStringLiteral("此往来客商的应收应付款不为零，不允许删除。"));
        return;
    }
    // The server's writer deletes: it refuses a customer with goods lent
    // or borrowed and takes the customer's records along, as the list
    // window's delete does. A customer of no known class is deleted as one
    // of the list's kind.
    const QString entry = (kind.isEmpty() ? Kind(ChooseMode) : kind) + QStringLiteral("录入");
    // Any reply other than true is shown and the list is left as it was.
    const QString reply = ::data->Call(QStringLiteral("writeBaseinfo"), { entry, QStringLiteral("删除"), id, QString(), QString() });
    if (reply != QLatin1String("true")) {
        ShowMessage(reply);
        return;
    }
    ReopenList(row);
}

// Swaps the dictionary values of the current row and its neighbour above or below.
void TFchoose::MoveValue(bool up)
{
    const int row = CurrentRow();
    if (row < 1)
        return;
    if (Cell(row, 0) == QStringLiteral("-1")) {
        ShowMessage(QStringLiteral("请先删除第一行后，再进行此项操作。"));
        return;
    }
    const int other = up ? row - 1 : row + 1;
    // Up needs a row above; down needs a row below whose 行号 cell is filled.
    if (up ? row <= 1 : (row >= RowCount() || Cell(other, m_hidden).isEmpty()))
        return;
    const QString a = Cell(row, 0), b = Cell(other, 0);
    if (a.isEmpty() || b.isEmpty())
        return;
    // The server statements run before the grid is changed.
    for (const QString& sql : DictionaryMoveSql(a, b)) {
        ClientDataSet2->Close();
        ClientDataSet2->CommandText = sql;
        ClientDataSet2->Execute();
    }
    // All cells of the two rows swap, then the ids in column 0 are put back, so each row keeps its
    // id while the other columns trade places, and the 行号 cells are rewritten to the row
    // positions. E.g. moving row 3 down: row 3 keeps id a and shows row 4's text, and row 4
    // becomes current.
    for (int c = 0; c < ColumnCount(); ++c) {
        const QString t = Cell(row, c);
        SetCell(row, c, Cell(other, c));
        SetCell(other, c, t);
    }
    SetCell(other, 0, b);
    SetCell(row, 0, a);
    SetCell(qMin(row, other), m_hidden, QString::number(qMin(row, other)));
    SetCell(qMax(row, other), m_hidden, QString::number(qMax(row, other)));
    SetCurrentRow(other);
}

// Opens the current record read-only in its document window or record editor.
void TFchoose::ShowDetails()
{
    const int row = CurrentRow();
    const QString id = Cell(row, 0);
    if (id.isEmpty())
        return;
    const QString& m = ChooseMode;
    if (m == QStringLiteral("应收单据选择") || m == QStringLiteral("应付单据选择")) {
        // Receivable and payable documents open by their 单据名称 column; a row without one opens
        // nothing.
        const int c = int(m_headers.indexOf(QStringLiteral("单据名称")));
        const QString name = c >= 0 ? Cell(row, c) : QString();
        if (!name.isEmpty())
            OpenDocumentWindow(name + QStringLiteral("录入"), QStringLiteral("查看"), id);
        return;
    }
    if (m == QStringLiteral("配镜单据选择")) {
        OpenDocumentWindow(QStringLiteral("零售单录入"), QStringLiteral("查看"), id);
        return;
    }
    QString entry = Kind(m) + QStringLiteral("录入");
    if (IsCustomerChooser(m) || m == QStringLiteral("相同客户选择")) {
        ClientDataSet2->Open(QStringLiteral("select * from customer where id=") + SqlIdText(id));
        // Customer details open the editor of the customer's class.
        entry = CustomerKindOfClass(ClientDataSet2->Text(0, QStringLiteral("class")), false) + QStringLiteral("录入");
        ClientDataSet2->Close();
    }
    if (!PickerCheckRight(entry + QStringLiteral("权限")))
        return;
    OpenRecordEditor(entry, QStringLiteral("查看"), id, QString());
}

void TFchoose::SpeedButton6Click()
{
    if (IsDictionary())
        MoveValue(false);
    else
        ShowDetails();
}

void TFchoose::SpeedButton8Click()
{
    if (IsDictionary())
        MoveValue(true);
    else
        QueryList();
}

// Runs the query dialog for this chooser and lists BaseSql filtered by its results; a cancelled
// dialog leaves the list.
void TFchoose::QueryList()
{
    const QString mode = ChooseQueryDialogMode(ChooseMode);
    if (mode.isEmpty())
        return;
    QStringList results;
    if (!RunQueryDialog(mode, &results))
        return;
    // The query result counts as an outside filter; the next node selection clears that.
    m_outsideCondition = true;
    OpenList(ChooseQuerySql(BaseSql, results, ChooseMode));
}

// Shows where the current goods item is stocked, through the detail report window.
void TFchoose::SpeedButton7Click()
{
    const QString id = Cell(CurrentRow(), 0);
    if (id.isEmpty() || !DetailWindowAvailable() || !PickerCheckRight(QStringLiteral("库存查询权限")))
        return;
    QSqlDatabase meta = ::data->Dbsetdata;
    // The condition boxes of the detail report: the price basis and the goods.
    QString goodsName;
    // The goods name comes from the listed row with this id; none found leaves it empty.
    const int r = ClientDataSet1->Locate(QStringLiteral("id"), id);
    if (r >= 0)
        goodsName = ClientDataSet1->Text(r, QStringLiteral("name"));
    {
        QSqlQuery q(meta);
        // Fills the detail report's condition boxes: the price basis gets 成本均价, the goods name box
        // the name, and every other condition box is emptied.
        q.prepare(QStringLiteral("update readset set content=case cfname when '价格方式' then '成本均价' when '商品全名' then ? else '' end "
                                 "where rname='商品分布查询' and setname='查询条件' and ifr='true'"));
        q.addBindValue(goodsName);
        LocalExec(q);
    }
    StageStockDistribution(*ClientDataSet2, id);
    OpenDetailWindow(QStringLiteral("商品分布查询"), QStringLiteral("成本均价"), QString());
    // The staged table is dropped once the report has been opened.
    DropLocalTable(LocalStageDb(), QStringLiteral("readtemp"));
}

// ---- closing, keys

void TFchoose::FormClose()
{
    // Widths are saved only when their sum changed since the last build or save; price mode has no
    // readset columns.
    if (m_headers.isEmpty() || WidthSum() == ColumnWidthSum || ChooseMode == QStringLiteral("价格选择"))
        return;
    QSqlQuery q(::data->Dbsetdata);
    // Only visible columns after 行号 are written, each matched by its caption.
    for (int c = m_hidden + 1; c < ColumnCount(); ++c) {
        if (StringGrid1->isColumnHidden(c))
            continue;
        q.prepare(QStringLiteral("update readset set width=? where rname=? and setname='查询结果' and ord>0 and cfname=?"));
        q.addBindValue(StringGrid1->columnWidth(c));
        q.addBindValue(ChooseMode);
        q.addBindValue(m_headers[c]);
        LocalExec(q);
    }
    // The new sum stops the same widths being written again.
    ColumnWidthSum = WidthSum();
}

void TFchoose::done(int result)
{
    // Every close, accept or reject, passes here, so widths are saved on both.
    Run([this] { FormClose(); });
    QDialog::done(result);
}

void TFchoose::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc rejects, which passes through done and saves the widths.
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFchoose::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in the tree and the grid are handled here.
    if (event->type() != QEvent::KeyPress || (watched != TreeView1 && watched != StringGrid1))
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Left and right act on the tree even from the grid.
    if (key == Qt::Key_Left) {
        TreeView1->collapseAll();
        return true;
    }
    if (key == Qt::Key_Right) {
        TreeView1->expandAll();
        return true;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter in the tree moves to the grid instead of picking.
    if (watched == TreeView1 && enter) {
        StringGrid1->setFocus();
        return true;
    }
    if (watched == StringGrid1 && enter) {
        Run([this] {
            // Enter in a goods list ticks the row before picking it.
            if (ChooseMode == kGoods)
                Tick();
            SpeedButton4Click();
        });
        return true;
    }
    if (watched == StringGrid1 && key == Qt::Key_Space) {
        // Space toggles the tick in goods multi-pick and picks otherwise, as a double-click does.
        Run([this] { StringGrid1DblClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
