// Large results of the reports that the general rules alone fill are
// written by several threads at once: each record's row is decided first,
// as the one-by-one fill would place it, then each thread writes rows of
// its own.
#include "resultgrid.h"

#include "reportnames.h"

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

bool Filler::Skipped(const QVariantList& rec) const
{
    int field = m_keys;
    for (int i = 0; i < m_rules.size(); ++i) {
        if (m_keys + 1 + i >= m_m.ColCount())
            break;
        const Rule& r = m_rules[i];
        if (r.skipName && RawText(rec, field).isEmpty())
            return true;
        if (r.consumes)
            ++field;
    }
    return false;
}

bool Filler::AddInParallel(const QList<QVariantList>& records, int total)
{
    const int n = int(records.size());
    const int threads = qMin(QThread::idealThreadCount(), kMostThreads);
    if (!g_parallelFill || n < kParallelRecords || threads < 2 || ReportNames::IsMatrix(m_ctx.report) || m_ctx.queryMode.contains(QStringLiteral("按类查询"))
        || m_ctx.queryMode.contains(QStringLiteral("自定义按类")))
        return false;
    if (!m_planned)
        PlanRules();
    if (!m_generalOnly)
        return false;

    // Each record's row, or -1 for one skipped: a skipped record leaves the
    // row it would have used to the next.
    int& next = *m_fillRow;
    const int first = next;
    std::vector<int> rowOf(size_t(n), -1);
    int lastUsed = next;
    for (int i = 0; i < n; ++i) {
        lastUsed = next;
        if (!Skipped(records[i]))
            rowOf[size_t(i)] = next++;
    }
    const bool lastSkipped = rowOf.back() < 0;
    const int need = qMax(qMax(total, m_seen + n) + 1, lastUsed + 1);
    if (m_m.RowCount() < need)
        m_m.SetRowCount(need);
    m_m.Detach();

    const int k = m_keys;
    // Where the keys, the row number and the rules write every column, a
    // row need not be emptied first.
    const bool everyColumn = m_m.ColCount() <= k + 1 + int(m_rules.size());
    auto write = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const int row = rowOf[size_t(i)];
            if (row < 0)
                continue;
            const QVariantList& rec = records[i];
            if (!everyColumn)
                m_m.ClearRow(row);
            m_m.SetCell(k, row, QString::number(row));
            for (int c = 0; c < k; ++c)
                m_m.SetCell(c, row, FieldText(rec, c));
            GeneralRow(rec, row);
        }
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
