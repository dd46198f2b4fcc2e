#pragma once
#include <QSqlDatabase>
#include <QString>

// While it lives, the commits of the connection are not flushed to disk one
// by one (the write-ahead log keeps each of them whole); when it ends, the
// log is checkpointed, which flushes everything committed meanwhile. An
// import of many small transactions then costs one flush instead of one per
// transaction, and is on disk before its method answers; a power cut in the
// middle loses at most the last documents, which the next run imports.
class DeferredFlush {
public:
    explicit DeferredFlush(QSqlDatabase& db);
    ~DeferredFlush();

private:
    QSqlDatabase& m_db;
    QString m_previous;
    QString m_checkpointPages;
};
