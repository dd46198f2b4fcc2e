/*
 * Implements the print settings window, together with the font, picture and Yes/No choosers its
 * buttons use, each of which can be swapped for another function. FormShow creates one staged
 * table per item section and reads the layout named by PrintName into Qprintset. It fills the spin
 * boxes, check boxes, font choices and check lists from those rows, copies each printed section
 * item into its staged table, and binds a grid model to that table. Ticking, adding or deleting an
 * item goes to the staged table or the printset table, then rereads the grid or the layout.
 * FormClose releases the models and drops the staged tables, and Fprintset points at the window
 * between FormShow and FormClose.
 */
#include "printing/Uprintset.h"
#include "printing/stagedsection.h"

#include "shell/Udialog.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "sqltext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PrintLayout;

// Set by FormShow; FormClose clears it only while it still points at the closing window.
TFprintset* Fprintset = nullptr;

namespace {

// Each slot is a function-local static built on first use; an empty function in a slot means the
// standard dialog is used.
FontChooser& FontChooserSlot()
{
    static FontChooser chooser;
    return chooser;
}
PictureChooser& PictureChooserSlot()
{
    static PictureChooser chooser;
    return chooser;
}
QuestionAsker& QuestionSlot()
{
    static QuestionAsker asker;
    return asker;
}

// Tab titles that the add and delete handlers compare with the current tab's text; kItemNameMode
// names the dialog SpeedButton3Click opens.
const QString kPageSetup = QStringLiteral("页面设置");
const QString kOtherSetup = QStringLiteral("其它设置");
const QString kItemNameMode = QStringLiteral("打印项目名称");

// The wide -1000 to 10000 range lets stored millimetre values load without being clamped to
// QSpinBox's default 0 to 99.
QSpinBox* Spin()
{
    auto* s = new QSpinBox;
    s->setRange(-1000, 10000);
    return s;
}

} // namespace

// Installs a replacement and returns the one it replaced so a caller can restore it; an empty
// function brings back the QFontDialog path.
FontChooser SetFontChooser(FontChooser chooser)
{
    FontChooser previous = FontChooserSlot();
    FontChooserSlot() = std::move(chooser);
    return previous;
}

// Uses the replacement's answer when one is set; otherwise runs QFontDialog seeded with the
// choice's current font and changes the choice only on acceptance.
bool ChooseFont(LayoutFontChoice& choice, QWidget* parent)
{
    if (FontChooserSlot())
        return FontChooserSlot()(choice, parent);
    bool ok = false;
    const QFont before = choice.font();
    const QFont chosen = QFontDialog::getFont(&ok, before, parent);
    if (!ok)
        return false;
    // The layout keeps its Windows face while the family stays the mapped one.
    if (chosen.family() != before.family())
        choice.face = chosen.family();
    // pointSize() is -1 for fonts sized in pixels, so the previous size is kept then; a 14 point
    // pick sets size 14.
    choice.size = chosen.pointSize() > 0 ? chosen.pointSize() : choice.size;
    choice.style = FontStyleWords(chosen);
    return true;
}

// Same swap-and-return-previous rule as SetFontChooser; ChoosePicture reads this slot.
PictureChooser SetPictureChooser(PictureChooser chooser)
{
    PictureChooser previous = PictureChooserSlot();
    PictureChooserSlot() = std::move(chooser);
    return previous;
}

// Same swap-and-return-previous rule; AskQuestion reads this slot.
QuestionAsker SetQuestionAsker(QuestionAsker asker)
{
    QuestionAsker previous = QuestionSlot();
    QuestionSlot() = std::move(asker);
    return previous;
}

