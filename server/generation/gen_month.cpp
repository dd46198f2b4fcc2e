// Month-end closing and its undoing. The open month is the monthtable row
// named "本月"; closing it keeps each subject's movement of the month in
// submonth and starts the next month on the day after the business date.
#include "closing.h"

#include "records/Urecord.h"
#include "subjectclass.h"

#include <QDate>
#include <QHash>
#include <exception>

namespace {

const QString OpenMonth = QStringLiteral("本月");
const QString ProfitSubject = QStringLiteral("利润");

// What the journal of the documents dated after the closing day moved, per
// subject: those documents belong to the month that opens next, whenever
// they were audited (after an undone closing, or typed ahead of the day).
QHash<qint64, long double> MovedAfter(Session& s, const QString& lastDay)
{
    QHash<qint64, long double> moved;
    QSqlQuery q = RunSql(s.db,
        QStringLiteral("select c.subjectid, coalesce(c.zjmoney,0), coalesce(c.jsmoney,0) from subchange c "
                       "join maincheck m on m.id=c.checkid where substr(m.rq,1,10)>?"),
        { lastDay });
    while (q.next())
        moved[q.value(0).toLongLong()] += static_cast<long double>(q.value(1).toDouble()) - q.value(2).toDouble();
    return moved;
}

// The id of the open month appended last; 0 when there is none.
qint64 OpenMonthId(Session& s)
{
    QSqlQuery q = RunSql(s.db, QStringLiteral("select id from monthtable where yf=? order by id desc limit 1"), { OpenMonth });
    return q.next() ? q.value(0).toLongLong() : 0;
}

} // namespace

QString InClosingTransaction(Session& s, const std::function<QString()>& body)
{
    try {
        WriteTransaction tx(s.db);
        const QString reply = body();
        if (reply == QLatin1String("false"))
            return reply; // rolled back as the transaction ends
        tx.Commit();
        return reply;
    } catch (const std::exception&) {
        return QStringLiteral("false");
    }
}

void ReturnToOpeningStage(Session& s)
{
    RunSql(s.db, QStringLiteral("delete from systemset where mkey='期初建帐' and name='是否为期初建帐阶段'"));
}

void EmptyTable(Session& s, const QString& table)
{
    RunSql(s.db, QStringLiteral("delete from ") + table);
}

QString yjc(Session& s, const QStringList& args)
{
    const QString name = Arg(args, 0);
    const QDate closing = QDate::fromString(s.SessionDate, QStringLiteral("yyyy-MM-dd"));
    if (!closing.isValid())
        return QStringLiteral("false");
    return InClosingTransaction(s, [&]() -> QString {
        // The sums are read inside the transaction: an audit of another
        // session lands wholly before or wholly after the close.
        const qint64 month = OpenMonthId(s);
        if (month == 0)
            return QStringLiteral("false");
        // Checked here, in the closing's own transaction, and not only in
        // the window: two owners closing at once see each other's close.
        if (name.isEmpty())
            return QStringLiteral("请输入本月名称。");
        QSqlQuery start = RunSql(s.db, QStringLiteral("select qsdate from monthtable where id=?"), { month });
        const QString startDay = start.next() ? start.value(0).toString().left(10) : QString();
        start.finish();
        if (startDay > closing.toString(QStringLiteral("yyyy-MM-dd")))
            return QStringLiteral("当前日期小于本月起始日期，不能进行月结存。");
        QSqlQuery taken = RunSql(s.db, QStringLiteral("select 1 from monthtable where yf=? limit 1"), { name });
        const bool nameTaken = taken.next();
        taken.finish();
        if (nameTaken)
            return QStringLiteral("不能使用和以前相同的月份名称进行结存。");
        RunSql(s.db, QStringLiteral("update monthtable set zzdate=?, yf=? where id=?"), { s.SessionDate, name, month });

        // The month keeps what its own days moved; the movements of later
        // documents stay open for the next month.
        const QHash<qint64, long double> later = MovedAfter(s, closing.toString(QStringLiteral("yyyy-MM-dd")));
        struct Move {
            qint64 subject;
            bool profit;
            long double month;
            long double later;
        };
        QList<Move> moves;
        long double result = 0;
        QSqlQuery q = RunSql(s.db, QStringLiteral("select id, name, coalesce(bymoney,0), class from subject order by id"));
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            const long double after = later.value(id, 0);
            const long double own = static_cast<long double>(q.value(2).toDouble()) - after;
            const QString cls = q.value(3).toString();
            const QString root = SubjectRoot(cls);
            if (root == QStringLiteral("收入成果类"))
                result += own;
            else if (root == QStringLiteral("费用成本类"))
                result -= own;
            moves.append({ id, q.value(1).toString() == ProfitSubject, own, after });
        }
        q.finish();
        for (const Move& m : moves)
            RunSql(s.db, QStringLiteral("insert into submonth (id, monthid, subjectid, bymoney) values (?,?,?,?)"),
                { NextId(s.db, QStringLiteral("submonth")), month, m.subject,
                  static_cast<double>(m.profit ? result : m.month) });

        RunSql(s.db, QStringLiteral("insert into monthtable (id, yf, qsdate) values (?,?,?)"),
            { NextId(s.db, QStringLiteral("monthtable")), OpenMonth, closing.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) });
        RunSql(s.db, QStringLiteral("update subject set bymoney=0"));
        for (const Move& m : moves)
            if (m.later != 0)
                RunSql(s.db, QStringLiteral("update subject set bymoney=? where id=?"), { static_cast<double>(m.later), m.subject });
        return QStringLiteral("月结存已完成,从现在开始进入下一个月。");
    });
}

QString fyj(Session& s, const QStringList&)
{
    return InClosingTransaction(s, [&]() -> QString {
        QSqlQuery count = RunSql(s.db, QStringLiteral("select count(*) from monthtable"));
        const qint64 rows = count.next() ? count.value(0).toLongLong() : 0;
        count.finish();
        if (rows == 0)
            return QStringLiteral("现在是期初建帐阶段，不允许反月结。");
        if (rows == 1) {
            // Nothing closed yet: the first month goes and the set is back
            // in its opening stage, both in this one transaction.
            ReturnToOpeningStage(s);
            EmptyTable(s, QStringLiteral("monthtable"));
            return QStringLiteral("反月结完成，现在系统进入期初建帐阶段。");
        }
        const qint64 open = OpenMonthId(s);
        if (open == 0)
            return QStringLiteral("false");
        RunSql(s.db, QStringLiteral("delete from monthtable where id=?"), { open });
        QSqlQuery last = RunSql(s.db, QStringLiteral("select id from monthtable order by id desc limit 1"));
        if (!last.next())
            return QStringLiteral("false");
        const qint64 month = last.value(0).toLongLong();
        last.finish();
        // The reopened month's closing date goes back to what an open month
        // has: none.
        RunSql(s.db, QStringLiteral("update monthtable set zzdate=null, yf=? where id=?"), { OpenMonth, month });
        RunSql(s.db, QStringLiteral("update subject set bymoney=coalesce(bymoney,0)+"
                                    "(select sum(m.bymoney) from submonth m where m.monthid=? and m.subjectid=subject.id) "
                                    "where id in (select subjectid from submonth where monthid=?)"),
            { month, month });
        RunSql(s.db, QStringLiteral("delete from submonth where monthid=?"), { month });
        return QStringLiteral("反月结已完成。");
    });
}
