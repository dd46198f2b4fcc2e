#pragma once
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVariant>

class StringBlock;

// The cells of a list grid as a string matrix: row 0 holds the captions,
// data rows start at 1; cells are addressed by column and row. The first
// FixedCols columns are the fixed ones (hidden keys, then the row number);
// hidden columns stay in the matrix but are not shown. Plain data: the list
// windows fill it, the model shows it under a QTableView.
class StringMatrix {
public:
    int ColCount() const { return int(m_cols.size()); }
    int RowCount() const { return m_rowCount; }
    // Columns added are empty; rows added are blank; shrinking drops cells.
    void SetColCount(int count);
    void SetRowCount(int count);

    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    // Every cell of the row emptied.
    void ClearRow(int row);
    // Row from copied over row to.
    void CopyRow(int from, int to);

    int ColWidth(int col) const { return col >= 0 && col < ColCount() ? m_cols[col].width : 0; }
    void SetColWidth(int col, int width);
    bool ColHidden(int col) const { return col >= 0 && col < ColCount() && m_cols[col].hidden; }
    void SetColHidden(int col, bool hidden);
    // A column of figures (amounts, quantities, prices): its answer column is
    // a number. Columns start as text; the fillers mark the figures, and the
    // prints stage them as figure fields.
    bool ColFigure(int col) const { return col >= 0 && col < ColCount() && m_cols[col].figure; }
    void SetColFigure(int col, bool figure);

    // The value a figure cell was written from, beside its text (which may
    // be cut to cents): totals add these rather than the cut texts. Kept
    // only in columns that hold them (HoldExact); a cell written anew by
    // SetCell, or emptied, has none until SetExact gives it one again.
    void HoldExact(int col);
    void SetExact(int col, int row, double value);
    // False when the cell has no value of its own: its text is all.
    bool Exact(int col, int row, double* value) const;

    int FixedCols = 0;

    // Reserves room for that many rows in every column (a load of a known
    // size fills without reallocating).
    void Reserve(int rows);
    // Makes every column's cells the matrix's own, not shared with a copy,
    // so that several threads may write cells at once, each in rows of its
    // own, as long as the shape stays.
    void Detach();

private:
    struct Column {
        QStringList cells;
        QList<double> exact; // empty, or one per cell (NaN: none)
        int width = 64;
        bool hidden = false;
        bool figure = false;
    };
    QList<Column> m_cols;
    int m_rowCount = 1;
};

// A value as a list cell: floating-point numbers cut (not rounded) to two
// decimals, 12.345 -> "12.34", 12.5 -> "12.5", -0.129 -> "-0.12"; other
// values as their text; NULL as "". With texts, the texts of numbers are
// kept in its blocks (a grid of many rows fills faster).
QString CellText(const QVariant& value, bool floating, StringBlock* texts = nullptr);

// The model of a StringMatrix: view row r is matrix row r + 1, the captions
// are the horizontal header. Rows whose ReversedFlagCol cell is "true" are
// painted red.
class StringGridModel : public QAbstractTableModel {
public:
    explicit StringGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) { }
    StringMatrix& Matrix() { return m_matrix; }
    const StringMatrix& Matrix() const { return m_matrix; }
    // Call around changes of the matrix's shape or many cells.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    // Tells the views that the cells of the matrix changed (same shape).
    void CellsChanged();

    int ReversedFlagCol = -1;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    StringMatrix m_matrix;
};

// The grid of the list windows: a QTableView over a StringGridModel, rows
// selected whole, columns sizable and movable. Widths and hidden columns
// come from the matrix (ApplyLayout) and go back into it when the user
// drags a column border.
class TStringGrid : public QTableView {
public:
    explicit TStringGrid(QWidget* parent = nullptr);
    StringGridModel* GridModel() const { return m_model; }
    StringMatrix& Matrix() { return m_model->Matrix(); }

    // Shows the matrix's widths and hidden columns.
    void ApplyLayout();
    // Sum of the widths of every column, hidden ones included.
    int TotalWidth() const;
    // The current data row as a matrix row (1 …); 0 when none.
    int Row() const;
    void SetRow(int row);
    // Columns in the order shown (the user may have moved them).
    QList<int> ColumnsInShownOrder() const;
    // Font size and default row height (9 and 17, or 12 and 22 large).
    void SetLargeFont(bool large);

private:
    StringGridModel* m_model;
};
