#pragma once
#include "openers.h"

#include <QList>
#include <QString>
#include <QStringList>

// The main window's navigation as data: every menu item, button and panel,
// the right it checks, the window (or command) it opens and the fields it
// sets. The main window builds its menus, bars and pages from this table and
// runs every control through one path (TFmain::RunEntry).

// Where a control stands.
enum class NavPlace {
    Menu,        // an item of the main menu; NavEntry::where is its path
    FirstBar,    // the first button bar (Panel1)
    SecondBar,   // the second button bar (Panel2)
    GroupBar,    // a group panel of the outlook bar (Panel3)
    ContentBar,  // the base-information buttons above the pages (Panel4)
    Page,        // a document or maintenance button of a page; where = the page
    Strip,       // a report button of a page's strip; where = the page
    Popup,       // an item of the goods-kind popup menu (PopupMenu1)
};

enum class NavRights {
    None,      // opens without a right check
    Shown,     // each right in turn with the refusal box; all are needed
    SilentAny, // silently; any one held opens, else one refusal box
    InHandler, // the target command checks by itself; rights lists what it asks
};

enum class NavFirstStep {
    None,
    DateRange,           // "日期录入" first: StartDate, EndDate
    DocKind,             // the navigator in "业务选择" first: DocKindFilter
    DocKindThenDateRange,
};

enum class NavScope { None, Retail, Wholesale };

struct NavEntry {
    QString control;  // designer name: "N8", "OutlookBtn7", "SpeedButton9"
    NavPlace place = NavPlace::Menu;
    QString where;    // menu path "基本信息/往来客商" (group names without
                      // their accelerator), or the page name
    QString caption;
    NavRights rule = NavRights::None;
    QStringList rights;
    QString target;   // window class, main-window handler, or one of the
                      // shell's own targets (kPageSwitchTarget …)
    WindowFields fields;
    NavFirstStep first = NavFirstStep::None;
    NavScope scope = NavScope::None;
    QString forward;  // the menu item this control runs (Forwarding)
    QString shortcut; // menu shortcut ("Ctrl+Z", "F3")
    bool separatorBefore = false;
    bool visible = true;
    bool repaintFirst = false; // the main window repaints before opening
    QStringList needs; // other windows the control leads to: it stays
                       // disabled until each of them has an opener
};

// Targets the main window serves itself.
inline const QString kPageSwitchTarget = QStringLiteral("Notebook1");
inline const QString kPopupTarget = QStringLiteral("PopupMenu1");
inline const QString kCloseTarget = QStringLiteral("TFmain.Close");
inline const QString kHelpTarget = QStringLiteral("TFmain.Help");

// The main menu's groups, left to right, with their captions as shown.
struct MenuGroup {
    QString name;    // as in NavEntry::where: "基本信息"
    QString caption; // "基本信息(&B) "
};
const QList<MenuGroup>& MainMenuGroups();

// Every control, in the order the menus, bars and pages show them.
const QList<NavEntry>& NavigationTable();
// The entry of a control; nullptr when none.
const NavEntry* FindNavEntry(const QString& control);

// Alt+letter keys of the main window and the control each one runs.
struct NavKey {
    QChar letter;
    QString control;
};
const QList<NavKey>& NavigationKeys();

// The names a target may have: the windows and commands of the client.
const QStringList& KnownNavTargets();

// The entry that actually runs for a control: the forwarded menu item for
// a forwarding control, the entry itself otherwise.
const NavEntry& ResolveNavEntry(const NavEntry& entry);

// Whether a control can run now: its target (or, for a forwarding control,
// its menu item's target) has an opener, and so have the windows it needs
// and the navigator for the entries that ask for a document kind first.
// The shell's own targets are always available.
bool NavEntryAvailable(const NavEntry& entry);
