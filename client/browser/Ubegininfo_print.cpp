// "打印(&P)" of the opening-balances window: the totals of the status bar
// into "下部", the grid's columns into "表格", the rows with a line number
// staged in printtemp, the footer, and the print window opened on them.
#include "browser/Ubegininfo.h"

#include "pickers/pickerlinks.h"
#include "printing/printlayout.h"
#include "shell/Udata.h"
#include "shell/openers.h"

#include <QLabel>
#include <QRegularExpression>

using namespace Opening;
using PrintLayout::PrintItem;

namespace {
const QString kPrintWindow = QStringLiteral("TFprintset");
} // namespace

bool TFbegininfo::PrintAvailable() { return HasWindowOpener(kPrintWindow); }

void TFbegininfo::PrintOpeningGrid()
{
    const StringMatrix& m = StringGrid1->GridModel()->Matrix();
    if (m.RowCount() < 2 || m.Cell(1, 1).isEmpty() || !PrintAvailable())
        return;
    const QString pname = PrintName(OpeningMode);
    QSqlDatabase db = ::data->Dbsetdata;

    // "下部": one item per status-bar panel, label and number split at "：".
    QList<PrintItem> lower;
    if (!StatusBar1->isHidden()) {
        int i = 1;
        for (const QLabel* panel : Panels) {
            const QString text = panel->text();
            const qsizetype colon = text.indexOf(QStringLiteral("："));
            PrintItem item;
            item.idstring = colon < 0 ? text : text.left(colon);
            item.cfname = QString(item.idstring).remove(QRegularExpression(QStringLiteral("^\\s+")));
            item.content = colon < 0 ? QString() : text.mid(colon + 1);
            item.ptype = PrintLayout::kNameValue;
            item.ord = i++;
            lower << item;
        }
    }
    PrintLayout::UpdatePrintSection(db, pname, PrintLayout::kLower, lower, PrintLayout::Vanished::DeleteButNames);

    // "表格": 行号 and the data columns in grid order.
    QList<PrintItem> columns;
    PrintItem number;
    number.cfname = QStringLiteral("行号");
    number.efname = QStringLiteral("AB1");
    number.ord = 1;
    number.width = 10;
    columns << number;
    for (int c = 2; c < m.ColCount(); ++c) {
        PrintItem column;
        column.cfname = m.Cell(c, 0);
        column.efname = QStringLiteral("AB") + QString::number(c);
        column.ord = c;
        columns << column;
    }
    PrintLayout::UpdatePrintSection(db, pname, PrintLayout::kTable, columns, PrintLayout::Vanished::Delete);

    QList<QStringList> lines;
    for (int r = 1; r < m.RowCount() && !m.Cell(1, r).isEmpty(); ++r) {
        QStringList line;
        for (int c = 1; c < m.ColCount(); ++c)
            line << m.Cell(c, r);
        lines << line;
    }
    PrintLayout::StagedTable staged(db);
    PrintLayout::StagePrintLines(db, lines, 50, PrintLayout::kPrintTemp, PrintLayout::LineLabels::Given, m.ColCount() - 1);
    PrintLayout::UpdatePrintSection(db, pname, PrintLayout::kFooter, PrintLayout::StandardFooter(PickerOperatorName()),
                                    PrintLayout::Vanished::Keep);
    WindowFields print { { QStringLiteral("PrintName"), pname }, { QStringLiteral("PrintTable"), PrintLayout::kPrintTemp } };
    OpenWindow(kPrintWindow, print);
}
