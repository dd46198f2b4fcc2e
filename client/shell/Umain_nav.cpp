// The main window's menus, button bars, group bar, pages and keys, all
// built from the navigation table and run through RunEntry.
#include "Udata.h"
#include "Uerror.h"
#include "Umain.h"
#include "shell/Udialog.h"
#include "rights.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Builds the main window's navigation from NavigationTable(): the menus, a popup menu, two button
// bars, the group bar on the left and a stack of five pages. Each control takes its entry's
// control name as object name and is recorded in m_items (actions) or m_buttons (buttons). Every
// action and button calls RunControl by that name, so a click looks its entry up again and
// RunEntry decides what happens. It may switch page, show the popup, close, open help, or check
// availability, rights and scope before opening a window. RefreshNavigation enables the recorded
// controls, and an application-wide event filter turns Esc and the Alt letters into commands.
const QString kHighlightStyle = QStringLiteral("QPushButton { background-color: rgb(2,174,179); color: white; border: 1px solid gray; }");
// SwitchPage gives kHighlightStyle to the group-bar button of the shown page and kPlainStyle to
// every other one; BuildGroupBar starts them all plain.
const QString kPlainStyle = QStringLiteral("QPushButton { background-color: rgb(234,234,234); color: black; border: 1px solid gray; }");

// Whether every text is a calendar date written as the documents store
// theirs (yyyy-MM-dd); *wrong: the first that is not.
bool AllDates(const QStringList& texts, QString* wrong)
{
    // A text passes only if parsing it and writing it back give the same text: "2024-02-30" parses
    // to an invalid date whose text is empty, so it fails and is handed back in *wrong.
    const QString form = QStringLiteral("yyyy-MM-dd");
    for (const QString& text : texts)
        if (QDate::fromString(text, form).toString(form) != text) {
            *wrong = text;
            // The first failing text ends the check; later texts are not looked at.
            return false;
        }
    return true;
}

// Where each button of a page stands: column 0, 2 or 4 (the arrows between),
// row 0 or 1, or both rows.
struct Cell {
    // Object name of a navigation control, looked up with FindNavEntry when the page is built.
    const char* control;
    int column;
    // Top row, 0 or 1; rows is 2 when the button spans both rows, level with the arrows, which
    // span both.
    int row;
    int rows;
};

// Button layout of each of the five pages, keyed by the page names BuildContent creates and built
// once on first use; a name missing here gets an empty list and so a page without buttons.
const QHash<QString, QList<Cell>>& PageCells()
{
    static const QHash<QString, QList<Cell>> cells {
        { QStringLiteral("jhgl"), { { "OutlookBtn7", 0, 0, 2 }, { "OutlookBtn9", 2, 0, 2 }, { "OutlookBtn12", 4, 0, 1 }, { "OutlookBtn13", 4, 1, 1 } } },
        { QStringLiteral("xsgl"),
          { { "OutlookBtn14", 0, 0, 1 }, { "OutlookBtn62", 0, 1, 1 }, { "OutlookBtn16", 2, 0, 2 }, { "OutlookBtn19", 4, 0, 1 }, { "OutlookBtn20", 4, 1, 1 } } },
        { QStringLiteral("kcgl"),
          { { "OutlookBtn21", 0, 0, 1 }, { "OutlookBtn22", 0, 1, 1 }, { "OutlookBtn23", 2, 0, 1 }, { "OutlookBtn24", 2, 1, 1 }, { "OutlookBtn25", 4, 0, 1 }, { "OutlookBtn26", 4, 1, 1 } } },
        { QStringLiteral("cwgl"),
          { { "OutlookBtn27", 0, 0, 1 }, { "OutlookBtn28", 0, 1, 1 }, { "OutlookBtn29", 2, 0, 1 }, { "OutlookBtn30", 2, 1, 1 }, { "OutlookBtn31", 4, 0, 1 }, { "OutlookBtn32", 4, 1, 1 } } },
        { QStringLiteral("xtwh"),
          { { "OutlookBtn37", 0, 0, 1 }, { "OutlookBtn38", 0, 1, 1 }, { "OutlookBtn35", 2, 0, 1 }, { "OutlookBtn36", 2, 1, 1 }, { "OutlookBtn33", 4, 0, 1 }, { "OutlookBtn34", 4, 1, 1 } } },
    };
    return cells;
}

