// Large results of the ordinary reports are written by several threads at
// once: each record's row (and whether it goes on the document of the line
// above) is decided first, as the one-by-one fill would decide it, then each
// thread writes rows of its own.
#include "resultgrid.h"

#include "stringblock.h"

#include <QThread>

#include <exception>
#include <thread>
#include <vector>

namespace ResultGrid {

namespace {

// Below this many records one thread fills faster than several start.
constexpr int kParallelRecords = 4096;
constexpr int kMostThreads = 4;

bool g_parallelFill = true;

} // namespace

void SetParallelFill(bool on) { g_parallelFill = on; }

bool Filler::AddInParallel(const QList<QVariantList>& records, int total)
{
    const int n = int(records.size());
    const int threads = qMin(QThread::idealThreadCount(), kMostThreads);
    if (!g_parallelFill || n < kParallelRecords || threads < 2 || m_matrix || m_byClass || m_customByClass)
        return false;
    if (!m_planned)
        PlanRules();
    if (!m_usePlans || !m_fixedFields)
        return false;

    // Each record's row, or -1 for one skipped: a skipped record leaves the
    // row it would have used to the next. A line goes on the document of
    // the row above when its key is that row's key.
    int& next = *m_fillRow;
    const int first = next;
    std::vector<int> rowOf(size_t(n), -1);
    std::vector<char> sameDocument(size_t(n), 0);
    QString above = m_sameDocument && next > 1 ? m_m.Cell(0, next - 1) : QString();
    int lastUsed = next;
    for (int i = 0; i < n; ++i) {
        lastUsed = next;
        bool same = false;
        QString key;
        if (m_sameDocument) {
            key = FieldText(records[i], 0);
            same = next > 1 && above == key;
        }
        if (!Skipped(records[i], same)) {
            rowOf[size_t(i)] = next++;
            sameDocument[size_t(i)] = same;
            if (m_sameDocument)
                above = key;
        }
    }
    const bool lastSkipped = rowOf.back() < 0;
    const int need = qMax(qMax(total, m_seen + n) + 1, lastUsed + 1);
    if (m_m.RowCount() < need)
        m_m.SetRowCount(need);
    m_m.Detach();

    // Each thread keeps the texts of its numbers in blocks of its own.
    auto write = [&](int from, int to) {
        StringBlock texts;
        for (int i = from; i < to; ++i)
            if (const int row = rowOf[size_t(i)]; row >= 0)
                PlannedRow(records[i], row, sameDocument[size_t(i)], texts);
    };
    std::vector<std::exception_ptr> errors;
    errors.resize(size_t(threads));
    std::vector<std::thread> others;
    for (int t = 1; t < threads; ++t)
        others.emplace_back([&, t] {
            try {
                write(n * t / threads, n * (t + 1) / threads);
            } catch (...) {
                errors[size_t(t)] = std::current_exception();
            }
        });
    try {
        write(0, n / threads);
    } catch (...) {
        errors[0] = std::current_exception();
    }
    for (std::thread& t : others)
        t.join();
    for (const std::exception_ptr& e : errors)
        if (e)
            std::rethrow_exception(e);

    if (lastSkipped)
        m_m.ClearRow(next);
    m_seen += n;
    m_written += next - first;
    return true;
}

} // namespace ResultGrid
