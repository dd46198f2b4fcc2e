#pragma once
// The lines a report prints: a staged table of local.db, or the rows of a
// client data set (the goods list's labels). Fields are found without regard
// to letter case; a field that is not there reads as "".

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

class ClientDataSet;

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int Count() const = 0;
    virtual QString Value(int row, const QString& field) const = 0;
    virtual QStringList Fields() const = 0;
    // Whether the field holds figures (amounts, quantities, prices) rather
    // than texts; the spreadsheet export writes figures as numbers. A source
    // that cannot tell holds texts.
    virtual bool Figure(const QString&) const { return false; }
};

// The rows of a local table read once, in table order (rowid).
class TableRows : public RowSource {
public:
    // Throws LocalDbError when the table cannot be read.
    TableRows(QSqlDatabase db, const QString& table);
    int Count() const override { return int(m_rows.size()); }
    QString Value(int row, const QString& field) const override;
    QStringList Fields() const override { return m_fields; }
    // The table's figure fields (PrintLayout::CreateTextTable).
    bool Figure(const QString& field) const override { return m_figures.contains(field.toLower()); }
    const QString& Table() const { return m_table; }

private:
    QString m_table;
    QStringList m_fields;
    QSet<QString> m_figures;
    QList<QStringList> m_rows;
};

// The rows a client data set holds (opened by its owner).
class DataSetRows : public RowSource {
public:
    explicit DataSetRows(const ClientDataSet* set) : m_set(set) { }
    int Count() const override;
    QString Value(int row, const QString& field) const override;
    QStringList Fields() const override;
    // The data set's number columns.
    bool Figure(const QString& field) const override;

private:
    const ClientDataSet* m_set;
};
