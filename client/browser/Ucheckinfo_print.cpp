// Printing of the lists: the layout's items follow the list's columns, the
// rows shown are staged in printtemp, and the print window prints them.
#include "Ucheckinfo.h"

#include "browser/checkinfosql.h"
#include "browser/historyfigures.h"
#include "pickers/pickerlinks.h"
#include "printing/printlayout.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/openers.h"
#include "sqltext.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace CheckinfoSql;

namespace {
// Name of the print window, used both to test for its opener and to open it.
const QString kPrintWindow = QStringLiteral("TFprintset");
// Table that holds the staged rows. It lives in the local settings database next to printset.
const QString kPrintTemp = QStringLiteral("printtemp");

// Prepares the statement on the local settings database and binds the values in order to its "?"
// marks. Any failure throws LocalDbError, and the query comes back before its first row.
QSqlQuery Run(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(::data->Dbsetdata);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw LocalDbError(q.lastError().text());
    return q;
}

// rowid of the layout's item of a section by caption; 0 when none.
qint64 ItemRow(const QString& pname, const QString& setname, const QString& cfname)
{
    // With "limit 1", only the first of several items sharing a caption is ever updated.
    QSqlQuery q = Run(QStringLiteral("select rowid from printset where pname=? and setname=? and cfname=? limit 1"), { pname, setname, cfname });
    return q.next() ? q.value(0).toLongLong() : 0;
}

void AppendItem(const QString& pname, const QString& setname, int ord, const QString& cfname, const QString& efname,
                const QString& ptype, const QString& content, int width)
{
    // The caption also fills idstring, and ifp is 'true', so a new item is printed until the
    // layout editor turns it off.
    Run(QStringLiteral("insert into printset (pname,setname,ord,cfname,efname,idstring,ifp,ptype,content,width) values (?,?,?,?,?,?,'true',?,?,?)"),
        { pname, setname, ord, cfname, efname, cfname, ptype, content, width });
}

// Guards the staged table: dropped when the print ends, however it ends.
struct StagedTable {
    // Uses exec without checking its result, because this destructor also runs while an exception
    // is unwinding and must not throw a second one.
    ~StagedTable()
    {
        QSqlQuery q(::data->Dbsetdata);
        q.exec(QStringLiteral("drop table if exists ") + kPrintTemp);
    }
};
} // namespace

// Templates have no layout, so they get an empty name and PrintList does nothing for them. Open
// retail and sales orders share one layout.
QString TFcheckinfo::PrintLayoutName(const QString& mode)
{
    if (mode == kDrafts)
        return QStringLiteral("业务草稿打印");
    if (mode == kHistory)
        return QStringLiteral("经营历程打印");
    if (mode == kOpenPurchaseOrders)
        return QStringLiteral("未执行进货订单打印");
    if (mode == kOpenSalesOrders || mode == kOpenRetailOrders)
        return QStringLiteral("未执行销售订单打印");
    if (mode == kDonePurchaseOrders)
        return QStringLiteral("已执行进货订单打印");
    if (mode == kDoneSalesOrders)
        return QStringLiteral("已执行销售订单打印");
    return QString();
}

// Printing is offered only while an opener for the print window is registered.
bool TFcheckinfo::PrintAvailable() { return HasWindowOpener(kPrintWindow); }

// Groups the history's rows by document id (column 0) where the hidden flag (column 1) is "true",
// stopping at the first blank key. The reversed documents are then read in the batches ReversedSql
// gives. Each row of every id that RedLetterCopies returns is marked, so one document shown on
// several rows marks all of them.
QSet<int> TFcheckinfo::RedLetterRows()
{
    // Rows of the history whose hidden reversal flag is set, by document.
    const StringMatrix& m = StringGrid1->GridModel()->Matrix();
    QHash<qint64, QList<int>> rowsOf;
    for (int r = 1; r < m.RowCount() && !m.Cell(0, r).isEmpty(); ++r)
        if (m.Cell(1, r) == QLatin1String("true"))
            rowsOf[m.Cell(0, r).toLongLong()] << r;
    QList<HistoryFigures::Reversed> reversed;
    for (const QString& sql : HistoryFigures::ReversedSql(rowsOf.keys())) {
        ClientDataSet2.Open(sql);
        for (int i = 0; i < ClientDataSet2.RecordCount(); ++i)
            reversed.append({ ClientDataSet2.Text(i, QStringLiteral("id")).toLongLong(), ClientDataSet2.Text(i, QStringLiteral("djtype")),
                              ClientDataSet2.Text(i, QStringLiteral("number")), ClientDataSet2.Text(i, QStringLiteral("rq")),
                              ClientDataSet2.Text(i, QStringLiteral("cjmoney")), ClientDataSet2.Text(i, QStringLiteral("sfmoney")) });
    }
    QSet<int> rows;
    for (qint64 id : HistoryFigures::RedLetterCopies(reversed))
        for (int r : rowsOf.value(id))
            rows.insert(r);
    return rows;
}

