#pragma once
#include <QString>
#include <memory>

// The write gate of an account set: writing transactions of the sessions on
// one database file pass one at a time, in the order they asked. A writer
// waits here, in the queue, instead of in SQLite's busy handler, where the
// waiting is unordered and a late writer can overtake one that has waited
// for seconds.
class WriteGate {
public:
    // Waits for the turn of the database file at path and holds it until
    // the pass is destroyed.
    class Pass {
    public:
        explicit Pass(const QString& path);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

        // The turn of the file at path when nobody holds it or waits for
        // it; null at once otherwise.
        static std::unique_ptr<Pass> IfFree(const QString& path);

    private:
        Pass() = default;
        struct Queue* m_queue = nullptr;
    };
};
