// Year-end closing, system rebuild and the purge of settled retail
// customers. The year-end close and the rebuild each run in one transaction,
// so that a failure leaves the account set as it was.
#include "closing.h"

#include "records/Urecord.h"
#include "exchange/exchangememory.h"
#include "posting/primitives.h"
#include "posting/loans.h"
#include "posting/salerules.h"
#include "cards/cardlinks.h"
#include "posting/stockstores.h"
#include "subjectclass.h"
#include "yearend_openitems.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <exception>
#include <iterator>

namespace {

// The documents that belong to the new year: dated after the closing day.
// They stay with their journal, and the year's openings are the balances
// less what they moved.
const QString kLater = QStringLiteral("substr(ifnull(m.rq,''),1,10)>?");
// Of them, those whose effects are in the balances (a reversed document and
// its red-letter copy moved nothing in the end).
const QString kLaterBooked = kLater + QStringLiteral(" and m.ifcheck='true' and m.ifrollback='false'");
// What the closed year leaves besides them: the open orders with what was
// delivered on them and the deposit noted, the business templates, and the
// drafts a card paid or was topped up by (the card money stays with them, to
// be audited or given back by their delete). The year's other documents go.
const QString kKept = QStringLiteral("(") + kLater
    + QStringLiteral(" or (ifnull(m.ifcheck,'')<>'true' and (m.djtype in ('进货订单','销售订单','零售订单') or m.djtype like '%模板' "
                     "or exists (select 1 from cardinout k where k.checkid=m.id))))");

// Per subject, what the journal of the later documents moved it by.
QHash<qint64, long double> SubjectsMovedLater(Session& s, const QString& day)
{
    QHash<qint64, long double> moved;
    QSqlQuery q = RunSql(s.db,
        QStringLiteral("select c.subjectid, total(c.zjmoney) - total(c.jsmoney) from subchange c join maincheck m on m.id=c.checkid where ")
            + kLater + QStringLiteral(" group by c.subjectid"),
        { day });
    while (q.next())
        moved.insert(q.value(0).toLongLong(), static_cast<long double>(q.value(1).toDouble()));
    return moved;
}

// The subjects' balances at the closing day summed per root, and the
// equity the shop keeps in subjects of its own (an owner's further
// investment, say): it stays there into the new year; 期初资本 takes only
// what assets less liabilities leave beyond it, so the books still balance.
// 利润 is not among them: it is emptied below and its balance is in 期初资本.
struct YearBalances {
    long double assets = 0, liabilities = 0, otherEquity = 0;
};

YearBalances BalancesAtDay(Session& s, const QHash<qint64, long double>& later)
{
    YearBalances b;
    QSqlQuery q = RunSql(s.db, QStringLiteral("select id, name, class, coalesce(ljmoney,0) from subject"));
    while (q.next()) {
        const long double at = static_cast<long double>(q.value(3).toDouble()) - later.value(q.value(0).toLongLong(), 0);
        const QString root = SubjectRoot(q.value(2).toString());
        const QString name = q.value(1).toString();
        if (root == QStringLiteral("资产类"))
            b.assets += at;
        else if (root == QStringLiteral("负债类"))
            b.liabilities += at;
        else if (root == QStringLiteral("所有者权益类") && name != QStringLiteral("期初资本") && name != QStringLiteral("利润"))
            b.otherEquity += at;
    }
    return b;
}

bool IsResultSubject(const QString& name, const QString& cls)
{
    const QString root = SubjectRoot(cls);
    return name == QStringLiteral("利润") || root == QStringLiteral("收入成果类") || root == QStringLiteral("费用成本类");
}

void ClearResultSubjects(Session& s)
{
    RunSql(s.db, QStringLiteral("update subject set qcmoney=0,ljmoney=0,bymoney=0 where name='利润'"));
    RunSql(s.db, QStringLiteral("update subject set qcmoney=0,ljmoney=0,bymoney=0 where ") + SubjectRootCondition(QStringLiteral("收入成果类"))
            + QStringLiteral(" or ") + SubjectRootCondition(QStringLiteral("费用成本类")));
}

// The subjects open the new year at their balance of the closing day; the
// year's result goes into 期初资本. The later documents' movements stay on
// top: in the balance and in the open month's movement.
void OpenSubjects(Session& s, const QString& day)
{
    const QHash<qint64, long double> later = SubjectsMovedLater(s, day);
    const YearBalances b = BalancesAtDay(s, later);
    const long double capital = b.assets - b.liabilities - b.otherEquity;
    QList<QVariantList> rows;
    QSqlQuery q = RunSql(s.db, QStringLiteral("select id, name, class, coalesce(ljmoney,0) from subject"));
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        const long double moved = later.value(id, 0);
        const long double balance = q.value(3).toDouble();
        long double opening = balance - moved;
        if (IsResultSubject(q.value(1).toString(), q.value(2).toString()))
            opening = 0;
        else if (q.value(1).toString() == QStringLiteral("期初资本"))
            opening = capital;
        rows.append({ static_cast<double>(opening), static_cast<double>(opening + moved), static_cast<double>(moved), id });
    }
    q.finish();
    for (const QVariantList& r : rows)
        RunSql(s.db, QStringLiteral("update subject set qcmoney=?,ljmoney=?,bymoney=? where id=?"), r);
}

