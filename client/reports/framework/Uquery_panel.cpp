/*
 * Builds the query window's condition panel from the report's stored condition rows. Each edit row
 * gets a label and a line edit, plus a date picker or a chooser button; check and radio rows get a
 * box. Controls flow left to right and wrap to a new line inside the scroll box. Every control is
 * registered with its row's ord as tag, and tag lookups, label lookups and the Enter-key handling
 * find rows through that tag. Building the panel also reloads the result rows, the grid header,
 * the custom-query item combo and the action bar. After condition settings are saved, the panel is
 * rebuilt once its old widgets are deleted.
 */
#include "Uquery.h"
#include "reporttraits.h"

#include "entry/docheader.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/openers.h"
#include "sqltext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Empty when there is no main window.
QString BusinessDate() { return Fmain ? Fmain->BusinessDate : QString(); }

bool NamesLensEdits(const QString& report)
{
    return ReportNames::IsLensMatrix(report);
}

// Unknown field names give an empty string, which the caller takes as leaving the edit unnamed.
QString LensEditName(const QString& efname)
{
    static const QHash<QString, QString> names { { QStringLiteral("goods.pm"), QStringLiteral("sppm") },
                                                 { QStringLiteral("goods.zsl"), QStringLiteral("spzsl") },
                                                 { QStringLiteral("goods.mcqk"), QStringLiteral("spmcqk") },
                                                 { QStringLiteral("goods.hsl"), QStringLiteral("sphsl") },
                                                 { QStringLiteral("goods.hd"), QStringLiteral("sphd") } };
    return names.value(efname);
}

} // namespace

// The tag is stored twice. The property is read back by PanelEditKeyDown, and the list serves
// ControlByTag and EditAfterLabel. QPointer makes deleted widgets read as null, so lookups skip
// them. Labels carry tag 0.
void TFquery::RegisterControl(QWidget* w, int tag)
{
    w->setProperty("Tag", tag);
    TaggedControls.append({ QPointer<QWidget>(w), tag });
}

// The first live control with the tag wins. An edit row's edit is registered before its picker or
// button, which share its ord, so the edit is what comes back.
QWidget* TFquery::ControlByTag(int ord) const
{
    for (const auto& [w, tag] : TaggedControls)
        if (w && tag == ord)
            return w;
    return nullptr;
}

// Works by registration order. Each edit's label is registered just before it, so an edit matches
// when the live widget before it is a label with exactly this caption. Deleted widgets are skipped
// without resetting that previous widget.
QLineEdit* TFquery::EditAfterLabel(const QString& caption) const
{
    QWidget* previous = nullptr;
    for (const auto& entry : TaggedControls) {
        QWidget* w = entry.first;
        if (!w)
            continue;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            auto* label = qobject_cast<QLabel*>(previous);
            if (label && label->text() == caption)
                return edit;
        }
        previous = w;
    }
    return nullptr;
}

// With customPanel set and customPanelOnParam false, the custom panel is always used. With
// customPanelOnParam true, it is used only when ReportParam is non-empty; otherwise the report's
// own name is used.
QString TFquery::PanelReportName() const
{
    const ReportTraits& traits = ReportTraitTable::Of(ReportName);
    if (traits.customPanel && (!traits.customPanelOnParam || !ReportParam.isEmpty()))
        return S(traits.customPanel);
    return ReportName;
}

