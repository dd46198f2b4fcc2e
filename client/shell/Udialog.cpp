/*
 * Provides TFdialog, the general input dialog whose content is built by registered mode blocks,
 * along with a date drop-down button, the block registry and the way a dialog is run. AskDialog
 * makes a dialog, sets DialogMode and Inputs, makes it the global Fdialog and runs it through the
 * replaceable runner. On the first show BuildDialogLayout finds the mode's block, whose build step
 * places fields with the Add helpers and FinishLayout. OK runs the block's accept step, and every
 * close runs its close step. A result other than Accepted clears Results and Accepted before
 * AskDialog copies them out and restores the previous Fdialog.
 */
#include "Udialog.h"

#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/openers.h"
#include "sqltext.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QWidgetAction>
#include <stdexcept>
#include <utility>

// Points at the dialog that AskDialog is running; it is saved and restored around each nested
// dialog, so a mode block reaches the current one.
TFdialog* Fdialog = nullptr;

namespace {

// Null without a data module, in which case the dialog's data sets get a null link.
WireClient* Link() { return ::data ? &::data->SocketConnection1 : nullptr; }

const char* const kTagProperty = "Tag";

// Tag is the dynamic property set by AddPickerButton; a widget without it counts as 0, which
// matches no picker kind.
int TagOf(const QWidget* w)
{
    const QVariant tag = w->property(kTagProperty);
    return tag.isValid() ? tag.toInt() : 0;
}

// Height of a field at the current font.
int FieldHeight(QWidget* w) { return qMax(21, w->sizeHint().height()); }

} // namespace

// ---------------------------------------------------------------- TDropDate

TDropDate::TDropDate(QWidget* parent) : QToolButton(parent), m_date(QDate::currentDate())
{
    // A button that never takes the focus and opens, on press, a menu holding only a calendar; the
    // date starts as today.
    setArrowType(Qt::DownArrow);
    setFocusPolicy(Qt::NoFocus);
    setPopupMode(QToolButton::InstantPopup);
    resize(22, 20);
    m_menu = new QMenu(this);
    m_calendar = new QCalendarWidget(m_menu);
    m_calendar->setGridVisible(true);
    auto* action = new QWidgetAction(m_menu);
    action->setDefaultWidget(m_calendar);
    m_menu->addAction(action);
    setMenu(m_menu);
    // Each opening shows the stored date, so a date set from code appears in the calendar.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { m_calendar->setSelectedDate(m_date); });
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate& date) {
        // The menu is hidden first, then the date is stored and onChange fires; a click on the
        // date already chosen fires as well.
        m_menu->hide();
        setDate(date);
    });
}

void TDropDate::setDate(const QDate& date)
{
    // The date is stored even when no onChange handler is set.
    m_date = date;
    if (onChange)
        Guarded([this] { onChange(m_date); });
}

// ---------------------------------------------------------------- TFdialog

