#pragma once
#include <QPair>
#include <QSqlDatabase>
#include <QStringList>
#include <QTableWidget>
#include <functional>

// One column of a RowGrid: the table column it edits, its title, the values
// its pick list offers (an editable combo box; empty: a plain edit), and
// whether it holds an integer or may not be edited.
struct GridColumn {
    QString field;
    QString title;
    QStringList picks;
    bool number = false;
    bool readOnly = false;
    int width = 0;
};

// An editable grid over the rows of one local table, each row tied to its
// SQLite rowid. A cell edit is written to its row as soon as the cell
// editor closes (Enter, leaving the cell or the grid); PostPending() writes
// the edit still open in a cell editor. Enter walks to the next column and,
// from the last column, to the first column of the next row, appending a
// row past the last one when appending is allowed.
class RowGrid : public QTableWidget {
public:
    explicit RowGrid(QWidget* parent = nullptr);

    void SetColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& Columns() const { return m_columns; }
    // The values a new row gets in the columns that the grid does not show
    // (the name columns of a metadata row).
    void SetNewRowValues(const QList<QPair<QString, QString>>& values) { m_newRow = values; }
    void SetAppendOnEnter(bool on) { m_appendOnEnter = on; }
    // Reads a cell's new value before it is written: the text of its
    // refusal, or empty to write it. A refused cell shows the refusal and
    // gets its stored value back.
    using CellCheck = std::function<QString(const RowGrid& grid, int row, const QString& field, const QString& value)>;
    void SetCellCheck(CellCheck check) { m_check = std::move(check); }

    // Loads "select rowid, <columns> from <table> [where ...] [order by ...]"
    // and marks the grid open. where and order are SQL text the caller made
    // safe.
    void Open(QSqlDatabase db, const QString& table, const QString& where, const QString& order = QString());
    void Reload();
    // Empties the grid; adding and inserting need it opened again.
    void CloseRows();
    bool IsOpen() const { return m_open; }

    // A new row (with the new-row values) at the end or above the current
    // row, made current. Writes it at once.
    void AppendRow();
    void InsertRow();
    // Deletes the current row from the table and the grid.
    void DeleteCurrent();
    void PostPending();

    qint64 RowId(int row) const;
    QString Text(int row, const QString& field) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void Walk();
    void Post(QTableWidgetItem* item);
    qint64 InsertDbRow();
    void AddRow(int row);
    void FillRow(int row, qint64 rowid, const QList<QVariant>& values);

    QList<GridColumn> m_columns;
    CellCheck m_check;
    QList<QPair<QString, QString>> m_newRow;
    QSqlDatabase m_db;
    QString m_table, m_where, m_order;
    bool m_open = false;
    bool m_appendOnEnter = true;
    bool m_filling = false;
};