void TFquery::BuildConditionPanel()
{
    const QString panelName = PanelReportName();
    // QueryMode is set only for reports with a custom panel. It becomes "自定义一般查询" when that panel
    // was taken, else "常用一般查询".
    if (ReportTraitTable::Of(ReportName).customPanel)
        QueryMode = panelName != ReportName ? S("自定义一般查询") : S("常用一般查询");
    setWindowTitle(ReportName);

    const QList<DefinitionRow> rows = ReadDefinition(panelName, S("查询条件"), true, true, true);
    const int boxWidth = ScrollBox1->width();
    // x and y are the flow cursor. bottom tracks the lowest control edge and later sizes the
    // scroll contents.
    int x = 7, y = 12, bottom = 0;
    auto place = [&](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(left, top, width, height);
        w->show();
        bottom = qMax(bottom, top + height);
    };
    for (const DefinitionRow& d : rows) {
        const ReadsetRow& r = d.row;
        if (r.wobject == QStringLiteral("edit")) {
            const bool date = r.xzname.contains(S("日期"));
            auto* label = new QLabel(r.cfname, ScrollContents);
            RegisterControl(label, 0);
            const int lw = label->sizeHint().width();
            // The row wraps when the label, the edit and the room after it (27 for a date picker,
            // 37 for a button and gap) overflow the box. Example: boxWidth 600, x 400, label 60,
            // width 120, not a date: 400+60+120+37 = 617 > 600, so it moves to x 7 and y+30.
            if (x + lw + r.width + (date ? 27 : 37) > boxWidth) {
                y += 30;
                x = 7;
            }
            // A non-zero lft or tp pins the position, and the flow cursor continues from there.
            const int left = r.lft != 0 ? r.lft : x;
            const int top = r.tp != 0 ? r.tp : y;
            x = left;
            y = top;
            place(label, left, top, lw, 16);
            auto* edit = new QLineEdit(ScrollContents);
            RegisterControl(edit, r.ord);
            if (!date) {
                // Only non-date edits are named. Lens matrices take the name from the field map,
                // and one-customer reports name their customer number edit "khbh".
                if (NamesLensEdits(ReportName) && !LensEditName(r.efname).isEmpty())
                    edit->setObjectName(LensEditName(r.efname));
                if (ReportTraitTable::Of(ReportName).oneCustomer && r.efname == QStringLiteral("customer.number"))
                    edit->setObjectName(QStringLiteral("khbh"));
            }
            // "上一次的值" restores the saved content and "当前日期" puts in the business date. Any other
            // non-empty default is used as literal text.
            if (r.def == S("上一次的值"))
                edit->setText(r.content);
            else if (r.def == S("当前日期"))
                edit->setText(BusinessDate());
            else if (!r.def.isEmpty())
                edit->setText(r.def);
            const int editLeft = left + lw + 3;
            // The edit sits 3 px right of its label and 4 px above the label's top.
            place(edit, editLeft, y - 4, r.width, 20);
            // The window filters this edit's keys; see eventFilter.
            edit->installEventFilter(this);
            if (date) {
                auto* picker = new QDateEdit(ScrollContents);
                picker->setCalendarPopup(true);
                // The picker starts from the edit's text when it parses as yyyy-MM-dd, otherwise
                // from today.
                picker->setDate(QDate::fromString(edit->text(), QStringLiteral("yyyy-MM-dd")).isValid()
                                    ? QDate::fromString(edit->text(), QStringLiteral("yyyy-MM-dd"))
                                    : QDate::currentDate());
                RegisterControl(picker, r.ord);
                place(picker, left + lw + r.width + 3, y - 4, 22, 20);
                const int ord = r.ord;
                // A date change goes through ChooseConditionValue with the picker as sender.
                connect(picker, &QDateEdit::dateChanged, this, [this, ord, picker] { Guarded([&] { ChooseConditionValue(ord, picker); }); });
                x = picker->x() + picker->width() + 35;
            } else {
                x = editLeft + r.width;
                // A chooser button appears only when the row names a chooser in xzname.
                if (!r.xzname.isEmpty()) {
                    auto* button = new QToolButton(ScrollContents);
                    button->setText(QStringLiteral("…"));
                    button->setAutoRaise(true);
                    RegisterControl(button, r.ord);
                    place(button, x + 1, y - 4, 30, 20);
                    const int ord = r.ord;
                    connect(button, &QToolButton::clicked, this, [this, ord, button] { Guarded([&] { ChooseConditionValue(ord, button); }); });
                    x = button->x() + button->width();
                }
                x += 35;
            }
        } else if (r.wobject == QStringLiteral("checkbox") || r.wobject == QStringLiteral("radiobutton")) {
            QAbstractButton* box = r.wobject == QStringLiteral("checkbox") ? static_cast<QAbstractButton*>(new QCheckBox(ScrollContents))
                                                                            : static_cast<QAbstractButton*>(new QRadioButton(ScrollContents));
            // Auto-exclusive radio buttons with the same parent form one group, so all radio rows
            // on the panel exclude each other.
            if (auto* radio = qobject_cast<QRadioButton*>(box))
                radio->setAutoExclusive(true);
            // Checked only when the default is the last value and etname holds exactly "true".
            box->setChecked(r.def == S("上一次的值") && r.etname == QStringLiteral("true"));
            box->setText(r.cfname);
            if (x + r.width + 2 > boxWidth) {
                y += 30;
                x = 7;
            }
            const int left = r.lft != 0 ? r.lft : x;
            const int top = r.tp != 0 ? r.tp : y;
            x = left;
            y = top;
            RegisterControl(box, r.ord);
            place(box, left, top, r.width, 20);
            x += r.width + 35;
        }
    }
    // Width is the box width minus 4, at least 100. Height is the lowest control edge plus 6, or
    // the box height minus 4, whichever is larger.
    ScrollContents->resize(qMax(boxWidth - 4, 100), qMax(bottom + 6, ScrollBox1->height() - 4));

    // PanelEditKeyDown looks up its row by ord in PanelRows.
    PanelRows = ReadDefinition(panelName, S("查询条件"), true, true, false);
    QList<ReadsetRow> results;
    for (const DefinitionRow& d : ReadDefinition(panelName, S("查询结果"), true, false, true))
        results.append(d.row);
    ResultRows = results;
    // The grid is emptied before the header is rebuilt from the new result rows.
    ResultGrid::ClearRows(Grid(), ReportName);
    BuildGridHeader();

    const QString custom = ReportNames::CustomReportName(ReportName);
    // The items' rows first: choosing an item builds its value control.
    CustomRows = ReadDefinition(custom, S("查询条件"), true, true, false);
    ComboBox1->clear();
    // Only rows with an empty qstring become selectable items.
    for (const DefinitionRow& d : ReadDefinition(custom, S("查询条件"), true, true, true))
        if (d.row.qstring.isEmpty())
            ComboBox1->addItem(d.row.cfname);
    if (ComboBox1->count() > 0) {
        ComboBox1->setCurrentIndex(0);
        // Each preferred caption found overrides the one before, so the trait's caption wins over
        // "全名", and "全名" over "商品全名". If both name captions exist, "全名" is selected.
        QStringList preferred { S("商品全名"), S("全名") };
        if (const char* caption = ReportTraitTable::Of(ReportName).findCaption)
            preferred << S(caption);
        for (const QString& item : preferred)
            if (ComboBox1->findText(item) >= 0)
                ComboBox1->setCurrentIndex(ComboBox1->findText(item));
        ComboBox2->setCurrentIndex(ComboBox2->findText(S("包含")));
    }
    ClearActionBar();
    BuildActionBar(5, 5, QString());
}

