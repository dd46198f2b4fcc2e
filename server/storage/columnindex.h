#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

// The position of a table's column by its name in any case: the first
// column whose lower-case name is the name's lower case. A row looks its
// columns up by name many times for every row a document writes, so the
// common names (plain letters, digits and underscores) are found without
// making a lower-case copy of the name or hashing it through a general
// table; any other name is lowered first, as QString::toLower lowers it.
class ColumnIndex {
public:
    // Adds a column at the next position; a name already there keeps its
    // first position.
    void Add(const QString& name);
    // The position of the column, or -1.
    int Find(QStringView name) const;
    int Count() const { return m_count; }

private:
    int FindLower(QStringView name, bool fold) const;
    void Grow();

    QStringList m_lower;    // each distinct name in lower case
    QVector<int> m_columns; // its position among the columns
    QVector<int> m_slots;   // open addressing into m_lower; -1 empty
    int m_count = 0;        // columns added, distinct or not
};
