// Users and their rights: writeuserinfo adds and deletes users, userright
// writes a user's grants, copyqx copies one user's scopes and grants to
// another. 超级用户 is the owner's: only he changes his own row, rights or
// password, he cannot be deleted, and no one else takes his name. Every
// change reaches the changed user's open sessions at once (loggedinuser.h).
#include "records/Urecord.h"
#include "writers/Uwriters.h"
#include "encodings.h"
#include "users/loggedinuser.h"
#include "users/login.h"
#include "session/methods.h"
#include "numtext.h"
#include "users/passwords.h"
#include "session/sessionconnections.h"
#include "textfuncs.h"

namespace {

const QString False = QStringLiteral("false");
const QString True = QStringLiteral("true");
const QString Failed = QStringLiteral("操作失败。");
const QString NoName = QStringLiteral("请输入用户名称。");
const QString Taken = QStringLiteral("此用户已经存在。");
const QString SuperUser = QStringLiteral("超级用户");
const QString DiscountRight = QStringLiteral("销售打折权限");
const QString RoundingRight = QStringLiteral("收款去零头权限");
const QString SuperUserOnly = QStringLiteral("只有超级用户才能修改超级用户。");
const QString SuperUserStays = QStringLiteral("超级用户不能被删除。");

// The name of the user of id; empty when there is none.
QString UserName(QSqlDatabase& db, qint64 id)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select name from userinfo where id=?"), { id });
    return q.next() ? q.value(0).toString() : QString();
}

// Whether the session may change the user named name: 超级用户 only by
// himself.
bool MayChange(const Session& s, const QString& name) { return name != SuperUser || s.SessionUser == SuperUser; }

// The users' sessions follow what was written; the session's own user too.
void Changed(Session& s)
{
    LoggedInUser::UsersChanged();
    LoggedInUser::Refresh(s);
}

// The id of a user by name; 0 when there is none.
qint64 UserId(QSqlDatabase& db, const QString& name)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select id from userinfo where name=? order by id limit 1"), { name });
    return q.next() ? q.value(0).toLongLong() : 0;
}

QString AddUser(Session& s, const QString& pstring)
{
    const QStringList items = SplitString(pstring, QStringLiteral("|"));
    const QString number = PipeText::At(items, 0);
    const QString name = PipeText::At(items, 1);
    if (name.isEmpty())
        return NoName; // a user no one could name at the login
    if (name.size() > Login::kMostNameChars)
        return Login::NameTooLongText();
    if (name == SuperUser)
        return Taken; // there is one only, and he is never made again
    try {
        // The name check runs inside the transaction, so two clients adding
        // the same name at once cannot both succeed.
        WriteTransaction tx(s.db);
        QSqlQuery q = RunSql(s.db, QStringLiteral("select id from userinfo where name=?"), { name });
        if (q.next())
            return Taken;
        q.finish();
        const qint64 id = NextId(s.db, QStringLiteral("userinfo"));
        RunSql(s.db, QStringLiteral("insert into userinfo (id, number, name) values (?, ?, ?)"), { id, number, name });
        tx.Commit();
        return True;
    } catch (const std::exception&) {
        return Failed;
    }
}

QString DeleteUser(Session& s, const QString& pstring)
{
    try {
        WriteTransaction tx(s.db);
        const qint64 id = KeyValue(pstring);
        if (UserName(s.db, id) == SuperUser)
            return SuperUserStays;
        RunSql(s.db, QStringLiteral("delete from userright where userid=?"), { id });
        RunSql(s.db, QStringLiteral("delete from userinfo where id=?"), { id });
        tx.Commit();
        Changed(s);
        return True;
    } catch (const std::exception&) {
        return Failed;
    }
}

} // namespace

QString writeuserinfo(Session& s, const QStringList& args)
{
    const QString dotype = Arg(args, 0);
    if (dotype == QStringLiteral("添加"))
        return AddUser(s, Arg(args, 1));
    if (dotype == QStringLiteral("删除"))
        return DeleteUser(s, Arg(args, 1));
    return QString();
}

