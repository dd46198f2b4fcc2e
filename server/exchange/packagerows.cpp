/*
 * Reads a package's table file through its own read-only SQLite connection, named uniquely per
 * reader so no two readers share one. A forward-only query steps over the file in rowid order, and
 * Next holds only the current row.
 */
#include "packagerows.h"

#include "records/Urecord.h"
#include "sqltext.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUuid>

QString TooLargeRefusal(const QString& path)
{
    // The byte bound shifted right by 20 gives megabytes: 512 << 20 shows as 512.
    return QStringLiteral("没有导入任何数据：数据包中的文件“%1”太大，一次读入它要占用超过%2 MB的内存。请对方分几次导出（例如按日期分段）后再导入。")
        .arg(QFileInfo(path).fileName())
        .arg(kPackageRowsHeldAtMost >> 20);
}

PackageRows::PackageRows(PackageFile& file, const QString& where, const QVariantList& binds)
{
    if (!file.IsOpen())
        return;
    m_connection = QStringLiteral("rows-") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    d.setDatabaseName(file.Path());
    d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!d.open())
        throw RecordError(QStringLiteral("不能读取文件：%1").arg(file.Path()));
    m_query = std::make_unique<QSqlQuery>(d);
    m_query->setForwardOnly(true);
    // The table is the file's complete base name, lowered: a file Goods.db is read as table goods.
    QString sql = QStringLiteral("select * from %1").arg(SqlIdent(QFileInfo(file.Path()).completeBaseName().toLower()));
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    sql += QStringLiteral(" order by rowid");
    if (!m_query->prepare(sql))
        throw RecordError(m_query->lastError().text());
    for (const QVariant& v : binds)
        m_query->addBindValue(v);
    if (!m_query->exec())
        throw RecordError(m_query->lastError().text());
}

PackageRows::~PackageRows()
{
    // The query is dropped first, because Qt warns when a connection is removed while a query
    // still uses it.
    m_query.reset();
    if (m_connection.isEmpty())
        return;
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

bool PackageRows::Next()
{
    if (!m_query || !m_query->next()) {
        m_row = QSqlRecord();
        return false;
    }
    m_row = m_query->record();
    return true;
}
