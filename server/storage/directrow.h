#pragma once
// A row read through a DirectQuery: its values, and the columns of its
// statement shared by every row the statement reads. A posting reads a row
// by column names again and again; a QSqlRecord copies its column list into
// every row and finds a name by comparing it with each column in turn,
// where this row copies nothing but its values and finds a name in the
// shape's index. Names are found as QSqlRecord finds them: the first column
// of that name without regard to case, or "table.column".
#include <QHash>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include "storage/columnindex.h"

#include <memory>

// The columns of a statement, built once per statement shape.
class DirectShape {
public:
    explicit DirectShape(const QSqlRecord& fields);

    int count() const { return int(m_names.size()); }
    const QString& name(int i) const { return m_names.at(i); }
    // The first column named name (see above); -1 when there is none.
    int indexOf(const QString& name) const;
    // Tells shapes apart for as long as the program runs: a shape made
    // later never has the serial of one made before, even at its address.
    quint64 serial() const { return m_serial; }
    const QSqlRecord& fields() const { return m_fields; }

private:
    QSqlRecord m_fields;
    QStringList m_names;
    QStringList m_tables;
    QHash<QString, int> m_index; // each name as written -> its first match
    // When every column's name is plain ASCII, an ASCII name without a
    // table is found here: for such names, equal without regard to case is
    // equal in lower case.
    ColumnIndex m_ascii;
    bool m_allAscii = true;
    quint64 m_serial;
};

class DirectRow {
public:
    DirectRow() = default;
    DirectRow(std::shared_ptr<const DirectShape> shape, QVariantList values)
        : m_shape(std::move(shape)), m_values(std::move(values)) {}

    int count() const { return m_shape ? m_shape->count() : 0; }
    bool isEmpty() const { return count() == 0; }
    QString fieldName(int i) const { return i >= 0 && i < count() ? m_shape->name(i) : QString(); }
    int indexOf(const QString& name) const { return m_shape ? m_shape->indexOf(name) : -1; }
    bool contains(const QString& name) const { return indexOf(name) >= 0; }

    // An invalid value past the columns, as QSqlRecord gives.
    QVariant value(int i) const { return i >= 0 && i < m_values.size() ? m_values.at(i) : QVariant(); }
    QVariant value(const QString& name) const { return value(indexOf(name)); }
    bool isNull(int i) const { return i < 0 || i >= m_values.size() || m_values.at(i).isNull(); }
    bool isNull(const QString& name) const { return isNull(indexOf(name)); }
    void setValue(int i, const QVariant& v)
    {
        if (i >= 0 && i < m_values.size())
            m_values[i] = v;
    }
    void setValue(const QString& name, const QVariant& v) { setValue(indexOf(name), v); }

    const DirectShape* shape() const { return m_shape.get(); }
    // The row as a QSqlRecord, for code that takes one.
    QSqlRecord record() const;

private:
    std::shared_ptr<const DirectShape> m_shape;
    QVariantList m_values;
};
