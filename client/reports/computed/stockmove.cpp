/*
 * Applies the stock movement rules for the staged movement tables. Line turns a document line into
 * a Movement whose out and in flags say whether the counted store is the document's out or in
 * store. Open, or OpeningSums with OpenBySums on the server's sums, moves the opening stock.
 * Period spreads a movement in the period over a row's type columns and into Totals, and Close
 * then writes the totals and closing figures. TypeColumns caches column indexes by type name, by
 * Kinds number and by closing slot, so each one is looked up in the staged table once per run.
 */
#include "reports/computed/stockmove.h"

#include "sqltext.h"

namespace StockMove {

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The type names the rules test, made once: the folds test every movement.
struct TypeNames {
    // Built once on first use by Names, so the folds compare against ready strings rather than
    // converting for every movement.
    QString samePriceTransfer = S("同价调拨单"), priceChangeTransfer = S("变价调拨单"), dismantling = S("拆装/生产单"), transfer = S("调拨单");
};
const TypeNames& Names()
{
    static const TypeNames names;
    return names;
}

// The types whose in and out parts follow the stores of the document.
bool ByStore(const QString& djtype) { return djtype == Names().samePriceTransfer || djtype == Names().priceChangeTransfer || djtype == Names().dismantling; }

// The out quantity and amount go to parts 2 and 3 of the type's columns and into the out totals.
void AddOut(const Movement& m, TypeColumns& c, QVariantList& row, Totals& totals)
{
    Computed::StagedTable::AddAt(row, c.Column(m, 2), m.cknumber);
    Computed::StagedTable::AddAt(row, c.Column(m, 3), m.ckmoney);
    totals.outNumber += m.cknumber;
    totals.outMoney += m.ckmoney;
}

void AddIn(const Movement& m, TypeColumns& c, QVariantList& row, Totals& totals)
{
    Computed::StagedTable::AddAt(row, c.Column(m, 0), m.rknumber);
    Computed::StagedTable::AddAt(row, c.Column(m, 1), m.rkmoney);
    totals.inNumber += m.rknumber;
    totals.inMoney += m.rkmoney;
}

} // namespace

Movement Line(const QString& djtype, qint64 chstoreid, qint64 jhstoreid, qint64 storeid, double rknumber, double rkmoney, double cknumber,
              double ckmoney)
{
    Movement m;
    m.djtype = djtype;
    // When both stores equal storeid, both flags are set; when neither does, both stay false.
    m.out = chstoreid == storeid;
    m.in = jhstoreid == storeid;
    m.rknumber = rknumber;
    m.rkmoney = rkmoney;
    m.cknumber = cknumber;
    m.ckmoney = ckmoney;
    // Either figure being non-zero counts: rknumber 0 with rkmoney 5 still makes one in line.
    m.inLines = rknumber != 0 || rkmoney != 0 ? 1 : 0;
    m.outLines = cknumber != 0 || ckmoney != 0 ? 1 : 0;
    return m;
}

void Open(const Movement& m, double* number, double* money)
{
    // This tests with contains, as OpeningByStore does with instr. Period's ByStore and
    // PeriodByStore instead test exact names, so the store rule covers a wider set of types here
    // than in the period.
    if (m.djtype.contains(Names().transfer) || m.djtype.contains(Names().dismantling)) {
        // Both store cases count: a line whose stores are one store moves both ways.
        if (m.out) {
            *number -= m.cknumber;
            *money -= m.ckmoney;
        }
        if (m.in) {
            *number += m.rknumber;
            *money += m.rkmoney;
        }
        return;
    }
    *number += m.rknumber - m.cknumber;
    *money += m.rkmoney - m.ckmoney;
}

// ifnull turns a NULL djtype into '', so the test comes out false rather than NULL.
QString OpeningByStore() { return S("(instr(ifnull(djtype,''),'调拨单')>0 or instr(ifnull(djtype,''),'拆装/生产单')>0)"); }

QString PeriodByStore()
{
    const TypeNames& t = Names();
    // An exact list, matching ByStore.
    return QStringLiteral("(djtype in (%1,%2,%3))").arg(SqlQuote(t.samePriceTransfer), SqlQuote(t.priceChangeTransfer), SqlQuote(t.dismantling));
}

QString OpeningSums()
{
    // A transfer or dismantling line counts its in part in its in store and
    // its out part in its out store (a store id that is not there, NULL, is
    // no store); any other line both parts wherever it counts, as Open
    // reads them.
    const QString byStore = OpeningByStore();
    // For other types the case is always true. For the store rule types, a part counts only where
    // its store column equals store.id, and a NULL store column falls to 0.
    auto part = [&](const char* column, const char* storeColumn, const char* name) {
        return QStringLiteral("sum(case when not %1 or maincheck.%2=store.id then %3 else 0 end) as %4")
            .arg(byStore, QLatin1String(storeColumn), QLatin1String(column), QLatin1String(name));
    };
    return part("rknumber", "jhstoreid", "opin_number") + QLatin1Char(',') + part("rkmoney", "jhstoreid", "opin_money") + QLatin1Char(',')
        + part("cknumber", "chstoreid", "opout_number") + QLatin1Char(',') + part("ckmoney", "chstoreid", "opout_money");
}

