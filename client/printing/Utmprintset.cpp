/*
 * The label print settings window: it builds three tabs (page setup, overall label setup, label
 * content items), loads the printset rows of LabelPrintName into those controls, and stages the
 * ticked content items in the table uptemp, which the grid DBGrid2 edits. FormShow must run before
 * the other handlers, because it creates uptemp and the Quptemp model they use; FormClose drops
 * both. Qprintset is the shared in-memory copy of the layout. It is read again after every write,
 * so duplicate checks and later builds see the stored rows. The opener sets Ftmprintset while the
 * modal window lives and restores the earlier value afterwards.
 */
#include "printing/Utmprintset.h"

#include "shell/Udialog.h"
#include "printing/stagedsection.h"
#include "printing/writeback.h"
#include "printing/xlsxbook.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/openers.h"
#include "sqltext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PrintLayout;

// Points at the open label window. FormShow sets it, FormClose clears it only if it still points
// here, and the opener puts back whatever it held before.
TFtmprintset* Ftmprintset = nullptr;

namespace {

// The tab texts double as the test for which tab is current in SpeedButton3Click and
// SpeedButton4Click, so renaming a tab changes those checks.
const QString kPageSetup = QStringLiteral("页面设置");
const QString kLabelSetup = QStringLiteral("标签总体设置");
// The key handed to AskDialog when asking for the caption of a new item.
const QString kItemNameMode = QStringLiteral("打印项目名称");

} // namespace

// Only the controls are made here; nothing is read from the database until FormShow.
TFtmprintset::TFtmprintset(QWidget* parent) : PrintWindowBase(parent)
{
    setWindowTitle(QStringLiteral("条码打印设置"));
    BuildControls();
}

TFtmprintset::~TFtmprintset()
{
    // FormClose runs only for a window FormShow marked loaded, so a window that was never shown
    // drops no table.
    if (Loaded())
        Guarded([this] { FormClose(); });
}

// Every query in this window goes to the Dbsetdata connection, which holds both printset and the
// staged tables.
QSqlDatabase TFtmprintset::Db() const { return ::data->Dbsetdata; }

