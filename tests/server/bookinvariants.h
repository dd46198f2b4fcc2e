#pragma once
// The invariants of the books after any mix of sales posted and reversed, by
// any number of clients, crashes included: read on a connection of the test's
// own. Each answers the faults it found, one text per fault (empty: none).
#include "subjectclass.h"
#include "testsql.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <initializer_list>

namespace books {

inline bool SameCents(double a, double b) { return std::llround(a * 100) == std::llround(b * 100); }

inline QStringList Rows(QSqlDatabase& d, const QString& sql)
{
    QStringList out;
    QSqlQuery q = RunTestSql(d, sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Every stock row is its opening stock less the sales that stand (audited,
// not reversed), in quantity and to the cent in value.
inline QStringList StockFaults(QSqlDatabase& d)
{
    QStringList faults;
    QSqlQuery q = RunTestSql(d,
        QStringLiteral("select s.id, s.kcnumber, s.kcmoney, s.qckcnumber, s.qckcmoney, "
                       "(select total(l.cknumber) from detailcheck l join maincheck m on m.id=l.checkid "
                       "  where l.goodsid=s.goodsid and m.chstoreid=s.storeid and m.ifcheck='true' and m.ifrollback='false'), "
                       "(select total(l.ckmoney) from detailcheck l join maincheck m on m.id=l.checkid "
                       "  where l.goodsid=s.goodsid and m.chstoreid=s.storeid and m.ifcheck='true' and m.ifrollback='false') "
                       "from storegoods s order by s.id"));
    while (q.next()) {
        const double number = q.value(3).toDouble() - q.value(5).toDouble();
        const double money = q.value(4).toDouble() - q.value(6).toDouble();
        if (q.value(1).toDouble() != number || !SameCents(q.value(2).toDouble(), money))
            faults << QStringLiteral("stock row %1 is %2/%3, its moves make %4/%5")
                          .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString())
                          .arg(number)
                          .arg(money);
    }
    return faults;
}

// Every subject moved by exactly its journal: its balance is its opening
// amount and its journal, its month's movement its journal.
inline QStringList SubjectFaults(QSqlDatabase& d)
{
    QStringList faults;
    QSqlQuery q = RunTestSql(d,
        QStringLiteral("select s.name, s.ljmoney, s.bymoney, "
                       "(select total(j.zjmoney) - total(j.jsmoney) from subchange j where j.subjectid=s.id), ifnull(s.qcmoney,0) "
                       "from subject s order by s.id"));
    while (q.next())
        if (!SameCents(q.value(1).toDouble(), q.value(4).toDouble() + q.value(3).toDouble())
            || !SameCents(q.value(2).toDouble(), q.value(3).toDouble()))
            faults << QStringLiteral("subject %1 is %2/%3, its journal makes %4")
                          .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
    return faults;
}

// A subject grows with debits: it lies under the root 资产类 or 费用成本类.
inline QString DebitRoot(const QString& column)
{
    return QStringLiteral("(%1 or %2)").arg(SubjectRootCondition(QStringLiteral("资产类"), column),
        SubjectRootCondition(QStringLiteral("费用成本类"), column));
}

// Debits equal credits in every document's journal: an increase of an asset
// or an expense is a debit, of a liability, an income or the capital a credit.
inline QStringList BalanceFaults(QSqlDatabase& d)
{
    const QString debit = DebitRoot(QStringLiteral("s.class"));
    return Rows(d,
        QStringLiteral("select 'document ' || j.checkid || ' debits ' || sum(d) || ' credits ' || sum(c) from ("
                       " select j.checkid, "
                       "  case when %1 then ifnull(j.zjmoney,0) else ifnull(j.jsmoney,0) end as d, "
                       "  case when %1 then ifnull(j.jsmoney,0) else ifnull(j.zjmoney,0) end as c "
                       " from subchange j join subject s on s.id=j.subjectid) j "
                       "group by j.checkid having round(sum(d)*100) <> round(sum(c)*100)").arg(debit));
}

// The trial balance by the root of each subject's class: the balances of the
// assets and expenses equal those of the liabilities, the owners' equity and
// the income, to the cent.
inline QStringList TrialBalanceFaults(QSqlDatabase& d)
{
    return Rows(d,
        QStringLiteral("select 'trial balance: debits ' || total(case when %1 then ljmoney end) || ' credits ' || "
                       "total(case when %1 then 0 else ljmoney end) from subject having "
                       "round(total(case when %1 then ljmoney end)*100) <> round(total(case when %1 then 0 else ljmoney end)*100)")
            .arg(DebitRoot(QStringLiteral("class"))));
}

// The subjects that follow what they stand for: "库存商品" the value of the
// stock; "应收款" less "应付款" the customers' receivables less the
// suppliers' payables (a sale to a supplier books a receivable against its
// payable), to the cent.
inline QStringList StockSubjectFaults(QSqlDatabase& d)
{
    return Rows(d,
        QStringLiteral("select 'stock subject ' || s.ljmoney || ', stock ' || (select total(kcmoney) from storegoods) "
                       "from subject s where s.name='库存商品' and round(s.ljmoney*100) <> round((select total(kcmoney) from storegoods)*100)"));
}
inline QStringList FollowingSubjectFaults(QSqlDatabase& d)
{
    QStringList faults = StockSubjectFaults(d);
    faults += Rows(d,
        QStringLiteral("select 'receivable less payable ' || r || ', counterparts ' || c from ("
                       " select (select total(ljmoney) from subject where name='应收款') - (select total(ljmoney) from subject where name='应付款') as r, "
                       "  (select total(ysmoney) - total(yfmoney) from customer) as c) where round(r*100) <> round(c*100)"));
    return faults;
}

// Every rule of the ledger at once: each subject equals its journal, each
// document's journal balances, the trial balance holds, and the subjects
// that follow the stock and the counterparts agree with them.
inline QStringList LedgerFaults(QSqlDatabase& d)
{
    return SubjectFaults(d) + BalanceFaults(d) + TrialBalanceFaults(d) + FollowingSubjectFaults(d);
}

// No id given twice, no document number given to two documents (a
// red-letter copy carries its original's number), no line or journal row
// without its document.
inline QStringList NumberingFaults(QSqlDatabase& d)
{
    QStringList faults;
    for (const char* table : { "maincheck", "detailcheck", "subchange" })
        faults += Rows(d, QStringLiteral("select '%1 id ' || id || ' twice' from %1 group by id having count(*) > 1").arg(QLatin1String(table)));
    faults += Rows(d,
        QStringLiteral("select 'number ' || number || ' on ' || count(*) || ' documents' from maincheck "
                       "where ifnull(number,'')<>'' and ifnull(description,'') not like '红字反冲%' group by number having count(*) > 1"));
    faults += Rows(d, QStringLiteral("select 'line ' || id || ' without its document' from detailcheck where checkid not in (select id from maincheck)"));
    faults += Rows(d, QStringLiteral("select 'journal row ' || id || ' without its document' from subchange where checkid not in (select id from maincheck)"));
    return faults;
}

// Every sale is wholly posted or untouched: a draft has no journal and no
// issued line, an audited sale has all its lines issued and its journal,
// a reversed one its red-letter copy and no journal; every saved sale has
// all lines it was saved with (lines per sale given).
inline QStringList WholeDocumentFaults(QSqlDatabase& d, int linesPerSale)
{
    QStringList faults;
    faults += Rows(d,
        QStringLiteral("select 'draft ' || m.id || ' is partly posted' from maincheck m where m.ifcheck='false' and ("
                       " exists (select 1 from subchange j where j.checkid=m.id) or "
                       " exists (select 1 from detailcheck l where l.checkid=m.id and ifnull(l.cknumber,0)<>0))"));
    faults += Rows(d,
        QStringLiteral("select 'audited sale ' || m.id || ' is partly posted' from maincheck m "
                       "where m.ifcheck='true' and m.ifrollback='false' and ("
                       " (select count(*) from subchange j where j.checkid=m.id) = 0 or "
                       " exists (select 1 from detailcheck l where l.checkid=m.id and ifnull(l.cknumber,0)=0))"));
    faults += Rows(d,
        QStringLiteral("select 'reversed sale ' || m.id || ' is partly reversed' from maincheck m "
                       "where m.ifrollback='true' and ifnull(m.description,'') not like '红字反冲%' and ("
                       " exists (select 1 from subchange j where j.checkid=m.id) or "
                       " (select count(*) from maincheck c where c.description like '红字反冲%' and c.number=m.number) <> 1)"));
    faults += Rows(d,
        QStringLiteral("select 'sale ' || m.id || ' has ' || count(l.id) || ' lines' from maincheck m "
                       "left join detailcheck l on l.checkid=m.id group by m.id having count(l.id) <> %1")
            .arg(linesPerSale));
    return faults;
}

inline QStringList IntegrityFaults(QSqlDatabase& d)
{
    const QStringList result = Rows(d, QStringLiteral("PRAGMA integrity_check"));
    return result == QStringList { QStringLiteral("ok") } ? QStringList() : result;
}

// Every card holds its opening plus what its journal moved, to the cent.
inline QStringList CardFaults(QSqlDatabase& d)
{
    return Rows(d, QStringLiteral("select 'card ' || c.id from card c where round(c.ljmoney - c.qcmoney - "
                                  "(select coalesce(sum(zjmoney - jsmoney), 0) from cardinout j where j.cardid=c.id), 2)<>0"));
}

// Every row of the tables, in their order, one text a row: what a refused
// call must leave as it found.
inline QStringList TableRows(QSqlDatabase& d, std::initializer_list<const char*> tables)
{
    QStringList out;
    for (const char* table : tables) {
        QSqlQuery q = RunTestSql(d, QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(table)));
        while (q.next()) {
            QStringList values { QLatin1String(table) };
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            out << values.join('|');
        }
    }
    return out;
}

inline QStringList AllFaults(QSqlDatabase& d, int linesPerSale)
{
    return StockFaults(d) + SubjectFaults(d) + BalanceFaults(d) + NumberingFaults(d) + WholeDocumentFaults(d, linesPerSale)
        + IntegrityFaults(d);
}

} // namespace books