// Stock opens at what it held at the closing day: what the later documents
// moved in and out of each store, as posting moved it (posting's choice of
// the store, stockstores.h), is taken off.
void OpenStock(Session& s, const QString& day)
{
    const auto moved = StockMovedByLines(s.db, kLaterBooked, { day });
    RunSql(s.db, QStringLiteral("update storegoods set qckcnumber=kcnumber,qckcmoney=kcmoney"));
    for (auto it = moved.cbegin(); it != moved.cend(); ++it)
        RunSql(s.db, QStringLiteral("update storegoods set qckcnumber=kcnumber-?, qckcmoney=kcmoney-? where goodsid=? and storeid=?"),
            { static_cast<double>(it->number), static_cast<double>(it->value), it.key().first, it.key().second });
}

// Points and the amount spent open at what they were at the closing day:
// the later documents' changes (as the points list adds them up: a buyer's
// jfchange, an introducer's jsrjfchange) and what they counted as spent
// (a sale, a return, as SaleSpending tells it to posting; a receipt, payment
// or other income of a counterpart that posting takes for a customer,
// KindOfClass) are taken off.
void OpenPointsAndSpending(Session& s, const QString& day)
{
    struct Moved {
        double points = 0, sales = 0, money = 0;
        QString cls;
    };
    QHash<qint64, Moved> moved;
    const bool cardLinks = HasCardMoveLinks(s.db);
    QSqlQuery q = RunSql(s.db,
        QStringLiteral("select m.customerid, m.jfchange, m.djtype, m.sfmoney, ")
            + (cardLinks ? QStringLiteral("(select total(k.jsmoney)-total(k.zjmoney) from cardinout k where k.checkid=m.id), ")
                         : QStringLiteral("0, "))
            + QStringLiteral("case when m.djtype in ('收款单','其它收入单') and m.sfmoney>0 then m.sfmoney "
                             "when m.djtype='付款单' and m.sfmoney>0 then -m.sfmoney else 0 end, "
                             "(select ifnull(c.class,'') from customer c where c.id=m.customerid) "
                             "from maincheck m where ") + kLaterBooked
            + QStringLiteral(" and ifnull(m.customerid,0)<>0"),
        { day });
    while (q.next()) {
        Moved& m = moved[q.value(0).toLongLong()];
        m.points += q.value(1).toDouble();
        m.sales += SaleSpending(q.value(2).toString(), q.value(3).toDouble(), q.value(4).toDouble());
        m.money += q.value(5).toDouble();
        m.cls = q.value(6).toString();
    }
    q.finish();
    QSqlQuery j = RunSql(s.db,
        QStringLiteral("select m.jsrid, m.jsrjfchange from maincheck m where ") + kLaterBooked + QStringLiteral(" and ifnull(m.jsrid,0)<>0"), { day });
    while (j.next())
        moved[j.value(0).toLongLong()].points += j.value(1).toDouble();
    j.finish();
    for (auto it = moved.cbegin(); it != moved.cend(); ++it) {
        // A counterpart's receipts, payments and other income count as spent
        // only when posting took it for a customer.
        const bool customer = KindOfClass(it->cls) == CounterpartKind::Customer;
        const double spent = it->sales + (customer ? it->money : 0);
        if (it->points != 0 || spent != 0)
            RunSql(s.db, QStringLiteral("update customer set qcjf=jf-?, qcxfmoney=xfmoney-? where id=?"), { it->points, spent, it.key() });
    }
}

