/*
 * A modal window enters quantities and prices into a grid of powers and pairs them with goods
 * records. JpGridModel shows Matrix as a table; its row 0 and column 0 are the headers. The
 * quadrant radios relabel the grid, and the product attribute fields supply the conditions for
 * picking and querying. AskLensMatrix, or a runner installed in its place, sets the mode, header
 * values and store, then runs the window. On the first show, FormShow fills the header and resets
 * the quadrant. Cells are typed one by one, or a block gets values through a second dialog. Stock
 * and replenishment buttons read powers from the server into Matrix. OK plans a query with
 * Jp::PlanOk and pairs the goods it returns with the filled cells; it refuses duplicates or
 * unpaired cells, or leaves CellValues and Picks for the caller. The global Fjpchoose names the
 * window on show.
 */
#include "Ujpchoose.h"
#include "shell/screenfit.h"

#include "Ucchoose.h"
#include "Uchoose.h"
#include "shell/Udialog.h"
#include "numtext.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "sqltext.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <utility>

// Set on the first show and cleared by the destructor if it still names this window. AskLensMatrix
// saves it and puts it back around each window it opens.
TFjpchoose* Fjpchoose = nullptr;

// ---------------------------------------------------------------- the grid

// The grid's cells as a table: view row r is matrix row r + 1, view column
// c matrix column c + 1; row 0 and column 0 of the matrix are the headers.
class JpGridModel : public QAbstractTableModel {
public:
    // The model does not own the matrix. The matrix must outlive it, which is why the dialog's
    // destructor deletes the model first.
    JpGridModel(Jp::Matrix* matrix, QObject* parent) : QAbstractTableModel(parent), m_matrix(matrix) { }

    // One view row fewer than the matrix has: view row 0 is matrix row 1, because matrix row 0
    // holds the column headers.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Jp::kRowCount - 1; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Jp::kColCount - 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // The edit role answers the same text, so an editor opens with the cell's current value.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_matrix->at(index.row() + 1, index.column() + 1);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole)
            return orientation == Qt::Horizontal ? m_matrix->at(0, section + 1) : m_matrix->at(section + 1, 0);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        // The entry modes switch this: single entry turns it on, batch entry turns it off.
        if (editable)
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        // The value is written straight into Matrix, then edited lets the dialog recompute its
        // totals after each typed cell.
        m_matrix->set(index.row() + 1, index.column() + 1, value.toString());
        emit dataChanged(index, index);
        if (edited)
            edited();
        return true;
    }
    void Reset()
    {
        // A full reset, for when the view must drop everything it knows about rows, columns and
        // indexes.
        beginResetModel();
        endResetModel();
    }
    void Relabel()
    {
        // The last section indexes are kRowCount−2 and kColCount−2 because there is one fewer
        // section than matrix rows or columns.
        emit headerDataChanged(Qt::Vertical, 0, Jp::kRowCount - 2);
        emit headerDataChanged(Qt::Horizontal, 0, Jp::kColCount - 2);
    }
    // One signal covers every cell, for bulk changes made to Matrix without going through setData.
    void Changed() { emit dataChanged(index(0, 0), index(Jp::kRowCount - 2, Jp::kColCount - 2)); }

    bool editable = true;
    std::function<void()> edited;

private:
    Jp::Matrix* m_matrix;
};

// Enter in a cell edit ends it and moves on, as Enter in the grid does.
class JpCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Set by the dialog to move the current cell one row down.
    std::function<void()> enter;

    // Enter commits the editor's text first and then closes the editor, so the value reaches the
    // matrix before the move. Returning true keeps the view from acting on the same Enter.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto* editor = qobject_cast<QWidget*>(object);
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                if (enter)
                    enter();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

namespace {

// The corner of the grid shows "球/柱" like a header section.
class CornerPainter : public QObject {
public:
    using QObject::QObject;
    // The paint is done here and returns true, so the corner button's own drawing is skipped.
    // Other events pass through untouched.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto* w = static_cast<QWidget*>(object);
        QStylePainter painter(w);
        QStyleOptionHeader option;
        option.initFrom(w);
        option.rect = w->rect();
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.text = Jp::kCornerText;
        option.textAlignment = Qt::AlignCenter;
        painter.drawControl(QStyle::CE_Header, option);
        return true;
    }
};

// Function-local statics start empty. When a hook is set, the record picker, the class picker and
// AskLensMatrix call it instead of opening a window.
TFjpchoose::RecordPicker& RecordPickerHook()
{
    static TFjpchoose::RecordPicker hook;
    return hook;
}

TFjpchoose::TreePicker& TreePickerHook()
{
    static TFjpchoose::TreePicker hook;
    return hook;
}

LensMatrixRunner& RunnerHook()
{
    static LensMatrixRunner runner;
    return runner;
}

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

