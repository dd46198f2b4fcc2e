#pragma once
// Lays a print layout out on a report: paper, margins, titles and logo,
// the items above the table, the columns, the items below, the page footer
// and the quality mark. The print window gathers its controls into the
// input; the layout itself needs no window, so tests drive it with tables
// of cases.

#include "printing/printlayout.h"
#include "printing/umyReport.h"

#include <QFont>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct LayoutPicture {
    QString file;
    int left = 0, top = 0, width = 0, height = 0;
};

struct ReportLayoutInput {
    QList<PrintsetRow> rows; // the layout as written back
    QString titleText, subtitleText;
    QFont titleFont, subtitleFont;
    QFont tableFont, footerFont, otherFont;
    LayoutPicture logo, mark;
    bool check[10] = {}; // CheckBox1 ... CheckBox9 of the print window
    int spin[24] = {};   // SpinEdit1 ... SpinEdit23
    QStringList memo;
    QString businessDate;
    QString time;        // hh:mm
    QList<QPair<QString, QString>> lenses; // (goodsname, gd) in order; empty: none
};

// The lens powers staged in printtemp2, ordered by goods name and power;
// empty when the table is missing or cannot be read.
QList<QPair<QString, QString>> ReadLensPowers(QSqlDatabase db);

// The paper of a layout's "打印纸" row put on the report; false when the
// margins cannot be taken (message and caption set). fillLacking: a layout
// without a paper or margins takes the printer's default paper and margins
// of 10 mm (the print window's reports; a label sheet keeps its own rule).
bool ApplyPaper(TfmyReport& report, const QList<PrintsetRow>& rows, QString* message, QString* caption, bool fillLacking = false);

// The whole layout. False, with the message and caption to show, when the
// table is wider than the paper or the margins cannot be applied.
bool LayoutPrintReport(TfmyReport& report, const ReportLayoutInput& in, QString* message, QString* caption);

// The printer's default paper (A4 when the machine has no printer).
QPageSize DefaultPrinterPaper();
// A named paper of the layouts; false for names that are none of the six.
bool NamedPaper(const QString& name, QPageSize* size);
