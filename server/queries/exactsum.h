#pragma once
// sum() and total() that add exactly and round once, in place of SQLite's
// running double, whose rounding errors grow with the number of lines: an
// amount of ten million summed over a few thousand lines can come out a
// hundred-thousandth low, and a figure cut to two decimals then shows a cent
// less. Types, empty sets, integer overflow and windows behave as SQLite's
// own functions.
#include <QSqlDatabase>

#include <QVarLengthArray>

#include <cmath>
#include <utility>
#include <vector>

// Replaces sum() and total() on the connection; false when it is not an
// SQLite connection.
bool InstallExactSums(QSqlDatabase db);

// Adds the finite x exactly to the n non-overlapping partials p (smallest
// first) in place; answers how many partials there are then, which may be
// one more than n (p has room for it).
qsizetype AddToPartials(double x, double* p, qsizetype n);

// Adds doubles exactly; Value() is the sum correctly rounded.
class ExactAdder {
public:
    void Add(double x);
    // Adds what another adder holds, as exactly.
    void Add(const ExactAdder& other);
    double Value() const;

private:
    // non-overlapping, smallest first; a few, kept in place
    QVarLengthArray<double, 4> m_partials;
    double m_special = 0;           // infinities and NaNs, added as they come
    bool m_hasSpecial = false;
};

// An exact sum kept small enough for many groups side by side: its
// non-overlapping partials in place, two being all most columns of money
// and quantities need, or, once it needs more or meets a value that is no
// number, an adder of its own among the caller's spills.
struct InlineSum {
    double p[2] = { 0, 0 };
    quint8 partials = 0;
    qint32 spill = -1; // its adder among the spills, or -1

    void Add(double x, std::vector<ExactAdder>& spills)
    {
        // The usual case in place: a finite value into at most one partial.
        if (spill < 0 && partials <= 1 && std::isfinite(x)) {
            if (partials == 0) {
                p[0] = x;
                partials = 1;
                return;
            }
            double a = x, b = p[0];
            if (std::fabs(a) < std::fabs(b))
                std::swap(a, b);
            const double hi = a + b;
            const double lo = b - (hi - a);
            if (lo == 0.0) {
                p[0] = hi;
                return;
            }
            p[0] = lo;
            p[1] = hi;
            partials = 2;
            return;
        }
        AddSlowly(x, spills);
    }
    // Adds what other holds (its adder among otherSpills), as exactly.
    void Add(const InlineSum& other, const std::vector<ExactAdder>& otherSpills, std::vector<ExactAdder>& spills);
    // What it holds, added to all.
    void AddTo(ExactAdder& all, const std::vector<ExactAdder>& spills) const;
    // The sum correctly rounded.
    double Value(const std::vector<ExactAdder>& spills) const;

private:
    void AddSlowly(double x, std::vector<ExactAdder>& spills);
};
