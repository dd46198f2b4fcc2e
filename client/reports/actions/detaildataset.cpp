/*
 * Reads detail rows either from the server through a ClientDataSet or straight from a local SQLite
 * database, and serves them as a row source. LocalRowSet steps a prepared statement itself and
 * types the columns as Qt's SQLite driver would, so local and server results look alike to the
 * fill. DetailDataSet remembers which side its last successful Open used. Count, Value and Fields
 * read from that side, and values come back as text through CellText.
 */
#include "detaildataset.h"

#include "shell/Uerror.h"
#include "shell/clientdataset.h"
#include "sqlitehandle.h"
#include "stringblock.h"

#include <sqlite3.h>


namespace {

// The type Qt's SQLite driver gives a column: by its declared type, else by
// the kind of its first value.
int DeclaredType(sqlite3_stmt* st, int i, bool empty)
{
    const char* declared = sqlite3_column_decltype(st, i);
    if (!declared || !*declared) {
        // Without a declared type, as for expressions, the storage class of the first row decides;
        // with no row at all the type is unknown.
        switch (empty ? -1 : sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
            return QMetaType::Int;
        case SQLITE_FLOAT:
            return QMetaType::Double;
        case SQLITE_BLOB:
            return QMetaType::QByteArray;
        case SQLITE_TEXT:
            return QMetaType::QString;
        default:
            return QMetaType::UnknownType;
        }
    }
    const QByteArray name = QByteArray(declared).toLower();
    if (name == "integer" || name == "int")
        return QMetaType::Int;
    // For example, a declared NUMERIC(10,2) lowers to numeric(10,2) and reads as Double, while
    // VARCHAR or TEXT fall through to QString.
    if (name == "double" || name == "float" || name == "real" || name.startsWith("numeric"))
        return QMetaType::Double;
    if (name == "blob")
        return QMetaType::QByteArray;
    if (name == "boolean" || name == "bool")
        return QMetaType::Bool;
    return QMetaType::QString;
}

// A value as a row source gives it: NULL as "", a real by its 15 digits.
QString CellText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

} // namespace

Wire::RowSet LocalRowSet(QSqlDatabase db, const QString& sql)
{
    // Read straight from SQLite's statement (a staged ledger reads back a
    // hundred thousand rows), the values typed as Qt's driver types them.
    sqlite3* handle = SqliteHandle(db);
    if (!handle)
        throw LocalDbError(QStringLiteral("local database is not open"));
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    // The message is read before finalizing, and finalizing a statement that was never prepared
    // does nothing, so this one lambda serves every error path.
    auto fail = [&] {
        const QString why = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(st);
        throw LocalDbError(why);
    };
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        fail();
    // An empty or comment-only statement prepares to no statement; it is treated as done, with no
    // columns and no rows.
    int rc = st ? sqlite3_step(st) : SQLITE_DONE;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail();
    Wire::RowSet set;
    const int n = st ? sqlite3_column_count(st) : 0;
    QList<int> fieldTypes;
    for (int i = 0; i < n; ++i) {
        // The first step has already run, so a column without a declared type can be typed from
        // the first row's value.
        const int type = DeclaredType(st, i, rc != SQLITE_ROW);
        fieldTypes.append(type);
        Wire::Column col;
        col.name = QString::fromUtf8(sqlite3_column_name(st, i));
        switch (type) {
        case QMetaType::Double:
            col.type = Wire::ColumnType::Float;
            break;
        case QMetaType::Int:
            col.type = Wire::ColumnType::Integer;
            break;
        default:
            col.type = Wire::ColumnType::Text;
        }
        set.columns.append(col);
    }
    bool typed = false;
    // The texts in shared blocks: a staged statement reads back a hundred
    // thousand rows of them.
    StringBlock texts;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                row.append(QVariant(qint64(sqlite3_column_int64(st, i))));
                break;
            case SQLITE_FLOAT:
                row.append(QVariant(sqlite3_column_double(st, i)));
                break;
            case SQLITE_NULL:
                // A NULL becomes a null QString variant, whatever the column's type.
                row.append(QVariant(QMetaType::fromType<QString>())); // as the driver reads a NULL
                break;
            case SQLITE_BLOB:
                row.append(QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i))));
                break;
            default:
                row.append(QVariant(texts.fromUtf8(QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i)))));
            }
        }
        // A column without a declared type takes the type of its first value.
        if (!typed) {
            typed = true;
            for (int i = 0; i < n; ++i) {
                // Only unknown or text-typed columns are retyped; for example, a column declared
                // TEXT whose first value is stored as 2.5 becomes Float. A NULL first value reads
                // as QString and leaves the type alone.
                if (fieldTypes.at(i) == QMetaType::UnknownType || fieldTypes.at(i) == QMetaType::QString) {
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
    // Any step result other than a row or done ends the loop and is reported as an error here.
    if (rc != SQLITE_DONE)
        fail();
    sqlite3_finalize(st);
    return set;
}

void DetailDataSet::Open(const QString& sql, bool local)
{
    if (local) {
        // LocalRowSet throws before anything is assigned, so a failed open keeps the previous
        // rows, side and statement.
        Wire::RowSet rows = LocalRowSet(m_local, sql);
        m_localRows = std::move(rows);
    } else {
        m_server->Open(sql);
    }
    m_isLocal = local;
    m_sql = sql;
}

void DetailDataSet::OpenStreamed(const QString& sql, bool local, const std::function<void(const Wire::RowSet& batch)>& batch)
{
    if (local) {
        // A local detail arrives in one piece, so the batch callback runs once with all its rows.
        Open(sql, true);
        if (batch)
            batch(m_localRows);
        return;
    }
    m_server->CommandText = sql;
    m_server->OpenStreamed(batch);
    m_isLocal = false;
    m_sql = sql;
}

int DetailDataSet::Count() const { return m_isLocal ? int(m_localRows.rows.size()) : m_server->RecordCount(); }

QString DetailDataSet::Value(int row, const QString& field) const
{
    if (m_isLocal)
        return RowSetRows(&m_localRows).Value(row, field);
    return CellText(m_server->Value(row, field));
}

QStringList DetailDataSet::Fields() const
{
    QStringList names;
    for (const Wire::Column& c : m_isLocal ? m_localRows.columns : m_server->Columns())
        names << c.name;
    return names;
}


QString RowSetRows::Value(int row, const QString& field) const
{
    const int i = m_rows->indexOf(field);
    // An unknown field or a row out of range reads as empty text; value(i) also gives an invalid
    // QVariant, and so empty text, when a row is shorter than the column list.
    if (i < 0 || row < 0 || row >= m_rows->rows.size())
        return QString();
    return CellText(m_rows->rows[row].value(i));
}

QStringList RowSetRows::Fields() const
{
    QStringList names;
    for (const Wire::Column& c : m_rows->columns)
        names << c.name;
    return names;
}
