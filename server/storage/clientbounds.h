#pragma once
// How long and how much a statement a client sends may take on the server.
// Each runs under a bound (ClientSql::Scope makes it): it is ended when its
// time is up, when its client has hung up, when SQLite would need more
// memory for it than one statement may have, when it would write more into
// the log than one statement may, or hold more in temporary files, or when what the server holds of its
// answer grows beyond what one answer may be. No value may be longer than
// the length limit of the connections clients' statements run on. The
// checks run inside SQLite (its progress handler) on every thread the
// statement's parts run on, between the frames of its answer, and within a
// step that takes long: when it writes into the log (logframes.h) and
// when it asks for a large piece of memory.
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <atomic>
#include <memory>

struct sqlite3;

namespace ClientBounds {

// The longest text or blob a client's statement may make or read.
constexpr qsizetype kMaxValueBytes = 64 * 1024 * 1024;
// What SQLite may allocate for one client's statement on one thread: four
// values at the length limit; a real statement sorts and groups within the
// page cache and its spill files, far below it.
constexpr qsizetype kMaxStatementMemory = 256 * 1024 * 1024;
// What one client's statement may write into the log: far above the largest
// change a window sends (points cleared over a large shop's customers
// rewrite some tens of MB of pages), and little enough that its commit and
// the checkpoint after it take a fraction of a second.
constexpr qsizetype kMaxWrittenBytes = 64 * 1024 * 1024;
// What one client's statement may hold in temporary files at once (the
// spill of its sorts, groupings and DISTINCTs beyond the page cache): the
// largest sort of the reports over a set of a million document lines spills
// some hundreds of MB (its rows, each a few hundred bytes, once), and a
// shop's disk keeps room for the counters' saves.
constexpr qint64 kMaxSpilledBytes = qint64(1024) * 1024 * 1024;
// What all clients' statements together may hold in temporary files at
// once: two statements at their own bound. Readers beyond it end with their
// text instead of filling the disk, so that its free space stays for the
// counters' saves whatever the number of connections; each connection's
// share of it is kMaxSpilledBytes, as a connection runs one statement at
// a time.
constexpr qint64 kMaxSpilledAllBytes = 2 * kMaxSpilledBytes;
// What all clients' statements hold in temporary files now.
qint64 SpilledAll();
// What the disk of the temporary files keeps free whatever the clients'
// statements spill: the counters' saves and the log's growth until its
// next checkpoint need far less. A disk with less room than the bounds
// above ends a statement here instead of filling up under the counters.
constexpr qint64 kKeptFreeBytes = qint64(256) * 1024 * 1024;
// How much room the disk of the temporary files has left (negative: not
// known); the statements' temporary files go where SQLite puts them.
using FreeLook = qint64 (*)();
qint64 TemporaryFolderFree();
// Makes look the way the bounds learn that room (null: the disk's own
// figure); answers the way before.
FreeLook SetFreeLook(FreeLook look);
// What the server may hold of one answer at once: the largest frame a
// client takes.
qsizetype MaxAnswerBytes();

// Why a client's statement was ended before it was done.
enum class Stop { None, TimeUp, LinkGone, Memory, Answer, Written, Spilled, SpilledAll, DiskLow };

// The bound of one client's statement, shared by the threads it runs on.
class Bound {
public:
    // link: the client's socket (-1: none); the bound watches a copy of it,
    // so it never polls a descriptor that was closed and taken again.
    Bound(int timeoutMs, int link);
    ~Bound();
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;

    // Whether the statement must end now: its time is up, its client has
    // gone, or it was ended before. Cheap enough for every call of SQLite's
    // progress handler; the link is looked at every few milliseconds.
    bool Check();
    // Ends the statement for why (the first reason stays).
    void End(Stop why);
    Stop Stopped() const { return Stop(m_stop.load(std::memory_order_relaxed)); }
    // The text a statement ended for why answers.
    QString Text(Stop why) const;

    // Counts bytes of the answer held in the server (negative: let go);
    // false, with the statement ended, beyond MaxAnswerBytes().
    bool Hold(qsizetype bytes);
    // Counts bytes the statement is about to write into the log; false,
    // with the statement ended, beyond kMaxWrittenBytes, and when Check()
    // ends it.
    bool Write(qint64 bytes);
    // Counts bytes the statement's temporary files grow by (negative: a
    // file shrank or went); false, with the statement ended and nothing
    // counted, beyond kMaxSpilledBytes, beyond kMaxSpilledAllBytes for
    // all statements together, or where the disk would keep less than
    // kKeptFreeBytes free.
    bool Spill(qint64 bytes);

private:
    std::atomic<int> m_stop { int(Stop::None) };
    std::atomic<qint64> m_nextLook { 0 };
    std::atomic<qsizetype> m_held { 0 };
    std::atomic<qint64> m_written { 0 };
    std::atomic<qint64> m_spilled { 0 };
    std::atomic<qint64> m_nextFreeLook { 0 }; // of m_spilled
    qint64 m_deadline = 0; // CLOCK_MONOTONIC nanoseconds
    int m_timeoutMs = 0;
    int m_link = -1;
};

// The bound of the statement running on the calling thread, or null.
std::shared_ptr<Bound> Current();
// Whether the statement running on the calling thread, if any, may write
// bytes more into the log (Bound::Write); true outside a bound.
bool MayWrite(qint64 bytes);

// Makes bound the calling thread's for its lifetime, and SQLite's
// allocations on the thread count against one statement's memory. A scope
// inside another keeps the outer bound and count.
class Enter {
public:
    explicit Enter(std::shared_ptr<Bound> bound);
    ~Enter();
    Enter(const Enter&) = delete;
    Enter& operator=(const Enter&) = delete;

private:
    std::shared_ptr<Bound> m_outer;
};

// The client link of the call running on the calling thread, for the bounds
// of the statements made during the call.
class Link {
public:
    explicit Link(int descriptor);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

private:
    int m_outer;
};
int CurrentLink();

// About the memory a value read from SQLite takes in the server.
qsizetype HeldBytes(const QVariant& value);

// Sets up a connection clients' statements run on: the length limit and the
// progress handler that ends a bounded statement.
bool Prepare(sqlite3* connection);

// Whether SQLite's allocations are counted per statement (the process set
// it up before SQLite started).
bool CountsMemory();

// The text of an SQLite error a client's statement failed with, when the
// error is one of a bound (a value beyond the length limit) or a full disk;
// empty for any other.
QString ErrorText(int sqliteCode);

} // namespace ClientBounds
