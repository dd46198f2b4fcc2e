/*
 * Reads the rows of an already executed QSqlQuery, either into a Wire::RowFrame or into a
 * QVariantList. When the SQLite statement behind the query has the same column count as the
 * query's record, values are read straight from that statement; otherwise they go through the
 * query's own next() and value(). AsColumnType and Converts agree on which storage classes a
 * declared column type changes, so the direct path builds a QVariant only when it converts. End of
 * rows, a step error and an over-large frame all set m_done, after which every next returns false
 * while m_failed, m_error and m_errorCode keep the cause.
 */
#include "queries/queryrows.h"

#include "sqlitehandle.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <sqlite3.h>

// Nulls pass through under any type. A Double in a Text column is printed with 17 significant
// digits, so 0.1 becomes "0.10000000000000001" rather than "0.1".
QVariant AsColumnType(const QVariant& v, Wire::ColumnType type)
{
    if (v.isNull())
        return v;
    const int id = v.metaType().id();
    const bool number = id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::Double;
    switch (type) {
    case Wire::ColumnType::Text:
        if (id == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 17);
        return number ? QVariant(v.toString()) : v;
    case Wire::ColumnType::Float:
        // Numbers and strings are tried as double: "2.5" becomes 2.5, while "abc" fails and stays
        // a string.
        if (number || id == QMetaType::QString) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            return ok ? QVariant(d) : v;
        }
        return v;
    case Wire::ColumnType::Integer:
        // Only strings are converted here: "42" becomes the qint64 42, but "4.5" fails toLongLong
        // and stays text. Doubles are left as doubles.
        if (id == QMetaType::QString) {
            bool ok = false;
            const qint64 i = v.toLongLong(&ok);
            return ok ? QVariant(i) : v;
        }
        return v;
    case Wire::ColumnType::Blob:
        return v;
    }
    return v;
}

// kinds and types are optional, but when given they are indexed by column, so each needs at least
// values.size() entries.
void AppendRow(Wire::RowFrame& frame, const QVariantList& values, QList<ValueKinds>* kinds, const QList<Wire::Column>* types)
{
    frame.beginRow(int(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        if (kinds)
            (*kinds)[i].see(v);
        frame.addValue(types ? AsColumnType(v, types->at(i).type) : v);
    }
}

namespace {

// Whether AsColumnType changes a value of that storage class in a column of
// that type (only then is the value made a QVariant first).
bool Converts(int storageClass, Wire::ColumnType type)
{
    // Each case lists exactly the storage classes whose values AsColumnType changes for that type.
    // For example, Integer converts only text, matching its QString branch.
    switch (type) {
    case Wire::ColumnType::Text: return storageClass == SQLITE_INTEGER || storageClass == SQLITE_FLOAT;
    case Wire::ColumnType::Float: return storageClass == SQLITE_INTEGER || storageClass == SQLITE_TEXT;
    case Wire::ColumnType::Integer: return storageClass == SQLITE_TEXT;
    case Wire::ColumnType::Blob: return false;
    }
    return false;
}

} // namespace

// Prefers the driver's message, then Qt's own text, and falls back to a fixed message when both
// are empty.
QString SqlErrorText(const QSqlError& e)
{
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.text();
    if (text.isEmpty())
        text = QStringLiteral("数据库未打开");
    return text;
}

QueryRows::QueryRows(QSqlQuery& q) : m_query(q), m_count(q.record().count())
{
    sqlite3_stmt* stmt = StatementHandle(q);
    // A column count mismatch leaves the statement unused, so every row then goes through the
    // query.
    if (stmt && sqlite3_column_count(stmt) == m_count)
        m_stmt = stmt;
}

QVariant QueryRows::statementValue(int i) const { return ColumnValue(m_stmt, i); }

bool QueryRows::next(Wire::RowFrame& frame, QList<ValueKinds>* kinds, const QList<Wire::Column>* types)
{
    // Once reading has ended, failed or overflowed, the query is never touched again.
    if (m_done)
        return false;
    if (!m_stmt)
        return nextThroughQuery(frame, kinds, types);
    if (!stepStatement())
        return false;
    frame.beginRow(m_count);
    for (int i = 0; i < m_count; ++i) {
        const int storage = sqlite3_column_type(m_stmt, i);
        if (kinds)
            (*kinds)[i].seeStorage(storage);
        // Values that need a type conversion take the slower QVariant path; the rest are written
        // straight from the statement.
        if (types && Converts(storage, types->at(i).type)) {
            frame.addValue(AsColumnType(statementValue(i), types->at(i).type));
            continue;
        }
        switch (storage) {
        case SQLITE_INTEGER:
            frame.addInteger(sqlite3_column_int64(m_stmt, i));
            break;
        case SQLITE_FLOAT:
            frame.addReal(sqlite3_column_double(m_stmt, i));
            break;
        case SQLITE_NULL:
            frame.addNull();
            break;
        case SQLITE_BLOB: {
            const char* bytes = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
            frame.addBytes(bytes, sqlite3_column_bytes(m_stmt, i));
            break;
        }
        default: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
            const int size = sqlite3_column_bytes(m_stmt, i);
            // Text that is not UTF-8 goes as the query would read it.
            if (Wire::IsValidUtf8(text, size))
                frame.addText(text, size);
            else
                frame.addText(statementValue(i).toString());
        }
        }
        // The size is checked after each value, so a single wide row can stop reading partway
        // through.
        if (frame.byteSize() > m_frameLimit)
            return overLimit();
    }
    return true;
}

