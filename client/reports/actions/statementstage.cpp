/*
 * Stages account statement rows into a local temp table through one prepared SQLite insert, inside
 * a transaction the stage opens when it can. The constructor creates the table and prepares the
 * insert, Add binds and steps one row at a time, and Finish commits. A failure, or destruction
 * before Finish, rolls the stage's own transaction back, so no partial statement stays.
 */
#include "reports/actions/statementstage.h"

#include "shell/Uerror.h"
#include "shell/localstage.h"
#include "sqlitehandle.h"
#include "sqltext.h"

#include <QSqlError>
#include <QStringEncoder>

#include <sqlite3.h>

StatementStage::StatementStage(QSqlDatabase db, const QString& table, const AccountStatement::Kind& kind)
    : m_db(db), m_amounts(AccountStatement::FirstAmountColumn(kind)), m_width(AccountStatement::ColumnCount(kind))
{
    CreateLocalTable(db, table, AccountStatement::Columns(kind));
    m_handle = SqliteHandle(db);
    if (!m_handle)
        throw LocalDbError(QStringLiteral("local database is not open"));
    QByteArray sql = "insert into temp." + SqlIdent(table).toUtf8() + " values (?";
    for (int c = 1; c < m_width; ++c)
        sql += ",?";
    sql += ')';
    // Begun before the prepare so that a prepare failure in Fail rolls it back.
    m_ownTransaction = m_db.transaction();
    if (sqlite3_prepare_v2(m_handle, sql.constData(), int(sql.size()), &m_insert, nullptr) != SQLITE_OK)
        Fail();
}

StatementStage::~StatementStage()
{
    sqlite3_finalize(m_insert);
    if (m_ownTransaction)
        m_db.rollback();
}

void StatementStage::Fail()
{
    const QString why = QString::fromUtf8(sqlite3_errmsg(m_handle));
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
    if (m_ownTransaction)
        m_db.rollback();
    m_ownTransaction = false;
    throw LocalDbError(why);
}

void StatementStage::Add(const AccountStatement::StagedRow& row)
{
    // The row's texts as UTF-8 in one buffer that stays put until the step.
    qsizetype units = 0;
    for (int c = 1; c < m_amounts; ++c)
        if (row.Has(c))
            units += row.text[c].size();
    // Reserves three bytes per UTF-16 unit, the most UTF-8 needs per unit, plus one, so appending
    // never reallocates; 4 units reserve 13 bytes.
    if (m_text.size() < units * 3 + 1)
        m_text.resize(units * 3 + 1);
    char* out = m_text.data();
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    // Column 0 is the id; parameters are 1-based, so column c binds at c + 1.
    int rc = sqlite3_bind_int64(m_insert, 1, row.id);
    for (int c = 1; c < m_width && rc == SQLITE_OK; ++c) {
        if (!row.Has(c)) {
            rc = sqlite3_bind_null(m_insert, c + 1);
        } else if (c >= m_amounts) {
            rc = sqlite3_bind_double(m_insert, c + 1, row.amount[c]);
        } else {
            char* start = out;
            out = utf8.appendToBuffer(out, row.text[c]);
            // SQLITE_STATIC makes SQLite read these bytes at step time, so m_text must not move
            // before sqlite3_step.
            rc = sqlite3_bind_text(m_insert, c + 1, start, int(out - start), SQLITE_STATIC);
        }
    }
    if (rc != SQLITE_OK || sqlite3_step(m_insert) != SQLITE_DONE)
        Fail();
    // Readies the statement for the next row.
    sqlite3_reset(m_insert);
}

void StatementStage::Finish()
{
    // The statement is finalized before the commit, and m_insert is nulled, so the destructor's
    // finalize does nothing.
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
    // Rows that never reached the table are no staged statement.
    if (m_ownTransaction && !m_db.commit()) {
        const QString why = m_db.lastError().text();
        m_db.rollback();
        m_ownTransaction = false;
        throw LocalDbError(why);
    }
    m_ownTransaction = false;
}