QString userright(Session& s, const QStringList& args)
{
    QSqlDatabase& db = s.db;
    qint64 userId = 0;
    try {
        userId = KeyValue(Arg(args, 0));
    } catch (const RecordError& e) {
        throw MethodError(e.text());
    }
    const ControlValueText::Items items = ControlValueText::Parse(Arg(args, 1));
    const QString discountParam = Arg(args, 2);
    const QString roundingParam = Arg(args, 3);
    // A granted limit is a finite number (the lowest discount rate between 0
    // and 1): the checks of a sale compare with it, and "nan" or "inf" would
    // pass every comparison.
    for (const auto& [name, value] : items) {
        if (value != QLatin1String("true"))
            continue;
        double limit = 0;
        if (name == DiscountRight && (!FiniteNumber(discountParam, &limit) || limit < 0 || limit > 1))
            return False;
        if (name == RoundingRight && !FiniteNumber(roundingParam))
            return False;
    }
    // (A writing method: no one writes between this read and the change.)
    if (!MayChange(s, UserName(db, userId)))
        throw MethodError(SuperUserOnly);
    try {
        WriteTransaction tx(db);
        for (const auto& [name, value] : items) {
            QSqlQuery r = RunSql(db, QStringLiteral("select id from rightinfo where lower(name)=lower(?) order by id limit 1"), { name });
            if (!r.next())
                continue;
            const qint64 rightId = r.value(0).toLongLong();
            r.finish();
            QSqlQuery g = RunSql(db, QStringLiteral("select id from userright where userid=? and rightid=? order by id limit 1"), { userId, rightId });
            const bool has = g.next();
            const qint64 grantId = has ? g.value(0).toLongLong() : 0;
            g.finish();
            if (value == QLatin1String("false")) {
                if (has)
                    RunSql(db, QStringLiteral("update userright set ifhave='false' where id=?"), { grantId });
                continue;
            }
            if (value != QLatin1String("true"))
                continue;
            qint64 id = grantId;
            if (has) {
                RunSql(db, QStringLiteral("update userright set ifhave='true' where id=?"), { id });
            } else {
                id = NextId(db, QStringLiteral("userright"));
                RunSql(db, QStringLiteral("insert into userright (id, userid, rightid, ifhave) values (?, ?, ?, 'true')"), { id, userId, rightId });
            }
            if (name == DiscountRight)
                RunSql(db, QStringLiteral("update userright set f_param=? where id=?"), { discountParam, id });
            else if (name == RoundingRight)
                RunSql(db, QStringLiteral("update userright set f_param=? where id=?"), { roundingParam, id });
        }
        tx.Commit();
        Changed(s);
        return True;
    } catch (const std::exception&) {
        return False;
    }
}

QString userpassword(Session& s, const QStringList& args)
{
    qint64 id = 0;
    try {
        id = KeyValue(Arg(args, 0));
    } catch (const RecordError&) {
        return Failed;
    }
    QString name = Arg(args, 1);
    const QString password = Arg(args, 2);
    if (name.isEmpty())
        return NoName;
    if (name.size() > Login::kMostNameChars)
        return Login::NameTooLongText();
    if (password.size() > Login::kMostPasswordChars)
        return Login::PasswordTooLongText();
    // The digest is worked out before the write gate is taken.
    const QString digest = password.isEmpty() ? QString() : Passwords::Digest(password);
    try {
        const WriterScope onWriter(s);
        WriteTransaction tx(s.db);
        QSqlQuery q = RunSql(s.db, QStringLiteral("select name from userinfo where id=?"), { id });
        if (!q.next())
            return Failed;
        // The super user keeps his name: it is what makes him the super
        // user, and no one else can take it.
        const QString current = q.value(0).toString();
        q.finish();
        if (!MayChange(s, current))
            return SuperUserOnly;
        const bool super = current == SuperUser;
        if (super)
            name = SuperUser;
        else if (name == SuperUser)
            return Taken;
        QSqlQuery same = RunSql(s.db, QStringLiteral("select 1 from userinfo where name=? and id<>?"), { name, id });
        if (same.next())
            return Taken;
        same.finish();
        RunSql(s.db, QStringLiteral("update userinfo set name=? where id=?"), { name, id });
        if (!password.isEmpty())
            RunSql(s.db, QStringLiteral("update userinfo set f_password=? where id=?"), { digest, id });
        tx.Commit();
        Changed(s);
        return True;
    } catch (const std::exception&) {
        return Failed;
    }
}

QString copyqx(Session& s, const QStringList& args)
{
    QSqlDatabase& db = s.db;
    if (!MayChange(s, Arg(args, 1)))
        throw MethodError(SuperUserOnly);
    try {
        // One transaction for the scopes and every grant: the destination
        // ends with all of the source's grants or keeps its own.
        WriteTransaction tx(db);
        const qint64 source = UserId(db, Arg(args, 0));
        const qint64 dest = UserId(db, Arg(args, 1));
        if (source == 0 || dest == 0)
            return False; // copying from or onto someone who is no user copies nothing
        if (source == dest)
            return False; // copying a user onto itself would delete what it copies
        RecordRow from(db, QStringLiteral("userinfo"));
        RecordRow to(db, QStringLiteral("userinfo"));
        from.Load(source);
        to.Load(dest);
        for (const char* c : { "store", "sell", "customer", "subject" })
            to.Set(QLatin1String(c), from.Value(QLatin1String(c)));
        to.Update();
        QList<QVariantList> grants;
        QSqlQuery q = RunSql(db, QStringLiteral("select rightid, ifhave, f_param from userright where userid=? order by id"), { source });
        while (q.next())
            grants.append({ q.value(0), q.value(1), q.value(2) });
        q.finish();
        RunSql(db, QStringLiteral("delete from userright where userid=?"), { dest });
        for (const QVariantList& g : grants) {
            const qint64 id = NextId(db, QStringLiteral("userright"));
            RunSql(db, QStringLiteral("insert into userright (id, userid, rightid, ifhave, f_param) values (?, ?, ?, ?, ?)"),
                   { id, dest, g[0], g[1], g[2] });
        }
        tx.Commit();
        Changed(s);
        return True;
    } catch (const std::exception&) {
        return False;
    }
}
