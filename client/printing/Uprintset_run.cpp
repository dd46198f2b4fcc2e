// Preview and print: one report per run, or one per page when the layout
// fixes the lines of a page.
#include "printing/Uprintset.h"

#include "shell/Uerror.h"
#include "sqltext.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>

using namespace PrintLayout;

namespace {

// Whether the layout's first table field is the line number ("行号"): only
// then is it renumbered on each page. A matrix carries its sphere powers or
// frame names there, which a page must print as staged. A layout without an
// item for the first field keeps the numbering.
bool FirstFieldIsLineNumber(const QList<PrintsetRow>& layout)
{
    for (const PrintsetRow& row : layout)
        if (row.setname == kTable && row.efname.compare(QStringLiteral("AB1"), Qt::CaseInsensitive) == 0)
            return row.cfname == QStringLiteral("行号") || row.idstring == QStringLiteral("行号");
    return true;
}

// Puts the lines of one page into the page table: the source's rows first
// to first + n - 1 in table order, renumbered 1 ... k in the first field
// when it is the line number, then filler lines up to n (numbered k + 1 ...
// n, or empty).
void FillPage(QSqlDatabase db, const TableRows& source, int first, int n, bool numbered)
{
    // One transaction per page: a page's lines land together.
    if (!db.transaction())
        throw LocalDbError(db.lastError().text());
    struct Rollback {
        QSqlDatabase db;
        bool done = false;
        ~Rollback()
        {
            if (!done)
                db.rollback();
        }
    } guard { db };
    QSqlQuery empty(db);
    if (!empty.exec(QStringLiteral("delete from ") + SqlIdent(kPageTemp)))
        throw LocalDbError(empty.lastError().text());
    const QStringList fields = source.Fields();
    QSqlQuery insert(db);
    if (!insert.prepare(QStringLiteral("insert into ") + SqlIdent(kPageTemp) + QStringLiteral(" values (")
                        + QStringList(fields.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')')))
        throw LocalDbError(insert.lastError().text());
    const int last = qMin(first + n, source.Count());
    int k = 0;
    for (int row = first; row < last; ++row) {
        ++k;
        insert.addBindValue(numbered ? QString::number(k) : source.Value(row, fields.at(0)));
        for (int f = 1; f < fields.size(); ++f)
            insert.addBindValue(source.Value(row, fields.at(f)));
        if (!insert.exec())
            throw LocalDbError(insert.lastError().text());
    }
    for (int filler = k + 1; filler <= n; ++filler) {
        insert.addBindValue(numbered ? QString::number(filler) : QString());
        for (int f = 1; f < fields.size(); ++f)
            insert.addBindValue(QVariant());
        if (!insert.exec())
            throw LocalDbError(insert.lastError().text());
    }
    insert.finish();
    if (!db.commit())
        throw LocalDbError(db.lastError().text());
    guard.done = true;
}

} // namespace

void TFprintset::SpeedButton10Click() { RunPrint(Report::Output::Preview); }

void TFprintset::SpeedButton11Click() { RunPrint(Report::Output::Print); }

void TFprintset::RunPrint(Report::Output output)
{
    if (Printed == QLatin1String("false"))
        return; // a run is under way
    Printed = QStringLiteral("false");
    const QString saved = PrintTable;
    // However the run ends (last page, No, or an error on its way to the
    // error funnel) the window takes its table back and can run again.
    struct Restore {
        TFprintset* w;
        QString table;
        ~Restore()
        {
            w->PrintTable = table;
            w->Printed = QStringLiteral("true");
        }
    } restore { this, saved };

    auto show = [this, output] {
        if (!fmyReport)
            return;
        if (output == Report::Output::Preview) {
            try {
                Report::ShowReport(*fmyReport, output);
            } catch (...) {
                // an error inside the preview ends that page only
            }
        } else {
            Report::ShowReport(*fmyReport, output);
        }
    };

    const int n = SpinEdit[13]->value();
    const bool paging = CheckBox[7]->isChecked() && !PrintTable.isEmpty() && n > 0;
    int pages = 0;
    std::unique_ptr<TableRows> source;
    if (paging) {
        source = std::make_unique<TableRows>(Db(), PrintTable);
        pages = (source->Count() - 1) / n + 1; // truncated toward zero
        CreateTextTable(Db(), kPageTemp, source->Fields());
    }
    if (paging && pages > 0) {
        PrintTable = kPageTemp;
        const bool numbered = FirstFieldIsLineNumber(Qprintset);
        // Each page is a report of its own; its page numbers go on from the
        // pages before it.
        int nextNumber = 1;
        for (int page = 1; page <= pages; ++page) {
            if (output == Report::Output::Preview && page > 1 && !AskQuestion(QStringLiteral("是否继续预览下一页？")))
                break;
            FillPage(Db(), *source, (page - 1) * n, n, numbered);
            if (BuildReport()) {
                fmyReport->FirstPageNumber = nextNumber;
                show();
                nextNumber += qMax(1, int(fmyReport->Pages.size()));
            }
            fmyReport.reset();
        }
        return;
    }
    if (BuildReport())
        show();
    fmyReport.reset();
}