void TFcheckinfo::PrintList()
{
    const StringMatrix& m = StringGrid1->GridModel()->Matrix();
    // Column 1 in the ordinary lists and column 2 in the history, which has one more hidden key
    // column.
    const int rowNumberCol = m.FixedCols - 1;
    // An empty list has no row number in its first data row, so nothing is printed.
    if (m.RowCount() < 2 || rowNumberCol < 0 || m.Cell(rowNumberCol, 1).isEmpty())
        return;
    const QString pname = PrintLayoutName(BrowseMode);
    if (pname.isEmpty() || !PrintAvailable())
        return;
    // The header contents of the drafts' and history's layouts are cleared on each print.
    if (BrowseMode == kDrafts || BrowseMode == kHistory)
        Run(QStringLiteral("update printset set content='' where pname=? and setname='上部'"), { pname });

    // The printed columns: the row number, then the data columns as shown.
    QList<int> printed { rowNumberCol };
    // Columns follow the order the user sees. Fixed columns other than the row number are left
    // out, and so are hidden ones.
    for (int c : StringGrid1->ColumnsInShownOrder())
        if (c >= m.FixedCols && !StringGrid1->isColumnHidden(c))
            printed.append(c);
    const QString table = QStringLiteral("表格");
    QStringList captions;
    for (int i = 0; i < printed.size(); ++i) {
        const QString caption = m.Cell(printed[i], 0);
        // Printed columns bind to fields AB1, AB2 and so on: AB1 is always the row number, and the
        // third printed column is AB3.
        const QString field = QStringLiteral("AB") + QString::number(i + 1);
        captions.append(caption);
        // An item already in the layout keeps its order, width and switch; only its field and
        // idstring are bound again. A new item is appended at position i + 1, 10 wide for the row
        // number and 0 wide otherwise.
        if (const qint64 row = ItemRow(pname, table, caption))
            Run(QStringLiteral("update printset set efname=?,idstring=? where rowid=?"), { field, caption, row });
        else
            AppendItem(pname, table, i + 1, caption, field, QString(), QString(), i == 0 ? 10 : 0);
    }
    // Items of columns the list no longer has are switched off; the others
    // keep what the layout editor gave them.
    QSqlQuery items = Run(QStringLiteral("select rowid,cfname from printset where pname=? and setname=?"), { pname, table });
    // The rowids are gathered in full before any update is run on printset.
    QList<qint64> vanished;
    while (items.next())
        if (!captions.contains(items.value(1).toString()))
            vanished.append(items.value(0).toLongLong());
    for (qint64 row : vanished)
        Run(QStringLiteral("update printset set ifp='false' where rowid=?"), { row });

    // Staging.
    StagedTable staged;
    // Clears a table left behind by an earlier run; StagedTable drops this one when PrintList
    // leaves, normally or by a throw.
    Run(QStringLiteral("drop table if exists ") + kPrintTemp);
    QStringList fields, marks;
    QStringList figures;
    for (int i = 0; i < printed.size(); ++i) {
        fields.append(QStringLiteral("AB") + QString::number(i + 1));
        // Columns the grid marks as figures are named to CreateTextTable in the figures list.
        if (m.ColFigure(printed[i]))
            figures.append(fields.last());
        marks.append(QStringLiteral("?"));
    }
    PrintLayout::CreateTextTable(::data->Dbsetdata, kPrintTemp, fields, figures);
    // The history's red-letter copies print their figures as the books
    // count them: against the document they reverse.
    const QSet<int> redLetter = BrowseMode == kHistory ? RedLetterRows() : QSet<int>();
    ::data->Dbsetdata.transaction();
    // All rows go in one transaction. Any throw rolls it back and is rethrown, and the staged
    // table is then dropped.
    try {
        QSqlQuery insert(::data->Dbsetdata);
        insert.prepare(QStringLiteral("insert into ") + kPrintTemp + QStringLiteral(" values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
        // Stops at the first row without a row number, so the grid's blank padding rows are not
        // staged.
        for (int r = 1; r < m.RowCount() && !m.Cell(rowNumberCol, r).isEmpty(); ++r) {
            for (int i = 0; i < printed.size(); ++i) {
                // Each cell is cut to 50 characters before it is staged.
                const QString cell = m.Cell(printed[i], r).left(50);
                // Only figure columns of red-letter rows are negated; their text columns print as
                // shown.
                insert.bindValue(i, redLetter.contains(r) && m.ColFigure(printed[i]) ? HistoryFigures::Negated(cell) : cell);
            }
            if (!insert.exec())
                throw LocalDbError(insert.lastError().text());
        }
        ::data->Dbsetdata.commit();
    } catch (...) {
        ::data->Dbsetdata.rollback();
        throw;
    }

    // Footer: the operator of the moment, the print date and the page.
    const QString footer = QStringLiteral("表尾");
    // The operator item takes whoever is signed in now, overwriting the content on every print.
    const QString op = PickerOperatorName();
    if (const qint64 row = ItemRow(pname, footer, QStringLiteral("操作员")))
        Run(QStringLiteral("update printset set content=?,ptype='名+值' where rowid=?"), { op, row });
    else
        AppendItem(pname, footer, 1, QStringLiteral("操作员"), QString(), QStringLiteral("名+值"), op, 50);
    // The date and page items are added only when missing, so edits made to them in the layout
    // editor survive.
    if (!ItemRow(pname, footer, QStringLiteral("打印日期")))
        AppendItem(pname, footer, 2, QStringLiteral("打印日期"), QString(), QStringLiteral("打印日期"), QString(), 70);
    if (!ItemRow(pname, footer, QStringLiteral("页号")))
        AppendItem(pname, footer, 3, QStringLiteral("页号"), QString(), QStringLiteral("页号"), QString(), 30);

    WindowFields print { { QStringLiteral("PrintName"), pname }, { QStringLiteral("PrintTable"), kPrintTemp } };
    // The staged table is dropped as soon as this returns, so the print window must be done with
    // it by the time OpenWindow returns.
    OpenWindow(kPrintWindow, print);
}
