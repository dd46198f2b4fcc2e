// The custom tab of the report window: the condition builder writing into
// the memo, the custom query and its condition files.
#include "Uquery.h"
#include "draftcost.h"

#include "reports/framework/classfold.h"
#include "reports/framework/customquery.h"
#include "reports/framework/reporttraits.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/conditions.h"
#include "shell/rights.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>
#include <QToolButton>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Both value controls are found and deleted by these object names. SpeedButton4Click reads the
// condition's value through kValueName.
const QString kValueName = QStringLiteral("qvalue");
const QString kValueButtonName = QStringLiteral("qvalue_1");

// Enter in the value edit of the custom tab.
class EnterFilter : public QObject {
public:
    // Parented to the edit, the filter is deleted together with it.
    EnterFilter(QObject* parent, std::function<void()> onEnter) : QObject(parent), m_onEnter(std::move(onEnter)) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                // Returning true keeps the Enter key from reaching the edit. All other events pass
                // on.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

QString FirstQstring(const QString& rname, const char* setname)
{
    const QList<DefinitionRow> rows = ReadDefinition(rname, S(setname), false, false, false);
    // An empty QString is returned when the set has no rows.
    return rows.isEmpty() ? QString() : rows.first().row.qstring;
}

// The condition files start in the folder above the program's folder.
QString ConditionFolder() { return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/..")); }

} // namespace

// The window repaints, shows the wait cursor and disables itself for the work. restore undoes all
// three, also when work throws, and the exception is then rethrown.
void TFquery::RunBusy(const std::function<void()>& work)
{
    repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    auto restore = [this] {
        ShowProgress(QString());
        QApplication::restoreOverrideCursor();
        setEnabled(true);
    };
    try {
        work();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TFquery::WireCustomTab()
{
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { ComboBox1Change(); }); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { ComboBox2Change(); }); });
    // The memo change only enables the connector buttons, so it is not guarded.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { Memo1Change(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { Guarded([this] { SpeedButton4Click(); }); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { Guarded([this] { SpeedButton5Click(); }); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { Guarded([this] { SpeedButton6Click(); }); });
    connect(SpeedButton8, &QToolButton::clicked, this, [this] { Guarded([this] { SpeedButton8Click(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { Guarded([this] { Speedutton2Click(); }); });
    connect(SpeedButton13, &QToolButton::clicked, this, [this] { Guarded([this] { SpeedButton13Click(); }); });
    // A cancelled dialog gives an empty path, which both file handlers treat as nothing to do.
    ChooseConditionFile = [this](bool save, const QString& folder) {
        const QString filter = QStringLiteral("(*.sql)");
        return save ? QFileDialog::getSaveFileName(this, QString(), folder, filter) : QFileDialog::getOpenFileName(this, QString(), folder, filter);
    };
}

// ---------------------------------------------------------------------------
// The condition builder

void TFquery::ComboBox1Change()
{
    // Any earlier value control and chooser are removed before the selected field's controls are
    // built. If no field matches, they stay removed.
    for (const QString& name : { kValueName, kValueButtonName })
        for (QWidget* w : TabSheet2->findChildren<QWidget*>(name, Qt::FindDirectChildrenOnly))
            delete w;
    const DefinitionRow* found = nullptr;
    for (const DefinitionRow& d : CustomRows)
        if (d.row.qstring.isEmpty() && d.row.cfname.compare(ComboBox1->currentText(), Qt::CaseInsensitive) == 0) {
            found = &d;
            break;
        }
    if (!found)
        return;
    const ReadsetRow& r = found->row;
    const int left = Label3->x();
    const int top = ComboBox2->y();
    // A field without a width gets 100 pixels.
    const int width = r.width > 0 ? r.width : 100;
    QWidget* right = nullptr;
    if (r.wobject == QStringLiteral("edit")) {
        auto* edit = new QLineEdit(TabSheet2);
        edit->setObjectName(kValueName);
        edit->setProperty("Tag", r.ord);
        edit->setGeometry(left, top, width, 22);
        edit->installEventFilter(new EnterFilter(edit, [this, edit] { Guarded([&] { CustomValueKeyDown(edit); }); }));
        edit->show();
        right = edit;
        // A date field gets a calendar picker. Each date change goes through CustomChooserClick,
        // which ends in ChooseCustomValue.
        if (r.xzname.contains(S("日期"))) {
            auto* picker = new QDateEdit(TabSheet2);
            picker->setObjectName(kValueButtonName);
            picker->setProperty("Tag", r.ord);
            picker->setCalendarPopup(true);
            picker->setDate(QDate::currentDate());
            picker->setGeometry(edit->x() + edit->width(), top, 22, 20);
            connect(picker, &QDateEdit::dateChanged, this, [this, picker] { Guarded([&] { CustomChooserClick(picker); }); });
            picker->show();
            right = picker;
        } else if (!r.xzname.isEmpty()) {
            auto* button = new QToolButton(TabSheet2);
            button->setObjectName(kValueButtonName);
            button->setProperty("Tag", r.ord);
            button->setText(QStringLiteral("…"));
            button->setAutoRaise(true);
            button->setGeometry(edit->x() + edit->width() + 1, top, 30, 20);
            connect(button, &QToolButton::clicked, this, [this, button] { Guarded([&] { CustomChooserClick(button); }); });
            button->show();
            right = button;
        }
    } else if (r.wobject == QStringLiteral("combobox")) {
        auto* box = new QComboBox(TabSheet2);
        box->setObjectName(kValueName);
        box->setEditable(true);
        if (!r.xzparam.isEmpty())
            box->addItems(r.xzparam.split(S("，")));
        // No value is preselected, so an untouched box gives empty text.
        box->setCurrentIndex(-1);
        box->setGeometry(left, top, width, 22);
        box->show();
        right = box;
    }
    // right is the rightmost control built. CheckBox2, the close flag of a condition, is moved 3
    // pixels past it.
    if (right)
        CheckBox2->move(right->x() + right->width() + 3, CheckBox2->y());
}

void TFquery::ComboBox2Change()
{
    // An operator that takes no value removes the value controls. Any other operator rebuilds them
    // through ComboBox1Change, which discards a value already typed.
    if (CustomQuery::TakesNoValue(ComboBox2->currentText())) {
        for (const QString& name : { kValueName, kValueButtonName })
            for (QWidget* w : TabSheet2->findChildren<QWidget*>(name, Qt::FindDirectChildrenOnly))
                delete w;
        return;
    }
    ComboBox1Change();
}

void TFquery::Memo1Change()
{
    const bool any = !Memo1->toPlainText().isEmpty();
    // The connector buttons are enabled only while the memo has text.
    RadioButton1->setEnabled(any);
    RadioButton2->setEnabled(any);
}

void TFquery::SpeedButton4Click()
{
    if (ComboBox1->currentIndex() < 0 || ComboBox1->currentText().isEmpty()) {
        ShowMessage(S("请选择查询项目。"));
        return;
    }
    if (ComboBox2->currentIndex() < 0 || ComboBox2->currentText().isEmpty()) {
        ShowMessage(S("请选择条件。"));
        return;
    }
    CustomQuery::Condition c;
    // The connectors are disabled only while the memo is empty, so that case marks the first
    // condition. It then enables them and checks RadioButton1, the non-or connector, for the next
    // condition.
    c.first = !(RadioButton1->isEnabled() && RadioButton2->isEnabled());
    if (c.first) {
        RadioButton1->setEnabled(true);
        RadioButton2->setEnabled(true);
        RadioButton1->setChecked(true);
    }
    c.orConnector = RadioButton2->isChecked();
    c.open = CheckBox1->isChecked();
    c.close = CheckBox2->isChecked();
    c.caption = ComboBox1->currentText();
    c.op = ComboBox2->currentText();
    for (const DefinitionRow& d : CustomRows)
        if (d.row.qstring.isEmpty() && d.row.cfname.compare(c.caption, Qt::CaseInsensitive) == 0) {
            c.ftype = d.row.ftype;
            break;
        }
    // When no value control exists, for example after ComboBox2Change removed it, the value stays
    // empty.
    if (QWidget* value = TabSheet2->findChild<QWidget*>(kValueName, Qt::FindDirectChildrenOnly)) {
        if (auto* edit = qobject_cast<QLineEdit*>(value))
            c.value = edit->text();
        else if (auto* box = qobject_cast<QComboBox*>(value))
            c.value = box->currentText();
    }
    // Setting the memo text also fires Memo1Change.
    Memo1->setPlainText(Memo1->toPlainText() + CustomQuery::ConditionText(c));
    // The bracket flags apply to one condition only and are reset after it is appended.
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
}

void TFquery::CustomValueKeyDown(QWidget* sender)
{
    const int tag = sender->property("Tag").toInt();
    for (const DefinitionRow& d : CustomRows) {
        if (d.row.ord != tag || !d.row.qstring.isEmpty())
            continue;
        // Enter on a field without a chooser appends the condition. On a field with a chooser
        // other than 日期选择 it opens that chooser. On a date field it does nothing.
        if (d.row.xzname.isEmpty())
            SpeedButton4Click();
        else if (d.row.xzname != S("日期选择"))
            ChooseCustomValue(tag, sender);
        return;
    }
}

void TFquery::CustomChooserClick(QWidget* sender) { ChooseCustomValue(sender->property("Tag").toInt(), sender); }

// ---------------------------------------------------------------------------
// Reset, query, files

void TFquery::SpeedButton5Click()
{
    // Clears the memo, closes the result data and empties the grid inside a model reset. The
    // totals are then shown again for the empty grid.
    Memo1->clear();
    ClientDataSet1.Close();
    StringGrid1->GridModel()->BeginReset();
    ResultGrid::ClearRows(Grid(), ReportName);
    StringGrid1->GridModel()->EndReset();
    ShowReportTotals();
}

void TFquery::SpeedButton6Click()
{
    // The class filter is cleared so the run is not limited. The plain bar at 5,5 replaces any up
    // and down buttons left from a walk.
    ClassFilter.clear();
    ClearActionBar();
    BuildActionBar(5, 5, QString());
    RunBusy([this] {
        QueryMode = S("自定义一般查询");
        ShowProgress(S("正在查询……"));
        RunCustomQuery(S("一般查询"));
        // Stock is repriced only for reports that carry the trait and only when the price mode is
        // not 成本均价.
        if (ReportTraitTable::Of(ReportName).repricedByPriceMode && PriceMode != S("成本均价"))
            RepriceStock();
        ShowReportTotals();
    });
}

void TFquery::RunCustomQuery(const QString& mode)
{
    const bool byClass = mode == S("按类查询");
    const QString custom = ReportNames::CustomReportName(ReportName);
    QList<ReadsetRow> results;
    // By class, the result columns come from the by-class report. Tables and conditions always
    // come from the custom report.
    for (const DefinitionRow& d : ReadDefinition(byClass ? ReportNames::ByClassReportName(ReportName) : custom, S("查询结果"), true, false, true))
        results.append(d.row);
    if (results.isEmpty()) {
        ShowMessage(ResultGrid::kNoResultText);
        return;
    }

    CustomQuery::Input in;
    in.report = ReportName;
    in.selectList = DraftCost::Select(ReportName, ResultGrid::SelectList(results));
    for (const DefinitionRow& d : ReadDefinition(custom, S("查询表名"), false, false, false))
        in.tables.append(d.row.etname);
    for (const DefinitionRow& d : ReadDefinition(custom, S("查询条件"), false, false, false))
        if (!d.row.qstring.isEmpty())
            in.fixedPieces.append(d.row.qstring);
    // Without a main window or with an empty kind, "interbase" is used.
    const QString kind = Fmain && !Fmain->DatabaseKind.isEmpty() ? Fmain->DatabaseKind : QStringLiteral("interbase");
    if (!TranslateCondition(Memo1->toPlainText(), in.where, custom, in.having, ::data->Dbsetdata, kind)) {
        ShowMessage(kConditionErrorText);
        return;
    }
    in.classFilter = ClassFilter;
    in.includeReversed = IncludeReversed;
    in.superUser = (Fmain ? Fmain->OperatorName : QString()) == kSuperUser;
    in.scope = OperatorScope();
    in.todayOnlySales = TodayOnlySales;
    in.businessDate = Fmain ? Fmain->BusinessDate : QString();
    in.groupPart = FirstQstring(custom, "分组");
    in.orderPart = FirstQstring(custom, "排序");
    const CustomQuery::Result composed = CustomQuery::Compose(in);

    // LastWhere is set first because every category statement is built from it.
    if (byClass) {
        LastWhere = composed.lastWhere;
        RunCustomByClass(results, in.having);
        return;
    }
    try {
        ClientDataSet1.Open(composed.statement);
    } catch (const ServerError&) {
        ShowMessage(kConditionErrorText);
        return;
    }
    // Over the limit, only a message is shown. The grid and LastWhere keep the earlier result.
    if (ReportTraitTable::Of(ReportName).oneTraderRight && OneTraderOnly && ClientDataSet1.RecordCount() > 1) {
        ShowMessage(S("对不起，您一次只能查询一个客商的应收应付。"));
        return;
    }
    // The rows shown are the ones this statement selected: what the
    // actions act on from now.
    LastWhere = composed.lastWhere;
    const Wire::RowSet rows = ReportNames::IsLocallySorted(ReportName) ? SortedLocally(ClientDataSet1.Rows(), in.orderPart)
                                                                        : ClientDataSet1.Rows();
    ResultRows = results;
    BuildGridHeader();
    // Header, clearing and filling happen inside one model reset, and the layout is applied
    // afterwards.
    StringGrid1->GridModel()->BeginReset();
    ResultGrid::ClearRows(Grid(), ReportName);
    FillRow = 1;
    ResultGrid::Filler filler(Grid(), ResultRows, GridContext(), QString(), &FillRow);
    filler.SetColumns(rows.columns);
    filler.Add(rows.rows, int(rows.rows.size()));
    filler.Finish();
    StringGrid1->GridModel()->EndReset();
    StringGrid1->ApplyLayout();
}

void TFquery::RunCustomByClass(const QList<ReadsetRow>& results, const QString& having)
{
    ResultRows = results;
    BuildGridHeader();
    StringGrid1->GridModel()->BeginReset();
    ResultGrid::ClearRows(Grid(), ReportName);
    StringGrid1->GridModel()->EndReset();
    FillRow = 1;
    const QList<ClassWalk::Category> categories = ClassCategories();
    // The categories group their records alike but for the node's own
    // records of a customer report without conditions: those run alone.
    QSet<QString> groupParts;
    for (const ClassWalk::Category& c : categories)
        groupParts.insert(CustomQuery::ClassGroupPart(ReportName, LastWhere, c.exact));
    // The level is folded only when all categories share one group part that is empty or starts
    // with " group by ". Only the term after it is passed, so " group by x" gives "x".
    const QString groupPart = groupParts.size() == 1 ? *groupParts.begin() : QString();
    const QString groupBy = QStringLiteral(" group by ");
    std::optional<QList<std::optional<Wire::RowSet>>> folded;
    if (!categories.isEmpty() && groupParts.size() == 1 && (groupPart.isEmpty() || groupPart.startsWith(groupBy))) {
        ShowProgress(categories.first().label);
        folded = FoldedClassLevel(categories, groupPart.mid(groupPart.isEmpty() ? 0 : groupBy.size()), having);
    }
    for (int i = 0; i < categories.size(); ++i) {
        const ClassWalk::Category& c = categories[i];
        ShowProgress(c.label);
        const QString sql = CustomQuery::ClassStatement(ReportName, LastWhere, c.path, c.exact, having, c.outside);
        if (folded && folded->at(i)) {
            // Folded rows are kept under the category's own statement, so FillResultGrid reads
            // them from ClientDataSet1 as if they had been opened.
            ClientDataSet1.Keep(sql, *folded->at(i));
        } else {
            try {
                ClientDataSet1.Open(sql);
            } catch (const ServerError&) {
                // The categories already shown stay.
                ShowMessage(kConditionErrorText);
                // A failing category stops the walk of the remaining categories.
                break;
            }
        }
        // 未分类 shows only when something lies outside the tree.
        if (c.path.isEmpty() && ClassFold::NothingIn(ClientDataSet1.Rows()))
            continue;
        FillResultGrid(c.label);
    }
    StringGrid1->ApplyLayout();
}

void TFquery::Speedutton2Click()
{
    QString path = ChooseConditionFile ? ChooseConditionFile(true, ConditionFolder()) : QString();
    if (path.isEmpty())
        return;
    path = CustomQuery::ConditionFileName(path);
    // A failed write only shows a message.
    if (!CustomQuery::WriteConditionFile(path, Memo1->toPlainText()))
        ShowMessage(S("文件保存失败。"));
}

void TFquery::SpeedButton13Click()
{
    const QString path = ChooseConditionFile ? ChooseConditionFile(false, ConditionFolder()) : QString();
    if (path.isEmpty())
        return;
    QString text;
    if (!CustomQuery::ReadConditionFile(path, &text)) {
        ShowMessage(S("文件打开失败。"));
        return;
    }
    // The loaded text replaces the memo, which also updates the connector buttons.
    Memo1->setPlainText(text);
}
