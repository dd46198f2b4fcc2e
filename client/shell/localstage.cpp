#include "localstage.h"
#include "Uerror.h"
#include "sqltext.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

void Run(QSqlQuery& q)
{
    if (!q.exec())
        throw LocalDbError(q.lastError().text());
}

} // namespace

void StageLocalTable(QSqlDatabase db, const QString& table, const QStringList& columns, const QList<QVariantList>& rows)
{
    DropLocalTable(db, table);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("create table %1 (%2)").arg(SqlIdent(table), columns.join(QStringLiteral(", "))));
    Run(q);
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    const bool ownTransaction = db.transaction();
    for (const QVariantList& row : rows) {
        q.prepare(QStringLiteral("insert into %1 values (%2)").arg(SqlIdent(table), marks.join(QLatin1Char(','))));
        for (const QVariant& v : row)
            q.addBindValue(v);
        try {
            Run(q);
        } catch (...) {
            if (ownTransaction)
                db.rollback();
            throw;
        }
    }
    if (ownTransaction)
        db.commit();
}

void DropLocalTable(QSqlDatabase db, const QString& table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("drop table if exists %1").arg(SqlIdent(table)));
    Run(q);
}