TFdialog::TFdialog(QWidget* parent)
    : QDialog(parent), ClientDataSet1(Link(), 1), ClientDataSet2(Link(), 2), qjm(Link(), 3)
{
    // The dialog's three data sets take the numbers 1 to 3 on the data module's link, while the
    // data module's own sets use 4, 4, 5 and 6.
    setObjectName(QStringLiteral("Fdialog"));
    setWindowTitle(kDialogCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    resize(292, 162);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->hide(); // shown once a mode builds into it
    // Timer1 only gets its 1 s interval here; nothing in this file starts it or connects it.
    Timer1.setInterval(1000);
    FailedLogins = 0;
    Accepted = false;
}

TFdialog::~TFdialog()
{
    Timer1.stop();
}

QWidget* TFdialog::Control(const QString& name) const
{
    // Searches only widgets made through Adopt, skipping deleted ones, and compares names without
    // regard to case, so "Edit1" finds "edit1"; with duplicate names the first made wins.
    for (const QPointer<QWidget>& w : m_created)
        if (w && w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

QString TFdialog::Text(const QString& name) const
{
    // Handles line edits, combo boxes (current text), labels and memos; any other widget or an
    // unknown name gives an empty text, and memo lines come back joined by CR LF.
    QWidget* w = Control(name);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* box = qobject_cast<QComboBox*>(w))
        return box->currentText();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        return memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return {};
}

QList<QWidget*> TFdialog::Created() const
{
    QList<QWidget*> list;
    for (const QPointer<QWidget>& w : m_created)
        if (w)
            list.append(w);
    return list;
}

QString TFdialog::Input(int i) const
{
    // Inputs is the list AskDialog was given; an index outside it throws std::out_of_range instead
    // of answering empty.
    if (i < 0 || i >= Inputs.size())
        throw std::out_of_range(QStringLiteral("列表索引越界 (%1)").arg(i).toStdString());
    return Inputs[i];
}

// Every named field passes through here: an empty name keeps the widget's own, the dialog's event
// filter sees its keys, and it joins the list that Control, Text and Created search.
void TFdialog::Adopt(QWidget* control, const QString& name)
{
    if (!name.isEmpty())
        control->setObjectName(name);
    control->installEventFilter(this);
    control->show();
    m_created.append(control);
}

QLabel* TFdialog::AddLabel(const QString& text, int left, int top, const QString& name)
{
    auto* label = new QLabel(text, GroupBox1);
    label->move(left, top);
    // adjustSize gives the label the width of its text, which PlaceRow uses to put the field after
    // it.
    label->adjustSize();
    Adopt(label, name);
    return label;
}

QLineEdit* TFdialog::AddEdit(const QString& name, int left, int top, int width)
{
    auto* edit = new QLineEdit(GroupBox1);
    edit->setGeometry(left, top, width, FieldHeight(edit));
    Adopt(edit, name);
    return edit;
}

QLineEdit* TFdialog::AddMaskEdit(const QString& name, int left, int top, int width)
{
    QLineEdit* edit = AddEdit(name, left, top, width);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    return edit;
}

QComboBox* TFdialog::AddCombo(const QString& name, int left, int top, int width)
{
    auto* box = new QComboBox(GroupBox1);
    box->setGeometry(left, top, width, FieldHeight(box));
    Adopt(box, name);
    return box;
}

QCheckBox* TFdialog::AddCheckBox(const QString& name, const QString& text, int left, int top, int width)
{
    auto* box = new QCheckBox(text, GroupBox1);
    // Width and height never go below the box's size hint, and the height never below 17.
    box->setGeometry(left, top, qMax(width, box->sizeHint().width()), qMax(17, box->sizeHint().height()));
    Adopt(box, name);
    return box;
}

QFrame* TFdialog::AddBevel(int left, int top, int width)
{
    // A bevel is not adopted: it has no name and takes no keys.
    auto* bevel = new QFrame(GroupBox1);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(left, top, width, 7);
    bevel->show();
    return bevel;
}

QRadioButton* TFdialog::AddRadio(const QString& name, const QString& caption, int left, int top, int width, QWidget* group)
{
    // Radios given a group live in it, so they exclude only each other and not the radios placed
    // straight in GroupBox1.
    auto* radio = new QRadioButton(caption, group ? group : GroupBox1);
    radio->setGeometry(left, top, qMax(width, radio->sizeHint().width()), qMax(17, radio->sizeHint().height()));
    Adopt(radio, name);
    return radio;
}

QGroupBox* TFdialog::AddGroup(const QString& title, const QRect& geometry)
{
    // Groups are children of the dialog rather than of GroupBox1 and are not adopted, so
    // FinishLayout does not count them when sizing.
    auto* group = new QGroupBox(title, this);
    group->setGeometry(geometry);
    group->show();
    return group;
}

QPlainTextEdit* TFdialog::AddMemo(const QString& name, int left, int top, int width, int height)
{
    auto* memo = new QPlainTextEdit(GroupBox1);
    memo->setGeometry(left, top, width, height);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setTabChangesFocus(true);
    Adopt(memo, name);
    return memo;
}

TDropDate* TFdialog::AddDatePicker(const QString& name, QWidget* field)
{
    auto* picker = new TDropDate(GroupBox1);
    // The picker sits just right of the field, at its top and height, so the field must already be
    // placed.
    picker->setGeometry(field->geometry().right() + 1, field->y(), 22, field->height());
    Adopt(picker, name);
    // Changes go to DatePickerChange by the picker's name, which maps only four names to their
    // edits.
    picker->onChange = [this, name](const QDate& date) { DatePickerChange(name, date); };
    return picker;
}

QToolButton* TFdialog::AddPickerButton(QWidget* field, int tag)
{
    auto* button = new QToolButton(GroupBox1);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setText(QStringLiteral("…"));
    button->setGeometry(field->geometry().right() + 2, field->y(), 30, 20);
    // The tag ties the button to the adopted field carrying the same Tag; PickIntoDialogField
    // looks up that field, not the button.
    button->setProperty(kTagProperty, tag);
    Adopt(button, QString());
    connect(button, &QToolButton::clicked, this, [this, button, tag] { Guarded([&] { PickIntoDialogField(button, tag); }); });
    return button;
}

QToolButton* TFdialog::AddButton(const QString& caption, int left, int top, int width, int height)
{
    // Buttons are children of the dialog and are not adopted, so Control and Text do not find
    // them.
    auto* button = new QToolButton(this);
    button->setText(caption);
    button->setFocusPolicy(Qt::NoFocus); // a speed button: the field keeps the focus
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setGeometry(left, top, width, height);
    button->show();
    return button;
}

void TFdialog::PlaceRow(const QString& label, QWidget* field, int gap)
{
    // The label starts at x 10 on RowTop, and the field goes 3 px after the label's end and 4 px
    // higher; RowTop then moves below the field by gap. For example, RowTop 20, label width 60,
    // field height 21 and gap 5 put the field at (73, 16) and make the next RowTop 42.
    QLabel* l = AddLabel(label, 10, RowTop);
    field->move(l->x() + l->width() + 3, RowTop - 4);
    RowTop = field->y() + field->height() + gap;
}

void TFdialog::SetPrompt(const QString& text)
{
    GroupBox1->setTitle(text);
    GroupBox1->show();
}

void TFdialog::FinishLayout(int groupWidth, int groupHeight, int outerExtra, bool okOnlyRight, const QString& okCaption,
                            const QString& cancelCaption)
{
    int right = 0, bottom = 0;
    // The group's size comes from the farthest right and bottom edges of GroupBox1's visible
    // children plus a 10 px margin, unless the caller passes a size of 0 or more.
    for (QObject* child : GroupBox1->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isHidden())
            continue;
        right = qMax(right, w->x() + w->width());
        bottom = qMax(bottom, w->y() + w->height());
    }
    if (groupWidth < 0)
        groupWidth = right + 10;
    if (groupHeight < 0)
        groupHeight = bottom + 10;
    GroupBox1->setGeometry(10, 10, groupWidth, groupHeight);
    GroupBox1->show();

    const int top = GroupBox1->y() + groupHeight + 5;
    // With OK alone it sits 65 px left of the group's right edge; otherwise OK sits at the group's
    // left edge and Cancel 3 px after it.
    if (okOnlyRight) {
        OkButton = AddButton(okCaption, GroupBox1->x() + groupWidth - 65, top);
    } else {
        OkButton = AddButton(okCaption, GroupBox1->x(), top);
        CancelButton = AddButton(cancelCaption, OkButton->x() + OkButton->width() + 3, top);
        connect(CancelButton, &QToolButton::clicked, this, [this] { CancelDialog(); });
    }
    connect(OkButton, &QToolButton::clicked, this, [this] { Guarded([this] { AcceptDialog(); }); });

    // The design sizes are outer sizes; the client area leaves the frame out.
    const int outerWidth = groupWidth + outerExtra;
    // The outer height is the buttons' top plus 22 and 29, and the client size leaves out 8 px of
    // width and 27 px of height. For example, groupHeight 100 gives top 115, outer height 166 and
    // client height 139.
    const int outerHeight = top + 22 + 29;
    setFixedSize(outerWidth - 8, outerHeight - 27);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The dialog is centred by its outer size on the whole primary screen geometry.
        move((area.width() - outerWidth) / 2, (area.height() - outerHeight) / 2);
    }
}

