/*
 * The detail dialog's window code. The constructor lays out a read-only condition strip, a grid, a
 * button bar and a totals bar that starts hidden. The first show runs FormShow, which applies the
 * large-font setting, builds the conditions, columns and buttons from the detail's readset
 * definition, and runs the query while the window is disabled under a wait cursor. A double-click
 * or Enter on the grid goes to the action chosen for DetailName. On close, FormClose compares the
 * grid's width sum and column order with the baseline taken after showing, and only when either
 * differs writes widths and order back to readset.
 */
#include "Uqdetail.h"

#include "reports/framework/Uchart.h"
#include "reports/framework/detailprint.h"
#include "pickers/pickerlinks.h"
#include "reports/framework/statuspanels.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/openers.h"
#include "shell/screenfit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Detail;

// DetailData is given &ClientDataSet1, and ClientDataSet1 is declared before DetailData in the
// class, so it is already constructed when DetailData is built; reordering those members would
// break that. Both sets use the one socket connection, with the numbers 1 and 2.
TFqdetail::TFqdetail(QWidget* parent)
    : QDialog(parent), ClientDataSet1(&::data->SocketConnection1, 1), ClientDataSet2(&::data->SocketConnection1, 2),
      DetailData(&ClientDataSet1, ::data->Dbsetdata)
{
    setObjectName(QStringLiteral("Fqdetail"));
    setWindowTitle(QStringLiteral("查询明细"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ScrollBox1 = new QWidget(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // 87 is only the starting height; BuildDetailConditions sets the real height from the rows it
    // lays out.
    ScrollBox1->setFixedHeight(87);
    ScrollBox1->setEnabled(false); // nothing in the strip can be edited
    layout->addWidget(ScrollBox1);
    StringGrid1 = new TStringGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Stretch 1 gives the grid all the height that the fixed-height strip, button bar and status
    // bar leave.
    layout->addWidget(StringGrid1, 1);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(32);
    layout->addWidget(Panel2);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // FormShow shows it only for details that HasTotals accepts.
    StatusBar1->setVisible(false);
    layout->addWidget(StatusBar1);
    // Double-click and Enter (see eventFilter) both lead to StringGrid1DblClick.
    connect(StringGrid1, &QAbstractItemView::doubleClicked, this, [this] { Guarded([this] { StringGrid1DblClick(); }); });
    StringGrid1->installEventFilter(this);
    // 780×560, or what a smaller screen has room for, centred on the screen
    // before the dialog is shown.
    PlaceInArea(this, QSize(780, 560), AvailableArea(this));
}

TFqdetail::~TFqdetail() = default;

// The match is on the exact caption, including the "&" mnemonic, and the first match in creation
// order wins.
QPushButton* TFqdetail::Button(const QString& caption) const
{
    for (QPushButton* b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

QStringList TFqdetail::StatusTexts() const
{
    return PanelsOf(StatusBar1)->Texts();
}

QStringList TFqdetail::ConditionTexts() const
{
    QStringList texts;
    // There is one entry per line edit, in findChildren order. The label comes from the "label"
    // property set in BuildDetailConditions, and an edit without one gives "=value".
    for (const QLineEdit* e : ScrollBox1->findChildren<QLineEdit*>()) {
        const QLabel* label = e->property("label").value<QLabel*>();
        texts << (label ? label->text() : QString()) + QLatin1Char('=') + e->text();
    }
    return texts;
}

void TFqdetail::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // m_shown limits FormShow to the first show, so hiding and showing the dialog again neither
    // rebuilds it nor re-runs the query.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFqdetail::closeEvent(QCloseEvent* event)
{
    // FormClose runs before the base handler on every close() path: Esc, the 退出 button and the
    // title bar.
    Guarded([this] { FormClose(); });
    QDialog::closeEvent(event);
}

void TFqdetail::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc goes through close(), and so through closeEvent, which saves the layout.
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFqdetail::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] { StringGrid1DblClick(); });
            // Returning true consumes Enter, so the grid itself never receives it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFqdetail::FormShow()
{
    // Restore's destructor runs as FormShow returns, after the guarded build and query. It undoes
    // the cursor and the disabled state, and it records the width sum and shown order that
    // FormClose later compares against.
    struct Restore {
        TFqdetail* w;
        ~Restore()
        {
            QApplication::restoreOverrideCursor();
            w->setEnabled(true);
            w->ShownWidthSum = w->StringGrid1->TotalWidth();
            w->m_shownOrder = w->StringGrid1->ColumnsInShownOrder();
        }
    };
    Guarded([this] {
        // Large fonts are used only when a systemset row exists and its f_value is exactly "true".
        // No row means the normal font.
        ClientDataSet2.Open(QStringLiteral("select * from systemset where mkey='其它配置' and name='操作界面使用大字体'"));
        const bool large = !ClientDataSet2.IsEmpty() && ClientDataSet2.Text(0, QStringLiteral("f_value")) == QLatin1String("true");
        StringGrid1->SetLargeFont(large);
        if (large) {
            QFont f = ScrollBox1->font();
            f.setPointSize(12);
            ScrollBox1->setFont(f);
        }
    });
    StatusBar1->setVisible(HasTotals(DetailName));
    // Cost visibility is checked once, here, and kept in DetailCanSeeCost.
    DetailCanSeeCost = PickerCheckRight(QStringLiteral("查看成本及毛利权限"), false);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    Restore restore { this };
    Guarded([this] {
        BuildDetailConditions();
        RunDetailQuery();
    });
}

void TFqdetail::BuildDetailConditions()
{
    setWindowTitle(Caption(DetailName));
    m_definition = ReadDefinition(::data->Dbsetdata, DetailName);

    // The condition strip.
    qDeleteAll(ScrollBox1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    const int stripWidth = width();
    // Edits flow left to right in rows 30 px apart. For example, with a width of 780, a 60 px
    // label and a 120 px edit at x=7: 7+60+120+9=196 fits, and the next x is 7+60+120+38=225.
    int x = 7, y = 12;
    DetailOpeningAmount = 0;
    for (const ReadsetRow& c : m_definition.conditions) {
        if (c.wobject != QLatin1String("edit"))
            continue;
        auto* label = new QLabel(c.cfname, ScrollBox1);
        label->adjustSize();
        const int lw = label->width();
        // The flow wraps to a new row when the label, the edit and a 9 px margin would run past
        // the dialog's width.
        if (x + lw + c.width + 9 > stripWidth) {
            y += 30;
            x = 7;
        }
        // A nonzero lft or tp in the readset row overrides the flowed position, and the flow
        // carries on from there.
        x = c.lft != 0 ? c.lft : x;
        y = c.tp != 0 ? c.tp : y;
        label->move(x, y);
        auto* edit = new QLineEdit(ScrollBox1);
        edit->setReadOnly(true);
        // ConditionTexts finds the label through this property. Tag keeps the condition's ord.
        edit->setProperty("label", QVariant::fromValue(label));
        edit->setProperty("Tag", c.ord);
        QPalette pal = edit->palette();
        // The base is painted in the button colour so the read-only edits look inactive.
        pal.setColor(QPalette::Base, pal.color(QPalette::Button));
        edit->setPalette(pal);
        edit->setGeometry(x + lw + 3, y - 4, c.width, 21);
        QString text = ConditionText(c);
        if (c.cfname.contains(QStringLiteral("库存余额")))
            text = CutTwoDecimals(text);
        edit->setText(text);
        label->show();
        edit->show();
        x = x + lw + edit->width() + 38;
        // Only the two document details take an opening amount, from their 成交金额 condition. Empty
        // content gives 0.
        if ((DetailName == QStringLiteral("应收单据明细查询") || DetailName == QStringLiteral("应付单据明细查询"))
            && c.cfname == QStringLiteral("成交金额"))
            DetailOpeningAmount = c.content.isEmpty() ? 0 : static_cast<long double>(c.content.toDouble());
        // LastConditionValue ends up holding the last non-empty content in definition order.
        // ShowDetailChart puts it into its titles.
        if (!c.content.isEmpty())
            LastConditionValue = c.content;
    }
    // No conditions at all: the strip collapses.
    ScrollBox1->setFixedHeight(m_definition.conditions.isEmpty() ? 0 : y + 30);

    BuildGridColumns();
    BuildButtons();
}

bool TFqdetail::BuildGridColumns()
{
    // The definition is read again so that settings just saved by ShowDetailColumnSettings take
    // effect.
    m_definition = ReadDefinition(::data->Dbsetdata, DetailName);
    StringGridModel* model = StringGrid1->GridModel();
    model->BeginReset();
    const bool ok = BuildColumns(model->Matrix(), m_definition);
    model->EndReset();
    StringGrid1->ApplyLayout();
    // The columns stand in their defined order again.
    QHeaderView* header = StringGrid1->horizontalHeader();
    // Going up from 0, each moveSection returns logical column c to visual position c, undoing the
    // user's moves from the earlier layout.
    for (int c = 0; c < header->count(); ++c)
        header->moveSection(header->visualIndex(c), c);
    // The layout is applied even when BuildColumns fails; the message comes after it.
    if (!ok)
        ShowMessage(kChooseResults, QStringLiteral("提示"));
    return ok;
}

QPushButton* TFqdetail::AddButton(const QString& caption, int width, void (TFqdetail::*handler)())
{
    auto* b = new QPushButton(caption, Panel2);
    // Buttons sit side by side with no gap. For example, two 75-wide buttons start at x=5 and
    // x=80, and the next one at 155.
    b->setGeometry(m_buttonX, 5, width, 22);
    b->show();
    m_buttonX += width;
    // A null handler makes the button close the dialog, as for 退出.
    if (handler)
        connect(b, &QPushButton::clicked, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    else
        connect(b, &QPushButton::clicked, this, &QDialog::close);
    m_buttons.append(b);
    return b;
}

void TFqdetail::BuildButtons()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_buttonX = 5;
    using F = TFqdetail;
    const QString group = ButtonGroup(DetailName);
    // A detail with no group gets no buttons at all, not even print or exit.
    if (group.isEmpty())
        return;
    if (group == QLatin1String("documents"))
        AddButton(QStringLiteral("查看凭证(&S)"), 75, &F::OpenDetailDocument);
    else if (group == QLatin1String("channel"))
        AddButton(QStringLiteral("详细资料(&S)"), 75, &F::OpenCustomerCard);
    else if (group == QLatin1String("chart"))
        AddButton(QStringLiteral("图形表示(&T)"), 75, &F::ShowDetailChart);
    else if (group == QLatin1String("stocktake"))
        AddButton(QStringLiteral("自动盘盈盘亏(&V)"), 97, &F::RunAutoStockTakeAdjust);
    else if (group == QLatin1String("limits")) {
        AddButton(QStringLiteral("设置为合计值(&H)"), 110, &F::SetDetailGoodsLimits);
        AddButton(QStringLiteral("设置库存上下限(&S)"), 110, &F::SetDetailStoreLimits);
    } else if (group == QLatin1String("receipts")) {
        AddButton(QStringLiteral("排序(&P)"), 75, &F::SortDetail);
        AddButton(QStringLiteral("明细帐(&D)"), 75, &F::DrillDetailFurther);
    }
    // Every detail that has a group ends with settings, print and exit.
    AddButton(QStringLiteral("显示设置(&X)"), 75, &F::ShowDetailColumnSettings);
    AddButton(QStringLiteral("打印(&P)"), 75, &F::PrintDetail);
    AddButton(QStringLiteral("退出(&C)"), 75, nullptr);
}

QString TFqdetail::CurrentKey() const
{
    const int row = StringGrid1->Row();
    // Matrix row 0 holds the captions, so a row of 0 or less gives "".
    return row > 0 ? StringGrid1->GridModel()->Matrix().Cell(0, row) : QString();
}

QString TFqdetail::CurrentCell(const QString& caption) const
{
    const int c = ColumnOf(StringGrid1->GridModel()->Matrix(), caption);
    const int row = StringGrid1->Row();
    // The column is found by its header caption. An unknown caption or a header row gives "".
    return c >= 0 && row > 0 ? StringGrid1->GridModel()->Matrix().Cell(c, row) : QString();
}

void TFqdetail::StringGrid1DblClick()
{
    // An action name this code does not handle does nothing.
    const QString action = DoubleClickAction(DetailName);
    if (action == QLatin1String("OpenDetailDocument"))
        OpenDetailDocument();
    else if (action == QLatin1String("DrillDetailFurther"))
        DrillDetailFurther();
    else if (action == QLatin1String("SetDetailStoreLimits"))
        SetDetailStoreLimits();
    else if (action == QLatin1String("OpenCustomerCard"))
        OpenCustomerCard();
}

void TFqdetail::FormClose()
{
    // A width changed or a column moved: the next opening shows them so.
    const QList<int> order = StringGrid1->ColumnsInShownOrder();
    if (StringGrid1->TotalWidth() == ShownWidthSum && order == m_shownOrder)
        return;
    const StringMatrix& m = StringGrid1->GridModel()->Matrix();
    // Only result columns with ord>0 are candidates, matched to shown captions case-insensitively.
    QSqlQuery rows = FormMetadata::RunLocal(::data->Dbsetdata,
                                            QStringLiteral("select rowid,cfname from readset where rname=? and setname='查询结果' and ord>0"),
                                            { DetailName });
    QList<QPair<qint64, QString>> defs;
    while (rows.next())
        defs.append({ rows.value(0).toLongLong(), rows.value(1).toString() });
    rows.finish();
    int n = 1;
    // The first two shown columns are skipped. n numbers the matched columns from 1 in shown
    // order. A caption with no readset row gets no number, and only the first matching row is
    // updated.
    for (int i = 2; i < order.size(); ++i) {
        const int c = order[i];
        const QString caption = m.Cell(c, 0);
        for (const auto& def : defs) {
            if (def.second.compare(caption, Qt::CaseInsensitive) != 0)
                continue;
            FormMetadata::RunLocal(::data->Dbsetdata, QStringLiteral("update readset set width=?, ord=? where rowid=?"),
                                   { m.ColWidth(c), n, def.first });
            ++n;
            break;
        }
    }
    // The saved state becomes the new baseline, so an unchanged second close writes nothing.
    ShownWidthSum = StringGrid1->TotalWidth();
    m_shownOrder = order;
}

void RegisterDetailOpeners()
{
    RegisterWindowOpener(QStringLiteral("TFqdetail"), [](WindowFields& fields) {
        // The window lives on the stack with the active window as parent, and exec blocks until it
        // closes.
        TFqdetail window(QApplication::activeWindow());
        window.DetailName = fields.value(QStringLiteral("DetailName"));
        window.ParentWhere = fields.value(QStringLiteral("ParentWhere"));
        window.DetailPriceMode = fields.value(QStringLiteral("DetailPriceMode"));
        window.DetailKey = fields.value(QStringLiteral("DetailKey"));
        window.exec();
    });
    RegisterChartOpener();
}