// The sums come in the order OpeningSums lists them: opin_number, opin_money, opout_number,
// opout_money.
void OpenBySums(const std::array<double, 4>& sums, double* number, double* money)
{
    *number += sums[0] - sums[2];
    *money += sums[1] - sums[3];
}

QString ColumnPrefix(const QString& djtype) { return djtype == Names().dismantling ? S("拆装单") : djtype; }

int TypeColumns::Column(const QString& djtype, int part)
{
    // A slot of -1 means not looked up yet. Index runs only on first need, so a part the table
    // lacks throws only when a movement uses it.
    auto it = m_found.find(djtype);
    if (it == m_found.end())
        it = m_found.insert(djtype, { -1, -1, -1, -1 });
    int& column = (*it)[part];
    if (column < 0) {
        static const char* const parts[] = { "入库数量", "入库金额", "出库数量", "出库金额" };
        column = m_table.Index(ColumnPrefix(djtype) + QString::fromUtf8(parts[part]));
    }
    return column;
}

int Kinds::Of(const QString& djtype)
{
    // The movements of a type come in runs.
    if (m_last >= 0 && djtype == m_lastType)
        return m_last;
    const auto it = m_kinds.constFind(djtype);
    m_last = it != m_kinds.constEnd() ? *it : *m_kinds.insert(djtype, int(m_kinds.size()));
    m_lastType = djtype;
    return m_last;
}

int TypeColumns::Column(const Movement& m, int part)
{
    // Without a kind, each call looks the type up by name in the hash.
    if (m.kind < 0)
        return Column(m.djtype, part);
    // The vector grows to reach the kind, and new slots start at -1.
    if (size_t(m.kind) >= m_byKind.size())
        m_byKind.resize(size_t(m.kind) + 1, { -1, -1, -1, -1 });
    int& column = m_byKind[size_t(m.kind)][size_t(part)];
    if (column < 0)
        column = Column(m.djtype, part);
    return column;
}

bool TypeColumns::ByStore(const Movement& m)
{
    if (m.kind < 0)
        return StockMove::ByStore(m.djtype);
    if (size_t(m.kind) >= m_byStoreKind.size())
        m_byStoreKind.resize(size_t(m.kind) + 1, -1);
    // The cache holds -1 for unknown, 0 or 1 once tested.
    signed char& known = m_byStoreKind[size_t(m.kind)];
    if (known < 0)
        known = StockMove::ByStore(m.djtype) ? 1 : 0;
    return known == 1;
}

void Period(const Movement& m, TypeColumns& c, QVariantList& row, Totals& totals)
{
    // Store rule types add only the parts whose store is the counted one; other types add the
    // parts whose line counts are non-zero.
    if (c.ByStore(m)) {
        if (m.out)
            AddOut(m, c, row, totals);
        if (m.in)
            AddIn(m, c, row, totals);
        return;
    }
    if (m.inLines > 0)
        AddIn(m, c, row, totals);
    if (m.outLines > 0)
        AddOut(m, c, row, totals);
}

int TypeColumns::ClosingColumn(Closing which)
{
    int& column = m_closing[which];
    if (column < 0) {
        static const char* const names[] = { "本期入库数量", "本期入库金额", "本期出库数量", "本期出库金额", "sqnumber", "sqmoney", "bqnumber", "bqmoney" };
        column = m_table.Index(QString::fromUtf8(names[which]));
    }
    return column;
}

bool Close(TypeColumns& c, QVariantList& row, const Totals& totals, bool zeroSwitch, bool ownRow)
{
    // The totals overwrite these cells rather than add to them, so Close is called once per row
    // after all its movements.
    row[c.ClosingColumn(TypeColumns::InNumber)] = totals.inNumber;
    row[c.ClosingColumn(TypeColumns::InMoney)] = totals.inMoney;
    row[c.ClosingColumn(TypeColumns::OutNumber)] = totals.outNumber;
    row[c.ClosingColumn(TypeColumns::OutMoney)] = totals.outMoney;
    // Opening plus in minus out: sqnumber 10, in 5, out 3 gives bqnumber 12. An empty opening cell
    // reads as 0.
    const double bqnumber = row.value(c.ClosingColumn(TypeColumns::SqNumber)).toDouble() + totals.inNumber - totals.outNumber;
    row[c.ClosingColumn(TypeColumns::BqNumber)] = bqnumber;
    row[c.ClosingColumn(TypeColumns::BqMoney)] = row.value(c.ClosingColumn(TypeColumns::SqMoney)).toDouble() + totals.inMoney - totals.outMoney;
    // With the zero-row switch off, every row is kept.
    if (!zeroSwitch)
        return true;
    if (ownRow)
        return bqnumber != 0;
    // A row whose closing quantity is 0 is still kept when anything moved: in 4 and out 4 keeps
    // it.
    return bqnumber != 0 || totals.inNumber != 0 || totals.outNumber != 0;
}

} // namespace StockMove
