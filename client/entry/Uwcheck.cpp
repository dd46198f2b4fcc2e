#include "Uwcheck.h"
#include "shell/countercall.h"

#include "formbinding.h"
#include "loadeddraft.h"
#include "lineamounts.h"
#include "retailchanges.h"
#include "tablegrid.h"

#include "encodings.h"
#include "numtext.h"
#include "lensbatch.h"
#include "pickers/Uchoose.h"
#include "pickers/subjectpick.h"
#include "pickers/Ujpchoose.h"
#include "pickers/pickerlinks.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/devices.h"
#include "shell/openers.h"
#include "shell/fontmap.h"
#include "shell/rights.h"
#include "shell/screenfit.h"
#include "sqltext.h"
#include "subjectclass.h"
#include "textfuncs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <utility>

// The window at work, which helpers outside the class reach through this pointer. FormShow and the
// opener set it, the destructor clears it only while it still points at the dying window, and Pick
// saves and restores it around a record picker.
TFwcheck* Fwcheck = nullptr;

using DocLines::NumText;
using DocLines::ReadNumber;
using DocLines::TwoDecimalText;

namespace {

// The DocAction values compared throughout: a new document, a stored one being changed, and one
// that is only viewed.
const QString kAdd = QStringLiteral("添加");
const QString kModify = QStringLiteral("修改");
const QString kView = QStringLiteral("查看");
// Flags from the option table and the layout rows are texts, so they are compared with these two
// strings; any other text is neither.
const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");
const QString kChoice = QStringLiteral("选择");
const QString kTyped = QStringLiteral("手填");
const QString kSuper = QStringLiteral("超级用户");
// The dynamic property carrying a header control's layout ord; ControlOfOrd finds the focus
// control by it, and chooser buttons and date pickers carry the ord of the field beside them.
const char* const kTag = "tag";

using FormBinding::BizDate;
using FormBinding::EntryIn;
using FormBinding::IsTriple;
using FormBinding::Op;
using FormBinding::Triple;
using FormBinding::ValueText;

// The operator's right, read through the window's own data set.
bool DocRight(ClientDataSet& ds, const QString& right, bool message) { return CheckRightOn(ds, Op(), right, message); }

// Turns one record into a map from lower-cased column name to text. When two columns share a name,
// as in a query over joined tables, the first one wins and the later ones are ignored; row must be
// a valid record index.
QHash<QString, QString> RowOf(const ClientDataSet& ds, int row)
{
    QHash<QString, QString> out;
    const Wire::RowSet& rs = ds.Rows();
    for (int c = 0; c < rs.columns.size(); ++c) {
        const QString name = rs.columns.at(c).name.toLower();
        if (!out.contains(name))
            out.insert(name, ValueText(rs.rows.at(row).value(c)));
    }
    return out;
}

// The goods kinds read goods for their lines; every other kind subjects.
bool GoodsKind(const QString& entry)
{
    // Decides, in LoadStoredHeader, whether the stored lines' keys are read from the goods table
    // or from the subject table.
    return EntryIn(entry,
        { u"进货单录入", u"进货退货单录入", u"零售单录入", u"批发单录入", u"销售退货单录入", u"拆装/生产单录入", u"同价调拨单录入",
            u"变价调拨单录入", u"报损单录入", u"报溢单录入", u"商品调价单录入", u"获赠单录入", u"赠送单录入", u"借出单录入",
            u"借出还回单录入", u"借转销售单录入", u"借进单录入", u"借进还出单录入", u"借进转进货单录入", u"进货订单录入",
            u"零售订单录入", u"销售订单录入" });
}

// The purchase kinds: their stored price and amount show only with the cost right or the automatic
// last purchase price, and a goods picked for them fills the price with its last purchase price.
bool PurchaseKind(const QString& entry) { return EntryIn(entry, { u"进货单录入", u"进货退货单录入", u"借进转进货单录入", u"进货订单录入" }); }

// Enter and the prescription keys inside a cell editor reach the window's
// grid key handler after the editor has handed its text to the cell.
class GridDelegate : public QStyledItemDelegate {
public:
    // Parented to the grid, so it goes with the grid when ClearWorkArea deletes it.
    GridDelegate(TFwcheck* window, QTableWidget* grid) : QStyledItemDelegate(grid), m_window(window), m_grid(grid) { }

protected:
    // Filters the open cell editor's keys: Enter and Ctrl+R or Ctrl+L end the edit and go on to
    // DetailGridKeyDown; every other key takes the ordinary delegate path.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Ctrl with neither Shift nor Alt: Ctrl+Shift+R is not taken as the prescription key.
            const bool ctrlOnly = (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
            const bool eye = ctrlOnly && (key->key() == Qt::Key_R || key->key() == Qt::Key_L);
            if (enter || eye) {
                auto* editor = qobject_cast<QWidget*>(object);
                auto* line = qobject_cast<QLineEdit*>(editor);
                // Tested on the text before it is committed, because setModelData puts the old
                // value back into the editor on refusal.
                const bool refused = line && !m_window->CellInputRefusal(m_grid, m_grid->currentColumn(), line->text()).isEmpty();
                // Committing first puts the typed text into the cell before the key handler reads
                // it; closing the editor gives the keys back to the grid.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // A refused text keeps the cursor on its cell.
                if (!refused)
                    m_window->DetailGridKeyDown(m_grid, key->key(), key->modifiers());
                // Consumed here, so the editor never also acts on the key.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    // A number cell takes only a number: anything else is refused with a
    // message and the cell keeps what it held.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const QString refusal = m_window->CellInputRefusal(m_grid, index.column(), line->text());
            if (!refusal.isEmpty()) {
                // The editor shows the cell's previous value again and the model is left
                // untouched, so a refused text never reaches the line.
                line->setText(index.data(Qt::EditRole).toString());
                ShowMessage(refusal);
                return;
            }
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    TFwcheck* m_window;
    QTableWidget* m_grid;
};

// A function-local static holding the hook SetQuestioner installs; while it is empty Ask shows a
// message box.
TFwcheck::Questioner& QuestionerRef()
{
    static TFwcheck::Questioner q;
    return q;
}

// The record picker hook, set by SetRecordPicker; while it is empty Pick falls back to
// PickWithChooser.
TFwcheck::RecordPicker& PickerRef()
{
    static TFwcheck::RecordPicker p;
    return p;
}

// The record picker shown for a request: the records picked, all columns
// as text; the ticked goods in ticking order, else the whole result.
TFwcheck::PickResult PickWithChooser(const TFwcheck::PickRequest& req)
{
    // A modal chooser parented to the current window; the request's mode also becomes its title.
    TFchoose chooser(Fwcheck);
    chooser.ChooseMode = req.mode;
    chooser.setWindowTitle(req.mode);
    chooser.ExtraCondition = req.extraCondition;
    chooser.ChooseParam = req.chooseParam;
    chooser.PickStyle = req.pickStyle;
    chooser.GoodsId = req.goodsId;
    chooser.StockStoreId = req.stockStoreId;
    chooser.exec();
    TFwcheck::PickResult out;
    out.picked = chooser.Picked;
    out.extraCondition = chooser.ExtraCondition;
    out.pickedPrice = chooser.PickedPrice;
    // Nothing picked, or no result set: rows stays empty, while picked, the possibly edited extra
    // condition and the picked price are still reported.
    if (!out.picked || !chooser.ResultSet)
        return out;
    const ClientDataSet& rs = *chooser.ResultSet;
    // Ticked ids are looked up one by one, so rows come in ticking order; an id no longer in the
    // result set is skipped.
    if (!chooser.PickedIds.isEmpty()) {
        for (const QString& id : chooser.PickedIds) {
            const int row = rs.Locate(QStringLiteral("id"), id);
            if (row >= 0)
                out.rows.append(RowOf(rs, row));
        }
    } else {
        // wholeSet tells LookupChoice to fill the lines through FillGoodsLine's path 2, the one
        // for a whole result rather than ticked picks.
        out.wholeSet = true;
        for (int row = 0; row < rs.RecordCount(); ++row)
            out.rows.append(RowOf(rs, row));
    }
    return out;
}

TFwcheck::PickResult Pick(const TFwcheck::PickRequest& req)
{
    // Kept so that Fwcheck points at the same window after the picker as before, whatever the
    // picker set it to.
    TFwcheck* kept = Fwcheck;
    TFwcheck::PickResult out = PickerRef() ? PickerRef()(req) : PickWithChooser(req);
    Fwcheck = kept;
    return out;
}

// The edit triggers the detail grids start with, and the ones RecalcDetailRow gives back when the
// current line may be edited.
const QAbstractItemView::EditTriggers kEditing =
    QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;

} // namespace

// ---------------------------------------------------------------- window

TFwcheck::Questioner TFwcheck::SetQuestioner(Questioner q)
{
    // Returns the hook that was in place, so a caller can put it back when done.
    return std::exchange(QuestionerRef(), std::move(q));
}

// Yes gives 1, No gives 0, and anything else, Cancel or closing the box, gives -1; callers wanting
// a yes compare with 1. With three false only Yes and No are offered.
int TFwcheck::Ask(const QString& text, bool three)
{
    if (QuestionerRef())
        return QuestionerRef()(text, three);
    QMessageBox box(QMessageBox::Question, QStringLiteral("确认"), text,
        three ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel : QMessageBox::Yes | QMessageBox::No,
        QApplication::activeWindow());
    const int answer = box.exec();
    if (answer == QMessageBox::Yes)
        return 1;
    return answer == QMessageBox::No ? 0 : -1;
}

TFwcheck::RecordPicker TFwcheck::SetRecordPicker(RecordPicker picker)
{
    return std::exchange(PickerRef(), std::move(picker));
}

TFwcheck::PickResult TFwcheck::PickRecord(const PickRequest& req) { return Pick(req); }

TFwcheck::TFwcheck(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("单据录入"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The base font for the dialog at 12 pixels; ReadOptions raises only the work area's size when
    // the large font option is on.
    QFont f(MapLayoutFont(QStringLiteral("宋体")));
    f.setPixelSize(12);
    setFont(f);
    // A first size only: FormShow sets the real width and BuildDocumentForm the height.
    resize(733, 416);

    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setFocusPolicy(Qt::StrongFocus); // taking the focus ends the grid's editing
    // The scroll box holds m_work, the area the run-time controls are built in; only vertical
    // scrolling is offered, so the width is laid out to fit.
    ScrollBox1 = new QScrollArea(Panel1);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setGeometry(5, 5, 617, 372);
    m_work = new QWidget;
    m_work->setObjectName(QStringLiteral("work"));
    ScrollBox1->setWidget(m_work);
    // Not resizable: BuildDocumentForm sizes m_work to the height the layout needs, and the box
    // scrolls when that is taller than the box.
    ScrollBox1->setWidgetResizable(false);

    // Page 0 carries the entry buttons and page 1 the view buttons; FormShow shows page 1 only for
    // DocAction view.
    Notebook1 = new QStackedWidget(Panel1);
    Notebook1->setGeometry(2, 382, 727, 30);
    auto* entryPage = new QWidget;
    auto* viewPage = new QWidget;
    Notebook1->addWidget(entryPage);
    Notebook1->addWidget(viewPage);
    // autoDefault off keeps Enter in a header field from pressing a button; width is 77 unless
    // given.
    auto button = [](QWidget* page, const QString& caption, int left, int width = 77) {
        auto* b = new QPushButton(caption, page);
        b->setGeometry(left, 4, width, 22);
        b->setAutoDefault(false);
        return b;
    };
    SpeedButton1 = button(entryPage, QStringLiteral("存入草稿(&S)"), 3);
    SpeedButton2 = button(entryPage, QStringLiteral("存盘继续(&C)"), 80);
    SpeedButton6 = button(entryPage, QStringLiteral("删除一行(&D)"), 157);
    SpeedButton4 = button(entryPage, QStringLiteral("审核入帐(&A)"), 234);
    BitBtn1 = button(entryPage, QStringLiteral("设置(&Z)"), 344);
    SpeedButton3 = button(entryPage, QStringLiteral("打印(&L)"), 421);
    SpeedButton5 = button(entryPage, QStringLiteral("放弃退出(&Q)"), 498);
    // The label and receipt buttons share one place; both start hidden, and FormShow hides them
    // again on every build.
    SpeedButton12 = button(entryPage, QStringLiteral("打印标签(&X)"), 606);
    SpeedButton13 = button(entryPage, QStringLiteral("录入收款单(&L)"), 606, 91);
    SpeedButton13->setCheckable(true);
    SpeedButton12->hide();
    SpeedButton13->hide();
    SpeedButton7 = button(viewPage, QStringLiteral("上一单据(&U)"), 3);
    SpeedButton8 = button(viewPage, QStringLiteral("下一单据(&D)"), 80);
    SpeedButton9 = button(viewPage, QStringLiteral("红字反冲(&F)"), 157);
    SpeedButton10 = button(viewPage, QStringLiteral("打印(&P)"), 234);
    SpeedButton11 = button(viewPage, QStringLiteral("退出(&Q)"), 311);
    // Printing, labels and derived documents come with their own windows;
    // until then their buttons are not offered.
    for (QPushButton* b : { SpeedButton3, SpeedButton10, SpeedButton12, SpeedButton13 })
        b->setEnabled(false);
    // Menus and print buttons are set up once here; ShowPrintButtons adjusts the print buttons on
    // each show.
    SetupLayoutMenu();
    SetupDerivedMenus();
    AttachPrintButtons();
    // The line button works on the grid's current line: it leaves the focus
    // where it is.
    SpeedButton6->setFocusPolicy(Qt::NoFocus);
    // The grid's context menu, with one action: delete the current line through N3Click.
    PopupMenu2 = new QMenu(this);
    N3 = PopupMenu2->addAction(QStringLiteral("删除一行"));

    // Wraps each button handler in Guarded, the same wrapper the grid and key handlers use.
    auto guarded = [](auto fn) { return [fn] { Guarded(fn); }; };
    connect(SpeedButton1, &QPushButton::clicked, this, guarded([this] { SaveDraftClick(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, guarded([this] { SaveAndContinueClick(); }));
    connect(SpeedButton4, &QPushButton::clicked, this, guarded([this] { AuditClick(); }));
    connect(SpeedButton5, &QPushButton::clicked, this, guarded([this] { DiscardClick(); }));
    connect(SpeedButton7, &QPushButton::clicked, this, guarded([this] { PreviousDocumentClick(); }));
    connect(SpeedButton8, &QPushButton::clicked, this, guarded([this] { NextDocumentClick(); }));
    connect(SpeedButton9, &QPushButton::clicked, this, guarded([this] { ReverseClick(); }));
    connect(SpeedButton11, &QPushButton::clicked, this, guarded([this] { CloseClick(); }));
    connect(SpeedButton6, &QPushButton::clicked, this, guarded([this] { SpeedButton6Click(); }));
    connect(N3, &QAction::triggered, this, guarded([this] { N3Click(); }));
    // A click on the button bar gives the focus to the frame; the control
    // the user works in stays the one before.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now != Panel1 && isAncestorOf(now))
            m_activeControl = now;
    });

    // Without a data module the data sets get no link; they are made in either case, so the
    // members are never null afterwards.
    WireClient* link = ::data ? &::data->SocketConnection1 : nullptr;
    // Set 1 reads stored or previous header rows, 2 the option groups, 3 the goods or subjects of
    // stored lines, 4 one-off lookups, 5 the stored lines and 6 stock rows.
    ClientDataSet1 = std::make_unique<ClientDataSet>(link, 1);
    ClientDataSet2 = std::make_unique<ClientDataSet>(link, 2);
    ClientDataSet3 = std::make_unique<ClientDataSet>(link, 3);
    ClientDataSet4 = std::make_unique<ClientDataSet>(link, 3);
    ClientDataSet5 = std::make_unique<ClientDataSet>(link, 5);
    ClientDataSet6 = std::make_unique<ClientDataSet>(link, 3);
}

TFwcheck::~TFwcheck()
{
    // Cleared only when it still points here, so destroying a window that is not current leaves
    // the current one in place.
    if (Fwcheck == this)
        Fwcheck = nullptr;
}

QTableWidget* TFwcheck::Grid(bool second) const
{
    // Found by object name under m_work; ClearWorkArea empties the names of old widgets, so a grid
    // waiting for deletion is never returned. Null when the kind has no second grid.
    return m_work->findChild<QTableWidget*>(second ? QStringLiteral("mystringgrid1") : QStringLiteral("mystringgrid"));
}

QLabel* TFwcheck::TotalLabel(const QString& name) const { return m_work->findChild<QLabel*>(name); }

QLineEdit* TFwcheck::NamedEdit(const QString& name) const { return m_work->findChild<QLineEdit*>(name); }

// The first run-time widget tagged with ord; a chosen field's edit is added before its button or
// picker, so the edit is the one found. Untagged widgets, such as the labels, never match.
QWidget* TFwcheck::ControlOfOrd(int ord) const
{
    for (QWidget* w : m_runtime)
        if (w && w->property(kTag).isValid() && w->property(kTag).toInt() == ord)
            return w;
    return nullptr;
}

void TFwcheck::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show builds the form; later builds go through RebuildLayout, so hiding and
    // showing again does not lay the form out twice.
    if (!m_shown) {
        m_shown = true;
        Guarded([this] { FormShow(); });
    }
}

void TFwcheck::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window, which runs closeEvent and its column-width write-back.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Enter inside a header control goes to HeaderEditKeyDown; when that reports the key handled,
    // the dialog's own Enter handling is skipped.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && HeaderEditKeyDown(focusWidget(), event->key()))
        return;
    // The End key in cashier mode jumps to payment: the focus ends on skmoney, its text selected,
    // when both money fields exist. The key still reaches QDialog afterwards.
    if (event->key() == Qt::Key_End && SupermarketMode) {
        if (QLineEdit* cj = NamedEdit(QStringLiteral("cjmoney")))
            cj->setFocus();
        if (QLineEdit* sk = NamedEdit(QStringLiteral("skmoney"))) {
            sk->selectAll();
            sk->setFocus();
        }
    }
    QDialog::keyPressEvent(event);
}

QString TFwcheck::CellInputRefusal(QTableWidget* grid, int col, const QString& text) const
{
    // Blank text is never refused, nor is anything while there is no grid or no data module.
    if (!grid || !::data || text.trimmed().isEmpty())
        return {};
    // By the caption: the first grid of a dismantling document leaves
    // columns out.
    const QTableWidgetItem* head = grid->horizontalHeaderItem(col);
    // The layout row is found by the column's caption, not by its index; a caption with no layout
    // row gives no refusal.
    const WritesetRow* r = head ? DocLines::RowOfCaption(Qgetset1, head->text()) : nullptr;
    if (!r)
        return {};
    // NumberCellRefusal judges the text against the field's catalogue entry; detailcheck is used
    // when DetailTable is empty.
    const QString table = DetailTable.isEmpty() ? QStringLiteral("detailcheck") : DetailTable;
    return DocSave::NumberCellRefusal(*r, FormMetadata::Catalogue(::data->Dbsetdata, table), text);
}

void TFwcheck::closeEvent(QCloseEvent* event)
{
    UndoAbandonedCardMoves();
    // Changed column widths go back into the layout rows.
    const bool dismantle = DocEntryName == QStringLiteral("拆装/生产单录入");
    // For a dismantling document the second grid is the one measured.
    QTableWidget* grid = Grid(dismantle);
    if (grid && ::data) {
        int sum = 0;
        for (int c = 0; c < grid->columnCount(); ++c)
            sum += grid->columnWidth(c);
        // GridWidthTotal is the sum taken at the end of FormShow, so widths are written back only
        // after the user has resized a column; e.g. widths 30, 80 and 64 dragged to 30, 100 and 64
        // change the sum from 174 to 194.
        if (sum != GridWidthTotal) {
            QSqlQuery q(::data->Dbsetdata);
            // A dismantling document writes both grids, though only the second one was measured.
            for (QTableWidget* g : dismantle ? QList<QTableWidget*> { Grid(false), Grid(true) } : QList<QTableWidget*> { grid }) {
                if (!g)
                    continue;
                // Columns 0 and 1 are the hidden key and the line number, which have no layout
                // row.
                for (int c = 2; c < g->columnCount(); ++c) {
                    const QTableWidgetItem* h = g->horizontalHeaderItem(c);
                    // The empty trailing columns of the first dismantling grid have no caption and
                    // are skipped.
                    if (!h || h->text().isEmpty())
                        continue;
                    // Matched by caption without regard to case, so two detail fields with the
                    // same caption both take this width.
                    q.prepare(QStringLiteral("update writeset set width=? where wname=? and setname='细表字段' and lower(cfname)=lower(?)"));
                    q.addBindValue(g->columnWidth(c));
                    q.addBindValue(DocEntryName);
                    q.addBindValue(h->text());
                    q.exec();
                }
            }
            // Keeps the new sum, so a second close does not write the same widths again.
            GridWidthTotal = sum;
        }
    }
    QDialog::closeEvent(event);
}

bool TFwcheck::eventFilter(QObject* watched, QEvent* event)
{
    auto* grid = qobject_cast<QTableWidget*>(watched);
    // Enter and the prescription keys on the grid itself, with no editor open, take the same path
    // as the delegate's.
    if (grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool ctrlOnly = (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
        if (enter || (ctrlOnly && (key->key() == Qt::Key_R || key->key() == Qt::Key_L))) {
            Guarded([&] { DetailGridKeyDown(grid, key->key(), key->modifiers()); });
            // Consumed, so the table view never moves the cursor on Enter by itself.
            return true;
        }
    }
    if (grid && event->type() == QEvent::FocusOut) {
        // Leaving the grid (not for its own cell editor) recomputes the line.
        QWidget* next = QApplication::focusWidget();
        // A null focus widget, as when no widget of the application has the focus, counts as
        // leaving the grid.
        if (!next || (next != grid && !grid->isAncestorOf(next)))
            Guarded([&] { DetailGridExit(grid); });
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- options

QList<QPair<QString, QString>> TFwcheck::ReadGroup(const QString& mkey)
{
    ClientDataSet2->Close();
    // The group's rows come in id order, so Find returns the first row when a name repeats.
    ClientDataSet2->Open(QStringLiteral("select * from systemset where mkey=") + SqlQuote(mkey) + QStringLiteral(" order by id"));
    QList<QPair<QString, QString>> out;
    for (int r = 0; r < ClientDataSet2->RecordCount(); ++r)
        out.append({ ClientDataSet2->Text(r, QStringLiteral("name")), ClientDataSet2->Text(r, QStringLiteral("f_value")) });
    return out;
}

namespace {

bool Find(const QList<QPair<QString, QString>>& rows, const QString& name, QString* value)
{
    // Writes the value of the first row with that name; value is left as it was when there is
    // none.
    for (const auto& r : rows)
        if (r.first == name) {
            *value = r.second;
            return true;
        }
    return false;
}

bool On(const QList<QPair<QString, QString>>& rows, const QString& name)
{
    QString v;
    // Only the exact text "true" turns an option on; a missing row or any other value reads as
    // off.
    return Find(rows, name, &v) && v == kTrue;
}

} // namespace

void TFwcheck::ReadOptions()
{
    const QString entry = DocEntryName;
    const auto other = ReadGroup(QStringLiteral("其它配置"));
    // LargeFont and NoPointsWithoutCard are left empty when off, while the flags below take
    // "false"; the code here tests them all against "true".
    LargeFont = On(other, QStringLiteral("操作界面使用大字体")) ? kTrue : QString();
    NoPointsWithoutCard = On(other, QStringLiteral("没有会员卡不积分")) ? kTrue : QString();
    PriceTracking = On(other, QStringLiteral("启用客户价格跟踪")) ? kTrue : kFalse;
    // Inverted: the option turns the automatic last purchase price off, so without it the price is
    // on.
    AutoLastPurchasePrice = On(other, QStringLiteral("录入进货单时不自动弹出商品的最近进价")) ? kFalse : kTrue;
    TwoDecimals = On(other, QStringLiteral("单据中的数值保留小数后两位")) ? kTrue : kFalse;
    RetailAgentRequired = On(other, QStringLiteral("录入零售单时必须录入经手人")) ? kTrue : kFalse;
    TransferPartiesRequired = On(other, QStringLiteral("录入调拨单时必须录入发货人和收货人")) ? kTrue : kFalse;
    // Reset on every read; a height that is present but not an integer, such as "abc", throws,
    // while an absent one leaves 0 and the grid keeps its default height.
    PurchaseGridHeight = 0;
    QString height;
    if (Find(other, QStringLiteral("进货单细表的高度"), &height)) {
        bool ok = false;
        PurchaseGridHeight = height.toInt(&ok);
        if (!ok)
            throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(height).toStdString());
    }
    // The larger font goes to the work area only; the buttons keep the dialog's font.
    if (LargeFont == kTrue) {
        QFont f = m_work->font();
        f.setPointSize(12);
        m_work->setFont(f);
    }
    const auto print = ReadGroup(QStringLiteral("单据打印配置"));
    SaveBeforePrint = On(print, QStringLiteral("打印单据时先保存单据"));
    PrintGroupByNamePrice = false;
    // Each grouping option applies to the kinds listed with it, and any match turns grouping on;
    // the purchase option also covers the variable-price transfer.
    const struct {
        const char16_t* option;
        std::initializer_list<const char16_t*> kinds;
    } grouping[] = {
        { u"批发单打印时将商品按品名和价格进行统计", { u"批发单录入" } },
        { u"进货退货单打印时将商品按品名和价格进行统计", { u"进货退货单录入" } },
        { u"销售退货单打印时将商品按品名和价格进行统计", { u"销售退货单录入" } },
        { u"调拨单打印时将商品按品名和价格进行统计", { u"同价调拨单录入", u"变价调拨单录入" } },
        { u"进货单打印时将商品按品名和价格进行统计", { u"进货单录入", u"变价调拨单录入" } },
    };
    for (const auto& g : grouping)
        if (EntryIn(entry, g.kinds) && On(print, QString::fromUtf16(g.option)))
            PrintGroupByNamePrice = true;
    // Lens power ranges are printed only for the wholesale and purchase kinds, and only with the
    // option on.
    PrintPowerRange = EntryIn(entry, { u"批发单录入", u"进货单录入" }) && On(print, QStringLiteral("商品统计打印时同时打印光度的范围")) ? kTrue : QString();
    PrintSortByFullName = entry == QStringLiteral("批发单录入") && On(print, QStringLiteral("批发单打印时按商品全名进行排序"));

    MemberDiscount = 0;
    GridRow = 1;
    GridCol = 1;
    Roles = DocLines::ColumnRoles();
    ChoosePrintType = false;
    // In view the cashier modes and the message after audit stay off.
    const bool viewing = DocAction == kView;
    if (entry == QStringLiteral("零售单录入")) {
        // OR'd with the value already held, so a flag set before the window shows, or on an
        // earlier build, stays set.
        AuditAfterPrint = AuditAfterPrint || On(print, QStringLiteral("零售单打印后审核入帐"));
        DirectPrint = DirectPrint || On(print, QStringLiteral("零售单打印时直接打印"));
        ChoosePrintType = On(print, QStringLiteral("零售单打印时可选择打印类型"));
        SmsAfterAudit = false;
        const auto sms = ReadGroup(QStringLiteral("短信配置"));
        // Reset first and read again on each build, so a retail view never sends a message after
        // audit.
        SmsAfterAudit = !viewing && On(sms, QStringLiteral("零售单审核后是否自动发送"));
        if (SmsAfterAudit)
            Find(sms, QStringLiteral("零售单审核后的发送内容"), &SmsAfterAuditText);
        // Cashier mode, once on, stays on across rebuilds of the same window.
        SupermarketMode = SupermarketMode || (!viewing && On(other, QStringLiteral("模仿超市收银")));
        // Rewrites the read-only flags of the retail layout rows before BuildDocumentForm reads
        // them.
        RetailReadonlyRewrite();
    }
    if (entry == QStringLiteral("批发单录入")) {
        AuditAfterPrint = AuditAfterPrint || On(print, QStringLiteral("批发单打印后审核入帐"));
        DirectPrint = DirectPrint || On(print, QStringLiteral("批发单打印时直接打印"));
        ChoosePrintType = On(print, QStringLiteral("零售单打印时可选择打印类型"));
        SalesSupermarketMode = SalesSupermarketMode || (!viewing && On(other, QStringLiteral("模仿超市收银")));
    }
    if (EntryIn(entry, { u"同价调拨单录入", u"变价调拨单录入" })) {
        AuditAfterPrint = AuditAfterPrint || On(print, QStringLiteral("调拨单打印后审核入帐"));
        DirectPrint = DirectPrint || On(print, QStringLiteral("调拨单打印时直接打印"));
    }
    if (entry == QStringLiteral("销售退货单录入"))
        SalesSupermarketMode = SalesSupermarketMode || (!viewing && On(other, QStringLiteral("模仿超市收银")));
    // For the lens kinds the button becomes batch selection; SpeedButton6Click decides by
    // LensBatch::IsBatchKind whether it selects or deletes a line.
    SpeedButton6->setText(EntryIn(entry,
                              { u"进货单录入", u"进货订单录入", u"销售订单录入", u"零售订单录入", u"进货退货单录入", u"零售单录入",
                                  u"批发单录入", u"同价调拨单录入", u"变价调拨单录入", u"销售退货单录入" })
            ? QStringLiteral("批量选择(&B)")
            : QStringLiteral("删除一行(&D)"));
    // Order kinds get the read-only flags of their quantity columns set for the action.
    if (EntryIn(entry, { u"进货订单录入", u"销售订单录入", u"零售订单录入" }))
        OrderReadonlyRewrite();
    ZeroPointsBelowDiscount = 0;
    const auto discount = ReadGroup(QStringLiteral("打折配置"));
    QString limit;
    // A discount limit that is empty, missing or not a number reads as 0.
    if (Find(discount, QStringLiteral("积分变为零的条件：折扣小于"), &limit) && !limit.isEmpty()) {
        double v = 0;
        ZeroPointsBelowDiscount = ReadNumber(limit, &v) ? v : 0;
    }
}

void TFwcheck::RetailReadonlyRewrite()
{
    const auto other = ReadGroup(QStringLiteral("其它配置"));
    const struct {
        const char* field;
        const char16_t* option;
    } pairs[] = { { "price", u"零售单中的价格不可以修改" }, { "jf", u"零售单中的积分不可以修改" }, { "zk", u"零售单中的折扣不可以修改" },
        { "je", u"零售单中的折扣不可以修改" } };
    // For each pair the option sets the read-only flag of that retail detail field; the change is
    // stored in the layout table, not only held in memory.
    for (const auto& p : pairs) {
        QString value;
        const bool on = Find(other, QString::fromUtf16(p.option), &value) && value == kTrue;
        QSqlQuery q(::data->Dbsetdata);
        // Only the first layout row of the field by ord is looked at; a kind without the field is
        // skipped.
        q.prepare(QStringLiteral("select rowid, readonly from writeset where wname=? and setname='细表字段' and efname=? order by ord limit 1"));
        q.addBindValue(DocEntryName);
        q.addBindValue(QLatin1String(p.field));
        if (!q.exec() || !q.next())
            continue;
        const QString ro = q.value(1).toString();
        QString next = ro;
        // Only a stored "true" or "false" is changed; any other text stays, and nothing is written
        // when the flag already agrees with the option.
        if (on && ro == kFalse)
            next = kTrue;
        else if (!on && ro == kTrue)
            next = kFalse;
        if (next != ro) {
            QSqlQuery u(::data->Dbsetdata);
            u.prepare(QStringLiteral("update writeset set readonly=? where rowid=?"));
            u.addBindValue(next);
            u.addBindValue(q.value(0));
            u.exec();
        }
    }
}

void TFwcheck::OrderReadonlyRewrite()
{
    QSqlQuery q(::data->Dbsetdata);
    // Adding or viewing an order binds "true" here, since the action is then never modify;
    // changing an order makes sfnumber editable.
    if (DocAction == kAdd || DocAction == kView) {
        q.prepare(QStringLiteral("update writeset set readonly=? where wname=? and setname='细表字段' and efname='sfnumber'"));
        q.addBindValue(DocAction == kModify ? kFalse : kTrue);
    } else {
        q.prepare(QStringLiteral("update writeset set readonly='false' where wname=? and setname='细表字段' and efname='sfnumber'"));
    }
    q.addBindValue(DocEntryName);
    q.exec();
    // The delivered total sfnumberhj is made read-only in add and modify; a view leaves the flag
    // as stored.
    if (DocAction != kView) {
        q.prepare(QStringLiteral("update writeset set readonly='true' where wname=? and setname='细表字段' and efname='sfnumberhj'"));
        q.addBindValue(DocEntryName);
        q.exec();
    }
}

// ---------------------------------------------------------------- show

void TFwcheck::FormShow()
{
    // Makes this the current window before anything that reaches Fwcheck runs.
    Fwcheck = this;
    const QString entry = DocEntryName;
    // Cost visibility is a right checked only for the purchase and purchase return kinds; every
    // other kind keeps it false.
    CanSeeCost = false;
    if (EntryIn(entry, { u"进货单录入", u"进货退货单录入" }))
        CanSeeCost = DocRight(*ClientDataSet4, QStringLiteral("查看成本及毛利权限"), false);
    // Per-line maps keyed by line number or goods id; they are refilled as stored lines load.
    RowPointRates.clear();
    RowDiscountFlags.clear();
    OrderLineBalances.clear();
    SpeedButton12->hide();
    SpeedButton13->hide();
    // Line deletion is not offered for the 加工检测单 kind.
    SpeedButton6->setEnabled(!EntryIn(entry, { u"加工检测单录入" }));
    // Options first: the layout rows and the build read what ReadOptions sets.
    ReadOptions();
    ShowPrintButtons();

    // Width: the screen less 10, at most 780.
    const QRect screen = AvailableArea(this);
    // E.g. a screen 1366 wide gives 780, one 768 wide gives 758.
    const int width = screen.width() >= 800 ? 780 : screen.width() - 10;
    resize(width, height());
    Panel1->setGeometry(0, 0, width, height());
    Notebook1->setGeometry(2, Notebook1->y(), width - 10, 30);
    ScrollBox1->setGeometry(5, 5, width - 20, ScrollBox1->height());

    // Builds the controls and sets the height; the window is centred only after, with its final
    // size.
    BuildDocumentForm();

    CentreInArea(this, AvailableArea(this));
    FinishCaption();
    // The texts of a reversed document show red, the others black. The work area
    // takes a palette of its own only when the one it inherits shows otherwise: a
    // palette set on a widget is a new palette each time, and the style keeps what
    // it drew for every palette, so a palette per window grows the client for good.
    const QColor textColor = Qmcheck.Text(QStringLiteral("ifrollback")) == kTrue ? QColor(Qt::red) : QColor(Qt::black);
    // Drops a palette set on an earlier build, so the comparison below is made with the inherited
    // one.
    if (m_work->testAttribute(Qt::WA_SetPalette))
        m_work->setPalette(QPalette());
    // A palette of its own is set only when the inherited colours differ from the wanted text
    // colour.
    if (m_work->palette().color(QPalette::WindowText) != textColor || m_work->palette().color(QPalette::Text) != textColor) {
        QPalette pal = m_work->palette();
        pal.setColor(QPalette::WindowText, textColor);
        pal.setColor(QPalette::Text, textColor);
        m_work->setPalette(pal);
    }
    // Viewing makes the run-time controls read-only and shows the view page with its navigation
    // buttons.
    if (DocAction == kView)
        MakeReadOnly();
    Notebook1->setCurrentIndex(DocAction == kView ? 1 : 0);
    // A business template is kept, never audited, continued, printed or
    // laid out anew.
    const bool businessTemplate = Qmcheck.Text(QStringLiteral("djtype")).contains(QStringLiteral("模板"));
    SpeedButton4->setEnabled(!entry.contains(QStringLiteral("订单")) && !businessTemplate);
    SpeedButton2->setEnabled(!businessTemplate);
    if (businessTemplate)
        SpeedButton3->setEnabled(false);
    BitBtn1->setEnabled(!businessTemplate);
    // The baseline closeEvent compares with: the sum of the grid's column widths as laid out.
    GridWidthTotal = 0;
    if (QTableWidget* g = Grid(entry == QStringLiteral("拆装/生产单录入")))
        for (int c = 0; c < g->columnCount(); ++c)
            GridWidthTotal += g->columnWidth(c);
}

void TFwcheck::FinishCaption()
{
    // The stored runner when there is one, otherwise the operator, followed by the entry time
    // ldsj.
    const QString runner = Qmcheck.Text(QStringLiteral("runner"));
    QString caption = windowTitle() + QStringLiteral(" 【操作员：") + (runner.isEmpty() ? Op() : runner) + QStringLiteral("   ")
        + Qmcheck.Text(QStringLiteral("ldsj")) + QStringLiteral("】");
    // The caption without tips; cashier mode replaces the tips with its own on this base.
    m_baseCaption = caption;
    const QString entry = DocEntryName;
    // The tips are for entry only; a viewed sale or purchase is marked paid instead when skje
    // equals cjmoney exactly.
    if (DocAction != kView) {
        if (EntryIn(entry, { u"进货单录入", u"进货订单录入", u"销售订单录入", u"进货退货单录入", u"批发单录入" }))
            caption += QStringLiteral("       【提示：可点击“批量选择”按纽对镜片/隐形眼镜进行批量选择。】");
        if (EntryIn(entry, { u"零售订单录入", u"零售单录入" }))
            caption += QStringLiteral(" 【提示：按Ctrl+回车键可以弹出与验光资料相对应的镜片。】");
        if (!EntryIn(entry,
                { u"进货单录入", u"进货订单录入", u"销售订单录入", u"零售订单录入", u"进货退货单录入", u"零售单录入", u"批发单录入",
                    u"加工检测单录入" }))
            caption += QStringLiteral("       【提示：在细表中的某一行上点击鼠标右键可进行删除一行的操作。】");
        if (SupermarketMode)
            caption = m_baseCaption + QStringLiteral("       【提示：您可以用扫描枪扫描出商品，然后按回车键输入收款金额。】");
    } else if (EntryIn(entry, { u"零售单录入", u"批发单录入", u"进货单录入" })
        && Qmcheck.Number(QStringLiteral("skje")) == Qmcheck.Number(QStringLiteral("cjmoney"))) {
        caption += QStringLiteral("       【款已结清】");
    }
    setWindowTitle(caption);
}

void TFwcheck::MakeReadOnly()
{
    // Locks only what m_runtime holds: edits turn read-only, combos and date pickers are disabled,
    // grids lose their edit triggers; buttons and other widgets keep their state.
    for (QWidget* w : m_runtime) {
        if (!w)
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(true);
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setEnabled(false);
        else if (auto* t = qobject_cast<QTableWidget*>(w))
            t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        else if (auto* d = qobject_cast<QDateEdit*>(w))
            d->setEnabled(false);
    }
}

void TFwcheck::ClearWorkArea()
{
    // Emptying the name takes a widget out of every name lookup at once and hiding takes it off
    // screen, while deleteLater frees it after the current event.
    for (QWidget* w : m_runtime)
        if (w) {
            w->setObjectName(QString());
            w->hide();
            w->deleteLater();
        }
    // m_bound is cleared too, so RefreshBound never writes into controls waiting for deletion.
    m_runtime.clear();
    m_bound.clear();
}

void TFwcheck::RebuildLayout()
{
    // Drops every run-time widget and runs the whole show again, options included, starting from
    // the plain title.
    ClearWorkArea();
    setWindowTitle(QStringLiteral("单据录入"));
    FormShow();
}

// ---------------------------------------------------------------- build

void TFwcheck::BuildDocumentForm()
{
    m_dealWatched = false; // the totals the build writes are the document's own
    QSqlDatabase meta = ::data->Dbsetdata;
    // 1. Options, tables, the stored document of a view, the caption.
    const auto other = ReadGroup(QStringLiteral("其它配置"));
    // Lock options read at each build, before the header pass uses them.
    DocNumberLocked = On(other, QStringLiteral("单据编号不可以修改")) ? kTrue : kFalse;
    StoreLocked = On(other, QStringLiteral("单据中的分店仓库不可以修改")) ? kTrue : kFalse;
    RetailDateLocked = On(other, QStringLiteral("当前日期及零售单的日期不可以修改")) ? kTrue : kFalse;
    // The main and detail table names come from the layout rows of the kind; empty when it names
    // none.
    MainTable = FormMetadata::WritesetTable(meta, DocEntryName, QStringLiteral("主表名"));
    DetailTable = FormMetadata::WritesetTable(meta, DocEntryName, QStringLiteral("细表名"));
    HeaderEditing = false;
    // In view the kind is known only from the stored document, so LoadStoredHeader sets
    // DocEntryName and the tables are read again for it.
    if (DocAction == kView) {
        LoadStoredHeader();
        MainTable = FormMetadata::WritesetTable(meta, DocEntryName, QStringLiteral("主表名"));
        DetailTable = FormMetadata::WritesetTable(meta, DocEntryName, QStringLiteral("细表名"));
    }
    // The kind without its 录入 ending: e.g. "零售单录入" gives "零售单". The sales order kind gets a title
    // of its own.
    const QString kind = DocEntryName.endsWith(QStringLiteral("录入")) ? DocEntryName.left(DocEntryName.size() - 2) : DocEntryName;
    setWindowTitle(DocEntryName == QStringLiteral("销售订单录入") ? QStringLiteral("批发订单") : kind);

    // 2. The visible rows of the kind.
    auto visible = [&](const QString& set) {
        // Only rows with ifw "true" take part in the header layout or the grid columns.
        QList<WritesetRow> rows;
        for (const WritesetRow& r : FormMetadata::Writeset(meta, DocEntryName, set))
            if (r.ifw == kTrue)
                rows.append(r);
        return rows;
    };
    Qgetset = visible(QStringLiteral("主表字段"));
    Qgetset1 = visible(QStringLiteral("细表字段"));

    // 3. Counters, defaults of a new document, presets, the stored document.
    const auto numbering = ReadGroup(QStringLiteral("自动编号配置"));
    // A missing counter is 0; one that is not an integer throws.
    auto counter = [&](const QString& name) -> qint64 {
        QString v;
        if (!Find(numbering, name, &v))
            return 0;
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        if (!ok)
            throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(v).toStdString());
        return n;
    };
    DocNumberCounter = counter(QStringLiteral("单据自动编号当前号码"));
    CustomerNumberCounter = counter(QStringLiteral("零售客户自动编号当前号码"));
    AutoDocNumber = false;
    AutoCustomerNumber = false;
    // Order matters: defaults for a new document, then the opener's parameters over them, then for
    // a changed document the stored header over both.
    if (DocAction == kAdd)
        ApplyDefaults();
    ApplyDocParams();
    if (DocAction == kModify)
        LoadStoredHeader();
    // When nothing has loaded a buffer, an empty one built from the main table's catalogue lets
    // the controls bind.
    if (!Qmcheck.Active() && !MainTable.isEmpty()) {
        Qmcheck.Reset(FormMetadata::Catalogue(meta, MainTable));
        HeaderEditing = true;
    }

    // 4. The discount rows.
    DiscountRows = ReadGroup(QStringLiteral("打折配置"));

    // 5.-8. Upper pass, grids, lower pass.
    m_work->resize(ScrollBox1->width() - 20, 100);
    // Top edge of the first header row, in pixels from the top of m_work.
    int top = 12;
    LayoutHeaderPass(true, top);
    top += 25;
    // A dismantling document has two grids: raw materials above, products below.
    const bool dismantle = DocEntryName == QStringLiteral("拆装/生产单录入");
    // A dismantling document names each of its two grids above it.
    auto gridCaption = [this, &top](const QString& text) {
        // Each caption sits just above where its grid goes, and top moves 3 pixels below the
        // caption's text.
        auto* l = new QLabel(text, m_work);
        l->move(30, top - 3);
        l->show();
        m_runtime << l;
        top = l->y() + l->sizeHint().height() + 3;
    };
    if (dismantle)
        gridCaption(QStringLiteral("原材料："));
    MakeGrid(top, false);
    if (dismantle) {
        gridCaption(QStringLiteral("成品："));
        MakeGrid(top, true);
    }
    // Leaves 20 pixels before the lower pass when any header field sits below the grid.
    bool anyLower = false;
    for (const WritesetRow& r : Qgetset)
        anyLower = anyLower || r.site == QStringLiteral("下");
    if (anyLower)
        top += 20;
    // The 加工检测单 kind shows no grid: it is hidden and the lower pass moves up 170 pixels into its
    // place.
    if (DocEntryName == QStringLiteral("加工检测单录入")) {
        if (QTableWidget* g = Grid())
            g->hide();
        top -= 170;
    }
    // The lower pass goes on from top, below the grids and totals.
    LayoutHeaderPass(false, top);

    // 9. Sizing and focus.
    m_work->resize(m_work->width(), top + 25);
    const QRect screen = AvailableArea(this);
    int boxHeight = top + 25;
    // The window holds 5 pixels, the box, 2 pixels, the 30-pixel button bar and 27 more; e.g. top
    // 400 gives a box of 425 and a window of 489. On a screen 450 high the window is cut to 420
    // and the box to 356, which then scrolls.
    int windowHeight = 5 + boxHeight + 2 + 30 + 27;
    if (windowHeight > screen.height() - 30) {
        windowHeight = screen.height() - 30;
        boxHeight = windowHeight - 27 - 30 - 2 - 5;
    }
    ScrollBox1->setGeometry(5, 5, ScrollBox1->width(), boxHeight);
    Notebook1->move(2, ScrollBox1->y() + boxHeight + 2);
    resize(width(), windowHeight);
    Panel1->setGeometry(0, 0, width(), windowHeight);
    // Every build starts scrolled to the top.
    ScrollBox1->verticalScrollBar()->setValue(0);

    // The focus goes to the first header field whose beg is "true", else to the control tagged 1.
    int focusOrd = 1;
    for (const WritesetRow& r : Qgetset)
        if (r.beg == kTrue) {
            focusOrd = r.ord;
            break;
        }
    if (QWidget* w = ControlOfOrd(focusOrd))
        w->setFocus();
    // A detail field with beg "true" moves the focus to the first grid, after the header focus has
    // been set.
    for (const WritesetRow& r : Qgetset1)
        if (r.beg == kTrue)
            if (QTableWidget* g = Grid())
                g->setFocus();
    // Last steps in order: a receipt line is proposed, the controls are refilled from the buffer,
    // header handlers are attached and the deal amount is settled.
    ProposeReceiptLine();
    RefreshBound();
    AttachHeaderHandlers();
    SettleDealAmount();
}

void TFwcheck::LoadStoredHeader()
{
    // The lines' ids first: a save between the reads leaves this window
    // with an older version, whose save is refused, never a newer one.
    LoadedDraft::ReadLineIds(*this, DocId);
    // The stored header by DocId; an id with no row leaves the set empty.
    ClientDataSet1->Close();
    ClientDataSet1->Open(QStringLiteral("select * from maincheck where id=") + QString::number(DocId));
    // In view the kind comes from the stored djtype: e.g. "批发单" gives "批发单录入". With no stored row
    // it becomes "录入" alone.
    if (DocAction == kView)
        DocEntryName = (ClientDataSet1->IsEmpty() ? QString() : ClientDataSet1->Text(0, QStringLiteral("djtype"))) + QStringLiteral("录入");
    // maincheck is used when the kind names no main table.
    const QString table = MainTable.isEmpty() ? FormMetadata::WritesetTable(::data->Dbsetdata, DocEntryName, QStringLiteral("主表名")) : MainTable;
    Qmcheck.Reset(FormMetadata::Catalogue(::data->Dbsetdata, table.isEmpty() ? QStringLiteral("maincheck") : table));
    HeaderEditing = true;
    // Fields are copied by name without regard to case; buffer fields with no stored column keep
    // their empty value.
    if (!ClientDataSet1->IsEmpty()) {
        const QHash<QString, QString> row = RowOf(*ClientDataSet1, 0);
        for (const QString& name : Qmcheck.Names())
            if (row.contains(name.toLower()))
                Qmcheck.SetText(name, row.value(name.toLower()));
    }
    // Taken after the header is copied in, so the baseline is the stored header.
    LoadedDraft::BaselineFromHeader(*this);
    ClientDataSet5->Close();
    // The lines in the order they were entered: their ids are given in
    // that order.
    ClientDataSet5->Open(QStringLiteral("select * from detailcheck where checkid=") + QString::number(DocId) + QStringLiteral(" order by id"));
    ClientDataSet3->Close();
    // Goods kinds read goods for the line keys, the others subjects; LoadStoredLinesAndTotals
    // looks each line's key up in this set.
    if (GoodsKind(DocEntryName))
        ClientDataSet3->Open(QStringLiteral("select * from goods where id in (select goodsid from detailcheck where checkid=") + QString::number(DocId)
            + QStringLiteral(")"));
    else
        ClientDataSet3->Open(QStringLiteral("select * from subject where id in (select subjectid from detailcheck where checkid=")
            + QString::number(DocId) + QStringLiteral(")"));
    ClientDataSet6->Close();
    // Current stock is read only when changing a document whose detail layout shows a kcsl field,
    // and only for kinds with a store: purchase kinds take the receiving store, sales kinds the
    // shipping store.
    if (DocAction == kModify) {
        bool stock = false;
        for (const WritesetRow& r : FormMetadata::Writeset(::data->Dbsetdata, DocEntryName, QStringLiteral("细表字段")))
            stock = stock || (r.ifw == kTrue && r.efname.compare(QStringLiteral("kcsl"), Qt::CaseInsensitive) == 0);
        QString store;
        if (stock && EntryIn(DocEntryName, { u"进货订单录入", u"进货单录入" }))
            store = QStringLiteral("jhstoreid");
        if (stock && EntryIn(DocEntryName, { u"销售订单录入", u"批发单录入" }))
            store = QStringLiteral("chstoreid");
        if (!store.isEmpty())
            ClientDataSet6->Open(QStringLiteral("select * from storegoods where storeid=(select ") + store + QStringLiteral(" from maincheck where id=")
                + QString::number(DocId) + QStringLiteral(") and goodsid in (select goodsid from detailcheck where checkid=")
                + QString::number(DocId) + QStringLiteral(")"));
    }
}

void TFwcheck::ApplyDefaults()
{
    QSqlDatabase meta = ::data->Dbsetdata;
    ClientDataSet4->Close();
    // The last maincheck id, kept under the 标识 key; "0" when missing, which then finds no row.
    ClientDataSet4->Open(QStringLiteral("select f_value from systemset where mkey='标识' and name='maincheck'"));
    const QString lastId = ClientDataSet4->IsEmpty() ? QStringLiteral("0") : ClientDataSet4->Text(0, QStringLiteral("f_value"));
    ClientDataSet1->Close();
    // The previous document, whose values feed the 上一次的值 defaults.
    ClientDataSet1->Open(QStringLiteral("select * from ") + MainTable + QStringLiteral(" where id=") + SqlQuote(lastId));
    const QHash<QString, QString> last = ClientDataSet1->IsEmpty() ? QHash<QString, QString>() : RowOf(*ClientDataSet1, 0);
    Qmcheck.Reset(FormMetadata::Catalogue(meta, MainTable));
    HeaderEditing = true;
    // Forgets any loaded lines, since this is a new document.
    LoadedDraft::Forget(*this);
    ClientDataSet5->Close();
    const auto numbering = ReadGroup(QStringLiteral("自动编号配置"));
    // Each visible header row with a default text; rows without one keep the empty buffer value.
    for (const WritesetRow& r : Qgetset) {
        const QString def = r.def;
        if (def.isEmpty())
            continue;
        const bool triple = IsTriple(r);
        const QStringList parts = Triple(r.efname);
        // For a chooser field the buffer holds its key, the second of Triple's parts; a typed
        // field is stored under its own name.
        const QString stored = triple ? parts.at(1) : r.efname;
        const QString f = r.efname.toLower();
        if (def == QStringLiteral("上一次的值")) {
            // Read from the previous document by the stored field; empty when there was none.
            QString value = last.value(stored.toLower());
            // The first document of an account set has no previous one: a
            // shop with one store takes that one. (After a document of
            // another kind the field stays as that document left it.)
            if (triple && last.isEmpty() && r.etname.compare(QStringLiteral("store"), Qt::CaseInsensitive) == 0) {
                // Used only when there is no previous document and the chooser is over the store
                // table: one store gives its id, several leave the field empty.
                ClientDataSet4->Close();
                ClientDataSet4->Open(QStringLiteral("select id from store"));
                if (ClientDataSet4->RecordCount() == 1)
                    value = ClientDataSet4->Text(0, QStringLiteral("id"));
            }
            Qmcheck.SetText(stored, value);
        } else if (def == QStringLiteral("当前日期") && (f == QStringLiteral("rq") || f == QStringLiteral("qjrq"))) {
            Qmcheck.SetText(r.efname, BizDate());
        } else if (def == QStringLiteral("自动编号") && f == QStringLiteral("number")) {
            QString prefix;
            Find(numbering, QStringLiteral("单据自动编号前缀"), &prefix);
            NumberPrefix = prefix;
            // The document number from the prefix and the counter read by BuildDocumentForm;
            // AutoDocNumber records that the number was generated here.
            NewDocNumber = DocLines::AutoNumberText(prefix, DocNumberCounter);
            Qmcheck.SetText(QStringLiteral("number"), NewDocNumber);
            AutoDocNumber = true;
        } else if (def == QStringLiteral("自动编号") && f == QStringLiteral("number,customerid,id")
            && EntryIn(DocEntryName, { u"零售单录入", u"零售订单录入" })) {
            QString prefix;
            Find(numbering, QStringLiteral("零售客户自动编号前缀"), &prefix);
            NumberPrefix = prefix;
            // The customer number is only kept here, for LayoutHeaderPass to show in the khnumber
            // edit; the buffer is not changed.
            NewCustomerNumber = DocLines::AutoNumberText(prefix, CustomerNumberCounter);
            AutoCustomerNumber = true;
        } else if (def == QStringLiteral("操作员")) {
            // A typed operator field gets no default; a chooser one gets the employee id for the
            // operator's name, when one is found.
            if (triple) {
                ClientDataSet4->Close();
                ClientDataSet4->Open(QStringLiteral("select * from employee where name=") + SqlQuote(Op()));
                if (!ClientDataSet4->IsEmpty())
                    Qmcheck.SetText(stored, ClientDataSet4->Text(0, QStringLiteral("id")));
            }
        } else if (triple) {
            // Any other chooser default is a shown value: the row whose first-part field equals it
            // gives the key from its third-part field. With no match the field stays empty.
            ClientDataSet4->Close();
            ClientDataSet4->Open(QStringLiteral("select * from ") + SqlIdent(r.etname) + QStringLiteral(" where ") + SqlIdent(parts.at(0))
                + QStringLiteral("=") + SqlQuote(def));
            if (!ClientDataSet4->IsEmpty())
                Qmcheck.SetText(stored, ValueText(ClientDataSet4->Value(0, parts.at(2))));
        } else {
            // A typed field takes the default text as it stands.
            Qmcheck.SetText(r.efname, def);
        }
    }
}

void TFwcheck::ApplyDocParams()
{
    // Parameters are applied once: the branches below clear them.
    if (!DocParamsGiven)
        return;
    // The value after the first '=' of the first line with that name: "customerid=12" gives "12",
    // "x=a=b" gives "a=b"; no such line gives an empty text.
    auto param = [this](const QString& name) {
        for (const QString& item : DocParams)
            if (item.section(QLatin1Char('='), 0, 0) == name)
                return item.section(QLatin1Char('='), 1);
        return QString();
    };
    // Receipt and retail kinds take a customer, an agent and a source document.
    if (EntryIn(DocEntryName, { u"收款单录入", u"零售单录入" })) {
        const QString customer = param(QStringLiteral("customerid"));
        if (!customer.isEmpty()) {
            ClientDataSet4->Close();
            // A customer id that finds no customer leaves the header's customer fields unchanged.
            ClientDataSet4->Open(QStringLiteral("select * from customer where id=") + SqlQuote(customer));
            if (!ClientDataSet4->IsEmpty()) {
                const QHash<QString, QString> c = RowOf(*ClientDataSet4, 0);
                Qmcheck.SetText(QStringLiteral("customerid"), customer);
                QStringList same;
                // Fields copied under the same name: abc72 to abc85, abc142 to abc145 and the
                // named ones, each only when the customer row has it.
                for (int n = 72; n <= 85; ++n)
                    same << QStringLiteral("abc%1").arg(n);
                for (int n = 142; n <= 145; ++n)
                    same << QStringLiteral("abc%1").arg(n);
                same << QStringLiteral("radd") << QStringLiteral("lpjgd") << QStringLiteral("rpjgd") << QStringLiteral("ztj") << QStringLiteral("yt")
                     << QStringLiteral("fcrq") << QStringLiteral("bj") << QStringLiteral("zxyd") << QStringLiteral("jc") << QStringLiteral("cc")
                     << QStringLiteral("hykh") << QStringLiteral("lxj") << QStringLiteral("rxj") << QStringLiteral("jytj") << QStringLiteral("nlsr");
                for (const QString& f : same)
                    if (c.contains(f))
                        Qmcheck.SetText(f, c.value(f));
                // Customer columns copied under other names; a column the row lacks writes an
                // empty text.
                const QList<QPair<const char*, const char*>> renamed { { "lxphone", "khdh" }, { "bp", "khsj" }, { "birthday", "khsr" },
                    { "sex", "khxb" }, { "txaddress", "khdz" }, { "class", "khlb" }, { "nl", "khnl" }, { "business", "khzy" },
                    { "whycome", "khldyy" } };
                for (const auto& p : renamed)
                    Qmcheck.SetText(QLatin1String(p.second), c.value(QLatin1String(p.first)));
                LoadedDraft::BaselineFromCustomer(*this, c);
            }
        }
        const QString agent = param(QStringLiteral("agentid"));
        if (!agent.isEmpty())
            Qmcheck.SetText(QStringLiteral("agentid"), agent);
        const QString check = param(QStringLiteral("checkid"));
        // Only a receipt takes the source document id, which is also kept in m_receiptSource.
        if (DocEntryName == QStringLiteral("收款单录入") && !check.isEmpty()) {
            Qmcheck.SetText(QStringLiteral("ysdjid"), check);
            m_receiptSource = check;
        }
        // Cleared so the next rebuild, e.g. after save and continue, does not apply them again.
        DocParams.clear();
        DocParamsGiven = false;
        DocParamsApplied = QStringLiteral("ok");
    } else if (DocEntryName == QStringLiteral("加工检测单录入") && !param(QStringLiteral("djid")).isEmpty()) {
        // The processing check copies the source sale's store, staff and prescription fields, and
        // names the frame and lens from its lines.
        const QString djid = param(QStringLiteral("djid"));
        ClientDataSet4->Close();
        ClientDataSet4->Open(QStringLiteral("select * from maincheck where id=") + SqlQuote(djid));
        if (!ClientDataSet4->IsEmpty()) {
            const QHash<QString, QString> s = RowOf(*ClientDataSet4, 0);
            for (const char* f : { "chstoreid", "jgsid", "jyyid", "abc74", "abc75", "abc76", "abc77", "abc78", "abc79", "abc82", "abc83",
                     "abc84", "abc85", "radd", "ztj", "abc142", "abc143", "abc144", "abc145", "jytj", "yt" })
                Qmcheck.SetText(QLatin1String(f), s.value(QLatin1String(f)));
            // pjdid links back to the source document; AfterAudit reads that document's audit
            // state.
            Qmcheck.SetText(QStringLiteral("pjdid"), s.value(QStringLiteral("id")));
        }
        ClientDataSet4->Close();
        ClientDataSet4->Open(QStringLiteral("select goods.pm,goods.class from detailcheck,goods where detailcheck.goodsid=goods.id and detailcheck.checkid=")
            + SqlQuote(djid) + QStringLiteral(" order by detailcheck.id"));
        // Lines come in id order, so the last frame line and the last lens line win.
        for (int r = 0; r < ClientDataSet4->RecordCount(); ++r) {
            const QString cls = ClientDataSet4->Text(r, QStringLiteral("class"));
            if (cls.startsWith(QStringLiteral("/镜架")))
                Qmcheck.SetText(QStringLiteral("jj"), ClientDataSet4->Text(r, QStringLiteral("pm")));
            if (cls.startsWith(QStringLiteral("/镜片")))
                Qmcheck.SetText(QStringLiteral("jp"), ClientDataSet4->Text(r, QStringLiteral("pm")));
        }
        DocParams.clear();
        DocParamsGiven = false;
    }
}

QString TFwcheck::LookupText(const WritesetRow& row)
{
    const QStringList parts = Triple(row.efname);
    const qint64 key = Qmcheck.Int(parts.at(1));
    // A zero key shows nothing and reads nothing.
    if (key == 0)
        return QString();
    ClientDataSet4->Close();
    // The row whose third-part field equals the key; the shown text is its first-part value.
    ClientDataSet4->Open(QStringLiteral("select * from ") + SqlIdent(row.etname) + QStringLiteral(" where ") + SqlIdent(parts.at(2))
        + QStringLiteral("=") + QString::number(key));
    if (ClientDataSet4->IsEmpty())
        return QString();
    const QString text = ValueText(ClientDataSet4->Value(0, parts.at(0)));
    // Looking up a retail customer also sets the member discount and level from the customer's
    // points jf and level hyjb; a failure throws out of the build.
    if (row.efname == QStringLiteral("name,customerid,id") && EntryIn(DocEntryName, { u"零售单录入", u"零售订单录入" })) {
        double points = 0;
        ReadNumber(ClientDataSet4->Text(0, QStringLiteral("jf")), &points);
        const QString level = ClientDataSet4->Text(0, QStringLiteral("hyjb"));
        if (!DocLines::ComputeMemberDiscount(points, level, DiscountRows, &MemberDiscount, &MemberLevel))
            throw std::runtime_error("not a valid floating point value");
    }
    return text;
}

void TFwcheck::RefreshBound() { FormBinding::ShowBuffer(m_bound, Qmcheck); }

void TFwcheck::SetHeaderText(const QString& field, const QString& text)
{
    // Writes the field and refreshes every bound control, not only the one for that field.
    Qmcheck.SetText(field, text);
    RefreshBound();
}

void TFwcheck::LayoutHeaderPass(bool upper, int& top)
{
    // left is the x at which the next caption may start; PlaceCaption moves it and top as rows
    // fill.
    int left = 7;
    const QString entry = DocEntryName;
    const bool retail = EntryIn(entry, { u"零售单录入", u"零售订单录入" });
    // Control height: 24 pixels with the large font, else 20.
    const int rowHeight = LargeFont == kTrue ? 24 : 20;
    for (const WritesetRow& r : Qgetset) {
        const bool lowerRow = r.site == QStringLiteral("下");
        // The upper pass skips rows marked 下 and the lower pass rows marked 上, so a row with any
        // other site appears in both passes.
        if (upper ? lowerRow : r.site == QStringLiteral("上"))
            continue;
        const bool chosen = r.wkind == kChoice;
        const int margin = upper ? (chosen ? 38 : 5) : (chosen ? 60 : 27);
        auto* label = new QLabel(r.cfname, m_work);
        label->adjustSize();
        m_runtime << label;
        const int labelWidth = label->fontMetrics().horizontalAdvance(r.cfname);
        const int labelLeft = FormBinding::PlaceCaption(labelWidth, r.width, margin, r.lft, r.tp, m_work->width(), top, left);
        label->move(labelLeft, top);
        label->show();
        // Controls start 3 pixels right of the caption text and 4 pixels above its top.
        const int cx = labelLeft + labelWidth + 3;
        const int cy = top - 4;
        const QString field = r.efname;
        QWidget* control = nullptr;
        const bool ro = r.readonly == kTrue;
        // Binds a line edit to its field: textEdited fires only on the user's own edits, so a
        // programmatic setText never writes back into the buffer.
        auto bindEdit = [&](QLineEdit* e) {
            e->setText(Qmcheck.Text(field));
            connect(e, &QLineEdit::textEdited, this, [this, field](const QString& t) { Qmcheck.SetText(field, t); });
            m_bound.append({ e, field });
        };
        // The button beside a chosen field, after what stands at left.
        auto chooserButton = [&] {
            // Placed at left, which the caller has set to the control's right edge; left then
            // moves past the button.
            auto* b = new QToolButton(m_work);
            b->setText(QStringLiteral("…"));
            b->setGeometry(left + 1, top - 4, 30, rowHeight);
            b->setProperty(kTag, r.ord);
            b->show();
            m_runtime << b;
            left = b->x() + b->width();
            return b;
        };
        if (r.wkind == kTyped && r.wobject == QStringLiteral("dbedit")) {
            auto* e = new QLineEdit(m_work);
            e->setGeometry(cx, cy, r.width, rowHeight);
            bindEdit(e);
            // Read-only when the layout says so, or for the upper number field while document
            // numbers are locked.
            e->setReadOnly(ro || (upper && field.compare(QStringLiteral("number"), Qt::CaseInsensitive) == 0 && DocNumberLocked == kTrue));
            // Named hykh so LineContextOf and the end of the pass can find the card number edit.
            if (retail && upper && field.compare(QStringLiteral("hykh"), Qt::CaseInsensitive) == 0) {
                e->setObjectName(QStringLiteral("hykh"));
            }
            if (!upper) {
                const QString f = field.toLower();
                // Lower money fields show two decimals when the option is on; the buffer keeps its
                // own text.
                if (TwoDecimals == kTrue && (f == QStringLiteral("cjmoney") || f == QStringLiteral("skmoney") || f == QStringLiteral("sfmoney")
                        || f == QStringLiteral("zbmoney")))
                    e->setText(TwoDecimalText(e->text()));
                // In cashier mode these fields start empty for the cashier to fill, and are named
                // so the End key and FocusPayment find them.
                if (SupermarketMode && (f == QStringLiteral("skmoney") || f == QStringLiteral("cjmoney") || f == QStringLiteral("zbmoney"))) {
                    e->setObjectName(f);
                    e->clear();
                }
            }
            control = e;
            left = e->x() + e->width() + 35;
        } else if (r.wkind == kTyped && r.wobject == QStringLiteral("dbmemo")) {
            // A memo takes its layout height and pushes top down by the part taller than 20
            // pixels: e.g. 60 high moves top by 40.
            auto* m = new QPlainTextEdit(m_work);
            m->setGeometry(cx, cy, r.width, r.height);
            m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            m->setPlainText(Qmcheck.Text(field));
            m->setReadOnly(ro);
            connect(m, &QPlainTextEdit::textChanged, this, [this, m, field] { Qmcheck.SetText(field, m->toPlainText()); });
            m_bound.append({ m, field });
            control = m;
            top += r.height - 20;
            left = m->x() + m->width() + 35;
        } else if (r.wkind == kTyped && r.wobject == QStringLiteral("dbcombobox")) {
            auto* c = new QComboBox(m_work);
            c->setGeometry(cx, cy, r.width, rowHeight);
            // The sphere and cylinder combos of the upper retail header are set up as lens power
            // combos; they are told apart by caption.
            const bool power = upper && retail
                && (r.cfname == QStringLiteral("球镜(左)") || r.cfname == QStringLiteral("球镜(右)") || r.cfname == QStringLiteral("柱镜(左)")
                    || r.cfname == QStringLiteral("柱镜(右)"));
            FormBinding::SetUpFieldCombo(c, power, r.slist, Qmcheck.Text(field), [this, field](const QString& t) { Qmcheck.SetText(field, t); });
            c->setEnabled(!ro);
            m_bound.append({ c, field });
            control = c;
            left = c->x() + c->width() + 35;
        } else if (chosen && r.wobject == QStringLiteral("dbedit")) {
            // A bound chosen field; it is finished in this branch and skips the common tail below.
            auto* e = new QLineEdit(m_work);
            e->setGeometry(cx, cy, r.width, rowHeight);
            bindEdit(e);
            e->setReadOnly(ro);
            control = e;
            left = e->x() + e->width();
            m_runtime << e;
            e->setProperty(kTag, r.ord);
            e->show();
            // A date chooser gets a small date picker beside the edit instead of a chooser button.
            if (r.xzname == QStringLiteral("日期选择")) {
                auto* picker = new QDateEdit(QDate::currentDate(), m_work);
                picker->setCalendarPopup(true);
                // The picker is reached by the mouse only: Tab and Enter walk
                // past it, so a stray key never changes the date.
                picker->setFocusPolicy(Qt::NoFocus);
                picker->setGeometry(left, top - 4, 22, rowHeight);
                picker->setProperty(kTag, r.ord);
                // The retail date stays fixed while dates are locked.
                if (upper && entry == QStringLiteral("零售单录入") && field.compare(QStringLiteral("rq"), Qt::CaseInsensitive) == 0
                    && RetailDateLocked == kTrue)
                    picker->setEnabled(false);
                // A picked date goes into both the edit and the buffer as yyyy-MM-dd; in view
                // nothing changes.
                connect(picker, &QDateEdit::dateChanged, this, [this, e, field](const QDate& d) {
                    if (DocAction == kView)
                        return;
                    const QString t = d.toString(QStringLiteral("yyyy-MM-dd"));
                    e->setText(t);
                    Qmcheck.SetText(field, t);
                });
                picker->show();
                m_runtime << picker;
                left = picker->x() + picker->width();
            } else if (upper || r.xzname.contains(QStringLiteral("类别"))) {
                // Other chosen fields get a button in the upper pass; below the grid only class
                // choosers do.
                chooserButton();
            }
            // 35 pixels between a field and the next caption.
            left += 35;
            continue;
        } else if (chosen && r.wobject == QStringLiteral("edit")) {
            // A chosen field not bound to the buffer: it shows the looked-up name while the key
            // stays in the buffer.
            auto* e = new QLineEdit(m_work);
            e->setGeometry(cx, cy, r.width, rowHeight);
            e->setProperty(kTag, r.ord);
            e->setReadOnly(ro);
            e->show();
            m_runtime << e;
            left = e->x() + e->width();
            // The lower pass always gets the button; the upper pass only when the field is not
            // read-only.
            if (!upper || !ro) {
                QToolButton* b = chooserButton();
                // While stores are locked the store choosers are disabled, edit and button both.
                if (upper && StoreLocked == kTrue && (r.efname == QStringLiteral("name,jhstoreid,id") || r.efname == QStringLiteral("name,chstoreid,id"))) {
                    b->setEnabled(false);
                    e->setEnabled(false);
                }
            }
            // The retail customer number edit is named khnumber and shows the customer number just
            // generated, if any.
            if (upper && retail && r.efname == QStringLiteral("number,customerid,id")) {
                e->setObjectName(QStringLiteral("khnumber"));
                e->clear();
                if (AutoCustomerNumber)
                    e->setText(NewCustomerNumber);
            }
            // The customer name edit, named khname, starts empty but is filled below when the
            // document has a customer.
            if (upper && retail && r.efname == QStringLiteral("name,customerid,id")) {
                e->setObjectName(QStringLiteral("khname"));
                e->clear();
            }
            // Shows the looked-up text for a stored key, e.g. a customer id shows that customer's
            // name; a zero key leaves the edit as it is.
            if (IsTriple(r) && Qmcheck.Int(Triple(r.efname).at(1)) != 0)
                e->setText(LookupText(r));
            left += 35;
            continue;
        } else {
            // Rows of any other kind or control type make no control; their caption label stays.
            continue;
        }
        // Common tail for the typed controls: tag, show and keep.
        control->setProperty(kTag, r.ord);
        control->show();
        m_runtime << control;
    }
    // The card number field starts empty in a retail window.
    if (upper && retail)
        if (QLineEdit* h = NamedEdit(QStringLiteral("hykh")))
            h->clear();
}

void TFwcheck::MakeGrid(int& top, bool second)
{
    const QString entry = DocEntryName;
    const bool dismantle = entry == QStringLiteral("拆装/生产单录入");
    const bool large = LargeFont == kTrue;
    QList<QToolButton*> rowButtons;
    // The processing check kind gets no row buttons.
    if (entry != QStringLiteral("加工检测单录入")) {
        // One button per visible row: 7 in general, 4 for each dismantling grid, 6 for retail, one
        // less with the large font.
        int count = 7;
        if (dismantle)
            count = 4;
        else if (EntryIn(entry, { u"零售单录入", u"零售订单录入" }))
            count = 6;
        if (large)
            --count;
        // The second grid's buttons are numbered from 5, which RowPickerClick takes as the second
        // grid; e.g. a dismantling document numbers 1 to 4 and 5 to 8.
        const int first = second ? 5 : 1;
        for (int i = 0; i < count; ++i) {
            auto* b = new QToolButton(m_work);
            b->setObjectName(QStringLiteral("mySpeedButton%1").arg(first + i));
            b->setText(QStringLiteral("▸"));
            // Buttons never take the focus, so a click leaves the grid's current cell where it is.
            b->setFocusPolicy(Qt::NoFocus);
            const int number = first + i;
            connect(b, &QToolButton::clicked, this, [this, number] { Guarded([&] { RowPickerClick(number); }); });
            b->show();
            m_runtime << b;
            rowButtons << b;
        }
    }
    // 36 rows to start; AddGridRow adds more as lines need them.
    auto* grid = new QTableWidget(36, 0, m_work);
    grid->setObjectName(second ? QStringLiteral("mystringgrid1") : QStringLiteral("mystringgrid"));
    // Heights: 112 per dismantling grid, 130 for retail, the purchase height option for 进货单录入 when
    // at least 166, otherwise 166.
    int height = 166;
    if (dismantle)
        height = 112;
    else if (EntryIn(entry, { u"零售单录入", u"零售订单录入" }))
        height = 130;
    else if (entry == QStringLiteral("进货单录入") && PurchaseGridHeight >= 166)
        height = PurchaseGridHeight;
    // Spans m_work less 29 on the left and 25 on the right; the second grid starts one pixel
    // further left.
    grid->setGeometry(second ? 28 : 29, top, m_work->width() - 29 - 25, height);
    grid->verticalHeader()->hide();
    // Rows of the laid-out height whatever the font's own line height, so
    // the rows the row buttons stand beside are all in view.
    grid->verticalHeader()->setMinimumSectionSize(large ? 22 : 17);
    grid->verticalHeader()->setDefaultSectionSize(large ? 22 : 17);
    grid->horizontalHeader()->setFixedHeight(large ? 22 : 18);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setEditTriggers(kEditing);
    // The delegate catches Enter in the cell editor; the dialog's filter catches the grid's own
    // keys and its focus loss.
    grid->setItemDelegate(new GridDelegate(this, grid));
    grid->installEventFilter(this);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu only deletes, so it is not offered in view; the grid takes the focus first, which
    // N3Click uses to find the grid.
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& pos) {
        if (DocAction == kView)
            return;
        grid->setFocus();
        PopupMenu2->popup(grid->viewport()->mapToGlobal(pos));
    });

