#pragma once
// Database files built once per test program and copied into each test's
// data folder. ScriptDir() must name the source tree's scripts
// (PQ_SOURCE_DIR "/data") when a kind is first asked for.
#include "schema.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

// The built file of a kind: "business" (the account-set template) or
// "serverset".
inline QString BuiltDatabase(const QString& kind)
{
    // Removed when the test program ends: every test runs as its own
    // program, so a folder left behind would be one per test.
    static QTemporaryDir dir;
    const QString file = dir.filePath(kind + QStringLiteral(".db"));
    if (!QFile::exists(file)) {
        QString error;
        if (!BuildDatabaseFile(kind, file, &error))
            ADD_FAILURE() << kind.toStdString() << ": " << error.toStdString();
    }
    return file;
}
