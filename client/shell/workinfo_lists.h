#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The function navigator's lists and the rules that turn a chosen row into
// a right, a document window or a menu item. No widget in here.

struct WorkinfoTab {
    QString page; // "wcheck", "read", "wbaseinfo", "qcinfo"
    QString tab;  // the tab's caption
    QStringList rows;
};

// Every tab of every page, in the order the pages show them.
const QList<WorkinfoTab>& WorkinfoTabs();
// The tabs of one page.
QList<WorkinfoTab> WorkinfoPageTabs(const QString& page);

// The page and caption of a NavMode; an empty page for an unknown mode.
struct WorkinfoFace {
    QString page;
    QString caption;
};
WorkinfoFace WorkinfoFaceOf(const QString& navMode);

// A document row in mode "业务录入": the right to check, the sales scope
// that applies and the document window's DocEntryName.
struct WorkinfoEntry {
    QString right;
    QString docEntryName;
    bool retail = false;    // "零售单": the sales right and the retail scope
    bool wholesale = false; // "批发单": the sales right and the wholesale scope
};
WorkinfoEntry WorkinfoEntryOf(const QString& row);

// A document row in mode "业务选择": the document kind answered.
QString WorkinfoChosenKind(const QString& row);

// A row of the pages "read", "wbaseinfo", "qcinfo": the caption of the
// main window's menu item it runs.
QString WorkinfoMenuCaption(const QString& row);
