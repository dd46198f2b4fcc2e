/*
 * Supports a print window's editing of layout sections through a staged local table. Rows are
 * copied in with an order number, and ticking a checklist item appends or removes its row while
 * keeping the order numbers without gaps. A table model shows the staged rows in a grid sorted by
 * order, with only six titled columns visible. It also keeps the paper combo and its length and
 * width spin boxes in step with the chosen paper.
 */
#include "printing/stagedsection.h"

#include "printing/printlayout.h"
#include "shell/Uerror.h"
#include "shell/metadata.h"
#include "sqltext.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>

namespace {

QSqlQuery Exec(QSqlDatabase db, const QString& sql, const QVariantList& values = {}) { return FormMetadata::RunLocal(db, sql, values); }

// The order column is never editable, and the caption column is editable only when the caller
// allows it, so edits in the grid cannot break the order numbering.
class StagedModel : public QSqlTableModel {
public:
    StagedModel(QObject* parent, QSqlDatabase db, bool captionEditable)
        : QSqlTableModel(parent, db), m_captionEditable(captionEditable) { }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QSqlTableModel::flags(index);
        const QString field = record().fieldName(index.column());
        if (field == QLatin1String("ord") || (field == QLatin1String("cfname") && !m_captionEditable))
            f &= ~Qt::ItemIsEditable;
        return f;
    }

private:
    bool m_captionEditable;
};

} // namespace

void CreateStagedTable(QSqlDatabase db, const QString& table)
{
    // Any existing table of that name is dropped first, so each call starts with an empty stage.
    PrintLayout::DropTable(db, table);
    Exec(db, QStringLiteral("create table ") + SqlIdent(table)
                 + QStringLiteral(" (ord INTEGER, lft INTEGER, tp INTEGER, width INTEGER, height INTEGER, cfname TEXT, idstring TEXT)"));
}

void StageLayoutRow(QSqlDatabase db, const QString& table, int ord, const PrintsetRow& row)
{
    Exec(db, QStringLiteral("insert into ") + SqlIdent(table) + QStringLiteral(" (ord, lft, tp, width, height, cfname, idstring) values (?, ?, ?, ?, ?, ?, ?)"),
         { ord, row.lft, row.tp, row.width, row.height, row.cfname, row.idstring });
}

