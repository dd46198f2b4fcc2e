#pragma once
#include "valuekinds.h"
#include "wire.h"
#include "wirerows.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <limits>

class QSqlError;
struct sqlite3_stmt;

// A value of a streamed answer in the type its column got from the first
// frame: numbers become text in a text column, text that reads as a number
// becomes one in a number column, an integer becomes a real in a float
// column. Anything that would lose data is sent as it is.
QVariant AsColumnType(const QVariant& v, Wire::ColumnType type);

// The rows of an executed select, read one by one into reply frames: from
// SQLite's statement itself where the connection gives it (each value
// straight from the database's UTF-8 into the frame), else value by value
// through the query.
class QueryRows {
public:
    // q has been executed and is a select whose rows were not read yet.
    explicit QueryRows(QSqlQuery& q);

    int count() const { return m_count; }

    // Writes the next row into frame; false after the last row or on an
    // error (failed()). kinds, when given, learn what each value holds;
    // types, when given, are the columns' types the values are brought to
    // (AsColumnType).
    bool next(Wire::RowFrame& frame, QList<ValueKinds>* kinds = nullptr, const QList<Wire::Column>* types = nullptr);

    // The next row's values as the query gives them (a NULL typed by its
    // field); false after the last row or on an error.
    bool next(QVariantList& values);

    bool failed() const { return m_failed; }
    QString error() const { return m_error; }
    // SQLite's code of the error (0: none, or not known).
    int errorCode() const { return m_errorCode; }

    // A frame that grows beyond bytes while a row is written into it ends
    // the rows (failed(), tooLarge()).
    void setFrameLimit(qsizetype bytes) { m_frameLimit = bytes; }
    bool tooLarge() const { return m_tooLarge; }

private:
    // The statement on its next row; at the end (or on its error) false.
    bool stepStatement();
    // The query's next row; at the end (or on its error) false.
    bool queryNext();
    bool nextThroughQuery(Wire::RowFrame& frame, QList<ValueKinds>* kinds, const QList<Wire::Column>* types);
    // The value of column i of the statement's row as the query gives it.
    QVariant statementValue(int i) const;
    // Ends the rows: the frame went beyond its limit.
    bool overLimit();

    QSqlQuery& m_query;
    sqlite3_stmt* m_stmt = nullptr;
    int m_count = 0;
    QList<QMetaType> m_nullTypes;
    bool m_started = false;
    bool m_done = false;
    bool m_failed = false;
    bool m_tooLarge = false;
    int m_errorCode = 0;
    qsizetype m_frameLimit = std::numeric_limits<qsizetype>::max();
    QString m_error;
};

// The text of a database error: the database's own, else Qt's.
QString SqlErrorText(const QSqlError& e);

// A row of values into frame, as QueryRows::next writes a row.
void AppendRow(Wire::RowFrame& frame, const QVariantList& values, QList<ValueKinds>* kinds, const QList<Wire::Column>* types);
