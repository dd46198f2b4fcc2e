// The record editor's window: opening, building the field controls from the
// kind's writeset rows, defaults of a new record, loading a stored one, the
// per-kind captions and buttons, and the view mode.
#include "Uwbaseinfo.h"

#include "baseinfologic.h"
#include "baselist.h"
#include "encodings.h"
#include "entry/doclines.h"
#include "entry/formbinding.h"
#include "pickers/Uchoose.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/openers.h"
#include "shell/smsnamemark.h"
#include "sqltext.h"
#include "textfuncs.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTime>
#include <QToolButton>

// Points to the editor the opener is running. The opener restores the previous value after exec,
// and the destructor clears it only when it still points at this window.
TFwbaseinfo* Fwbaseinfo = nullptr;
// The list window is asked to reload a saved row after 存盘继续. It may be null, and SpeedButton2Click
// checks for that.
BaseListSeam* Fbaseinfo = nullptr;

using DocLines::NumText;
using DocLines::ReadNumber;

using FormBinding::BizDate;
using FormBinding::EntryIn;
using FormBinding::Op;
using FormBinding::ValueText;

namespace {

// Dynamic property holding a writeset row's ord on each control made for it. ControlOfOrd,
// FocusRow and FinishLayout find controls by it.
const char* const kTag = "tag";
const QString kAdd = QStringLiteral("添加");
const QString kModify = QStringLiteral("修改");
const QString kView = QStringLiteral("查看");
const QString kTrue = QStringLiteral("true");
const QString kChoice = QStringLiteral("选择");
const QString kTyped = QStringLiteral("手填");
const QString kDateChooser = QStringLiteral("日期选择");
const QString kMessageKind = QStringLiteral("消息录入");

} // namespace

// True while any visible top-level TFchoose window exists. SpeedButton2Click then does not reload
// the list row.
bool RecordPickerOpen()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<TFchoose*>(w) && w->isVisible())
            return true;
    return false;
}