void TFdialog::Message(const QString& text) const { ShowMessage(text, kInfoCaption); }

// Accepts without running the mode's accept step; done still runs the close step.
void TFdialog::CloseWithResults() { QDialog::accept(); }

// ---- handlers

void TFdialog::EnterNext(QWidget* field)
{
    OnKey(field, [this](int key) {
        // Other keys return false, so the field handles them as usual.
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        focusNextChild();
        return true;
    });
}

void TFdialog::EnterAccepts(QWidget* field)
{
    OnKey(field, [this](int key) {
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        AcceptDialog();
        return true;
    });
}

void TFdialog::ComboEnterSearch(QComboBox* box)
{
    OnKey(box, [this, box](int key) {
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        const QString text = box->currentText();
        // An empty text consumes the Enter and keeps the focus. Otherwise the first item
        // containing the text is chosen and the focus moves on, and with no match the Enter is
        // consumed and the focus stays.
        if (text.isEmpty())
            return true;
        for (int i = 0; i < box->count(); ++i) {
            if (box->itemText(i).contains(text)) {
                box->setCurrentIndex(i);
                focusNextChild();
                return true;
            }
        }
        return true;
    });
}

void TFdialog::DatePickerChange(const QString& pickerName, const QDate& date)
{
    static const QHash<QString, QString> targets {
        { QStringLiteral("datetimepicker2"), QStringLiteral("edit1") },
        { QStringLiteral("datetimepicker3"), QStringLiteral("edit2") },
        { QStringLiteral("datetimepicker4"), QStringLiteral("edit4") },
        { QStringLiteral("datetimepicker5"), QStringLiteral("edit5") },
    };
    // Names are compared in lower case, and an unknown picker name maps to an empty field name;
    // the date is written as yyyy-MM-dd.
    const QString field = targets.value(pickerName.toLower());
    if (auto* edit = Find<QLineEdit>(field))
        edit->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
}

