/*
 * Brings a detail's print layout in printset into step with the window and stages the rows to
 * print. PreparePrint writes the header from the conditions, the footer from the status-bar totals
 * and the table from the visible columns. It then stages the lines and writes the tail. Each
 * section goes through UpdatePrintSection, and afterwards the name-and-value items no longer
 * supplied are switched off. PrintName gives the layout name every step writes under.
 */
#include "detailprint.h"

#include "printing/printlayout.h"

using namespace PrintLayout;

namespace Detail {

bool Identifying(const QString& caption)
{
    static const QStringList six { QStringLiteral("商品编号"), QStringLiteral("商品全名"), QStringLiteral("商品类别"),
                                   QStringLiteral("客商类别"), QStringLiteral("客商编号"), QStringLiteral("客商全名") };
    return six.contains(caption);
}

// Name-and-value items of a section no longer supplied are not printed;
// items of other kinds stay as the user set them.
void SwitchOffNameValues(QSqlDatabase db, const QString& pname, const QString& setname, const QStringList& kept)
{
    // One ? is built per kept name so the names are bound rather than spliced into the SQL. With
    // none kept, every name-and-value item of the section is switched off.
    QStringList marks;
    QVariantList binds { pname, setname, kNameValue };
    for (const QString& name : kept) {
        marks << QStringLiteral("?");
        binds << name;
    }
    QString sql = QStringLiteral("update printset set ifp='false' where pname=? and setname=? and ptype=?");
    if (!marks.isEmpty())
        sql += QStringLiteral(" and cfname not in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    FormMetadata::RunLocal(db, sql, binds);
}

void WriteConditionHeader(QSqlDatabase db, const QString& pname, const QList<ReadsetRow>& conditions,
                          const std::function<QString(const ReadsetRow&)>& valueOf)
{
    QList<PrintItem> header;
    QStringList names;
    for (const ReadsetRow& c : conditions) {
        PrintItem item;
        item.cfname = c.cfname;
        item.content = valueOf(c);
        item.ptype = kNameValue;
        item.ord = c.ord;
        item.width = 50;
        header << item;
        names << c.cfname;
    }
    // The section is updated before the switch-off, so the items just written are among those the
    // not-in list keeps.
    UpdatePrintSection(db, pname, kUpper, header, Vanished::Keep);
    SwitchOffNameValues(db, pname, kUpper, names);
}

QList<PrintItem> TotalItems(const QStringList& panels, QStringList* names)
{
    QList<PrintItem> items;
    for (int i = 0; i < panels.size(); ++i) {
        const QString& text = panels[i];
        // The colon is the full-width one. A panel without it gives no item, but ord still counts
        // it, so ords follow panel positions, e.g. panels {"合计：5", "x", " 数量：3"} give ords 1 and
        // 3.
        const qsizetype colon = text.indexOf(QStringLiteral("："));
        if (colon < 0)
            continue;
        PrintItem item;
        item.idstring = text.left(colon);
        QString name = item.idstring;
        // Only cfname loses the leading blanks; idstring keeps them as the printed label.
        while (name.startsWith(QLatin1Char(' ')))
            name.remove(0, 1);
        item.cfname = name;
        // The value stops at a second full-width colon if there is one, e.g. "金额：12：元" gives 12.
        item.content = text.mid(colon + 1).section(QStringLiteral("："), 0, 0);
        item.ptype = kNameValue;
        item.ord = i + 1;
        item.width = 50;
        items << item;
        if (names)
            *names << name;
    }
    return items;
}

QStringList TotalItemIds(const QStringList& panels)
{
    QStringList ids;
    for (const PrintItem& item : TotalItems(panels, nullptr))
        ids << item.idstring;
    return ids;
}

QString ConditionText(const ReadsetRow& c)
{
    // A condition with content shows it unchanged; only an empty one takes a default.
    if (!c.content.isEmpty())
        return c.content;
    if (c.cfname == QStringLiteral("起始日期"))
        return QStringLiteral("期初");
    if (c.cfname == QStringLiteral("终止日期"))
        return QStringLiteral("今天");
    return QStringLiteral("全部");
}

void PreparePrint(QSqlDatabase db, const PrintInput& in)
{
    const QString pname = PrintName(in.detailName);

    // Header: the conditions with their values.
    WriteConditionHeader(db, pname, in.conditions, ConditionText);

    // Footer: the totals of the status bar.
    QList<PrintItem> footer;
    QStringList panelNames;
    if (in.totalsShown)
        footer = TotalItems(in.panels, &panelNames);
    UpdatePrintSection(db, pname, kLower, footer, Vanished::Keep);
    SwitchOffNameValues(db, pname, kLower, panelNames);

    // Table: the row number and the visible columns as staged.
    FormMetadata::RunLocal(db, QStringLiteral("update printset set efname='' where pname=? and setname=?"), { pname, kTable });
    QList<PrintItem> table;
    PrintItem number;
    number.cfname = kRowNumberCaption;
    // The row number takes field AB1 at ord 1, and caption i takes AB(i+2) at ord i+2, e.g. the
    // third visible column is AB4 at ord 4.
    number.efname = QStringLiteral("AB1");
    number.ord = 1;
    number.width = 10;
    table << number;
    for (int i = 0; i < in.captions.size(); ++i) {
        PrintItem item;
        item.cfname = in.captions[i];
        item.efname = QStringLiteral("AB") + QString::number(i + 2);
        item.ord = i + 2;
        item.keepContent = true;
        table << item;
    }
    UpdatePrintSection(db, pname, kTable, table, Vanished::SwitchOff);
    // The identifying columns print where the grid shows them.
    for (int i = 0; i < in.captions.size(); ++i)
        if (Identifying(in.captions[i]))
            FormMetadata::RunLocal(db, QStringLiteral("update printset set ord=?, ifp='true' where pname=? and setname=? and cfname=?"),
                                   { i + 2, pname, kTable, in.captions[i] });

    // Staging.
    StagePrintLines(db, in.lines, kPrintFieldSize, kPrintTemp, LineLabels::Numbered, 0, in.figures);

    // Tail: the operator, the print date and the page.
    PrintItem op;
    op.cfname = QStringLiteral("操作员");
    op.content = in.operatorName;
    op.ptype = kNameValue;
    op.ord = 1;
    op.width = 50;
    PrintItem date;
    date.cfname = kPrintDate;
    date.ptype = kPrintDate;
    date.ord = 2;
    date.width = 70;
    // The operator item carries this run's name, while the date and page items are marked
    // onlyWhenMissing.
    date.onlyWhenMissing = true;
    PrintItem page;
    page.cfname = kPageNo;
    page.ptype = kPageNo;
    page.ord = 3;
    page.width = 30;
    page.onlyWhenMissing = true;
    UpdatePrintSection(db, pname, kFooter, { op, date, page }, Vanished::Keep);
}

QString PrintName(const QString& n)
{
    if (n == QStringLiteral("职员回款详情") || n == QStringLiteral("客户回款详情"))
        return n + QStringLiteral("打印");
    // qMax keeps a name shorter than two characters from giving a negative length; such a name
    // gives just 打印. e.g. 进货明细 gives 进货打印.
    return n.left(qMax<qsizetype>(0, n.size() - 2)) + QStringLiteral("打印");
}

} // namespace Detail
