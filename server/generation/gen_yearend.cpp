// Year-end closing, system rebuild and the purge of settled retail
// customers. The year-end close and the rebuild each run in one transaction,
// so that a failure leaves the account set as it was.
#include "closing.h"

#include "core/Urecord.h"
#include "subjectclass.h"

#include <QSet>
#include <exception>
#include <iterator>

namespace {

double SumOfBalances(Session& s, const QString& root)
{
    QSqlQuery q = RunSql(s.db, QStringLiteral("select coalesce(sum(ljmoney),0) from subject where ") + SubjectRootCondition(root));
    return q.next() ? q.value(0).toDouble() : 0.0;
}

// The equity the shop keeps in subjects of its own (an owner's further
// investment, say) stays there into the new year; 期初资本 takes only what
// assets less liabilities leave beyond them, so the books still balance.
// 利润 is not among them: it is emptied below and its balance is in 期初资本.
double OtherEquity(Session& s)
{
    QSqlQuery q = RunSql(s.db, QStringLiteral("select coalesce(sum(ljmoney),0) from subject where ")
            + SubjectRootCondition(QStringLiteral("所有者权益类")) + QStringLiteral(" and name<>'期初资本' and name<>'利润'"));
    return q.next() ? q.value(0).toDouble() : 0.0;
}

void ClearResultSubjects(Session& s)
{
    RunSql(s.db, QStringLiteral("update subject set qcmoney=0,ljmoney=0,bymoney=0 where name='利润'"));
    RunSql(s.db, QStringLiteral("update subject set qcmoney=0,ljmoney=0,bymoney=0 where ") + SubjectRootCondition(QStringLiteral("收入成果类"))
            + QStringLiteral(" or ") + SubjectRootCondition(QStringLiteral("费用成本类")));
}

} // namespace

QString njc(Session& s, const QStringList&)
{
    return InClosingTransaction(s, [&]() -> QString {
        const double capital = SumOfBalances(s, QStringLiteral("资产类")) - SumOfBalances(s, QStringLiteral("负债类")) - OtherEquity(s);
        RunSql(s.db, QStringLiteral("update subject set bymoney=0,qcmoney=ljmoney"));
        ClearResultSubjects(s);
        RunSql(s.db, QStringLiteral("update subject set bymoney=0,qcmoney=?,ljmoney=? where name='期初资本'"), { capital, capital });
        RunSql(s.db, QStringLiteral("update storegoods set qckcnumber=kcnumber,qckcmoney=kcmoney"));
        RunSql(s.db, QStringLiteral("update customer set qcyfmoney=yfmoney,qcysmoney=ysmoney,qcxfmoney=xfmoney,qcjf=jf"));
        RunSql(s.db, QStringLiteral("update goodsinout set qcjjnumber=jjnumber,qcjjmoney=jjmoney,qcjcnumber=jcnumber,qcjcmoney=jcmoney"));
        RunSql(s.db, QStringLiteral("update card set qcmoney=ljmoney"));
        for (const char* table : { "monthtable", "submonth", "subchange", "detailcheck", "maincheck", "timebook", "noteinout", "news", "cardinout" })
            EmptyTable(s, QLatin1String(table));
        ReturnToOpeningStage(s);
        return QStringLiteral("年结存完成，现在系统进入期初建帐阶段。");
    });
}

QString xtcj(Session& s, const QStringList& args)
{
    const bool clearOpening = Arg(args, 0) == QLatin1String("true");
    return InClosingTransaction(s, [&]() -> QString {
        for (const char* table : { "monthtable", "submonth", "subchange", "detailcheck", "maincheck", "timebook", "news" })
            EmptyTable(s, QLatin1String(table));
        ReturnToOpeningStage(s);
        RunSql(s.db, QStringLiteral("update storegoods set kcnumber=qckcnumber,kcmoney=qckcmoney"));
        RunSql(s.db, QStringLiteral("update subject set ljmoney=qcmoney,bymoney=0"));
        ClearResultSubjects(s);
        RunSql(s.db, QStringLiteral("update customer set ysmoney=qcysmoney,yfmoney=qcyfmoney,xfmoney=qcxfmoney,jf=qcjf"));
        RunSql(s.db, QStringLiteral("update goodsinout set jjnumber=qcjjnumber,jjmoney=qcjjmoney,jcnumber=qcjcnumber,jcmoney=qcjcmoney"));
        if (clearOpening) {
            RunSql(s.db, QStringLiteral("update storegoods set kcnumber=0,kcmoney=0,qckcnumber=0,qckcmoney=0"));
            RunSql(s.db, QStringLiteral("update subject set ljmoney=0,qcmoney=0"));
            RunSql(s.db, QStringLiteral("update customer set ysmoney=0,qcysmoney=0,yfmoney=0,qcyfmoney=0,xfmoney=0,qcxfmoney=0,jf=0,qcjf=0"));
            RunSql(s.db, QStringLiteral("update goodsinout set jjnumber=0,jjmoney=0,qcjjnumber=0,qcjjmoney=0,"
                                        "jcnumber=0,qcjcnumber=0,jcmoney=0,qcjcmoney=0"));
        }
        return QStringLiteral("系统重建完成，系统现在进入期初建帐阶段。");
    });
}

