#pragma once
#include <QString>

// Which account sets the client sessions have open, counted per database
// name. A session enters the set it opens and leaves it when it closes it.
// Work that replaces or removes a set's file (a restore, a deletion) takes
// the set for itself: only when no other session is on it, and while it
// holds it a session that would open the set waits.
namespace SetUsers {

// The calling session opens db: waits while the set is held by someone
// else's work.
void Enter(const QString& db);
void Leave(const QString& db);
// Sessions on db now.
int Count(const QString& db);

// Takes db for the caller's own work when at most own sessions (the
// caller's own) are on it, waiting up to graceMs for sessions that are
// ending; otherwise others() tells how many more are.
class Hold {
public:
    Hold(const QString& db, int own, int graceMs = 5000);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    bool held() const { return m_held; }
    int others() const { return m_others; }

private:
    QString m_db;
    bool m_held = false;
    int m_others = 0;
};

// The refusal shown when other sessions use the set: their number and
// what the work waits for ("恢复数据", "删除此帐套").
QString InUseText(int others, const QString& work);

} // namespace SetUsers
