#pragma once
// Failed logins slow down whoever guesses passwords. Per client address and
// user name, the first three failures in a row cost nothing (as many as the
// login window allows before it ends the program); from the third on the
// next attempt has to wait, twice as long after each failure (2 s after the
// third, 4 s after the fourth, … at most 5 minutes), and an attempt before
// the wait is over is refused without looking at its password. A login
// that succeeds ends the row. One address trying many names is slowed the
// same way after ten failures of any names, until it has been quiet for a
// quarter of an hour.
//
// An attempt is counted as a failure when it begins, before its password
// is checked, so attempts sent together are counted one by one; a success
// takes its count back. The rows are bounded whatever is sent: at most
// MostRows() of each kind; beyond it those whose wait is over go, then the
// oldest. Process-wide; safe from every session's thread.
#include <QString>

#include <functional>

namespace LoginThrottle {

struct Start {
    qint64 waitMs = 0; // > 0: refused, not counted; how long to wait
    int failures = 0;  // otherwise: the failures in a row of address and user, this attempt counted
};

// Begins an attempt of address on user: refused while a wait is running,
// otherwise counted as a failure until Succeeded says otherwise.
Start Begin(const QString& address, const QString& user);
// The attempt begun was the right password: the row of address and user
// ends; answers the failures in a row before it.
int Succeeded(const QString& address, const QString& user);

// Milliseconds address still has to wait before it may try user again; 0
// when it may now.
qint64 WaitMs(const QString& address, const QString& user);

// Rows kept at most, of address and user and of addresses; rows now.
qsizetype MostRows();
qsizetype Rows();

// The clock, in milliseconds that only go forward. Tests set their own
// (an empty function: the real one again) and forget what was noted.
void SetClockForTests(std::function<qint64()> clock);

} // namespace LoginThrottle