void AddCheckItem(QListWidget* list, const QString& text, bool ticked)
{
    // Blocking the list's signals stops adding the item and setting its check state from reaching
    // handlers that would stage or unstage it.
    const QSignalBlocker block(list);
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// The section must match exactly, while the caption matches regardless of case; the first such row
// is returned.
const PrintsetRow* FindItemRow(const QList<PrintsetRow>& rows, const QString& section, const QString& text)
{
    for (const PrintsetRow& r : rows)
        if (r.setname == section && r.cfname.compare(text, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

void TickStagedItem(QSqlDatabase db, const QString& table, const QList<PrintsetRow>& rows, const QString& section,
                    const QString& text, bool ticked)
{
    const PrintsetRow* row = FindItemRow(rows, section, text);
    if (!row)
        return;
    const QString t = SqlIdent(table);
    if (ticked) {
        // The new row takes one more than the order of the most recently inserted row, or 1 when
        // the table is empty; with rows ordered 1, 2, 3 the next one gets 4.
        QSqlQuery last = Exec(db, QStringLiteral("select ord from ") + t + QStringLiteral(" order by rowid desc limit 1"));
        const int ord = last.next() ? last.value(0).toInt() : 0;
        last.finish();
        StageLayoutRow(db, table, ord + 1, *row);
        return;
    }
    // Unticking removes only the earliest staged row with the same idstring, compared regardless
    // of case, then closes the gap: removing order 2 from 1, 2, 3, 4 leaves 1, 2, 3.
    QSqlQuery found = Exec(db, QStringLiteral("select rowid, ord from ") + t + QStringLiteral(" where lower(idstring)=lower(?) order by rowid limit 1"),
                           { row->idstring });
    if (!found.next())
        return;
    const qint64 rowid = found.value(0).toLongLong();
    const int ord = found.value(1).toInt();
    found.finish();
    Exec(db, QStringLiteral("delete from ") + t + QStringLiteral(" where rowid=?"), { rowid });
    Exec(db, QStringLiteral("update ") + t + QStringLiteral(" set ord=ord-1 where ord>?"), { ord });
}

QSqlTableModel* SetUpStagedGrid(QObject* owner, QSqlDatabase db, const QString& table, QTableView* grid, bool captionEditable)
{
    auto* model = new StagedModel(owner, db, captionEditable);
    model->setTable(table);
    // Edits are written to the table as soon as a field changes, and sorting on column 0 relies on
    // ord being the first column, as CreateStagedTable creates it.
    model->setEditStrategy(QSqlTableModel::OnFieldChange);
    model->setSort(0, Qt::AscendingOrder);
    model->select();
    grid->setModel(model);
    const QList<QPair<QString, QString>> columns = { { QStringLiteral("ord"), QStringLiteral("打印顺序") },
                                                     { QStringLiteral("cfname"), QStringLiteral("打印项目") },
                                                     { QStringLiteral("width"), QStringLiteral("宽度(毫米)") },
                                                     { QStringLiteral("lft"), QStringLiteral("左间距(毫米)") },
                                                     { QStringLiteral("tp"), QStringLiteral("上间距(毫米)") },
                                                     { QStringLiteral("height"), QStringLiteral("高度(毫米)") } };
    const QSqlRecord record = model->record();
    // All columns are hidden first; then only the six listed ones are shown, titled and moved into
    // the listed visual order.
    for (int c = 0; c < record.count(); ++c)
        grid->setColumnHidden(c, true);
    int visual = 0;
    for (const auto& [field, title] : columns) {
        const int c = record.indexOf(field);
        model->setHeaderData(c, Qt::Horizontal, title);
        grid->setColumnHidden(c, false);
        grid->horizontalHeader()->moveSection(grid->horizontalHeader()->visualIndex(c), visual++);
        grid->setColumnWidth(c, field == QLatin1String("ord") ? 70 : field == QLatin1String("cfname") ? 170 : 90);
    }
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    return model;
}

void PaperChoiceChanged(QComboBox* combo, QSpinBox* length, QSpinBox* width)
{
    const QString paper = combo->currentText();
    int l = 0, w = 0;
    if (PrintLayout::StandardPaper(paper, &l, &w)) {
        length->setValue(l);
        width->setValue(w);
        length->setEnabled(false);
        width->setEnabled(false);
        return;
    }
    // A custom paper starts at 297 by 210, while the printer's paper keeps the current values;
    // both leave the boxes editable, and any other unknown name leaves them as they are.
    if (paper == PrintLayout::kCustomPaper) {
        length->setValue(297);
        width->setValue(210);
    }
    if (paper == PrintLayout::kCustomPaper || paper == PrintLayout::kPrinterPaper) {
        length->setEnabled(true);
        width->setEnabled(true);
        length->setFocus();
    }
}

void ShowPaperRow(const PrintsetRow& row, QComboBox* combo, QSpinBox* length, QSpinBox* width)
{
    // For a custom or printer paper, the stored height and width are shown as length and width;
    // any other name takes its standard size through PaperChoiceChanged.
    combo->setCurrentIndex(combo->findText(row.pagesize));
    if (row.pagesize != PrintLayout::kCustomPaper && row.pagesize != PrintLayout::kPrinterPaper) {
        PaperChoiceChanged(combo, length, width);
        return;
    }
    length->setValue(row.height);
    width->setValue(row.width);
    length->setEnabled(true);
    width->setEnabled(true);
}

void ShowPaperChoice(const QString& pagesize, int length, int width, QComboBox* combo, QSpinBox* lengthBox, QSpinBox* widthBox)
{
    // The choice is wrapped in a row, with length going to height, so it is shown exactly as a
    // stored row would be.
    PrintsetRow row;
    row.pagesize = pagesize;
    row.height = length;
    row.width = width;
    ShowPaperRow(row, combo, lengthBox, widthBox);
}
