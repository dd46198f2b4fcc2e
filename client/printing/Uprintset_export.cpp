// The print window's export to a spreadsheet: the titles and item choices
// written back, then titles, items, the table and the footer as cells.
#include "printing/Uprintset.h"
#include "printing/writeback.h"
#include "printing/xlsxbook.h"

#include "shell/Uerror.h"

#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>

using namespace PrintLayout;

void TFprintset::SpeedButton5Click()
{
    // Where the workbook goes, before anything is written.
    const QString path = ChooseWorkbookPath(this, Edit1->text().isEmpty() ? PrintName : Edit1->text());
    if (path.isEmpty())
        return;
    QSqlDatabase db = Db();
    if (!db.transaction())
        throw LocalDbError(db.lastError().text());
    try {
        WriteTitle(db, PrintName, QStringLiteral("大标题"), Edit1->text(), FontDialog[1], QStringLiteral("隶书"), 46, false);
        WriteTitle(db, PrintName, QStringLiteral("小标题"), Edit2->text(), FontDialog[2], QStringLiteral("隶书"), 42, false);
        QList<QPair<QString, QString>> sections;
        for (const StagedSection& s : Sections)
            sections.append({ s.key, s.table });
        WriteSectionChoices(db, PrintName, sections, false, true);
        if (!db.commit())
            throw LocalDbError(db.lastError().text());
    } catch (...) {
        db.rollback();
        throw;
    }

    QList<PrintsetRow> printed;
    for (const PrintsetRow& row : Read(db, PrintName))
        if (row.ifp == QLatin1String("true"))
            printed << row;
    std::unique_ptr<TableRows> lines;
    QSet<QString> figures;
    if (!PrintTable.isEmpty()) {
        lines = std::make_unique<TableRows>(db, PrintTable);
        figures = FigureFields(db, PrintTable);
    }

    ExportBook book(path);
    ExportCursor at { book, FigureItems };
    at.Titles(printed);
    at.j = 1;
    for (const PrintsetRow& row : printed)
        if (row.setname == kUpper)
            at.Pair(row.cfname, row.ptype == kNameMemo ? PrintMemo.join(QLatin1Char('\n')) : row.content, true, at.ValueKind(row));
    const int top = at.i + 2;
    int column = 1, last = 0;
    for (const PrintsetRow& row : printed) {
        if (row.setname != kTable)
            continue;
        // A column the source holds as text stays text (document and goods
        // numbers, barcodes, telephones); figures become numbers.
        const ExportBook::Cell kind = figures.contains(row.efname.toLower()) ? ExportBook::Cell::Figure : ExportBook::Cell::Text;
        int i = top;
        book.Set(i++, column, row.cfname, ExportBook::Cell::Text);
        for (int r = 0; lines && r < lines->Count(); ++r)
            book.Set(i++, column, lines->Value(r, row.efname), kind);
        ++column;
        last = i;
    }
    at.LowerAndFooter(printed, last, true, BusinessDate);
    FinishWorkbook(book);
}