void TFdialog::OnKey(QWidget* field, std::function<bool(int key)> handler)
{
    // A widget keeps one handler, so a second call for the same widget replaces the first.
    m_keys.insert(field, std::move(handler));
}

bool TFdialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Escape in any adopted widget rejects the dialog before any key handler is asked.
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        const auto it = m_keys.constFind(watched);
        if (it != m_keys.cend()) {
            bool handled = false;
            // The handler is copied before the call, so a handler that replaces its own entry
            // through OnKey does not destroy the function while it runs.
            const std::function<bool(int)> handler = *it;
            Guarded([&] { handled = handler(key->key()); });
            // Keys the handler does not take go on to the widget.
            if (handled)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the mode

void TFdialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The build happens only on the first show; later shows keep the fields and the focus as they
    // are.
    if (m_built)
        return;
    // A build that fails leaves the focus alone.
    if (!Guarded([this] { BuildDialogLayout(); }))
        return;
    QWidget* first = FocusOnShow;
    // Without FocusOnShow, the first enabled adopted widget that takes Tab focus gets it, in the
    // order of making.
    if (!first) {
        for (QWidget* w : Created())
            if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                first = w;
                break;
            }
    }
    if (first)
        first->setFocus();
}

void TFdialog::BuildDialogLayout()
{
    if (m_built)
        return;
    // The flag is set before building, so a build that throws is not run again on a later show.
    m_built = true;
    // An unknown mode keeps the caption kDialogCaption and leaves GroupBox1 hidden and empty.
    if (const DialogModeBlock* block = FindDialogModeBlock(DialogMode)) {
        setWindowTitle(DialogMode); // a mode that sets another caption (or none) says so
        block->build(*this);
    }
}

