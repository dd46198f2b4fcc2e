#pragma once
#include "reports/computed/computedengine.h"

#include <QHash>
#include <QString>
#include <array>
#include <vector>
#include <QVariantList>

// The rules of the stock movement tables (per goods item, per class, per
// brand): how a movement before the period moves the opening stock and how
// one inside it spreads over the type columns and the period totals.
namespace StockMove {

// One movement as the passes read it: a document line counted in one store,
// or the server's sum of the lines of one key (goods, type and store case).
struct Movement {
    QString djtype;
    int kind = -1; // djtype's number among the types a run read, or -1
    bool out = false; // the document's out store is the store counted
    bool in = false;  // its in store is
    double rknumber = 0, rkmoney = 0, cknumber = 0, ckmoney = 0;
    int inLines = 0, outLines = 0; // lines with an in (out) quantity or amount
};

// A line as the literal fold reads it.
Movement Line(const QString& djtype, qint64 chstoreid, qint64 jhstoreid, qint64 storeid, double rknumber, double rkmoney, double cknumber,
              double ckmoney);

// Opening rule: moves the opening quantity and amount.
void Open(const Movement& m, double* number, double* money);

// The opening rule as the server adds it up per key over the lines joined
// with their stores: the select items opin_number, opin_money, opout_number
// and opout_money, what comes in and what goes out before the period.
QString OpeningSums();
// Whether a document's lines move by the opening rule (OpeningByStore) or
// by the period rule (PeriodByStore) in their in and out stores apart: a
// condition on djtype, as Open and Period test the type.
QString OpeningByStore();
QString PeriodByStore();
// The same rule applied to those four sums.
void OpenBySums(const std::array<double, 4>& sums, double* number, double* money);

// Numbers the types a run reads, so the folds find a type's columns and
// rule by its number rather than by its name.
class Kinds {
public:
    int Of(const QString& djtype);

private:
    QHash<QString, int> m_kinds;
    QString m_lastType;
    int m_last = -1;
};

struct Totals {
    double inNumber = 0, inMoney = 0, outNumber = 0, outMoney = 0;
};
// The type columns of a table, found once per type and part; a part a
// movement needs that the table lacks throws FieldNotFound.
class TypeColumns {
public:
    explicit TypeColumns(const Computed::StagedTable& table) : m_table(table) { }
    const Computed::StagedTable& Table() const { return m_table; }
    // part: 0 入库数量, 1 入库金额, 2 出库数量, 3 出库金额
    int Column(const QString& djtype, int part);
    // The same for a movement, by its kind where it has one.
    int Column(const Movement& m, int part);
    // Whether the movement's in and out parts follow the document's stores.
    bool ByStore(const Movement& m);
    // The columns the closing writes and reads: the four period totals,
    // sqnumber, sqmoney, bqnumber, bqmoney.
    enum Closing { InNumber, InMoney, OutNumber, OutMoney, SqNumber, SqMoney, BqNumber, BqMoney };
    int ClosingColumn(Closing which);

private:
    const Computed::StagedTable& m_table;
    QHash<QString, std::array<int, 4>> m_found;
    std::vector<std::array<int, 4>> m_byKind;
    std::vector<signed char> m_byStoreKind; // -1 not yet known
    std::array<int, 8> m_closing { -1, -1, -1, -1, -1, -1, -1, -1 };
};

// Period rule: adds into the type columns of row and into the totals.
void Period(const Movement& m, TypeColumns& columns, QVariantList& row, Totals& totals);

// Writes the four period totals, bqnumber and bqmoney; answers whether the
// zero-row switch keeps the row (ownRow: the row of a class's own goods,
// kept on its closing quantity alone).
bool Close(TypeColumns& columns, QVariantList& row, const Totals& totals, bool zeroSwitch, bool ownRow = false);

// The column prefix of a type: the dismantling document's columns are "拆装单…".
QString ColumnPrefix(const QString& djtype);

} // namespace StockMove
