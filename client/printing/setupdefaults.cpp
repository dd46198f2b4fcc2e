/*
 * Supplies fallback paper, margins and title for a print whose stored setup lacks them. It matches
 * the default printer paper to a named paper, and it tests layout rows for a missing paper,
 * missing margins or a missing big title.
 */
#include "printing/setupdefaults.h"

#include "printing/printlayout.h"
#include "printing/reportlayout.h"

#include <QPageSize>

namespace SetupDefaults {

PaperChoice PrinterDefaultPaper()
{
    const QSizeF size = DefaultPrinterPaper().size(QPageSize::Millimeter);
    const double shortSide = qMin(size.width(), size.height());
    const double longSide = qMax(size.width(), size.height());
    for (const QString& name : PrintLayout::PaperNames()) {
        int length = 0, width = 0;
        // Each side may differ by up to 1 mm, and the short side is compared with the width, so
        // paper held either way up still matches; for example, a 210.4 by 297.3 mm page matches a
        // named paper of 297 by 210.
        if (PrintLayout::StandardPaper(name, &length, &width) && qAbs(length - longSide) <= 1 && qAbs(width - shortSide) <= 1)
            return { name, length, width };
    }
    return { PrintLayout::kCustomPaper, qRound(longSide), qRound(shortSide) };
}

bool LacksPaper(const PrintsetRow* paper)
{
    if (!paper || paper->pagesize.trimmed().isEmpty())
        return true;
    return paper->pagesize == PrintLayout::kCustomPaper && (paper->width < 1 || paper->height < 1);
}

bool LacksMargins(const PrintsetRow* margins)
{
    return !margins || (margins->lft == 0 && margins->tp == 0 && margins->width == 0 && margins->height == 0);
}

bool LacksTitle(const QList<PrintsetRow>& rows)
{
    bool list = false;
    for (const PrintsetRow& row : rows)
        list = list || row.setname == PrintLayout::kTable;
    if (!list)
        return false;
    const PrintsetRow* title = PrintLayout::FindSetting(rows, QStringLiteral("大标题"));
    return !title || title->cfname.trimmed().isEmpty();
}

QString DefaultTitle(const QString& printName, const QString& callerTitle)
{
    if (!callerTitle.trimmed().isEmpty())
        return callerTitle.trimmed();
    const QString suffix = QStringLiteral("打印");
    if (printName.endsWith(suffix) && printName.size() > suffix.size())
        return printName.left(printName.size() - suffix.size());
    return printName;
}

} // namespace SetupDefaults