namespace {

// Why a settled retail customer is still needed: the shop's business with
// them that deleting the record would cut loose. Checked in this order; the
// first that holds is the reason counted.
struct KeptReason {
    const char* text;
    const char* sql; // one row when the customer ? is kept for this reason
};
const KeptReason kKeptReasons[] = {
    { "有借进借出商品",
      "select 1 from goodsinout where customerid=? group by customerid "
      "having coalesce(sum(jjnumber),0)<>0 or coalesce(sum(jcnumber),0)<>0 "
      "or coalesce(sum(jjmoney),0)<>0 or coalesce(sum(jcmoney),0)<>0" },
    { "持有储值卡", "select 1 from card where customerid=? limit 1" },
    { "有积分", "select 1 from customer where id=? and coalesce(jf,0)<>0" },
    { "有单据或草稿", "select 1 from maincheck where customerid=? limit 1" },
};

const int kNamedByDocuments = 3;

// The customers that documents name as the introducer, read once: that
// column has no index of its own.
QSet<qint64> Introducers(Session& s)
{
    QSet<qint64> ids;
    QSqlQuery q = RunSql(s.db, QStringLiteral("select distinct jsrid from maincheck where coalesce(jsrid,0)<>0"));
    while (q.next())
        ids.insert(q.value(0).toLongLong());
    return ids;
}

// The index into kKeptReasons of why the customer stays, or -1 when nothing
// holds it.
int KeptFor(Session& s, qint64 id, const QSet<qint64>& introducers)
{
    if (introducers.contains(id))
        return kNamedByDocuments;
    for (int i = 0; i < int(std::size(kKeptReasons)); ++i) {
        QSqlQuery q = RunSql(s.db, QString::fromUtf8(kKeptReasons[i].sql), { id });
        if (q.next())
            return i;
    }
    return -1;
}

} // namespace

QString khclear(Session& s, const QStringList&)
{
    // Retail customers are those of the class "/零售客户" and its sub-classes.
    const QString where = QStringLiteral("substr(class,1,5)='/零售客户' and coalesce(ysmoney,0)=0 and coalesce(yfmoney,0)=0");
    QList<qint64> settled;
    {
        QSqlQuery q;
        try {
            q = RunSql(s.db, QStringLiteral("select id from customer where ") + where + QStringLiteral(" order by id"));
        } catch (const RecordError& e) {
            throw MethodError(e.text());
        }
        while (q.next())
            settled.append(q.value(0).toLongLong());
    }
    // One transaction per customer: those deleted before a failure stay
    // deleted. A customer whose balance changed since the list was read, or
    // who is still needed (lent goods, a card, points, documents), is passed
    // over and counted.
    const QSet<qint64> introducers = Introducers(s);
    int deleted = 0;
    QList<int> kept(int(std::size(kKeptReasons)), 0);
    for (const qint64 id : settled) {
        int reason = -1;
        bool gone = false;
        const QString reply = InClosingTransaction(s, [&]() -> QString {
            QSqlQuery still = RunSql(s.db, QStringLiteral("select 1 from customer where id=? and ") + where, { id });
            if (!still.next())
                return QStringLiteral("true");
            still.finish();
            reason = KeptFor(s, id, introducers);
            if (reason >= 0)
                return QStringLiteral("true");
            for (const char* table : { "customerbl", "customerbz", "customergoods" })
                RunSql(s.db, QStringLiteral("delete from %1 where customerid=?").arg(QLatin1String(table)), { id });
            RunSql(s.db, QStringLiteral("delete from customer where id=?"), { id });
            gone = true;
            return QStringLiteral("true");
        });
        if (reply != QLatin1String("true"))
            return QStringLiteral("false");
        if (reason >= 0)
            ++kept[reason];
        else if (gone)
            ++deleted;
    }
    QStringList reasons;
    int keptAll = 0;
    for (int i = 0; i < kept.size(); ++i) {
        if (kept[i] == 0)
            continue;
        keptAll += kept[i];
        reasons << QStringLiteral("%1%2个").arg(QString::fromUtf8(kKeptReasons[i].text)).arg(kept[i]);
    }
    if (keptAll == 0)
        return QStringLiteral("true");
    return QStringLiteral("零售客户清理完成：清除了%1个零售客户；保留了%2个仍有往来的零售客户（%3）。")
        .arg(deleted)
        .arg(keptAll)
        .arg(reasons.join(QStringLiteral("，")));
}