    // Columns: key, line number, then the detail fields by ord.
    QList<WritesetRow> cols;
    // The first dismantling grid leaves out price and je; every other grid takes each visible
    // detail field.
    for (const WritesetRow& r : Qgetset1)
        if (second || !dismantle || (r.efname.compare(QStringLiteral("price"), Qt::CaseInsensitive) != 0 && r.efname.compare(QStringLiteral("je"), Qt::CaseInsensitive) != 0))
            cols.append(r);
    // Counted from all the detail rows, not cols, so both dismantling grids have the same number
    // of columns.
    grid->setColumnCount(int(Qgetset1.size()) + 2);
    // The dismantling grid without price and amount ends with empty columns.
    QStringList headers { QString(), QString() };
    for (const WritesetRow& r : cols)
        headers << r.cfname;
    while (headers.size() < int(Qgetset1.size()) + 2)
        headers << QString();
    grid->setHorizontalHeaderLabels(headers);
    // Column 0 holds the line's key and is never shown.
    grid->setColumnHidden(0, true);
    grid->setColumnWidth(1, second ? 25 : 30);
    int c = 2;
    for (const WritesetRow& r : cols) {
        grid->setColumnWidth(c, r.width > 0 ? r.width : 64);
        // Records which column plays each role, such as quantity, price or amount; the line code
        // reads these through Roles.
        DocLines::AssignRole(Roles, r.cfname, c, second);
        ++c;
    }
    if (large) {
        QFont f = grid->font();
        f.setPointSize(12);
        grid->setFont(f);
    }
    // Line numbers in column 1, shown but neither editable nor selectable.
    for (int row = 1; row <= grid->rowCount(); ++row) {
        auto* it = new QTableWidgetItem(QString::number(row));
        it->setFlags(Qt::ItemIsEnabled);
        grid->setItem(row - 1, 1, it);
    }
    grid->show();
    m_runtime << grid;
    // top ends at the grid's bottom edge, for the totals and the next pass.
    top = grid->y() + grid->height();
    // Each row button stands beside its row as the grid draws it, whatever
    // height the font gives the rows.
    auto placeRowButtons = [grid, rowButtons] {
        // Rows begin below the frame and the header; each button takes one row height less a
        // pixel.
        const int rowsTop = grid->y() + grid->frameWidth() + grid->horizontalHeader()->height();
        for (int i = 0; i < rowButtons.size(); ++i)
            rowButtons[i]->setGeometry(5, rowsTop + i * grid->rowHeight(0), 23, grid->rowHeight(0) - 1);
    };
    placeRowButtons();
    // Placed again whenever a row is resized, e.g. after a font change.
    connect(grid->verticalHeader(), &QHeaderView::sectionResized, this, placeRowButtons);

