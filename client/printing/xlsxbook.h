#pragma once
// The spreadsheet the print windows export: one sheet, cells addressed from
// (1, 1), written to a temporary .xlsx file and opened with the desktop's
// spreadsheet program.

#include <QString>
#include <functional>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class ExportBook {
public:
    // A new workbook in a new temporary file.
    ExportBook();
    ~ExportBook();
    ExportBook(const ExportBook&) = delete;
    ExportBook& operator=(const ExportBook&) = delete;

    bool ok() const { return m_book && m_sheet; }
    // A cell in text format ("@") keeps the text as typed (00123 stays
    // 00123); any other cell takes a plain number as a number, as the
    // spreadsheet program does with a typed value.
    void Set(int row, int column, const QString& value, bool textFormat);
    // Writes the file; false when it cannot be written.
    bool Close();
    QString Path() const { return m_path; }

private:
    QString m_path;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_text = nullptr;
};

// Opens a written workbook with the desktop's program; false when none
// opens it. Tests replace the opener.
using WorkbookOpener = std::function<bool(const QString& path)>;
WorkbookOpener SetWorkbookOpener(WorkbookOpener opener);
bool OpenWorkbook(const QString& path);

inline const QString kNoSpreadsheetText = QStringLiteral("请先安装EXCEL。");
