/*
 * Stages rows in TEMP tables of the data module's local connection. StageLocalTable drops and
 * recreates the table, then passes the rows to AppendLocalRows. AppendLocalRows bypasses QSqlQuery
 * and drives a single prepared SQLite statement through the raw handle, binding each value
 * according to its Qt type. Every failing step throws LocalDbError, and Run turns a failed
 * QSqlQuery into one.
 */
#include "localstage.h"
#include "Udata.h"
#include "Uerror.h"
#include "sqlitehandle.h"
#include "sqltext.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace {

void Run(QSqlQuery& q)
{
    if (!q.exec())
        throw LocalDbError(q.lastError().text());
}

} // namespace

// Without the data module an invalid connection is returned, so later statements on it fail and
// throw.
QSqlDatabase LocalStageDb() { return ::data ? ::data->Dbsetdata : QSqlDatabase(); }

void StageLocalTable(QSqlDatabase db, const QString& table, const QStringList& columns, const QList<QVariantList>& rows)
{
    DropLocalTable(db, table);
    QSqlQuery q(db);
    // Each column text is inserted as written, name and type together; only the table name goes
    // through SqlIdent.
    q.prepare(QStringLiteral("create temp table %1 (%2)").arg(SqlIdent(table), columns.join(QStringLiteral(", "))));
    Run(q);
    AppendLocalRows(db, table, int(columns.size()), rows);
}

void AppendLocalRows(QSqlDatabase db, const QString& table, int columnCount, const QList<QVariantList>& rows)
{
    if (rows.isEmpty())
        return;
    sqlite3* handle = SqliteHandle(db);
    if (!handle)
        throw LocalDbError(QStringLiteral("local database is not open"));
    QStringList marks;
    for (int i = 0; i < columnCount; ++i)
        marks.append(QStringLiteral("?"));
    const QByteArray sql = QStringLiteral("insert into temp.%1 values (%2)").arg(SqlIdent(table), marks.join(QLatin1Char(','))).toUtf8();
    // transaction() returns false when it cannot begin one, for example when a transaction is
    // already open. In that case this function neither commits nor rolls back, and the open
    // transaction is left to the caller.
    const bool ownTransaction = db.transaction();
    // One prepared statement bound straight for every row: a report stages
    // tens of thousands of rows.
    sqlite3_stmt* insert = nullptr;
    // fail reads the error text first, because finalize and rollback come after it.
    // sqlite3_finalize accepts a null statement, so fail also works when prepare failed.
    auto fail = [&] {
        const QString why = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(insert);
        if (ownTransaction)
            db.rollback();
        throw LocalDbError(why);
    };
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &insert, nullptr) != SQLITE_OK)
        fail();
    QByteArray text;
    for (const QVariantList& row : rows) {
        for (int i = 0; i < columnCount; ++i) {
            // row.value(i) returns an invalid QVariant past the end of the row, and isNull treats
            // that as null. A short row is therefore padded with NULLs, and extra values are
            // ignored.
            const QVariant v = row.value(i);
            int rc = SQLITE_OK;
            if (v.isNull()) {
                rc = sqlite3_bind_null(insert, i + 1);
            } else {
                switch (v.metaType().id()) {
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::Bool:
                    rc = sqlite3_bind_int64(insert, i + 1, v.toLongLong());
                    break;
                case QMetaType::ULongLong:
                    rc = sqlite3_bind_int64(insert, i + 1, sqlite3_int64(v.toULongLong()));
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(insert, i + 1, v.toDouble());
                    break;
                case QMetaType::QByteArray: {
                    const QByteArray blob = v.toByteArray();
                    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the reused text buffer and
                    // the temporary blob may change after binding.
                    rc = sqlite3_bind_blob64(insert, i + 1, blob.constData(), sqlite3_uint64(blob.size()), SQLITE_TRANSIENT);
                    break;
                }
                case QMetaType::QDateTime: // as Qt's own driver binds them
                    text = v.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
                    rc = sqlite3_bind_text64(insert, i + 1, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
                    break;
                case QMetaType::QTime:
                    text = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8();
                    rc = sqlite3_bind_text64(insert, i + 1, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
                    break;
                default:
                    text = v.toString().toUtf8();
                    rc = sqlite3_bind_text64(insert, i + 1, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
                }
            }
            if (rc != SQLITE_OK)
                fail();
        }
        if (sqlite3_step(insert) != SQLITE_DONE)
            fail();
        // reset lets the same statement run again for the next row, and every column is rebound
        // for that row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // Rows that never reached the table are no staged result.
    if (ownTransaction && !db.commit()) {
        const QString why = db.lastError().text();
        db.rollback();
        throw LocalDbError(why);
    }
}

void DropLocalTable(QSqlDatabase db, const QString& table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("drop table if exists temp.%1").arg(SqlIdent(table)));
    Run(q);
}