void TFdialog::AcceptDialog()
{
    // With an unknown mode, OK does nothing.
    if (const DialogModeBlock* block = FindDialogModeBlock(DialogMode))
        block->accept(*this);
}

void TFdialog::CancelDialog() { reject(); }

void TFdialog::done(int result)
{
    // m_closing stops a close step that itself closes the dialog from running the close step
    // again; the step runs only once the layout was built.
    if (!m_closing) {
        m_closing = true;
        if (const DialogModeBlock* block = FindDialogModeBlock(DialogMode); block && block->close && m_built)
            Guarded([&] { block->close(*this); });
        m_closing = false;
    }
    if (result != QDialog::Accepted) {
        // Cancel, Esc and the close box leave no results.
        Results.clear();
        Accepted = false;
    }
    QDialog::done(result);
}

void TFdialog::PickIntoDialogField(QWidget* sender, int tag)
{
    Q_UNUSED(sender);
    struct Kind {
        const char* kind;
        const char* column;
    };
    // Tags 1 to 17 name the picker kind and the result column it returns; the entries with an
    // empty column are the tree kinds, whose names contain 类别.
    static const QHash<int, Kind> kinds {
        { 1, { "零售客户选择", "name" } }, { 2, { "员工选择", "name" } },       { 3, { "商品类别", "" } },
        { 4, { "零售客户类别", "" } },     { 5, { "员工类别", "" } },           { 6, { "科目类别", "" } },
        { 7, { "分店仓库选择", "name" } }, { 8, { "短信选择", "name" } },       { 9, { "短信类别", "" } },
        { 10, { "型号选择", "pvalue" } },  { 11, { "型号选择", "pvalue" } },    { 12, { "颜色选择", "pvalue" } },
        { 13, { "颜色选择", "pvalue" } },  { 14, { "品名选择", "pm" } },        { 15, { "膜层情况选择", "mcqk" } },
        { 16, { "折射率选择", "zsl" } },   { 17, { "科目选择", "name" } },
    };
    const auto it = kinds.constFind(tag);
    if (it == kinds.cend())
        return;
    const QString kind = QString::fromUtf8(it->kind);

    QWidget* target = nullptr;
    // The target is the first adopted widget with the same tag; if that is not a line edit,
    // nothing happens.
    for (QWidget* w : Created())
        if (TagOf(w) == tag) {
            target = w;
            break;
        }
    auto* field = qobject_cast<QLineEdit*>(target);
    if (!field)
        return;

    auto put = [this, field](const QString& value) {
        // In mode 权限范围 a pick is added to a non-empty field, joined by |; in every other mode it
        // replaces the text.
        if (DialogMode == QStringLiteral("权限范围") && !field->text().isEmpty())
            field->setText(field->text() + QLatin1Char('|') + value);
        else
            field->setText(value);
    };

    // A picker may open an input dialog of its own.
    TFdialog* saved = Fdialog;
    WindowFields fields;
    if (kind.contains(QStringLiteral("类别"))) {
        fields.set(QStringLiteral("TreeKind"), kind);
        OpenWindow(QStringLiteral("TFcchoose"), fields);
        Fdialog = saved;
        field->setFocus();
        // Only the exact text "true" in Picked counts; the tree picker answers with its path in
        // ChosenPath.
        if (fields.value(QStringLiteral("Picked")) == QLatin1String("true"))
            put(fields.value(QStringLiteral("ChosenPath")));
        return;
    }

    QString condition;
    const QString text = field->text();
    // The field's text filters the list as a quoted substring: a first letter from a to z or A to
    // Z searches goods.spelling, and any other first character searches pm. For example, "ab"
    // searches spelling for %ab%.
    if (kind == QStringLiteral("品名选择")) {
        condition = QStringLiteral(" pm<>''");
        if (!text.isEmpty()) {
            const QChar c = text.at(0);
            const bool latin = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
            condition += (latin ? QStringLiteral(" and goods.spelling like ") : QStringLiteral(" and pm like "))
                + SqlQuote(QLatin1Char('%') + text + QLatin1Char('%'));
        }
    } else if (kind == QStringLiteral("膜层情况选择")) {
        condition = QStringLiteral(" mcqk<>''");
        if (!text.isEmpty())
            condition += QStringLiteral(" and mcqk like ") + SqlQuote(QLatin1Char('%') + text + QLatin1Char('%'));
    } else if (kind == QStringLiteral("折射率选择")) {
        condition = QStringLiteral(" zsl<>''");
        if (!text.isEmpty())
            condition += QStringLiteral(" and zsl like ") + SqlQuote(QLatin1Char('%') + text + QLatin1Char('%'));
    } else if (kind == QStringLiteral("科目选择")) {
        // This condition and the two below ignore the field's text.
        condition = QStringLiteral(" class like '%/资产类/银行存款%' or name='现金'");
    } else if (kind == QStringLiteral("颜色选择")) {
        condition = QStringLiteral("mkey='数据字典' and pname='颜色'");
    } else if (kind == QStringLiteral("型号选择")) {
        condition = QStringLiteral("mkey='数据字典' and pname='型号'");
    }
    // The kinds not named above open with an empty condition.
    fields.set(QStringLiteral("ChooseMode"), kind);
    fields.set(QStringLiteral("Caption"), kind);
    fields.set(QStringLiteral("ExtraCondition"), condition);
    OpenWindow(QStringLiteral("TFchoose"), fields);
    Fdialog = saved;
    // The value is read from ResultSet.<column>, using the column from the kind's table entry.
    if (fields.value(QStringLiteral("Picked")) == QLatin1String("true"))
        put(fields.value(QStringLiteral("ResultSet.") + QString::fromUtf8(it->column)));
}

