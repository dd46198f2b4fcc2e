#pragma once
#include <QString>
#include <memory>

// The write gate of an account set: writing transactions of the sessions on
// one database file pass one at a time. A writer waits here, in a queue,
// instead of in SQLite's busy handler, where the waiting is unordered and a
// late writer can overtake one that has waited for seconds. The counters'
// saves (record writers, postings, generation and every other method that
// writes) pass in the order they asked, ahead of the changes clients send
// as statements: such a change may hold the gate up to its write bound, and
// a counter that asks waits for the one that holds the gate, never for the
// changes queued behind it. Clients' changes pass in the order they asked
// when no counter waits. The gate is shared in turns: once a change ends,
// or once one asks while counters write, the counters have the gate for
// CounterShareMs at most, and then the first change waiting passes; so a
// change waits for the counters at most that share, and a stream of changes
// from any number of connections leaves the counters their share between
// any two of them. Within the share, a counter's release that finds no
// counter waiting keeps the gate for counters for kCounterGraceMs: a
// clerk's next call of the same sale (the audit after the save) comes
// within it and goes first, instead of waiting for a whole change. A writer
// that has to wait takes the writers' core for its turn (writercore.h).
class WriteGate {
public:
    enum class Turn { Counter, Client };

    // The counters' share of the gate between two clients' changes: a
    // fifth of the write bound a change may hold it (sessionlimits.h; 1 s
    // by default), hundreds of a clerk's calls, and little enough that a
    // change behind one other waits about the write bound at most.
    static int CounterShareMs();
    // How long a counter's release keeps the gate for the counters' next
    // call, within their share: a clerk's next call of a sale follows its
    // answer within a few milliseconds.
    static constexpr int kCounterGraceMs = 50;
    static int CounterGraceMs();
    // Tests that must not depend on the machine's pace keep it longer; 0
    // puts kCounterGraceMs back.
    static void SetCounterGraceMsForTests(int ms);

    // Waits for the turn of the database file at path and holds it until
    // the pass is destroyed.
    class Pass {
    public:
        explicit Pass(const QString& path, Turn turn = Turn::Counter);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

        // The turn of the file at path when nobody holds it or waits for
        // it; null at once otherwise.
        static std::unique_ptr<Pass> IfFree(const QString& path);
        // How many wait for the turn of the file at path.
        static int Waiting(const QString& path);
        // Whether the calling thread holds the turn of the file at path.
        static bool HeldHere(const QString& path);

    private:
        Pass() = default;
        // Lets the turn go to whoever is next.
        void release();
        struct Queue* m_queue = nullptr;
        Turn m_turn = Turn::Counter;
        bool m_core = false; // the thread took the writers' core for it
    };
};
