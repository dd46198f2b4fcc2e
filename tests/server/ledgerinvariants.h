#pragma once
// The books against what they account for, beside the per-document checks
// of bookinvariants.h: the stock subject against the value of the stock,
// the receivable and payable subjects against the counterparts' balances,
// the subjects of goods lent and borrowed against the loan rows. Each moved
// from its opening by exactly as much; one text per fault (empty: none).
#include "bookinvariants.h"

namespace books {

// The movement of a subject (its balance less its opening) against a sum
// of movements, named what.
inline QStringList SubjectAgainst(QSqlDatabase& d, const QString& subject, const QString& movement, const QString& what)
{
    return Rows(d,
        QStringLiteral("select '%1 moved ' || (s.ljmoney - ifnull(s.qcmoney,0)) || ', %2 ' || m.v from subject s, (select (%3) as v) m "
                       "where s.name='%1' and round((s.ljmoney - ifnull(s.qcmoney,0))*100) <> round(m.v*100)")
            .arg(subject, what, movement));
}

inline QStringList StockValueFaults(QSqlDatabase& d)
{
    return SubjectAgainst(d, QStringLiteral("库存商品"), QStringLiteral("select total(kcmoney) - total(qckcmoney) from storegoods"),
        QStringLiteral("stock value moved"));
}

// Receivables of customers and payables of suppliers, each on its subject.
inline QStringList CounterpartFaults(QSqlDatabase& d)
{
    return SubjectAgainst(d, QStringLiteral("应收款"),
               QStringLiteral("select total(ysmoney) - total(qcysmoney) from customer where class not like '/供货商%'"),
               QStringLiteral("customer receivables moved"))
        + SubjectAgainst(d, QStringLiteral("应付款"),
            QStringLiteral("select total(yfmoney) - total(qcyfmoney) from customer where class like '/供货商%'"),
            QStringLiteral("supplier payables moved"));
}

inline QStringList LoanValueFaults(QSqlDatabase& d)
{
    return SubjectAgainst(d, QStringLiteral("借出商品"), QStringLiteral("select total(jcmoney) - total(qcjcmoney) from goodsinout"),
               QStringLiteral("goods lent moved"))
        + SubjectAgainst(d, QStringLiteral("借进商品"), QStringLiteral("select total(jjmoney) - total(qcjjmoney) from goodsinout"),
            QStringLiteral("goods borrowed moved"))
        + Rows(d, QStringLiteral("select 'loan row ' || id || ' holds ' || jcnumber || ' lent, ' || jjnumber || ' borrowed' "
                                 "from goodsinout where jcnumber < 0 or jjnumber < 0"));
}

// Every subject equals its journal, debits equal credits in each
// document, and the subjects moved as the stock, the counterparts and the
// loans did since the opening.
inline QStringList MovementFaults(QSqlDatabase& d)
{
    return SubjectFaults(d) + BalanceFaults(d) + StockValueFaults(d) + CounterpartFaults(d) + LoanValueFaults(d);
}

} // namespace books
