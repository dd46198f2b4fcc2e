#pragma once
#include <QString>
#include <QStringList>

// The result rows of a layout that stand for the rows of a server table (a
// column per store or per account): kept in step with the table on every
// run. Rows are matched to names by efname = "t" + name without regard to
// case; a name without a row gains one, a row whose name is gone loses it.
struct NamedColumnRows {
    QString layout;       // rname of the layout
    QStringList fixed;    // efnames of the layout's fixed rows
    int firstOrd = 0;     // ord of the first row added in a run
    bool markShown = false; // added rows get ifr "true" (else the table's default)
    bool fillIdstring = false; // rows with an empty idstring get their caption
};

// Brings the layout's rows in step with names (in the order given).
void SyncNamedColumns(const NamedColumnRows& layout, const QStringList& names);
