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
// a stream of them from any number of connections keeps a counter waiting
// no longer than the one that holds the gate when it asks, and at most one
// more. Clients' changes pass in the order they asked when no counter
// waits; and a change that has waited half the write bound (counters that
// save without pause never leave the gate free) passes next, after which
// the counters that wait then go first again: the clients' window does
// not hang behind busy counters.
class WriteGate {
public:
    enum class Turn { Counter, Client };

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

    private:
        Pass() = default;
        struct Queue* m_queue = nullptr;
        Turn m_turn = Turn::Counter;
    };
};
