/*
 * Implements exact floating-point addition and installs it as SQLite's sum() and total() window
 * functions. AddToPartials keeps a sum as non-overlapping doubles whose exact total is the sum.
 * ExactAdder wraps such a list, keeps infinities and NaNs apart, and rounds once in Value().
 * InlineSum holds up to two partials in place and moves into an ExactAdder in a caller's spills
 * vector once it needs more. The SQLite callbacks keep one heap Figure per aggregate, reached
 * through a pointer stored in SQLite's aggregate context.
 */
#include "queries/exactsum.h"

#include "sqlitehandle.h"

#include <sqlite3.h>

#include <cmath>
#include <new>

// Each step adds a partial to the running x, taking the larger magnitude first, so hi is the
// rounded sum and lo is its exact rounding error. Nonzero errors are written back from the front,
// over slots already read. For example, p = {1} and x = 1e16 give hi = 1e16, because 1e16 + 1
// rounds to even, and lo = 1. So p becomes {1, 1e16} and the call returns 2.
qsizetype AddToPartials(double x, double* p, qsizetype n)
{
    qsizetype kept = 0;
    for (qsizetype i = 0; i < n; ++i) {
        double y = p[i];
        if (std::fabs(x) < std::fabs(y))
            std::swap(x, y);
        const double hi = x + y;
        const double lo = y - (hi - x);
        if (lo != 0.0)
            p[kept++] = lo;
        x = hi;
    }
    p[kept++] = x;
    return kept;
}

void ExactAdder::Add(double x)
{
    // Infinities and NaNs stay out of the partials, which must stay finite. Adding +inf and -inf
    // here gives NaN, and Value() then returns it whatever the finite part holds.
    if (!std::isfinite(x)) {
        m_special += x;
        m_hasSpecial = true;
        return;
    }
    // The partials are rewritten in place: a line usually leaves their
    // number as it was, or one more or one fewer.
    const qsizetype n = m_partials.size();
    m_partials.push_back(0.0); // the room one more may take
    const qsizetype kept = AddToPartials(x, m_partials.data(), n);
    // AddToPartials may keep fewer than n + 1 partials, so the unused tail is dropped.
    while (m_partials.size() > kept)
        m_partials.removeLast();
}

// Adding each of the other adder's partials keeps the result exact, and its specials are combined
// afterwards.
void ExactAdder::Add(const ExactAdder& other)
{
    for (double y : other.m_partials)
        Add(y);
    if (other.m_hasSpecial) {
        m_special += other.m_special;
        m_hasSpecial = true;
    }
}

// Rounds from the largest partial down. The running sum stays exact until the first addition that
// leaves an error lo. The smaller partials below can then matter only when lo is exactly half a
// unit in hi's last place.
double ExactAdder::Value() const
{
    if (m_hasSpecial)
        return m_special;
    qsizetype n = m_partials.size();
    if (n == 0)
        return 0.0;
    double hi = m_partials[--n], lo = 0.0;
    while (n > 0) {
        const double x = hi, y = m_partials[--n];
        hi = x + y;
        lo = y - (hi - x);
        if (lo != 0.0)
            break;
    }
    // Half-way cases round to even across the partials left.
    if (n > 0 && ((lo < 0.0 && m_partials[n - 1] < 0.0) || (lo > 0.0 && m_partials[n - 1] > 0.0))) {
        const double y = lo * 2.0, x = hi + y;
        if (y == x - hi)
            hi = x;
    }
    return hi;
}

namespace {

// Holds the state of one sum() or total() call. adder is the exact double sum, integer is the
// running integer sum, and count is the number of non-NULL values in the frame, which Step raises
// and Inverse lowers. approx is set once a real arrives or the integer sum overflows, and overflow
// is set only for the latter.
struct Figure {
    ExactAdder adder;
    sqlite3_int64 integer = 0;
    sqlite3_int64 count = 0;
    bool approx = false, overflow = false;
};

// SQLite's aggregate memory is zero-filled bytes, not a constructed object, so it holds only a
// pointer and the Figure lives on the heap. With make false, a call before any row gives nullptr
// instead of allocating. A failed allocation also gives nullptr.
Figure* Of(sqlite3_context* ctx, bool make)
{
    auto** slot = static_cast<Figure**>(sqlite3_aggregate_context(ctx, make ? int(sizeof(Figure*)) : 0));
    if (!slot)
        return nullptr;
    if (!*slot && make)
        *slot = new (std::nothrow) Figure;
    return *slot;
}

void Take(sqlite3_context* ctx, sqlite3_value* v, int sign)
{
    // The numeric type converts text that looks like a number, so '12' counts as the integer 12.
    // NULL values are skipped and do not raise count.
    const int type = sqlite3_value_numeric_type(v);
    if (type == SQLITE_NULL)
        return;
    Figure* f = Of(ctx, true);
    if (!f) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    f->count += sign;
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 n = sqlite3_value_int64(v);
        // as two exact doubles: the multiple of 2^32 and the rest
        const sqlite3_int64 rest = n % 4294967296LL;
        f->adder.Add(sign * double(n - rest));
        f->adder.Add(sign * double(rest));
        // The integer sum is followed only while every value so far has been an integer and
        // nothing has overflowed. After that, the exact double sum is the answer.
        if (!f->approx && !f->overflow) {
            if (sign > 0 ? __builtin_add_overflow(f->integer, n, &f->integer) : __builtin_sub_overflow(f->integer, n, &f->integer))
                f->approx = f->overflow = true;
        }
    } else {
        f->adder.Add(sign * sqlite3_value_double(v));
        f->approx = true;
    }
}