// Counterparts open at what they owed and were owed at the closing day: a
// later document moved its counterpart's balance by its increase less its
// decrease (the receivable of a customer, the payable of a supplier, as
// posting tells them apart: KindOfClass).
void OpenCounterparts(Session& s, const QString& day)
{
    RunSql(s.db, QStringLiteral("update customer set qcyfmoney=yfmoney,qcysmoney=ysmoney,qcxfmoney=xfmoney,qcjf=jf"));
    OpenPointsAndSpending(s, day);
    QSqlQuery q = RunSql(s.db,
        QStringLiteral("select m.customerid, total(m.increase) - total(m.decrease), (select ifnull(c.class,'') from customer c where c.id=m.customerid) "
                       "from maincheck m where ") + kLaterBooked
            + QStringLiteral(" and ifnull(m.customerid,0)<>0 group by m.customerid"),
        { day });
    QList<QPair<CounterpartKind, QVariantList>> moves;
    while (q.next())
        moves.append({ KindOfClass(q.value(2).toString()), { q.value(1).toDouble(), q.value(0).toLongLong() } });
    q.finish();
    for (const auto& m : moves) {
        if (m.first == CounterpartKind::Supplier)
            RunSql(s.db, QStringLiteral("update customer set qcyfmoney=yfmoney-? where id=?"), m.second);
        else if (m.first == CounterpartKind::Customer)
            RunSql(s.db, QStringLiteral("update customer set qcysmoney=ysmoney-? where id=?"), m.second);
    }
}

// The kinds as a list of SQL texts.
QString SqlList(const QStringList& kinds)
{
    QStringList quoted;
    for (const QString& k : kinds)
        quoted << QLatin1Char('\'') + k + QLatin1Char('\'');
    return quoted.join(QLatin1Char(','));
}

// Goods lent and borrowed open at what was out at the closing day: the
// later documents of the loan kinds moved them by their lines' increase
// (zjnumber, zjmoney) less their settlement (jsnumber, jsmoney).
void OpenLoans(Session& s, const QString& day)
{
    RunSql(s.db, QStringLiteral("update goodsinout set qcjjnumber=jjnumber,qcjjmoney=jjmoney,qcjcnumber=jcnumber,qcjcmoney=jcmoney"));
    const QString lent = SqlList(LendingKinds());
    const QString all = SqlList(LendingKinds() + BorrowingKinds());
    QSqlQuery q = RunSql(s.db,
        QStringLiteral("select m.customerid, d.goodsid, m.djtype in (") + lent + QStringLiteral("), total(d.zjnumber) - total(d.jsnumber), "
                       "total(d.zjmoney) - total(d.jsmoney) from detailcheck d join maincheck m on m.id=d.checkid where ")
            + kLaterBooked + QStringLiteral(" and m.djtype in (") + all + QStringLiteral(") group by 1, 2, 3"),
        { day });
    QList<QVariantList> moves;
    while (q.next())
        moves.append({ q.value(3).toDouble(), q.value(4).toDouble(), q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toBool() });
    q.finish();
    for (QVariantList m : moves) {
        const bool lent = m.takeLast().toBool();
        RunSql(s.db, lent ? QStringLiteral("update goodsinout set qcjcnumber=jcnumber-?, qcjcmoney=jcmoney-? where customerid=? and goodsid=?")
                          : QStringLiteral("update goodsinout set qcjjnumber=jjnumber-?, qcjjmoney=jjmoney-? where customerid=? and goodsid=?"),
            m);
    }
}