void TFtmprintset::BuildControls()
{
    auto* outer = new QVBoxLayout(this);
    PageControl1 = new QTabWidget;
    outer->addWidget(PageControl1);
    // Slots 1 to 16 are filled and slot 0 stays null. The range allows negative offsets.
    for (int i = 1; i <= 16; ++i) {
        SpinEdit[i] = new QSpinBox;
        SpinEdit[i]->setRange(-1000, 10000);
    }
    Edit1 = new QLineEdit;
    Edit2 = new QLineEdit;
    // The gaps are kept as text rather than spin boxes, so that they can hold fractions; both
    // start at 1.
    Edit3 = new QLineEdit(QStringLiteral("1"));
    Edit4 = new QLineEdit(QStringLiteral("1"));
    auto button = [this](const QString& text, std::function<void()> action) { return Button(text, std::move(action)); };

    // ---- 页面设置
    auto* page1 = new QWidget;
    auto* g1 = new QGridLayout(page1);
    auto* titles = new QGroupBox(QStringLiteral("标题"));
    auto* tf = new QGridLayout(titles);
    tf->addWidget(new QLabel(QStringLiteral("大标题：")), 0, 0);
    tf->addWidget(Edit1, 0, 1);
    tf->addWidget(button(QStringLiteral("大标题字体"), [this] { ChooseFont(FontDialog[1], this); }), 0, 2);
    tf->addWidget(new QLabel(QStringLiteral("小标题：")), 1, 0);
    tf->addWidget(Edit2, 1, 1);
    tf->addWidget(button(QStringLiteral("小标题字体"), [this] { ChooseFont(FontDialog[2], this); }), 1, 2);
    g1->addWidget(titles, 0, 0, 1, 2);
    // Choosing a paper goes through ComboBox1Change, which puts its length into SpinEdit[5] and
    // its width into SpinEdit[6].
    g1->addWidget(BuildPaperGroup(SpinEdit[5], SpinEdit[6], [this] { ComboBox1Change(); }), 1, 0);
    // FormShow fills these from the margin row: tp to SpinEdit[1], height to SpinEdit[2], lft to
    // SpinEdit[3] and width to SpinEdit[4].
    g1->addWidget(BuildMarginGroup(SpinEdit[1], SpinEdit[2], SpinEdit[3], SpinEdit[4]), 1, 1);
    PageControl1->addTab(page1, kPageSetup);

    // ---- 标签总体设置
    auto* page2 = new QWidget;
    auto* g2 = new QGridLayout(page2);
    auto* code = new QGroupBox(QStringLiteral("条码类型，大小，相对于标签的位置"));
    auto* cf = new QGridLayout(code);
    ComboBox2 = new QComboBox;
    ComboBox2->addItems({ QStringLiteral("Code39"), QStringLiteral("EAN8"), QStringLiteral("EAN13") });
    // With index -1 no barcode kind is shown until a stored ord of 0 to 2 selects Code39, EAN8 or
    // EAN13.
    ComboBox2->setCurrentIndex(-1);
    CheckBox1 = new QCheckBox(QStringLiteral("打印条码"));
    cf->addWidget(new QLabel(QStringLiteral("条码类型：")), 0, 0);
    cf->addWidget(ComboBox2, 0, 1);
    cf->addWidget(CheckBox1, 0, 2, 1, 2);
    cf->addWidget(new QLabel(QStringLiteral("左间距(毫米)：")), 1, 0);
    cf->addWidget(SpinEdit[7], 1, 1);
    cf->addWidget(new QLabel(QStringLiteral("上间距(毫米)：")), 1, 2);
    cf->addWidget(SpinEdit[8], 1, 3);
    cf->addWidget(new QLabel(QStringLiteral("高度(毫米)：")), 2, 0);
    cf->addWidget(SpinEdit[11], 2, 1);
    g2->addWidget(code, 0, 0);
    auto* label = new QGroupBox(QStringLiteral("标签大小，起始位置，间隔"));
    auto* lf = new QGridLayout(label);
    CheckBox2 = new QCheckBox(QStringLiteral("不打印项目名称"));
    // The pairs are laid out two to a grid row: entry i goes to row i / 2, with its label in
    // column (i % 2) * 2. For example, entry 3 (height) lands in row 1, columns 2 and 3.
    const QList<QPair<const char*, QWidget*>> fields = {
        { "左间距(毫米)：", SpinEdit[12] }, { "上间距(毫米)：", SpinEdit[13] }, { "宽度(毫米)：", SpinEdit[16] },
        { "高度(毫米)：", SpinEdit[9] },    { "水平间隔(毫米)：", Edit3 },     { "垂直间隔(毫米)：", Edit4 } };
    for (int i = 0; i < fields.size(); ++i) {
        lf->addWidget(new QLabel(QString::fromUtf8(fields[i].first)), i / 2, (i % 2) * 2);
        lf->addWidget(fields[i].second, i / 2, (i % 2) * 2 + 1);
    }
    lf->addWidget(button(QStringLiteral("标签字体"), [this] { ChooseFont(FontDialog[3], this); }), 3, 0);
    lf->addWidget(CheckBox2, 3, 1, 1, 2);
    g2->addWidget(label, 0, 1);
    // Builds a group holding two exclusive radio buttons, stored at RadioButton[a] and
    // RadioButton[b]. The argument first picks which one starts checked; the stored ord later
    // overrides it.
    auto choice = [this](const QString& title, int a, const char* ta, int b, const char* tb, bool first) {
        auto* g = new QGroupBox(title);
        auto* l = new QHBoxLayout(g);
        RadioButton[a] = new QRadioButton(QString::fromUtf8(ta));
        RadioButton[b] = new QRadioButton(QString::fromUtf8(tb));
        (first ? RadioButton[a] : RadioButton[b])->setChecked(true);
        l->addWidget(RadioButton[a]);
        l->addWidget(RadioButton[b]);
        return g;
    };
    // The print mode starts on the second button (many kinds), because first is false here.
    // Underline and frame start on "是".
    g2->addWidget(choice(QStringLiteral("标签打印方式"), 5, "打印一种商品标签", 6, "打印多种商品标签", false), 1, 0);
    g2->addWidget(choice(QStringLiteral("标签内容是否打印下划线"), 3, "是", 4, "否", true), 1, 1);
    g2->addWidget(choice(QStringLiteral("标签是否打印边框"), 1, "是", 2, "否", true), 2, 0);
    // Placeholder values, kept only until FormShow loads the stored layout.
    for (int i : { 7, 8, 9, 11, 12, 13, 16 })
        SpinEdit[i]->setValue(1);
    PageControl1->addTab(page2, kLabelSetup);

    // ---- 标签内容设置
    auto* page3 = new QWidget;
    auto* g3 = new QGridLayout(page3);
    g3->addWidget(new QLabel(QStringLiteral("[可选项目：]")), 0, 0);
    g3->addWidget(new QLabel(QStringLiteral("[被选项目：]")), 0, 1);
    CheckListBox2 = new QListWidget;
    DBGrid2 = new QTableView;
    DBGrid2->verticalHeader()->hide();
    g3->addWidget(CheckListBox2, 1, 0);
    g3->addWidget(DBGrid2, 1, 1);
    g3->setColumnStretch(1, 3);
    g3->setColumnStretch(0, 1);
    // Every change to a tick is routed through Guarded to CheckListBox2ClickCheck, which updates
    // uptemp to match.
    connect(CheckListBox2, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { Guarded([this, item] { CheckListBox2ClickCheck(item); }); });
    PageControl1->addTab(page3, kLabelItems);

    // The callbacks are given in this order: preview, print, spreadsheet, add item, delete item.
    BuildButtonBar(
        outer, [this] { SpeedButton10Click(); }, [this] { SpeedButton11Click(); }, [this] { SpeedButton5Click(); },
        [this] { SpeedButton3Click(); }, [this] { SpeedButton4Click(); });
    resize(820, 480);
}