QLabel* Caption(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

// Default and auto-default are turned off so Enter in a field presses no button; Enter is handled
// by eventFilter and OnEnter.
QPushButton* Button(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// No focus, so Tab and OnEnter's focusNextChild pass over the picker buttons.
QPushButton* PickButton(QWidget* parent)
{
    auto* b = Button(QStringLiteral("…"), parent);
    b->setFixedWidth(22);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// An invalid or null value gives an empty string, a numeric one goes through NumberText, and
// anything else keeps its own text.
QString NumberOrEmpty(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? NumberText(d) : v.toString();
}

} // namespace

// The previous hook is returned so a caller can put it back.
TFjpchoose::RecordPicker TFjpchoose::SetRecordPicker(RecordPicker picker)
{
    return std::exchange(RecordPickerHook(), std::move(picker));
}

TFjpchoose::TreePicker TFjpchoose::SetTreePicker(TreePicker picker)
{
    return std::exchange(TreePickerHook(), std::move(picker));
}

// ---------------------------------------------------------------- building

TFjpchoose::TFjpchoose(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fjpchoose"));
    setWindowTitle(Jp::kDesignCaption);
    BuildControls();
}

// The grid and its model read Matrix, a member that is gone before QDialog's destructor runs.
// Deleting them here keeps any view access during destruction off a freed matrix.
TFjpchoose::~TFjpchoose()
{
    // The grid and its model read Matrix, which goes before QDialog's own
    // destructor hides and frees the children.
    delete StringGrid1;
    delete m_model;
    if (Fjpchoose == this)
        Fjpchoose = nullptr;
}

void TFjpchoose::BuildControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(3);

    // Every line edit made here gets the dialog as event filter, which is how Enter in it reaches
    // OnEnter and how focus entering Edit14 is seen.
    auto edit = [this](const char* name, int width = 0) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (width > 0)
            e->setFixedWidth(width);
        e->installEventFilter(this);
        return e;
    };
    // Each button handler runs inside Guarded, like the other handlers in this window.
    auto connectClick = [this](QPushButton* b, void (TFjpchoose::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    };

    // Header: two rows of document fields.
    HeaderPanel = new QFrame(this);
    HeaderPanel->setObjectName(QStringLiteral("HeaderPanel"));
    {
        auto* grid = new QGridLayout(HeaderPanel);
        grid->setContentsMargins(2, 2, 2, 2);
        EditRq = edit("EditRq", 90);
        DateTimePicker1 = new QDateEdit(HeaderPanel);
        DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
        DateTimePicker1->setCalendarPopup(true);
        DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // At width 20 only the drop-down arrow shows. The picked date is written as text into
        // EditRq (see FormShow).
        DateTimePicker1->setFixedWidth(20);
        // Reached by the mouse only: Tab walks past it to the next field.
        DateTimePicker1->setFocusPolicy(Qt::NoFocus);
        EditDjbh = edit("EditDjbh", 130);
        EditKsqm = edit("EditKsqm", 200);
        EditLxdh = edit("EditLxdh", 120);
        EditJsr = edit("EditJsr", 90);
        EditFdck = edit("EditFdck", 130);
        EditSm = edit("EditSm", 200);
        CustomerButton = PickButton(HeaderPanel);
        HandlerButton = PickButton(HeaderPanel);
        StoreButton = PickButton(HeaderPanel);
        // No spacing, so a field and its picker button sit flush.
        auto pair = [](QWidget* a, QWidget* b) {
            auto* h = new QHBoxLayout;
            h->setSpacing(0);
            h->addWidget(a);
            h->addWidget(b);
            return h;
        };
        grid->addWidget(Caption(S("日期"), HeaderPanel), 0, 0);
        grid->addLayout(pair(EditRq, DateTimePicker1), 0, 1);
        grid->addWidget(Caption(S("单据编号"), HeaderPanel), 0, 2);
        grid->addWidget(EditDjbh, 0, 3);
        grid->addWidget(Caption(S("客商全名"), HeaderPanel), 0, 4);
        grid->addLayout(pair(EditKsqm, CustomerButton), 0, 5);
        grid->addWidget(Caption(S("联系电话"), HeaderPanel), 0, 6);
        grid->addWidget(EditLxdh, 0, 7);
        grid->addWidget(Caption(S("经手人"), HeaderPanel), 1, 0);
        grid->addLayout(pair(EditJsr, HandlerButton), 1, 1);
        grid->addWidget(Caption(S("分店仓库"), HeaderPanel), 1, 2);
        grid->addLayout(pair(EditFdck, StoreButton), 1, 3);
        grid->addWidget(Caption(S("说明"), HeaderPanel), 1, 4);
        grid->addWidget(EditSm, 1, 5, 1, 3);
        // The stretch in column 8 keeps the fields packed to the left.
        grid->setColumnStretch(8, 1);
    }
    outer->addWidget(HeaderPanel);

    // The product: attribute fields with their pickers, and the quadrant.
    auto* product = new QFrame(this);
    {
        // Two rows, so the window fits a 1024-pixel screen: the spectacle
        // lens attributes, then the contact lens ones, the class and the
        // quadrant.
        auto* rows = new QVBoxLayout(product);
        rows->setContentsMargins(2, 2, 2, 2);
        rows->setSpacing(2);
        auto* row = new QHBoxLayout;
        rows->addLayout(row);
        auto* second = new QHBoxLayout;
        rows->addLayout(second);
        struct A {
            const char* label;
            QLineEdit** field;
            const char* name;
            QPushButton** button;
            void (TFjpchoose::*handler)();
            int width;
            bool lower;
        };
        // lower puts an attribute on the second row; here the last three go there.
        const A attributes[] = {
            { "品名", &EditPm, "EditPm", &SpeedButton1, &TFjpchoose::SpeedButton1Click, 110, false },
            { "折射率", &EditZsl, "EditZsl", &SpeedButton3, &TFjpchoose::SpeedButton3Click, 50, false },
            { "膜层情况", &EditMcqk, "EditMcqk", &SpeedButton2, &TFjpchoose::SpeedButton2Click, 80, false },
            { "下加光", &EditXjg, "EditXjg", &SpeedButton20, &TFjpchoose::SpeedButton20Click, 50, false },
            { "弧度", &EditHd, "EditHd", &SpeedButton10, &TFjpchoose::SpeedButton10Click, 50, true },
            { "含水量", &EditHsl, "EditHsl", &SpeedButton9, &TFjpchoose::SpeedButton9Click, 50, true },
            { "类别", &EditClass, "EditClass", &SpeedButton18, &TFjpchoose::SpeedButton18Click, 150, true },
        };
        for (const A& a : attributes) {
            QHBoxLayout* line = a.lower ? second : row;
            line->addWidget(Caption(S(a.label), product));
            *a.field = edit(a.name, a.width);
            line->addWidget(*a.field);
            *a.button = PickButton(product);
            line->addWidget(*a.button);
            connectClick(*a.button, a.handler);
            line->addSpacing(6);
        }
        // The lot of contact lenses kept by lot: typed, as each lot is a
        // goods of its own.
        second->addWidget(Caption(S("批号"), product));
        // The lot has no picker and no place in OnEnter's chain: Enter in it does nothing.
        EditLot = edit("EditLot", 80);
        second->addWidget(EditLot);
        second->addSpacing(6);
        // The group makes the four radios exclusive.
        auto* group = new QButtonGroup(this);
        const struct {
            QRadioButton** button;
            // Each caption is a Jp quadrant text. Quadrant() returns the checked button's text, so
            // these captions are also the values used for labels and queries.
            const QString& text;
        } radios[] = { { &RadioButton1, Jp::kPlusPlus }, { &RadioButton2, Jp::kMinusMinus },
                       { &RadioButton3, Jp::kPlusMinus }, { &RadioButton4, Jp::kMinusPlus } };
        for (const auto& r : radios) {
            *r.button = new QRadioButton(r.text, product);
            group->addButton(*r.button);
            second->addWidget(*r.button);
            // toggled fires both for the button being unchecked and the one being checked. Acting
            // only when on is true runs RadioButton1Click once per switch. All four share it, and
            // it reads Quadrant().
            connect(*r.button, &QRadioButton::toggled, this, [this](bool on) {
                if (on)
                    Guarded([this] { RadioButton1Click(); });
            });
        }
        RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
        RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
        RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
        RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
        // Signals are blocked so checking the preset does not relabel the matrix during
        // construction; FormShow does the labelling.
        QSignalBlocker hold(RadioButton2);
        RadioButton2->setChecked(true);
        row->addStretch(1);
        second->addStretch(1);
    }
    outer->addWidget(product);

    // The matrix.
    StringGrid1 = new QTableView(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    // Parented to the dialog, but deleted explicitly in the destructor for the ordering reason
    // given there.
    m_model = new JpGridModel(&Matrix, this);
    // Each cell typed in single entry recomputes the quantity and amount totals.
    m_model->edited = [this] { ShowTotals(Jp::RunningTotals(Matrix)); };
    StringGrid1->setModel(m_model);
    m_delegate = new JpCellDelegate(StringGrid1);
    // The move stops at the last matrix row, kRowCount−1; Enter there only ends the edit.
    m_delegate->enter = [this] {
        Guarded([this] {
            const Jp::Cell c = CurrentCell();
            if (c.valid() && c.row < Jp::kRowCount - 1)
                SetCurrentCell(c.row + 1, c.col);
        });
    };
    StringGrid1->setItemDelegate(m_delegate);
    // Fixed, unclickable sections: clicking a header neither selects a whole row or column nor
    // resizes anything.
    for (QHeaderView* h : { StringGrid1->horizontalHeader(), StringGrid1->verticalHeader() }) {
        h->setMinimumSectionSize(10);
        h->setSectionResizeMode(QHeaderView::Fixed);
        h->setSectionsClickable(false);
        h->setHighlightSections(false);
    }
    StringGrid1->horizontalHeader()->setDefaultSectionSize(47);
    StringGrid1->horizontalHeader()->setFixedHeight(17);
    StringGrid1->verticalHeader()->setDefaultSectionSize(17);
    StringGrid1->verticalHeader()->setFixedWidth(47);
    // The corner button is found as the view's first QAbstractButton child; the painter is
    // parented to it and goes with it.
    if (auto* corner = StringGrid1->findChild<QAbstractButton*>())
        corner->installEventFilter(new CornerPainter(corner));
    // The filter sees Enter and focus loss on the grid itself. Cell editors are filtered by the
    // delegate instead.
    StringGrid1->installEventFilter(this);
    connect(StringGrid1, &QTableView::doubleClicked, this, [this] { Guarded([this] { SpeedButton6Click(); }); });
    // The selection model only exists once the model is set, so this connection has to follow
    // setModel.
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { Guarded([this] { StringGrid1SelectCell(); }); });
    outer->addWidget(StringGrid1, 1);

    // Footer: account, amounts and the running totals.
    FooterPanel = new QFrame(this);
    FooterPanel->setObjectName(QStringLiteral("FooterPanel"));
    {
        auto* row = new QHBoxLayout(FooterPanel);
        row->setContentsMargins(2, 2, 2, 2);
        AccountLabel = Caption(S("收款帐户"), FooterPanel);
        EditAccount = edit("EditAccount", 150);
        AccountButton = PickButton(FooterPanel);
        Edit14 = edit("Edit14", 90);
        PaidLabel = Caption(S("实收金额"), FooterPanel);
        EditPaid = edit("EditPaid", 90);
        QuantityTotal = Caption(QStringLiteral("0"), FooterPanel);
        QuantityTotal->setObjectName(QStringLiteral("QuantityTotal"));
        AmountTotal = Caption(QStringLiteral("0"), FooterPanel);
        AmountTotal->setObjectName(QStringLiteral("AmountTotal"));
        row->addWidget(AccountLabel);
        row->addWidget(EditAccount);
        row->addWidget(AccountButton);
        row->addSpacing(10);
        row->addWidget(Caption(S("成交金额"), FooterPanel));
        row->addWidget(Edit14);
        row->addSpacing(10);
        row->addWidget(PaidLabel);
        row->addWidget(EditPaid);
        row->addSpacing(30);
        row->addWidget(Caption(S("合计数量："), FooterPanel));
        row->addWidget(QuantityTotal);
        row->addSpacing(30);
        row->addWidget(Caption(S("合计金额："), FooterPanel));
        row->addWidget(AmountTotal);
        row->addStretch(1);
    }
    outer->addWidget(FooterPanel);

    // The button row.
    ButtonPanel = new QFrame(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    // Strong focus lets EndCellEdit move focus here, off the grid.
    ButtonPanel->setFocusPolicy(Qt::StrongFocus);
    {
        auto* row = new QHBoxLayout(ButtonPanel);
        row->setContentsMargins(2, 2, 2, 2);
        struct B {
            QPushButton** button;
            const char* text;
            void (TFjpchoose::*handler)();
        };
        const B buttons[] = {
            { &SpeedButton4, "确定(&O)", &TFjpchoose::SpeedButton4Click },
            { &SpeedButton6, "数量\\价格(&S)", &TFjpchoose::SpeedButton6Click },
            { &SpeedButton7, "清除选择(&E)", &TFjpchoose::SpeedButton7Click },
            { &SpeedButton11, "单个录入(&D)", &TFjpchoose::SpeedButton11Click },
            { &SpeedButton12, "批量录入(&L)", &TFjpchoose::SpeedButton12Click },
            { &SpeedButton17, "显示库存(&K)", &TFjpchoose::SpeedButton17Click },
            { &SpeedButton19, "显示合计(&H)", &TFjpchoose::SpeedButton19Click },
            { &SpeedButton21, "补货(&B)", &TFjpchoose::SpeedButton21Click },
            { &PrintButton, "打印(&P)", &TFjpchoose::PrintButtonClick },
            { &SpeedButton5, "取消(&C)", &TFjpchoose::SpeedButton5Click },
        };
        for (const B& b : buttons) {
            *b.button = Button(S(b.text), ButtonPanel);
            row->addWidget(*b.button);
            // A null handler leaves the button unconnected.
            if (b.handler)
                connectClick(*b.button, b.handler);
        }
        // The matrix prints through the print window, when the client has one.
        PrintButton->setEnabled(PrintAvailable());
        row->addStretch(1);
    }
    outer->addWidget(ButtonPanel);

    connect(CustomerButton, &QPushButton::clicked, this, [this] { Guarded([this] { CustomerPick(); }); });
    connect(HandlerButton, &QPushButton::clicked, this, [this] { Guarded([this] { HandlerPick(); }); });
    connect(StoreButton, &QPushButton::clicked, this, [this] { Guarded([this] { StorePick(); }); });
    connect(AccountButton, &QPushButton::clicked, this, [this] { Guarded([this] { AccountPick(); }); });

    // The window starts in single entry with cell 1,1 current.
    SpeedButton11Click();
}

// ---------------------------------------------------------------- showing

void TFjpchoose::showEvent(QShowEvent* event)
{
    // Only the first show sizes and places the window: the available area less 6 pixels in width
    // and 50 in height.
    if (!m_shown) {
        // Size and place come first, so the dialog is never centred on its
        // opener at one size and then grown past the screen's edge.
        const QRect area = AvailableArea(this);
        PlaceInArea(this, QSize(area.width() - 6, area.height() - 50), area);
    }
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // m_shown makes FormShow run once, even if the window is shown again.
    m_shown = true;
    Fjpchoose = this;
    Guarded([this] { FormShow(); });
}

// An unknown key gives nullptr. FormShow only passes keys listed here.
QLineEdit* TFjpchoose::HeaderField(const QString& key) const
{
    const QHash<QString, QLineEdit*> fields {
        { QStringLiteral("rq"), EditRq }, { QStringLiteral("djbh"), EditDjbh }, { QStringLiteral("ksqm"), EditKsqm },
        { QStringLiteral("lxdh"), EditLxdh }, { QStringLiteral("jsr"), EditJsr }, { QStringLiteral("fdck"), EditFdck },
        { QStringLiteral("sm"), EditSm }, { QStringLiteral("sfzh"), EditAccount }, { QStringLiteral("cjje"), Edit14 },
        { QStringLiteral("sfje"), EditPaid },
    };
    return fields.value(key);
}

void TFjpchoose::FormShow()
{
    // Without header values, the header and footer panels are hidden and only the product fields,
    // grid and buttons remain.
    if (!HeaderValues.isEmpty()) {
        // The account and paid captions follow the mode; other modes keep the captions set in
        // BuildControls.
        if (JpMode == Jp::kPurchase) {
            AccountLabel->setText(S("付款帐户"));
            PaidLabel->setText(S("实付金额"));
        } else if (JpMode == Jp::kWholesale) {
            AccountLabel->setText(S("收款帐户"));
            PaidLabel->setText(S("实收金额"));
        }
        // An empty or unparsable business date leaves the picker's date as it was.
        const QDate business = QDate::fromString(Fmain ? Fmain->BusinessDate : QString(), QStringLiteral("yyyy-MM-dd"));
        if (business.isValid())
            DateTimePicker1->setDate(business);
        for (const char* key : { "rq", "djbh", "ksqm", "lxdh", "jsr", "fdck", "sm", "sfzh", "cjje", "sfje" })
            HeaderField(QString::fromLatin1(key))->setText(Jp::LineValue(HeaderValues, QString::fromLatin1(key)));
        HeaderPanel->show();
        FooterPanel->show();
    } else {
        HeaderPanel->hide();
        FooterPanel->hide();
    }
    // Only a date the user picks goes into the field.
    connect(DateTimePicker1, &QDateEdit::userDateChanged, this,
            [this](const QDate& d) { EditRq->setText(d.toString(QStringLiteral("yyyy-MM-dd"))); });

    const QWidget* opener = parentWidget() ? parentWidget()->window() : nullptr;
    setWindowTitle(Jp::CaptionOf(JpMode, StoreName, opener ? opener->windowTitle() : QString()));
    // Replenishment is off in the stock-count and opening modes.
    SpeedButton21->setEnabled(JpMode != Jp::kStockCount && JpMode != Jp::kOpening);

    {
        // The quadrant goes back to minus-minus with signals blocked, and the matrix is labelled
        // explicitly, so headers and radios agree.
        QSignalBlocker hold(RadioButton2);
        RadioButton2->setChecked(true);
    }
    Matrix.Label(Jp::kMinusMinus);
    RefreshGrid();
    // The attribute fields are cleared; the lot field is not.
    for (QLineEdit* e : { EditPm, EditZsl, EditMcqk, EditXjg, EditHd, EditHsl, EditClass })
        e->clear();
}

// ---------------------------------------------------------------- state

QString TFjpchoose::Quadrant() const
{
    // If no radio is checked, minus-minus is assumed.
    for (QRadioButton* b : { RadioButton1, RadioButton2, RadioButton3, RadioButton4 })
        if (b->isChecked())
            return b->text();
    return Jp::kMinusMinus;
}

Jp::Attributes TFjpchoose::CurrentAttributes() const
{
    // Only the lot is trimmed; the other attributes go out as typed.
    return { EditPm->text(), EditZsl->text(), EditMcqk->text(), EditXjg->text(),
             EditHd->text(), EditHsl->text(), EditClass->text(), EditLot->text().trimmed() };
}

// View coordinates are turned into matrix coordinates: view 0,0 is cell 1,1. With no current
// index, the default Cell is answered, whose valid() is false.
Jp::Cell TFjpchoose::CurrentCell() const
{
    const QModelIndex i = StringGrid1->currentIndex();
    if (!i.isValid())
        return {};
    return { i.row() + 1, i.column() + 1 };
}

// Takes matrix coordinates and subtracts one for the view.
void TFjpchoose::SetCurrentCell(int row, int col)
{
    const QModelIndex i = m_model->index(row - 1, col - 1);
    StringGrid1->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    StringGrid1->scrollTo(i);
}

Jp::Block TFjpchoose::SelectedBlock() const
{
    const QItemSelection selection = StringGrid1->selectionModel()->selection();
    // With nothing selected, the block is the current cell alone. With no current cell either, it
    // is {1,1,0,0}, whose bottom lies above its top.
    if (selection.isEmpty()) {
        const Jp::Cell c = CurrentCell();
        return c.valid() ? Jp::Block { c.row, c.col, c.row, c.col } : Jp::Block { 1, 1, 0, 0 };
    }
    // Starting from the largest top/left and the smallest bottom/right, the loop yields the
    // bounding rectangle of all ranges. For example, ranges on view rows 0–1 and row 4 give matrix
    // rows 1 to 5, rows 3 and 4 included.
    Jp::Block b { Jp::kRowCount, Jp::kColCount, 0, 0 };
    for (const QItemSelectionRange& r : selection) {
        b.top = qMin(b.top, r.top() + 1);
        b.left = qMin(b.left, r.left() + 1);
        b.bottom = qMax(b.bottom, r.bottom() + 1);
        b.right = qMax(b.right, r.right() + 1);
    }
    return b;
}

void TFjpchoose::SelectBlock(const Jp::Block& block)
{
    const QModelIndex first = m_model->index(block.top - 1, block.left - 1);
    const QModelIndex last = m_model->index(block.bottom - 1, block.right - 1);
    // NoUpdate moves the current index to the block's top-left without touching the selection; the
    // select call then replaces the selection with the block.
    StringGrid1->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    StringGrid1->selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
}

void TFjpchoose::SetCellText(int row, int col, const QString& text)
{
    // Going through setData also fires edited, so the totals follow.
    m_model->setData(m_model->index(row - 1, col - 1), text, Qt::EditRole);
}

// Button actions read Matrix, so a cell still being typed is committed first. Otherwise its text
// would be missed, or written back after the action.
void TFjpchoose::EndCellEdit()
{
    // An open cell editor is a line edit on the grid's viewport.
    for (QLineEdit* editor : StringGrid1->viewport()->findChildren<QLineEdit*>()) {
        if (!editor->isVisible())
            continue;
        emit m_delegate->commitData(editor);
        emit m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        break;
    }
    // Focus goes to the button panel even when no editor was open.
    ButtonPanel->setFocus();
}

void TFjpchoose::RefreshGrid()
{
    m_model->Relabel();
    m_model->Changed();
}

void TFjpchoose::ShowTotals(const Jp::Totals& totals)
{
    QuantityTotal->setText(NumberText(totals.quantity));
    AmountTotal->setText(NumberText(totals.amount));
}

void TFjpchoose::FocusCell(const Jp::Cell& cell)
{
    if (cell.valid())
        SetCurrentCell(cell.row, cell.col);
    StringGrid1->setFocus();
}

void TFjpchoose::Refuse(const QString& text, const Jp::Cell& cell)
{
    // Focus and the current cell move first, so the box is closed with the faulty cell already
    // chosen.
    FocusCell(cell);
    ShowMessage(text);
}

// ---------------------------------------------------------------- quadrant

void TFjpchoose::RadioButton1Click()
{
    // Only the headers change; the values in the cells stay where they are.
    Matrix.Label(Quadrant());
    RefreshGrid();
}

// ---------------------------------------------------------------- pickers

bool TFjpchoose::PickRecord(const QString& chooseMode, const QString& caption, const QString& extra,
                            QHash<QString, QString>* row)
{
    if (RecordPickerHook())
        return RecordPickerHook()(chooseMode, caption, extra, row);
    TFchoose window(this);
    window.ChooseMode = chooseMode;
    window.ExtraCondition = extra;
    if (!caption.isEmpty())
        window.setWindowTitle(caption);
    window.exec();
    // No pick, no result set, or an empty one all count as no choice, and the row is left
    // untouched.
    if (!window.Picked || !window.ResultSet || window.ResultSet->IsEmpty())
        return false;
    const Wire::RowSet& rows = window.ResultSet->Rows();
    // Only the first record is read. A column whose name is already in *row is skipped, so earlier
    // entries and the first of any duplicate names win.
    for (int i = 0; i < rows.columns.size(); ++i) {
        const QVariant v = rows.rows.first().value(i);
        if (!row->contains(rows.columns.at(i).name))
            row->insert(rows.columns.at(i).name, VariantText(v));
    }
    return true;
}

void TFjpchoose::AttributePick(const QString& chooseMode, QLineEdit* field, const QString& column)
{
    QHash<QString, QString> row;
    // The picker's mode is also its title. Its condition comes from the mode and all attribute
    // fields, so earlier choices can narrow later ones.
    if (PickRecord(chooseMode, chooseMode, Jp::AttributePickCondition(chooseMode, CurrentAttributes()), &row))
        field->setText(row.value(column));
}

void TFjpchoose::SpeedButton1Click() { AttributePick(S("品名选择"), EditPm, QStringLiteral("pm")); }
void TFjpchoose::SpeedButton3Click() { AttributePick(S("折射率选择"), EditZsl, QStringLiteral("zsl")); }
void TFjpchoose::SpeedButton2Click() { AttributePick(S("膜层情况选择"), EditMcqk, QStringLiteral("mcqk")); }
void TFjpchoose::SpeedButton20Click() { AttributePick(S("下加光选择"), EditXjg, QStringLiteral("xjg")); }
void TFjpchoose::SpeedButton10Click() { AttributePick(S("弧度选择"), EditHd, QStringLiteral("hd")); }
void TFjpchoose::SpeedButton9Click() { AttributePick(S("含水量选择"), EditHsl, QStringLiteral("hsl")); }

void TFjpchoose::SpeedButton18Click()
{
    QString path;
    bool picked = false;
    const QString kind = S("商品类别");
    if (TreePickerHook()) {
        picked = TreePickerHook()(kind, &path);
    } else {
        TFcchoose window(this);
        window.TreeKind = kind;
        window.exec();
        picked = window.Picked;
        path = window.ChosenPath;
    }
    if (picked)
        EditClass->setText(path);
    // Focus comes back to the class field whether or not a class was chosen.
    EditClass->setFocus();
}

namespace {
QString NameLike(const QString& text)
{
    // Empty text gives no condition. Otherwise the text goes in between % signs as a quoted
    // literal: typing 王 gives name like '%王%' in the quoted form.
    return text.isEmpty() ? QString() : QStringLiteral("name like ") + SqlQuote(QLatin1Char('%') + text + QLatin1Char('%'));
}
} // namespace

void TFjpchoose::CustomerPick()
{
    QHash<QString, QString> row;
    // The text typed in the customer field narrows the list. A pick fills both the name and the
    // phone, and the focus moves to the phone.
    if (!PickRecord(S("批发客户选择"), QString(), NameLike(EditKsqm->text()), &row))
        return;
    EditKsqm->setText(row.value(QStringLiteral("name")));
    EditLxdh->setText(row.value(QStringLiteral("lxphone")));
    EditLxdh->setFocus();
}

void TFjpchoose::HandlerPick()
{
    QHash<QString, QString> row;
    if (PickRecord(S("员工选择"), QString(), NameLike(EditJsr->text()), &row))
        EditJsr->setText(row.value(QStringLiteral("name")));
}

void TFjpchoose::StorePick()
{
    QHash<QString, QString> row;
    if (PickRecord(S("分店仓库选择"), QString(), QString(), &row))
        EditFdck->setText(row.value(QStringLiteral("name")));
}

void TFjpchoose::AccountPick()
{
    QHash<QString, QString> row;
    // The list is limited to the cash account and the accounts under the bank-deposit class.
    if (PickRecord(S("科目选择"), QString(), S("class like '%/资产类/银行存款%' or name='现金'"), &row))
        EditAccount->setText(row.value(QStringLiteral("name")));
}

// Each step names a field, the picker Enter opens for it, and where focus goes next. The picker
// runs to its end before the focus moves. Enter in 折射率, for example, opens 折射率选择 and then focuses
// 膜层情况. A field not in the chain, such as the lot or the paid amount, gets no reaction.
void TFjpchoose::OnEnter(QWidget* field)
{
    struct Step {
        QWidget* field;
        void (TFjpchoose::*pick)();
        QWidget* next;
    };
    const Step chain[] = {
        { EditRq, nullptr, EditDjbh },
        { EditDjbh, nullptr, EditKsqm },
        { EditKsqm, &TFjpchoose::CustomerPick, EditLxdh },
        { EditLxdh, nullptr, nullptr },
        { EditJsr, &TFjpchoose::HandlerPick, EditFdck },
        { EditFdck, &TFjpchoose::StorePick, EditSm },
        { EditSm, nullptr, EditPm },
        { EditPm, &TFjpchoose::SpeedButton1Click, EditZsl },
        { EditZsl, &TFjpchoose::SpeedButton3Click, EditMcqk },
        { EditMcqk, &TFjpchoose::SpeedButton2Click, EditXjg },
        { EditXjg, &TFjpchoose::SpeedButton20Click, EditHd },
        { EditHd, &TFjpchoose::SpeedButton10Click, EditHsl },
        { EditHsl, &TFjpchoose::SpeedButton9Click, EditClass },
        { EditClass, &TFjpchoose::SpeedButton18Click, RadioButton1 },
        { EditAccount, &TFjpchoose::AccountPick, Edit14 },
        { Edit14, nullptr, EditPaid },
    };
    for (const Step& s : chain) {
        if (s.field != field)
            continue;
        if (s.pick)
            (this->*s.pick)();
        if (s.next)
            s.next->setFocus();
        else
            focusNextChild();
        return;
    }
}

bool TFjpchoose::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] {
                // In batch entry, Enter opens the quantity/price dialog for the selected block. In
                // single entry, it moves one row down, stopping at the last row.
                if (m_batch) {
                    SpeedButton6Click();
                } else {
                    const Jp::Cell c = CurrentCell();
                    if (c.valid() && c.row < Jp::kRowCount - 1)
                        SetCurrentCell(c.row + 1, c.col);
                }
            });
            // Enter is consumed so the dialog does not treat it as a press of a default button.
            return true;
        }
    }
    // Leaving the grid refreshes the totals; the event still goes on to the grid.
    if (watched == StringGrid1 && event->type() == QEvent::FocusOut)
        Guarded([this] { StringGrid1SelectCell(); });
    // Entering the deal amount field computes it from the matrix.
    if (watched == Edit14 && event->type() == QEvent::FocusIn)
        Guarded([this] { Edit14Enter(); });
    // This only reaches line edits that had the filter installed in BuildControls.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this, watched] { OnEnter(static_cast<QWidget*>(watched)); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- entry

