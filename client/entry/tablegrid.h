#pragma once
// The cells of a document window's grid as the line computation sees them.
#include "doclines.h"

#include <QTableWidget>

// Row 0 is the header; the rows below are the grid's rows.
class TableGrid : public DocLines::CellGrid {
public:
    explicit TableGrid(QTableWidget* t) : m_t(t) { }
    int RowCount() const override { return m_t->rowCount() + 1; }
    int ColCount() const override { return m_t->columnCount(); }
    QString Cell(int col, int row) const override
    {
        if (row == 0) {
            const QTableWidgetItem* h = m_t->horizontalHeaderItem(col);
            return h ? h->text() : QString();
        }
        const QTableWidgetItem* it = m_t->item(row - 1, col);
        return it ? it->text() : QString();
    }
    void SetCell(int col, int row, const QString& text) override
    {
        if (row <= 0 || row > m_t->rowCount() || col < 0 || col >= m_t->columnCount())
            return;
        QTableWidgetItem* it = m_t->item(row - 1, col);
        if (!it) {
            if (text.isEmpty())
                return;
            it = new QTableWidgetItem;
            m_t->setItem(row - 1, col, it);
        }
        if (it->text() != text)
            it->setText(text);
    }

private:
    QTableWidget* m_t;
};
