#pragma once
#include "reports/actions/accountstatement.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// The account statement's rows written into their staged table as the walk
// hands them over, bound straight from the typed row: the table holds what
// StageLocalTable makes of the same rows as values, without a list of a
// hundred thousand value rows in between. Throws LocalDbError.
class StatementStage {
public:
    // Makes table anew with the kind's columns and opens the insert.
    StatementStage(QSqlDatabase db, const QString& table, const AccountStatement::Kind& kind);
    // Rolls back what was not finished.
    ~StatementStage();
    StatementStage(const StatementStage&) = delete;
    StatementStage& operator=(const StatementStage&) = delete;

    void Add(const AccountStatement::StagedRow& row);
    // Commits the rows.
    void Finish();

private:
    [[noreturn]] void Fail();

    QSqlDatabase m_db;
    sqlite3* m_handle = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    int m_amounts = 0;
    int m_width = 0;
    bool m_ownTransaction = false;
    QByteArray m_text; // the UTF-8 of one row's texts
};
