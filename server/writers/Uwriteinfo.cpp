// Small services of a client session: the SMS log and single configuration
// rows (writeinfo), stored-value card movements (cardinout), clock-in by card
// (zyqd), copying a month's pay (copygz) and clearing floating-point residues
// (errorcl).
#include "records/Urecord.h"
#include "writers/Uwriters.h"
#include "cards/cardchecks.h"
#include "cards/cardlinks.h"
#include "cards/cardmarks.h"
#include "cardtext.h"
#include "writers/cardtopup.h"
#include "records/datecheck.h"
#include "encodings.h"
#include "session/methods.h"
#include "numtext.h"
#include "documents/payrows.h"
#include "users/rights.h"
#include "users/settingrights.h"
#include "sqltext.h"
#include "textfuncs.h"
#include "records/branchstorechange.h"
#include "records/exchangemarks.h"
#include "records/wholetransaction.h"

#include <QHostAddress>
#include <QSqlRecord>
#include <QTime>
#include <cmath>
#include <optional>

namespace {

const QString False = QStringLiteral("false");
const QString True = QStringLiteral("true");

QStringList Pipe(const QString& text)
{
    return SplitString(text, QStringLiteral("|"));
}

// The user and the address of the client a message went out from.
QString SmsSender(const Session& s)
{
    if (s.PeerAddress.isEmpty())
        return s.SessionUser;
    // An IPv4 client on a dual-stack listener is named by its IPv4 address.
    bool v4 = false;
    const quint32 address = QHostAddress(s.PeerAddress).toIPv4Address(&v4);
    return s.SessionUser + QLatin1Char('@') + (v4 ? QHostAddress(address).toString() : s.PeerAddress);
}

// Whether the session claimed a timed SMS run: its client logs what that
// run sends, whatever its user's rights.
bool ClaimedTimedSms(Session& s)
{
    QSqlQuery q = RunSql(s.db, QStringLiteral("select 1 from systemset where mkey='定时短信' and substr(f_value, 12)=? limit 1"),
                         { SmsSender(s) });
    return q.next();
}

QString LogSms(Session& s, const QString& data1)
{
    const QStringList items = Pipe(data1);
    // The log is the SMS right's; a timed run's own sends are its claimant's.
    const QString smsRight = QStringLiteral("短信管理权限");
    if (!HasRight(s, smsRight) && !(PipeText::At(items, 1) == QStringLiteral("自动发送") && ClaimedTimedSms(s)))
        return QStringLiteral("对不起，您没有此项操作的权限（%1）。").arg(smsRight);
    // Phone number, way and content are always there; a text without them
    // is no message and is not logged.
    if (items.size() < 3)
        return False;
    const bool dated = items.size() == 5;
    if (dated && !IsAcceptableDate(QStringLiteral("rq"), items[3]))
        return False;
    // A received message whose time could not be read comes without a
    // date: it is logged on the session's date, its time text as it came.
    const bool undated = dated && items[3].trimmed().isEmpty();
    try {
        WriteTransaction tx(s.db);
        const qint64 id = NextId(s.db, QStringLiteral("noteinout"));
        RecordRow row(s.db, QStringLiteral("noteinout"));
        row.Set(QStringLiteral("id"), id);
        const QString now = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
        row.Set(QStringLiteral("rq"), dated && !undated ? items[3] : s.SessionDate);
        row.Set(QStringLiteral("sj"), dated && !(undated && items[4].trimmed().isEmpty()) ? items[4] : now);
        row.Set(QStringLiteral("sjnumber"), PipeText::At(items, 0));
        row.Set(QStringLiteral("way"), PipeText::At(items, 1));
        row.Set(QStringLiteral("content"), PipeText::At(items, 2));
        // What a client sent by itself names the client.
        row.Set(QStringLiteral("runner"), PipeText::At(items, 1) == QStringLiteral("自动发送") ? SmsSender(s) : s.SessionUser);
        if (items.size() == 4 && !items[3].isEmpty())
            row.Set(QStringLiteral("customerid"), KeyValue(items[3]));
        row.Insert();
        tx.Commit();
        return True;
    } catch (const std::exception&) {
        return False;
    }
}

QString SaveSetting(Session& s, const QString& data1)
{
    const QStringList items = Pipe(data1);
    if (items.size() < 3)
        return False; // no value: nothing is written
    const QString mkey = PipeText::At(items, 0);
    const QString name = PipeText::At(items, 1);
    // The value is everything after the name, so a "|" inside a setting's
    // text (an SMS text, say) is kept instead of cutting the text short.
    const QString value = items.mid(2).join(QLatin1Char('|'));
    try {
        if (const QString refusal = SettingRights::Refusal(s, mkey); !refusal.isEmpty())
            return refusal;
        if (const QString refusal = BranchStoreChangeRefusal(s.db, mkey, name, value); !refusal.isEmpty())
            return refusal;
        const bool branchStore = mkey.compare(exchangemarks::kBranchExport, Qt::CaseInsensitive) == 0
            && name.compare(exchangemarks::kBranchStore, Qt::CaseInsensitive) == 0;
        WriteTransaction tx(s.db);
        const qint64 previous = branchStore ? SiteBeforeStoreChange(s.db) : -1;
        QSqlQuery q = RunSql(s.db,
                             QStringLiteral("select id from systemset where lower(mkey)=lower(?) and lower(name)=lower(?) order by id limit 1"),
                             { mkey, name });
        if (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            q.finish();
            RunSql(s.db, QStringLiteral("update systemset set f_value=? where id=?"), { value, id });
        } else {
            q.finish();
            const qint64 id = NewSystemsetId(s.db);
            RunSql(s.db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"), { id, mkey, name, value });
        }
        // The goods it entered before it named this store take its ids now.
        if (branchStore)
            MoveOwnGoodsToSite(s.db, previous);
        tx.Commit();
        return True;
    } catch (const std::exception&) {
        return False;
    }
}

// A timed SMS run (birthday, review, affair, call-back) goes out once per
// account set and day, however many clients watch the clock: the first
// client to claim the kind for the day sends it, every later claim of that
// day (or of an earlier one) is refused. The row keeps who sent it.
QString ClaimTimedSms(Session& s, const QString& data1)
{
    const QStringList items = Pipe(data1);
    const QString kind = PipeText::At(items, 0).trimmed();
    const QString day = PipeText::At(items, 1).trimmed();
    if (kind.isEmpty() || !IsAcceptableDate(QStringLiteral("rq"), day) || day.size() != 10)
        return False;
    const QString group = QStringLiteral("定时短信");
    try {
        WriteTransaction tx(s.db);
        QSqlQuery q = RunSql(s.db, QStringLiteral("select id, f_value from systemset where mkey=? and name=? order by id limit 1"), { group, kind });
        const QString value = day + QLatin1Char('|') + SmsSender(s);
        if (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            const QString last = q.value(1).toString().left(10);
            q.finish();
            if (last >= day)
                return False;
            RunSql(s.db, QStringLiteral("update systemset set f_value=? where id=?"), { value, id });
        } else {
            q.finish();
            RunSql(s.db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
                   { NewSystemsetId(s.db), group, kind, value });
        }
        tx.Commit();
        return True;
    } catch (const std::exception&) {
        return False;
    }
}

} // namespace

QString writeinfo(Session& s, const QStringList& args)
{
    const QString wname = Arg(args, 0);
    if (wname == QStringLiteral("短信收发记录录入"))
        return LogSms(s, Arg(args, 2));
    if (wname == QStringLiteral("系统配置信息录入"))
        return SaveSetting(s, Arg(args, 2));
    if (wname == QStringLiteral("定时短信发送"))
        return ClaimTimedSms(s, Arg(args, 2));
    return True;
}

QString cardinout(Session& s, const QStringList& args)
{
    QStringList items = Pipe(Arg(args, 0));
    // A move a document window makes comes under the window's mark; the save
    // of its document claims it.
    qint64 mark = 0;
    const bool marked = CardText::TakeMark(items, &mark);
    // A top-up outside a document may name the account the money went to.
    QString accountName = QStringLiteral("现金");
    if (!items.isEmpty() && items.first().startsWith(CardTopUp::AccountItem)) {
        accountName = items.first().mid(CardTopUp::AccountItem.size());
        items.removeFirst();
    }
    const QString op = PipeText::At(items, 0);
    const bool topUp = op == QStringLiteral("充值");
    if (!topUp && op != QStringLiteral("消费"))
        return QString();
    try {
        if (!marked)
            throw RecordError(QStringLiteral("储值卡的单据标记不对"));
        if (const QString refusal = CardChecks::Refusal(s, topUp, PipeText::At(items, 2)); !refusal.isEmpty())
            return refusal;
        // Whole: the top-up's document is audited by posting inside it.
        WholeTransaction tx(s.db);
        if (mark != 0) {
            AddCardMoveLinks(s.db);
            UseCardMark(s, mark); // what no save claims goes back as the session ends
        }
        QSqlQuery q = RunSql(s.db, QStringLiteral("select id, ljmoney from card where number=? order by id limit 1"), { PipeText::At(items, 1) });
        if (!q.next())
            return QStringLiteral("此储值卡不存在，请先在储值卡信息里添加此卡的信息。");
        const qint64 cardId = q.value(0).toLongLong();
        const double balance = q.value(1).toDouble();
        q.finish();
        bool ok = false;
        const double amount = PipeText::At(items, 2).trimmed().toDouble(&ok);
        if (!ok)
            throw RecordError(QStringLiteral("金额不是数值"));
        CheckFigure(amount);
        // The balance is read and changed inside one write transaction, so two
        // counters paying from one card at once cannot take it below zero.
        if (!topUp && balance + 1e-9 < amount)
            return QStringLiteral("此储值卡的余额不足，不能进行此次消费。");
        // Rounded past any cent so 150 - 149.99 stores 0.01, not a residue.
        const double after = std::round((topUp ? balance + amount : balance - amount) * 1e8) / 1e8;
        RunSql(s.db, QStringLiteral("update card set ljmoney=? where id=?"), { after, cardId });
        const qint64 id = NextId(s.db, QStringLiteral("cardinout"));
        RecordRow row(s.db, QStringLiteral("cardinout"));
        row.Set(QStringLiteral("id"), id);
        row.Set(QStringLiteral("cardid"), cardId);
        row.Set(QStringLiteral("rq"), s.SessionDate);
        row.Set(QStringLiteral("runner"), s.SessionUser);
        row.Set(topUp ? QStringLiteral("zjmoney") : QStringLiteral("jsmoney"), amount);
        // The note is the last item: a "|" typed in it stays part of it.
        row.Set(QStringLiteral("description"), items.mid(3).join(QLatin1Char('|')));
        if (mark != 0)
            row.Set(QStringLiteral("checkid"), mark);
        if (topUp && mark == 0) {
            // No document takes this money in: it is booked here, with the
            // card's move, and the move names the document that books it.
            const qint64 account = CardTopUp::ReceivingAccount(s.db, accountName);
            if (account == 0)
                return QStringLiteral("收款帐户【") + accountName + QStringLiteral("】不存在，请选择现金或银行存款帐户。");
            QString refusal;
            const qint64 doc = CardTopUp::Book(s, account, amount, PipeText::At(items, 1), &refusal);
            if (doc == 0)
                return refusal; // the card's move goes back with the document
            row.Set(QStringLiteral("checkid"), doc);
        }
        row.Insert();
        tx.Commit();
        return True;
    } catch (const FigureRangeError& e) {
        return e.text(); // an amount, or the balance it makes, beyond what the books hold
    } catch (const CardMarkRefusal& e) {
        return e.text(); // the window's moves went back with its session
    } catch (const std::exception&) {
        return topUp ? QStringLiteral("储值卡充值失败。") : QStringLiteral("储值卡消费失败。");
    }
}

QString zyqd(Session& s, const QStringList& args)
{
    const QStringList items = Pipe(Arg(args, 0));
    const QString date = PipeText::At(items, 0);
    const QString time = PipeText::At(items, 1);
    const QString card = PipeText::At(items, 2);
    const QString shift = PipeText::At(items, 3);
    if (!IsAcceptableDate(QStringLiteral("rq"), date))
        return False;
    // The look-ups run in the same transaction as the write, so one card
    // swiped twice at once clocks in once.
    std::optional<WriteTransaction> tx;
    qint64 employeeId = 0;
    QString name;
    try {
        tx.emplace(s.db);
        QSqlQuery e = RunSql(s.db, QStringLiteral("select id, name from employee where qdkh=? order by id limit 1"), { card });
        if (!e.next())
            return QStringLiteral("签到卡号不正确，请重新输入。");
        employeeId = e.value(0).toLongLong();
        name = e.value(1).toString();
        e.finish();
        QSqlQuery t = RunSql(s.db, QStringLiteral("select id from timebook where rq=? and employeeid=? and bsmc=?"), { date, employeeId, shift });
        if (t.next())
            return name + shift + QStringLiteral("已刷卡。");
    } catch (const RecordError& err) {
        throw MethodError(err.text());
    }
    try {
        const qint64 id = NextId(s.db, QStringLiteral("timebook"));
        RunSql(s.db, QStringLiteral("insert into timebook (id, rq, employeeid, qdtime, bsmc) values (?, ?, ?, ?, ?)"),
               { id, date, employeeId, time, shift });
        tx->Commit();
    } catch (const std::exception&) {
        return False;
    }
    return name + shift + QStringLiteral("【") + date + QLatin1Char(' ') + time + QStringLiteral("】");
}

QString copygz(Session& s, const QStringList& args)
{
    const QStringList items = Pipe(Arg(args, 0));
    // "03" and "3" are one month: compared as numbers, stored without the
    // leading zero.
    const QString fromYear = PayRows::NumberText(PipeText::At(items, 0));
    const QString fromMonth = PayRows::NumberText(PipeText::At(items, 1));
    const QString toYear = PayRows::NumberText(PipeText::At(items, 2));
    const QString toMonth = PayRows::NumberText(PipeText::At(items, 3));
    // Copying a month onto itself would delete the rows it copies.
    if (fromYear == toYear && fromMonth == toMonth)
        return False;
    try {
        WriteTransaction tx(s.db);
        // A user kept to some departments copies and replaces only their
        // rows; the other departments' months stay as they are.
        const QStringList departments = PayRows::Departments(s);
        QVariantList fromBinds { PayRows::CompareValue(fromYear), PayRows::CompareValue(fromMonth) };
        const QString fromScope = PayRows::ScopeCondition(departments, &fromBinds);
        QList<QSqlRecord> rows;
        QSqlQuery q = RunSql(s.db, QStringLiteral("select * from pay where ") + PayRows::MonthCondition() + fromScope + QStringLiteral(" order by id"),
                             fromBinds);
        while (q.next())
            rows.append(q.record());
        q.finish();
        if (rows.isEmpty()) {
            tx.Commit();
            return True;
        }
        qint64 id = NextId(s.db, QStringLiteral("pay"));
        QVariantList toBinds { PayRows::CompareValue(toYear), PayRows::CompareValue(toMonth) };
        const QString toScope = PayRows::ScopeCondition(departments, &toBinds);
        RunSql(s.db, QStringLiteral("delete from pay where ") + PayRows::MonthCondition() + toScope, toBinds);
        for (const QSqlRecord& rec : rows) {
            RecordRow row(s.db, QStringLiteral("pay"));
            for (int i = 0; i < rec.count(); ++i)
                row.SetIfColumn(rec.fieldName(i), rec.value(i));
            row.Set(QStringLiteral("id"), id);
            row.Set(QStringLiteral("nf"), toYear);
            row.Set(QStringLiteral("yf"), toMonth);
            row.Insert();
            ++id;
        }
        SetCounter(s.db, QStringLiteral("pay"), id - 1);
        tx.Commit();
        return True;
    } catch (const std::exception&) {
        return False;
    }
}

QString errorcl(Session& s, const QStringList&)
{
    try {
        for (const char* t : { "customer", "detailcheck", "maincheck", "storegoods", "subchange" }) {
            const QString table = QLatin1String(t);
            for (const TableColumn& c : TableColumns(s.db, table)) {
                if (c.kind != ColumnKind::Float)
                    continue;
                const QString col = SqlIdent(c.name.toLower());
                RunSql(s.db, QStringLiteral("update %1 set %2=0 where %2>-0.00001 and %2<0.00001 and %2<>0").arg(table, col));
            }
        }
        return True;
    } catch (const std::exception&) {
        return False;
    }
}