    // Totals.
    if (entry != QStringLiteral("加工检测单录入")) {
        // Vouchers show debit and credit totals, named jfhj and dfhj; other kinds quantity and
        // amount, with a 1 added to the names in the second grid.
        const bool voucher = entry.contains(QStringLiteral("会计凭证"));
        const int right = grid->x() + grid->width();
        auto* cap1 = new QLabel(voucher ? QStringLiteral("借方合计：") : QStringLiteral("合计数量："), m_work);
        cap1->adjustSize();
        cap1->move(right - 320, top + 6);
        auto* val1 = new QLabel(m_work);
        val1->setObjectName(second ? QStringLiteral("hjnumber1") : (voucher ? QStringLiteral("jfhj") : QStringLiteral("hjnumber")));
        val1->setGeometry(cap1->x() + cap1->width() + 2, top + 6, 98, cap1->height());
        auto* cap2 = new QLabel(voucher ? QStringLiteral("贷方合计：") : QStringLiteral("合计金额："), m_work);
        cap2->adjustSize();
        cap2->move(val1->x() + val1->width(), top + 6);
        auto* val2 = new QLabel(m_work);
        val2->setObjectName(second ? QStringLiteral("hjmoney1") : (voucher ? QStringLiteral("dfhj") : QStringLiteral("hjmoney")));
        val2->setGeometry(cap2->x() + cap2->width() + 2, top + 6, 110, cap2->height());
        for (QLabel* l : { cap1, val1, cap2, val2 }) {
            l->show();
            m_runtime << l;
        }
        // top moves below the totals row.
        top += cap1->height();
    }