void Step(sqlite3_context* ctx, int, sqlite3_value** argv) { Take(ctx, argv[0], 1); }
void Inverse(sqlite3_context* ctx, int, sqlite3_value** argv) { Take(ctx, argv[0], -1); }

void SumResult(sqlite3_context* ctx, const Figure* f)
{
    // Returning without setting a result gives SQL NULL. That happens for no rows, or for a window
    // frame whose non-NULL values have all left.
    if (!f || f->count <= 0)
        return; // NULL
    if (f->overflow)
        sqlite3_result_error(ctx, "integer overflow", -1);
    else if (f->approx)
        sqlite3_result_double(ctx, f->adder.Value());
    else
        sqlite3_result_int64(ctx, f->integer);
}

// Always answers a double, and 0.0 when no row arrived.
void TotalResult(sqlite3_context* ctx, const Figure* f) { sqlite3_result_double(ctx, f ? f->adder.Value() : 0.0); }

void SumValue(sqlite3_context* ctx) { SumResult(ctx, Of(ctx, false)); }
void TotalValue(sqlite3_context* ctx) { TotalResult(ctx, Of(ctx, false)); }

// Frees the Figure after the final result. Nulling the slot leaves nothing to free a second time.
void Release(sqlite3_context* ctx)
{
    if (auto** slot = static_cast<Figure**>(sqlite3_aggregate_context(ctx, 0))) {
        delete *slot;
        *slot = nullptr;
    }
}

void SumFinal(sqlite3_context* ctx)
{
    SumResult(ctx, Of(ctx, false));
    Release(ctx);
}

void TotalFinal(sqlite3_context* ctx)
{
    TotalResult(ctx, Of(ctx, false));
    Release(ctx);
}

} // namespace

// Reached when the sum has already spilled, when it holds two partials, or when x is not finite.
// kept has room for the two partials plus the one that AddToPartials may add.
void InlineSum::AddSlowly(double x, std::vector<ExactAdder>& spills)
{
    if (spill >= 0) {
        spills[size_t(spill)].Add(x);
        return;
    }
    double kept[3];
    int n = 0;
    if (!std::isfinite(x)) {
        // an adder of its own, which keeps infinities and NaNs apart
        for (int k = 0; k < partials; ++k)
            kept[n++] = p[k];
        kept[n++] = x;
    } else {
        kept[0] = p[0];
        kept[1] = p[1];
        // For example, p = {1, 1e16} with x = 1e-20 leaves three partials, so the sum spills. When
        // the partials cancel down to two or fewer they stay inline, and p[1] is zeroed if only
        // one remains.
        n = int(AddToPartials(x, kept, partials));
        if (n <= 2) {
            p[0] = kept[0];
            p[1] = n > 1 ? kept[1] : 0.0;
            partials = quint8(n);
            return;
        }
    }
    // Three partials, or a value that is no number: an adder of its own.
    ExactAdder adder;
    for (int k = 0; k < n; ++k)
        adder.Add(kept[k]);
    // The index is taken before push_back, so it names the adder that is just appended.
    spill = qint32(spills.size());
    spills.push_back(std::move(adder));
}

// An inline other is merged by adding its partials one by one. Once other has spilled, this sum
// spills too, so that the two adders combine whole.
void InlineSum::Add(const InlineSum& other, const std::vector<ExactAdder>& otherSpills, std::vector<ExactAdder>& spills)
{
    if (other.spill < 0) {
        for (int k = 0; k < other.partials; ++k)
            Add(other.p[k], spills);
        return;
    }
    if (spill < 0) {
        // made an adder of its own first
        ExactAdder adder;
        // Moves the inline partials into the new adder before it takes a slot among the spills.
        AddTo(adder, spills);
        spill = qint32(spills.size());
        spills.push_back(std::move(adder));
    }
    spills[size_t(spill)].Add(otherSpills[size_t(other.spill)]);
}

void InlineSum::AddTo(ExactAdder& all, const std::vector<ExactAdder>& spills) const
{
    if (spill >= 0) {
        all.Add(spills[size_t(spill)]);
        return;
    }
    for (int k = 0; k < partials; ++k)
        all.Add(p[k]);
}

double InlineSum::Value(const std::vector<ExactAdder>& spills) const
{
    ExactAdder all;
    AddTo(all, spills);
    return all.Value();
}

// Registers one-argument window versions of sum and total that replace SQLite's built-ins on this
// connection only. The && means a failure to register sum skips total.
bool InstallExactSums(QSqlDatabase db)
{
    sqlite3* connection = SqliteHandle(db);
    if (!connection)
        return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_window_function(connection, "sum", 1, flags, nullptr, Step, SumFinal, SumValue, Inverse, nullptr) == SQLITE_OK
        && sqlite3_create_window_function(connection, "total", 1, flags, nullptr, Step, TotalFinal, TotalValue, Inverse, nullptr)
        == SQLITE_OK;
}
