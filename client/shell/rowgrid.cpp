/*
 * Shows one local SQLite table in a QTableWidget and writes each cell edit straight back by rowid.
 * Open stores the database, table, filter and order and calls Reload, which fills the rows through
 * FillRow; each row's rowid is kept on its first item. User edits reach Post through the
 * itemChanged connection. m_filling is raised around every change the grid makes itself, so those
 * changes are not posted. AddRow and DeleteCurrent write to the table before they change the grid.
 * closeEditor and keyPressEvent move the current cell along through Walk.
 */
#include "rowgrid.h"

#include "Uerror.h"
#include "numtext.h"
#include "sqltext.h"

#include <QComboBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyledItemDelegate>

namespace {

// The data role on a row's first item that stores its rowid, read back by RowId.
constexpr int kRowIdRole = Qt::UserRole + 1;

// Pick lists as editable combo boxes, integer columns as edits that take
// digits only.
class ColumnDelegate : public QStyledItemDelegate {
public:
    explicit ColumnDelegate(RowGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) { }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const GridColumn& c = m_grid->Columns().at(index.column());
        // A column with picks gets an editable combo box, so values outside the list can still be
        // typed.
        if (!c.picks.isEmpty()) {
            auto* box = new QComboBox(parent);
            box->setEditable(true);
            box->addItems(c.picks);
            return box;
        }
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (c.number)
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                edit->setValidator(new QIntValidator(edit));
        return w;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->setCurrentText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, box->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    RowGrid* m_grid;
};

// Every failed prepare or exec ends here, throwing LocalDbError with the driver's error text.
[[noreturn]] void Fail(const QSqlQuery& q) { throw LocalDbError(q.lastError().text()); }

} // namespace

RowGrid::RowGrid(QWidget* parent) : QTableWidget(parent)
{
    setItemDelegate(new ColumnDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                    | QAbstractItemView::SelectedClicked);
    verticalHeader()->setDefaultSectionSize(20);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Items set while filling fire itemChanged too; the flag keeps Reload, FillRow and
        // restored texts from being written back.
        if (!m_filling)
            Guarded([&] { Post(item); });
    });
}

void RowGrid::SetColumns(const QList<GridColumn>& columns)
{
    m_columns = columns;
    setColumnCount(columns.size());
    QStringList titles;
    for (const GridColumn& c : columns)
        titles << c.title;
    setHorizontalHeaderLabels(titles);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, columns.at(i).width > 0 ? columns.at(i).width : 80);
}

void RowGrid::Open(QSqlDatabase db, const QString& table, const QString& where, const QString& order)
{
    m_db = db;
    m_table = table;
    m_where = where;
    m_order = order;
    m_open = true;
    Reload();
}

void RowGrid::Reload()
{
    QStringList fields;
    for (const GridColumn& c : m_columns)
        fields << SqlIdent(c.field);
    QString sql = QStringLiteral("select rowid, %1 from %2").arg(fields.join(QLatin1String(", ")), SqlIdent(m_table));
    if (!m_where.isEmpty())
        sql += QStringLiteral(" where ") + m_where;
    sql += QStringLiteral(" order by ") + (m_order.isEmpty() ? QStringLiteral("rowid") : m_order);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        Fail(q);
    m_filling = true;
    setRowCount(0);
    while (q.next()) {
        QList<QVariant> values;
        for (int i = 0; i < m_columns.size(); ++i)
            values << q.value(i + 1);
        const int row = rowCount();
        insertRow(row);
        FillRow(row, q.value(0).toLongLong(), values);
    }
    m_filling = false;
}

void RowGrid::FillRow(int row, qint64 rowid, const QList<QVariant>& values)
{
    // The previous flag is restored rather than cleared, so a FillRow called inside Reload leaves
    // it raised until Reload ends.
    const bool filling = m_filling;
    m_filling = true;
    for (int c = 0; c < m_columns.size(); ++c) {
        auto* item = new QTableWidgetItem(VariantText(values.value(c)));
        if (c == 0)
            item->setData(kRowIdRole, rowid);
        if (m_columns.at(c).readOnly)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        setItem(row, c, item);
    }
    m_filling = filling;
}

void RowGrid::CloseRows()
{
    m_filling = true;
    setRowCount(0);
    m_filling = false;
    m_open = false;
}

qint64 RowGrid::RowId(int row) const
{
    const QTableWidgetItem* it = item(row, 0);
    // A row without a first item gives 0.
    return it ? it->data(kRowIdRole).toLongLong() : 0;
}

QString RowGrid::Text(int row, const QString& field) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).field == field) {
            const QTableWidgetItem* it = item(row, c);
            return it ? it->text() : QString();
        }
    return {};
}

