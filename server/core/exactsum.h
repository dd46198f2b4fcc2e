#pragma once
// sum() and total() that add exactly and round once, in place of SQLite's
// running double, whose rounding errors grow with the number of lines: an
// amount of ten million summed over a few thousand lines can come out a
// hundred-thousandth low, and a figure cut to two decimals then shows a cent
// less. Types, empty sets, integer overflow and windows behave as SQLite's
// own functions.
#include <QSqlDatabase>

#include <QVarLengthArray>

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