// Without a replacement, asks over the active window; any answer other than Yes gives false.
bool AskQuestion(const QString& text)
{
    if (QuestionSlot())
        return QuestionSlot()(text);
    return QMessageBox::question(QApplication::activeWindow(), kConfirmCaption, text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

// BusinessDate stays empty when there is no main window.
TFprintset::TFprintset(QWidget* parent) : PrintWindowBase(parent)
{
    setWindowTitle(QStringLiteral("打印设置"));
    if (Fmain)
        BusinessDate = Fmain->BusinessDate;
    // Order matters: index 0 is the table section, which SpeedButton3Click refuses to extend, and
    // sections 0 to 3 sit on tabs 1 to 4 as CurrentSection assumes.
    Sections[0] = { kTable, QStringLiteral("listtemp"), QStringLiteral("表格设置") };
    Sections[1] = { kUpper, QStringLiteral("uptemp"), QStringLiteral("上部内容设置") };
    Sections[2] = { kLower, QStringLiteral("downtemp"), QStringLiteral("下部内容设置") };
    Sections[3] = { kFooter, QStringLiteral("tailtemp"), QStringLiteral("表尾设置") };
    BuildControls();
}

TFprintset::~TFprintset()
{
    // Only a window that FormShow loaded has staged tables to drop; FormClose's own guard makes
    // this call a no-op after a normal close.
    if (Loaded())
        Guarded([this] { FormClose(); });
}

// Every query of the window goes to the settings database of the shared data module.
QSqlDatabase TFprintset::Db() const { return ::data->Dbsetdata; }

void TFprintset::BuildControls()
{
    auto* outer = new QVBoxLayout(this);
    PageControl1 = new QTabWidget;
    outer->addWidget(PageControl1);
    // Arrays are used from index 1, so slot 0 of SpinEdit and CheckBox stays null.
    for (int i = 1; i <= 23; ++i)
        SpinEdit[i] = Spin();
    for (int i = 1; i <= 9; ++i)
        CheckBox[i] = new QCheckBox;
    Edit1 = new QLineEdit;
    Edit2 = new QLineEdit;
    Edit3 = new QLineEdit;
    Edit4 = new QLineEdit;

    auto button = [this](const QString& text, std::function<void()> action) { return Button(text, std::move(action)); };

    // ---- 页面设置
    auto* page1 = new QWidget;
    auto* grid1 = new QGridLayout(page1);
    auto* titles = new QGroupBox(QStringLiteral("标题"));
    auto* tf = new QGridLayout(titles);
    tf->addWidget(new QLabel(QStringLiteral("大标题：")), 0, 0);
    tf->addWidget(Edit1, 0, 1);
    tf->addWidget(button(QStringLiteral("大标题字体"), [this] { ChooseFontOf(1); }), 0, 2);
    tf->addWidget(new QLabel(QStringLiteral("大标题左间距(毫米)：")), 0, 3);
    tf->addWidget(SpinEdit[14], 0, 4);
    tf->addWidget(new QLabel(QStringLiteral("小标题：")), 1, 0);
    tf->addWidget(Edit2, 1, 1);
    tf->addWidget(button(QStringLiteral("小标题字体"), [this] { ChooseFontOf(2); }), 1, 2);
    tf->addWidget(new QLabel(QStringLiteral("小标题左间距(毫米)：")), 1, 3);
    tf->addWidget(SpinEdit[15], 1, 4);
    grid1->addWidget(titles, 0, 0, 1, 2);

    // Builds one picture group from a path edit and four spin indices, and seeds the spins with
    // height 12, top 0, width 12 and left 170 until FormShow loads the layout's values.
    auto pictureGroup = [&](const QString& title, QLineEdit* edit, int h, int t, int w, int l) {
        auto* g = new QGroupBox(title);
        auto* f = new QGridLayout(g);
        f->addWidget(new QLabel(QStringLiteral("标志图片")), 0, 0);
        f->addWidget(edit, 0, 1, 1, 2);
        f->addWidget(button(QStringLiteral("..."), [this, edit] { ChoosePicture(edit); }), 0, 3);
        f->addWidget(new QLabel(QStringLiteral("高度(毫米)：")), 1, 0);
        f->addWidget(SpinEdit[h], 1, 1);
        f->addWidget(new QLabel(QStringLiteral("上边距(毫米)：")), 1, 2);
        f->addWidget(SpinEdit[t], 1, 3);
        f->addWidget(new QLabel(QStringLiteral("宽度(毫米)：")), 2, 0);
        f->addWidget(SpinEdit[w], 2, 1);
        f->addWidget(new QLabel(QStringLiteral("左间距(毫米)：")), 2, 2);
        f->addWidget(SpinEdit[l], 2, 3);
        SpinEdit[h]->setValue(12);
        SpinEdit[t]->setValue(0);
        SpinEdit[w]->setValue(12);
        SpinEdit[l]->setValue(170);
        return g;
    };
    // The company logo uses spin 16 for height, 17 for top, 18 for width and 19 for left;
    // FormShow, WriteBack and BuildReport use the same mapping.
    grid1->addWidget(pictureGroup(QStringLiteral("公司标志"), Edit3, 16, 17, 18, 19), 1, 0);

    auto* paper = BuildPaperGroup(SpinEdit[5], SpinEdit[6], [this] { ComboBox1Change(); });
    // The margin group goes into row 3 of the paper group's grid across four columns, which
    // requires BuildPaperGroup to give the group a QGridLayout.
    static_cast<QGridLayout*>(paper->layout())->addWidget(BuildMarginGroup(SpinEdit[1], SpinEdit[2], SpinEdit[3], SpinEdit[4]), 3, 0, 1, 4);
    grid1->addWidget(paper, 1, 1);
    PageControl1->addTab(page1, kPageSetup);

    // ---- the four item sections
    for (int s = 0; s < 4; ++s) {
        StagedSection& section = Sections[s];
        auto* page = new QWidget;
        auto* layout = new QGridLayout(page);
        layout->addWidget(new QLabel(QStringLiteral("[可选项目：]")), 0, 0);
        layout->addWidget(new QLabel(QStringLiteral("[被选项目：]")), 0, 1);
        section.list = new QListWidget;
        section.grid = new QTableView;
        section.grid->verticalHeader()->hide();
        layout->addWidget(section.list, 1, 0);
        layout->addWidget(section.grid, 1, 1);
        layout->setColumnStretch(1, 3);
        layout->setColumnStretch(0, 1);
        // Capturing the section index lets one handler serve all four lists.
        connect(section.list, &QListWidget::itemChanged, this,
                [this, s](QListWidgetItem* item) { Guarded([this, s, item] { CheckListClickCheck(s, item); }); });
        PageControl1->addTab(page, section.page);
    }

    // ---- 其它设置
    auto* page6 = new QWidget;
    auto* g6 = new QGridLayout(page6);
    // Index 0 is empty so the captions line up with CheckBox[1] to CheckBox[9].
    const char* checks[] = { "", "不打印项目名称", "不打印表格线", "不打印表头", "不打印表尾分隔线", "打印上部分隔线",
                             "打印下部分隔线", "每页固定打印", "用表格形式打印", "加粗表格线" };
    auto* flags = new QGroupBox;
    auto* ff = new QGridLayout(flags);
    for (int i = 1; i <= 9; ++i) {
        CheckBox[i]->setText(QString::fromUtf8(checks[i]));
        // Box 7 shares its cell with spin 13, the fixed row count, and a trailing label; (i - 1) /
        // 2 and (i - 1) % 2 put it at row 3, column 0.
        if (i == 7) {
            auto* row = new QHBoxLayout;
            row->addWidget(CheckBox[7]);
            row->addWidget(SpinEdit[13]);
            row->addWidget(new QLabel(QStringLiteral("行")));
            row->addStretch();
            ff->addLayout(row, (i - 1) / 2, (i - 1) % 2);
        } else {
            ff->addWidget(CheckBox[i], (i - 1) / 2, (i - 1) % 2);
        }
    }
    g6->addWidget(flags, 0, 0);
    auto* spacing = new QGroupBox;
    auto* sf = new QGridLayout(spacing);
    // Pairs of spin index and label, two to a row: entry i goes to row i / 2 and label column (i %
    // 2) * 2, so the six entries fill rows 0 to 2 and the font buttons take row 3.
    const QList<QPair<int, const char*>> spins = { { 7, "大标题上间距(毫米)：" }, { 8, "表格上间距(毫米)：" },
                                                   { 9, "小标题上间距(毫米)：" }, { 10, "表格左间距(毫米)：" },
                                                   { 11, "表头行高(毫米)：" },   { 12, "表格行高(毫米)：" } };
    for (int i = 0; i < spins.size(); ++i) {
        sf->addWidget(new QLabel(QString::fromUtf8(spins[i].second)), i / 2, (i % 2) * 2);
        sf->addWidget(SpinEdit[spins[i].first], i / 2, (i % 2) * 2 + 1);
    }
    auto* fonts = new QHBoxLayout;
    fonts->addWidget(button(QStringLiteral("表格字体"), [this] { ChooseFontOf(3); }));
    fonts->addWidget(button(QStringLiteral("表尾字体"), [this] { ChooseFontOf(4); }));
    fonts->addWidget(button(QStringLiteral("其它内容字体"), [this] { ChooseFontOf(5); }));
    fonts->addStretch();
    sf->addLayout(fonts, 3, 0, 1, 4);
    g6->addWidget(spacing, 0, 1);
    g6->addWidget(pictureGroup(QStringLiteral("质量安全标志"), Edit4, 20, 21, 22, 23), 1, 0, 1, 2);
    PageControl1->addTab(page6, kOtherSetup);

    // Callbacks in the order preview, print, spreadsheet, add item, delete item.
    BuildButtonBar(
        outer, [this] { SpeedButton10Click(); }, [this] { SpeedButton11Click(); }, [this] { SpeedButton5Click(); },
        [this] { SpeedButton3Click(); }, [this] { SpeedButton4Click(); });
    resize(860, 560);
}

void TFprintset::keyPressEvent(QKeyEvent* event)
{
    // Escape goes through close() instead of the base class's reject path.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Rereads every layout row of PrintName; add and delete call it so that later duplicate checks and
// FindItemRow see the change.
void TFprintset::ReopenLayout() { Qprintset = Read(Db(), PrintName); }

// Requires the section's model, which FormShow creates; reselecting makes the grid show the staged
// table again.
void TFprintset::ReloadSection(int s)
{
    StagedSection& section = Sections[s];
    section.model->select();
}

void TFprintset::FormShow()
{
    MarkLoaded();
    Fprintset = this;
    // Staged tables must exist before the loop below copies printed items into them.
    QSqlDatabase db = Db();
    for (const StagedSection& section : Sections)
        CreateStagedTable(db, section.table);
    ReopenLayout();
    // Next ord per section, starting at 1; each printed item takes the next value, so the staged
    // ord follows the layout's row order.
    int counters[4] = { 1, 1, 1, 1 };
    for (StagedSection& section : Sections) {
        const QSignalBlocker block(section.list);
        section.list->clear();
    }
    auto spin = [this](int i, int value) { SpinEdit[i]->setValue(value); };
    for (const PrintsetRow& row : Qprintset) {
        const QString set = row.setname;
        // Setting names match case-insensitively, while section keys below compare exactly.
        auto is = [&set](const char* name) { return set.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0; };
        bool sectionRow = false;
        // A section row goes into its list, ticked when ifp is on, and only ticked rows are
        // staged; a section row never reaches the setting names below.
        for (int s = 0; s < 4; ++s) {
            if (set != Sections[s].key)
                continue;
            sectionRow = true;
            StagedSection& section = Sections[s];
            AddCheckItem(section.list, row.cfname, ::FlagOn(row.ifp));
            if (::FlagOn(row.ifp))
                StageLayoutRow(db, section.table, counters[s]++, row);
        }
        if (sectionRow)
            continue;
        // The title font falls back to the default face, and to size 20 for the big title or 16
        // for the small one when the stored size is not positive.
        if (is("大标题") || is("小标题")) {
            const bool big = is("大标题");
            (big ? Edit1 : Edit2)->setText(row.cfname);
            LayoutFontChoice& font = FontDialog[big ? 1 : 2];
            font.face = row.fontname.isEmpty() ? kDefaultFace : row.fontname;
            font.size = row.fontsize > 0 ? row.fontsize : (big ? 20 : 16);
            font.style = row.fontstyle;
        } else if (is("公司标志")) {
            Edit3->setText(row.content);
            // Fields map lft to 19, tp to 17, width to 18 and height to 16, matching the group
            // built in BuildControls.
            spin(19, row.lft), spin(17, row.tp), spin(18, row.width), spin(16, row.height);
        } else if (is("质量安全标志")) {
            Edit4->setText(row.content);
            spin(23, row.lft), spin(21, row.tp), spin(22, row.width), spin(20, row.height);
        } else if (is("打印纸")) {
            ShowPaperRow(row, ComboBox1, SpinEdit[5], SpinEdit[6]);
            ShowWay(row.way);
        } else if (is("页边距")) {
            // Margins are stored as tp for top, height for bottom, lft for left and width for
            // right, and go into spins 1 to 4.
            spin(1, row.tp), spin(2, row.height), spin(3, row.lft), spin(4, row.width);
        } else if (is("固定打印行数")) {
            // Flags only tick boxes here; nothing in FormShow unticks them.
            if (::FlagOn(row.efname))
                CheckBox[7]->setChecked(true);
            spin(13, row.height);
        } else if (is("大标题左间距")) {
            spin(14, row.lft);
        } else if (is("小标题左间距")) {
            spin(15, row.lft);
        } else if (is("大标题上间距")) {
            spin(7, row.tp);
        } else if (is("小标题上间距")) {
            spin(9, row.tp);
        } else if (is("表格上间距")) {
            spin(8, row.tp);
        } else if (is("表格左间距")) {
            spin(10, row.lft);
        } else if (is("表头行高")) {
            spin(11, row.height);
        } else if (is("表格行高")) {
            spin(12, row.height);
        } else if (is("表格字体") || is("表尾字体") || is("其它内容字体")) {
            LayoutFontChoice& font = FontDialog[is("表格字体") ? 3 : is("表尾字体") ? 4 : 5];
            font.face = row.fontname.isEmpty() ? kDefaultFace : row.fontname;
            font.size = row.fontsize > 0 ? row.fontsize : kDefaultSize;
            font.style.clear();
        } else {
            // Maps each flag name to its box; box 7 is read from 固定打印行数 above, so it is absent
            // here.
            const QList<QPair<const char*, int>> flags = { { "不打印项目名称", 1 }, { "不打印表格线", 2 }, { "不打印表头", 3 },
                                                           { "不打印表尾分隔线", 4 }, { "打印上部分隔线", 5 }, { "打印下部分隔线", 6 },
                                                           { "加粗表格线", 9 },     { "用表格形式打印", 8 } };
            for (const auto& [name, box] : flags)
                if (is(name) && ::FlagOn(row.efname))
                    CheckBox[box]->setChecked(true);
        }
    }
    // Models are rebuilt after staging so each grid reads the freshly filled table; the old model
    // is deleted first.
    for (StagedSection& section : Sections) {
        delete section.model;
        section.model = SetUpStagedGrid(this, db, section.table, section.grid, false);
    }
    // Runs last so defaults fill only what the layout lacked.
    SupplyLackingSetup();
    PageControl1->setCurrentIndex(0);
}

void TFprintset::ComboBox1Change() { PaperChoiceChanged(ComboBox1, SpinEdit[5], SpinEdit[6]); }

void TFprintset::CheckListClickCheck(int s, QListWidgetItem* item)
{
    // Ignores null items and indices outside the four sections.
    if (!item || s < 0 || s > 3)
        return;
    // Passes the item's caption and tick state together with the section's key and table, then
    // reselects the grid to show the result.
    TickStagedItem(Db(), Sections[s].table, Qprintset, Sections[s].key, item->text(), item->checkState() == Qt::Checked);
    ReloadSection(s);
}

int TFprintset::CurrentSection() const
{
    const int page = PageControl1->currentIndex();
    // Tab 0 is 页面设置 and tab 5 is 其它设置; tabs 1 to 4 give sections 0 to 3, so tab 2 gives section 1.
    return page >= 1 && page <= 4 ? page - 1 : -1;
}

void TFprintset::SpeedButton3Click()
{
    const QString page = PageControl1->tabText(PageControl1->currentIndex());
    // The table section is refused too, so CurrentSection below is always 1, 2 or 3 here.
    if (page == kPageSetup || page == Sections[0].page || page == kOtherSetup) {
        ShowMessage(page + QStringLiteral("不能添加打印项目。"), kInfoCaption);
        return;
    }
    const DialogOutcome outcome = AskDialog(kItemNameMode, {}, this);
    // A cancelled or short answer has fewer than two results; the first is the name and the second
    // the content.
    if (outcome.results.size() < 2)
        return;
    const QString name = outcome.results.at(0);
    const QString content = outcome.results.at(1);
    const StagedSection& section = Sections[CurrentSection()];
    // Names must be unique within the section, compared exactly against Qprintset as last read.
    for (const PrintsetRow& row : Qprintset) {
        if (row.cfname == name && row.setname == section.key) {
            ShowMessage(QStringLiteral("项目名称不能重复，请重新输入。"), kInfoCaption);
            return;
        }
    }
    QSqlQuery add(Db());
    // A new item is printed (ifp 'true'), 50 wide and 7 high, of type kDataValue, and uses its
    // name as its idstring.
    add.prepare(QStringLiteral("insert into printset (pname, setname, cfname, content, ptype, idstring, ifp, width, height) "
                               "values (?, ?, ?, ?, ?, ?, 'true', 50, 7)"));
    for (const QString& v : { PrintName, section.key, name, content, kDataValue, name })
        add.addBindValue(v);
    if (!add.exec())
        throw LocalDbError(add.lastError().text());
    // Enters the list unticked; the rows are reread so later checks include it.
    AddCheckItem(section.list, name, false);
    ReopenLayout();
}

void TFprintset::SpeedButton4Click()
{
    const QString page = PageControl1->tabText(PageControl1->currentIndex());
    // Deletion is allowed on all four section tabs, so s is 0 to 3 here.
    if (page == kPageSetup || page == kOtherSetup) {
        ShowMessage(page + QStringLiteral("不能删除打印项目。"), kInfoCaption);
        return;
    }
    const int s = CurrentSection();
    StagedSection& section = Sections[s];
    QListWidgetItem* item = section.list->currentItem();
    // Requires an item that is both current and selected.
    if (!item || !item->isSelected()) {
        ShowMessage(QStringLiteral("请先选中需要删除的项目。"), kInfoCaption);
        return;
    }
    if (!AskQuestion(QStringLiteral("是否真的删除此项目？")))
        return;
    const QString name = item->text();
    const PrintsetRow* row = FindItemRow(Qprintset, section.key, name);
    if (!row)
        return;
    // Table items can be deleted only when efname contains AB, other sections' items only when
    // ptype is kName or kDataValue; everything else counts as a system item.
    const bool system = s == 0 ? !row->efname.contains(QLatin1String("AB"))
                               : (row->ptype != kName && row->ptype != kDataValue);
    if (system) {
        ShowMessage(QStringLiteral("不能删除系统项目。"), kInfoCaption);
        return;
    }
    QSqlQuery q(Db());
    // Removes the row from the layout, then from the staged table by case-insensitive cfname, so
    // neither the grid nor a later write-back keeps it.
    if (!q.exec(QStringLiteral("delete from printset where pname=") + SqlQuote(PrintName) + QStringLiteral(" and setname=")
                + SqlQuote(section.key) + QStringLiteral(" and cfname=") + SqlQuote(name)))
        throw LocalDbError(q.lastError().text());
    QSqlQuery staged(Db());
    staged.prepare(QStringLiteral("delete from ") + section.table + QStringLiteral(" where lower(cfname)=lower(?)"));
    staged.addBindValue(name);
    if (!staged.exec())
        throw LocalDbError(staged.lastError().text());
    // takeItem only detaches the item from the list, so it is deleted here.
    delete section.list->takeItem(section.list->row(item));
    ReloadSection(s);
    ReopenLayout();
}

void TFprintset::ChooseFontOf(int dialog)
{
    // FontDialog 1 and 2 are the titles, 3 the table, 4 the footer and 5 other content; any other
    // index is ignored.
    if (dialog >= 1 && dialog <= 5)
        ChooseFont(FontDialog[dialog], this);
}

void TFprintset::ChoosePicture(QLineEdit* edit)
{
    QString file;
    // An empty file name means cancelled and leaves the edit as it was.
    if (PictureChooserSlot())
        file = PictureChooserSlot()(this);
    else
        file = QFileDialog::getOpenFileName(this, QString(), QString(),
                                            QStringLiteral("(*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf) (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf)"));
    if (!file.isEmpty())
        edit->setText(file);
}

void TFprintset::FormClose()
{
    // MarkClosed gives false once the window is closed, so a second call, such as the
    // destructor's, does nothing.
    if (!MarkClosed())
        return;
    for (StagedSection& section : Sections) {
        // Grids are detached before their models are deleted so no view holds a deleted model.
        if (section.grid)
            section.grid->setModel(nullptr);
        delete section.model;
        section.model = nullptr;
    }
    // Tables are dropped only after the models reading them are gone.
    for (const StagedSection& section : Sections)
        DropTable(Db(), section.table);
    if (Fprintset == this)
        Fprintset = nullptr;
}