void TFtmprintset::FormShow()
{
    // The window is marked loaded first, so that the destructor's FormClose still drops uptemp if
    // a later step here throws.
    MarkLoaded();
    Ftmprintset = this;
    QSqlDatabase db = Db();
    CreateStagedTable(db, QStringLiteral("uptemp"));
    Qprintset = Read(db, LabelPrintName);
    {
        // Signals are blocked so that clearing the list sends no tick changes to uptemp.
        const QSignalBlocker block(CheckListBox2);
        CheckListBox2->clear();
    }
    // The ticked items are staged in Qprintset order and numbered 1, 2, 3 and so on.
    int counter = 1;
    // Setting names are matched without regard to case, while content items are matched against
    // kLabelItems exactly.
    auto is = [](const PrintsetRow& row, const char* name) {
        return row.setname.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0;
    };
    for (const PrintsetRow& row : Qprintset) {
        if (row.setname == kLabelItems) {
            AddCheckItem(CheckListBox2, row.cfname, ::FlagOn(row.ifp));
            if (::FlagOn(row.ifp))
                StageLayoutRow(db, QStringLiteral("uptemp"), counter++, row);
        } else if (is(row, "大标题") || is(row, "小标题") || is(row, "标签字体")) {
            // Chooses the font slot: 1 for the big title, 2 for the small title, 3 for the label
            // font.
            const int d = is(row, "大标题") ? 1 : is(row, "小标题") ? 2 : 3;
            if (d == 1)
                Edit1->setText(row.cfname);
            if (d == 2)
                Edit2->setText(row.cfname);
            FontDialog[d].face = row.fontname.isEmpty() ? kDefaultFace : row.fontname;
            // A stored size of 0 or less falls back to 20 for the big title, 16 for the small
            // title, or kDefaultSize for the label font.
            FontDialog[d].size = row.fontsize > 0 ? row.fontsize : (d == 1 ? 20 : d == 2 ? 16 : kDefaultSize);
        } else if (is(row, "打印纸")) {
            ShowPaperRow(row, ComboBox1, SpinEdit[5], SpinEdit[6]);
            ShowWay(row.way);
        } else if (is(row, "页边距")) {
            SpinEdit[1]->setValue(row.tp);
            SpinEdit[2]->setValue(row.height);
            SpinEdit[3]->setValue(row.lft);
            SpinEdit[4]->setValue(row.width);
        } else if (is(row, "不打印项目名称")) {
            if (::FlagOn(row.efname))
                CheckBox2->setChecked(true);
        } else if (is(row, "条码位置大小")) {
            SpinEdit[7]->setValue(row.lft);
            SpinEdit[8]->setValue(row.tp);
            SpinEdit[11]->setValue(row.height);
            // The ord follows the order of ComboBox2's entries. Any value outside 0 to 2 leaves no
            // kind selected.
            ComboBox2->setCurrentIndex(row.ord >= 0 && row.ord <= 2 ? row.ord : -1);
            CheckBox1->setChecked(::FlagOn(row.ifp));
        } else if (is(row, "标签位置大小")) {
            SpinEdit[12]->setValue(row.lft);
            SpinEdit[13]->setValue(row.tp);
            SpinEdit[16]->setValue(row.width);
            SpinEdit[9]->setValue(row.height);
        } else if (is(row, "标签间隔")) {
            // Gaps may hold fractions: read the stored values themselves.
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select lft, tp from printset where pname=? and setname=?"));
            q.addBindValue(LabelPrintName);
            // The row's own setname is bound, not a literal, so a name that matched only without
            // regard to case still finds its stored row.
            q.addBindValue(row.setname);
            if (q.exec() && q.next()) {
                Edit3->setText(QString::number(q.value(0).toDouble()));
                Edit4->setText(QString::number(q.value(1).toDouble()));
            }
        } else if (is(row, "标签打印方式")) {
            // An ord of 0 checks the first button of a pair and any other value checks the second,
            // which mirrors the 0 and 1 that WriteBack stores.
            RadioButton[row.ord != 0 ? 6 : 5]->setChecked(true);
        } else if (is(row, "标签内容是否打印下划线")) {
            RadioButton[row.ord != 0 ? 4 : 3]->setChecked(true);
        } else if (is(row, "标签是否打印边框")) {
            RadioButton[row.ord != 0 ? 2 : 1]->setChecked(true);
        }
    }
    // The previous model is deleted, so showing the window again does not keep a stale model over
    // uptemp.
    delete Quptemp;
    Quptemp = SetUpStagedGrid(this, db, QStringLiteral("uptemp"), DBGrid2, true);
    PageControl1->setCurrentIndex(0);
}

