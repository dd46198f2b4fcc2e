#pragma once
// The clock of the work it drives (the timed SMS runs, the sign-in
// terminal) and the business day that work is done on. Tests set a clock
// of their own.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

// The clock: the machine's unless one is set (nullptr: the machine's).
void SetWorkClock(std::function<QDateTime()> clock);
QDateTime WorkClockNow();

// The main window's business date was chosen now: the clock's day is kept
// with it.
void NoteBusinessDateChosen();
// The clock's day when the business date was chosen (invalid: not known).
QDate BusinessDateChosenOn();
void SetBusinessDateChosenOn(const QDate& day);

// The business date of the clock-driven work on the clock's day today: a
// business date that was the day it was chosen on follows the clock past
// midnight (a client left open overnight works on the new day); a date
// chosen for another day stays as chosen.
QString BusinessDateOn(const QDate& today);

// The day of the timed SMS run being sent (invalid between runs).
QDate ScheduledSmsDay();
void SetScheduledSmsDay(const QDate& day);

// The writeinfo entry that claims a timed run: "kind|yyyy-MM-dd" answers
// "true" to the one client that sends it.
inline const QString kTimedSmsClaim = QStringLiteral("定时短信发送");
