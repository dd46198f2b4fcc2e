/*
 * Books a card top-up as an audited other-income document. Book first finds or creates the income
 * subject. It then inserts a draft header that debits the receiving account, adds one line that
 * credits the income subject, and hands the document to posting for audit. ReceivingAccount
 * resolves an account by name and only accepts cash or a bank-deposit subject. Every write runs in
 * the caller's transaction, so when posting refuses, the rows already written are left for the
 * caller to roll back.
 */
#include "writers/cardtopup.h"

#include "records/Urecord.h"
#include "session/methods.h"
#include "numtext.h"
#include "textfuncs.h"
#include "posting/Uposting.h"

#include <QSqlQuery>

namespace {

QSqlQuery Exec(QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    return RunSql(db, sql, values);
}

qint64 IncomeSubjectId(QSqlDatabase& db)
{
    // When several subjects share the income name, the lowest id is the one reused, so repeated
    // top-ups always credit the same subject.
    QSqlQuery q = Exec(db, QStringLiteral("select id from subject where name=? order by id limit 1"), { CardTopUp::IncomeSubject });
    if (q.next())
        return q.value(0).toLongLong();
    q.finish();
    // A number no subject holds yet, after the income subjects' own.
    QString number;
    // The probe has no upper bound. It counts up from 4011 and takes the first number no subject
    // holds, so it yields 4013 when 4011 and 4012 are taken.
    for (int n = 4011;; ++n) {
        number = QString::number(n);
        QSqlQuery used = Exec(db, QStringLiteral("select 1 from subject where number=?"), { number });
        if (!used.next())
            break;
    }
    const qint64 id = NextId(db, QStringLiteral("subject"));
    // The new subject starts with its three money columns at zero.
    Exec(db, QStringLiteral("insert into subject (id, number, name, class, qcmoney, ljmoney, bymoney) values (?, ?, ?, ?, 0, 0, 0)"),
        { id, number, CardTopUp::IncomeSubject, QStringLiteral("/收入成果类/其它收入合计") });
    return id;
}

} // namespace

namespace CardTopUp {

qint64 ReceivingAccount(QSqlDatabase& db, const QString& name)
{
    // The name is trimmed before matching. A subject with that name outside cash and bank deposits
    // still answers 0.
    QSqlQuery q = Exec(db,
        QStringLiteral("select id from subject where name=? and (name='现金' or class like '/资产类/银行存款%') order by id limit 1"),
        { name.trimmed() });
    return q.next() ? q.value(0).toLongLong() : 0;
}

qint64 Book(Session& s, qint64 account, double amount, const QString& card, QString* refusal)
{
    const qint64 income = IncomeSubjectId(s.db);
    const qint64 doc = NextId(s.db, QStringLiteral("maincheck"));
    const QString amountText = NumberText(amount);
    // Made as a draft and audited by posting, as every audited document is.
    Exec(s.db,
        QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, runner, subjectid, cjmoney, sfmoney, description) "
                       "values (?, ?, '其它收入单', ?, 'false', 'false', ?, ?, ?, ?, ?)"),
        { doc, AutoNumber(s.db, QStringLiteral("单据"), true), s.SessionDate, s.SessionUser, account, amount, amount,
            QStringLiteral("客户给卡号为：【") + card + QStringLiteral("】的储值卡充值：【") + amountText + QStringLiteral("】。") });
    const qint64 line = NextId(s.db, QStringLiteral("detailcheck"));
    Exec(s.db, QStringLiteral("insert into detailcheck (id, checkid, subjectid, je) values (?, ?, ?, ?)"), { line, doc, income, amount });
    const QString reply = PostOwnDocument(s, QStringLiteral("其它收入单"), doc);
    // Any reply not starting with "true" is a refusal. refusal is dereferenced here, so it must
    // not be null.
    if (!reply.startsWith(QLatin1String("true"))) {
        *refusal = reply;
        return 0;
    }
    return doc;
}

} // namespace CardTopUp