void TFtmprintset::ComboBox1Change() { PaperChoiceChanged(ComboBox1, SpinEdit[5], SpinEdit[6]); }

void TFtmprintset::CheckListBox2ClickCheck(QListWidgetItem* item)
{
    // A null item is ignored. Otherwise the staged row follows the tick, and the grid is selected
    // again to show it.
    if (!item)
        return;
    TickStagedItem(Db(), QStringLiteral("uptemp"), Qprintset, kLabelItems, item->text(), item->checkState() == Qt::Checked);
    Quptemp->select();
}

void TFtmprintset::SpeedButton3Click()
{
    const QString page = PageControl1->tabText(PageControl1->currentIndex());
    // Items can be added only on the content tab. The other two tabs get a message instead.
    if (page == kPageSetup || page == kLabelSetup) {
        ShowMessage(page + QStringLiteral("不能添加打印项目。"), kInfoCaption);
        return;
    }
    const DialogOutcome outcome = AskDialog(kItemNameMode, {}, this);
    // An empty result means the dialog was cancelled, and nothing is added.
    if (outcome.results.isEmpty())
        return;
    const QString name = outcome.results.at(0);
    // Captions must be unique among content items, since deleting and ticking look an item up by
    // its caption.
    for (const PrintsetRow& row : Qprintset) {
        if (row.cfname == name && row.setname == kLabelItems) {
            ShowMessage(QStringLiteral("项目名称不能重复，请重新输入。"), kInfoCaption);
            return;
        }
    }
    QSqlQuery add(Db());
    // A new item is of type kName (a caption with no value), and its idstring is its caption. It
    // starts unticked and is not staged.
    add.prepare(QStringLiteral("insert into printset (pname, setname, cfname, ptype, idstring) values (?, ?, ?, ?, ?)"));
    for (const QString& v : { LabelPrintName, kLabelItems, name, kName, name })
        add.addBindValue(v);
    if (!add.exec())
        throw LocalDbError(add.lastError().text());
    AddCheckItem(CheckListBox2, name, false);
    // The layout is read again, so the next duplicate check sees the new row.
    Qprintset = Read(Db(), LabelPrintName);
}

