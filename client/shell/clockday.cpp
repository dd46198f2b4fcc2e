/*
 * Keeps the work clock, the day the business date was chosen, and the timed SMS day in file-level
 * globals that the functions below set and read.
 */
#include "clockday.h"

#include "Umain.h"

namespace {

std::function<QDateTime()> g_clock;
QDate g_chosenOn;
QDate g_scheduledDay;

} // namespace

void SetWorkClock(std::function<QDateTime()> clock) { g_clock = std::move(clock); }

QDateTime WorkClockNow() { return g_clock ? g_clock() : QDateTime::currentDateTime(); }

void NoteBusinessDateChosen() { g_chosenOn = WorkClockNow().date(); }

QDate BusinessDateChosenOn() { return g_chosenOn; }

void SetBusinessDateChosenOn(const QDate& day) { g_chosenOn = day; }

QString BusinessDateOn(const QDate& today)
{
    const QString business = Fmain ? Fmain->BusinessDate : QString();
    const QDate chosen = QDate::fromString(business, QStringLiteral("yyyy-MM-dd"));
    // If D is chosen on day D and read on D+1, today's date is answered; a date D−1 chosen on day
    // D stays as chosen.
    if (chosen.isValid() && chosen == g_chosenOn && today > chosen)
        return today.toString(QStringLiteral("yyyy-MM-dd"));
    return business;
}

QDate ScheduledSmsDay() { return g_scheduledDay; }

void SetScheduledSmsDay(const QDate& day) { g_scheduledDay = day; }
