#pragma once
#include <QString>
#include <QStringList>

#include <functional>

// Which account sets the client sessions have open, per database name, and
// who has logged in on each. A session enters the set it opens and leaves
// it when it closes it; one session lives on each session thread, and the
// calls below name the calling thread's. Work that replaces or removes a
// set's file (a restore, a deletion) takes the set for itself: only when
// nobody else is logged in on it, and while it holds it a session that
// would open the set waits. A session on the set that has not logged in
// (a counter at its login window) holds nothing that the work could
// change under it: it is passed over, and opens the set afresh at its
// next call (Displaced).
namespace SetUsers {

// The calling session opens db: waits while the set is held by someone
// else's work.
void Enter(const QString& db);
void Leave(const QString& db);
// The calling session's user logged in on the set it entered. A restore or
// a deletion that took the set after the login read the user (and so
// passed the session over) overtakes it: then nothing is noted and
// Overtaken is thrown, and the session opens the set afresh and works the
// login out again there. Checked and noted under the lock the work counts
// the sessions under, so no login ends on the set's old view.
struct Overtaken { };
void SignedIn(const QString& user);
// Runs on the session's thread as a login is about to be noted (tests
// drive a restore into that moment); none by default.
void SetBeforeSignedInForTests(std::function<void()> hook);
// True once after work took the set the calling session is on while it
// had not logged in: the session closes its connections to the set and
// opens it again (waiting while the work holds it).
bool Displaced();
// Sessions on db now, logged in or not.
int Count(const QString& db);

// Takes db for the caller's own work when at most own sessions (the
// caller's own) are logged in on it, waiting up to graceMs for sessions
// that are ending; otherwise others() tells how many more are, and users()
// who they are.
class Hold {
public:
    Hold(const QString& db, int own, int graceMs = 5000);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    bool held() const { return m_held; }
    int others() const { return m_others; }
    const QStringList& users() const { return m_users; }

private:
    QString m_db;
    bool m_held = false;
    int m_others = 0;
    QStringList m_users;
};

// The refusal shown when other sessions use the set: their number, the
// users logged in there when they are known, and what the work waits for
// ("恢复数据", "删除此帐套").
QString InUseText(int others, const QString& work, const QStringList& users = {});

} // namespace SetUsers
