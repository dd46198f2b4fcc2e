#pragma once
// Work on several threads at once, for the tests of concurrent sessions.
#include <gtest/gtest.h>

#include <QList>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <functional>

// Runs work(i) for i from 0 to count - 1, each on a thread of its own
// started at once; then runs whileRunning (when given) on this thread and
// waits for every thread to finish.
inline void RunOnThreads(int count, const std::function<void(int)>& work, const std::function<void()>& whileRunning = {})
{
    QList<QThread*> threads;
    for (int i = 0; i < count; ++i) {
        threads << QThread::create(work, i);
        threads.last()->start();
    }
    if (whileRunning)
        whileRunning();
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
}

// Every answer is an id (never "false") and no id is answered twice:
// expected ids in all.
inline void ExpectDistinctIds(const QList<QStringList>& answers, qsizetype expected)
{
    QSet<QString> ids;
    for (const QStringList& list : answers)
        for (const QString& a : list) {
            EXPECT_NE(a, QStringLiteral("false"));
            ids.insert(a);
        }
    EXPECT_EQ(ids.size(), expected);
}