void TFtmprintset::SpeedButton4Click()
{
    const QString page = PageControl1->tabText(PageControl1->currentIndex());
    if (page == kPageSetup) {
        ShowMessage(page + QStringLiteral("不能删除打印项目。"), kInfoCaption);
        return;
    }
    // On the overall label tab, deleting quietly does nothing, with no message.
    if (page == kLabelSetup)
        return;
    QListWidgetItem* item = CheckListBox2->currentItem();
    if (!item || !item->isSelected()) {
        ShowMessage(QStringLiteral("请先选中需要删除的项目。"), kInfoCaption);
        return;
    }
    if (!AskQuestion(QStringLiteral("是否真的删除此项目？")))
        return;
    const QString name = item->text();
    const PrintsetRow* row = FindItemRow(Qprintset, kLabelItems, name);
    if (!row)
        return;
    // Only items of type kName, the ones this window adds, can be deleted.
    if (row->ptype != kName) {
        ShowMessage(QStringLiteral("不能删除系统项目。"), kInfoCaption);
        return;
    }
    QSqlQuery q(Db());
    // Removes the row both from printset and from the staged table, so the grid and the stored
    // layout agree.
    if (!q.exec(QStringLiteral("delete from printset where pname=") + SqlQuote(LabelPrintName)
                + QStringLiteral(" and setname='标签内容设置' and cfname=") + SqlQuote(name)))
        throw LocalDbError(q.lastError().text());
    QSqlQuery staged(Db());
    staged.prepare(QStringLiteral("delete from uptemp where cfname=?"));
    staged.addBindValue(name);
    if (!staged.exec())
        throw LocalDbError(staged.lastError().text());
    // takeItem only detaches the item, so it is deleted here.
    delete CheckListBox2->takeItem(CheckListBox2->row(item));
    Quptemp->select();
    Qprintset = Read(Db(), LabelPrintName);
}

void TFtmprintset::FormClose()
{
    // MarkClosed lets the rest run once only, whether it is reached from the destructor or called
    // directly.
    if (!MarkClosed())
        return;
    // The grid lets go of its model before the model is deleted.
    DBGrid2->setModel(nullptr);
    delete Quptemp;
    Quptemp = nullptr;
    DropTable(Db(), QStringLiteral("uptemp"));
    if (Ftmprintset == this)
        Ftmprintset = nullptr;
}