// ---------------------------------------------------------------- mode registry

namespace {

QList<DialogModeBlock>& Blocks()
{
    // Blocks are kept in registration order, so a mode named by two blocks is served by the first.
    static QList<DialogModeBlock> blocks;
    return blocks;
}

} // namespace

void RegisterDialogModeBlock(DialogModeBlock block) { Blocks().append(std::move(block)); }

const DialogModeBlock* FindDialogModeBlock(const QString& mode)
{
    for (const DialogModeBlock& block : Blocks())
        if (block.modes.contains(mode))
            return &block;
    return nullptr;
}

bool DialogModeAvailable(const QString& mode) { return FindDialogModeBlock(mode) != nullptr; }

QStringList DialogModeNames()
{
    // The names of all blocks in registration order, duplicates kept.
    QStringList names;
    for (const DialogModeBlock& block : Blocks())
        names += block.modes;
    return names;
}

// ---------------------------------------------------------------- opening

namespace {

DialogRunner& Runner()
{
    // Installed with SetDialogRunner; while it is empty, RunDialog uses exec.
    static DialogRunner runner;
    return runner;
}

} // namespace

DialogRunner SetDialogRunner(DialogRunner runner)
{
    // Answers the previous runner, so the caller can put it back.
    return std::exchange(Runner(), std::move(runner));
}

void RunDialog(TFdialog& dialog)
{
    if (Runner())
        Runner()(dialog);
    else
        dialog.exec();
}

DialogOutcome AskDialog(const QString& mode, const QStringList& inputs, QWidget* parent)
{
    // The previous Fdialog is restored on both a return and an exception, so nested AskDialog
    // calls unwind in order.
    TFdialog* saved = Fdialog;
    TFdialog dialog(parent);
    Fdialog = &dialog;
    dialog.DialogMode = mode;
    dialog.Inputs = inputs;
    DialogOutcome outcome;
    try {
        RunDialog(dialog);
    } catch (...) {
        Fdialog = saved;
        throw;
    }
    // When the dialog closed other than accepted, done has already cleared Results and Accepted,
    // so the outcome is empty and not accepted.
    outcome.results = dialog.Results;
    outcome.accepted = dialog.Accepted;
    Fdialog = saved;
    return outcome;
}
