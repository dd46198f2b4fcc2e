#pragma once
#include <QString>
#include <QStringList>

// The server's process-wide state: read by every client session, changed by
// the settings window and the account-set actions. Every read or change is
// one step under a lock, so sessions on their threads never see a list half
// changed.
namespace ServerState {

QString DbKind(); // always "interbase" for the SQL forms of other parts

QString ActiveSetName();
QString ActiveSetDb();
void SetActiveSet(const QString& name, const QString& db);

QString DbServerPath();
void SetDbServerPath(const QString& path);

QString AdminName();
QString AdminPassword();
void SetAdmin(const QString& name, const QString& password);

// One item per account set, "name=database", in table order.
QStringList AccountSetList();
void SetAccountSetList(const QStringList& items);
void AddAccountSet(const QString& name, const QString& db);
bool RemoveAccountSet(const QString& name);
// The database of a set by its name; empty when there is no such set.
QString AccountSetDb(const QString& name);

// One item per set whose database was opened since start: "name=latest news id".
QStringList NewsIdList();
QString NewsId(const QString& setName);     // empty when the set has no item
void SetNewsId(const QString& setName, const QString& id); // adds or replaces
bool HasNewsItem(const QString& setName);

// Back to the state at start (tests).
void Reset();

} // namespace ServerState
