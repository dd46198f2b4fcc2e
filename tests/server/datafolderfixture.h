#pragma once
// A temporary data folder holding the account-set template, with the scripts
// read from the source tree and the server's process-wide state fresh.
#include "builtdb.h"
#include "session/serverstate.h"
#include "datadir.h"
#include "schema.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

class DataFolderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetDataDir(m_dir.path());
        SetScriptDir(QStringLiteral(PQ_SOURCE_DIR "/data"));
        ServerState::Reset();
        ASSERT_TRUE(QFile::copy(BuiltDatabase(QStringLiteral("business")), TemplatePath()));
        QFile::setPermissions(TemplatePath(), QFile::ReadOwner | QFile::WriteOwner);
    }

    void TearDown() override
    {
        ServerState::Reset();
        SetScriptDir(QString());
        SetDataDir(QString());
    }

    QTemporaryDir m_dir;
};