qint64 RowGrid::InsertDbRow()
{
    QStringList names, marks;
    for (const auto& [field, value] : m_newRow) {
        names << SqlIdent(field);
        marks << QStringLiteral("?");
    }
    QSqlQuery q(m_db);
    // With no new-row values the insert takes the table's defaults; otherwise each value is bound
    // in the order of m_newRow.
    const QString sql = names.isEmpty()
        ? QStringLiteral("insert into %1 default values").arg(SqlIdent(m_table))
        : QStringLiteral("insert into %1 (%2) values (%3)").arg(SqlIdent(m_table), names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    if (!q.prepare(sql))
        Fail(q);
    for (const auto& nv : m_newRow)
        q.addBindValue(nv.second);
    if (!q.exec())
        Fail(q);
    return q.lastInsertId().toLongLong();
}

void RowGrid::AppendRow() { AddRow(rowCount()); }

void RowGrid::InsertRow() { AddRow(currentRow() < 0 ? rowCount() : currentRow()); }

void RowGrid::AddRow(int row)
{
    if (!m_open)
        return;
    // An edit still open is written first, so it lands on its own row before insertRow shifts the
    // rows below.
    PostPending();
    const qint64 id = InsertDbRow();
    insertRow(row);
    QList<QVariant> values;
    for (const GridColumn& c : m_columns)
        values << (c.number ? QVariant(0) : QVariant(QString()));
    FillRow(row, id, values);
    setCurrentCell(row, 0);
}

void RowGrid::DeleteCurrent()
{
    const int row = currentRow();
    if (row < 0)
        return;
    QSqlQuery q(m_db);
    if (!q.prepare(QStringLiteral("delete from %1 where rowid=?").arg(SqlIdent(m_table))))
        Fail(q);
    q.addBindValue(RowId(row));
    if (!q.exec())
        Fail(q);
    // The rowid was read before removal; the flag keeps the removal from posting anything.
    m_filling = true;
    removeRow(row);
    m_filling = false;
}

void RowGrid::Post(QTableWidgetItem* item)
{
    const int c = item->column();
    if (c < 0 || c >= m_columns.size())
        return;
    const GridColumn& col = m_columns.at(c);
    // A refused value never updates the table: the stored value is read back by rowid and put into
    // the cell with posting held off.
    if (m_check) {
        const QString refusal = m_check(*this, item->row(), col.field, item->text());
        if (!refusal.isEmpty()) {
            QSqlQuery stored(m_db);
            if (!stored.prepare(QStringLiteral("select %1 from %2 where rowid=?").arg(SqlIdent(col.field), SqlIdent(m_table))))
                Fail(stored);
            stored.addBindValue(RowId(item->row()));
            if (!stored.exec())
                Fail(stored);
            const QString before = stored.next() ? stored.value(0).toString() : QString();
            m_filling = true;
            item->setText(before);
            m_filling = false;
            ShowMessage(refusal, kInfoCaption);
            return;
        }
    }
    QSqlQuery q(m_db);
    if (!q.prepare(QStringLiteral("update %1 set %2=? where rowid=?").arg(SqlIdent(m_table), SqlIdent(col.field))))
        Fail(q);
    // Number columns are bound as the toInt of the text, which is 0 for text that is not an
    // integer.
    q.addBindValue(col.number ? QVariant(item->text().toInt()) : QVariant(item->text()));
    q.addBindValue(RowId(item->row()));
    if (!q.exec())
        Fail(q);
    // The cell is then made to show what was written: "007" becomes "7" and "abc" becomes "0".
    if (col.number && item->text() != QString::number(item->text().toInt())) {
        m_filling = true;
        item->setText(QString::number(item->text().toInt()));
        m_filling = false;
    }
}

void RowGrid::PostPending()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    const QModelIndex index = currentIndex();
    QWidget* editor = indexWidget(index);
    if (!editor)
        for (QWidget* w = focusWidget(); w && w != this; w = w->parentWidget())
            if (w->parentWidget() == viewport())
                editor = w;
    if (editor) {
        // commitData goes through setModelData and itemChanged, so the edit is posted before the
        // editor closes.
        commitData(editor);
        QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void RowGrid::Walk()
{
    if (m_columns.isEmpty())
        return;
    int row = currentRow(), col = currentColumn();
    // With no current cell, Enter goes to the first cell, or on an empty grid appends a row when
    // appending is on.
    if (row < 0) {
        if (rowCount() > 0)
            setCurrentCell(0, 0);
        else if (m_appendOnEnter)
            AppendRow();
        return;
    }
    if (col + 1 < m_columns.size()) {
        setCurrentCell(row, col + 1);
        return;
    }
    // With two rows and three columns, Enter on row 1, column 2 has no next row. It appends a row,
    // or when appending is off goes back to row 1, column 0.
    if (row + 1 < rowCount())
        setCurrentCell(row + 1, 0);
    else if (m_appendOnEnter)
        AppendRow();
    else
        setCurrentCell(row, 0);
}

void RowGrid::keyPressEvent(QKeyEvent* event)
{
    // Enter while a cell is being edited goes to the editor; closeEditor then does the walk.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != QAbstractItemView::EditingState) {
        Guarded([this] { Walk(); });
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void RowGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The submit hint, which Enter in a cell editor sends, is passed on as NoHint and followed by
    // Walk.
    QTableWidget::closeEditor(editor, hint == QAbstractItemDelegate::SubmitModelCache ? QAbstractItemDelegate::NoHint : hint);
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        Guarded([this] { Walk(); });
}