void TFjpchoose::SpeedButton11Click()
{
    EndCellEdit();
    m_batch = false;
    m_model->editable = true;
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing any key starts editing the current cell.
    StringGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    SetCurrentCell(1, 1);
    StringGrid1->setFocus();
}

void TFjpchoose::SpeedButton12Click()
{
    EndCellEdit();
    m_batch = true;
    m_model->editable = false;
    // No cell can be edited in batch entry; a contiguous block is selected and filled through
    // SpeedButton6Click.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->setFocus();
}

void TFjpchoose::SpeedButton6Click()
{
    EndCellEdit();
    // The block is taken before the second dialog opens, while the grid's selection is still the
    // user's.
    const Jp::Block block = SelectedBlock();
    const DialogOutcome outcome = AskDialog(S("镜片数量价格录入"), {}, this);
    // Fewer than two results means the dialog gave no values, and the matrix is left alone.
    // Otherwise item 0 and item 1 are both handed to RangeEntry for the block.
    if (outcome.results.size() < 2)
        return;
    Jp::RangeEntry(Matrix, block, outcome.results.at(0), outcome.results.at(1));
    m_model->Changed();
    ShowTotals(Jp::RunningTotals(Matrix));
}

void TFjpchoose::SpeedButton7Click()
{
    Jp::ClearCells(Matrix);
    m_model->Changed();
    // After clearing, the totals are set from a default Totals rather than recomputed.
    ShowTotals({});
}