// A sunken line: vertical between buttons of a bar, horizontal above a page's report strip.
QFrame* Separator(QWidget* parent, bool vertical)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The icon follows the resolved entry's target, so an entry that stands for another shows that
// one's picture; targets not listed here get the drive icon.
QIcon PictureFor(const NavEntry& entry)
{
    QStyle* style = QApplication::style();
    const NavEntry& item = ResolveNavEntry(entry);
    if (item.target == QLatin1String("TFwcheck"))
        return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    if (item.target == QLatin1String("TFquery"))
        return style->standardIcon(QStyle::SP_FileDialogContentsView);
    if (item.target == QLatin1String("TFbaseinfo") || item.target == kPopupTarget)
        return style->standardIcon(QStyle::SP_DirIcon);
    if (item.target == kCloseTarget)
        return style->standardIcon(QStyle::SP_DialogCloseButton);
    if (item.target == QLatin1String("TFworkinfo"))
        return style->standardIcon(QStyle::SP_FileDialogStart);
    if (item.target == QLatin1String("TFcheckinfo"))
        return style->standardIcon(QStyle::SP_FileDialogListView);
    return style->standardIcon(QStyle::SP_DriveHDIcon);
}

} // namespace

void TFmain::Connect(QAction* action, const QString& control)
{
    // The control name is captured by value and looked up only when triggered, and the whole run
    // goes through Guarded.
    connect(action, &QAction::triggered, this, [this, control] { Guarded([&] { RunControl(control); }); });
}

void TFmain::Connect(QAbstractButton* button, const QString& control)
{
    // Same as the action overload, for a button's clicked signal.
    connect(button, &QAbstractButton::clicked, this, [this, control] { Guarded([&] { RunControl(control); }); });
}

// Order matters: the pages and group panels must exist before SwitchPage can show and highlight
// the first page, and every action and button must be in m_items or m_buttons before
// RefreshNavigation, which reaches only recorded controls.
void TFmain::BuildNavigation()
{
    BuildMenus();

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The first bar is 52 pixels high for its icon-over-text buttons, the second 32 for text-only
    // ones.
    Panel1 = BuildButtonBar(NavPlace::FirstBar, 52);
    Panel2 = BuildButtonBar(NavPlace::SecondBar, 32);
    outer->addWidget(Panel1);
    outer->addWidget(Panel2);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(7);
    Panel3 = BuildGroupBar();
    Panel4 = BuildContent();
    body->addWidget(Panel3);
    // Stretch 1 gives the pages all the width the fixed-width group bar leaves.
    body->addWidget(Panel4, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);

    // The goods kinds.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Popup entries become actions of PopupMenu1, recorded in m_items like menu items so
    // RefreshNavigation enables them too.
    for (const NavEntry& entry : NavigationTable()) {
        if (entry.place != NavPlace::Popup)
            continue;
        if (entry.separatorBefore)
            PopupMenu1->addSeparator();
        QAction* item = PopupMenu1->addAction(entry.caption);
        item->setObjectName(entry.control);
        // QHash::insert replaces, so when two entries share a control only the last action stays
        // reachable through m_items.
        m_items.insert(entry.control, item);
        Connect(item, entry.control);
    }

    // Esc and the Alt letters, seen before any control of the window.
    qApp->installEventFilter(this);
    // jhgl is the page shown at start; SwitchPage also highlights its group button.
    SwitchPage(QStringLiteral("jhgl"));
    RefreshNavigation();
}

