/*
 * Supplies a report's printed rows either from a staged local table, copied into memory once as
 * text when constructed, or on demand from a client data set that its owner keeps open. Both look
 * fields up by name regardless of letter case, and an unknown field or a row out of range reads as
 * an empty string.
 */
#include "printing/rowsource.h"

#include "printing/printlayout.h"
#include "shell/Uerror.h"
#include "shell/clientdataset.h"
#include "numtext.h"
#include "sqltext.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

// Field names are taken from the query record before the first row, so each stored row holds one
// text per field, in the same order as m_fields.
TableRows::TableRows(QSqlDatabase db, const QString& table) : m_table(table), m_figures(PrintLayout::FigureFields(db, table))
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select * from ") + SqlIdent(table) + QStringLiteral(" order by rowid")))
        throw LocalDbError(q.lastError().text());
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        m_fields << record.fieldName(i);
    while (q.next()) {
        QStringList row;
        row.reserve(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            row << VariantText(q.value(i));
        m_rows << row;
    }
}

QString TableRows::Value(int row, const QString& field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    // A linear search on every call; if two field names differ only in case, the first one in
    // table order wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return m_rows.at(row).value(i);
    return {};
}

int DataSetRows::Count() const { return m_set ? m_set->RecordCount() : 0; }

QString DataSetRows::Value(int row, const QString& field) const { return m_set ? m_set->Text(row, field) : QString(); }

bool DataSetRows::Figure(const QString& field) const
{
    if (m_set)
        for (const auto& column : m_set->Columns())
            if (column.name.compare(field, Qt::CaseInsensitive) == 0)
                return Wire::IsFigure(column.type);
    return false;
}

QStringList DataSetRows::Fields() const
{
    QStringList fields;
    if (m_set)
        for (const auto& column : m_set->Columns())
            fields << column.name;
    return fields;
}