// Builds only the fixed frame: the scroll area and nine buttons. The field controls are made by
// FormShow on first show.
TFwbaseinfo::TFwbaseinfo(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("基本信息录入"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("SimSun"));
    f.setPixelSize(12);
    setFont(f);
    resize(778, 396);

    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    ScrollBox1 = new QScrollArea(Panel1);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area never resizes its content. ClearFieldArea and FinishLayout set m_work's
    // size.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->move(5, 5);

    // Buttons take no focus and are not auto-default, so Enter in a field reaches eventFilter
    // instead of pressing a button.
    auto button = [this](const QString& caption, int left) {
        auto* b = new QPushButton(caption, Panel1);
        b->setGeometry(left, 0, 79, 22);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    SpeedButton1 = button(QStringLiteral("存盘退出(&S)"), 5);
    SpeedButton2 = button(QStringLiteral("存盘继续(&C)"), 84);
    SpeedButton3 = button(QStringLiteral("打印(&P)"), 163);
    SpeedButton4 = button(QStringLiteral("放弃退出(&Q)"), 242);
    SpeedButton5 = button(QStringLiteral("批量录入(&B)"), 449);
    SpeedButton6 = button(QStringLiteral("业务开单(&W)"), 607);
    SpeedButton7 = button(QStringLiteral("其它记录(&X)"), 528);
    SpeedButton8 = button(QStringLiteral("病历记录(&B)"), 686);
    SpeedButton9 = button(QStringLiteral("发送短信(&F)"), 370);
    // Buttons 5–9 stay hidden until SetButtons shows the ones the kind and action use.
    for (QPushButton* b : { SpeedButton5, SpeedButton6, SpeedButton7, SpeedButton8, SpeedButton9 })
        b->hide();

    // Each handler runs inside Guarded. Only buttons 1–5 are connected here.
    auto guarded = [](auto fn) { return [fn] { Guarded(fn); }; };
    connect(SpeedButton1, &QPushButton::clicked, this, guarded([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, guarded([this] { SpeedButton2Click(); }));
    connect(SpeedButton3, &QPushButton::clicked, this, guarded([this] { SpeedButton3Click(); }));
    connect(SpeedButton4, &QPushButton::clicked, this, guarded([this] { SpeedButton4Click(); }));
    connect(SpeedButton5, &QPushButton::clicked, this, guarded([this] { SpeedButton5Click(); }));
    SetUpSideActions();

    // Without ::data the three data sets get a null link.
    WireClient* link = ::data ? &::data->SocketConnection1 : nullptr;
    ClientDataSet1 = std::make_unique<ClientDataSet>(link, 1);
    ClientDataSet2 = std::make_unique<ClientDataSet>(link, 2);
    ClientDataSet3 = std::make_unique<ClientDataSet>(link, 3);
}

// An older window being deleted cannot clear the pointer to a newer one.
TFwbaseinfo::~TFwbaseinfo()
{
    if (Fwbaseinfo == this)
        Fwbaseinfo = nullptr;
}

// Returns the first control with that tag in creation order. A row's field control is appended
// before its buttons or picker, so the field control is the one returned.
QWidget* TFwbaseinfo::ControlOfOrd(int ord) const
{
    for (QWidget* w : m_runtime)
        if (w && w->property(kTag).isValid() && w->property(kTag).toInt() == ord)
            return w;
    return nullptr;
}

// Searches by object name inside the field area. Returns null before the first build.
QWidget* TFwbaseinfo::NamedControl(const QString& name) const { return m_work ? m_work->findChild<QWidget*>(name) : nullptr; }

// FormShow runs only on the first show. Later rebuilds go through Rebuild.
void TFwbaseinfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        Guarded([this] { FormShow(); });
    }
}

void TFwbaseinfo::keyPressEvent(QKeyEvent* event)
{
    // Escape closes like 放弃退出. BufferOpen goes false first, so bound controls stop writing into
    // the buffer.
    if (event->key() == Qt::Key_Escape) {
        BufferOpen = false;
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFwbaseinfo::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter or Return goes to FieldEditKeyDown. The key is swallowed only when that returns
        // true.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            bool taken = false;
            Guarded([&] { taken = FieldEditKeyDown(w); });
            if (taken)
                return true;
        }
    }
    // Focus leaving a chooser edit runs ChooserEditExit. The event still passes on.
    if (w && event->type() == QEvent::FocusOut && w->property("chooserEdit").toBool())
        Guarded([&] { ChooserEditExit(w); });
    // Focus entering cbdj fills the cost price. Entering the goods full-name edit composes the
    // full name.
    if (w && event->type() == QEvent::FocusIn) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e->objectName() == QStringLiteral("cbdj"))
                Guarded([&] { FillCostPrice(e); });
            else if (e->property("fullName").toBool())
                Guarded([&] { ComposeGoodsFullName(e); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- server reads

QList<QPair<QString, QString>> TFwbaseinfo::ReadGroup(const QString& mkey)
{
    ClientDataSet2->Close();
    // Returns one systemset group as name/value pairs in id order. The set is closed on both ends,
    // so callers can use ClientDataSet2 freely around it.
    ClientDataSet2->Open(QStringLiteral("select * from systemset where mkey=") + SqlQuote(mkey) + QStringLiteral(" order by id"));
    QList<QPair<QString, QString>> rows;
    for (int r = 0; r < ClientDataSet2->RecordCount(); ++r)
        rows.append({ ClientDataSet2->Text(r, QStringLiteral("name")), ClientDataSet2->Text(r, QStringLiteral("f_value")) });
    ClientDataSet2->Close();
    return rows;
}

// Returns the first pair whose name matches exactly. found tells a missing row from an empty
// value, since both return an empty string.
QString TFwbaseinfo::GroupValue(const QList<QPair<QString, QString>>& rows, const QString& name, bool* found) const
{
    for (const auto& [n, v] : rows) {
        if (n == name) {
            if (found)
                *found = true;
            return v;
        }
    }
    if (found)
        *found = false;
    return QString();
}

// ---------------------------------------------------------------- building

void TFwbaseinfo::FormShow()
{
    // 1. large font
    const auto others = ReadGroup(QStringLiteral("其它配置"));
    // The large-font setting changes only the field area's font, applied to m_work below. The
    // buttons keep the window font.
    QFont areaFont = font();
    if (GroupValue(others, QStringLiteral("操作界面使用大字体")) == kTrue)
        areaFont.setPointSize(12);
    // 2. width
    const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // For example, a 1024- or 800-wide screen gives 780, and a 640-wide screen gives 630.
    const int width = screen.width() > 799 ? 780 : screen.width() - 10;
    resize(width, height());
    Panel1->setGeometry(0, 0, width, height());
    ScrollBox1->resize(Panel1->width() - 10, ScrollBox1->height());
    // 3. opening values
    OpeningQtyBefore = 0;
    OpeningMoneyBefore = 0;
    m_messageView = false;
    // 4.
    ClearFieldArea();
    m_work->setFont(areaFont);
    BuildEditForm();
    // Runs after BuildEditForm, even when LoadStoredRecord failed. It needs EntryTable and
    // m_baseCaption set there.
    SetButtons();
}

void TFwbaseinfo::ClearFieldArea()
{
    // Names go first, so that cbdj, dxnr and dxzs can be made again.
    if (m_work) {
        for (QObject* o : m_work->findChildren<QObject*>())
            o->setObjectName(QString());
    }
    // The old area is detached and deleted together with every field control in it. This is why
    // m_runtime and m_bound are emptied below.
    delete ScrollBox1->takeWidget();
    m_work = new QWidget;
    m_work->setObjectName(QStringLiteral("work"));
    // The width leaves room for a vertical scroll bar, so content never needs horizontal
    // scrolling. The height of 10 holds until FinishLayout.
    m_work->resize(ScrollBox1->width() - 2 * ScrollBox1->frameWidth() - ScrollBox1->verticalScrollBar()->sizeHint().width(), 10);
    ScrollBox1->setWidget(m_work);
    m_runtime.clear();
    m_bound.clear();
    m_fieldAreaEmpty = true;
}

// 存盘继续 uses this to start a fresh record after saving.
void TFwbaseinfo::Rebuild()
{
    ClearFieldArea();
    FormShow();
}

void TFwbaseinfo::BuildEditForm()
{
    // Writeset metadata comes from the Dbsetdata database, the buffer's table catalogue from
    // Dbywdata.
    QSqlDatabase local = ::data->Dbsetdata;
    const QString kind = BaseInfo::KindName(EntryKind);
    m_baseCaption = kind + EntryAction;
    setWindowTitle(m_baseCaption);
    EntryTable = FormMetadata::WritesetTable(local, EntryKind, QStringLiteral("主表名"));
    // 3. auto-number counter and prefix
    const auto numbering = ReadGroup(QStringLiteral("自动编号配置"));
    // Only kinds with a counter row read it. Otherwise AutoNumberCounter keeps its earlier value.
    if (!BaseInfo::CounterRowName(EntryKind).isEmpty())
        AutoNumberCounter = GroupValue(numbering, BaseInfo::CounterRowName(EntryKind)).toLongLong();
    // Reset on every build; ApplyDefaults sets them again for a row whose default is 自动编号.
    HasAutoNumber = false;
    AutoNumberField.clear();
    ProposedNumber.clear();
    // 5. field rows
    Qgetset.clear();
    // Only rows with ifw "true" and a caption are kept, in the order Writeset returns them. Layout
    // and defaults follow that order.
    for (const WritesetRow& r : FormMetadata::Writeset(local, EntryKind, QStringLiteral("主表字段")))
        if (r.ifw == kTrue && !r.cfname.isEmpty())
            Qgetset.append(r);
    // 6. the buffer
    Qbaseinfo.Reset(FormMetadata::Catalogue(::data->Dbywdata, EntryTable));
    // Stays false until an add or a load opens the buffer. Until then the bound controls' change
    // handlers write nothing.
    BufferOpen = false;
    m_loaded.clear();
    m_sameNameId = 0;
    // CustomerContext is colon-separated id:number:name, padded to three parts so at(0..2) is
    // always valid. For example, "12:A001" gives ["12","A001",""].
    QStringList context = SplitString(CustomerContext, QStringLiteral(":"));
    while (context.size() < 3)
        context << QString();
    if (EntryAction == kAdd) {
        RecordId = 0;
        // The record added last, for the "上一次的值" defaults.
        QHash<QString, QString> previous;
        ClientDataSet1->Close();
        ClientDataSet1->Open(QStringLiteral("select f_value from systemset where mkey='标识' and name=") + SqlQuote(EntryTable));
        // The table's last id is kept in the 标识 group under the table's name. It is "0" when there
        // is none.
        const QString lastId = ClientDataSet1->IsEmpty() ? QStringLiteral("0") : ClientDataSet1->Text(0, QStringLiteral("f_value"));
        ClientDataSet1->Close();
        // A goods kind proposes from the last goods of its own kind: a lens
        // never starts with a frame's class and prices.
        const QString kindFilter = BaseInfo::IsGoodsKind(EntryKind) ? BaseList::GoodsKindFilter(EntryKind) : QString();
        if (kindFilter.isEmpty())
            ClientDataSet1->Open(QStringLiteral("select * from ") + SqlIdent(EntryTable) + QStringLiteral(" where id=") + SqlQuote(lastId));
        else
            ClientDataSet1->Open(QStringLiteral("select * from ") + SqlIdent(EntryTable) + QStringLiteral(" where (") + kindFilter
                                 + QStringLiteral(") order by id desc limit 1"));
        // Keys are lower-case column names. With no previous row the map stays empty, and 上一次的值
        // defaults come out empty.
        if (!ClientDataSet1->IsEmpty())
            for (const Wire::Column& c : ClientDataSet1->Columns())
                previous.insert(c.name.toLower(), ValueText(ClientDataSet1->Value(0, c.name)));
        ClientDataSet1->Close();
        // Opened before the kind presets and defaults are written.
        BufferOpen = true;
        if (EntryKind == QStringLiteral("工资录入")) {
            Qbaseinfo.SetText(QStringLiteral("nf"), PayYear);
            Qbaseinfo.SetText(QStringLiteral("yf"), PayMonth);
        } else if (EntryKind == QStringLiteral("客户病历录入")) {
            // Medical records take the customer id through toLongLong, so a non-number becomes
            // "0". Remarks and affairs keep the raw text.
            Qbaseinfo.SetText(QStringLiteral("customerid"), QString::number(context.at(0).toLongLong()));
            Qbaseinfo.SetText(QStringLiteral("number"), context.at(1));
            Qbaseinfo.SetText(QStringLiteral("name"), context.at(2));
        } else if (EntryKind == QStringLiteral("客户备注录入")) {
            Qbaseinfo.SetText(QStringLiteral("customerid"), context.at(0));
            m_baseCaption += QStringLiteral("   【") + context.at(1) + QStringLiteral("】");
        } else if (EntryKind == QStringLiteral("事务录入") && !CustomerContext.isEmpty()) {
            Qbaseinfo.SetText(QStringLiteral("customerid"), context.at(0));
            m_baseCaption += QStringLiteral("   【客户编号：") + context.at(1) + QStringLiteral("   客户全名：") + context.at(2) + QStringLiteral("】");
        } else if (EntryKind == kMessageKind) {
            Qbaseinfo.SetText(QStringLiteral("rq"), BizDate());
            Qbaseinfo.SetText(QStringLiteral("sj"), QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
            Qbaseinfo.SetText(QStringLiteral("fsr"), Op());
            if (!CustomerContext.isEmpty())
                Qbaseinfo.SetText(QStringLiteral("jsr"), CustomerContext);
        }
        // Runs after the kind presets, so a row default for the same field replaces a preset.
        ApplyDefaults(previous);
    } else {
        // On a missing record the area is already finished empty and a message shown, so no field
        // rows are laid out.
        if (!LoadStoredRecord())
            return;
        if (EntryKind == QStringLiteral("客户备注录入"))
            m_baseCaption += QStringLiteral("   【") + context.at(1) + QStringLiteral("】");
    }
    setWindowTitle(m_baseCaption);
    // 9. controls
    int top = 12, left = 7;
    for (const WritesetRow& r : Qgetset)
        LayoutRow(r, top, left);
    // 10. the cost price of an opening loan
    if (BaseInfo::IsOpeningLoanKind(EntryKind)) {
        auto* label = new QLabel(QStringLiteral("成本单价"), m_work);
        label->adjustSize();
        if (left + label->width() + 158 > m_work->width()) {
            top += 30;
            left = 7;
        }
        label->move(left, top);
        label->show();
        auto* cbdj = new QLineEdit(m_work);
        cbdj->setObjectName(QStringLiteral("cbdj"));
        cbdj->setGeometry(left + label->width() + 3, top - 4, 80, 20);
        // Takes the last row's ord, or 0 without rows. ControlOfOrd for that ord still returns the
        // row's own control, which was appended earlier.
        cbdj->setProperty(kTag, Qgetset.isEmpty() ? 0 : Qgetset.last().ord);
        // A new record starts empty. A stored one shows the cost derived from the loaded opening
        // quantity and money.
        cbdj->setText(EntryAction == kAdd ? QString() : BaseInfo::OpeningCostText(OpeningQtyBefore, OpeningMoneyBefore));
        cbdj->installEventFilter(this);
        cbdj->show();
        m_runtime << cbdj;
    }
    FinishLayout(top);
    m_fieldAreaEmpty = m_runtime.isEmpty();
}

// One pass in Qgetset order; each row's def picks its kind of default.
void TFwbaseinfo::ApplyDefaults(const QHash<QString, QString>& previous)
{
    const auto numbering = ReadGroup(QStringLiteral("自动编号配置"));
    for (const WritesetRow& r : Qgetset) {
        const QString field = FormBinding::Triple(r.efname).value(0);
        if (r.def == QStringLiteral("上一次的值")) {
            // A list of several values proposes each of them once.
            for (const QString& f : FormBinding::Triple(r.efname).size() >= 3 ? QStringList { FormBinding::Triple(r.efname).at(1) } : QStringList { field })
                Qbaseinfo.SetText(f, BaseInfo::CollectsValues(f) ? BaseInfo::DistinctValues(previous.value(f.toLower())) : previous.value(f.toLower()));
        } else if (r.def == QStringLiteral("当前日期")) {
            Qbaseinfo.SetText(field, BizDate());
        } else if (r.def == QStringLiteral("自动编号")) {
            // Any 自动编号 row sets HasAutoNumber. If several exist, the last one sets
            // AutoNumberField.
            HasAutoNumber = true;
            if (!BaseInfo::PrefixRowName(EntryKind).isEmpty())
                AutoNumberPrefix = GroupValue(numbering, BaseInfo::PrefixRowName(EntryKind));
            AutoNumberField = field;
            // ProposeFreeNumber fills ProposedNumber, which is used on the next line.
            ProposeFreeNumber();
            Qbaseinfo.SetText(field, ProposedNumber);
        } else if (!r.def.isEmpty()) {
            const QStringList names = FormBinding::Triple(r.efname);
            // A linked row looks the default up in etname by names[0] and stores the found row's
            // names[2] in names[1]. For example, def "X" runs where names[0]='X'. With no match
            // the field is untouched. An unlinked row stores def as literal text.
            if (names.size() >= 3 && !r.etname.isEmpty()) {
                ClientDataSet1->Close();
                ClientDataSet1->Open(QStringLiteral("select * from ") + SqlIdent(r.etname) + QStringLiteral(" where ") + SqlIdent(names.at(0))
                                     + QLatin1Char('=') + SqlQuote(r.def));
                if (!ClientDataSet1->IsEmpty())
                    Qbaseinfo.SetText(names.at(1), ValueText(ClientDataSet1->Value(0, names.at(2))));
                ClientDataSet1->Close();
            } else {
                Qbaseinfo.SetText(field, r.def);
            }
        }
    }
}

// Loads the RecordId row into the buffer and returns false if it is gone.
bool TFwbaseinfo::LoadStoredRecord()
{
    ClientDataSet1->Close();
    ClientDataSet1->Open(QStringLiteral("select * from ") + SqlIdent(EntryTable) + QStringLiteral(" where id=") + QString::number(RecordId));
    BufferOpen = true;
    // The buttons stay disabled for this window. 放弃退出 is left enabled so it can still be closed.
    if (ClientDataSet1->IsEmpty()) {
        ClientDataSet1->Close();
        for (QPushButton* b : { SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton5, SpeedButton6, SpeedButton7 })
            b->setEnabled(false);
        FinishLayout(12);
        ShowMessage(QStringLiteral("本条数据已被别的用户删除。"));
        return false;
    }
    for (const Wire::Column& c : ClientDataSet1->Columns()) {
        // Only columns the buffer knows are copied. m_loaded keeps the loaded texts under
        // lower-case names.
        if (!Qbaseinfo.Has(c.name))
            continue;
        const QString text = ValueText(ClientDataSet1->Value(0, c.name));
        Qbaseinfo.SetText(c.name, text);
        m_loaded.insert(c.name.toLower(), text);
    }
    ClientDataSet1->Close();
    // The values before the change feed the cbdj text built in BuildEditForm.
    if (EntryKind == QStringLiteral("期初借进商品录入")) {
        OpeningQtyBefore = Qbaseinfo.Number(QStringLiteral("qcjjnumber"));
        OpeningMoneyBefore = Qbaseinfo.Number(QStringLiteral("qcjjmoney"));
    } else if (EntryKind == QStringLiteral("期初借出商品录入")) {
        OpeningQtyBefore = Qbaseinfo.Number(QStringLiteral("qcjcnumber"));
        OpeningMoneyBefore = Qbaseinfo.Number(QStringLiteral("qcjcmoney"));
    }
    return true;
}

// Returns the text a chooser edit shows. The stored value in names[1] is looked up in etname by
// names[2], and names[0] of the match is shown. An empty value or integer zero returns empty
// without a query.
QString TFwbaseinfo::LinkedDisplay(const WritesetRow& r)
{
    const QStringList names = FormBinding::Triple(r.efname);
    if (names.size() < 3 || r.etname.isEmpty())
        return QString();
    const QString stored = Qbaseinfo.Text(names.at(1));
    if (stored.isEmpty() || (Qbaseinfo.IsInteger(names.at(1)) && Qbaseinfo.Int(names.at(1)) == 0))
        return QString();
    ClientDataSet1->Close();
    ClientDataSet1->Open(QStringLiteral("select * from ") + SqlIdent(r.etname) + QStringLiteral(" where ") + SqlIdent(names.at(2))
                         + QLatin1Char('=') + SqlQuote(stored));
    const QString text = ClientDataSet1->IsEmpty() ? QString() : ValueText(ClientDataSet1->Value(0, names.at(0)));
    ClientDataSet1->Close();
    return text;
}

// Lays out one row at the cursor. Only 手填 with dbedit, dbmemo, dbimage or dbcombobox, and 选择 with
// dbedit or edit, make controls. Any other row makes nothing and leaves the cursor alone.
void TFwbaseinfo::LayoutRow(const WritesetRow& r, int& top, int& left)
{
    const bool typed = r.wkind == kTyped;
    const bool chosen = r.wkind == kChoice;
    const QString obj = r.wobject;
    const bool known = (typed && (obj == QStringLiteral("dbedit") || obj == QStringLiteral("dbmemo") || obj == QStringLiteral("dbimage")
                                  || obj == QStringLiteral("dbcombobox")))
        || (chosen && (obj == QStringLiteral("dbedit") || obj == QStringLiteral("edit")));
    if (!known)
        return;
    auto* label = new QLabel(r.cfname, m_work);
    label->adjustSize();
    const int labelWidth = label->width();
    // The space passed to PlaceCaption is 100 for an image, 30 for other typed rows and 40 for
    // chosen ones. PlaceCaption may move top and left to a new line.
    const int margin = typed ? (obj == QStringLiteral("dbimage") ? 100 : 30) : 40;
    // Only the typed dbedit uses FieldWidth; the other controls take r.width as it stands.
    const int width = FieldWidth(r);
    const int labelLeft = FormBinding::PlaceCaption(labelWidth, width, margin, r.lft, r.tp, m_work->width(), top, left);
    label->move(labelLeft, top);
    label->show();
    const int cx = labelLeft + labelWidth + 3, cy = top - 4;
    const QString field = FormBinding::Triple(r.efname).value(0);
    // A posted balance field is read-only whatever its readonly setting, and is marked as such.
    const bool balance = typed && obj == QStringLiteral("dbedit") && BaseInfo::IsPostedBalance(EntryTable, field);
    const bool ro = r.readonly == kTrue || balance;
    // Tags, shows and appends a control. The order of these calls decides what ControlOfOrd and
    // first focus find.
    auto tagged = [this, &r](QWidget* w) {
        w->setProperty(kTag, r.ord);
        w->show();
        m_runtime << w;
        return w;
    };
    // Edits write to the buffer only while BufferOpen. m_bound lets RefreshBound push buffer text
    // back into them.
    auto bindEdit = [this, field](QLineEdit* e) {
        e->setText(Qbaseinfo.Text(field));
        connect(e, &QLineEdit::textChanged, this, [this, field](const QString& t) {
            if (BufferOpen)
                Qbaseinfo.SetText(field, t);
        });
        m_bound.append({ e, field });
    };
    // A 30×20 button at x on the current line. Clicking it calls ChooseFieldValue with the row's
    // ord.
    auto chooserButton = [this, &r, &top](int x) {
        auto* b = new QToolButton(m_work);
        b->setText(QStringLiteral("…"));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(x, top - 4, 30, 20);
        b->setProperty(kTag, r.ord);
        b->show();
        m_runtime << b;
        const int tag = r.ord;
        connect(b, &QToolButton::clicked, this, [this, b, tag] { Guarded([&] { ChooseFieldValue(tag, b); }); });
        return b;
    };
    if (typed && obj == QStringLiteral("dbedit")) {
        auto* e = new QLineEdit(m_work);
        e->setGeometry(cx, cy, width, 20);
        bindEdit(e);
        e->setReadOnly(ro);
        e->installEventFilter(this);
        if (balance)
            MarkPostedBalance(e, r.cfname);
        if (BaseInfo::ComposesFullName(EntryKind) && r.cfname == QStringLiteral("商品全名"))
            e->setProperty("fullName", true);
        tagged(e);
        left = e->x() + e->width() + 35;
    } else if (typed && obj == QStringLiteral("dbmemo")) {
        // Height 0 means 70. top grows by h-20, so the next row starts below the memo.
        const int h = r.height != 0 ? r.height : 70;
        auto* m = new QPlainTextEdit(m_work);
        m->setGeometry(cx, cy, r.width, h);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // An SMS template's text shows its name mark by its name and keeps
        // it as texts do.
        const bool smsText = EntryKind == QStringLiteral("短信录入");
        m->setPlainText(smsText ? SmsTextShown(Qbaseinfo.Text(field)) : Qbaseinfo.Text(field));
        m->setReadOnly(ro);
        m->setTabChangesFocus(true);
        connect(m, &QPlainTextEdit::textChanged, this, [this, m, field, smsText] {
            if (BufferOpen)
                Qbaseinfo.SetText(field, smsText ? SmsTextStored(m->toPlainText()) : m->toPlainText());
        });
        // The SMS memo stays out of m_bound. RefreshBound finds it by the name dxnr and converts
        // its text with SmsTextShown.
        if (smsText)
            m->setProperty("smsField", field);
        else
            m_bound.append({ m, field });
        tagged(m);
        top += h - 20;
        left = m->x() + m->width() + 35;
        if (EntryKind == QStringLiteral("短信录入")) {
            m->setObjectName(QStringLiteral("dxnr"));
            // A text that counts zero characters is cleared.
            const int count = SmsCharCount(m->toPlainText());
            if (count == 0)
                m->clear();
            auto* counter = new QLabel(QStringLiteral("当前短信的字数是：") + QString::number(count), m_work);
            counter->setObjectName(QStringLiteral("dxzs"));
            // Connected after the buffer writer, so Qt calls it second, once the buffer already
            // holds the new text.
            connect(m, &QPlainTextEdit::textChanged, this, [this] { SmsTextChange(); });
            counter->adjustSize();
            // The counter goes 30 px below at left 7, and the cursor continues on its line.
            counter->move(7, top + 30);
            counter->show();
            top = counter->y();
            left = counter->x() + counter->width() + 3;
        }
    } else if (typed && obj == QStringLiteral("dbimage")) {
        // Height 0 means 120.
        const int h = r.height != 0 ? r.height : 120;
        auto* picture = new QLabel(m_work);
        picture->setFrameShape(QFrame::Box);
        picture->setScaledContents(true);
        picture->setGeometry(cx, cy, r.width, h);
        tagged(picture);
        top += h - 20;
        ShowStoredPicture(picture, Qbaseinfo.Text(field));
        auto* load = new QPushButton(QStringLiteral("装入图片"), m_work);
        // Load sits 26 px above the new top and delete 4 px above, both right of the picture.
        load->setGeometry(picture->x() + picture->width() + 5, top - 26, 67, 20);
        auto* clear = new QPushButton(QStringLiteral("删除图片"), m_work);
        clear->setGeometry(picture->x() + picture->width() + 5, top - 4, 67, 20);
        for (QPushButton* b : { load, clear }) {
            // A read-only row disables both picture buttons.
            b->setEnabled(!ro);
            b->setFocusPolicy(Qt::NoFocus);
            tagged(b);
        }
        connect(load, &QPushButton::clicked, this, [this, load] { Guarded([this, load] { LoadPictureClick(load); }); });
        connect(clear, &QPushButton::clicked, this, [this, clear] { Guarded([this, clear] { DeletePictureClick(clear); }); });
        left = load->x() + load->width() + 35;
    } else if (typed && obj == QStringLiteral("dbcombobox")) {
        auto* c = new QComboBox(m_work);
        c->setGeometry(cx, cy, r.width, 20);
        // Only a retail customer's four 球镜/柱镜 fields get the power-style combo.
        const bool power = EntryKind == QStringLiteral("零售客户录入")
            && EntryIn(r.cfname, { u"球镜(左)", u"球镜(右)", u"柱镜(左)", u"柱镜(右)" });
        FormBinding::SetUpFieldCombo(c, power, r.slist, Qbaseinfo.Text(field), [this, field](const QString& t) {
            if (BufferOpen)
                Qbaseinfo.SetText(field, t);
        });
        c->setEnabled(!ro);
        m_bound.append({ c, field });
        c->installEventFilter(this);
        // An editable combo's line edit is filtered too, so Enter typed there reaches
        // FieldEditKeyDown.
        if (c->lineEdit())
            c->lineEdit()->installEventFilter(this);
        tagged(c);
        left = c->x() + c->width() + 35;
    } else if (chosen && obj == QStringLiteral("dbedit")) {
        auto* e = new QLineEdit(m_work);
        e->setGeometry(cx, cy, r.width, 20);
        bindEdit(e);
        e->setReadOnly(ro);
        e->installEventFilter(this);
        tagged(e);
        // No gap: the picker or button sits right against the edit.
        left = e->x() + e->width();
        // The 日期选择 chooser adds a calendar picker starting at today. Changing its date calls
        // ChooseFieldValue with the picker.
        if (r.xzname == kDateChooser) {
            auto* picker = new QDateEdit(QDate::currentDate(), m_work);
            picker->setCalendarPopup(true);
            picker->setGeometry(left, top - 4, 22, 20);
            tagged(picker);
            const int tag = r.ord;
            connect(picker, &QDateEdit::dateChanged, this, [this, picker, tag] { Guarded([&] { ChooseFieldValue(tag, picker); }); });
            left = picker->x() + picker->width() + 35;
        } else {
            QToolButton* b = chooserButton(left + 1);
            left = b->x() + b->width() + 35;
        }
    } else if (chosen && obj == QStringLiteral("edit")) {
        // This edit is not bound to the buffer. It shows LinkedDisplay's text, and WatchTypedLink
        // plus the focus-out ChooserEditExit handle typing.
        auto* e = new QLineEdit(m_work);
        e->setGeometry(cx, cy, r.width, 20);
        e->setReadOnly(ro);
        e->setText(LinkedDisplay(r));
        e->setProperty("chooserEdit", true);
        e->installEventFilter(this);
        WatchTypedLink(e, r);
        tagged(e);
        QToolButton* b = chooserButton(e->x() + e->width() + 1);
        left = b->x() + b->width() + 35;
    }
}

// Sizes the area, moves the buttons and sizes the window to the content, shrinking to the screen
// height. Then it sets the first focus.
void TFwbaseinfo::FinishLayout(int top)
{
    const int areaTop = ScrollBox1->y();
    int areaHeight = top + 25;
    // The content fits the area inside its frame: no scroll bar until the
    // form is shrunk to the screen.
    m_work->resize(m_work->width(), areaHeight - 2 * ScrollBox1->frameWidth());
    const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // For example, areaTop 5 and top 300 give areaHeight 325, buttonTop 337 and formHeight 389. On
    // a 600-high screen with top 600, the 689 form shrinks to 570, buttonTop to 518 and areaHeight
    // to 506.
    int buttonTop = areaTop + areaHeight + 7;
    int formHeight = buttonTop + 22 + 30;
    if (formHeight > screen.height() - 30) {
        formHeight = screen.height() - 30;
        buttonTop = formHeight - 22 - 30;
        areaHeight = buttonTop - areaTop - 7;
        // The scroll range grows by 7 when the area scrolls.
        m_work->resize(m_work->width(), m_work->height() + 7);
    }
    ScrollBox1->resize(ScrollBox1->width(), areaHeight);
    for (QPushButton* b : { SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton7, SpeedButton8,
                            SpeedButton9 })
        b->move(b->x(), buttonTop);
    resize(width(), formHeight);
    Panel1->resize(width(), formHeight);
    // Centered on the primary screen's available area.
    move(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - formHeight) / 2);
    // 13. first focus
    const WritesetRow* first = nullptr;
    // The first row with beg "true" wins. Each focusable control with its tag is focused in turn,
    // so the last one created keeps focus.
    for (const WritesetRow& r : Qgetset)
        if (r.beg == kTrue) {
            first = &r;
            break;
        }
    if (first) {
        for (QWidget* w : m_runtime)
            if (w->property(kTag).toInt() == first->ord && w->focusPolicy() != Qt::NoFocus)
                w->setFocus();
    } else {
        // Without such a row, the first visible focusable control in creation order gets focus.
        for (QWidget* w : m_runtime)
            if (w->isVisibleTo(m_work) && w->focusPolicy() != Qt::NoFocus) {
                w->setFocus();
                break;
            }
    }
}

// Must follow BuildEditForm: it adds hints to m_baseCaption and shows, renames or disables buttons
// per kind and action.
void TFwbaseinfo::SetButtons()
{
    const QString k = EntryKind;
    const bool view = EntryAction == kView;
    QString caption = m_baseCaption;
    if (!view && k == QStringLiteral("零售客户录入"))
        caption += QStringLiteral("       【提示：为提高录单速度和方便管理，建议将零售客户按其所属的年月进行分类。】");
    if (!view && BaseInfo::IsGoodsKind(k) && k != QStringLiteral("服务项目录入"))
        caption += QStringLiteral("       【提示：为提高录单速度和方便管理，建议将商品按其所属的品牌进行分类。】");
    // Adding a message replaces the whole caption and renames buttons 1, 2 and 4.
    if (k == kMessageKind && EntryAction == kAdd) {
        caption = QStringLiteral("消息发布");
        SpeedButton1->setText(QStringLiteral("发布消息(&F)"));
        SpeedButton2->setText(QStringLiteral("继续发布(&C)"));
        SpeedButton4->setText(QStringLiteral("退出(&Q)"));
    }
    if (k == QStringLiteral("短信录入") && !view) {
        caption += QStringLiteral("       【提示：每条短信最多能发送62个字，如果超过将分成多条发送。】");
        SpeedButton9->setText(QStringLiteral("插入签名(&I)"));
        SpeedButton5->setText(QStringLiteral("插入姓名标记(&B)"));
        // Both are widened by 17 px for their longer captions.
        SpeedButton9->resize(79 + 17, 22);
        SpeedButton5->resize(79 + 17, 22);
        SpeedButton9->show();
        SpeedButton5->show();
    }
    setWindowTitle(caption);
    // Printing needs the print window; without it 打印 is not offered.
    SpeedButton3->setEnabled(SpeedButton3->isEnabled() && BaseInfo::PrintsRecord(k) && HasWindowOpener(QStringLiteral("TFprintset")));
    if (EntryAction == kModify)
        SpeedButton2->setEnabled(false);
    if (EntryAction == kAdd && BaseInfo::HasBatchEntry(k))
        SpeedButton5->show();
    if (EntryIn(k, { u"零售客户录入", u"员工录入", u"供货商录入", u"批发客户录入" }))
        SpeedButton9->show();
    if (k == QStringLiteral("零售客户录入") && (EntryAction == kModify || view)) {
        if (EntryAction == kModify) {
            SpeedButton6->show();
            SpeedButton7->show();
        }
        SpeedButton5->setText(QStringLiteral("配镜记录(&J)"));
        SpeedButton5->show();
    }
    if (EntryAction == kModify && EntryIn(k, { u"批发客户录入", u"供货商录入", u"员工录入" })) {
        SpeedButton7->show();
        SpeedButton9->show();
        // Button 7 takes button 5's place, since button 5 stays hidden for these kinds.
        SpeedButton7->move(SpeedButton5->x(), SpeedButton7->y());
    }
    if (EntryAction == kModify && k == QStringLiteral("储值卡录入")) {
        SpeedButton9->setText(QStringLiteral("储值卡明细(&X)"));
        SpeedButton9->resize(100, 22);
        SpeedButton9->show();
    }
    // Outside view, salary entry uses buttons 5–8 for commission, optometry counts, lens counts
    // and attendance.
    if (k == QStringLiteral("工资录入") && !view) {
        SpeedButton5->setText(QStringLiteral("销售提成(&T)"));
        SpeedButton7->setText(QStringLiteral("验光次数(&Y)"));
        SpeedButton6->setText(QStringLiteral("制镜数量(&Z)"));
        SpeedButton8->setText(QStringLiteral("考勤记录(&K)"));
        for (QPushButton* b : { SpeedButton5, SpeedButton7, SpeedButton6, SpeedButton8 })
            b->show();
    }
    // Records of systemparam are never printable.
    if (EntryTable.compare(QStringLiteral("systemparam"), Qt::CaseInsensitive) == 0)
        SpeedButton3->setEnabled(false);
    EnableSideActions();
    // Runs after every button is set. Memos become read-only and unfocusable; all other field
    // controls are disabled.
    if (view)
        MakeViewOnly();
    // Comes after MakeViewOnly, so the message view starts from the locked controls.
    if (k == kMessageKind && view)
        SetUpMessageView();
}

void TFwbaseinfo::MakeViewOnly()
{
    for (QWidget* w : m_runtime) {
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            m->setReadOnly(true);
            m->setFocusPolicy(Qt::NoFocus);
        } else {
            w->setEnabled(false);
        }
    }
    SpeedButton1->setEnabled(false);
    SpeedButton2->setEnabled(false);
}

void TFwbaseinfo::RefreshBound()
{
    // The bound controls show the buffer again. The SMS memo is set only when its text differs,
    // since setPlainText fires its textChanged handler, which writes the buffer.
    FormBinding::ShowBuffer(m_bound, Qbaseinfo);
    if (auto* memo = findChild<QPlainTextEdit*>(QStringLiteral("dxnr"))) {
        const QString shown = SmsTextShown(Qbaseinfo.Text(memo->property("smsField").toString()));
        if (memo->toPlainText() != shown)
            memo->setPlainText(shown);
    }
}

// Writes the buffer and refreshes every bound control, for code outside the control handlers.
void TFwbaseinfo::SetFieldText(const QString& field, const QString& text)
{
    Qbaseinfo.SetText(field, text);
    RefreshBound();
}

// Returns the first row with that ord, or null.
const WritesetRow* TFwbaseinfo::RowOfTag(int tag) const
{
    for (const WritesetRow& r : Qgetset)
        if (r.ord == tag)
            return &r;
    return nullptr;
}

void TFwbaseinfo::FocusRow(int ord)
{
    if (QWidget* w = ControlOfOrd(ord))
        w->setFocus();
}

bool TFwbaseinfo::Refuse(const QString& text, int focusOrd)
{
    // Always returns false, so a check can return it directly. The message is skipped only for
    // empty text during batch entry, and a negative focusOrd leaves focus alone.
    if (!(BatchEntryActive && text.isEmpty()))
        ShowMessage(text);
    if (focusOrd >= 0)
        FocusRow(focusOrd);
    return false;
}

// ---------------------------------------------------------------- buttons

void TFwbaseinfo::SpeedButton1Click()
{
    // In the message view, buttons 1–3 mean previous, next and reply.
    if (m_messageView) {
        PreviousMessage();
        return;
    }
    if (SaveRecord()) {
        // The opener reports RecordSaved to its caller after exec.
        RecordSaved = true;
        close();
    }
}

void TFwbaseinfo::SpeedButton2Click()
{
    if (m_messageView) {
        NextMessage();
        return;
    }
    if (SaveRecord()) {
        // After saving, the list row is reloaded unless no list window exists or a picker is
        // visible. The form is then rebuilt for the next record.
        if (Fbaseinfo && !RecordPickerOpen())
            Fbaseinfo->ReloadGridRow(RecordId, kAdd);
        Rebuild();
    }
}

void TFwbaseinfo::SpeedButton3Click()
{
    if (m_messageView)
        ReplyMessage();
    else
        PrintRecord();
}

void TFwbaseinfo::SpeedButton4Click()
{
    // The buffer is closed first so the controls being torn down write nothing into it.
    BufferOpen = false;
    close();
}

void TFwbaseinfo::SpeedButton5Click()
{
    // Button 5 is batch entry only when adding a kind that has it; any other case goes to the side
    // action.
    if (BaseInfo::HasBatchEntry(EntryKind) && EntryAction == kAdd)
        BatchEntry();
    else
        SideButton5Click();
}

// ---------------------------------------------------------------- opener

void RegisterBaseinfoOpeners()
{
    // Creates a modal editor under Fmain, fills it from the fields with EntryAction defaulting to
    // 添加, and runs exec. It then hands back RecordSaved and RecordId and deletes the window.
    // Restoring kept lets a nested open give the outer editor back to Fwbaseinfo.
    RegisterWindowOpener(QStringLiteral("TFwbaseinfo"), [](WindowFields& fields) {
        TFwbaseinfo* kept = Fwbaseinfo;
        auto* window = new TFwbaseinfo(Fmain);
        Fwbaseinfo = window;
        window->EntryKind = fields.value(QStringLiteral("EntryKind"));
        window->EntryAction = fields.contains(QStringLiteral("EntryAction")) ? fields.value(QStringLiteral("EntryAction")) : kAdd;
        // A missing RecordId gives 0.
        window->RecordId = fields.value(QStringLiteral("RecordId")).toLongLong();
        window->PayYear = fields.value(QStringLiteral("PayYear"));
        window->PayMonth = fields.value(QStringLiteral("PayMonth"));
        window->CustomerContext = fields.value(QStringLiteral("CustomerContext"));
        window->PickMode = fields.value(QStringLiteral("PickMode"));
        window->exec();
        fields.set(QStringLiteral("RecordSaved"), BoolText(window->RecordSaved));
        // Returns the id the editor ends with, so a caller can find a newly saved record.
        fields.set(QStringLiteral("RecordId"), QString::number(window->RecordId));
        delete window;
        Fwbaseinfo = kept;
    });
}