// Top menus come from MainMenuGroups() in their order, then each Menu entry goes, in table order,
// into the menu its where names: a group name alone, or group/submenu. The hash holds groups under
// their names and submenus under the whole where text, so each submenu is made once and later
// entries find it.
void TFmain::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QHash<QString, QMenu*> menus;
    for (const MenuGroup& group : MainMenuGroups()) {
        QMenu* menu = bar->addMenu(group.caption);
        menus.insert(group.name, menu);
    }
    for (const NavEntry& entry : NavigationTable()) {
        if (entry.place != NavPlace::Menu)
            continue;
        // Example: where "G/Sub" gives slash 1, group "G", and a submenu captioned "Sub" kept
        // under "G/Sub"; a where without a slash names the group itself.
        const qsizetype slash = entry.where.indexOf(QLatin1Char('/'));
        const QString groupName = slash < 0 ? entry.where : entry.where.left(slash);
        QMenu* parent = menus.value(groupName);
        // An entry whose group is not among MainMenuGroups() gets no action at all.
        if (!parent)
            continue;
        QMenu* menu = parent;
        bool separatorDone = false;
        if (slash >= 0) {
            menu = menus.value(entry.where);
            if (!menu) {
                // A submenu stands where its first item is listed.
                if (entry.separatorBefore)
                    parent->addSeparator();
                // The first item's separator already went before the submenu in the parent, so it
                // is not repeated inside it.
                separatorDone = true;
                menu = parent->addMenu(entry.where.mid(slash + 1));
                menus.insert(entry.where, menu);
            }
        }
        if (entry.separatorBefore && !separatorDone)
            menu->addSeparator();
        QAction* item = menu->addAction(entry.caption);
        item->setObjectName(entry.control);
        // Hidden entries still get an action, a map entry and their connection, so RunControl and
        // RunMenuCaption can still reach them.
        item->setVisible(entry.visible);
        if (!entry.shortcut.isEmpty())
            item->setShortcut(QKeySequence::fromString(entry.shortcut));
        m_items.insert(entry.control, item);
        Connect(item, entry.control);
    }
}

// Makes the button of a bar, page cell, content row or report strip entry. Strip entries look like
// underlined links, and second-bar entries show text only. All others show the resolved entry's
// icon above the caption: 24 pixels with a 60-pixel minimum width on the first bar, 32 and 80
// elsewhere. Each button is recorded in m_buttons under its control, replacing any earlier button
// of that control, and is connected to RunControl.
QAbstractButton* TFmain::MakeButton(const NavEntry& entry, QWidget* parent)
{
    QAbstractButton* button = nullptr;
    if (entry.place == NavPlace::Strip) {
        // A text button on the strip.
        auto* text = new QToolButton(parent);
        text->setText(entry.caption);
        text->setAutoRaise(true);
        text->setToolButtonStyle(Qt::ToolButtonTextOnly);
        text->setStyleSheet(QStringLiteral("QToolButton { color: rgb(0,0,160); text-decoration: underline; } QToolButton:disabled { color: gray; }"));
        button = text;
    } else {
        auto* tool = new QToolButton(parent);
        tool->setText(entry.caption);
        tool->setAutoRaise(true);
        if (entry.place == NavPlace::SecondBar) {
            tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        } else {
            tool->setIcon(PictureFor(entry));
            tool->setIconSize(entry.place == NavPlace::FirstBar ? QSize(24, 24) : QSize(32, 32));
            tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            tool->setMinimumWidth(entry.place == NavPlace::FirstBar ? 60 : 80);
        }
        button = tool;
    }
    button->setObjectName(entry.control);
    m_buttons.insert(entry.control, button);
    Connect(button, entry.control);
    return button;
}

// Lays out, left to right in table order, every entry of the given bar; the object name Panel1 or
// Panel2 follows the place.
QWidget* TFmain::BuildButtonBar(NavPlace place, int height)
{
    auto* bar = new QFrame(this);
    bar->setObjectName(place == NavPlace::FirstBar ? QStringLiteral("Panel1") : QStringLiteral("Panel2"));
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setFixedHeight(height);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 1, 4, 1);
    row->setSpacing(2);
    for (const NavEntry& entry : NavigationTable()) {
        if (entry.place != place)
            continue;
        // Tested before separatorBefore, so this entry gets the stretch and never a separator
        // line; the stretch pushes it and any later entries to the right end.
        if (entry.control == QLatin1String("SpeedButton16"))
            row->addStretch(1); // "联系我们" stands apart at the right end
        else if (entry.separatorBefore)
            row->addWidget(Separator(bar, true));
        row->addWidget(MakeButton(entry, bar));
    }
    // Only the first bar gets a trailing stretch, which keeps its buttons packed to the left.
    if (place == NavPlace::FirstBar)
        row->addStretch(1);
    return bar;
}

