#include "localstage.h"
#include "Udata.h"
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

QSqlDatabase LocalStageDb() { return ::data ? ::data->Dbsetdata : QSqlDatabase(); }

void StageLocalTable(QSqlDatabase db, const QString& table, const QStringList& columns, const QList<QVariantList>& rows)
{
    DropLocalTable(db, table);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("create temp table %1 (%2)").arg(SqlIdent(table), columns.join(QStringLiteral(", "))));
    Run(q);
    AppendLocalRows(db, table, int(columns.size()), rows);
}

void AppendLocalRows(QSqlDatabase db, const QString& table, int columnCount, const QList<QVariantList>& rows)
{
    if (rows.isEmpty())
        return;
    QStringList marks;
    for (int i = 0; i < columnCount; ++i)
        marks.append(QStringLiteral("?"));
    const bool ownTransaction = db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into temp.%1 values (%2)").arg(SqlIdent(table), marks.join(QLatin1Char(','))));
    for (const QVariantList& row : rows) {
        for (int i = 0; i < columnCount; ++i)
            q.bindValue(i, row.value(i));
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
    q.prepare(QStringLiteral("drop table if exists temp.%1").arg(SqlIdent(table)));
    Run(q);
}
