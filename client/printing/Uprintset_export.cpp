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
    if (!PrintTable.isEmpty())
        lines = std::make_unique<TableRows>(db, PrintTable);

    ExportBook book;
    int i = 1, j = 1;
    auto pair = [&](const QString& name, const QString& value, bool nameAsText) {
        book.Set(i, j, name + QStringLiteral("："), nameAsText);
        ++j;
        book.Set(i, j, value, false);
        ++j;
        if (j > 9) {
            ++i;
            j = 1;
        }
    };
    for (const PrintsetRow& row : printed)
        if (row.setname == QStringLiteral("大标题") || row.setname == QStringLiteral("小标题"))
            book.Set(i++, 1, row.cfname, false);
    j = 1;
    for (const PrintsetRow& row : printed)
        if (row.setname == kUpper)
            pair(row.cfname, row.ptype == kNameMemo ? PrintMemo.join(QLatin1Char('\n')) : row.content, true);
    const int top = i + 2;
    j = 1;
    int last = 0;
    for (const PrintsetRow& row : printed) {
        if (row.setname != kTable)
            continue;
        i = top;
        book.Set(i++, j, row.cfname, true);
        for (int r = 0; lines && r < lines->Count(); ++r)
            book.Set(i++, j, lines->Value(r, row.efname), true);
        ++j;
        last = i;
    }
    j = 1;
    if (last != 0)
        i = last;
    for (const PrintsetRow& row : printed)
        if (row.setname == kLower)
            pair(row.cfname, row.content, true);
    j = 1;
    ++i;
    for (const PrintsetRow& row : printed)
        if (row.setname == kFooter)
            pair(row.cfname, row.cfname == kPrintDate ? BusinessDate : row.content, false);
    if (!book.ok() || !book.Close() || !OpenWorkbook(book.Path()))
        ShowMessage(kNoSpreadsheetText, kInfoCaption);
}
