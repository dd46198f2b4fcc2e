#pragma once
// Period closing of an account set: the month-end close and its undoing, the
// year-end close, the system rebuild and the purge of settled retail
// customers. Each close runs in one writing transaction; a failure answers
// "false" with every table as it was.
#include "session/methods.h"

QString yjc(Session& s, const QStringList& args);
QString fyj(Session& s, const QStringList& args);
QString njc(Session& s, const QStringList& args);
QString xtcj(Session& s, const QStringList& args);
QString khclear(Session& s, const QStringList& args);

// Runs body in one BEGIN IMMEDIATE transaction of the session's database and
// commits; any failure rolls back and answers "false".
QString InClosingTransaction(Session& s, const std::function<QString()>& body);
// The opening-stage row; deleting it returns the set to its opening stage.
void ReturnToOpeningStage(Session& s);
// Empties a table by deleting its rows.
void EmptyTable(Session& s, const QString& table);
