#include "printing/xlsxbook.h"

#include "printing/printlayout.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <xlsxwriter.h>

namespace {

WorkbookOpener& Opener()
{
    static WorkbookOpener opener;
    return opener;
}

} // namespace

ExportBook::ExportBook()
{
    static int serial = 0;
    m_path = QDir::temp().filePath(QStringLiteral("Brivant-%1-%2-%3.xlsx")
                                       .arg(QCoreApplication::applicationPid())
                                       .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")))
                                       .arg(++serial));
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

void ExportBook::Set(int row, int column, const QString& value, bool textFormat)
{
    if (!ok() || row < 1 || column < 1)
        return;
    const lxw_row_t r = lxw_row_t(row - 1);
    const lxw_col_t c = lxw_col_t(column - 1);
    if (textFormat) {
        worksheet_write_string(m_sheet, r, c, value.toUtf8().constData(), m_text);
        return;
    }
    bool number = false;
    const double d = value.trimmed().toDouble(&number);
    if (number && !value.trimmed().isEmpty())
        worksheet_write_number(m_sheet, r, c, d, nullptr);
    else if (!value.isEmpty())
        worksheet_write_string(m_sheet, r, c, value.toUtf8().constData(), nullptr);
}

bool ExportBook::Close()
{
    if (!m_book)
        return false;
    const lxw_error error = workbook_close(m_book);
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
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void ExportCursor::Pair(const QString& name, const QString& value, bool nameAsText)
{
    book.Set(i, j++, name + QStringLiteral("："), nameAsText);
    book.Set(i, j++, value, false);
    if (j > 9) {
        ++i;
        j = 1;
    }
}

void ExportCursor::Titles(const QList<PrintsetRow>& printed)
{
    for (const PrintsetRow& row : printed)
        if (row.setname == QStringLiteral("大标题") || row.setname == QStringLiteral("小标题"))
            book.Set(i++, 1, row.cfname, false);
}

void ExportCursor::LowerAndFooter(const QList<PrintsetRow>& printed, int last, bool lowerNamesAsText, const QString& businessDate)
{
    j = 1;
    if (last != 0)
        i = last;
    for (const PrintsetRow& row : printed)
        if (row.setname == PrintLayout::kLower)
            Pair(row.cfname, row.content, lowerNamesAsText);
    j = 1;
    ++i;
    for (const PrintsetRow& row : printed)
        if (row.setname == PrintLayout::kFooter)
            Pair(row.cfname, row.cfname == PrintLayout::kPrintDate ? businessDate : row.content, false);
}
