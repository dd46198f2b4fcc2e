#include "detaildataset.h"

#include "shell/Uerror.h"
#include "shell/clientdataset.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>

Wire::RowSet LocalRowSet(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw LocalDbError(q.lastError().text());
    Wire::RowSet set;
    const QSqlRecord record = q.record();
    const int n = record.count();
    for (int i = 0; i < n; ++i) {
        Wire::Column col;
        col.name = record.fieldName(i);
        switch (record.field(i).metaType().id()) {
        case QMetaType::Double:
            col.type = Wire::ColumnType::Float;
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            col.type = Wire::ColumnType::Integer;
            break;
        default:
            col.type = Wire::ColumnType::Text;
        }
        set.columns.append(col);
    }
    bool typed = false;
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(q.value(i));
        // A column without a declared type takes the type of its first value.
        if (!typed) {
            typed = true;
            for (int i = 0; i < n; ++i) {
                if (!record.field(i).metaType().isValid() || record.field(i).metaType().id() == QMetaType::QString) {
                    const int t = row[i].typeId();
                    if (t == QMetaType::Double)
                        set.columns[i].type = Wire::ColumnType::Float;
                    else if (t == QMetaType::LongLong || t == QMetaType::Int)
                        set.columns[i].type = Wire::ColumnType::Integer;
                }
            }
        }
        set.rows.append(std::move(row));
    }
    return set;
}

void DetailDataSet::Open(const QString& sql, bool local)
{
    if (local) {
        Wire::RowSet rows = LocalRowSet(m_local, sql);
        m_localRows = std::move(rows);
    } else {
        m_server->Open(sql);
    }
    m_isLocal = local;
    m_sql = sql;
}

const Wire::RowSet& DetailDataSet::Rows() const { return m_isLocal ? m_localRows : m_server->Rows(); }

int DetailDataSet::Count() const { return int(Rows().rows.size()); }

QString DetailDataSet::Value(int row, const QString& field) const { return RowSetRows(&Rows()).Value(row, field); }

QStringList DetailDataSet::Fields() const { return RowSetRows(&Rows()).Fields(); }

QString RowSetRows::Value(int row, const QString& field) const
{
    const int i = m_rows->indexOf(field);
    if (i < 0 || row < 0 || row >= m_rows->rows.size())
        return QString();
    const QVariant& v = m_rows->rows[row].value(i);
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

QStringList RowSetRows::Fields() const
{
    QStringList names;
    for (const Wire::Column& c : m_rows->columns)
        names << c.name;
    return names;
}
