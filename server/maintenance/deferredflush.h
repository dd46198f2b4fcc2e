#pragma once
#include <QSqlDatabase>
#include <QString>

// An import of many small transactions on one connection: its commits are
// not waited for on the disk one by one, and all of them are on the disk
// before its method answers.
//
// While the object lives, each commit of the connection goes into the
// write-ahead log whole but is not synced: a crash of the server loses none
// of them, a power cut may lose the last ones, which the next run of the same
// import brings again. Durable() syncs the log and the database file once,
// after the last commit, through SQLite's own files: every transaction the
// connection committed before it then survives a power cut. A checkpoint is
// no such sync: it copies nothing, and syncs nothing, while a reader holds an
// older view of the file. When the object ends, the connection writes as it
// did before, and what it committed is synced unless Durable() did it.
class DeferredFlush {
public:
    explicit DeferredFlush(QSqlDatabase& db);
    ~DeferredFlush();
    DeferredFlush(const DeferredFlush&) = delete;
    DeferredFlush& operator=(const DeferredFlush&) = delete;

    // True when everything the connection committed is on the disk; call it
    // before answering that the work is done.
    bool Durable();

private:
    void RestoreSettings();

    QSqlDatabase& m_db;
    QString m_previous;
    QString m_checkpointPages;
    bool m_restored = false;
    bool m_durable = false;
};
