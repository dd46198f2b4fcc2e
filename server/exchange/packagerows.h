#pragma once
// A package table read one row at a time, so an import holds one row of it
// in memory whatever the file's size.
#include "exchange.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

// How much of a package's rows an import may hold in memory at once: a
// table read whole (PackageFile::Rows) larger than that is refused in words
// instead of being read; the large tables are read row by row.
constexpr qint64 kPackageRowsHeldAtMost = qint64(512) << 20;

// The text of the refusal of a table file too large to hold.
QString TooLargeRefusal(const QString& path);

class PackageRows {
public:
    // The rows of an open package file, in the order they were written
    // (none when the file is not open). Throws RecordError.
    explicit PackageRows(PackageFile& file, const QString& where = QString(), const QVariantList& binds = {});
    ~PackageRows();
    PackageRows(const PackageRows&) = delete;
    PackageRows& operator=(const PackageRows&) = delete;

    bool Next();
    const QSqlRecord& Row() const { return m_row; }

private:
    QString m_connection;
    std::unique_ptr<QSqlQuery> m_query;
    QSqlRecord m_row;
};
