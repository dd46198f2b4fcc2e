#pragma once
// Failed logins slow down whoever guesses passwords. Per client address and
// user name, the first three failures in a row cost nothing (as many as the
// login window allows before it ends the program); from the fourth on the
// next attempt has to wait, twice as long after each failure (2 s after the
// fourth, 4 s after the fifth, … at most 5 minutes), and an attempt before
// the wait is over is refused without looking at its password. A login
// that succeeds ends the row. Process-wide; safe from every session's
// thread.
#include <QString>

#include <functional>

namespace LoginThrottle {

// Milliseconds address still has to wait before it may try user again; 0
// when it may now.
qint64 WaitMs(const QString& address, const QString& user);
// Notes a failed attempt; answers the failures in a row now.
int Failed(const QString& address, const QString& user);
// Notes a login that succeeded; answers the failures in a row before it.
int Succeeded(const QString& address, const QString& user);

// The clock, in milliseconds that only go forward. Tests set their own
// (an empty function: the real one again) and forget what was noted.
void SetClockForTests(std::function<qint64()> clock);

} // namespace LoginThrottle
