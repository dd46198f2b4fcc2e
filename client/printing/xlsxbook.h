#pragma once
// The spreadsheet the print windows export: one sheet, cells addressed from
// (1, 1), written to the .xlsx file the clerk chose and opened with the
// desktop's spreadsheet program.

#include "shell/metadata.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class ExportBook {
public:
    // A new workbook to be written to path.
    explicit ExportBook(const QString& path);
    ~ExportBook();
    ExportBook(const ExportBook&) = delete;
    ExportBook& operator=(const ExportBook&) = delete;

    bool ok() const { return m_book && m_sheet; }
    // What a cell holds, as the print's source holds it; never guessed from
    // the value.
    enum class Cell {
        Caption, // a title or an item's name, written as it stands
        Text,    // in the text format "@": kept as printed (00123, a 13-digit
                 // barcode, a telephone, +2.00)
        Figure,  // an amount or a quantity: a number when the text is one,
                 // else as it stands ("...")
    };
    void Set(int row, int column, const QString& value, Cell kind);
    // Writes the file; false when it cannot be written.
    bool Close();
    QString Path() const { return m_path; }

private:
    QString m_path;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_text = nullptr;
};

// Where the next cell of an export goes. Items take two cells, the name
// with "：" and the value; five items fill a row.
// figureItems: the items (by idstring or caption, any case) whose values
// are figures; every other item's value is text.
struct ExportCursor {
    ExportBook& book;
    QStringList figureItems;
    int i = 1, j = 1;
    void Pair(const QString& name, const QString& value, bool nameAsText, ExportBook::Cell valueKind);
    // The kind of an item's value.
    ExportBook::Cell ValueKind(const PrintsetRow& item) const;
    // The printed titles, one a row in column 1, from the current row.
    void Titles(const QList<PrintsetRow>& printed);
    // After the table (last: the row under its last line, 0 without a
    // table): the "下部" items, then the "表尾" items a row further down;
    // "打印日期" shows the business date.
    void LowerAndFooter(const QList<PrintsetRow>& printed, int last, bool lowerNamesAsText, const QString& businessDate);
};

// Asks where a workbook goes: the save dialog starts in the folder of the
// last export (the documents folder at first) with name.xlsx. The chosen
// path, ".xlsx" added when it lacks it; empty when the clerk cancels.
QString ChooseWorkbookPath(QWidget* parent, const QString& name);

// Writes the workbook and opens it with the desktop's program for .xlsx.
// When the file cannot be written, or no program opens it, the clerk is
// told so and where the file is.
void FinishWorkbook(ExportBook& book);

// Opens a written workbook with the desktop's program; false when none
// opens it. Tests replace the opener.
using WorkbookOpener = std::function<bool(const QString& path)>;
WorkbookOpener SetWorkbookOpener(WorkbookOpener opener);
bool OpenWorkbook(const QString& path);

inline const QString kWorkbookNotWrittenText = QStringLiteral("电子表格保存失败，请换一个文件夹再试：\n");
inline const QString kWorkbookSavedText = QStringLiteral("本机没有打开电子表格的程序，文件已保存在：\n");