void TFjpchoose::StringGrid1SelectCell()
{
    ShowTotals(Jp::RunningTotals(Matrix));
}

void TFjpchoose::SpeedButton19Click()
{
    EndCellEdit();
    // The totals are written into Matrix itself, so the grid is refreshed afterwards.
    Jp::FillTotals(Matrix);
    m_model->Changed();
}

// ---------------------------------------------------------------- stock

QList<Jp::PowerValue> TFjpchoose::ReadPowers(const QString& sql, const QString& column)
{
    // Each record gives its qgd and sgd texts and the requested column. A null value becomes an
    // empty string, and a number goes through NumberText.
    ClientDataSet set(&::data->SocketConnection1, 1);
    set.Open(sql);
    QList<Jp::PowerValue> rows;
    for (int i = 0; i < set.RecordCount(); ++i)
        rows.append({ set.Text(i, QStringLiteral("qgd")), set.Text(i, QStringLiteral("sgd")),
                      NumberOrEmpty(set.Value(i, column)) });
    return rows;
}

void TFjpchoose::SpeedButton17Click()
{
    EndCellEdit();
    // The store comes from the header field in purchase and wholesale, and from StoreName in stock
    // count and opening. Any other mode queries with an empty store.
    QString store;
    if (JpMode == Jp::kPurchase || JpMode == Jp::kWholesale)
        store = EditFdck->text();
    else if (JpMode == Jp::kStockCount || JpMode == Jp::kOpening)
        store = StoreName;
    const QList<Jp::PowerValue> rows
        = ReadPowers(Jp::StockSql(store, CurrentAttributes(), Quadrant()), Jp::StockColumn(JpMode));
    // No records means no product matched the attributes and quadrant, and the matrix stays as it
    // was.
    if (rows.isEmpty()) {
        ShowMessage(Jp::kChooseProductText);
        return;
    }
    Jp::ApplyStock(Matrix, rows);
    m_model->Changed();
}