bool TFquery::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only Enter or Return in an edit placed directly on the panel is taken. Everything else
        // falls through to the dialog's default filter.
        if (edit && edit->parentWidget() == ScrollContents && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            Guarded([&] { PanelEditKeyDown(edit); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFquery::PanelEditKeyDown(QWidget* sender)
{
    // The tag comes from RegisterControl. A sender whose tag matches no PanelRows ord is ignored.
    const int tag = sender->property("Tag").toInt();
    const DefinitionRow* row = nullptr;
    for (const DefinitionRow& d : PanelRows)
        if (d.row.ord == tag) {
            row = &d;
            break;
        }
    if (!row)
        return;
    // Date rows move focus two steps, past the picker placed after the edit.
    if (row->row.xzname == S("日期选择")) {
        focusNextChild();
        focusNextChild();
    } else if (row->row.xzname.isEmpty()) {
        focusNextChild();
    } else if (TypedStoreFound(row->row, qobject_cast<QLineEdit*>(sender))) {
        focusNextChild();
    } else {
        ChooseConditionValue(tag, sender);
    }
}

bool TFquery::TypedStoreFound(const ReadsetRow& row, QLineEdit* edit)
{
    // A store is known by its number: the store numbered as typed takes the
    // field; anything else opens the store list as before.
    if (!edit || edit->text().isEmpty() || !DocHeader::IsStoreChooser(row.xzname))
        return false;
    // The shared data set is closed before and after the lookup, so it is left closed either way.
    ClientDataSet2.Close();
    ClientDataSet2.Open(QStringLiteral("select name from store where number=") + SqlQuote(edit->text()));
    // Exactly one match counts; no match or several matches fall back to the chooser.
    const bool found = ClientDataSet2.RecordCount() == 1;
    const QString name = found ? ClientDataSet2.Text(0, QStringLiteral("name")) : QString();
    ClientDataSet2.Close();
    if (found)
        edit->setText(name);
    return found;
}

// Clears the text of every panel edit; check and radio boxes keep their state. The grid is emptied
// inside a model reset so the view refreshes, then the totals are recomputed.
void TFquery::SpeedButton3Click()
{
    for (QLineEdit* edit : ScrollContents->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        edit->clear();
    StringGrid1->GridModel()->BeginReset();
    ResultGrid::ClearRows(Grid(), ReportName);
    StringGrid1->GridModel()->EndReset();
    ShowReportTotals();
}

namespace {

// The field layout editor on a report's condition rows; true when saved.
bool EditConditionRows(const QString& setName)
{
    // Without a main window there is no right to check, so nothing opens.
    if (!(Fmain ? Fmain->CheckRight(S("查询条件设置权限"), true) : false))
        return false;
    WindowFields fields { { QStringLiteral("SetKind"), S("查询") }, { QStringLiteral("SetName"), setName },
                          { QStringLiteral("SetQueryPart"), S("查询条件") } };
    if (!OpenWindow(QStringLiteral("TFset"), fields))
        return false;
    // Only a "true" written back into SettingsSaved counts as saved.
    return fields.value(QStringLiteral("SettingsSaved")) == QLatin1String("true");
}

} // namespace

// Old panel widgets are deleted before the rebuild. Their TaggedControls entries turn null and are
// skipped by the lookups.
void TFquery::SpeedButton19Click()
{
    if (!EditConditionRows(ReportName))
        return;
    for (QWidget* w : ScrollContents->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete w;
    BuildConditionPanel();
}

// Same as above, but for the condition rows of the custom report name.
void TFquery::SpeedButton8Click()
{
    if (!EditConditionRows(ReportNames::CustomReportName(ReportName)))
        return;
    for (QWidget* w : ScrollContents->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete w;
    BuildConditionPanel();
}