// The path is asked for first, so a cancelled dialog writes nothing. The titles and the item
// choices are saved in one transaction, rolled back on any exception and rethrown. Each printed
// kNameValue item then becomes a column whose values come from the records.
void TFtmprintset::SpeedButton5Click()
{
    // Where the workbook goes, before anything is written.
    const QString path = ChooseWorkbookPath(this, Edit1->text().isEmpty() ? LabelPrintName : Edit1->text());
    if (path.isEmpty())
        return;
    QSqlDatabase db = Db();
    if (!db.transaction())
        throw LocalDbError(db.lastError().text());
    try {
        WriteTitle(db, LabelPrintName, QStringLiteral("大标题"), Edit1->text(), FontDialog[1], QStringLiteral("隶书"), 46, false);
        WriteTitle(db, LabelPrintName, QStringLiteral("小标题"), Edit2->text(), FontDialog[2], QStringLiteral("隶书"), 42, false);
        WriteSectionChoices(db, LabelPrintName, { { kLabelItems, QStringLiteral("uptemp") } }, true, false);
        if (!db.commit())
            throw LocalDbError(db.lastError().text());
    } catch (...) {
        db.rollback();
        throw;
    }
    Qprintset = Read(db, LabelPrintName);
    QList<PrintsetRow> printed;
    for (const PrintsetRow& row : Qprintset)
        if (::FlagOn(row.ifp))
            printed << row;
    std::shared_ptr<RowSource> records = LabelGoodsSet;
    // For purchase labels, the rows come from the staged document lines instead, or from none at
    // all when LabelDocSet is empty.
    if (LabelTitle == kPurchaseLabels)
        records = LabelDocSet.isEmpty() ? nullptr : std::make_shared<TableRows>(db, LabelDocSet);

    ExportBook book(path);
    ExportCursor at { book };
    at.Titles(printed);
    // One row is left blank between the titles and the column headers.
    const int top = at.i + 2;
    int column = 1, last = 0;
    for (const PrintsetRow& row : printed) {
        if (row.setname != kLabelItems || row.ptype != kNameValue)
            continue;
        // Goods numbers and barcodes stay text; prices become numbers.
        const ExportBook::Cell kind = records && records->Figure(row.efname) ? ExportBook::Cell::Figure : ExportBook::Cell::Text;
        int i = top;
        book.Set(i++, column, row.cfname, ExportBook::Cell::Caption);
        for (int r = 0; records && r < records->Count(); ++r)
            book.Set(i++, column, records->Value(r, row.efname), kind);
        ++column;
        // Ends as the row after the last value of the last column, so the footer is placed below
        // the table.
        last = i;
    }
    at.LowerAndFooter(printed, last, false, Fmain ? Fmain->BusinessDate : QString());
    FinishWorkbook(book);
}

// The opener builds a modal label window from the fields, runs it, destroys it (which closes it
// through the destructor), and then restores the earlier Ftmprintset.
void RegisterLabelOpener()
{
    // Fields in: LabelPrintName; LabelGoodsSet (the select of the goods to
    // label, read through a client data set); LabelDocSet (the staged
    // table of purchase lines); BarcodeLength; LabelTitle.
    RegisterWindowOpener(QStringLiteral("TFtmprintset"), [](WindowFields& fields) {
        TFtmprintset* kept = Ftmprintset;
        auto window = std::make_unique<TFtmprintset>(Fmain);
        Ftmprintset = window.get();
        window->LabelPrintName = fields.value(QStringLiteral("LabelPrintName"));
        window->LabelDocSet = fields.value(QStringLiteral("LabelDocSet"));
        // A BarcodeLength that is not a number becomes 0, which leaves the chosen EAN kind as it
        // is.
        window->BarcodeLength = fields.value(QStringLiteral("BarcodeLength")).toInt();
        window->LabelTitle = fields.value(QStringLiteral("LabelTitle"));
        const QString goods = fields.value(QStringLiteral("LabelGoodsSet"));
        // The data set is made every time, but it is opened and wrapped only when a goods select
        // is given.
        auto set = std::make_shared<ClientDataSet>(&::data->SocketConnection1, 4);
        if (!goods.isEmpty()) {
            set->Open(goods);
            // The deleter captures the shared data set, so the data set lives as long as the
            // wrapper that reads it.
            window->LabelGoodsSet = std::shared_ptr<RowSource>(new DataSetRows(set.get()), [set](RowSource* r) { delete r; });
        }
        window->exec();
        window.reset();
        Ftmprintset = kept;
    });
}