// One flat push button per GroupBar entry, in a 111-pixel column, all plain at first.
// m_groupPanels maps the entry's Page field to its button, which is how SwitchPage finds the one
// to highlight. An entry without that field is stored under an empty key, and a later entry for
// the same page replaces an earlier one.
QWidget* TFmain::BuildGroupBar()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("Panel3"));
    bar->setFixedWidth(111);
    bar->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    for (const NavEntry& entry : NavigationTable()) {
        if (entry.place != NavPlace::GroupBar)
            continue;
        auto* panel = new QPushButton(entry.caption, bar);
        panel->setObjectName(entry.control);
        panel->setFlat(true);
        panel->setFixedHeight(30);
        panel->setStyleSheet(kPlainStyle);
        column->addWidget(panel);
        m_buttons.insert(entry.control, panel);
        m_groupPanels.insert(entry.fields.value(QStringLiteral("Page")), panel);
        Connect(panel, entry.control);
    }
    column->addStretch(1);
    return bar;
}

// A row of ContentBar buttons above a white frame holding Notebook1 with the five pages. m_pages
// maps each page name to its stack index, 0 for jhgl up to 4 for xtwh, in the order of the list
// below; SwitchPage uses it and ignores any name not in it.
QWidget* TFmain::BuildContent()
{
    auto* content = new QFrame(this);
    content->setObjectName(QStringLiteral("Panel4"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(15, 6, 15, 15);
    auto* baseRow = new QHBoxLayout;
    for (const NavEntry& entry : NavigationTable())
        if (entry.place == NavPlace::ContentBar)
            baseRow->addWidget(MakeButton(entry, content));
    baseRow->addStretch(1);
    column->addLayout(baseRow);

    auto* frame = new QFrame(content);
    frame->setObjectName(QStringLiteral("Panel10"));
    frame->setFrameShape(QFrame::StyledPanel);
    // The #Panel10 selector keeps the white background on this frame alone, not on the QFrame
    // separators inside the pages.
    frame->setStyleSheet(QStringLiteral("QFrame#Panel10 { background-color: white; }"));
    auto* frameLayout = new QVBoxLayout(frame);
    Notebook1 = new QStackedWidget(frame);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    for (const char* page : { "jhgl", "xsgl", "kcgl", "cwgl", "xtwh" }) {
        const QString name = QString::fromLatin1(page);
        m_pages.insert(name, Notebook1->addWidget(BuildPage(name)));
    }
    frameLayout->addWidget(Notebook1);
    column->addWidget(frame, 1);
    return content;
}

// One page: the cells from PageCells() in a grid with arrow labels between them, centred by
// stretches on every side, and under a line the page's report strip. The widget's object name is
// the page name, which CurrentPage reports back.
QWidget* TFmain::BuildPage(const QString& page)
{
    auto* widget = new QWidget;
    widget->setObjectName(page);
    auto* column = new QVBoxLayout(widget);
    column->addStretch(1);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(30);
    grid->setVerticalSpacing(20);
    const bool arrows = page == QLatin1String("jhgl") || page == QLatin1String("xsgl");
    for (const Cell& cell : PageCells().value(page)) {
        const NavEntry* entry = FindNavEntry(QString::fromLatin1(cell.control));
        // A cell whose control has no table entry leaves its place empty.
        if (!entry)
            continue;
        grid->addWidget(MakeButton(*entry, widget), cell.row, cell.column, cell.rows, 1, Qt::AlignCenter);
    }
    // Columns 1 and 3 always get a label spanning both rows, so the button columns keep their
    // places on every page; only jhgl and xsgl draw an arrow in it.
    for (int column2 : { 1, 3 }) {
        auto* arrow = new QLabel(widget); // a picture without caption or action
        if (arrows)
            arrow->setPixmap(QApplication::style()->standardIcon(QStyle::SP_ArrowRight).pixmap(32, 32));
        grid->addWidget(arrow, 0, column2, 2, 1, Qt::AlignCenter);
    }
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addLayout(grid);
    centred->addStretch(1);
    column->addLayout(centred);
    column->addStretch(1);

    // The strip of the group's reports, two rows of three.
    QList<const NavEntry*> strip;
    // The strip holds the Strip entries whose where names this page, in table order.
    for (const NavEntry& entry : NavigationTable())
        if (entry.place == NavPlace::Strip && entry.where == page)
            strip.append(&entry);
    if (!strip.isEmpty()) {
        column->addWidget(Separator(widget, false));
        auto* reports = new QGridLayout;
        for (int i = 0; i < strip.size(); ++i)
            reports->addWidget(MakeButton(*strip[i], widget), i / 3, i % 3);
        column->addLayout(reports);
    }
    return widget;
}

// Enables each recorded action and button exactly when NavEntryAvailable holds for its entry;
// entries with no recorded control are skipped, and calling it again reapplies the current
// availability.
void TFmain::RefreshNavigation()
{
    for (const NavEntry& entry : NavigationTable()) {
        const bool available = NavEntryAvailable(entry);
        if (QAction* item = m_items.value(entry.control))
            item->setEnabled(available);
        if (QAbstractButton* button = m_buttons.value(entry.control))
            button->setEnabled(available);
    }
}

QAction* TFmain::MenuItem(const QString& control) const { return m_items.value(control); }

// The first Menu or Popup entry whose caption matches exactly, including any key hint written into
// it, gives the action; null when no entry matches or its action was never built.
QAction* TFmain::MenuItemByCaption(const QString& caption) const
{
    for (const NavEntry& entry : NavigationTable())
        if ((entry.place == NavPlace::Menu || entry.place == NavPlace::Popup) && entry.caption == caption)
            return m_items.value(entry.control);
    return nullptr;
}

bool TFmain::MenuCaptionAvailable(const QString& caption) const
{
    const QAction* item = MenuItemByCaption(caption);
    return item && item->isEnabled();
}

// Runs a menu command by caption only while its action exists and is enabled, and returns whether
// it ran. The action's object name is its control, so the run passes through RunControl and
// RunEntry's own checks, without Guarded.
bool TFmain::RunMenuCaption(const QString& caption)
{
    if (!MenuCaptionAvailable(caption))
        return false;
    RunControl(MenuItemByCaption(caption)->objectName());
    return true;
}

QAbstractButton* TFmain::Button(const QString& control) const { return m_buttons.value(control); }

// Shows a page by name and restyles every group panel, highlighting the one stored for that page.
// m_highlighted becomes that panel's object name, or empty when the page has no panel; an unknown
// name changes nothing.
void TFmain::SwitchPage(const QString& page)
{
    if (!m_pages.contains(page))
        return;
    for (auto it = m_groupPanels.cbegin(); it != m_groupPanels.cend(); ++it)
        it.value()->setStyleSheet(it.key() == page ? kHighlightStyle : kPlainStyle);
    m_highlighted = m_groupPanels.value(page) ? m_groupPanels.value(page)->objectName() : QString();
    Notebook1->setCurrentIndex(m_pages.value(page));
}

// The page name is read from the shown page widget's object name; empty while Notebook1 does not
// exist yet.
QString TFmain::CurrentPage() const
{
    return Notebook1 && Notebook1->currentWidget() ? Notebook1->currentWidget()->objectName() : QString();
}

QString TFmain::HighlightedGroup() const { return m_highlighted; }

// Opens PopupMenu1 at the centre of the button; a null button shows nothing.
void TFmain::ShowPopupAt(QAbstractButton* button)
{
    if (!button)
        return;
    PopupMenu1->popup(button->mapToGlobal(QPoint(button->width() / 2, button->height() / 2)));
}

void TFmain::StartHelp()
{
    // The help file beside the program, when there is one; nothing is said
    // when it or a viewer is missing.
    const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("deroziv.chm"));
    if (QFile::exists(file))
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// A control name with no table entry is ignored.
void TFmain::RunControl(const QString& control)
{
    if (const NavEntry* entry = FindNavEntry(control))
        RunEntry(*entry);
}

// The entry is resolved first and its target decides. Page switches, the popup, closing and help
// act at once, with no availability, rights or scope check. Anything else must be available, pass
// its rights rule and the sales scope, and may first ask for a document kind, a date range or
// both. The answers are added to the fields handed to OpenWindow.
void TFmain::RunEntry(const NavEntry& control)
{
    const NavEntry& entry = ResolveNavEntry(control);
    if (entry.target == kPageSwitchTarget) {
        SwitchPage(entry.fields.value(QStringLiteral("Page")));
        return;
    }
    if (entry.target == kPopupTarget) {
        // The button is looked up by the control as called, not by the resolved entry.
        ShowPopupAt(Button(control.control));
        return;
    }
    if (entry.target == kCloseTarget) {
        close();
        return;
    }
    if (entry.target == kHelpTarget) {
        StartHelp();
        return;
    }
    if (!NavEntryAvailable(entry))
        return;

    switch (entry.rule) {
    case NavRights::Shown:
        // Every listed right must pass a check with the flag true; the first failure ends the
        // command, and an empty list passes.
        for (const QString& right : entry.rights)
            if (!CheckRight(right, true))
                return;
        break;
    // Rights are checked with the flag false and one passing is enough; when none passes, an empty
    // list included, a single no-right message is shown.
    case NavRights::SilentAny: {
        bool any = false;
        for (const QString& right : entry.rights)
            if (CheckRight(right, false)) {
                any = true;
                break;
            }
        if (!any) {
            ShowMessage(kNoRightText, kInfoCaption);
            return;
        }
        break;
    }
    // No check is made here for these two rules.
    case NavRights::None:
    case NavRights::InHandler:
        break;
    }
    if (!SalesScopeAllows(entry.scope))
        return;

    WindowFields fields = entry.fields;
    // The navigator opens in selection mode, and the chosen kind is read back from its fields
    // after OpenWindow returns; an empty kind ends the command before the target opens.
    if (entry.first == NavFirstStep::DocKind || entry.first == NavFirstStep::DocKindThenDateRange) {
        WindowFields navigator { { QStringLiteral("NavMode"), QStringLiteral("业务选择") } };
        OpenWindow(QStringLiteral("TFworkinfo"), navigator);
        const QString kind = navigator.value(QStringLiteral("ChosenDocKind"));
        if (kind.isEmpty())
            return;
        fields.set(QStringLiteral("DocKindFilter"), kind);
    }
    if (entry.first == NavFirstStep::DateRange || entry.first == NavFirstStep::DocKindThenDateRange) {
        // The documents are found by their dates as texts: a text that is
        // no date would find none. It is refused, and the dialog comes
        // back with what was typed, to be mended.
        QStringList typed;
        for (;;) {
            const DialogOutcome range = AskDialog(QStringLiteral("日期录入"), typed, this);
            // An empty result list ends the command.
            if (range.results.isEmpty())
                return;
            // Both answers are kept so the next round shows them again; a missing answer becomes
            // an empty text.
            typed = { range.results.value(0), range.results.value(1) };
            QString wrong;
            if (AllDates(typed, &wrong)) {
                fields.set(QStringLiteral("StartDate"), typed.at(0));
                fields.set(QStringLiteral("EndDate"), typed.at(1));
                break;
            }
            // The message names the first bad text, for example 【2024-02-30】, then asks for the
            // year-month-day form.
            ShowMessage((wrong.isEmpty() ? QStringLiteral("日期不能为空") : QStringLiteral("【") + wrong + QStringLiteral("】不是正确的日期"))
                            + QStringLiteral("，请按“年-月-日”输入，例如2024-03-01。"),
                        kInfoCaption);
        }
    }
    // The window is drawn at once, before OpenWindow runs.
    if (entry.repaintFirst)
        repaint();
    OpenWindow(entry.target, fields);
}

// Esc closes the window. Otherwise only Alt alone counts, with the keypad flag dropped, and the
// key code is compared with each NavKey letter in table order; the first match runs. Qt's letter
// key codes equal the upper-case character codes, so Alt+E arrives as Qt::Key_E, 0x45, and matches
// the letter 'E'. Returns whether the key was used.
bool TFmain::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    modifiers &= ~Qt::KeypadModifier;
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    if (modifiers != Qt::AltModifier)
        return false;
    for (const NavKey& navKey : NavigationKeys()) {
        if (key == navKey.letter.unicode()) {
            RunControl(navKey.control);
            return true;
        }
    }
    return false;
}

// Handles only key presses and shortcut overrides aimed at a widget inside this window, while no
// modal dialog or popup is active, and only for Esc or Alt with a NavKey letter; every other event
// passes on to QMainWindow.
bool TFmain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    bool ours = key->key() == Qt::Key_Escape;
    if (modifiers == Qt::AltModifier)
        for (const NavKey& navKey : NavigationKeys())
            ours = ours || key->key() == navKey.letter.unicode();
    if (!ours)
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // a key press, not the menu's accelerator
        return true;
    }
    // One press reaches the filter once per widget up the chain: act on the
    // first only.
    if (widget != QApplication::focusWidget() && QApplication::focusWidget() && QApplication::focusWidget()->window() == this)
        return true;
    // FormKeyDown gets the raw modifiers and drops the keypad flag itself; the event is consumed
    // either way.
    Guarded([&] { FormKeyDown(key->key(), key->modifiers()); });
    return true;
}