void TFjpchoose::SpeedButton21Click()
{
    EndCellEdit();
    // Unlike stock, an empty answer is not refused; ApplyReplenishment gets the empty list.
    const QList<Jp::PowerValue> rows
        = ReadPowers(Jp::ReplenishSql(CurrentAttributes(), Quadrant()), QStringLiteral("tznumber"));
    Jp::ApplyReplenishment(Matrix, rows);
    m_model->Changed();
    ShowTotals(Jp::RunningTotals(Matrix));
}

void TFjpchoose::Edit14Enter()
{
    const Jp::DealAmount deal = Jp::ComputeDealAmount(Matrix);
    if (!deal.ok) {
        // A cell that is not a number moves focus to the grid, away from this field, and the
        // amount is left as it was.
        Refuse(Jp::kDealNotNumberText, deal.bad);
        return;
    }
    Edit14->setText(NumberText(deal.amount));
}

// ---------------------------------------------------------------- OK

void TFjpchoose::SpeedButton4Click()
{
    EndCellEdit();
    // Both are cleared first, so a refused OK leaves no stale picks from an earlier try.
    CellValues.clear();
    Picks.clear();
    const Jp::OkPlan plan = Jp::PlanOk(Matrix, JpMode, Quadrant(), CurrentAttributes());
    if (!plan.message.isEmpty()) {
        Refuse(plan.message, plan.bad);
        return;
    }
    CellValues = plan.cellValues;
    // A new result set replaces the previous one on each OK.
    ResultSet = std::make_unique<ClientDataSet>(&::data->SocketConnection1, 1);
    ResultSet->Open(plan.sql);
    if (ResultSet->IsEmpty()) {
        ShowMessage(Jp::kChooseProductText);
        return;
    }
    QList<QHash<QString, QString>> goods;
    const Wire::RowSet& rows = ResultSet->Rows();
    // Each record becomes a column-name map. For duplicate names, the first column wins, as in
    // PickRecord.
    for (const QVariantList& r : rows.rows) {
        QHash<QString, QString> g;
        for (int i = 0; i < rows.columns.size(); ++i)
            if (!g.contains(rows.columns.at(i).name))
                g.insert(rows.columns.at(i).name, VariantText(r.value(i)));
        goods.append(g);
    }
    Jp::Cell bad;
    const QList<Jp::Pick> picks = Jp::PairGoods(goods, CellValues, &bad);
    if (bad.valid()) {
        // Two goods records at one power: the cell's quantity would go to
        // each of them. Lots of one product are told apart by the lot.
        const QStringList lots = Jp::LotsAt(goods, bad);
        Refuse(lots.isEmpty() ? Jp::kPowerNotUniqueText : Jp::LotNotChosenText(lots), bad);
        return;
    }
    // A quantity typed at a power the product has no goods record for would
    // be lost on the way to the document: the window stays and names them.
    const QList<Jp::Cell> unpaired = Jp::UnpairedCells(plan.cells, picks);
    if (!unpaired.isEmpty()) {
        Refuse(Jp::UnpairedPowersText(Matrix, unpaired), unpaired.first());
        return;
    }
    // Picks are only filled once every check has passed, right before accept.
    Picks = picks;
    Accepted = true;
    accept();
}

void TFjpchoose::SpeedButton5Click()
{
    reject();
}

// ---------------------------------------------------------------- opening

LensMatrixRunner SetLensMatrixRunner(LensMatrixRunner runner)
{
    return std::exchange(RunnerHook(), std::move(runner));
}

// An installed runner answers instead of a window. Otherwise the window lives in its own scope, so
// its destructor, which may clear Fjpchoose, runs before the saved value is put back. Cell values
// and picks are copied out only when the window was accepted, before it is destroyed.
JpOutcome AskLensMatrix(const JpRequest& request, QWidget* parent)
{
    if (RunnerHook())
        return RunnerHook()(request);
    TFjpchoose* saved = Fjpchoose;
    JpOutcome outcome;
    {
        TFjpchoose window(parent);
        window.JpMode = request.mode;
        window.HeaderValues = request.headerValues;
        window.StoreName = request.storeName;
        window.exec();
        outcome.accepted = window.Accepted;
        if (window.Accepted) {
            outcome.cellValues = window.CellValues;
            outcome.picks = window.Picks;
        }
    }
    Fjpchoose = saved;
    return outcome;
}
