/*
 * Prints what the list window's grid shows, using a ListGrid snapshot rather than the widget.
 * PrintList checks the customer print right and picks the layout. It rewrites the layout's column
 * items, stages the numbered rows into the print table, adds salary totals and the footer, then
 * opens the print window by layout name. PrintEnvelopes checks the needed columns and reads the
 * continuous-print setting and the own-unit rows from systemset, then prints one envelope or walks
 * the rows. PrintGoodsLabels may renumber goods through the server, then writes label items from
 * the current goods record. Every server read borrows ::data->ClientDataSet1 and closes it before
 * and after.
 */
#include "baseinfo/listprint.h"

#include "numtext.h"
#include "printing/Uprintset.h"
#include "printing/envelope.h"
#include "printing/goodslabels.h"
#include "printing/printlayout.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/openers.h"
#include "sqltext.h"

namespace ListPrint {

namespace {

// The print window opened for lists, salary sheets and slips, and envelopes; it is told the layout
// by PrintName and the staged table by PrintTable.
const QString kPrintWindow = QStringLiteral("TFprintset");
const QString kSignature = QStringLiteral("签字");
// The slip's signature field, kept outside the AB1, AB2, … run that Field numbers one per printed
// column.
const QString kSignatureField = QStringLiteral("AB177");

// Print field of the k-th printed column, counted from 1. AB1 is always the row-number column.
QString Field(int k) { return QStringLiteral("AB") + QString::number(k); }

// Without a main window the right counts as held, so the print goes ahead.
bool RightHeld(const QString& right) { return !Fmain || Fmain->CheckRight(right, true); }

QString OperatorText() { return Fmain ? Fmain->OperatorName : QString(); }

// Name/value pairs of the '本单位信息' settings, passed to every envelope as the sender's part.
QList<QPair<QString, QString>> OwnUnitRows()
{
    ClientDataSet& ds = ::data->ClientDataSet1;
    ds.Close();
    ds.Open(QStringLiteral("select * from systemset where mkey='本单位信息'"));
    QList<QPair<QString, QString>> rows;
    for (int r = 0; r < ds.RecordCount(); ++r)
        rows << qMakePair(ds.Text(r, QStringLiteral("name")), ds.Text(r, QStringLiteral("f_value")));
    ds.Close();
    return rows;
}

// On only when the setting row exists and its value is exactly "true"; a missing row means one
// envelope for the current row.
bool ContinuousEnvelopes()
{
    ClientDataSet& ds = ::data->ClientDataSet1;
    ds.Close();
    ds.Open(QStringLiteral("select f_value from systemset where mkey='单据打印配置' and name='打印信封时使用连续打印'"));
    const bool on = !ds.IsEmpty() && ds.Text(0, QStringLiteral("f_value")) == QLatin1String("true");
    ds.Close();
    return on;
}

const QString kPostcodeMissing = QStringLiteral("请点击设置按钮，然后选中邮编项目。");
const QString kAddressMissing = QStringLiteral("请点击设置按钮，然后选中通信地址项目。");
const QString kNameMissing = QStringLiteral("请点击设置按钮，然后选中全名项目。");

// One envelope for a row; false when it was not printed.
bool PrintEnvelope(const QString& listKind, const ListGrid& grid, int row, bool continuous,
                   const QList<QPair<QString, QString>>& ownUnit)
{
    // A row without a row number is an unused grid row; nothing is printed for it.
    if (grid.Cell(grid.RowNumberCol(), row).isEmpty())
        return false;
    const QString layout = Envelope::LayoutOf(listKind);
    // Searching from column 2 skips the id and row-number columns. Contact and phone are optional
    // and print empty when not shown.
    const int postcode = grid.ColumnOf(QStringLiteral("邮编"), 2), address = grid.ColumnOf(QStringLiteral("通信地址"), 2),
              name = grid.ColumnOf(QStringLiteral("全名"), 2), contact = grid.ColumnOf(QStringLiteral("联系人"), 2),
              phone = grid.ColumnOf(QStringLiteral("联系电话"), 2);
    if (postcode < 0) {
        ShowMessage(kPostcodeMissing);
        return false;
    }
    if (address < 0) {
        ShowMessage(kAddressMissing);
        return false;
    }
    Envelope::Receiver receiver;
    receiver.address = grid.Cell(address, row);
    // In continuous mode an empty address skips the row silently, so the loop goes on to the next
    // customer without a message per row.
    if (receiver.address.isEmpty()) {
        if (!continuous)
            ShowMessage(QStringLiteral("请先录入收信人的地址。"));
        return false;
    }
    if (name < 0) {
        ShowMessage(kNameMissing);
        return false;
    }
    receiver.postcode = grid.Cell(postcode, row);
    receiver.fullName = grid.Cell(name, row);
    receiver.contact = contact < 0 ? QString() : grid.Cell(contact, row);
    receiver.phone = phone < 0 ? QString() : grid.Cell(phone, row);
    // The items are written to the settings database before the window opens, so the window reads
    // them by layout name; PrintTable is empty because envelopes stage no rows.
    Envelope::WriteItems(::data->Dbsetdata, layout, Envelope::Items(receiver, ownUnit));
    WindowFields fields { { QStringLiteral("PrintName"), layout }, { QStringLiteral("PrintTable"), QString() } };
    if (continuous)
        fields.set(QStringLiteral("DirectPrint"), QStringLiteral("true"));
    OpenWindow(kPrintWindow, fields);
    return true;
}

} // namespace

// Grid row 1 is rows[0], since grid row 0 holds the captions; value(col) gives "" past the end of
// a short row.
QString ListGrid::Cell(int col, int row) const
{
    if (row < 1 || row > rows.size() || col < 0)
        return QString();
    return rows.at(row - 1).value(col);
}

int ListGrid::ColumnOf(const QString& caption, int from) const
{
    for (int c = qMax(0, from); c < captions.size(); ++c)
        if (captions.at(c) == caption)
            return c;
    return -1;
}

// E.g. "零售客户录入" gives "零售客户打印"; every "录入" in the name is removed.
QString ListLayoutName(const QString& listKind)
{
    QString kind = listKind;
    kind.remove(QStringLiteral("录入"));
    return kind + QStringLiteral("打印");
}

bool HasRecordRow(const ListGrid& grid) { return !grid.Cell(grid.RowNumberCol(), 1).isEmpty(); }

// From the row-number column to the last caption, so column 0 (the id) is never printed. With
// fixedCols 2 and five captions this gives 1, 2, 3, 4.
QList<int> PrintedColumns(const ListGrid& grid)
{
    QList<int> printed;
    for (int c = qMax(0, grid.RowNumberCol()); c < grid.captions.size(); ++c)
        printed << c;
    return printed;
}

// The k-th printed column becomes AB k with ord k. The first is captioned 行号 with width 10,
// whatever the grid caption. The others pass width -1. Vanished::Delete drops items of columns no
// longer shown, so a layout follows the grid's current columns.
void UpdateColumnItems(QSqlDatabase db, const QString& layout, const QStringList& captions, Kind kind)
{
    QList<PrintLayout::PrintItem> items;
    for (int k = 1; k <= captions.size(); ++k) {
        PrintLayout::PrintItem item;
        item.cfname = k == 1 ? QStringLiteral("行号") : captions.at(k - 1);
        item.efname = Field(k);
        item.ord = k;
        item.width = k == 1 ? 10 : -1;
        item.keepContent = true;
        items << item;
    }
    // Only the slip gets the extra 签字 item, placed after the last column.
    if (kind == Kind::SalarySlip) {
        PrintLayout::PrintItem item;
        item.cfname = kSignature;
        item.efname = kSignatureField;
        item.ord = int(captions.size()) + 1;
        item.width = 20;
        item.keepContent = true;
        items << item;
    }
    PrintLayout::UpdatePrintSection(db, layout, PrintLayout::kTable, items, PrintLayout::Vanished::Delete);
}

// fields lists AB1…ABn in the order UpdateColumnItems numbered them. figures names those whose
// grid column is marked as figures; figures.value gives false past its end.
void StageRows(QSqlDatabase db, const ListGrid& grid, const QList<int>& printed, Kind kind)
{
    const bool slip = kind == Kind::SalarySlip;
    QStringList fields, figures;
    for (int k = 1; k <= printed.size(); ++k) {
        fields << Field(k);
        if (grid.figures.value(printed[k - 1]))
            figures << fields.last();
    }
    QStringList header;
    // For slips a header row repeats the printed captions plus 签字. It is inserted before every
    // record but the first: records in rows 1, 2, 3 stage as row 1, header, row 2, header, row 3.
    if (slip) {
        fields << kSignatureField;
        for (int c : printed)
            header << grid.captions.value(c);
        header << kSignature;
    }
    QList<QStringList> rows;
    for (int r = 1; r <= grid.rows.size(); ++r) {
        // Unnumbered rows are skipped but the walk continues to the end, unlike the continuous
        // envelope loop, which stops there.
        if (grid.Cell(grid.RowNumberCol(), r).isEmpty())
            continue;
        if (slip && r != 1)
            rows << header;
        QStringList row;
        for (int c : printed)
            row << grid.Cell(c, r);
        // The signature cell is staged empty, one per slip row, to match kSignatureField in
        // fields.
        if (slip)
            row << QString();
        rows << row;
    }
    PrintLayout::StageRows(db, PrintLayout::kPrintTemp, fields, rows, slip ? 50 : 200, figures);
}

// StandardFooter's items are written with Vanished::Keep, so other footer items of the layout
// stay.
void UpdateFooter(QSqlDatabase db, const QString& layout, const QString& operatorName)
{
    PrintLayout::UpdatePrintSection(db, layout, PrintLayout::kFooter, PrintLayout::StandardFooter(operatorName), PrintLayout::Vanished::Keep);
}

// E.g. "select a,b from pay where x" becomes "select * from pay where x". The first "from" is
// found case-sensitively; with none, only "select * " is left.
QString SalaryTotalsSql(const QString& listStatement)
{
    const qsizetype from = listStatement.indexOf(QStringLiteral("from"));
    return QStringLiteral("select * ") + (from < 0 ? QString() : listStatement.mid(from));
}

// The sums cover every row the statement returns on the server, not only the rows shown in the
// grid.
SalaryTotals ReadSalaryTotals(const QString& listStatement)
{
    ClientDataSet& ds = ::data->ClientDataSet1;
    ds.Close();
    ds.Open(SalaryTotalsSql(listStatement));
    SalaryTotals t;
    for (int r = 0; r < ds.RecordCount(); ++r) {
        t.gross += TextNumber(ds.Text(r, QStringLiteral("yfmoney")));
        t.deductions += TextNumber(ds.Text(r, QStringLiteral("ykmoney")));
        t.net += TextNumber(ds.Text(r, QStringLiteral("sfmoney")));
    }
    ds.Close();
    return t;
}

// Three name/value items, each formatted by NumberText, go into the lower section of 工资表打印. Other
// items there are kept.
void UpdateSalaryTotals(QSqlDatabase db, const SalaryTotals& totals)
{
    QList<PrintLayout::PrintItem> items;
    const QPair<const char*, double> values[] = { { "应发合计", totals.gross }, { "应扣合计", totals.deductions }, { "实发合计", totals.net } };
    for (const auto& [caption, value] : values) {
        PrintLayout::PrintItem item;
        item.cfname = QString::fromUtf8(caption);
        item.content = NumberText(value);
        item.ptype = PrintLayout::kNameValue;
        item.ord = 1;
        item.width = 50;
        items << item;
    }
    PrintLayout::UpdatePrintSection(db, QStringLiteral("工资表打印"), PrintLayout::kLower, items, PrintLayout::Vanished::Keep);
}

// The right is checked only for the three customer list kinds printed as a plain list. An empty
// grid returns without a message. The layout is rewritten before rows are staged, and staged is
// declared before StageRows and lives until after OpenWindow returns. Salary totals are added only
// for the sheet.
void PrintList(const QString& listKind, const ListGrid& grid, Kind kind, const QString& listStatement)
{
    static const QStringList customers = { QStringLiteral("零售客户录入"), QStringLiteral("批发客户录入"), QStringLiteral("供货商录入") };
    if (kind == Kind::List && customers.contains(listKind) && !RightHeld(QStringLiteral("客商打印权限")))
        return;
    if (!HasRecordRow(grid))
        return;
    const QString layout = kind == Kind::SalarySheet ? QStringLiteral("工资表打印")
                           : kind == Kind::SalarySlip ? QStringLiteral("工资条打印")
                                                      : ListLayoutName(listKind);
    QSqlDatabase db = ::data->Dbsetdata;
    const QList<int> printed = PrintedColumns(grid);
    QStringList captions;
    for (int c : printed)
        captions << grid.captions.value(c);
    UpdateColumnItems(db, layout, captions, kind);
    PrintLayout::StagedTable staged(db);
    StageRows(db, grid, printed, kind);
    if (kind == Kind::SalarySheet)
        UpdateSalaryTotals(db, ReadSalaryTotals(listStatement));
    UpdateFooter(db, layout, OperatorText());
    WindowFields fields { { QStringLiteral("PrintName"), layout }, { QStringLiteral("PrintTable"), PrintLayout::kPrintTemp } };
    OpenWindow(kPrintWindow, fields);
}

// Kinds without an envelope layout do nothing. The three required columns are checked once here so
// the continuous loop shows no per-row messages for them. Without continuous printing only
// currentRow is tried.
void PrintEnvelopes(const QString& listKind, const ListGrid& grid, int currentRow, const std::function<void(int row)>& selectRow)
{
    if (Envelope::LayoutOf(listKind).isEmpty())
        return;
    if (grid.ColumnOf(QStringLiteral("邮编"), 2) < 0) {
        ShowMessage(kPostcodeMissing);
        return;
    }
    if (grid.ColumnOf(QStringLiteral("通信地址"), 2) < 0) {
        ShowMessage(kAddressMissing);
        return;
    }
    if (grid.ColumnOf(QStringLiteral("全名"), 2) < 0) {
        ShowMessage(kNameMissing);
        return;
    }
    const bool continuous = ContinuousEnvelopes();
    const QList<QPair<QString, QString>> own = OwnUnitRows();
    if (!continuous) {
        PrintEnvelope(listKind, grid, currentRow, false, own);
        return;
    }
    // Each row is made current before it is checked, and the walk stops at the first row without a
    // row number.
    for (int row = 1; row <= grid.rows.size(); ++row) {
        if (selectRow)
            selectRow(row);
        if (grid.Cell(grid.RowNumberCol(), row).isEmpty())
            break;
        PrintEnvelope(listKind, grid, row, true, own);
    }
}

// Nothing happens without a record id in the current row, and a message is shown when no goods
// query has run yet. Renumbering happens only when both questions are answered yes and the 商品编号
// column is shown.
void PrintGoodsLabels(ListGrid& grid, int currentRow, const QString& lastGoodsQuery,
                      const std::function<void(int row, const QString& number)>& setNumber, const std::function<void(int row)>& selectRow)
{
    const QString id = grid.Cell(0, currentRow);
    if (id.isEmpty())
        return;
    if (lastGoodsQuery.isEmpty()) {
        ShowMessage(QStringLiteral("请先查询出需要打印标签的商品后再进行此项操作。"));
        return;
    }
    const int numberCol = grid.ColumnOf(QStringLiteral("商品编号"));
    if (AskQuestion(GoodsLabels::kAskBarcode) && AskQuestion(GoodsLabels::kAskAgain) && numberCol >= 0) {
        QList<GoodsLabels::PassRow> rows;
        // Every grid row is passed, empty ones included; the hook's row is an index into this
        // list, so grid.rows[row] matches and grid row row + 1 is shown.
        for (int r = 1; r <= grid.rows.size(); ++r)
            rows << GoodsLabels::PassRow { grid.Cell(0, r), grid.Cell(numberCol, r) };
        const GoodsLabels::PassResult result =
            GoodsLabels::Renumber(rows, GoodsLabels::ServerHooks(::data->ClientDataSet1, [&](int row, const QString& number) {
                grid.rows[row][numberCol] = number;
                if (setNumber)
                    setNumber(row + 1, number);
            }));
        // On a refused number the refused row is made current and the labels are not printed.
        if (!result.ok) {
            if (selectRow)
                selectRow(result.row + 1);
            ShowMessage(result.message);
            return;
        }
    }
    // The current goods record is read into a map keyed by lower-cased column names; it is empty
    // when the id is not found.
    ClientDataSet& ds = ::data->ClientDataSet1;
    ds.Close();
    ds.Open(QStringLiteral("select * from goods where id=") + SqlQuote(id));
    QHash<QString, QString> goods;
    if (!ds.IsEmpty())
        for (const auto& column : ds.Columns())
            goods.insert(column.name.toLower(), ds.Text(0, column.name));
    ds.Close();
    GoodsLabels::UpdateLabelItems(::data->Dbsetdata, GoodsLabels::ListFields(), goods);
    const qsizetype from = lastGoodsQuery.indexOf(QStringLiteral("from"));
    // The barcode length is the length of the goods number: "6901234567890" gives 13. The grid's
    // value is used when the column is shown, else the record's.
    const QString number = numberCol >= 0 ? grid.Cell(numberCol, currentRow) : goods.value(QStringLiteral("number"));
    WindowFields fields { { QStringLiteral("LabelPrintName"), GoodsLabels::kLayout },
                          { QStringLiteral("BarcodeLength"), QString::number(number.size()) },
                          { QStringLiteral("LabelGoodsSet"), QStringLiteral("select * ") + (from < 0 ? QString() : lastGoodsQuery.mid(from)) } };
    OpenWindow(QStringLiteral("TFtmprintset"), fields);
}

} // namespace ListPrint
