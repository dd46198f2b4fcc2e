#pragma once
// The core the writers of the server run on while they hold a write gate.
// Writes pass one at a time, each on the thread of its session: left to the
// scheduler, each would run on whichever core its thread woke on, and find
// the shared page cache, the settings and the log's pages in another core's
// cache, so that a sale took half as long again once a few counters sold at
// the same time. A writer moves onto one core of its own before it waits
// for its turn, so it wakes there, and goes back to every core once it lets
// the gate go. Where the process may use one core only nothing moves.
// Threads start with the cores of the thread that starts them: a thread of
// the server's own puts itself back on every core first.
namespace WriterCore {

// Moves the calling thread onto the writers' core, once for any number of
// nested calls, each to be ended by Leave().
void Take();
// Ends one Take(); the last puts the thread back on every core the process
// may use.
void Leave();
// Puts a thread that was just started back on every core the process may
// use, whatever the thread that started it held.
void OnEveryCore();
// The writers' core; -1 where the process may use one core only.
int Core();

} // namespace WriterCore