// Cards open at their money of the closing day; their later moves stay: a
// move of a document the year end keeps, one of a window whose document is
// not saved yet (its save or its giving back still comes), or one of no
// document made after the day.
void OpenCards(Session& s, const QString& day)
{
    const QString later = QStringLiteral("(exists (select 1 from maincheck m where m.id=c.checkid and ") + kKept
        + QStringLiteral(") or ifnull(c.checkid,0)<0 "
                         "or (ifnull(c.checkid,0)=0 and substr(ifnull(c.rq,''),1,10)>?))");
    RunSql(s.db, QStringLiteral("update card set qcmoney=ljmoney-(select total(c.zjmoney)-total(c.jsmoney) from cardinout c "
                                "where c.cardid=card.id and ") + later + QStringLiteral(")"),
        { day, day });
    RunSql(s.db, QStringLiteral("delete from cardinout where id not in (select c.id from cardinout c where ") + later + QStringLiteral(")"),
        { day, day });
}

// The open month's start, empty when no month is open.
QString OpenMonthStart(Session& s)
{
    QSqlQuery q = RunSql(s.db, QStringLiteral("select qsdate from monthtable where yf='本月' order by id desc limit 1"));
    return q.next() ? q.value(0).toString().left(10) : QString();
}

} // namespace

QString njc(Session& s, const QStringList&)
{
    // The year closes at the business date: what is dated after it is the
    // new year's, audited ahead or typed ahead. Without a date nothing is.
    const QDate closing = QDate::fromString(s.SessionDate, QStringLiteral("yyyy-MM-dd"));
    const QString day = closing.isValid() ? closing.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("9999-12-31");
    return InClosingTransaction(s, [&]() -> QString {
        // The closed months lie before the open one: a closing day before
        // its start would take back what they closed.
        if (const QString start = OpenMonthStart(s); !start.isEmpty() && start > day)
            return QStringLiteral("当前日期小于本月起始日期，不能进行年结存。");
        // The chain's documents are never closed away unsent or unbooked,
        // and those closed are kept as such for the exchange.
        if (const QString refusal = YearEndRefusal(s.db, day); !refusal.isEmpty())
            return refusal;
        KeepClosedDocuments(s.db, day);
        OpenSubjects(s, day);
        OpenStock(s, day);
        OpenCounterparts(s, day);
        OpenLoans(s, day);
        OpenCards(s, day);
        for (const char* table : { "monthtable", "submonth", "news", "noteinout" })
            EmptyTable(s, QLatin1String(table));
        RunSql(s.db, QStringLiteral("delete from subchange where checkid not in (select m.id from maincheck m where ") + kLater + QStringLiteral(")"), { day });
        // The open sales and purchases stay too, with what settled part of
        // them: the open items of their counterparts' balances.
        CarryOpenBusiness(s, day);
        const QString stays = kKept + QStringLiteral(" or ") + OpenBusinessCondition(day);
        RunSql(s.db, QStringLiteral("delete from detailcheck where checkid not in (select m.id from maincheck m where ") + stays + QStringLiteral(")"), { day });
        RunSql(s.db, QStringLiteral("delete from maincheck where id not in (select m.id from maincheck m where ") + stays + QStringLiteral(")"), { day });
        RunSql(s.db, QStringLiteral("delete from timebook where substr(ifnull(rq,''),1,10)<=?"), { day });
        ReturnToOpeningStage(s);
        // The new year's first month starts the day after the closing day,
        // as after a month close: the kept documents of its days can be
        // reversed and its drafts audited.
        if (closing.isValid())
            RunSql(s.db, QStringLiteral("insert into monthtable (id, yf, qsdate) values (?,'本月',?)"),
                { NextId(s.db, QStringLiteral("monthtable")), closing.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) });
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