bool QueryRows::overLimit()
{
    // m_tooLarge separates this failure from a database error, which also sets m_failed.
    m_done = true;
    m_failed = true;
    m_tooLarge = true;
    m_error = QStringLiteral("frame too large");
    return false;
}

bool QueryRows::stepStatement()
{
    if (!m_started) {
        // Executing the query stepped to the first row and kept it: the
        // query hands it over without stepping, and the statement stays on
        // it for the values read here.
        m_started = true;
        return queryNext();
    }
    // Every row after the first comes from sqlite3_step on the statement directly.
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_done = true;
    if (rc != SQLITE_DONE) {
        // The specific error comes with the reset.
        m_errorCode = sqlite3_reset(m_stmt);
        m_failed = true;
        m_error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
    }
    return false;
}

bool QueryRows::next(QVariantList& values)
{
    values.clear();
    if (m_done)
        return false;
    values.reserve(m_count);
    if (!m_stmt) {
        if (!queryNext())
            return false;
        for (int i = 0; i < m_count; ++i)
            values.append(m_query.value(i));
        return true;
    }
    if (!stepStatement())
        return false;
    // Column types are read from the record once, on the first row, so that later null values are
    // typed by their column.
    if (m_nullTypes.isEmpty()) {
        const QSqlRecord record = m_query.record();
        for (int i = 0; i < m_count; ++i)
            m_nullTypes.append(record.field(i).metaType());
    }
    for (int i = 0; i < m_count; ++i) {
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_NULL:
            values.append(QVariant(m_nullTypes[i]));
            break;
        case SQLITE_TEXT: {
            // Straight from the stored UTF-8 when it is sound (no copy in
            // UTF-16 made by SQLite first); else as the query reads it.
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
            const int size = sqlite3_column_bytes(m_stmt, i);
            values.append(Wire::IsValidUtf8(text, size) ? QVariant(QString::fromUtf8(text, size)) : statementValue(i));
            break;
        }
        default:
            values.append(statementValue(i));
        }
    }
    return true;
}

bool QueryRows::nextThroughQuery(Wire::RowFrame& frame, QList<ValueKinds>* kinds, const QList<Wire::Column>* types)
{
    if (!queryNext())
        return false;
    QVariantList values;
    values.reserve(m_count);
    for (int i = 0; i < m_count; ++i)
        values.append(m_query.value(i));
    AppendRow(frame, values, kinds, types);
    // On this path the limit is checked only once, after the whole row has been appended.
    return frame.byteSize() > m_frameLimit ? overLimit() : true;
}

bool QueryRows::queryNext()
{
    if (m_query.next())
        return true;
    m_done = true;
    // Running out of rows without an error leaves m_failed unset. A native error code that is not
    // numeric becomes 0 through toInt.
    if (m_query.lastError().isValid()) {
        m_failed = true;
        m_error = SqlErrorText(m_query.lastError());
        m_errorCode = m_query.lastError().nativeErrorCode().toInt();
    }
    return false;
}
