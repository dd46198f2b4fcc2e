#pragma once
// The environment of this test program run again for one test of its own
// (a counter killed from outside, a fresh process): the caller's, without
// gtest's sharding, which would give the one test to another shard and run
// nothing.
#include <QProcessEnvironment>

inline QProcessEnvironment OneTestEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE" })
        env.remove(QString::fromLatin1(name));
    return env;
}
