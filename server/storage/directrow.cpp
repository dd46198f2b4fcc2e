
/*
 * Builds one shared shape per statement: each column's name and table, a hash from each spelling
 * to the first case-insensitive match, and a ColumnIndex for all-ASCII names. indexOf tries the
 * cheapest route first: the ColumnIndex for plain names, then the exact-spelling hash, then a scan
 * that also matches "table.column". record() copies the shape's fields and fills in the row's
 * values.
 */
#include <QSqlField>
#include "storage/directrow.h"

#include <atomic>

namespace {

// Pre-incremented, so the first shape's serial is 1.
std::atomic<quint64> s_shapes { 0 };

} // namespace

DirectShape::DirectShape(const QSqlRecord& fields)
    : m_fields(fields)
    , m_serial(++s_shapes)
{
    const int n = fields.count();
    m_names.reserve(n);
    m_tables.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QSqlField f = fields.field(i);
        m_names.append(f.name());
        m_tables.append(f.tableName());
    }
    // Each name as a column spells it leads to the first column of that
    // name without regard to case.
    for (int i = 0; i < n; ++i) {
        // A spelling seen before keeps its first entry.
        if (m_index.contains(m_names.at(i)))
            continue;
        int first = i;
        for (int j = 0; j < i; ++j)
            if (m_names.at(j).compare(m_names.at(i), Qt::CaseInsensitive) == 0) {
                first = j;
                break;
            }
        m_index.insert(m_names.at(i), first);
    }
    for (const QString& name : std::as_const(m_names)) {
        for (const QChar c : name)
            if (c.unicode() >= 0x80)
                m_allAscii = false;
        m_ascii.Add(name);
    }
}

int DirectShape::indexOf(const QString& name) const
{
    if (m_allAscii) {
        bool plain = true;
        for (const QChar c : name)
            if (c.unicode() >= 0x80 || c == QLatin1Char('.')) {
                plain = false;
                break;
            }
        if (plain)
            return m_ascii.Find(name);
    }
    const auto it = m_index.constFind(name);
    if (it != m_index.constEnd())
        return *it;
    // Another spelling, or a name with its table.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QStringView table = dot >= 0 ? QStringView(name).left(dot) : QStringView();
    const QStringView column = dot >= 0 ? QStringView(name).mid(dot + 1) : QStringView(name);
    for (int i = 0; i < count(); ++i) {
        // The whole name is tried before splitting, so a column literally named "a.b" wins over
        // column b of table a at a later position.
        if (name.compare(m_names.at(i), Qt::CaseInsensitive) == 0)
            return i;
        if (dot >= 0 && column.compare(m_names.at(i), Qt::CaseInsensitive) == 0
            && table.compare(m_tables.at(i), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QSqlRecord DirectRow::record() const
{
    if (!m_shape)
        return QSqlRecord();
    QSqlRecord r = m_shape->fields();
    for (int i = 0; i < m_values.size(); ++i)
        r.setValue(i, m_values.at(i));
    return r;
}
