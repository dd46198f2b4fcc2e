/*
 * Writes the print windows' exports with libxlsxwriter: ExportBook owns one workbook with one
 * worksheet and a text format, and ExportCursor walks the cells, five name and value pairs a row.
 * Callers number cells from 1; Set shifts them to the library's zero-based rows and columns. The
 * file is written only on Close, which the destructor calls when the caller has not. The last save
 * folder and the replaceable opener live in function-local statics for the session.
 */
#include "printing/xlsxbook.h"

#include "printing/printlayout.h"
#include "shell/Uerror.h"
#include "numtext.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <xlsxwriter.h>

namespace {

WorkbookOpener& Opener()
{
    // Empty unless SetWorkbookOpener sets one; while it is empty the desktop is asked.
    static WorkbookOpener opener;
    return opener;
}

// Where the last workbook of this session went.
QString& LastFolder()
{
    static QString folder;
    return folder;
}

} // namespace

ExportBook::ExportBook(const QString& path) : m_path(path)
{
    // When no workbook is made, ok() stays false and every Set does nothing.
    m_book = workbook_new(QFile::encodeName(m_path).constData());
    if (!m_book)
        return;
    m_sheet = workbook_add_worksheet(m_book, nullptr);
    m_text = workbook_add_format(m_book);
    format_set_num_format_index(m_text, 49); // the built-in text format "@"
}

ExportBook::~ExportBook()
{
    if (m_book)
        Close();
}

void ExportBook::Set(int row, int column, const QString& value, Cell kind)
{
    // Cell (1, 1) is A1, which the library numbers (0, 0); rows or columns under 1 are ignored.
    if (!ok() || row < 1 || column < 1)
        return;
    const lxw_row_t r = lxw_row_t(row - 1);
    const lxw_col_t c = lxw_col_t(column - 1);
    if (kind == Cell::Text) {
        worksheet_write_string(m_sheet, r, c, value.toUtf8().constData(), m_text);
        return;
    }
    // A figure is written as a number only when FiniteNumber accepts the text; anything else falls
    // back to a string, and an empty caption or figure leaves the cell blank.
    double number = 0;
    if (kind == Cell::Figure && FiniteNumber(value, &number))
        worksheet_write_number(m_sheet, r, c, number, nullptr);
    else if (!value.isEmpty())
        worksheet_write_string(m_sheet, r, c, value.toUtf8().constData(), nullptr);
}

bool ExportBook::Close()
{
    if (!m_book)
        return false;
    const lxw_error error = workbook_close(m_book);
    // The pointers are cleared, so the destructor does not close again and a second Close returns
    // false.
    m_book = nullptr;
    m_sheet = nullptr;
    return error == LXW_NO_ERROR;
}

WorkbookOpener SetWorkbookOpener(WorkbookOpener opener)
{
    WorkbookOpener previous = Opener();
    Opener() = std::move(opener);
    return previous;
}

bool OpenWorkbook(const QString& path)
{
    if (Opener())
        return Opener()(path);
    // A desktop that knows no program for the file's type may still start
    // its opener, which then opens nothing: ask it first where it can say.
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // When xdg-mime runs and succeeds yet names no default program, nothing would open the file. A
    // missing tool, a failure or a wait over 3 seconds leaves the choice to openUrl.
    if (!query.isEmpty()) {
        QProcess p;
        p.start(query, { QStringLiteral("query"), QStringLiteral("default"), QMimeDatabase().mimeTypeForFile(path).name() });
        if (p.waitForFinished(3000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
            && p.readAllStandardOutput().trimmed().isEmpty())
            return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString ChooseWorkbookPath(QWidget* parent, const QString& name)
{
    QString file = name.trimmed();
    // Characters that file names cannot hold become "_": "a/b" gives "a_b".
    static const QRegularExpression unfit(QStringLiteral("[/\\\\:*?\"<>|]"));
    file.replace(unfit, QStringLiteral("_"));
    if (file.isEmpty())
        file = QStringLiteral("电子表格");
    QString& folder = LastFolder();
    // The folder falls back to the documents folder, then to the home folder.
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QDir(folder).exists())
            folder = QDir::homePath();
    }
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("保存电子表格"), QDir(folder).filePath(file + QStringLiteral(".xlsx")),
                                                QStringLiteral("电子表格 (*.xlsx)"));
    if (path.isEmpty())
        return {};
    // The suffix check ignores case, so "X.XLSX" is kept as it is.
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    // Remembered for the next export in this session.
    folder = QFileInfo(path).absolutePath();
    return path;
}

void FinishWorkbook(ExportBook& book)
{
    const QString where = QDir::toNativeSeparators(book.Path());
    // When ok() is false, Close is not reached here; the clerk is told the file was not written,
    // with its path.
    if (!book.ok() || !book.Close()) {
        ShowMessage(kWorkbookNotWrittenText + where, kInfoCaption);
        return;
    }
    if (!OpenWorkbook(book.Path()))
        ShowMessage(kWorkbookSavedText + where, kInfoCaption);
}

void ExportCursor::Pair(const QString& name, const QString& value, bool nameAsText, ExportBook::Cell valueKind)
{
    // Each pair takes two columns; after the pair in columns 9 and 10, j is 11, so the cursor
    // moves to column 1 of the next row.
    book.Set(i, j++, name + QStringLiteral("："), nameAsText ? ExportBook::Cell::Text : ExportBook::Cell::Caption);
    book.Set(i, j++, value, valueKind);
    if (j > 9) {
        ++i;
        j = 1;
    }
}

ExportBook::Cell ExportCursor::ValueKind(const PrintsetRow& item) const
{
    // An item is a figure when its non-empty idstring or its caption matches, ignoring case.
    for (const QString& figure : figureItems)
        if ((!item.idstring.isEmpty() && item.idstring.compare(figure, Qt::CaseInsensitive) == 0)
            || item.cfname.compare(figure, Qt::CaseInsensitive) == 0)
            return ExportBook::Cell::Figure;
    return ExportBook::Cell::Text;
}

void ExportCursor::Titles(const QList<PrintsetRow>& printed)
{
    // Each title takes its own row and moves the cursor down one.
    for (const PrintsetRow& row : printed)
        if (row.setname == QStringLiteral("大标题") || row.setname == QStringLiteral("小标题"))
            book.Set(i++, 1, row.cfname, ExportBook::Cell::Caption);
}

void ExportCursor::LowerAndFooter(const QList<PrintsetRow>& printed, int last, bool lowerNamesAsText, const QString& businessDate)
{
    j = 1;
    // With last 0 the lower items start on the current row.
    if (last != 0)
        i = last;
    for (const PrintsetRow& row : printed)
        if (row.setname == PrintLayout::kLower)
            Pair(row.cfname, row.content, lowerNamesAsText, ValueKind(row));
    j = 1;
    // The footer starts at column 1 one row below the row the cursor is on after the lower items.
    ++i;
    for (const PrintsetRow& row : printed)
        if (row.setname == PrintLayout::kFooter)
            Pair(row.cfname, row.cfname == PrintLayout::kPrintDate ? businessDate : row.content, false, ValueKind(row));
}