    // Moving to another cell recomputes the line left: RecalcDetailRow gets GridRow and GridCol,
    // the cell before, and then records the new one.
    connect(grid, &QTableWidget::currentCellChanged, this, [this, grid](int row, int col, int, int) {
        if (row >= 0 && col >= 0)
            Guarded([&] { RecalcDetailRow(grid, col, row + 1); });
    });
    // Lines and totals for this grid; each grid is loaded in its own MakeGrid call.
    LoadStoredLinesAndTotals(grid, second);
}

void TFwcheck::LoadStoredLinesAndTotals(QTableWidget* grid, bool second)
{
    const QString entry = DocEntryName;
    const bool dismantle = entry == QStringLiteral("拆装/生产单录入");
    TableGrid cells(grid);
    double qtyTotal = 0, amountTotal = 0, debitTotal = 0, creditTotal = 0;
    int row = 0;
    // Only a stored document has lines to show; a new one just gets zero totals.
    if (ClientDataSet5->Active() && DocAction != kAdd) {
        const bool purchase = PurchaseKind(entry);
        const bool points = EntryIn(entry, { u"零售单录入", u"批发单录入", u"零售订单录入" });
        const bool stockKinds = EntryIn(entry, { u"进货订单录入", u"销售订单录入", u"批发单录入", u"进货单录入" });
        for (int line = 0; line < ClientDataSet5->RecordCount(); ++line) {
            const QHash<QString, QString> stored = RowOf(*ClientDataSet5, line);
            const QString sptype = stored.value(QStringLiteral("sptype"));
            // The first dismantling grid takes every line but products, the second every line but
            // raw materials.
            if (dismantle && (second ? sptype == QStringLiteral("原材料") : sptype == QStringLiteral("成品")))
                continue;
            ++row;
            // A document with more lines than the grid has rows grows the grid.
            while (grid->rowCount() < row)
                AddGridRow(grid);
            int c = 2;
            for (const WritesetRow& r : Qgetset1) {
                const QString f = r.efname.toLower();
                // The first dismantling grid has no price or je column, so these fields take no
                // column there.
                if (!second && dismantle && (f == QStringLiteral("price") || f == QStringLiteral("je")))
                    continue;
                QString text;
                // A purchase line's price and amount show only with the cost right or the
                // automatic last price on; otherwise the cell is written empty, and the column
                // still counts.
                if (!second && purchase && (f == QStringLiteral("price") || f == QStringLiteral("je"))) {
                    if (CanSeeCost || AutoLastPurchasePrice == kTrue) {
                        // A stored price is the price, 0 included: the last purchase price
                        // is offered when a line is keyed, never put in place of a stored one.
                        text = stored.value(f);
                        if (entry == QStringLiteral("进货退货单录入") && f == QStringLiteral("je"))
                            text = DocSave::ShownStoredValue(entry, f, text);
                    }
                    cells.SetCell(c, row, text);
                    if (f == QStringLiteral("je") && !text.isEmpty())
                        amountTotal += TextNumber(text);
                    ++c;
                    continue;
                }
                // A chooser column shows the first-part value of the goods or subject found by the
                // line's key, and the key goes to column 0; a key not found shows nothing.
                if (r.wkind == kChoice) {
                    const QStringList parts = Triple(r.efname);
                    const QString key = stored.value(parts.value(1).toLower());
                    const int g = ClientDataSet3->Locate(QStringLiteral("id"), key);
                    text = g >= 0 ? ValueText(ClientDataSet3->Value(g, parts.value(0))) : QString();
                    cells.SetCell(0, row, key);
                    // Point rate and discount flag per line, keyed by the line number as text, for
                    // the retail and wholesale line code.
                    if (!second && points && g >= 0) {
                        RowPointRates.insert(QString::number(row), ValueText(ClientDataSet3->Value(g, QStringLiteral("jfl"))));
                        RowDiscountFlags.insert(QString::number(row), ClientDataSet3->Text(g, QStringLiteral("ifdz")));
                    }
                } else if (r.wkind == kTyped) {
                    // ShownStoredValue turns the stored value into the shown one for the kind and
                    // field.
                    text = DocSave::ShownStoredValue(entry, f, stored.value(f));
                }
                // With two decimals on, quantity, price and amount are shown with two.
                if (TwoDecimals == kTrue && (f == QStringLiteral("number") || f == QStringLiteral("price") || f == QStringLiteral("je")))
                    text = TwoDecimalText(text);
                cells.SetCell(c, row, text);
                // Totals add the shown texts, so with two decimals on they add the two-decimal
                // values.
                if (!text.isEmpty()) {
                    if (c == Roles.QtyCol)
                        qtyTotal += TextNumber(text);
                    if (c == Roles.AmountCol)
                        amountTotal += TextNumber(text);
                    if (c == Roles.DebitCol)
                        debitTotal += TextNumber(text);
                    if (c == Roles.CreditCol)
                        creditTotal += TextNumber(text);
                }
                // The stock column shows the current stock of the goods in the store, not the
                // stored value; within 0.00001 of zero it shows "0", e.g. 0.000001 shows "0".
                if (!second && stockKinds && r.cfname == QStringLiteral("库存数量") && ClientDataSet6->RecordCount() > 0) {
                    const int s = ClientDataSet6->Locate(QStringLiteral("goodsid"), stored.value(QStringLiteral("goodsid")));
                    if (s >= 0) {
                        const double k = TextNumber(ValueText(ClientDataSet6->Value(s, QStringLiteral("kcnumber"))));
                        cells.SetCell(c, row, (k > -0.00001 && k < 0.00001) ? QStringLiteral("0") : NumText(k));
                    }
                }
                ++c;
            }
            cells.SetCell(1, row, QString::number(row));
            // What was delivered of each goods, over all its lines.
            if (entry.contains(QStringLiteral("订单"))) {
                // Delivered quantities summed per goods over all lines: two lines of one goods
                // with 3 and 2 delivered give "5".
                const QString goods = stored.value(QStringLiteral("goodsid"));
                OrderLineBalances.insert(goods,
                    NumText(TextNumber(OrderLineBalances.value(goods)) + TextNumber(stored.value(QStringLiteral("sfnumberhj")))));
            }
        }
    }
    // Quantity and amount totals take two decimals when the option is on; the debit and credit
    // totals never do.
    auto shown = [this](double v) {
        const QString t = NumText(v);
        return TwoDecimals == kTrue ? TwoDecimalText(t) : t;
    };
    if (QLabel* l = TotalLabel(second ? QStringLiteral("hjnumber1") : QStringLiteral("hjnumber")))
        l->setText(shown(qtyTotal));
    if (QLabel* l = TotalLabel(second ? QStringLiteral("hjmoney1") : QStringLiteral("hjmoney")))
        l->setText(shown(amountTotal));
    // Debit and credit totals belong to the first grid only.
    if (!second) {
        if (QLabel* l = TotalLabel(QStringLiteral("jfhj")))
            l->setText(NumText(debitTotal));
        if (QLabel* l = TotalLabel(QStringLiteral("dfhj")))
            l->setText(NumText(creditTotal));
    }
}

// ---------------------------------------------------------------- lines

QString TFwcheck::CellText(QTableWidget* grid, int col, int row) const { return TableGrid(grid).Cell(col, row); }

void TFwcheck::SetCellText(QTableWidget* grid, int col, int row, const QString& text) { TableGrid(grid).SetCell(col, row, text); }

// The last line is the row count, since lines are numbered from 1.
int TFwcheck::LastRow(QTableWidget* grid) const { return grid->rowCount(); }

void TFwcheck::AddGridRow(QTableWidget* grid)
{
    // Adds one row and numbers it: with 36 rows the new one shows 37.
    const int row = grid->rowCount();
    grid->setRowCount(row + 1);
    auto* it = new QTableWidgetItem(QString::number(row + 1));
    it->setFlags(Qt::ItemIsEnabled);
    grid->setItem(row, 1, it);
}

DocLines::LineContext TFwcheck::LineContextOf(QTableWidget* grid) const
{
    DocLines::LineContext ctx;
    ctx.entryName = DocEntryName;
    ctx.action = DocAction;
    ctx.roles = Roles;
    ctx.detailRows = Qgetset1;
    ctx.twoDecimals = TwoDecimals == kTrue;
    ctx.noPointsWithoutCard = NoPointsWithoutCard == kTrue;
    ctx.zeroPointsBelowDiscount = ZeroPointsBelowDiscount;
    ctx.memberDiscount = MemberDiscount;
    ctx.rowPointRates = RowPointRates;
    ctx.rowDiscountFlags = RowDiscountFlags;
    // The card number comes from the hykh edit when it exists, else from the buffer.
    const QLineEdit* card = NamedEdit(QStringLiteral("hykh"));
    ctx.headerHykh = card ? card->text() : Qmcheck.Text(QStringLiteral("hykh"));
    ctx.headerJsrid = Qmcheck.Int(QStringLiteral("jsrid"));
    // The second grid is told apart by its object name.
    ctx.secondGrid = grid->objectName() == QStringLiteral("mystringgrid1");
    return ctx;
}

void TFwcheck::WriteTotals(QTableWidget* grid, const DocLines::LineOutcome& out)
{
    const bool second = grid->objectName() == QStringLiteral("mystringgrid1");
    if (QLabel* l = TotalLabel(second ? QStringLiteral("hjmoney1") : QStringLiteral("hjmoney")))
        l->setText(out.amountTotal);
    // Only the first grid's amount total is the deal total.
    if (!second)
        DealTotalChanged(out.amountTotal);
    // The customer display gets two fixed byte sequences, the second followed by the total as
    // Latin-1 text and a carriage return.
    if (out.sendDisplay) {
        CustomerDisplay(QByteArray("\x1b\x73\x32", 3));
        CustomerDisplay(QByteArray("\x1b\x51\x41", 3) + out.displayTotal.toLatin1() + QByteArray("\r"));
    }
    if (QLabel* l = TotalLabel(second ? QStringLiteral("hjnumber1") : QStringLiteral("hjnumber")))
        l->setText(out.qtyTotal);
    if (out.debitCreditShown) {
        if (QLabel* l = TotalLabel(QStringLiteral("jfhj")))
            l->setText(out.debitTotal);
        if (QLabel* l = TotalLabel(QStringLiteral("dfhj")))
            l->setText(out.creditTotal);
    }
}

void TFwcheck::CustomerDisplay(const QByteArray& bytes) { Devices::SendToDisplay(bytes); }

void TFwcheck::RecalcDetailRow(QTableWidget* grid, int aCol, int aRow)
{
    // A recalculation asked for while one is running returns at once.
    if (m_inRecalc)
        return;
    m_inRecalc = true;
    TableGrid cells(grid);
    // The line code gets the cell left (GridRow, GridCol) and the new column, and returns the
    // totals and whether the line may be edited.
    const DocLines::LineOutcome out = DocLines::RecalcDetailRow(cells, LineContextOf(grid), GridRow, GridCol, aCol);
    WriteTotals(grid, out);
    // A line the code marks not editable loses the edit triggers until the cursor moves to one
    // that is.
    grid->setEditTriggers(out.editable ? kEditing : QAbstractItemView::NoEditTriggers);
    // Recorded after the recalculation, so the next call treats this cell as the one left.
    GridCol = aCol;
    GridRow = aRow;
    m_inRecalc = false;
}

// Recalculates the cell last recorded, since leaving the grid moves no cursor.
void TFwcheck::DetailGridExit(QTableWidget* grid) { RecalcDetailRow(grid, GridCol, GridRow); }

void TFwcheck::MoveGridCursor(QTableWidget* grid, int col, int row)
{
    // Moving below the last row adds rows first.
    while (grid->rowCount() < row)
        AddGridRow(grid);
    // No call when the cursor is already there, so no cell change is signalled and no line is
    // recalculated.
    if (grid->currentRow() == row - 1 && grid->currentColumn() == col)
        return;
    // Grid rows count from 0, lines from 1.
    grid->setCurrentCell(row - 1, col);
}

void TFwcheck::DetailGridKeyDown(QTableWidget* grid, int key, Qt::KeyboardModifiers modifiers)
{
    const int col = grid->currentColumn();
    const int row = grid->currentRow() + 1;
    // With no current cell there is nothing to do.
    if (col < 0 || row < 1)
        return;
    const bool ctrl = (modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
    // Ctrl+R or Ctrl+L append the right or left eye's sphere and cylinder from the header, abc75
    // and abc77 or abc74 and abc76, to the cell; this runs in view too.
    if (ctrl && (key == Qt::Key_R || key == Qt::Key_L)) {
        const bool right = key == Qt::Key_R;
        QString sphere = Qmcheck.Text(right ? QStringLiteral("abc75") : QStringLiteral("abc74"));
        QString cylinder = Qmcheck.Text(right ? QStringLiteral("abc77") : QStringLiteral("abc76"));
        // Nothing is appended when both values are empty.
        if (sphere.isEmpty() && cylinder.isEmpty())
            return;
        // A missing cylinder takes the sphere's sign: sphere "-2.00" gives "-0.00", so the cell
        // gains "：-2.00/-0.00"; a sphere with no sign leaves the cylinder empty.
        if (cylinder.isEmpty())
            cylinder = sphere.contains(QLatin1Char('+')) ? QStringLiteral("+0.00") : (sphere.contains(QLatin1Char('-')) ? QStringLiteral("-0.00") : cylinder);
        SetCellText(grid, col, row, CellText(grid, col, row) + QStringLiteral("：") + sphere + QStringLiteral("/") + cylinder);
        return;
    }
    // Beyond the prescription keys only Enter does anything.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // A viewed document ignores Enter in the grid.
    if (DocAction == kView)
        return;
    // Columns with no layout row, such as the key and the line number, do nothing.
    const WritesetRow* r = DocLines::RowOfColumn(Qgetset1, col);
    if (!r)
        return;
    const QString type = DocLines::DocTypeOf(DocEntryName);
    // Enter on an empty price of a sales line that already has its goods opens the price chooser
    // for those goods; the picked price fills the cell before the walk on.
    if (r->efname.compare(QStringLiteral("price"), Qt::CaseInsensitive) == 0
        && DocLines::DocTypeIn(DocEntryName, { u"零售单", u"批发单", u"零售订单", u"销售订单", u"借转销售单", u"销售退货单" }) && !CellText(grid, 0, row).isEmpty()
        && CellText(grid, col, row).isEmpty()) {
        PickRequest req;
        req.mode = QStringLiteral("价格选择");
        req.goodsId = CellText(grid, 0, row);
        const PickResult res = Pick(req);
        if (res.picked)
            SetCellText(grid, col, row, res.pickedPrice);
    }
    // In a typed cell ReturnFromPrice may handle the key itself; otherwise the cursor walks on.
    if (r->wkind == kTyped) {
        if (!ReturnFromPrice(grid, col, row))
            WalkTypedCell(grid, col, row);
    } else if (r->wkind == kChoice) {
        // A chooser cell looks its text up, or opens the picker.
        LookupChoice(grid, *r, col, row, ctrl);
    }
}

void TFwcheck::WalkTypedCell(QTableWidget* grid, int col, int row)
{
    int c = col, r = row;
    const int last = grid->columnCount() - 1;
    // At most 1000 steps, so a grid of read-only columns ends the walk instead of looping.
    for (int guard = 0; guard < 1000; ++guard) {
        if (c >= last) {
            if (r >= grid->rowCount())
                AddGridRow(grid);
            ++r;
            c = 2;
            // A line reached by wrapping gets its number.
            SetCellText(grid, 1, r, QString::number(r));
        } else {
            ++c;
        }
        const WritesetRow* next = DocLines::RowOfColumn(Qgetset1, c);
        // A purchase line's 零售价 changes the goods' retail price: Return passes it
        // by, so keys meant for the next line never land in it.
        if (next && c == Roles.RetailPriceCol && DocLines::DocTypeIn(DocEntryName, { u"进货单" }))
            continue;
        // Stops on the first column that is not read-only, or that has no layout row.
        if (!next || next->readonly != kTrue)
            break;
    }
    MoveGridCursor(grid, c, r);
}

void TFwcheck::FocusPayment()
{
    // Same as the End key: the focus ends on skmoney with its text selected when both fields
    // exist.
    if (QLineEdit* cj = NamedEdit(QStringLiteral("cjmoney")))
        cj->setFocus();
    if (QLineEdit* sk = NamedEdit(QStringLiteral("skmoney"))) {
        sk->selectAll();
        sk->setFocus();
    }
}

void TFwcheck::LookupChoice(QTableWidget* grid, const WritesetRow& row, int col, int lineRow, bool ctrl)
{
    const QStringList parts = Triple(row.efname);
    const QString shown = parts.value(0);
    const QString text = CellText(grid, col, lineRow);
    const bool subjects = row.xzname == QStringLiteral("科目选择");
    // A typed text is first tried as an exact match on the shown field.
    if (!text.isEmpty() && !row.etname.isEmpty()) {
        // Subject lookups leave out the goods value and counterpart subjects.
        const QString bookable = subjects ? QStringLiteral(" and ") + NotNamedCondition(GoodsValueSubjects() + CounterpartSubjects()) : QString();
        ClientDataSet4->Close();
        ClientDataSet4->Open(QStringLiteral("select * from ") + SqlIdent(row.etname) + QStringLiteral(" where ") + SqlIdent(shown)
            + QStringLiteral("=") + SqlQuote(text) + bookable);
        // A subject is also found by its name where its number is asked
        // (现金 for 1001), among those the column offers.
        if (subjects && ClientDataSet4->RecordCount() != 1 && shown.compare(QStringLiteral("name"), Qt::CaseInsensitive) != 0) {
            ClientDataSet4->Close();
            ClientDataSet4->Open(QStringLiteral("select * from ") + SqlIdent(row.etname) + QStringLiteral(" where name=") + SqlQuote(text) + bookable
                + (row.xzparam.isEmpty() ? QString() : QStringLiteral(" and ") + row.xzparam));
        }
        // Exactly one match fills the line at once; none or several go to the picker below, with
        // the text as filter.
        if (ClientDataSet4->RecordCount() == 1) {
            const QHash<QString, QString> record = RowOf(*ClientDataSet4, 0);
            // Path 0: a typed lookup.
            FillGoodsLine(grid, record, lineRow, 0);
            MoveGridCursor(grid, FirstEntryColumn(grid), lineRow);
            // In the cashier modes, or in a retail goods number column, a goods already on another
            // line adds to that line instead.
            const bool merge = SupermarketMode || SalesSupermarketMode
                || (DocEntryName == QStringLiteral("零售单录入") && row.efname == QStringLiteral("number,goodsid,id"));
            if (merge)
                ScanningMerge(grid, record.value(QStringLiteral("id")), lineRow);
            return;
        }
    }
    // Cashier mode: Enter on an empty chooser cell of an empty line other than the first goes to
    // payment.
    if (SupermarketMode && text.isEmpty() && CellText(grid, 0, lineRow).isEmpty() && !ctrl && lineRow != 1) {
        FocusPayment();
        return;
    }
    PickRequest req;
    if (!row.xzparam.isEmpty())
        req.extraCondition = row.xzparam;
    // A typed text filters the picker with a like match, e.g. "abc" gives the shown field like
    // '%abc%'; the spelling column uses SpellingLike. Either replaces the layout's own condition.
    if (!text.isEmpty()) {
        if (row.efname == QStringLiteral("spelling,goodsid,id")) {
            req.extraCondition = DocHeader::SpellingLike(text);
        } else {
            req.extraCondition = SqlIdent(shown) + QStringLiteral(" like ") + SqlQuote(QStringLiteral("%") + text + QStringLiteral("%"));
        }
    }
    // Ctrl in retail limits the picker to lenses matching the prescription.
    if (ctrl && DocLines::DocTypeIn(DocEntryName, { u"零售单", u"零售订单" }))
        req.extraCondition = WithPrescriptionLenses(req.extraCondition);
    req.mode = row.xzname;
    if (subjects)
        req.chooseParam = kBookableSubjects;
    // The shipping store, or for purchase kinds the receiving store, tells the picker where stock
    // is read.
    if (!Qmcheck.Text(QStringLiteral("chstoreid")).isEmpty())
        req.stockStoreId = Qmcheck.Text(QStringLiteral("chstoreid"));
    if (DocLines::DocTypeIn(DocEntryName, { u"进货单", u"进货订单" })) {
        req.stockStoreId = Qmcheck.Text(QStringLiteral("jhstoreid"));
        req.chooseParam = QStringLiteral("进货");
    }
    const PickResult res = Pick(req);
    // Cancelled: with Ctrl the cell is also emptied.
    if (!res.picked) {
        if (ctrl)
            SetCellText(grid, col, lineRow, QString());
        return;
    }
    // Each picked record fills its own line from the current one down; path 2 for a whole result,
    // 1 for ticked picks.
    int r = lineRow;
    for (const QHash<QString, QString>& record : res.rows) {
        FillGoodsLine(grid, record, r, res.wholeSet ? 2 : 1);
        if (r >= grid->rowCount())
            AddGridRow(grid);
        MoveGridCursor(grid, grid->currentColumn(), r + 1);
        ++r;
    }
    // The clerk goes on where she types next: the quantity of a sale.
    MoveGridCursor(grid, FirstEntryColumn(grid), lineRow);
    // A condition changed in the picker is remembered for this field's next pick.
    if (!res.extraCondition.isEmpty())
        RememberPickerNode(QStringLiteral("细表字段"), row.ord, res.extraCondition);
}

int TFwcheck::FirstEntryColumn(QTableWidget* grid) const
{
    // The first editable, visible column after the last chooser column: e.g. choosers at 2 and 3
    // and a read-only column 4 give 5.
    int lastChoice = 1;
    for (int c = 2; c < grid->columnCount(); ++c)
        if (const WritesetRow* w = DocLines::RowOfColumn(Qgetset1, c); w && w->wkind == kChoice)
            lastChoice = c;
    for (int c = lastChoice + 1; c < grid->columnCount(); ++c)
        if (const WritesetRow* w = DocLines::RowOfColumn(Qgetset1, c); w && w->readonly != kTrue && !grid->isColumnHidden(c))
            return c;
    // With no such column the current column is kept, but never less than 2.
    return std::max(2, grid->currentColumn());
}

void TFwcheck::FillGoodsLine(QTableWidget* grid, const QHash<QString, QString>& g, int row, int path)
{
    const QString type = DocLines::DocTypeOf(DocEntryName);
    const QString goods = g.value(QStringLiteral("id"));
    // The maps are keyed by the line's number text, or by the row when that cell is empty.
    const QString lineNo = CellText(grid, 1, row).isEmpty() ? QString::number(row) : CellText(grid, 1, row);
    // path 0 is a typed lookup, 1 a ticked pick and 2 a whole result.
    const bool typed = path == 0;
    // Stock of the goods in the store whose id is in the header field storeField; empty when there
    // is no stock row. ClientDataSet6 keeps the row read, which callers test.
    auto stock = [this, &goods](const QString& storeField, QString* kcmoney = nullptr) -> QString {
        ClientDataSet6->Close();
        ClientDataSet6->Open(QStringLiteral("select * from storegoods where goodsid=") + SqlQuote(goods) + QStringLiteral(" and storeid=")
            + QString::number(Qmcheck.Int(storeField)));
        if (ClientDataSet6->IsEmpty())
            return QString();
        if (kcmoney)
            *kcmoney = ValueText(ClientDataSet6->Value(0, QStringLiteral("kcmoney")));
        return ValueText(ClientDataSet6->Value(0, QStringLiteral("kcnumber")));
    };
    // A goods price of exactly "0" does not overwrite the cell; a text such as "0.00" would.
    auto unlessZero = [](const QString& v) { return v != QStringLiteral("0"); };
    // F1
    if (DocLines::DocTypeIn(DocEntryName, { u"零售单", u"批发单", u"零售订单" })) {
        // Point rate and discount flag for the retail and wholesale line code.
        RowPointRates.insert(lineNo, g.value(QStringLiteral("jfl")));
        RowDiscountFlags.insert(lineNo, g.value(QStringLiteral("ifdz")));
    }
    // F2
    if (type == QStringLiteral("商品调价单") && Roles.QtyCol > 0) {
        // A price change document shows the stock in its quantity column, only when a stock row
        // exists.
        const QString k = stock(QStringLiteral("jhstoreid"));
        if (!ClientDataSet6->IsEmpty())
            SetCellText(grid, Roles.QtyCol, row, k);
    }
    // F3
    if (Roles.BatchCol > 0)
        SetCellText(grid, Roles.BatchCol, row, g.value(QStringLiteral("spph")));
    if (Roles.ExpiryCol > 0)
        SetCellText(grid, Roles.ExpiryCol, row, g.value(QStringLiteral("spxq")));
    // F4
    if (Roles.StockCol > 0) {
        // Purchase kinds read stock in the receiving store, sales kinds in the shipping store, and
        // a purchase return only on a typed lookup.
        if (DocLines::DocTypeIn(DocEntryName, { u"进货单", u"进货订单" }))
            SetCellText(grid, Roles.StockCol, row, stock(QStringLiteral("jhstoreid")));
        else if (DocLines::DocTypeIn(DocEntryName, { u"批发单", u"销售订单" }) || (type == QStringLiteral("进货退货单") && typed))
            SetCellText(grid, Roles.StockCol, row, stock(QStringLiteral("chstoreid")));
    }
    // F5
    if (Roles.RetailPriceCol > 0 && DocLines::DocTypeIn(DocEntryName, { u"进货单", u"同价调拨单" }))
        SetCellText(grid, Roles.RetailPriceCol, row, g.value(QStringLiteral("lsprice")));
    // F6
    if (Roles.DiscountCol > 0 && DocLines::DocTypeIn(DocEntryName, { u"零售单", u"批发单", u"零售订单" })) {
        // The goods' discount lszk, then the member level's own one, lszk1 to lszk7, each only
        // when above 0; the level's discount wins.
        if (TextNumber(g.value(QStringLiteral("lszk"))) > 0)
            SetCellText(grid, Roles.DiscountCol, row, g.value(QStringLiteral("lszk")));
        static const QStringList levels { QStringLiteral("一级会员"), QStringLiteral("二级会员"), QStringLiteral("三级会员"),
            QStringLiteral("四级会员"), QStringLiteral("五级会员"), QStringLiteral("六级会员"), QStringLiteral("七级会员") };
        // MemberLevel is the one LookupText set for the retail customer; -1 when none of the seven
        // levels.
        const int level = int(levels.indexOf(MemberLevel));
        if (level >= 0) {
            const QString z = g.value(QStringLiteral("lszk%1").arg(level + 1));
            if (TextNumber(z) > 0)
                SetCellText(grid, Roles.DiscountCol, row, z);
        }
    }
    // F7: price rules
    if (Roles.PriceCol > 0) {
        // Price rules in order, each later one overwriting the cell, so the last that applies
        // decides.
        const int p = Roles.PriceCol;
        const QString jh = g.value(QStringLiteral("jhprice"));
        // Purchase kinds take the last purchase price with the automatic option on or the cost
        // right.
        if (PurchaseKind(DocEntryName) && unlessZero(jh) && (AutoLastPurchasePrice == kTrue || CanSeeCost))
            SetCellText(grid, p, row, jh);
        if (type == QStringLiteral("商品调价单") && unlessZero(jh))
            SetCellText(grid, p, row, jh);
        // Retail kinds take the retail price lsprice.
        if (DocLines::DocTypeIn(DocEntryName, { u"零售单", u"零售订单" }) && unlessZero(g.value(QStringLiteral("lsprice"))))
            SetCellText(grid, p, row, g.value(QStringLiteral("lsprice")));
        if (type == QStringLiteral("报溢单") || type == QStringLiteral("报损单")) {
            QString money;
            const QString k = stock(type == QStringLiteral("报溢单") ? QStringLiteral("jhstoreid") : QStringLiteral("chstoreid"), &money);
            const double kn = TextNumber(k);
            // Loss and overflow documents price at the stock's average value, cut to two decimals:
            // kcmoney 100 over kcnumber 3 gives 33.33. Zero stock takes the last purchase price.
            SetCellText(grid, p, row, kn != 0 ? NumText(DocLines::CutTo(TextNumber(money) / kn, 2)) : jh);
        }
        const bool sales = DocLines::DocTypeIn(DocEntryName, { u"批发单", u"销售退货单", u"借转销售单", u"销售订单" });
        if (sales && unlessZero(g.value(QStringLiteral("price2"))))
            SetCellText(grid, p, row, g.value(QStringLiteral("price2")));
        if (type == QStringLiteral("变价调拨单") && unlessZero(g.value(QStringLiteral("dbprice"))))
            SetCellText(grid, p, row, g.value(QStringLiteral("dbprice")));
        // With price tracking, the customer's own price for the goods, and its discount when not
        // 0, override the goods' prices.
        if (sales && PriceTracking == kTrue && Qmcheck.Int(QStringLiteral("customerid")) != 0) {
            ClientDataSet4->Close();
            ClientDataSet4->Open(QStringLiteral("select * from customergoods where goodsid=") + SqlQuote(goods) + QStringLiteral(" and customerid=")
                + QString::number(Qmcheck.Int(QStringLiteral("customerid"))));
            if (!ClientDataSet4->IsEmpty()) {
                SetCellText(grid, p, row, ValueText(ClientDataSet4->Value(0, QStringLiteral("price"))));
                const QString zk = ValueText(ClientDataSet4->Value(0, QStringLiteral("zk")));
                if (TextNumber(zk) != 0 && Roles.DiscountCol > 0)
                    SetCellText(grid, Roles.DiscountCol, row, zk);
            }
        }
        // P9: the price column's own default names the goods price it shows.
        if (const WritesetRow* pr = DocLines::RowOfField(Qgetset1, QStringLiteral("price"))) {
            // The price column's default names the goods price to show; it runs last and so wins,
            // except on the whole-result path, where only price3 and price4 in retail apply.
            static const QList<QPair<QString, QString>> names { { QStringLiteral("零售价"), QStringLiteral("lsprice") },
                { QStringLiteral("批发价"), QStringLiteral("price2") }, { QStringLiteral("调拨价"), QStringLiteral("dbprice") },
                { QStringLiteral("最近进价"), QStringLiteral("jhprice") }, { QStringLiteral("售价3"), QStringLiteral("price3") },
                { QStringLiteral("售价4"), QStringLiteral("price4") } };
            for (const auto& n : names) {
                if (pr->def != n.first)
                    continue;
                const bool allowed = path != 2
                    || ((n.second == QStringLiteral("price3") || n.second == QStringLiteral("price4")) && DocLines::DocTypeIn(DocEntryName, { u"零售单", u"零售订单" }));
                if (allowed)
                    SetCellText(grid, p, row, g.value(n.second));
            }
        }
    }
    // F8: the chooser columns and the line's key.
    for (int c = 1; c < grid->columnCount(); ++c) {
        // Every chooser column gets the record's first-part value and column 0 its third-part key;
        // the last chooser column's key is the one that stays.
        const WritesetRow* w = DocLines::RowOfColumn(Qgetset1, c);
        if (!w || w->wkind != kChoice)
            continue;
        const QStringList parts = Triple(w->efname);
        SetCellText(grid, c, row, g.value(parts.value(0).toLower()));
        SetCellText(grid, 0, row, g.value(parts.value(2).toLower()));
    }
    // Picker paths step the cursor one column right unless it is at the last column.
    if (!typed && grid->currentColumn() < grid->columnCount() - 1)
        MoveGridCursor(grid, grid->currentColumn() + 1, grid->currentRow() + 1);
}

void TFwcheck::ScanningMerge(QTableWidget* grid, const QString& goodsId, int lineRow)
{
    // Scans lines down to the first one with no key, so a goods on a line past an empty one is not
    // found.
    for (int r = 1; r <= grid->rowCount() && !CellText(grid, 0, r).isEmpty(); ++r) {
        // Another line with the same goods.
        if (r == lineRow || CellText(grid, 0, r) != goodsId)
            continue;
        if (Roles.QtyCol > 0) {
            double q = 0;
            const QString old = CellText(grid, Roles.QtyCol, r);
            // Its quantity goes up by one; a quantity that is not a number becomes "1".
            SetCellText(grid, Roles.QtyCol, r, ReadNumber(old, &q) ? NumText(q + 1) : QStringLiteral("1"));
            MoveGridCursor(grid, Roles.QtyCol, r);
        }
        // The scanned line is emptied except its number and recalculated, and the cursor waits on
        // it for the next scan.
        MoveGridCursor(grid, 2, lineRow);
        for (int c = 0; c < grid->columnCount(); ++c)
            if (c != 1)
                SetCellText(grid, c, lineRow, QString());
        RecalcDetailRow(grid, 2, lineRow);
        return;
    }
    // No other line with the goods: the scanned line stays, and the cursor moves to the next line,
    // adding a row at the bottom.
    if (lineRow >= grid->rowCount())
        AddGridRow(grid);
    MoveGridCursor(grid, 2, lineRow + 1);
}

// ---------------------------------------------------------------- save

void TFwcheck::SaveDraftClick()
{
    // A saved document closes the window; a refused save keeps it open as it is.
    if (SaveDocument()) {
        DocSaved = true;
        close();
    }
}

void TFwcheck::SaveAndContinueClick()
{
    // The window starts a new document of the same kind; the stored lines are closed first.
    if (SaveDocument()) {
        ClientDataSet5->Close();
        DocAction = kAdd;
        DocSaved = true;
        RebuildLayout();
    }
}

void TFwcheck::DiscardClick() { close(); }

// ---------------------------------------------------------------- audit

QString TFwcheck::DocRightName(const QString& type, const QString& suffix) const
{
    // Retail and wholesale share the sales rights: e.g. ("零售单", "审核权限") gives "销售单审核权限".
    if (type == QStringLiteral("零售单") || type == QStringLiteral("批发单"))
        return QStringLiteral("销售单") + suffix;
    return type + suffix;
}

QString TFwcheck::RequestAudit(const QString& type, const QString& key, bool* messages, bool* refused)
{
    *messages = true;
    *refused = false;
    // A purchase that would change retail prices says which and asks first.
    const QString prices = RetailChanges::Question(*ClientDataSet4, type, key.toLongLong());
    // Declining either question returns the question text with messages off, so the caller shows
    // nothing more.
    if (!prices.isEmpty() && Ask(prices) != 1) {
        *messages = false;
        return prices;
    }
    // So does one whose lines' amounts are not their quantity times price.
    const QString amounts = LineAmounts::Question(*ClientDataSet4, type, key.toLongLong());
    if (!amounts.isEmpty() && Ask(amounts) != 1) {
        *messages = false;
        return amounts;
    }
    // The server call; a lost link runs AuditLinkLost and the exception goes on up.
    auto call = [&](const QString& answer) {
        try {
            return CounterCall(QStringLiteral("shcheck"), { type, key, QStringLiteral("审核"), answer });
        } catch (const LinkError&) {
            AuditLinkLost();
            throw; // the link message, and the program ends
        }
    };
    // First call with no answer; the reply is "true", or a question or messages from the server.
    QString reply = call(QString());
    // ask shows the current reply and on Yes calls again with "yes"; any other answer turns
    // messages off.
    auto ask = [&]() {
        if (Ask(reply) == 1)
            reply = call(QStringLiteral("yes"));
        else
            *messages = false;
    };
    // AuditQuestions reads reply by reference, so after ask it sees the newer reply.
    AuditQuestions(reply, ask, messages, refused);
    return reply;
}

void TFwcheck::AuditQuestions(const QString& reply, const std::function<void()>& ask, bool* messages, bool* refused)
{
    // Over-limit receivables: without the right the audit is refused with a message; with it the
    // user is asked.
    if (reply.contains(QStringLiteral("的应收款已经超过其应收上限，是否继续发货"))) {
        if (!DocRight(*ClientDataSet4, QStringLiteral("允许审核有超额应收款的批发单"), false)) {
            ShowMessage(QStringLiteral("对不起，您不能审核有超额应收款的批发单。"));
            *refused = true;
            return;
        }
        ask();
    }
    // A later question is asked only while no earlier one was declined and the current reply
    // contains it.
    if (*messages && reply.contains(QStringLiteral("的销售价低于成本价，是否继续审核")))
        ask();
    if (*messages && reply.contains(QStringLiteral("本单据审核后，就意味着您已经进入了正轨")))
        ask();
}

void TFwcheck::AuditClick()
{
    const QString type = DocLines::DocTypeOf(DocEntryName);
    // The audit right is checked before anything is saved.
    if (!DocRight(*ClientDataSet4, DocRightName(type, QStringLiteral("审核权限")), true))
        return;
    // Kinds that save and audit in one step take this path.
    if (AuditsWithSave()) {
        // Saved and audited together: a refused save leaves the window as
        // it was, with nothing stored; a refused audit leaves the sale a
        // draft, the window changing it.
        bool messages = true, refused = false, sent = false, drafted = false;
        const QString reply = SaveAndAudit(type, &messages, &refused, &sent, &drafted);
        if (reply == kTrue) {
            AfterAudit();
            return;
        }
        // Server messages are shown only when the request was sent, nothing was declined and the
        // audit was not refused.
        if (sent && messages && !refused)
            for (const QString& piece : SplitString(reply, QStringLiteral("|")))
                if (!piece.isEmpty())
                    ShowMessage(piece);
        // A sale left as a draft reopens as a change of it.
        if (drafted) {
            DocAction = kModify;
            RebuildLayout();
        }
        return;
    }
    // A refused save leaves the window as it is.
    if (!SaveDocument())
        return;
    // A transfer outside the operator's stores stays saved but unaudited and reopens for change.
    if (!AuditScopeAllows()) {
        DocAction = kModify;
        RebuildLayout();
        return;
    }
    bool messages = true, refused = false;
    const QString reply = RequestAudit(type, QString::number(DocId), &messages, &refused);
    // Refused: the saved document reopens for change.
    if (refused) {
        DocAction = kModify;
        RebuildLayout();
        return;
    }
    if (reply == kTrue) {
        AfterAudit();
        return;
    }
    // These kinds get their messages split on '|', one box each.
    if (messages) {
        if (EntryIn(DocEntryName, { u"零售单录入", u"批发单录入", u"同价调拨单录入", u"变价调拨单录入" })) {
            for (const QString& piece : SplitString(reply, QStringLiteral("|")))
                if (!piece.isEmpty())
                    ShowMessage(piece);
        } else {
            ShowMessage(reply);
        }
    }
    // Any reply other than "true" leaves the saved document open for change.
    DocAction = kModify;
    RebuildLayout();
}

bool TFwcheck::AuditScopeAllows()
{
    // Only transfers are limited, and never for the super user.
    if (!EntryIn(DocEntryName, { u"同价调拨单录入", u"变价调拨单录入" }) || Op() == kSuper)
        return true;
    ClientDataSet4->Close();
    ClientDataSet4->Open(QStringLiteral("select * from userinfo where name=") + SqlQuote(Op()));
    // The operator's stores as a '|' list; no list, or no receiving store in the document, allows
    // the audit.
    const QString stores = ClientDataSet4->IsEmpty() ? QString() : ClientDataSet4->Text(0, QStringLiteral("store"));
    const qint64 in = Qmcheck.Int(QStringLiteral("jhstoreid"));
    if (stores.isEmpty() || in == 0)
        return true;
    ClientDataSet4->Close();
    // The receiving store must be one of the stores the list names.
    ClientDataSet4->Open(QStringLiteral("select * from store where") + DocSave::NameCondition(SplitString(stores, QStringLiteral("|"))));
    if (ClientDataSet4->Locate(QStringLiteral("id"), QString::number(in)) >= 0)
        return true;
    ShowMessage(QStringLiteral("对不起，您的分店权限范围不包含收货仓库，所以不允许审核此单据。"));
    return false;
}

void TFwcheck::AfterAudit()
{
    DocSaved = true;
    // Sending the message may close the window; then nothing more is done.
    if (SmsAfterAudit) {
        SendAuditSms();
        if (!isVisible())
            return;
    }
    // The processing check closes, recording its source sale in LinkedDocPending when that sale is
    // not yet audited, 0 otherwise.
    if (DocEntryName == QStringLiteral("加工检测单录入")) {
        ClientDataSet4->Close();
        ClientDataSet4->Open(QStringLiteral("select ifcheck from maincheck where id=") + QString::number(Qmcheck.Int(QStringLiteral("pjdid"))));
        LinkedDocPending = 0;
        if (!ClientDataSet4->IsEmpty() && ClientDataSet4->Text(0, QStringLiteral("ifcheck")) != kTrue)
            LinkedDocPending = Qmcheck.Int(QStringLiteral("pjdid"));
        close();
        return;
    }
    // A cashier's new sale is followed at once by an empty new one.
    if (SupermarketMode && DocAction == kAdd) {
        DocId = 0;
        RebuildLayout();
        return;
    }
    close();
}

bool TFwcheck::Navigate(bool forward)
{
    // Focus to the panel ends any cell edit first.
    Panel1->setFocus();
    // No form built, no move.
    if (m_runtime.isEmpty())
        return false;
    qint64 found = 0;
    QString type, runner;
    if (!forward) {
        // Backward: the nearest lower id of an audited document, checking each id down to 1.
        for (qint64 n = DocId - 1; n >= 1; --n) {
            ClientDataSet4->Close();
            ClientDataSet4->Open(QStringLiteral("select id,djtype,runner from maincheck where ifcheck='true' and id=") + QString::number(n));
            if (!ClientDataSet4->IsEmpty()) {
                found = n;
                break;
            }
        }
    } else {
        // Forward: upward until an id with no document; unaudited ones are passed over.
        for (qint64 n = DocId + 1; n > DocId; ++n) {
            ClientDataSet4->Close();
            ClientDataSet4->Open(QStringLiteral("select ifcheck,djtype,runner from maincheck where id=") + QString::number(n));
            if (ClientDataSet4->IsEmpty())
                break;
            if (ClientDataSet4->Text(0, QStringLiteral("ifcheck")) == kTrue) {
                found = n;
                break;
            }
        }
    }
    if (found == 0)
        return false;
    // The found document's type and runner come from the last query, which is the one that found
    // it.
    type = ClientDataSet4->Text(0, QStringLiteral("djtype"));
    runner = ClientDataSet4->Text(0, QStringLiteral("runner"));
    // Viewing needs the entry right of the found document's type.
    if (!DocRight(*ClientDataSet4, DocRightName(type, QStringLiteral("录入权限")), true))
        return false;
    // With the own-only right, other operators' documents are refused unless the operator is the
    // super user.
    if (DocRight(*ClientDataSet4, QStringLiteral("只能查看自己录入的单据"), false) && Op() != kSuper && runner != Op()) {
        ShowMessage(QStringLiteral("对不起，您只能查看自己录入的单据。"));
        return false;
    }
    // Shows the found document in view.
    DocId = found;
    DocAction = kView;
    RebuildLayout();
    return true;
}

void TFwcheck::PreviousDocumentClick() { Navigate(false); }

void TFwcheck::NextDocumentClick() { Navigate(true); }

void TFwcheck::CloseClick() { close(); }

// ---------------------------------------------------------------- whole lines

void TFwcheck::N3Click()
{
    if (m_runtime.isEmpty())
        return;
    // The grid that has the focus (its cell editor included) when asked.
    QTableWidget* target = nullptr;
    // A focus on Panel1 means a button bar click; the control worked in before that is used
    // instead.
    QWidget* focus = QApplication::focusWidget();
    if (focus == Panel1)
        focus = m_activeControl;
    for (bool second : { false, true }) {
        QTableWidget* grid = Grid(second);
        // The grid holding the focus, itself or through its cell editor.
        if (grid && focus && (focus == grid || grid->isAncestorOf(focus)))
            target = grid;
    }
    if (Ask(QStringLiteral("当前行被删除后将不可恢复，是否真的删除？")) != 1)
        return;
    if (!target || target->currentRow() < 0)
        return;
    TableGrid cells(target);
    // The current line, counted from 1.
    LensBatch::ClearLine(cells, target->currentRow() + 1);
    // The totals (and the deal amount that follows them) leave the line out.
    WriteTotals(target, DocLines::TotalsOf(cells, LineContextOf(target)));
}

QStringList TFwcheck::LensHeaderValues() const
{
    QStringList out;
    // Each caption label pairs with the widget added just after it; a caption that HeaderNameOf
    // names gives name=text of that widget.
    for (int i = 0; i + 1 < m_runtime.size(); ++i) {
        const auto* label = qobject_cast<const QLabel*>(m_runtime.at(i));
        if (!label)
            continue;
        const QString name = LensBatch::HeaderNameOf(label->text());
        if (!name.isEmpty())
            out << name + QLatin1Char('=') + FormBinding::ControlText(m_runtime.at(i + 1));
    }
    return out;
}

void TFwcheck::SpeedButton6Click()
{
    // Kinds without batch selection delete the current line instead.
    if (!LensBatch::IsBatchKind(DocEntryName)) {
        N3Click();
        return;
    }
    QTableWidget* grid = Grid(false);
    if (!grid)
        return;
    // The cursor as the window moves it: each move recomputes the line left.
    class WindowCursor : public LensBatch::Cursor {
    public:
        WindowCursor(TFwcheck* w, QTableWidget* g) : m_w(w), m_g(g) { }
        int Col() const override { return m_g->currentColumn(); }
        int Row() const override { return m_g->currentRow() + 1; }
        void MoveTo(int col, int row) override { m_w->MoveGridCursor(m_g, col, row); }
        void AddRow() override { m_w->AddGridRow(m_g); }

    private:
        TFwcheck* m_w;
        QTableWidget* m_g;
    };
    TableGrid cells(grid);
    // The first line the batch fills; 0 means none is free, so a row is added and used.
    int start = LensBatch::StartLine(cells);
    if (start == 0) {
        AddGridRow(grid);
        start = grid->rowCount();
    }
    // The cursor goes to that line, in column 2 at least.
    MoveGridCursor(grid, grid->currentColumn() >= 2 ? grid->currentColumn() : 2, start);

    JpRequest request;
    request.mode = LensBatch::JpModeOf(DocEntryName);
    if (LensBatch::SendsHeader(DocEntryName))
        request.headerValues = LensHeaderValues();
    // The lens matrix; when not accepted nothing changes.
    const JpOutcome outcome = AskLensMatrix(request, this);
    if (!outcome.accepted)
        return;
    WindowCursor cursor(this, grid);
    // Changing an order enters quantities on its existing lines instead of adding lines.
    if (LensBatch::IsOrderChange(DocEntryName, DocAction)) {
        LensBatch::EnterOrderQuantities(cells, cursor, Roles, outcome.picks);
        grid->setFocus();
        return;
    }
    LensBatch::LineRules rules;
    rules.entryName = DocEntryName;
    rules.roles = Roles;
    rules.detailRows = Qgetset1;
    rules.autoLastPurchasePrice = AutoLastPurchasePrice == kTrue;
    rules.canSeeCost = CanSeeCost;
    rules.memberLevel = MemberLevel;
    const qint64 customer = Qmcheck.Int(QStringLiteral("customerid"));
    // The customer's tracked prices are read once for all picks; the first row per goods is kept.
    if (LensBatch::UsesCustomerPrices(DocEntryName, PriceTracking == kTrue, customer)) {
        ClientDataSet4->Close();
        ClientDataSet4->Open(QStringLiteral("select * from customergoods where customerid=") + QString::number(customer));
        rules.customerPricesRead = true;
        for (int row = 0; row < ClientDataSet4->RecordCount(); ++row) {
            const QString goods = ValueText(ClientDataSet4->Value(row, QStringLiteral("goodsid")));
            if (!rules.customerPrices.contains(goods))
                rules.customerPrices.insert(goods, { ValueText(ClientDataSet4->Value(row, QStringLiteral("price"))),
                                                       ValueText(ClientDataSet4->Value(row, QStringLiteral("zk"))) });
        }
    }
    // New lines, with their point rates and discount flags kept in the window's maps.
    LensBatch::EnterNewLines(cells, cursor, rules, outcome.picks, &RowPointRates, &RowDiscountFlags);
    grid->setFocus();
}

void TFwcheck::RowPickerClick(int number)
{
    const bool dismantle = DocEntryName == QStringLiteral("拆装/生产单录入");
    // In a dismantling document buttons above 4 belong to the second grid.
    const bool second = dismantle && number > 4;
    QTableWidget* grid = Grid(second);
    if (!grid)
        return;
    const int top = grid->rowAt(0) >= 0 ? grid->rowAt(0) + 1 : 1;
    const int line = top + (second ? number - 4 : number) - 1;
    // A button beyond the last row does nothing.
    if (line < 1 || line > grid->rowCount())
        return;
    // In view the button moves the cursor and, when the first grid has a 商品 column, opens the
    // line's goods record.
    if (DocAction == kView) {
        MoveGridCursor(grid, grid->currentColumn() >= 0 ? grid->currentColumn() : 2, line);
        const QString key = CellText(grid, 0, line);
        if (key.isEmpty())
            return;
        QTableWidget* first = Grid(false);
        bool goods = false;
        for (int c = 0; first && c < first->columnCount(); ++c)
            if (const QTableWidgetItem* h = first->horizontalHeaderItem(c); h && h->text().contains(QStringLiteral("商品")))
                goods = true;
        if (goods)
            OpenRecordEditor(QStringLiteral("商品录入"), kView, QString::number(key.toLongLong()), QString());
        return;
    }
    if (DocAction != kAdd && DocAction != kModify)
        return;
    // Vouchers start at column 3, the others at 2.
    const int col = !dismantle && DocEntryName.contains(QStringLiteral("会计凭证")) ? 3 : 2;
    MoveGridCursor(grid, col, line);
    // Acts as Enter on that cell, or in cashier mode as Ctrl+Enter.
    DetailGridKeyDown(grid, Qt::Key_Return, !dismantle && SupermarketMode ? Qt::ControlModifier : Qt::NoModifier);
    grid->setFocus();
}

void RegisterEntryOpeners()
{
    // Fields in: DocEntryName, DocAction, DocId, DocParams (name=value
    // lines). Out: DocSaved, DocId, LinkedDocPending.
    RegisterWindowOpener(QStringLiteral("TFwcheck"), [](WindowFields& fields) {
        // The window before, put back after this one closes.
        TFwcheck* kept = Fwcheck;
        auto* window = new TFwcheck(Fmain);
        Fwcheck = window;
        window->DocEntryName = fields.value(QStringLiteral("DocEntryName"));
        // A missing DocAction means a new document.
        window->DocAction = fields.contains(QStringLiteral("DocAction")) ? fields.value(QStringLiteral("DocAction")) : kAdd;
        window->DocId = fields.value(QStringLiteral("DocId")).toLongLong();
        // Parameters come as name=value lines; empty lines are dropped.
        if (fields.contains(QStringLiteral("DocParams"))) {
            window->DocParams = fields.value(QStringLiteral("DocParams")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            window->DocParamsGiven = true;
        }
        // Modal: the results below are read after the window has closed.
        window->exec();
        fields.set(QStringLiteral("DocSaved"), BoolText(window->DocSaved));
        fields.set(QStringLiteral("DocId"), QString::number(window->DocId));
        fields.set(QStringLiteral("LinkedDocPending"), QString::number(window->LinkedDocPending));
        // Deleted here, after its results are read.
        delete window;
        Fwcheck = kept;
    });
}
